/*
 * Reads "Mail.log" and "sendmail.log" back into lists of clsSentMailLog records. Each loader hands
 * readWorkCopy its log path, a work-copy name in the mail log's folder, its error prefix and two
 * lambdas. `closes` decides whether a line starts a new record, and `apply` copies the line's
 * labelled value into the open record. The labels live in two static tables that ApplyLabel
 * matches through member pointers. CheckDate and LogDamagedLine write problems to the error log
 * with the line number, and reading goes on after them.
 */
#include "SendLogReaders.h"

#include "LogFiles.h"
#include "LogLineReader.h"
#include "SendLogs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace SendLogReaders {
namespace {

// Every error-log line a reader writes starts with its own prefix, so the campaign and sent
// readers can be told apart.
const QString kCampPrefix = QStringLiteral("frmMailCampaignLog_LoadCampLog_Error:  ");
const QString kSentPrefix = QStringLiteral("frmMailCampaignLog_LoadSentLog_Error:  ");
// A label's size is where its value starts. ", Port: " has 8 characters, so the port starts 8 past
// the label's index; ", Authenticate: " has 16 and "SMTPServer: " has 12.
const QString kPortLabel = QStringLiteral(", Port: ");
const QString kAuthenticateLabel = QStringLiteral(", Authenticate: ");
const QString kSmtpServerLabel = QStringLiteral("SMTPServer: ");
// The receive window's one line in "Mail.log": the tracking service refused
// a bounce count. It fails the job read last, from its eighth character.
const QString kBounceCountFailure =
    QStringLiteral("frmReceiveMail_UpdateBounceBackEmailTracking_Error: ");

const QList<LogLabel> &headerLabels()
{
    // The table is static, so every call returns the same list and the pointer ApplyLabel returns
    // into it stays valid. Its first entry is the start time, which both loaders test in order to
    // date-check it.
    static const QList<LogLabel> labels = {
        {QStringLiteral("# Start At : "), &clsSentMailLog::StartAt},
        {QStringLiteral("# Send To  : "), &clsSentMailLog::SendTo},
        {QStringLiteral("# From     : "), &clsSentMailLog::From},
        {QStringLiteral("# Subject  : "), &clsSentMailLog::Subject},
    };
    return labels;
}

// The lines that end a job in "Mail.log", with or without its header.
const QList<LogLabel> &tailLabels()
{
    // ApplyLabel takes the first label that opens the line, so this order decides any overlap. The
    // last entry is "# Completed at", which LoadCampLog date-checks.
    static const QList<LogLabel> labels = {
        {QStringLiteral("Error: "), &clsSentMailLog::Error},
        {QStringLiteral("# Number of addresses sent   : "), &clsSentMailLog::AddressSent},
        {QStringLiteral("# Number of addresses un-sent: "), &clsSentMailLog::AddressUnSent},
        {QStringLiteral("# Number of addresses skip   : "), &clsSentMailLog::AddressSkip},
        {QStringLiteral("# Completed at               : "), &clsSentMailLog::CompleteAt},
    };
    return labels;
}

bool opens(const QString &line, const QString &label)
{
    // Case is ignored, and only the start of the line counts, so a label inside a subject or error
    // sets nothing.
    return line.startsWith(label, Qt::CaseInsensitive);
}

// The line from valueStart up to the first `to` behind it (to the end of the
// line when `to` is absent or empty).
QString between(const QString &line, qsizetype valueStart, const QString &to)
{
    // Example: for "SMTPServer: host, Port: 25" with valueStart 12, ", Port:" is found at 16,
    // which gives mid(12, 4) = "host".
    const qsizetype end = to.isEmpty() ? -1 : line.indexOf(to, valueStart, Qt::CaseInsensitive);
    return end < 0 ? line.mid(valueStart) : line.mid(valueStart, end - valueStart);
}

// "SMTPServer: host, Port: 25, Authenticate: 1", in "sendmail.log" followed
// on the same line by a rule of "-".
void readServerLine(const QString &line, clsSentMailLog &record, bool ruleFollows)
{
    // If ", Port:" is missing, the server takes the rest of the line.
    record.SMTPServer = between(line, kSmtpServerLabel.size(), QStringLiteral(", Port:"));
    const qsizetype port = line.indexOf(kPortLabel, 0, Qt::CaseInsensitive);
    if (port >= 0)
        record.Port1 = between(line, port + kPortLabel.size(), QStringLiteral(", Authenticate:"));
    const qsizetype flag = line.indexOf(kAuthenticateLabel, 0, Qt::CaseInsensitive);
    // In sendmail.log the flag stops at the first "--" of the rule, so ", Authenticate: 1 ----"
    // gives "1 ". The space is kept because values are never trimmed.
    if (flag >= 0)
        record.Authenticate = between(line, flag + kAuthenticateLabel.size(),
                                      ruleFollows ? QStringLiteral("--") : QString());
}

bool closesJob(const QString &line)
{
    // Only a line that opens with "=" ends a job.
    return line.startsWith(QLatin1Char('='));
}

// Reads the log's work copy line by line. Every line worth reading first
// closes the open record when `closes` says so, then goes to `apply` with the
// record open after that.
template<typename Closes, typename Apply>
SentMailLogList readWorkCopy(const QString &log, const QString &copy, const QString &prefix,
                             Closes closes, Apply apply)
{
    SentMailLogList records;
    // A failed copy returns an empty list, and the failure has already been logged behind the
    // prefix.
    if (!MakeWorkCopy(log, copy, prefix))
        return records;
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly)) {
        modUtility::WriteErrorLog(prefix + file.errorString());
        return records;
    }
    // A record is always open, so the lines before the first closing line fill it. In sendmail.log
    // that is the empty leading record.
    auto open = clsSentMailLogPtr::create();
    LogLineReader reader(file);
    while (reader.next()) {
        // A damaged line is logged and skipped without touching the open record.
        if (reader.damage() != LogLineReader::Damage::None) {
            LogDamagedLine(prefix, reader);
            continue;
        }
        const QString line = reader.text();
        // Empty lines and rule lines opening with "-" never reach closes or apply.
        if (line.isEmpty() || line.startsWith(QLatin1Char('-')))
            continue;
        // The closing line is then applied to the new record. An "=" line matches no label, so it
        // leaves the new record empty.
        if (closes(line, *open)) {
            records.append(open);
            open = clsSentMailLogPtr::create();
        }
        apply(line, reader.lineNumber(), *open);
    }
    // On a read failure the records closed so far are returned, the open one is dropped, and the
    // work copy stays on disk.
    if (reader.failed()) {
        modUtility::WriteErrorLog(prefix + reader.errorString());
        return records;
    }
    // At the end of the file the open record is kept even when it is empty. Only after a full read
    // is the work copy removed.
    records.append(open);
    file.close();
    QFile::remove(copy);
    return records;
}

