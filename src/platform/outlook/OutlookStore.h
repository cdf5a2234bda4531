#pragma once

#include "OutlookItems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Outlook's folders on a system without Outlook: a local folder store. The
// root folder ("Outlook" in the program folder) holds one folder per store;
// the folders below a store are its mail, contact and other folders, to any
// depth, each listed in case-free name order. A folder's files are its items
// in file-name order; hidden files (a name that starts with ".") are not.
//
// A folder's kind (Outlook's default item type) is the word or number in its
// ".kind" file: 0 "mail", 1 "appointment" or "calendar", 2 "contact", 3
// "task", 4 "journal", 5 "note", 6 "post", 7 "distlist" (any case, a plural
// "s" allowed). Without one, a folder that holds ".vcf" files and no ".eml"
// file is a contact folder, any other a mail folder.
//
// A folder's entry identifier is its path below the root, in UTF-8, written
// in hexadecimal: it holds none of the marks that location texts are taken
// apart by, and an identifier that does not name a folder inside the root
// finds nothing.

namespace OutlookFolderKind {
enum : qint32 {
    Mail = 0,
    Appointment = 1,
    Contact = 2,
    Task = 3,
    Journal = 4,
    Note = 5,
    Post = 6,
    DistList = 7,
};
} // namespace OutlookFolderKind

// A folder's items, fetched forward one at a time; Count is known before.
class OutlookItems
{
public:
    OutlookItems() = default;
    explicit OutlookItems(QStringList files);

    qint32 Count() const;
    // The first item, or the next after the last one given; nullptr past the
    // last item, or when a file cannot be read (then LastError says why).
    OutlookItemPtr GetFirst();
    OutlookItemPtr GetNext();
    QString LastError() const { return m_lastError; }

private:
    QStringList m_files; // full paths in item order
    qsizetype m_nextFile = 0;
    QList<OutlookItemPtr> m_pending; // the rest of the file read last
    QString m_lastError;
    mutable std::optional<qint32> m_count;
};

class OutlookFolder
{
public:
    OutlookFolder(QString root, QString relativePath);

    QString Name() const;
    QString EntryID() const;
    qint32 DefaultItemType() const;
    // A store: its parent is the root (Outlook's namespace).
    bool IsStore() const;
    // The parent folder's entry identifier; empty for a store.
    QString ParentEntryID() const;
    QList<OutlookFolder> Folders() const;
    OutlookItems Items() const;

private:
    QString path() const;

    QString m_root;
    QString m_relative;
};

// An address list: the contacts of one contact folder, each with its full
// name and its first SMTP address (empty when it has none).
struct AddressEntry
{
    QString Name;
    QString Address;
};

struct AddressList
{
    QString Name;
    QList<AddressEntry> AddressEntries;
    // The entry that a display name resolves to: the first whose name
    // begins with it (any case); nullptr when none does.
    const AddressEntry *Item(const QString &name) const;
};

// Outlook's "MAPI" namespace over the folder store.
class OutlookNameSpace
{
public:
    // The store below root; the program's is DefaultRoot().
    explicit OutlookNameSpace(QString root = DefaultRoot());
    static QString DefaultRoot();

    QString Root() const { return m_root; }
    // Outlook runs: the root folder exists.
    bool IsAvailable() const;
    // The stores, in case-free name order; none without Outlook.
    QList<OutlookFolder> Folders() const;
    // The folder of an entry identifier; nothing for one that is not
    // hexadecimal or does not name a folder inside the root.
    std::optional<OutlookFolder> GetFolderFromID(const QString &entryId) const;
    // The address lists, one per contact folder in folder-tree order; read
    // once per namespace.
    const QList<AddressList> &AddressLists() const;

    static QString EntryIDOf(const QString &relativePath);

private:
    QString m_root;
    mutable std::optional<QList<AddressList>> m_addressLists;
};
