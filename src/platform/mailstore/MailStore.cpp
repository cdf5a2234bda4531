#include "MailStore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QWeakPointer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kIndexName = QStringLiteral("messages.idx");
const QString kTreatmentName = QStringLiteral("treatment.idx");
const QString kMessageSuffix = QStringLiteral(".eml");
const QString kIdSuffix = QStringLiteral(".uid");
const QString kTemporarySuffix = QStringLiteral(".part");
constexpr int kIndexFields = 6;
// A record without a bounce noted has one field less, as every record had
// before bounces were noted.
constexpr int kTreatmentFields = 7;
// Starts a change record: a tab and the changed entry's line, the last
// record of an id holding over its entry. An id's field never starts with it.
constexpr char kChangeMark = '=';

// How many change records an index of that many entries takes before it is
// written whole again: a share of it, so a mark costs little on average and
// reading the index never takes more than about twice as long.
qsizetype compactAfter(qsizetype entries)
{
    return 1024 + entries / 2;
}
// The longest plain name of a message file: with ".eml" and ".part" after
// it, the file's name stays within the 255 bytes a file system allows. Every
// id stored before shortened names came has a name this long at most.
constexpr qsizetype kMaxPlainName = 255 - 9;
// A shortened name: this much of the plain one, "~" (which the encoding
// never writes) and a digest of the id.
constexpr qsizetype kShortenedPrefix = 150;
const QChar kShortenedMark = u'~';

QByteArray encodeField(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}

QByteArray indexLine(const MailStoreEntry &entry)
{
    const QList<QByteArray> fields = {encodeField(entry.id),         encodeField(entry.from),
                                      encodeField(entry.recipients), encodeField(entry.subject),
                                      encodeField(entry.date),       encodeField(entry.status)};
    return fields.join('\t') + '\n';
}

std::optional<MailStoreEntry> parseLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != kIndexFields || fields.first().isEmpty())
        return std::nullopt;
    auto decoded = [&](int i) {
        return QUrl::fromPercentEncoding(fields.at(i));
    };
    return MailStoreEntry{decoded(0), decoded(1), decoded(2), decoded(3), decoded(4), decoded(5)};
}

QByteArray treatmentLine(const QString &id, const MailStoreTreatment &treatment)
{
    QList<QByteArray> fields = {
        QByteArray(1, treatment.state),       encodeField(id),
        treatment.deleteOnServer ? "1" : "0", treatment.marked ? "1" : "0",
        encodeField(treatment.status),        encodeField(treatment.address)};
    if (treatment.bounce != MailStoreTreatment::NotAsked)
        fields << QByteArray(1, treatment.bounce);
    return fields.join('\t') + '\n';
}

std::optional<std::pair<QString, MailStoreTreatment>> parseTreatment(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < kTreatmentFields - 1 || fields.size() > kTreatmentFields
        || fields.at(1).isEmpty())
        return std::nullopt;
    MailStoreTreatment treatment;
    if (fields.at(0) == "S")
        treatment.state = MailStoreTreatment::Started;
    else if (fields.at(0) == "D")
        treatment.state = MailStoreTreatment::Done;
    else
        return std::nullopt;
    treatment.deleteOnServer = fields.at(2) == "1";
    treatment.marked = fields.at(3) == "1";
    treatment.status = QUrl::fromPercentEncoding(fields.at(4));
    treatment.address = QUrl::fromPercentEncoding(fields.at(5));
    const QByteArray bounce = fields.value(6);
    if (bounce == "1")
        treatment.bounce = MailStoreTreatment::FirstBounce;
    else if (bounce == "2")
        treatment.bounce = MailStoreTreatment::BouncedBefore;
    return std::make_pair(QUrl::fromPercentEncoding(fields.at(1)), treatment);
}

#ifdef Q_OS_UNIX
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#else
void syncFolder(const QString &) {}
#endif

#ifdef Q_OS_UNIX
// The bytes in a new file, straight through the system: a session writes a
// file for every message it receives, and a QFile asks the file system more
// than the write needs.
bool writeFile(const QString &path, const QByteArray &bytes, bool sync)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t done = ::write(fd, data, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            written = false;
            break;
        }
        data += done;
        left -= done;
    }
    if (written && sync)
        written = ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}
