#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the message list shows of a stored message, kept in the folder's
// index so a folder lists without reading its messages.
struct MailStoreEntry
{
    QString id; // the server's unique message id
    QString from;
    QString recipients;
    QString subject;
    QString date;
    QString status; // the message's X-Mail-Status
};

// How far a receive session got with a message on the server, kept beside
// the messages so that a session cut off at any moment (a crash, a kill, a
// lost link) leaves no treatment half done, repeats none of it that may not
// run twice, and forgets no deletion on the server.
struct MailStoreTreatment
{
    enum State : char {
        Started = 'S', // its actions (list edits, rules) may have begun
        Done = 'D',    // its actions are over; what they decided is below
    };
    // What the bounce memory said of returned mail's failed address, noted
    // before the memory is written: a treatment run again after a cut-off
    // counts the bounce as the first run did, never a first one as a second.
    enum Bounce : char {
        NotAsked = '-',
        FirstBounce = '1',
        BouncedBefore = '2',
    };
    State state = Started;
    bool deleteOnServer = false; // the message is to go from the server
    bool marked = false;         // its stored copy carries the delete mark
    QString status;              // what its row shows
    QString address;             // the address taken from it
    Bounce bounce = NotAsked;
};

// The files a message is stored in, as FilesFor names them.
struct MailStoreFiles
{
    QString id;
    QString path;   // the raw message
    QString idPath; // the id itself, for a shortened name; empty otherwise
};

// One account's received messages on disk: a folder per mail folder, one raw
// message file (".eml") per message, and per folder an index of its ids in
// the order they were added with what the list shows of each; a changed
// entry is a record appended to its index, folded into the entries when the
// index is next written whole. Folder names
// and ids become file names through an encoding that keeps names differing
// only in case apart and lets no name be a path, ".", ".." or a device; no
// file of the store ends in ".dat" (the received-message text files beside
// it do) and none is named "mailbox.ini". An id too long for that encoding
// to stay within a file name's 255 bytes gets a shortened name ending in a
// digest of the id, and the id itself in a file of that name ending in
// ".uid". Beside the folders, "treatment.idx" keeps the treatments of
// messages still on the server, one line each, the last line of an id
// holding.
//
// Results are 0 on success and non-zero on failure, as the callers test
// them; a failure leaves the store as it was. Every change is on disk when
// its call returns; a message is written under a temporary name and renamed,
// so a crash never leaves half a message under its id. An index that is
// missing or damaged is rebuilt from the message files.
class MailStore
{
public:
    enum Result : qint32 { Ok = 0, Failed = 1, NotFound = 2 };

    // Gives the list values of a raw message, for rebuilding an index.
    using Summarizer = std::function<MailStoreEntry(const QByteArray &raw)>;

    MailStore() = default;
    MailStore(const MailStore &) = delete;
    MailStore &operator=(const MailStore &) = delete;

    // The one store of an account folder, shared by the windows that show
    // it; made on first use and opened there.
    static QSharedPointer<MailStore> ForFolder(const QString &path, const Summarizer &summarize);

    // Opens the store in the folder, creating it when missing.
    qint32 Open(const QString &path, const Summarizer &summarize = {});
    QString Path() const { return m_path; }
    bool IsOpen() const { return m_open; }

    qint32 CheckFolder(const QString &folder) const;
    qint32 CreateFolder(const QString &folder);
    // The folders, sorted without regard to case.
    QStringList Folders() const;

    qint32 FindMessage(const QString &folder, const QString &id);
    // The folder that holds the id, if any folder does.
    std::optional<QString> FolderOf(const QString &id);
    // Whether a message a server listed under `id` among others, and that
    // was told apart from them by its header (ToldApartIds), is stored in
    // any folder or has its treatment recorded.
    bool KnowsToldApart(const QString &id);
    // Stores the raw text under entry.id. With sync the file and its folder
    // reach the disk before the call returns (a message about to be deleted
    // on the server must not exist only in a cache).
    qint32 AddMessage(const QString &folder, const QByteArray &raw, const MailStoreEntry &entry,
                      bool sync = false);
    qint32 AddMessage(const QString &folder, const QByteArray &raw, const QString &id);
    // AddMessage in two steps, so that the writing can be done on another
    // thread: WriteFiles touches nothing but the files named by FilesFor and
    // may run on any thread; ListWritten, on the store's own thread, lists
    // what was written (or forgets it, removing the files, when it cannot).
    // The caller checks first that the folder exists and lacks the id.
    MailStoreFiles FilesFor(const QString &folder, const QString &id) const;
    static bool WriteFiles(const MailStoreFiles &files, const QByteArray &raw, bool sync);
    qint32 ListWritten(const QString &folder, const MailStoreFiles &files,
                       const MailStoreEntry &entry, bool written);
    std::optional<QByteArray> ReadMessage(const QString &folder, const QString &id);
    // The stored file itself; empty when the folder does not hold the id.
    QString MessagePath(const QString &folder, const QString &id);
    qint32 MessageCount(const QString &folder);
    // The id at that place (0 to count - 1) in the order added; empty when
    // out of range.
    QString MessageID(const QString &folder, qint32 index);
    // The folder's entries in the order added.
    QList<MailStoreEntry> Entries(const QString &folder);
    // A run of a folder's entries for a list that shows the newest first
    // while the rest of the index is read.
    struct Slice
    {
        QList<MailStoreEntry> entries; // newest first
        // The place, in the order added, of the oldest entry given: the next
        // slice ends before it. 0 when no older entry is left.
        qsizetype first = 0;
        qsizetype total = 0; // the folder's entries now
        // Counts the changes that moved entries to other places (a delete,
        // a move, a rebuilt index): when it differs from the first slice's,
        // the places asked for are not the ones meant and the list starts
        // again.
        quint64 moves = 0;
        bool ok = false; // false when the folder cannot be read
    };
    // The entries before place `before` in the order added (the newest of
    // the folder when before is -1), at most `count` of them, newest first.
    // A folder not read yet has only as much of its index read as the slice
    // needs; the rest is read by the next slices or by any other call.
    Slice EntriesBefore(const QString &folder, qsizetype before, qsizetype count);
    // Replaces the list values kept for a stored message. The index gets a
    // change record at its end; the whole index is written again only once
    // the records have grown to a share of it.
    qint32 UpdateEntry(const QString &folder, const MailStoreEntry &entry);
    qint32 DeleteMessage(const QString &folder, const QString &id);
    qint32 MoveMessage(const QString &source, const QString &target, const QString &id);

