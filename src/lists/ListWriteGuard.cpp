#include "ListWriteGuard.h"

#include "AppPaths.h"
#include "ListFileEdits.h"
#include "LogFiles.h"
#include "MailingListFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <optional>
#include <utility>

namespace {

// Holders by list, counted: a list may be sent by two jobs at once.
QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, int> &holders()
{
    static QHash<QString, int> counts;
    return counts;
}

// One name per list file however the path was written.
QString keyOf(const QString &listPath)
{
    const QFileInfo info(listPath);
    const QString canonical = info.canonicalFilePath();
    QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
#ifdef Q_OS_WIN
    key = key.toLower();
#endif
    return key;
}

QString queuePath(const QString &key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return ListWriteGuard::QueueFolder() + QLatin1Char('/') + QString::fromLatin1(hash.toHex())
           + QStringLiteral(".queue");
}

const QString AppendHeading = QStringLiteral("SubscribeToList_Error: ");
const QString RemoveHeading = QStringLiteral("frmReceivedMail_RemoveAddress error: ");

// Logs a failure under the edit's heading unless the caller takes it.
bool apply(const ListWrite &write, QString *callerError = nullptr)
{
    QString error;
    bool done = true;
    if (write.kind == ListWrite::Kind::Remove) {
        done = ListFileEdits::RemoveLines(write.path, {write.text}, error);
    } else if (QFileInfo::exists(write.path)) {
        std::optional<bool> listed = false;
        if (write.kind == ListWrite::Kind::AppendUnlessListed)
            listed = MailingListFile::HasLine(write.path, write.text, &error);
        done = listed.has_value()
               && (*listed || MailingListFile::AppendRecordLine(write.path, write.text, &error));
    }
    if (done)
        return true;
    if (callerError)
        *callerError = error;
    else
        modUtility::WriteErrorLog(
            (write.kind == ListWrite::Kind::Remove ? RemoveHeading : AppendHeading) + error);
    return false;
}

// The kinds of edit as a queue file names them.
const std::pair<ListWrite::Kind, QLatin1String> kKindNames[] = {
    {ListWrite::Kind::Append, QLatin1String("append")},
    {ListWrite::Kind::Remove, QLatin1String("remove")},
    {ListWrite::Kind::AppendUnlessListed, QLatin1String("append-unless-listed")}};

QString kindName(ListWrite::Kind kind)
{
    for (const auto &[named, name] : kKindNames) {
        if (named == kind)
            return name;
    }
    return {};
}

std::optional<ListWrite::Kind> kindNamed(const QString &name)
{
    for (const auto &[kind, named] : kKindNames) {
        if (named == name)
            return kind;
    }
    return std::nullopt;
}

// A queue holds one JSON object a line: an edit ("kind", "path", "text"),
// or {"done": n} once the n-th edit (from 0) has been made, so a replay cut
// short by a crash does not make an edit twice. A line torn by a crash does
// not parse and is passed over.
bool appendToQueue(const QString &path, const QJsonObject &object, QString &error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    return MailingListFile::AppendStoredLines(
        path, {QJsonDocument(object).toJson(QJsonDocument::Compact)}, &error);
}

// Makes the edits of a queue that are not done yet, in order, and removes it.
void replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QList<ListWrite> writes;
    qsizetype done = 0;
    while (!file.atEnd()) {
        const QJsonObject object = QJsonDocument::fromJson(file.readLine()).object();
        if (object.contains(QLatin1String("done"))) {
            done = std::max<qsizetype>(done, object.value(QLatin1String("done")).toInteger() + 1);
            continue;
        }
        const std::optional<ListWrite::Kind> kind =
            kindNamed(object.value(QLatin1String("kind")).toString());
        if (!kind)
            continue;
        writes << ListWrite{*kind, object.value(QLatin1String("path")).toString(),
                            object.value(QLatin1String("text")).toString()};
    }
    file.close();
    for (qsizetype n = done; n < writes.size(); ++n) {
        apply(writes[n]);
        QString error;
        appendToQueue(path, {{QStringLiteral("done"), qint64(n)}}, error);
    }
    QFile::remove(path);
}

} // namespace

ListWriteGuard::ListWriteGuard(const QString &listPath)
    : m_key(keyOf(listPath))
{
    const QMutexLocker lock(&registryMutex());
    ++holders()[m_key];
}

ListWriteGuard::~ListWriteGuard()
{
    const QMutexLocker lock(&registryMutex());
    if (--holders()[m_key] > 0)
        return;
    holders().remove(m_key);
    replay(queuePath(m_key));
}

bool ListWriteGuard::IsHeld(const QString &listPath)
{
    const QMutexLocker lock(&registryMutex());
    return holders().contains(keyOf(listPath));
}

bool ListWriteGuard::Submit(const ListWrite &write, QString *error)
{
    const QString key = keyOf(write.path);
    const QString queue = queuePath(key);
    const QMutexLocker lock(&registryMutex());
    if (!holders().contains(key)) {
        // What an earlier run left queued came first.
        if (QFileInfo::exists(queue))
            replay(queue);
        return apply(write, error);
    }
    const QJsonObject entry{{QStringLiteral("kind"), kindName(write.kind)},
                            {QStringLiteral("path"), write.path},
                            {QStringLiteral("text"), write.text}};
    QString queueError;
    if (appendToQueue(queue, entry, queueError))
        return true;
    queueError =
        QStringLiteral("the list is being sent and the change could not be kept for later: ")
        + queueError;
    if (error)
        *error = queueError;
    else
        modUtility::WriteErrorLog(
            (write.kind == ListWrite::Kind::Remove ? RemoveHeading : AppendHeading) + queueError);
    return false;
}

void ListWriteGuard::ApplyPending()
{
    const QMutexLocker lock(&registryMutex());
    const QDir folder(QueueFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.queue")}, QDir::Files))
        replay(folder.filePath(name));
}

QString ListWriteGuard::QueueFolder()
{
    return AppPaths::inProgramFolder(QStringLiteral("MailingList/Queued"));
}