QString logsPath(const QString &name)
{
    // The work copies sit in the mail log's folder, e.g. ".../Mail.log" gives ".../MailTmp.Log".
    return QFileInfo(modUtility::LogFilePath(modUtility::LogFile::Mail)).path() + QLatin1Char('/')
           + name;
}

} // namespace

SentMailLogList LoadCampLog()
{
    // An "=" line closes only a record that has a start or completion time, so a run of "=" lines
    // adds no empty records.
    const auto closes = [](const QString &line, const clsSentMailLog &record) {
        if (closesJob(line))
            return HasTime(record);
        // Error or total lines after the job's totals belong to a job that
        // failed before it wrote a header.
        const bool jobTail = opens(line, QStringLiteral("Account: "))
                             || std::any_of(tailLabels().begin(), tailLabels().end(),
                                            [&](const LogLabel &l) { return opens(line, l.text); });
        // A tail line starts a new record only once the open one has its "# Completed at".
        // Example: an "Error: " line after a completed job opens the record of the headerless job.
        return jobTail && !record.CompleteAt.isEmpty();
    };
    const auto apply = [](const QString &line, qint64 number, clsSentMailLog &record) {
        if (ApplyLabel(line, headerLabels(), record)) {
            // Only the start line is date-checked; the other header values stay plain text.
            if (opens(line, headerLabels().first().text))
                CheckDate(kCampPrefix, number, record.StartAt);
        } else if (opens(line, kSmtpServerLabel)) {
            readServerLine(line, record, false);
        } else if (opens(line, QStringLiteral("# Attachment: "))) {
            // 14 is the size of "# Attachment: ", so the rest of the line is the attachment.
            record.Attachment = line.mid(14);
        } else if (ApplyLabel(line, tailLabels(), record)) {
            if (opens(line, tailLabels().last().text))
                CheckDate(kCampPrefix, number, record.CompleteAt);
        } else if (opens(line, kBounceCountFailure)) {
            // This test comes after the tail labels, so a line opening with "Error: " is always
            // taken by ApplyLabel first.
            record.Error = line.mid(7);
        }
    };
    return readWorkCopy(modUtility::LogFilePath(modUtility::LogFile::Mail),
                        logsPath(QStringLiteral("MailTmp.Log")), kCampPrefix, closes, apply);
}

