#include "ReceivedMailTexts.h"

#include "HtmlHelpers.h"
#include "MessageAddress.h"
#include "StoredDateTime.h"
#include "TextHelpers.h"
#include "modStringParse.h"

#include <QRegularExpression>
#include <QStringList>

namespace ReceivedMailTexts {
namespace {

// Whether the text is a date: as the program stores or the user writes one,
// or three numbers joined by one of "/", "." and "-" that make a day in
// day-month-year, month-day-year or year-month-day order, so that a date
// written in another country's order is one all the same.
bool isDate(const QString &text)
{
    static const QRegularExpression numbers(
        QStringLiteral("^(\\d{1,4})([/.\\-])(\\d{1,2})\\2(\\d{1,4})$"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return StoredDateTime::FromText(text).has_value();
    const int first = match.captured(1).toInt();
    const int second = match.captured(3).toInt();
    const int third = match.captured(4).toInt();
    return QDate(third, second, first).isValid() || QDate(third, first, second).isValid()
           || QDate(first, second, third).isValid();
}

// Whether the text reads as a date or a time of day: a time ("0:30",
// "9:05:10 PM") on its own or followed by a date ("0:30 12/05/2024"), which
// is what a colon right after a digit can start, or a date written with a
// colon in it.
bool isDateOrTime(const QString &text)
{
    static const QRegularExpression time(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?(?:\\s*(?:AM|PM|A|P)\\b)?(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = time.match(trimmed);
    if (match.hasMatch() && match.captured(1).toInt() < 24 && match.captured(2).toInt() < 60
        && match.captured(3).toInt() < 60) {
        const QString rest = match.captured(4).trimmed();
        return rest.isEmpty() || isDate(rest);
    }
    return !trimmed.isEmpty() && trimmed.front().isDigit() && isDate(trimmed);
}

// Where the separator of a web-form line stands: its first colon unless that
// belongs to a date or a time of day, else its first "="; -1 when the line is
// no field.
qsizetype fieldSeparator(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon >= 0)
        return isDateOrTime(line.mid(qMax<qsizetype>(colon - 1, 0))) ? -1 : colon;
    return line.indexOf(u'=');
}

} // namespace

QString TextQuote(const QString &from, const QString &recipients, const QString &date,
                  const QString &subject, const QString &body)
{
    static const QString quotedBreak = CrLf + QStringLiteral("> ");
    const QString quoted = modStringParse::ReplacedAll(body, CrLf, quotedBreak);
    return QStringLiteral("--------------- Original message --------") + CrLf
           + QStringLiteral("> From: ") + from + CrLf + QStringLiteral("> To: ") + recipients + CrLf
           + QStringLiteral("> Date: ") + date + CrLf + QStringLiteral("> Subject: ") + subject
           + CrLf + QStringLiteral("> ") + quoted;
}

QString TextAsHtml(const QString &text)
{
    static const QString lineBreak = QStringLiteral("<br>") + CrLf;
    return modStringParse::ReplacedAll(text.toHtmlEscaped(), CrLf, lineBreak);
}

QString InsertOrigMsg(const QString &html, const QString &body)
{
    const QString block = QStringLiteral("<br><br><br>")
                          + QStringLiteral("--------------- Original message -----------")
                          + QStringLiteral("<br>") + CrLf + TextAsHtml(body);
    QString result = html;
    const qsizetype end = result.indexOf(QLatin1String("</BODY>"), 0, Qt::CaseInsensitive);
    if (end < 0)
        return result + block;
    return result.insert(end, block);
}

QString ForwardHeaderBlock(const QString &file2, const QString &from, const QString &recipients,
                           const QString &date, const QString &subject)
{
    if (file2 == QLatin1String("1"))
        return {};
    return QStringLiteral("---------- Original message --------") + CrLf
           + QStringLiteral("> From: ") + from + CrLf + QStringLiteral("> To: ") + recipients + CrLf
           + QStringLiteral("> Date: ") + date + CrLf + QStringLiteral("> Subject: ") + subject
           + CrLf + CrLf;
}

QString InsertForwardHeader(const QString &html, const QString &headerBlock)
{
    if (headerBlock.isEmpty())
        return html;
    const qsizetype tag = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const qsizetype close = tag < 0 ? -1 : html.indexOf(u'>', tag);
    if (close < 0)
        return html;
    const QString block =
        modStringParse::ReplacedAll(headerBlock.toHtmlEscaped(), CrLf, QStringLiteral("<br>"));
    QString result = html;
    return result.insert(close + 1, block);
}

QString WebFormText(const QString &body)
{
    if (body.contains(QLatin1String("<br>"), Qt::CaseInsensitive)
        || body.contains(QLatin1String("html"), Qt::CaseInsensitive))
        return modUtility::StripHTML(body);
    return body;
}

QString GetWebFormData(const QString &text)
{
    QStringList values;
    const QStringList lines = modStringParse::HTMLToText(text).split(CrLf);
    for (const QString &line : lines) {
        const qsizetype separator = fieldSeparator(line);
        if (separator < 0)
            continue;
        QString value = line.mid(separator + 1).trimmed();
        if (value.contains(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            value.remove(QLatin1String("mailto:"), Qt::CaseInsensitive);
            value.remove(u'<');
            value.remove(u'>');
        }
        // A list line holds one record of comma-separated fields.
        value.replace(u'\r', u' ').replace(u'\n', u' ').replace(u',', u' ');
        values << value;
    }
    return values.join(QStringLiteral(", ")) + CrLf;
}

QString GetFromWebForm(const QString &text, const QString &field)
{
    QString label = field + QLatin1Char(':');
    qsizetype found = text.indexOf(label, 0, Qt::CaseInsensitive);
    if (found < 0) {
        label = field + QStringLiteral(" :");
        found = text.indexOf(label, 0, Qt::CaseInsensitive);
    }
    QString value;
    if (found >= 0) {
        const qsizetype start = found + label.size();
        qsizetype end = text.size();
        for (qsizetype i = start; i < text.size(); ++i) {
            if (text.at(i) == u'\r' || text.at(i) == u'\n') {
                end = i;
                break;
            }
        }
        value = text.mid(start, end - start).trimmed();
    }
    if (value.isEmpty() && field.compare(QLatin1String("Email"), Qt::CaseInsensitive) == 0)
        return MessageAddress::getEmailAddress(text);
    return value;
}

void GetSubjectFromMessageFile(const QString &text, QString &subject, QString &body)
{
    body = text;
    const qsizetype lineEnd = text.indexOf(CrLf);
    if (!text.startsWith(QLatin1String("Subject:"), Qt::CaseInsensitive) || lineEnd < 0)
        return;
    const qsizetype start = qsizetype(QLatin1String("Subject:").size());
    subject = text.mid(start, lineEnd - start).trimmed();
    body = text.mid(lineEnd + CrLf.size());
}

bool IsHtmlMessageFile(const QString &path)
{
    return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

} // namespace ReceivedMailTexts
