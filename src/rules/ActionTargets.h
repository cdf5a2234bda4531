#pragma once

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class clsCatalog;

// What the action target pickers offer and write. Entries are the stored
// locations of message drafts and mailing lists; a database list's password
// is masked where the entry is shown, while the entry keeps the stored
// text that File1 and File2 receive.
namespace ActionTargets {

enum class Source { None, Drafts, MailingLists };

// frmSelectMessageOrMailingList by action code: what it lists and how it
// reads. Codes without a row leave the design texts and an empty list.
struct PickerKind
{
    Source source = Source::None;
    QString caption;
    QString label;
    bool attachment = false;   // "Attach:" with its box and "..." (codes 1, 9)
    bool keepOriginal = false; // "Do not modify original message" (code 4)
};
PickerKind KindOf(qint32 code);

struct Entry
{
    QString stored;
    QString shown;
};

// The drafts' locations in the catalog's order; none when the catalog
// gives no collection.
std::optional<QList<Entry>> Drafts(clsCatalog &catalog);
// The lists' locations an action of the code can act on: a sender is added
// to or removed from a list file or a database table that can be written (not
// an Access file, nor an Outlook folder); a web form's line and a moved
// address are appended to a list file; a forward goes to every kind of list.
std::optional<QList<Entry>> MailingLists(clsCatalog &catalog, qint32 code);

// The entry selected first: the last whose stored text equals match
// (without regard to case), else the first; -1 for no entries.
int FirstSelection(const QList<Entry> &entries, const QString &match);

// Fills a drop-down list and selects FirstSelection.
void Fill(QComboBox *list, const QList<Entry> &entries, const QString &match);
// The stored text of the chosen entry; empty when none is chosen.
QString Chosen(const QComboBox *list);

// File1 of a message action: the draft, followed by "[" attachment "]"
// when the attachment is asked for and not empty.
QString MessageFileSpec(const QString &draft, bool attach, const QString &attachment);
// The attachment of a File1 holding "[" and "]": the text between the
// first "[" and the next "]", trimmed; empty otherwise.
QString AttachmentOf(const QString &file1);

// The filter of the attachment's file dialog.
inline const QString AttachmentFilter =
    QStringLiteral("Text File (*.txt)|*.txt|All File (*.*)|*.*");

} // namespace ActionTargets
