/*
 * Maps a folder tree on disk onto Outlook-style namespace, folder, item and address-list objects.
 * OutlookNameSpace lists the store folders under its root and turns entry identifiers back into
 * OutlookFolder values. An OutlookFolder carries only the root and a relative path, and it reads
 * the disk each time it is asked something. OutlookFolder::Items hands out an OutlookItems cursor
 * over the folder's files, which reads one file at a time through OutlookItemFiles and queues that
 * file's items. AddressLists walks every store depth first and caches one list per contact folder
 * for the life of the namespace.
 */
#include "OutlookStore.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

namespace {

const QString kKindFile = QStringLiteral(".kind");

// Both appointment spellings map to one kind, and kindOfWord also accepts each word with a
// trailing 's', so 'Contacts' gives Contact.
const QList<std::pair<const char *, qint32>> kKindWords = {
    {"mail", OutlookFolderKind::Mail},
    {"appointment", OutlookFolderKind::Appointment},
    {"calendar", OutlookFolderKind::Appointment},
    {"contact", OutlookFolderKind::Contact},
    {"task", OutlookFolderKind::Task},
    {"journal", OutlookFolderKind::Journal},
    {"note", OutlookFolderKind::Note},
    {"post", OutlookFolderKind::Post},
    {"distlist", OutlookFolderKind::DistList},
};

// The kind a ".kind" file names; nothing when it names none.
std::optional<qint32> kindOfWord(QString word)
{
    // Case and surrounding blanks are ignored before matching, including a line break at the end
    // of the file.
    word = word.trimmed().toLower();
    bool number = false;
    // A non-negative number is taken as it stands, without checking it against the enum, so '3'
    // gives Task. '-1' parses but goes on to the word list, where it matches nothing.
    const qint32 kind = word.toInt(&number);
    if (number && kind >= 0)
        return kind;
    for (const auto &[name, value] : kKindWords) {
        if (word == QLatin1String(name) || word == QLatin1String(name) + QLatin1Char('s'))
            return value;
    }
    return std::nullopt;
}

// Full paths of the files directly in a folder, sorted by name. Subfolders are not listed, so
// items never come from deeper levels.
QStringList itemFiles(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries)
        files << entry.filePath();
    return files;
}

// The folders below a path, in case-free name order.
QStringList subfolderNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// Visits a folder before its children, so lists come out in folder-tree order. A contact folder's
// own subfolders are still searched.
void collectAddressLists(const OutlookFolder &folder, QList<AddressList> &lists)
{
    if (folder.DefaultItemType() == OutlookFolderKind::Contact) {
        AddressList list{folder.Name(), {}};
        OutlookItems items = folder.Items();
        for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
            // Items of other types in a contact folder are skipped rather than listed with empty
            // fields.
            const auto *contact = dynamic_cast<const ContactItem *>(item.get());
            if (!contact)
                continue;
            AddressEntry entry{contact->Property(QStringLiteral("FullName")).toString(), {}};
            // Tries slots 1 to 3 in order and stops at the first whose type is exactly 'SMTP'. A
            // contact with no such slot keeps an empty address but is still listed.
            for (int i = 1; i <= 3 && entry.Address.isEmpty(); ++i) {
                if (contact->EmailAddressType(i) == QLatin1String("SMTP"))
                    entry.Address = contact->EmailAddress(i);
            }
            list.AddressEntries << entry;
        }
        lists << list;
    }
    for (const OutlookFolder &child : folder.Folders())
        collectAddressLists(child, lists);
}

} // namespace

OutlookItems::OutlookItems(QStringList files)
    : m_files(std::move(files))
{}

qint32 OutlookItems::Count() const
{
    // Counted once and cached in the mutable m_count, so later changes on disk are not seen by
    // this object. The sum is clamped, so a huge total reports the qint32 maximum instead of
    // wrapping.
    if (!m_count) {
        qsizetype count = 0;
        for (const QString &file : m_files)
            count += OutlookItemFiles::Count(file);
        m_count = qint32(qMin<qsizetype>(count, std::numeric_limits<qint32>::max()));
    }
    return *m_count;
}

OutlookItemPtr OutlookItems::GetFirst()
{
    // Resets the cursor and drops any queued items, so GetFirst always starts over at the first
    // file.
    m_nextFile = 0;
    m_pending.clear();
    return GetNext();
}

OutlookItemPtr OutlookItems::GetNext()
{
    m_lastError.clear();
    // Loops because a file can yield no items; such a file is passed over and the next one is
    // read.
    while (m_pending.isEmpty()) {
        if (m_nextFile >= m_files.size())
            return nullptr;
        std::optional<QList<OutlookItemPtr>> items =
            OutlookItemFiles::Read(m_files.at(m_nextFile++), m_lastError);
        if (!items)
            return nullptr;
        m_pending = std::move(*items);
    }
    return m_pending.takeFirst();
}

OutlookFolder::OutlookFolder(QString root, QString relativePath)
    : m_root(std::move(root))
    , m_relative(std::move(relativePath))
{}

QString OutlookFolder::path() const
{
    return m_root + QLatin1Char('/') + m_relative;
}

