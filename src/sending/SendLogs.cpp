/*
 * Writes the text blocks of sending and account tests into the program's log files: each job's
 * headers, errors, totals and failed messages, and the SMTP dialogue. Every block is built as CR
 * LF joined lines by lines(), separated by '=' or '-' rules made by Rule. Mailing lists and error
 * texts pass through MaskPasswords before they are written. Dates are written in one fixed pattern
 * and read back by ReadDateTime, which also tries other forms. SendMailReplyBuffer gathers server
 * replies and writes them to "sendmail.log" in batches.
 */
#include "SendLogs.h"

#include "Clock.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "MailTls.h"
#include "TextHelpers.h"
#include "modStringParse.h"

#include <QLocale>

using modUtility::LogFile;

namespace SendLogs {
namespace {

const QString kDateTimePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Passed to TrimLogFile as the size limit for each of the three sending logs.
constexpr qint64 kRotateAboveBytes = 32000;

// Lines joined by CR LF; the appender ends the last one.
QString lines(const QStringList &parts)
{
    // No separator follows the last part, so {"", "x"} gives CR LF then "x", and a block that
    // starts with an empty part begins on a fresh line.
    return parts.join(CrLf);
}

QString equalsRule()
{
    return Rule(65, QLatin1Char('='));
}
QString dashRule()
{
    return Rule(65, QLatin1Char('-'));
}

// The header shared by "Mail.log" and "sendmail.log", up to its server line.
QString mailLogHeader(const SendLogJob &job, const SendLogServer &server)
{
    // The leading empty part puts a line break before the rule, setting this job apart from the
    // previous entry.
    QString text = lines({QString(), equalsRule(), QStringLiteral("# Start At : ") + NowText(),
                          QStringLiteral("# Send To  : ") + modUtility::MaskPasswords(job.MailTo),
                          QStringLiteral("# From     : ") + job.Account,
                          QStringLiteral("# Subject  : ") + job.Subject});
    // The attachment line appears only when a file is named, and it goes before the dash rule.
    if (!job.AttachFile.isEmpty())
        text += CrLf + QStringLiteral("# Attachment: ") + job.AttachFile;
    return text + CrLf
           + lines({dashRule(), QStringLiteral("SMTPServer: ") + server.SMTPServer
                                    + QStringLiteral(", Port: ") + server.STMPPort
                                    + QStringLiteral(", Authenticate: ")
                                    + QString::number(server.Authenticate)});
}

// The header of "Unsent.log" and "Skip.log".
QString addressLogHeader(const SendLogJob &job)
{
    return lines({QString(), QString(), QStringLiteral("# ") + equalsRule(),
                  QStringLiteral("# Date        : ") + NowText(),
                  QStringLiteral("# Account     : ") + job.Account,
                  QStringLiteral("# Description : ") + job.Subject,
                  QStringLiteral("# Mailing List: ") + modUtility::MaskPasswords(job.MailTo),
                  QStringLiteral("# ") + dashRule()});
}

} // namespace

QString DateTimeText(const QDateTime &when)
{
    return when.toString(kDateTimePattern);
}

QString NowText()
{
    return DateTimeText(Clock::currentDateTime());
}

QDateTime ReadDateTime(const QString &text)
{
    // Surrounding spaces are removed first because no pattern below allows them.
    const QString trimmed = text.trimmed();
    const QLocale c = QLocale::c();
    const QLocale system = QLocale::system();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // Our own pattern, then what the system's general date format or an
    // English one may have written into a log copied from elsewhere.
    const QList<QPair<QLocale, QString>> forms = {
        {c, kDateTimePattern},
        {system, system.dateTimeFormat(QLocale::ShortFormat)},
        {system, system.dateTimeFormat(QLocale::LongFormat)},
        {system, system.dateFormat(QLocale::ShortFormat)},
        {us, QStringLiteral("M/d/yyyy h:mm:ss AP")},
        {us, QStringLiteral("M/d/yyyy")},
        {uk, QStringLiteral("d/M/yyyy H:mm:ss")},
        {uk, QStringLiteral("d/M/yyyy")},
    };
    // The first form that parses wins, so the order decides ambiguous texts: when the system forms
    // fail, a day-month-ambiguous text is read month first by the US form before the UK form is
    // tried.
    for (const auto &[locale, format] : forms) {
        const QDateTime when = locale.toDateTime(trimmed, format);
        if (when.isValid())
            return when;
    }
    // Nothing matched, so an invalid QDateTime is returned for the caller to check with isValid.
    return {};
}

QString Rule(int count, QChar ch)
{
    return QString(count, ch);
}

void RotateLogs()
{
    const QStringList open = modUtility::OpenLogFiles();
    // A log that is listed as open is skipped, so a file still in use is not trimmed under its
    // writer.
    for (const LogFile log : {LogFile::Mail, LogFile::Unsent, LogFile::SendMail}) {
        if (!open.contains(modUtility::LogFilePath(log)))
            modUtility::TrimLogFile(log, kRotateAboveBytes);
    }
}

void WriteJobHeaders(const SendLogJob &job, const SendLogServer &server)
{
    const QString header = mailLogHeader(job, server);
    modUtility::WriteMailLog(header);
    // Only "sendmail.log" gets the closing dash rule; in "Mail.log" the header stops at the server
    // line.
    modUtility::WriteSendMailLog(header + dashRule());
    const QString addressHeader = addressLogHeader(job);
    modUtility::WriteUnsentLog(addressHeader);
    modUtility::WriteSkipLog(addressHeader);
}

void WriteJobError(const QString &account, const QString &mailTo, const QString &errorText)
{
    // The texts of an unusable or unreadable database location name it whole.
    const QString text = lines({QStringLiteral("Account: ") + account + QStringLiteral(" ,MailTo: ")
                                    + modUtility::MaskPasswords(mailTo),
                                QStringLiteral("Error: ") + modUtility::MaskPasswords(errorText),
                                QString(), Rule(35, QLatin1Char('-'))});
    modUtility::WriteMailLog(text);
    modUtility::WriteErrorLog(text);
}

void WriteJobTotals(qint32 addressesSent, qint32 addressUnSent, qint32 addressesSkip)
{
    // The trailing empty part leaves a blank line after the rule once the appender ends the block.
    modUtility::WriteMailLog(lines({
        QStringLiteral("# Number of addresses sent   : ") + QString::number(addressesSent),
        QStringLiteral("# Number of addresses un-sent: ") + QString::number(addressUnSent),
        QStringLiteral("# Number of addresses skip   : ") + QString::number(addressesSkip),
        QStringLiteral("# Completed at               : ") + NowText(),
        dashRule(),
        QString(),
    }));
}

void WritePasswordInClear()
{
    modUtility::WriteMailLog(MailTls::passwordInClearWarning());
}

QString FailedMessageText(const QString &recipients, const QString &errorText)
{
    // The text ends with CR LF itself, so the rule that WriteFailedMessage appends starts on its
    // own line.
    return QStringLiteral("SendTo: ") + recipients + QLatin1Char(' ') + errorText + CrLf;
}

void WriteFailedMessage(const QString &recipients, const QString &errorText)
{
    modUtility::WriteSendMailLog(FailedMessageText(recipients, errorText) + dashRule());
}

void SendMailReplyBuffer::append(const QString &response)
{
    m_buffer += response;
    // The buffer is written once it holds more than 500 characters, or when the reply starts with
    // the SMTP closing code 221, so the end of a session is never held back. For example, three
    // replies of 200 characters are written together when the third arrives, since 600 > 500.
    if (m_buffer.size() > 500 || response.startsWith(QStringLiteral("221"))) {
        modUtility::WriteSendMailLog(m_buffer + dashRule());
        m_buffer.clear();
    }
}

void WriteAccountTestStart()
{
    modUtility::WriteSendMailLog(
        lines({QString(), equalsRule(), QStringLiteral("            Test Mail Account Setting"),
               QStringLiteral("# Start At : ") + NowText(), dashRule()}));
}

void WriteAccountTestOutgoing(const QString &smtpServer, const QString &smtpPort,
                              const QString &popServer, const QString &popPort,
                              const QString &userEmail)
{
    modUtility::WriteSendMailLog(lines(
        {QString(), QStringLiteral("SMTP: ") + smtpServer + QStringLiteral(", Port: ") + smtpPort,
         QStringLiteral("POP: ") + popServer + QStringLiteral(", Port: ") + popPort,
         QStringLiteral("User Email: ") + userEmail, dashRule()}));
}

void WriteAccountTestConnected()
{
    // Both account-test banners use a 39-character rule, which is shorter than the 65-character
    // rules of job headers.
    const QString rule = Rule(39, QLatin1Char('-'));
    modUtility::WriteSendMailLog(
        lines({rule, QStringLiteral("Sending test message ..."), rule, QString()}));
}

void WriteAccountTestDialogue(const QString &text)
{
    modUtility::WriteSendMailLog(modStringParse::CollapseSpaces(text));
}

void WriteAccountTestIncoming()
{
    const QString rule = Rule(39, QLatin1Char('-'));
    modUtility::WriteSendMailLog(
        lines({QString(), QString(), rule, QStringLiteral("Check incoming mailbox..."), rule,
               QString()}));
}

void WriteAccountTestPopSslFailed()
{
    modUtility::WriteSendMailLog(
        QStringLiteral("Connect to POP3 Error: Failed to use SSL/TLS connection"));
}

} // namespace SendLogs
