#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class MimeMessage;
class QWidget;
class clsCatalog;

// The files of addresses that returned mail removes: the remove list
// ("Removed.dat" in the MailingList folder, or the file of the catalog's
// list "Removed") and the bounce memory "Removed_bak.dat" of addresses that
// bounced once. Only addresses that pass the program's address check are
// written; others are logged and left out.
namespace RemoveListFiles {

// The remove list of a receive window: the file of the catalog's list
// "Removed" when that file exists, else "Removed.dat" in the MailingList
// folder (the folder is made when missing).
QString RemovedFilePath(clsCatalog &catalog);
// "Removed_bak.dat" in the MailingList folder.
QString BounceMemoryPath();

// True when the address stood in the bounce memory already (a whole line,
// blanks aside, in any letter case). False at its first bounce, which is
// then recorded: the memory keeps its last 50,000 characters, cut at a line
// start, then the address and CR LF. A failure counts as a first bounce.
bool CheckBounceBackTwice(const QString &address);
// What CheckBounceBackTwice answers, without recording anything.
bool HasBouncedBefore(const QString &address);

// Appends the address to the remove list, and to "Removed.dat" of the
// MailingList folder as well when the remove list is another file (the
// sending engine and the list tools read that one), when addRemove is on.
// With unlessListed a file that has the address as a line already is left
// as it is (a treatment cut off and run again).
void SaveRemovedFile(const QString &address, bool addRemove, const QString &removedFile,
                     bool unlessListed = false);

// The text body of a received message by its body type: the text, the
// HTML made plain text, or the alternative text; empty for any other type.
QString TextBody(const MimeMessage &message);

// A row of the mailbox's message list as the Remove command sees it.
struct MailListRow
{
    QString key; // "Key=" and the message's server id
    QString from;
    QString subject;
    bool ticked = false;
    QString status; // set to "Returned mail(" address ")" for returned mail
};

// The raw text of a message kept in the store's "Inbox", by server id;
// nothing when the Inbox does not hold it.
using InboxReader = std::function<std::optional<QByteArray>(const QString &messageId)>;

// The mailbox's Remove command: the failed addresses of the ticked rows that
// are returned mail go to the remove list (made when missing, whatever was
// ticked), and each such row's status says so. With no row ticked it tells
// the user so. A failure is shown and logged; rows handled before it keep
// their changes.
void RemoveBounceBackEmail(QWidget *parent, QList<MailListRow> &rows, const InboxReader &inbox,
                           const QString &removedFile);

} // namespace RemoveListFiles
