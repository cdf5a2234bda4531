#pragma once

#include <QString>
#include <QStringList>

// The program's append-only logs. Each appender writes the text as given,
// followed by CR LF, in the system code page; nothing else is added. A file
// is opened on its first append and stays open for the run, so other
// readers can copy it meanwhile; when another instance of the program has
// trimmed it meanwhile, the appender opens the new file by its name. Safe to
// call from any thread.
namespace modUtility {

// PopMail is the POP3 client's protocol log.
enum class LogFile { Error, Mail, Unsent, Skip, SendMail, PopMail };

void WriteErrorLog(const QString &text);
void WriteMailLog(const QString &text);
void WriteUnsentLog(const QString &text);
void WriteSkipLog(const QString &text);
void WriteSendMailLog(const QString &text);
void WritePopMailLog(const QString &text);

QString LogFilePath(LogFile log);

// The paths of the logs this run holds open. A log can be deleted while it
// is open on Linux, so whoever trims a log closes it first.
// Deletes the log when it is larger than maximumSize bytes. The size is
// checked and the file deleted under a lock beside it ("<log>.lock"), shared
// by every instance of the program; a log whose lock stays taken for
// TrimLockWaitMs is left as it is.
void TrimLogFile(LogFile log, qint64 maximumSize);
inline constexpr int TrimLockWaitMs = 5000;

QStringList OpenLogFiles();
void CloseLogFile(LogFile log);
void CloseLogFiles();

} // namespace modUtility
