/*
 * Finds pictures in an HTML body whose address a recipient could not resolve, asks the user for
 * the hosting site, and places a base-address line after the "<html>" tag. BaseHrefFor joins the
 * check to the dialog. WithBaseHref then splices in its result and leaves the HTML unchanged when
 * that result is empty.
 */
#include "ImageBaseAddress.h"

#include "HtmlHelpers.h"
#include "ProgramInfo.h"
#include "TextHelpers.h"
#include "UserDialogs.h"

#include <QRegularExpression>

namespace ImageBaseAddress {

namespace {

// The three marks are searched in the whole tag text, not only in src. So a tag whose other
// attributes contain "http" also counts as fully addressed.
bool IsFullyAddressed(const QString &tagText)
{
    for (const QString &mark :
         {QStringLiteral("http"), QStringLiteral(":\\"), QStringLiteral("\\\\")}) {
        if (tagText.contains(mark, Qt::CaseInsensitive))
            return true;
    }
    // Only src is checked for a leading "/" or a scheme prefix.
    const QString source = modStringParse::Getattributevalue(tagText, QStringLiteral("src"));
    if (source.startsWith(QLatin1Char('/')))
        return true;
    for (const QString &scheme :
         {QStringLiteral("file:"), QStringLiteral("cid:"), QStringLiteral("data:")}) {
        if (source.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Position of the first "." counting from 1; 0 when there is none.
qsizetype FirstDotPosition(const QString &answer)
{
    return answer.indexOf(QLatin1Char('.')) + 1;
}

QString Prompt()
{
    return QStringLiteral(
               "Your message contains image(s) that are hosted on a web server. However, you did "
               "not specify the FULL URL for the image, your image can not be displayed properly. "
               "Please specify the web site that host the image, and click OK button.")
           + CrLf + QStringLiteral("(For example: http://www.example.com)") + CrLf + CrLf + CrLf;
}

} // namespace

bool HasRelativePicture(const QString &html)
{
    const QString open = QStringLiteral("<img");
    // Each search resumes past the previous "<img", so every tag is visited once.
    for (qsizetype start = html.indexOf(open, 0, Qt::CaseInsensitive); start >= 0;
         start = html.indexOf(open, start + open.size(), Qt::CaseInsensitive)) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), start);
        // A tag with no closing ">" is skipped rather than judged.
        if (end < 0)
            continue;
        if (!IsFullyAddressed(html.mid(start, end - start)))
            return true;
    }
    return false;
}

QString AskBaseHref(QWidget *parent)
{
    QString answer;
    while (FirstDotPosition(answer) < 9) {
        answer = UserDialogs::inputText(parent, QStringLiteral("Enter Base URL"), Prompt(),
                                        QStringLiteral("http://"))
                     .value_or(QString());
        // Cancel yields no value, which becomes "" and ends the prompt like a cleared answer.
        if (answer.isEmpty())
            return {};
        if (FirstDotPosition(answer) < 9)
            UserDialogs::message(parent, QMessageBox::Critical, ProgramInfo::Title,
                                 QStringLiteral("Invalid URL, please try again."));
    }
    return QStringLiteral("<BASE HREF=\"http://") + modUtility::GetHostFromURL(answer)
           + QStringLiteral("\">");
}

QString BaseHrefFor(QWidget *parent, const QString &html)
{
    return HasRelativePicture(html) ? AskBaseHref(parent) : QString();
}

QString WithBaseHref(const QString &html, const QString &baseHref)
{
    if (baseHref.isEmpty())
        return html;
    // The optional group swallows an existing base line so repeated saves do not stack lines.
    // "<HTML>" also matches but is written back as "<html>". A tag with attributes, such as "<html
    // lang=...>", does not match.
    static const QRegularExpression tag(QStringLiteral("<html>(\\s*<base\\s+href=\"[^\"]*\">)?"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    return result.replace(tag, QStringLiteral("<html>") + CrLf + baseHref);
}

} // namespace ImageBaseAddress