#else
bool writeFile(const QString &path, const QByteArray &bytes, bool)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size() && file.flush();
}
#endif

bool writeWhole(const QString &path, const QByteArray &bytes, bool sync)
{
    const QString temporary = path + kTemporarySuffix;
    const bool written = writeFile(temporary, bytes, sync);
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                                QFile::encodeName(path).toStdString(), error);
    if (!written || error) {
        QFile::remove(temporary);
        return false;
    }
    if (sync)
        syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool isKept(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
}

} // namespace

QSharedPointer<MailStore> MailStore::ForFolder(const QString &path, const Summarizer &summarize)
{
    static QMutex mutex;
    static QHash<QString, QWeakPointer<MailStore>> stores;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QMutexLocker lock(&mutex);
    if (QSharedPointer<MailStore> store = stores.value(key).toStrongRef())
        return store;
    auto store = QSharedPointer<MailStore>::create();
    store->Open(path, summarize);
    stores.insert(key, store);
    return store;
}

QString MailStore::EncodeName(const QString &name)
{
    // Lower-case letters, digits and "-" stand for themselves; every other
    // byte of the UTF-8 form, upper-case letters among them, is "_" and two
    // hexadecimal digits. So the result is never empty for a non-empty name,
    // holds no separator or dot, and differs for names differing in case.
    QString encoded;
    const QByteArray bytes = name.toUtf8();
    for (const char byte : bytes) {
        const QChar c = QChar::fromLatin1(byte);
        if (static_cast<unsigned char>(byte) < 0x80 && isKept(c))
            encoded += c;
        else
            encoded += u'_'
                       + QString::number(static_cast<unsigned char>(byte), 16)
                             .rightJustified(2, u'0')
                             .toUpper();
    }
    return encoded;
}

std::optional<QString> MailStore::DecodeName(const QString &encoded)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (isKept(c)) {
            bytes += char(c.unicode());
            continue;
        }
        if (c != u'_' || i + 2 >= encoded.size())
            return std::nullopt;
        const QString digits = encoded.mid(i + 1, 2);
        bool ok = false;
        const int value = digits.toInt(&ok, 16);
        // Only the form EncodeName writes, so one name has one file.
        if (!ok || digits != digits.toUpper() || isKept(QChar(value)))
            return std::nullopt;
        bytes += char(value);
        i += 2;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

qint32 MailStore::Open(const QString &path, const Summarizer &summarize)
{
    m_open = false;
    m_folders.clear();
    m_readings.clear();
    m_folderNames.reset();
    m_appenders.clear();
    m_treatments.reset();
    m_treatmentFile.reset();
    m_summarize = summarize;
    m_path = path;
    if (path.isEmpty() || !QDir().mkpath(path))
        return Failed;
    m_open = true;
    return Ok;
}

QString MailStore::folderPath(const QString &folder) const
{
    return m_path + u'/' + EncodeName(folder);
}

QString MailStore::messagePath(const QString &folder, const QString &id) const
{
    return folderPath(folder) + u'/' + messageBase(id) + kMessageSuffix;
}

QString MailStore::messageBase(const QString &id)
{
    const QString plain = EncodeName(id);
    if (plain.size() <= kMaxPlainName)
        return plain;
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
    return plain.left(kShortenedPrefix) + kShortenedMark + QString::fromLatin1(digest.toHex());
}

bool MailStore::isShortened(const QString &base)
{
    return base.contains(kShortenedMark);
}

