/*
 * Turns a received message's header texts into the texts of its list row. Encoded words are
 * decoded only when the marker test passes, dates are rewritten in the system locale's short form,
 * and recipients are joined. SummarizeMessage applies these steps to a raw message loaded into a
 * fresh MimeMessage.
 */
#include "ReceivedMailValues.h"

#include "MimeMessage.h"
#include "uucode.h"

#include <QLocale>
#include <QStringList>

namespace ReceivedMailValues {

QString DecodeIfEncoded(const QString &text)
{
    // Positions from 1, 0 when absent, compared as the header test has it.
    const qsizetype close = text.indexOf(QStringLiteral("?="), 0, Qt::CaseInsensitive) + 1;
    const qsizetype open = text.indexOf(QStringLiteral("=?"), 0, Qt::CaseInsensitive) + 1;
    return close > open ? uucode::DecodeHeaderWords(text) : text;
}

namespace {

QString systemText(const QDateTime &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// Tries the system locale's short and long forms, then four English patterns, and last a bare
// English day, month and year taken as midnight. Gives an invalid QDateTime when every attempt
// fails.
QDateTime readLoosely(const QString &text)
{
    const QLocale system = QLocale::system();
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime date = system.toDateTime(text, format);
        if (date.isValid())
            return date;
    }
    const QLocale english(QLocale::English);
    for (const char *pattern :
         {"d MMM yyyy H:mm:ss", "d MMM yyyy H:mm", "d MMM yy H:mm:ss", "d MMMM yyyy H:mm:ss"}) {
        const QDateTime date = english.toDateTime(text, QString::fromLatin1(pattern));
        if (date.isValid())
            return date;
    }
    const QDate day = english.toDate(text, QStringLiteral("d MMM yyyy"));
    return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
}

} // namespace

QString ConvertMailDate(const QString &sDate)
{
    if (const std::optional<QDateTime> parsed = MimeMessage::ParseDate(sDate))
        return systemText(*parsed);
    const qsizetype comma = sDate.indexOf(u',');
    if (comma < 0)
        return QString();
    // Text of the form weekday, day, month name, four-digit year, time and "-0500" loses the
    // weekday here and the offset below, leaving a text the first English pattern reads. A date
    // written with "-" between its parts is cut at that first "-" as well.
    QString rest = sDate.mid(comma + 1);
    rest = rest.section(u'+', 0, 0);
    rest = rest.section(u'-', 0, 0);
    const QDateTime date = readLoosely(rest.trimmed());
    return date.isValid() ? systemText(date) : QString();
}

QString GetRecipients(const MimeMessage &message)
{
    QStringList recipients;
    // Recipients are numbered from 1 up to RecipientCount.
    for (qint32 i = 1; i <= message.RecipientCount(); ++i)
        recipients << message.Recipient(i);
    return recipients.join(u';');
}

MailStoreEntry SummarizeMessage(const QByteArray &raw)
{
    MimeMessage message;
    message.LoadText(raw);
    MailStoreEntry entry;
    entry.from = DecodeIfEncoded(message.FromName());
    entry.recipients = GetRecipients(message);
    entry.subject = DecodeIfEncoded(message.Subject());
    entry.date = ConvertMailDate(message.HeaderValue(QStringLiteral("Date")));
    entry.status = message.HeaderValue(QStringLiteral("X-Mail-Status"));
    return entry;
}

} // namespace ReceivedMailValues
