#include "MailStore.h"

#include "ToldApartIds.h"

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
#include <tuple>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
// What follows the unique id in an id told apart by a header, as an index
// line writes it.
const QByteArray kEncodedHeaderMark = QUrl::toPercentEncoding(ToldApartIds::headerMark());
// How much of an index is read at a time: in one pass when a reading
// starts, and going back from its end.
constexpr qsizetype kScanBlock = 1024 * 1024;
constexpr qsizetype kBackBlock = 64 * 1024;
// How often a reading starts again on an index that keeps changing under
// it before the index is taken as damaged.
constexpr int kReadAttempts = 3;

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

// A folder's index as a reading found it: read by position, and checked
// against the file now at its path, which another program may cut short,
// write anew or replace at any time.
class MailStore::IndexFile
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        const std::optional<Stamp> stamp = stampOfOpened(m_file);
        m_stamp = stamp.value_or(Stamp());
        return stamp.has_value();
    }

    qint64 size() const { return m_stamp.size; }

    // The bytes at that place, all of them: false when the file no longer
    // has them.
    bool read(qint64 offset, char *into, qint64 length)
    {
        if (!m_file.seek(offset))
            return false;
        while (length > 0) {
            const qint64 got = m_file.read(into, length);
            if (got <= 0)
                return false;
            into += got;
            length -= got;
        }
        return true;
    }

    // The file at the path is another now, or not as it was found (with
    // the records appended since).
    bool changed() const { return stampOfPath(m_file.fileName()) != m_stamp; }

    // The store appended that many bytes to the file: expected from now on.
    void appended(qint64 bytes)
    {
        m_stamp.size += bytes;
        // Its times changed with it; another program's write in between
        // shows in the size.
        if (const std::optional<Stamp> now = stampOfPath(m_file.fileName());
            now && now->size == m_stamp.size && now->inode == m_stamp.inode
            && now->device == m_stamp.device)
            m_stamp = *now;
    }

private:
    // What tells a file apart from itself at another time: its size, its
    // times and, where the system gives it, the file itself.
    struct Stamp
    {
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };

#ifdef Q_OS_LINUX
    static qint64 nanoseconds(const timespec &time)
    {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }

    static Stamp stampOf(const struct stat &status)
    {
        return Stamp{status.st_size, nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
                     quint64(status.st_dev), quint64(status.st_ino)};
    }

    static std::optional<Stamp> stampOfPath(const QString &path)
    {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return std::nullopt;
        return stampOf(status);
    }

    static std::optional<Stamp> stampOfOpened(const QFile &file)
    {
        struct stat status = {};
        if (::fstat(file.handle(), &status) != 0)
            return std::nullopt;
        return stampOf(status);
    }
#else
    static std::optional<Stamp> stampOfPath(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return std::nullopt;
        return Stamp{info.size(), info.lastModified().toMSecsSinceEpoch(),
                     info.metadataChangeTime().toMSecsSinceEpoch(), 0, 0};
    }

    static std::optional<Stamp> stampOfOpened(const QFile &file)
    {
        return stampOfPath(file.fileName());
    }
#endif

    QFile m_file;
    Stamp m_stamp;
};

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
    readTo(folder, reading, -1, std::numeric_limits<qsizetype>::max());
    return finishReading(folder, reading);
}

qsizetype MailStore::readTo(const QString &folder, Reading &reading, qsizetype before,
                            qsizetype count)
{
    for (int attempt = 1;; ++attempt) {
        if (!reading.started)
            startReading(folder, reading);
        const qsizetype place = before < 0 || before > reading.total ? reading.total : before;
        const qsizetype wanted = reading.total - place + std::min(count, place);
        readNewest(reading, wanted - reading.newest.size());
        if (!reading.stale || attempt == kReadAttempts)
            return place;
        // What was read may be of another file, and the places a list asked
        // for are not the ones meant: the list starts again.
        reading = Reading();
        ++m_moves[folder];
    }
}

