#pragma once

#include <QString>
#include <QStringList>

// The edits that received mail and the message rules make to a list file:
// a record added at the end, and the records of given addresses taken out
// into the side file of removed lines. A list is never left half written:
// a record is appended whole or not at all, and a list with records taken
// out is written anew beside the old one and renamed over it. Both act on
// the list as they find it; ListWriteGuard decides when they may run.
namespace ListFileEdits {

// True when one of the line's ","-separated fields, without its CR and LF
// characters and the blanks around it, is the address in any letter case.
bool FindEmailAddress(const QString &sRowData, const QString &Email);

// The file beside a list that keeps the lines taken out of it: "_removed"
// before the extension of the file name, or after the name when it has none.
QString RemovedLinesPath(const QString &listPath);

// Takes out of the list every line with a field equal to one of the
// addresses and appends those lines, as they stood, to the side file before
// the list is replaced, so a line is never lost between the two. Other lines
// stay byte for byte; empty lines go. A missing list, or one where nothing
// matches, is not written. False, with the reason in error, on a failure:
// the list then stays as it was.
bool RemoveLines(const QString &listPath, const QStringList &addresses, QString &error);

} // namespace ListFileEdits