std::optional<QString> MailStore::idOfFile(const QString &folderPath, const QString &fileName)
{
    if (!fileName.endsWith(kMessageSuffix))
        return std::nullopt;
    const QString base = fileName.chopped(kMessageSuffix.size());
    if (!isShortened(base))
        return DecodeName(base);
    QFile idFile(folderPath + u'/' + base + kIdSuffix);
    if (!idFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString id = QString::fromUtf8(idFile.readAll());
    if (id.isEmpty() || messageBase(id) != base)
        return std::nullopt;
    return id;
}

qint32 MailStore::CheckFolder(const QString &folder) const
{
    if (!m_open || folder.isEmpty())
        return Failed;
    // A loaded folder is known to exist: a session asks for every message.
    if (m_folders.contains(folder))
        return Ok;
    return QFileInfo(folderPath(folder)).isDir() ? Ok : NotFound;
}

qint32 MailStore::CreateFolder(const QString &folder)
{
    if (!m_open || folder.isEmpty())
        return Failed;
    m_folderNames.reset();
    return QDir().mkpath(folderPath(folder)) ? Ok : Failed;
}

QStringList MailStore::Folders() const
{
    if (!m_open)
        return QStringList();
    if (m_folderNames)
        return *m_folderNames;
    QStringList folders;
    const QStringList names = QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (const std::optional<QString> decoded = DecodeName(name))
            folders << *decoded;
    }
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_folderNames = folders;
    return folders;
}

MailStore::Folder *MailStore::load(const QString &folder)
{
    if (!m_open)
        return nullptr;
    auto found = m_folders.find(folder);
    if (found != m_folders.end())
        return &found.value();
    if (CheckFolder(folder) != Ok)
        return nullptr;
    Reading reading = m_readings.take(folder);
    if (!reading.started)
        startReading(folder, reading);
    readNewest(reading, std::numeric_limits<qsizetype>::max());
    return finishReading(folder, reading);
}

void MailStore::startReading(const QString &folder, Reading &reading)
{
    reading.started = true;
    // The index is read afresh: what was kept open may be a replaced file.
    m_appenders.remove(folder);
    auto index = std::make_shared<QFile>(folderPath(folder) + u'/' + kIndexName);
    if (!index->open(QIODevice::ReadOnly)) {
        reading.sound = false;
        return;
    }
    // The store never cuts its index short in place (it is replaced whole or
    // appended to), so what is mapped stays readable.
    if (const qint64 size = index->size(); size > 0) {
        if (const uchar *mapped = index->map(0, size)) {
            reading.bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
            reading.file = std::move(index);
        } else {
            reading.bytes = index->readAll();
        }
    }
    // A line cut off by a kill while it was appended is no record.
    reading.size = reading.bytes.lastIndexOf('\n') + 1;
    reading.cut = reading.size < reading.bytes.size();
    reading.unread = reading.size;
    // Every field is percent-encoded, so the change mark stands nowhere but
    // at the start of a change record: the counts need no walk over lines.
    // In a damaged index they may be wrong; reading it to its start finds that.
    const char *data = reading.bytes.constData();
    reading.changes = std::count(data, data + reading.size, kChangeMark);
    reading.total = std::count(data, data + reading.size, '\n') - reading.changes;
}

QByteArray MailStore::lineAt(const Reading &reading, qsizetype start)
{
    const QByteArray &bytes = start < reading.size ? reading.bytes : reading.appended;
    if (start >= reading.size)
        start -= reading.size;
    return bytes.mid(start, bytes.indexOf('\n', start) - start);
}

void MailStore::readNewest(Reading &reading, qsizetype count)
{
    const char *data = reading.bytes.constData();
    const qsizetype upTo = reading.newest.size() + std::min(count, reading.size);
    while (reading.sound && reading.unread > 0 && reading.newest.size() < upTo) {
        const qsizetype end = reading.unread - 1; // the line's end
        qsizetype start = end;
        while (start > 0 && data[start - 1] != '\n')
            --start;
        reading.unread = start;
        const qsizetype length = end - start;
        if (length > 2 && data[start] == kChangeMark && data[start + 1] == '\t') {
            const auto *idEnd =
                static_cast<const char *>(std::memchr(data + start + 2, '\t', length - 2));
            const QString id = idEnd ? QUrl::fromPercentEncoding(
                                   QByteArray(data + start + 2, idEnd - data - start - 2))
                                     : QString();
            if (id.isEmpty()) {
                reading.sound = false;
                break;
            }
            // Going back, an id's last record is met first; it holds. A
            // record always follows the line of the entry it changes.
            if (!reading.changed.contains(id))
                reading.changed.insert(id, start + 2);
            continue;
        }
        std::optional<MailStoreEntry> entry = parseLine(QByteArray(data + start, length));
        if (entry) {
            if (const auto change = reading.changed.constFind(entry->id);
                change != reading.changed.cend()) {
                entry = parseLine(lineAt(reading, *change));
                reading.sound = entry.has_value();
            }
        } else {
            reading.sound = false;
        }
        if (reading.sound)
            reading.newest << *entry;
    }
}