SentMailLogList LoadSentLog()
{
    // Every "=" line closes the open record, even an empty one.
    const auto closes = [](const QString &line, const clsSentMailLog &) {
        return closesJob(line);
    };
    const auto apply = [](const QString &line, qint64 number, clsSentMailLog &record) {
        if (ApplyLabel(line, headerLabels(), record)) {
            if (opens(line, headerLabels().first().text))
                CheckDate(kSentPrefix, number, record.StartAt);
        } else if (opens(line, kSmtpServerLabel)) {
            // true makes the Authenticate value stop at the rule that follows it on the same line.
            readServerLine(line, record, true);
        } else if (opens(line, QStringLiteral("POP: "))) {
            // 5 is the size of "POP: ". Without ", Port: " the POP value runs to the end of the
            // line and Port2 stays empty.
            record.POP = between(line, 5, kPortLabel);
            const qsizetype port = line.indexOf(kPortLabel, 0, Qt::CaseInsensitive);
            if (port >= 0)
                record.Port2 = line.mid(port + kPortLabel.size());
        } else if (opens(line, QStringLiteral("SendTo: "))) {
            // The rest of a "SendTo: " line goes into Error. SendTo itself is filled only from the
            // header's "# Send To  : ".
            record.Error = line.mid(8);
        }
    };
    return readWorkCopy(modUtility::LogFilePath(modUtility::LogFile::SendMail),
                        logsPath(QStringLiteral("SendMailTmp.Log")), kSentPrefix, closes, apply);
}

const LogLabel *ApplyLabel(const QString &line, const QList<LogLabel> &labels,
                           clsSentMailLog &record)
{
    for (const LogLabel &label : labels) {
        if (opens(line, label.text)) {
            // The member pointer picks the field, and the value is the rest of the line,
            // untrimmed. Example: "# From     : a@b" sets From to "a@b".
            record.*label.field = line.mid(label.text.size());
            return &label;
        }
    }
    return nullptr;
}

QDateTime RecordTime(const clsSentMailLog &record)
{
    // The start is used whenever it is non-empty, even when it does not parse; the completion is
    // used only when the start is empty.
    return SendLogs::ReadDateTime(record.StartAt.isEmpty() ? record.CompleteAt : record.StartAt);
}

bool HasTime(const clsSentMailLog &record)
{
    return !record.StartAt.isEmpty() || !record.CompleteAt.isEmpty();
}

void LogDamagedLine(const QString &prefix, const LogLineReader &reader)
{
    // TooLong reports the reader's byte limit, and every other damage is reported as cut off.
    const QString what =
        reader.damage() == LogLineReader::Damage::TooLong
            ? QStringLiteral(" is longer than %1 bytes").arg(LogLineReader::MaxLineBytes)
            : QStringLiteral(" is cut off");
    modUtility::WriteErrorLog(prefix + QStringLiteral("line ")
                              + QString::number(reader.lineNumber()) + what
                              + QStringLiteral(" and was passed over"));
}

void CheckDate(const QString &prefix, qint64 lineNumber, const QString &value)
{
    // This only logs. The value stays in the record as read, and the reader goes on.
    if (!SendLogs::ReadDateTime(value).isValid())
        modUtility::WriteErrorLog(prefix + QStringLiteral("line ") + QString::number(lineNumber)
                                  + QStringLiteral(": the date '") + value
                                  + QStringLiteral("' cannot be read"));
}

bool MakeWorkCopy(const QString &log, const QString &copy, const QString &prefix)
{
    // QFile::copy does not overwrite an existing file, so an older copy that cannot be removed
    // stops the reader.
    if (QFileInfo::exists(copy) && !QFile::remove(copy)) {
        modUtility::WriteErrorLog(prefix + QStringLiteral("Cannot replace '") + copy
                                  + QLatin1Char('\''));
        return false;
    }
    QFile source(log);
    if (!source.copy(copy)) {
        modUtility::WriteErrorLog(prefix + source.errorString());
        return false;
    }
    return true;
}

} // namespace SendLogReaders