namespace {

// Notes the ids told apart that whole lines of an index list. Only a line's
// first field, its id, counts (a change record's is "="), but other fields
// may hold the mark too, a subject thousands of times: after a hit the
// search goes on at the next line, so each byte is looked at a few times at
// most.
void noteToldApart(QByteArrayView lines, QSet<QString> &toldApart)
{
    // `from` is always a line's start.
    for (qsizetype from = 0, hit; (hit = lines.indexOf(kEncodedHeaderMark, from)) >= 0;) {
        // The hit's line starts after the last line end between the two.
        const qsizetype start = from + lines.sliced(from, hit - from).lastIndexOf('\n') + 1;
        qsizetype end = lines.indexOf('\n', hit);
        if (end < 0)
            end = lines.size();
        const QByteArrayView line = lines.sliced(start, end - start);
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0 || start + tab > hit) {
            const QString unique = ToldApartIds::uniqueOfHeaderTold(
                QUrl::fromPercentEncoding(line.first(tab < 0 ? line.size() : tab).toByteArray()));
            if (!unique.isEmpty())
                toldApart.insert(unique);
        }
        from = end + 1;
    }
}

} // namespace

void MailStore::startReading(const QString &folder, Reading &reading)
{
    reading.started = true;
    // The index is read afresh: what was kept open may be a replaced file.
    m_appenders.remove(folder);
    auto index = std::make_shared<IndexFile>();
    if (!index->open(folderPath(folder) + u'/' + kIndexName)) {
        reading.sound = false;
        return;
    }
    reading.file = index;
    // One pass a block at a time: where the whole lines end (a line cut off
    // by a kill while it was appended is no record), how many entries and
    // change records there are, and the ids told apart. Every field is
    // percent-encoded, so the change mark stands nowhere but at the start
    // of a change record: the counts need no walk over lines. In a damaged
    // index they may be wrong; reading it to its start finds that.
    QByteArray buffer;
    qsizetype carried = 0; // a line not ended yet, at the buffer's start
    qint64 offset = 0;     // where the buffer starts in the file
    qsizetype lines = 0;
    while (offset + carried < index->size()) {
        const auto length =
            qsizetype(carried + std::min<qint64>(kScanBlock, index->size() - offset - carried));
        buffer.resize(length);
        if (!index->read(offset + carried, buffer.data() + carried, length - carried)) {
            reading.stale = true;
            return;
        }
        const char *data = buffer.constData();
        // The line carried over has no end: only the bytes just read can.
        const qsizetype lastEnd = QByteArrayView(buffer).sliced(carried).lastIndexOf('\n');
        const qsizetype whole = lastEnd < 0 ? 0 : carried + lastEnd + 1;
        lines += std::count(data, data + whole, '\n');
        reading.changes += std::count(data, data + whole, kChangeMark);
        noteToldApart(QByteArrayView(data, whole), reading.toldApart);
        carried = length - whole;
        if (whole > 0)
            std::memmove(buffer.data(), data + whole, carried);
        offset += whole;
    }
    reading.size = offset;
    reading.cut = carried > 0;
    reading.unread = reading.size;
    reading.blockStart = reading.size;
    reading.total = lines - reading.changes;
}

std::optional<QByteArray> MailStore::lineAt(Reading &reading, qsizetype start)
{
    if (start >= reading.size) {
        const QByteArray &bytes = reading.appended;
        start -= reading.size;
        return bytes.mid(start, bytes.indexOf('\n', start) - start);
    }
    // Mostly one read: a line seldom takes more.
    for (qsizetype length = 512;; length *= 2) {
        length = std::min(length, reading.size - start);
        QByteArray bytes(length, Qt::Uninitialized);
        if (!reading.file->read(start, bytes.data(), length))
            return std::nullopt;
        if (const qsizetype end = bytes.indexOf('\n'); end >= 0)
            return bytes.first(end);
        if (start + length >= reading.size)
            return std::nullopt;
    }
}