MailStore::Folder *MailStore::finishReading(const QString &folder, Reading &reading)
{
    Folder loaded;
    bool sound = reading.sound && reading.unread == 0 && reading.newest.size() == reading.total;
    if (sound) {
        loaded.entries.reserve(reading.newest.size());
        loaded.positions.reserve(reading.newest.size());
        for (auto it = reading.newest.crbegin(); sound && it != reading.newest.crend(); ++it) {
            sound = !loaded.positions.contains(it->id);
            loaded.positions.insert(it->id, loaded.entries.size());
            loaded.entries << *it;
        }
        // A change record of an id the index does not list is damage too.
        for (auto it = reading.changed.cbegin(); sound && it != reading.changed.cend(); ++it)
            sound = loaded.positions.contains(it.key());
    }
    const bool cut = reading.cut;
    const qsizetype changes = reading.changes;
    reading = Reading();
    if (sound) {
        // Every message file must be listed, and every listed id have its file.
        const QStringList files =
            QDir(folderPath(folder)).entryList({u'*' + kMessageSuffix}, QDir::Files);
        sound = files.size() == loaded.entries.size();
        QSet<QString> listed;
        if (sound) {
            listed.reserve(loaded.entries.size());
            for (const MailStoreEntry &entry : std::as_const(loaded.entries))
                listed.insert(messageBase(entry.id) + kMessageSuffix);
        }
        for (qsizetype i = 0; sound && i < files.size(); ++i)
            sound = listed.contains(files.at(i));
    }
    if (!sound) {
        rebuild(folder, loaded);
    } else if (cut || changes > compactAfter(loaded.entries.size())) {
        // The next append must not continue the cut line, and the records
        // of many marks are folded into the entries.
        writeIndex(folder, loaded);
    } else {
        loaded.changes = changes;
    }
    return &m_folders.insert(folder, loaded).value();
}

MailStore::Slice MailStore::EntriesBefore(const QString &folder, qsizetype before, qsizetype count)
{
    Slice slice;
    if (!m_open || count < 0 || CheckFolder(folder) != Ok)
        return slice;
    slice.ok = true;
    slice.moves = m_moves.value(folder);
    if (!m_folders.contains(folder)) {
        Reading &reading = m_readings[folder];
        if (!reading.started)
            startReading(folder, reading);
        const qsizetype total = reading.total;
        if (before < 0 || before > total)
            before = total;
        const qsizetype wanted = total - before + count;
        readNewest(reading, wanted - reading.newest.size());
        // The last slice finishes the folder: then it is checked as a whole.
        if (reading.sound && reading.newest.size() == wanted && before - count > 0) {
            slice.total = total;
            slice.first = before - count;
            slice.entries = reading.newest.mid(total - before, count);
            return slice;
        }
    }
    const Folder *loaded = load(folder);
    if (!loaded) {
        slice.ok = false;
        return slice;
    }
    slice.moves = m_moves.value(folder);
    slice.total = loaded->entries.size();
    if (before < 0 || before > slice.total)
        before = slice.total;
    slice.first = std::max<qsizetype>(0, before - count);
    slice.entries.reserve(before - slice.first);
    for (qsizetype place = before - 1; place >= slice.first; --place)
        slice.entries << loaded->entries.at(place);
    return slice;
}

