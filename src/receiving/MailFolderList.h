#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folder names of an account's mailbox as "mailbox.ini" keeps them: one
// line of the names in tree order joined by ";" with no blank around the
// separators, then CR LF; nothing else. A missing or empty file means the
// one folder "Inbox".
namespace MailFolderList {

inline const QString Inbox = QStringLiteral("Inbox");
inline const QString FileName = QStringLiteral("mailbox.ini");

// The names of the file's text: every CR LF pair removed, then the parts
// between the ";" as they stand (not trimmed); "Inbox" alone for an empty
// text.
QStringList Parse(const QString &text);

// The file's line for the names (without its CR LF): the first name as it
// is, each later one without CR LF pairs and surrounding blanks.
QString Join(const QStringList &names);

// A name typed for a new folder, trimmed of surrounding blanks: nothing when
// that leaves it empty. A name holding ";" or a line break would come back
// as other folders at the next opening and is refused: refusal then tells
// the user why and the result is empty.
std::optional<QString> NewFolderName(const QString &typed, QString &refusal);

} // namespace MailFolderList
