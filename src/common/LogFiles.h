#pragma once

#include <QString>
#include <QStringList>

// The program's append-only logs. Each appender writes the text as given,
// followed by CR LF, in the system code page; nothing else is added. A file
// is opened on its first append and stays open for the run, so other
// readers can copy it meanwhile. Safe to call from any thread.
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
QStringList OpenLogFiles();
void CloseLogFile(LogFile log);
void CloseLogFiles();

} // namespace modUtility
