#pragma once

#include "clsSentMailLog.h"

#include <QDateTime>

class QFile;
class LogLineReader;

// Reads the send logs back into records. A reader never opens a log the
// sending side may be appending to: it copies the log to a work copy in the
// "Logs" folder (replacing an older copy) and reads that. A label counts
// only where it opens its line, so a subject or an error text that holds
// one cannot set another field. A damaged line (too long, cut off, a date
// that cannot be read) is written to the error log with its line number and
// passed over; only a failed copy or read ends a reader, keeping the records
// read so far and dropping the open one.
namespace SendLogReaders {

// "Mail.log", one record a job. The lines a job writes after its totals
// without a header of its own (a job that failed before its header was
// written) make a record of their own, dated by its "# Completed at".
SentMailLogList LoadCampLog();
// "sendmail.log", one record a job or account test, after the empty record
// that stands before the first header.
SentMailLogList LoadSentLog();

// The time a record lists under: its start, else (a job without a header)
// its completion; invalid when neither reads as a date.
QDateTime RecordTime(const clsSentMailLog &record);
// Whether a record has a time to be listed by.
bool HasTime(const clsSentMailLog &record);

// A label that opens a log line and the field its value goes to.
struct LogLabel
{
    QString text;
    QString clsSentMailLog::*field;
};
// Sets the field of the first label that opens the line (ignoring case) to
// the rest of the line; that label, or null when none does.
const LogLabel *ApplyLabel(const QString &line, const QList<LogLabel> &labels,
                           clsSentMailLog &record);

// Writes a damaged line to the error log behind the reader's prefix.
void LogDamagedLine(const QString &prefix, const LogLineReader &reader);
// Logs a date value that cannot be read, with its line number.
void CheckDate(const QString &prefix, qint64 lineNumber, const QString &value);
// Copies the log to its work copy, replacing an older one; false, with the
// failure logged behind the prefix, when that fails.
bool MakeWorkCopy(const QString &log, const QString &copy, const QString &prefix);

} // namespace SendLogReaders
