#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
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

// One account's received messages on disk: a folder per mail folder, one raw
// message file (".eml") per message, and per folder an index of its ids in
// the order they were added with what the list shows of each. Folder names
// and ids become file names through an encoding that keeps names differing
// only in case apart and lets no name be a path, ".", ".." or a device; no
// file of the store ends in ".dat" (the received-message text files beside
// it do) and none is named "mailbox.ini".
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
    // Stores the raw text under entry.id. With sync the file and its folder
    // reach the disk before the call returns (a message about to be deleted
    // on the server must not exist only in a cache).
    qint32 AddMessage(const QString &folder, const QByteArray &raw, const MailStoreEntry &entry,
                      bool sync = false);
    qint32 AddMessage(const QString &folder, const QByteArray &raw, const QString &id);
    std::optional<QByteArray> ReadMessage(const QString &folder, const QString &id);
    // The stored file itself; empty when the folder does not hold the id.
    QString MessagePath(const QString &folder, const QString &id);
    qint32 MessageCount(const QString &folder);
    // The id at that place (0 to count - 1) in the order added; empty when
    // out of range.
    QString MessageID(const QString &folder, qint32 index);
    // The folder's entries in the order added.
    QList<MailStoreEntry> Entries(const QString &folder);
    // Replaces the list values kept for a stored message.
    qint32 UpdateEntry(const QString &folder, const MailStoreEntry &entry);
    qint32 DeleteMessage(const QString &folder, const QString &id);
    qint32 MoveMessage(const QString &source, const QString &target, const QString &id);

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
    };

    QString folderPath(const QString &folder) const;
    QString messagePath(const QString &folder, const QString &id) const;
    Folder *load(const QString &folder);
    void rebuild(const QString &folder, Folder &loaded);
    bool writeIndex(const QString &folder, const Folder &loaded) const;
    bool appendIndex(const QString &folder, const MailStoreEntry &entry) const;
    static void reindex(Folder &loaded);

    QString m_path;
    Summarizer m_summarize;
    QHash<QString, Folder> m_folders; // by folder name as given
    // The folder names, read from disk once: every session looks an id up
    // in all of them.
    mutable std::optional<QStringList> m_folderNames;
    bool m_open = false;
};