std::optional<QByteArrayView> MailStore::lineBefore(Reading &reading)
{
    // What lies past the unread lines is done with.
    reading.block.truncate(reading.unread - reading.blockStart);
    for (;;) {
        // The line's end is the block's last byte.
        const qsizetype end = reading.block.size() - 1;
        const qsizetype before = end > 0 ? reading.block.lastIndexOf('\n', end - 1) : -1;
        if (end >= 0 && (before >= 0 || reading.blockStart == 0))
            return QByteArrayView(reading.block).sliced(before + 1, end - before - 1);
        const qsizetype back = std::max(kBackBlock, reading.block.size());
        const qsizetype from = std::max<qsizetype>(0, reading.blockStart - back);
        QByteArray grown(reading.blockStart - from, Qt::Uninitialized);
        if (!reading.file->read(from, grown.data(), grown.size()))
            return std::nullopt;
        reading.block = grown + reading.block;
        reading.blockStart = from;
    }
}

void MailStore::readNewest(Reading &reading, qsizetype count)
{
    const qsizetype upTo = reading.newest.size() + std::min(count, reading.size);
    while (reading.sound && !reading.stale && reading.unread > 0 && reading.newest.size() < upTo) {
        const std::optional<QByteArrayView> line = lineBefore(reading);
        if (!line) {
            reading.stale = true;
            break;
        }
        reading.unread -= line->size() + 1;
        if (line->size() > 2 && line->at(0) == kChangeMark && line->at(1) == '\t') {
            const qsizetype idEnd = line->indexOf('\t', 2);
            const QString id =
                idEnd > 2 ? QUrl::fromPercentEncoding(line->sliced(2, idEnd - 2).toByteArray())
                          : QString();
            if (id.isEmpty()) {
                reading.sound = false;
                break;
            }
            // Going back, an id's last record is met first; it holds. A
            // record always follows the line of the entry it changes.
            if (!reading.changed.contains(id))
                reading.changed.insert(id, reading.unread + 2);
            continue;
        }
        std::optional<MailStoreEntry> entry = parseLine(line->toByteArray());
        if (entry) {
            if (const auto change = reading.changed.constFind(entry->id);
                change != reading.changed.cend()) {
                const std::optional<QByteArray> changed = lineAt(reading, *change);
                if (!changed) {
                    reading.stale = true;
                    break;
                }
                entry = parseLine(*changed);
                reading.sound = entry.has_value();
            }
        } else {
            reading.sound = false;
        }
        if (reading.sound)
            reading.newest << *entry;
    }
    // What was read is the index's only while the file is still as found.
    if (reading.file && !reading.stale && reading.file->changed())
        reading.stale = true;
}

