#pragma once

#include <QDateTime>
#include <QString>

// The send logs "Mail.log", "Unsent.log", "Skip.log" and "sendmail.log": the
// text of every block the send window and the account test write there. The
// log viewers read these files back by their labels, rule lines and widths,
// so every text here is fixed. All writes go through the log module.
// Recipient texts and error texts are written with the passwords of database
// locations masked.

// What a job's log headers show of its campaign.
struct SendLogJob
{
    QString MailTo;  // the recipient text
    QString Account; // the account name
    QString Subject;
    QString AttachFile; // attachment paths joined by ","
};

// What a job's log headers show of its account's SMTP set-up.
struct SendLogServer
{
    QString SMTPServer;
    QString STMPPort;
    qint16 Authenticate = 0;
};

namespace SendLogs {

// The date-and-time text of the send logs ("NOW"), one fixed pattern so the
// viewers read it back whatever the locale.
QString DateTimeText(const QDateTime &when);
// DateTimeText of the program's clock.
QString NowText();
// Reads a date-and-time text of a send log: the fixed pattern first, then the
// forms other programs' locales wrote. Invalid when nothing reads it; the
// caller logs that.
QDateTime ReadDateTime(const QString &text);

// A line of `count` times `ch`.
QString Rule(int count, QChar ch);

// Deletes "Mail.log", "Unsent.log" and "sendmail.log" when they are longer
// than 32000 bytes (modUtility::TrimLogFile, under the lock every running
// instance respects), keeping any that this run already holds open, so no
// later append goes to a deleted file. "Skip.log" grows without limit.
void RotateLogs();

// The job header of all four logs, once the job's account is known.
void WriteJobHeaders(const SendLogJob &job, const SendLogServer &server);
// A failed job's lines in "Mail.log", also written to the error log.
void WriteJobError(const QString &account, const QString &mailTo, const QString &errorText);
// The totals that end every job's block in "Mail.log".
void WriteJobTotals(qint32 addressesSent, qint32 addressUnSent, qint32 addressesSkip);
// A line in the job's block of "Mail.log": the job logged on in clear text.
void WritePasswordInClear();

// "sendmail.log": a failed message. The text without the rule is what the
// send window's error pane shows.
QString FailedMessageText(const QString &recipients, const QString &errorText);
void WriteFailedMessage(const QString &recipients, const QString &errorText);

// "sendmail.log": the mail-server dialogue of a single-address send, collected
// and written in pieces when it grows past 500 characters or the server's
// closing reply arrives. What never reaches either point is not written.
class SendMailReplyBuffer
{
public:
    void append(const QString &response);
    void clear() { m_buffer.clear(); }
    const QString &text() const { return m_buffer; }

private:
    QString m_buffer;
};

// "sendmail.log": the account test's report.
void WriteAccountTestStart();
void WriteAccountTestOutgoing(const QString &smtpServer, const QString &smtpPort,
                              const QString &popServer, const QString &popPort,
                              const QString &userEmail);
void WriteAccountTestConnected();
// One piece of the SMTP dialogue, its line breaks and runs of blanks collapsed.
void WriteAccountTestDialogue(const QString &text);
void WriteAccountTestIncoming();
void WriteAccountTestPopSslFailed();

} // namespace SendLogs