QString OutlookFolder::Name() const
{
    // The last path segment, so 'Store/Inbox' gives 'Inbox'. A store's name is its whole relative
    // path.
    return m_relative.section(QLatin1Char('/'), -1);
}

QString OutlookFolder::EntryID() const
{
    return OutlookNameSpace::EntryIDOf(m_relative);
}

qint32 OutlookFolder::DefaultItemType() const
{
    // A readable '.kind' file wins, and only its first 64 bytes are read. Text in it that names no
    // kind falls back to looking at the items.
    QFile kindFile(path() + QLatin1Char('/') + kKindFile);
    if (kindFile.open(QIODevice::ReadOnly)) {
        if (const std::optional<qint32> kind = kindOfWord(QString::fromUtf8(kindFile.read(64))))
            return *kind;
    }
    bool hasContacts = false;
    // Returns Mail at the first mail item without reading further files. A contact item only
    // decides the kind once no file is a mail item, and an empty folder is Mail.
    for (const QString &file : itemFiles(path())) {
        const QString typeName = OutlookItemFiles::TypeNameOf(file);
        if (typeName == QLatin1String("MailItem"))
            return OutlookFolderKind::Mail;
        hasContacts = hasContacts || typeName == QLatin1String("ContactItem");
    }
    return hasContacts ? OutlookFolderKind::Contact : OutlookFolderKind::Mail;
}

bool OutlookFolder::IsStore() const
{
    // Stores are the root's direct children, whose relative path is a single segment.
    return !m_relative.contains(QLatin1Char('/'));
}

QString OutlookFolder::ParentEntryID() const
{
    if (IsStore())
        return {};
    // Drops the last segment, so 'Store/Inbox/Old' gives the identifier of 'Store/Inbox'.
    return OutlookNameSpace::EntryIDOf(m_relative.section(QLatin1Char('/'), 0, -2));
}

QList<OutlookFolder> OutlookFolder::Folders() const
{
    QList<OutlookFolder> folders;
    // Children share the root and extend the relative path, so their identifiers stay relative to
    // the namespace root.
    for (const QString &name : subfolderNames(path()))
        folders << OutlookFolder(m_root, m_relative + QLatin1Char('/') + name);
    return folders;
}

OutlookItems OutlookFolder::Items() const
{
    return OutlookItems(itemFiles(path()));
}

const AddressEntry *AddressList::Item(const QString &name) const
{
    for (const AddressEntry &entry : AddressEntries) {
        // An empty name matches nothing, even though every name begins with the empty string.
        // Otherwise the first prefix match in list order wins.
        if (!name.isEmpty() && entry.Name.startsWith(name, Qt::CaseInsensitive))
            return &entry;
    }
    return nullptr;
}

OutlookNameSpace::OutlookNameSpace(QString root)
    : m_root(std::move(root))
{}

QString OutlookNameSpace::DefaultRoot()
{
    return AppPaths::inProgramFolder(QStringLiteral("Outlook"));
}

bool OutlookNameSpace::IsAvailable() const
{
    return QFileInfo(m_root).isDir();
}

QList<OutlookFolder> OutlookNameSpace::Folders() const
{
    QList<OutlookFolder> stores;
    // Without the root folder, no stores are listed.
    if (!IsAvailable())
        return stores;
    for (const QString &name : subfolderNames(m_root))
        stores << OutlookFolder(m_root, name);
    return stores;
}

QString OutlookNameSpace::EntryIDOf(const QString &relativePath)
{
    // The UTF-8 bytes as upper-case hex, so 'A/B' gives '412F42'. The result holds only 0-9 and
    // A-F, the form GetFolderFromID accepts.
    return QString::fromLatin1(relativePath.toUtf8().toHex().toUpper());
}

std::optional<OutlookFolder> OutlookNameSpace::GetFolderFromID(const QString &entryId) const
{
    const QString id = entryId.trimmed();
    // Needs a non-empty, even number of hex digits, so each pair is one byte. The expression is
    // compiled once for all calls.
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
    if (!IsAvailable() || !hex.match(id).hasMatch())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString relative = utf8(QByteArray::fromHex(id.toLatin1()));
    // The bytes must be valid UTF-8, and an absolute path is refused.
    if (utf8.hasError() || relative.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Empty, '.' and '..' segments are refused, so 'A//B', 'A/' and 'A/../B' find nothing.
    for (const QString &segment : relative.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return std::nullopt;
    }
    // A link inside the store may not lead out of it either.
    const QFileInfo folder(m_root + QLatin1Char('/') + relative);
    const QString root = QFileInfo(m_root).canonicalFilePath();
    // Both paths are canonical, with links resolved. The '/' appended to the root keeps a sibling
    // such as 'OutlookOld' from passing as inside 'Outlook'.
    if (!folder.isDir() || !folder.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    return OutlookFolder(m_root, relative);
}

const QList<AddressList> &OutlookNameSpace::AddressLists() const
{
    // Built on the first call and kept in the mutable member, so folders added later are not seen.
    // The returned reference lives as long as the namespace.
    if (!m_addressLists) {
        QList<AddressList> lists;
        for (const OutlookFolder &store : Folders())
            collectAddressLists(store, lists);
        m_addressLists = std::move(lists);
    }
    return *m_addressLists;
}