MailStore::Folder *MailStore::finishReading(const QString &folder, Reading &reading)
{
    Folder loaded;
    bool sound = reading.sound && !reading.stale && reading.unread == 0
                 && reading.newest.size() == reading.total;
    if (sound) {
        loaded.entries.reserve(reading.newest.size());
        loaded.positions.reserve(reading.newest.size());
        for (auto it = reading.newest.crbegin(); sound && it != reading.newest.crend(); ++it) {
            sound = !loaded.positions.contains(it->id);
            listEntry(loaded, *it);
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
    if (!m_folders.contains(folder)) {
        Reading &reading = m_readings[folder];
        const qsizetype place = readTo(folder, reading, before, count);
        // The last slice finishes the folder: then it is checked as a whole.
        if (reading.sound && !reading.stale && place - count > 0
            && reading.newest.size() == reading.total - place + count) {
            slice.moves = m_moves.value(folder);
            slice.total = reading.total;
            slice.first = place - count;
            slice.entries = reading.newest.mid(reading.total - place, count);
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

namespace {

// What a damaged index still tells of the ids it lists: their entries, with
// their last change records, and the place each is first listed at.
struct Salvage
{
    QHash<QString, MailStoreEntry> entries;
    QHash<QString, qsizetype> places;
};

Salvage salvage(const QString &indexPath)
{
    Salvage salvaged;
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return salvaged;
    const QList<QByteArray> lines = index.readAll().split('\n');
    // What follows the last line end is a write cut off, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const bool change = line.size() > 1 && line.at(0) == kChangeMark && line.at(1) == '\t';
        const std::optional<MailStoreEntry> entry = parseLine(change ? line.mid(2) : line);
        if (!entry)
            continue;
        if (change) {
            if (salvaged.entries.contains(entry->id))
                salvaged.entries.insert(entry->id, *entry);
        } else if (!salvaged.places.contains(entry->id)) {
            salvaged.places.insert(entry->id, salvaged.places.size());
            salvaged.entries.insert(entry->id, *entry);
        }
    }
    return salvaged;
}

} // namespace

void MailStore::rebuild(const QString &folder, Folder &loaded)
{
    // The places of the entries may change: a list reading them starts again.
    ++m_moves[folder];
    loaded = Folder();
    const QDir dir(folderPath(folder));
    const Salvage salvaged = salvage(dir.filePath(kIndexName));
    for (const QString &stale : dir.entryList({u'*' + kTemporarySuffix}, QDir::Files))
        QFile::remove(dir.filePath(stale));
    // The order added, as far as the files tell it: by the time each was
    // written, and within one tick of the file times (several messages may
    // share it) as the damaged index lists them, else by id.
    struct Message
    {
        QString id;
        QString path;
        std::filesystem::file_time_type written;
        qsizetype listed;
    };
    QList<Message> messages;
    for (const QString &name : dir.entryList({u'*' + kMessageSuffix}, QDir::Files)) {
        const std::optional<QString> id = idOfFile(dir.path(), name);
        if (!id)
            continue;
        const QString path = dir.filePath(name);
        std::error_code error;
        const auto written =
            std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), error);
        messages.append({*id, path, written,
                         salvaged.places.value(*id, std::numeric_limits<qsizetype>::max())});
    }
    std::sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) {
        return std::tie(a.written, a.listed, a.id) < std::tie(b.written, b.listed, b.id);
    });
    for (const Message &found : std::as_const(messages)) {
        // A damaged index is not trusted where the message itself can say.
        MailStoreEntry entry = salvaged.entries.value(found.id);
        QFile message(found.path);
        if (m_summarize && message.open(QIODevice::ReadOnly))
            entry = m_summarize(message.readAll());
        entry.id = found.id;
        listEntry(loaded, entry);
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
    loaded.toldApart.clear();
    for (qsizetype i = 0; i < loaded.entries.size(); ++i) {
        const QString &id = loaded.entries.at(i).id;
        loaded.positions.insert(id, i);
        if (const QString from = ToldApartIds::uniqueOfHeaderTold(id); !from.isEmpty())
            loaded.toldApart.insert(from);
    }
}

void MailStore::listEntry(Folder &loaded, const MailStoreEntry &entry)
{
    loaded.positions.insert(entry.id, loaded.entries.size());
    loaded.entries << entry;
    if (const QString from = ToldApartIds::uniqueOfHeaderTold(entry.id); !from.isEmpty())
        loaded.toldApart.insert(from);
}

MailStore::Reading *MailStore::readingOf(const QString &folder)
{
    if (m_folders.contains(folder))
        return nullptr;
    const auto found = m_readings.find(folder);
    return found != m_readings.end() && found->sound && !found->cut && !found->stale
               ? &found.value()
               : nullptr;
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

bool MailStore::KnowsToldApart(const QString &id)
{
    if (id.isEmpty() || !loadTreatments())
        return false;
    if (m_treatedApart.contains(id))
        return true;
    for (const QString &folder : Folders()) {
        // A folder a list is reading need not be read whole for it.
        if (const Reading *reading = readingOf(folder)) {
            if (reading->toldApart.contains(id))
                return true;
        } else if (const Folder *loaded = load(folder); loaded && loaded->toldApart.contains(id)) {
            return true;
        }
    }
    return false;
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
    listEntry(*loaded, entry);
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
        reading->file->appended(record.size());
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
    noteTreatedApart();
    return true;
}

void MailStore::noteTreatedApart()
{
    m_treatedApart.clear();
    for (auto it = m_treatments->cbegin(); it != m_treatments->cend(); ++it) {
        if (const QString from = ToldApartIds::uniqueOfHeaderTold(it.key()); !from.isEmpty())
            m_treatedApart.insert(from);
    }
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
    if (const QString from = ToldApartIds::uniqueOfHeaderTold(id); !from.isEmpty())
        m_treatedApart.insert(from);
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
    noteTreatedApart();
    return Ok;
}