void MailStore::rebuild(const QString &folder, Folder &loaded)
{
    // The places of the entries may change: a list reading them starts again.
    ++m_moves[folder];
    QHash<QString, MailStoreEntry> known;
    for (const MailStoreEntry &entry : std::as_const(loaded.entries))
        known.insert(entry.id, entry);
    loaded = Folder();
    const QDir dir(folderPath(folder));
    for (const QString &stale : dir.entryList({u'*' + kTemporarySuffix}, QDir::Files))
        QFile::remove(dir.filePath(stale));
    // The order added, as far as the files tell it.
    const QFileInfoList files =
        dir.entryInfoList({u'*' + kMessageSuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const std::optional<QString> id = idOfFile(dir.path(), file.fileName());
        if (!id)
            continue;
        // A damaged index is not trusted where the message itself can say.
        MailStoreEntry entry = known.value(*id);
        QFile message(file.filePath());
        if (m_summarize && message.open(QIODevice::ReadOnly))
            entry = m_summarize(message.readAll());
        entry.id = *id;
        loaded.positions.insert(entry.id, loaded.entries.size());
        loaded.entries << entry;
    }
    writeIndex(folder, loaded);
}

bool MailStore::writeIndex(const QString &folder, Folder &loaded) const
{
    loaded.changes = 0;
    QSaveFile index(folderPath(folder) + u'/' + kIndexName);
    if (!index.open(QIODevice::WriteOnly))
        return false;
    for (const MailStoreEntry &entry : loaded.entries)
        index.write(indexLine(entry));
    // The file kept open for appending is the one replaced now.
    m_appenders.remove(folder);
    return index.commit();
}

bool MailStore::appendIndex(const QString &folder, const QByteArray &line) const
{
    // Kept open: a session appends a line for every message it receives.
    std::shared_ptr<QFile> &index = m_appenders[folder];
    if (!index) {
        auto opened = std::make_shared<QFile>(folderPath(folder) + u'/' + kIndexName);
        if (!opened->open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_appenders.remove(folder);
            return false;
        }
        index = std::move(opened);
    }
    if (index->write(line) == line.size() && index->flush())
        return true;
    m_appenders.remove(folder);
    return false;
}

void MailStore::reindex(Folder &loaded)
{
    loaded.positions.clear();
    for (qsizetype i = 0; i < loaded.entries.size(); ++i)
        loaded.positions.insert(loaded.entries.at(i).id, i);
}

MailStore::Reading *MailStore::readingOf(const QString &folder)
{
    if (m_folders.contains(folder))
        return nullptr;
    const auto found = m_readings.find(folder);
    return found != m_readings.end() && found->sound && !found->cut ? &found.value() : nullptr;
}

qint32 MailStore::FindMessage(const QString &folder, const QString &id)
{
    // While a list reads the folder's index, the message's file answers: a
    // sound index lists every file, a damaged one is rebuilt from them. So
    // showing the first message does not wait for the whole index.
    if (readingOf(folder))
        return !id.isEmpty() && QFileInfo::exists(messagePath(folder, id)) ? Ok : NotFound;
    const Folder *loaded = load(folder);
    if (!loaded)
        return Failed;
    return loaded->positions.contains(id) ? Ok : NotFound;
}

std::optional<QString> MailStore::FolderOf(const QString &id)
{
    for (const QString &folder : Folders()) {
        if (FindMessage(folder, id) == Ok)
            return folder;
    }
    return std::nullopt;
}

qint32 MailStore::AddMessage(const QString &folder, const QByteArray &raw,
                             const MailStoreEntry &entry, bool sync)
{
    if (entry.id.isEmpty())
        return Failed;
    Folder *loaded = load(folder);
    if (!loaded || loaded->positions.contains(entry.id))
        return Failed;
    const MailStoreFiles files = FilesFor(folder, entry.id);
    return ListWritten(folder, files, entry, WriteFiles(files, raw, sync));
}

MailStoreFiles MailStore::FilesFor(const QString &folder, const QString &id) const
{
    MailStoreFiles files;
    files.id = id;
    files.path = messagePath(folder, id);
    // A shortened name's id goes first: a message file is never without it.
    const QString base = messageBase(id);
    if (isShortened(base))
        files.idPath = folderPath(folder) + u'/' + base + kIdSuffix;
    return files;
}

bool MailStore::WriteFiles(const MailStoreFiles &files, const QByteArray &raw, bool sync)
{
    if ((!files.idPath.isEmpty() && !writeWhole(files.idPath, files.id.toUtf8(), sync))
        || !writeWhole(files.path, raw, sync)) {
        if (!files.idPath.isEmpty())
            QFile::remove(files.idPath);
        return false;
    }
    return true;
}

qint32 MailStore::ListWritten(const QString &folder, const MailStoreFiles &files,
                              const MailStoreEntry &entry, bool written)
{
    if (!written) {
        // The folder may be gone from the disk: the next call looks again.
        m_folders.remove(folder);
        return Failed;
    }
    Folder *loaded = load(folder);
    // A rebuild of the index since the files were written lists them already.
    if (loaded && loaded->positions.contains(entry.id))
        return Ok;
    if (!loaded || !appendIndex(folder, indexLine(entry))) {
        QFile::remove(files.path);
        if (!files.idPath.isEmpty())
            QFile::remove(files.idPath);
        // The index may hold part of the line now; the next load rebuilds it.
        m_folders.remove(folder);
        return Failed;
    }
    loaded->positions.insert(entry.id, loaded->entries.size());
    loaded->entries << entry;
    return Ok;
}

qint32 MailStore::AddMessage(const QString &folder, const QByteArray &raw, const QString &id)
{
    MailStoreEntry entry;
    if (m_summarize)
        entry = m_summarize(raw);
    entry.id = id;
    return AddMessage(folder, raw, entry);
}

std::optional<QByteArray> MailStore::ReadMessage(const QString &folder, const QString &id)
{
    if (FindMessage(folder, id) != Ok)
        return std::nullopt;
    QFile file(messagePath(folder, id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString MailStore::MessagePath(const QString &folder, const QString &id)
{
    return FindMessage(folder, id) == Ok ? messagePath(folder, id) : QString();
}

qint32 MailStore::MessageCount(const QString &folder)
{
    const Folder *loaded = load(folder);
    return loaded ? qint32(loaded->entries.size()) : 0;
}

QString MailStore::MessageID(const QString &folder, qint32 index)
{
    const Folder *loaded = load(folder);
    if (!loaded || index < 0 || index >= loaded->entries.size())
        return QString();
    return loaded->entries.at(index).id;
}

QList<MailStoreEntry> MailStore::Entries(const QString &folder)
{
    const Folder *loaded = load(folder);
    return loaded ? loaded->entries : QList<MailStoreEntry>();
}

qint32 MailStore::UpdateEntry(const QString &folder, const MailStoreEntry &entry)
{
    const QByteArray record = kChangeMark + QByteArray("\t") + indexLine(entry);
    if (Reading *reading = readingOf(folder)) {
        if (FindMessage(folder, entry.id) != Ok)
            return NotFound;
        if (!appendIndex(folder, record)) {
            m_readings.remove(folder);
            return Failed;
        }
        // What is read keeps mirroring the file, the record with it.
        reading->changed.insert(entry.id, reading->size + reading->appended.size() + 2);
        reading->appended += record;
        ++reading->changes;
        for (MailStoreEntry &read : reading->newest) {
            if (read.id == entry.id)
                read = entry;
        }
        return Ok;
    }
    Folder *loaded = load(folder);
    if (!loaded || !loaded->positions.contains(entry.id))
        return NotFound;
    // A whole line appended, the index's last line holding for its id: a
    // kill mid-write leaves a cut line that the next read drops, and the
    // mark is all that is lost.
    if (!appendIndex(folder, record)) {
        // Part of the record may stand in the index now; the next load drops it.
        m_folders.remove(folder);
        return Failed;
    }
    loaded->entries[loaded->positions.value(entry.id)] = entry;
    if (++loaded->changes > compactAfter(loaded->entries.size()))
        writeIndex(folder, *loaded);
    return Ok;
}

qint32 MailStore::DeleteMessage(const QString &folder, const QString &id)
{
    Folder *loaded = load(folder);
    if (!loaded || !loaded->positions.contains(id))
        return NotFound;
    Folder changed = *loaded;
    changed.entries.removeAt(changed.positions.value(id));
    reindex(changed);
    // The index first: a message file it no longer lists is found and listed
    // again by the next rebuild rather than lost.
    ++m_moves[folder];
    if (!writeIndex(folder, changed) || !QFile::remove(messagePath(folder, id))) {
        m_folders.remove(folder);
        return Failed;
    }
    if (const QString base = messageBase(id); isShortened(base))
        QFile::remove(folderPath(folder) + u'/' + base + kIdSuffix);
    *loaded = changed;
    return Ok;
}

qint32 MailStore::MoveMessage(const QString &source, const QString &target, const QString &id)
{
    if (source == target)
        return Failed;
    // Loading a folder may move the others in memory: take both pointers after.
    load(source);
    Folder *to = load(target);
    Folder *from = load(source);
    if (!from || !to || !from->positions.contains(id) || to->positions.contains(id))
        return Failed;
    const MailStoreEntry entry = from->entries.at(from->positions.value(id));
    const QString base = messageBase(id);
    if (isShortened(base)
        && !writeWhole(folderPath(target) + u'/' + base + kIdSuffix, id.toUtf8(), false))
        return Failed;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(messagePath(source, id)).toStdString(),
                            QFile::encodeName(messagePath(target, id)).toStdString(), error);
    if (error)
        return Failed;
    if (isShortened(base))
        QFile::remove(folderPath(source) + u'/' + base + kIdSuffix);
    Folder left = *from;
    left.entries.removeAt(left.positions.value(id));
    reindex(left);
    ++m_moves[source];
    const bool written = appendIndex(target, indexLine(entry)) && writeIndex(source, left);
    // Whatever the indexes say now, the files are right: reload from them.
    m_folders.remove(source);
    m_folders.remove(target);
    return written ? Ok : Failed;
}

bool MailStore::loadTreatments()
{
    if (m_treatments)
        return true;
    if (!m_open)
        return false;
    QHash<QString, MailStoreTreatment> treatments;
    QFile file(m_path + u'/' + kTreatmentName);
    m_treatmentLineOpen = false;
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = file.readAll().split('\n');
        // A line cut off by a crash while it was written is no record; the
        // next one must not be written onto it.
        m_treatmentLineOpen = !lines.last().isEmpty();
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (auto parsed = parseTreatment(lines.at(i)))
                treatments.insert(parsed->first, parsed->second);
        }
    } else if (file.exists()) {
        return false;
    }
    m_treatments = std::move(treatments);
    return true;
}

std::optional<MailStoreTreatment> MailStore::Treatment(const QString &id)
{
    if (!loadTreatments())
        return std::nullopt;
    const auto found = m_treatments->constFind(id);
    if (found == m_treatments->cend())
        return std::nullopt;
    return found.value();
}

bool MailStore::appendTreatment(const QString &id, const MailStoreTreatment &treatment, bool sync)
{
    if (!m_treatmentFile) {
        auto opened = std::make_unique<QFile>(m_path + u'/' + kTreatmentName);
        if (!opened->open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        m_treatmentFile = std::move(opened);
    }
    const QByteArray line =
        (m_treatmentLineOpen ? QByteArray("\n") : QByteArray()) + treatmentLine(id, treatment);
    bool written = m_treatmentFile->write(line) == line.size() && m_treatmentFile->flush();
#ifdef Q_OS_UNIX
    if (written && sync)
        written = ::fsync(m_treatmentFile->handle()) == 0;
#endif
    if (!written) {
        // Part of the line may stand in the file now.
        m_treatmentFile.reset();
        m_treatmentLineOpen = true;
        return false;
    }
    m_treatmentLineOpen = false;
    return true;
}

qint32 MailStore::SetTreatment(const QString &id, const MailStoreTreatment &treatment, bool sync)
{
    if (id.isEmpty() || !loadTreatments() || !appendTreatment(id, treatment, sync))
        return Failed;
    m_treatments->insert(id, treatment);
    return Ok;
}

qint32 MailStore::KeepTreatments(
    const std::function<bool(const QString &id, const MailStoreTreatment &)> &keep)
{
    if (!loadTreatments())
        return Failed;
    QHash<QString, MailStoreTreatment> kept;
    for (auto it = m_treatments->cbegin(); it != m_treatments->cend(); ++it) {
        if (keep(it.key(), it.value()))
            kept.insert(it.key(), it.value());
    }
    if (kept.size() == m_treatments->size() && !m_treatmentLineOpen)
        return Ok;
    QSaveFile file(m_path + u'/' + kTreatmentName);
    if (!file.open(QIODevice::WriteOnly))
        return Failed;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        file.write(treatmentLine(it.key(), it.value()));
    // The file kept open for appending is the one replaced now.
    m_treatmentFile.reset();
    if (!file.commit())
        return Failed;
    m_treatmentLineOpen = false;
    m_treatments = std::move(kept);
    return Ok;
}