    // The treatment recorded for a server message id, if any.
    std::optional<MailStoreTreatment> Treatment(const QString &id);
    // Records the treatment of a message: in the file when the call returns,
    // and with sync on the disk itself.
    qint32 SetTreatment(const QString &id, const MailStoreTreatment &treatment, bool sync = false);
    // Forgets every treatment that `keep` turns down.
    qint32
    KeepTreatments(const std::function<bool(const QString &id, const MailStoreTreatment &)> &keep);

    // A name as the store writes it on disk.
    static QString EncodeName(const QString &name);
    // The name an encoded file name stands for; nothing when it is none of
    // ours.
    static std::optional<QString> DecodeName(const QString &encoded);

private:
    struct Folder
    {
        QList<MailStoreEntry> entries;
        QHash<QString, qsizetype> positions;
        // Each unique id that entries hold messages told apart under by
        // their headers (ToldApartIds); made again whole when an entry goes
        // (reindex).
        QSet<QString> toldApart;
        qsizetype changes = 0; // change records in the index since it was written whole
    };
    // A folder's index being read from the newest entry back: its lines are
    // found going back from its end only as far as the slices asked for, so
    // the first screen of a large folder does not wait for the whole index.
    // The file is read by position, never mapped: another program may cut
    // it short at any moment (a restore, a copy of an older index), and a
    // mapped page past its new end would kill the program when touched.
    class IndexFile;
    struct Reading
    {
        bool started = false;
        std::shared_ptr<IndexFile> file;
        QByteArray block; // the index from blockStart on, as far as it is unread
        qsizetype blockStart = 0;
        qsizetype size = 0;   // its whole lines: up to the last line end
        QByteArray appended;  // change records written while it is read, after size
        qsizetype unread = 0; // the lines before this place are not read yet
        qsizetype total = 0;  // the entries the index lists
        // Where the last change record of an id starts (past size: in appended).
        QHash<QString, qsizetype> changed;
        qsizetype changes = 0;
        QSet<QString> toldApart; // see Folder::toldApart
        bool sound = true;
        bool cut = false;             // the last line has no end: a write cut off
        bool stale = false;           // the file changed under the reading
        QList<MailStoreEntry> newest; // read so far, newest first
    };

    QString folderPath(const QString &folder) const;
    QString messagePath(const QString &folder, const QString &id) const;
    // The file name of a message without its ending.
    static QString messageBase(const QString &id);
    static bool isShortened(const QString &base);
    // The id a message file stands for; nothing when it is none of ours.
    static std::optional<QString> idOfFile(const QString &folderPath, const QString &fileName);
    bool loadTreatments();
    void noteTreatedApart();
    bool appendTreatment(const QString &id, const MailStoreTreatment &treatment, bool sync);
    Folder *load(const QString &folder);
    // The folder's index being read by slices, when it is sound so far.
    Reading *readingOf(const QString &folder);
    void startReading(const QString &folder, Reading &reading);
    // The line starting at `start`; nothing when the file no longer has it.
    static std::optional<QByteArray> lineAt(Reading &reading, qsizetype start);
    // The unread line before `unread`, read from the file as far back as it
    // goes; nothing when the file no longer has it. Valid until the next call.
    static std::optional<QByteArrayView> lineBefore(Reading &reading);
    // Reads back from the newest entry not read yet, at most count entries;
    // stale when the file changed under the reading.
    static void readNewest(Reading &reading, qsizetype count);
    // Reads the entries from the newest down to `count` before place
    // `before` (-1: the newest), starting again (the places moved) when the
    // file changed under the reading. The place, within the entries now.
    qsizetype readTo(const QString &folder, Reading &reading, qsizetype before, qsizetype count);
    Folder *finishReading(const QString &folder, Reading &reading);
    void rebuild(const QString &folder, Folder &loaded);
    bool writeIndex(const QString &folder, Folder &loaded) const;
    bool appendIndex(const QString &folder, const QByteArray &line) const;
    static void reindex(Folder &loaded);
    static void listEntry(Folder &loaded, const MailStoreEntry &entry);

    QString m_path;
    Summarizer m_summarize;
    QHash<QString, Folder> m_folders; // by folder name as given
    QHash<QString, Reading> m_readings;
    QHash<QString, quint64> m_moves; // see Slice::moves
    // The folder names, read from disk once: every session looks an id up
    // in all of them.
    mutable std::optional<QStringList> m_folderNames;
    // Each folder's index, open for appending from its first added message.
    mutable QHash<QString, std::shared_ptr<QFile>> m_appenders;
    // The treatments, read once; the file kept open for appending.
    std::optional<QHash<QString, MailStoreTreatment>> m_treatments;
    QSet<QString> m_treatedApart; // see Folder::toldApart, for m_treatments
    std::unique_ptr<QFile> m_treatmentFile;
    bool m_treatmentLineOpen = false; // the file ends inside a line
    bool m_open = false;
};
