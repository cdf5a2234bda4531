#include "MailingListFile.h"

#include "AddressCheck.h"
#include "Clock.h"
#include "clsCodePage.h"
#include "modStringParse.h"

#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
// Large enough that a list is read and written in few system calls, small
// enough that memory does not grow with the list.
constexpr qint64 kChunkSize = 256 * 1024;
// A long run of lines is copied from an old file in parts of this size, the
// disk writing each part while the next is copied.
[[maybe_unused]] constexpr qsizetype kCopyPart = 8 * 1024 * 1024;

// A file changed less than this before it is held may change again within
// the same tick of the file system's clock without its change time showing
// it; a tick is a few milliseconds at most.
[[maybe_unused]] constexpr qint64 kUnsettledNs = 100'000'000;

bool isBracketed(QStringView text)
{
    return text.startsWith(u'[') && text.endsWith(u']');
}

QString writeFailure(const QFileDevice &file, qint64 written, qint64 expected)
{
    if (written < 0)
        return file.errorString();
    return QStringLiteral("Only %1 of %2 bytes could be written (is the disk full?)")
        .arg(written)
        .arg(expected);
}

// Whether a file ends with a finished line: empty, or ending with CR LF or a
// lone CR. A lone LF is part of its line, so a record after it would join it.
bool endsWithLineEnd(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size == 0)
        return true;
    file.seek(std::max<qint64>(0, size - 2));
    const QByteArray tail = file.read(2);
    return tail.endsWith('\r') || tail.endsWith("\r\n");
}

// Appends bytes to the end of a file in one write. Unbuffered, so a write
// the disk takes only in part is seen, and cut off again: a half line would
// join the next record appended.
bool appendBytes(const QString &path, QIODevice::OpenMode extra, const QByteArray &bytes,
                 QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered | extra)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const qint64 oldSize = file.size();
    const qint64 written = file.write(bytes);
    if (written == bytes.size())
        return true;
    if (error)
        *error = writeFailure(file, written, bytes.size());
    file.resize(oldSize);
    return false;
}

} // namespace

namespace MailingListFile {

QStringList SplitFields(const QString &line, qsizetype maxFields)
{
    if (maxFields < 0)
        return line.split(u',');
    QStringList fields;
    qsizetype start = 0;
    while (fields.size() < maxFields) {
        const qsizetype comma = line.indexOf(u',', start);
        fields << line.mid(start, comma < 0 ? -1 : comma - start);
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return fields;
}

qsizetype CountFields(QStringView line)
{
    return line.count(u',') + 1;
}

bool IsHeaderLine(const QString &line)
{
    return isBracketed(line);
}

bool HasHeaderFirstField(const QString &line)
{
    const qsizetype comma = line.indexOf(u',');
    return isBracketed(modStringParse::TrimBlanks(comma < 0 ? line : line.left(comma)));
}

QString FieldColumnName(qsizetype n)
{
    return QStringLiteral("[Field") + QString::number(n) + u']';
}

QStringList FieldColumnNames(qsizetype count)
{
    QStringList names;
    names.reserve(count);
    for (qsizetype n = 1; n <= count; ++n)
        names << FieldColumnName(n);
    return names;
}

qsizetype FindEmailColumn(const QStringList &columns, const QList<QStringList> &records)
{
    for (qsizetype col = 0; col < columns.size(); ++col) {
        if (columns.at(col).contains(QLatin1String("Email"), Qt::CaseInsensitive))
            return col;
    }
    for (const QStringList &record : records) {
        for (qsizetype col = 0; col < record.size(); ++col) {
            if (modUtility::IsValidEmailAddress(record.at(col)))
                return col;
        }
    }
    return -1;
}

bool IsDatabaseLocation(const QString &location)
{
    return location.startsWith(QLatin1String("SN:"), Qt::CaseInsensitive);
}

QByteArray EncodeLine(const QString &line)
{
    return Charsets::encodeSystem(line);
}

QString DecodeLine(QByteArrayView bytes)
{
    return Charsets::decodeOutsideText(bytes);
}

bool Write(const QString &path, const QStringList &columns, const QList<QStringList> &records,
           QString *error)
{
    return WriteRecords(
        path, columns.join(u','), records.size(),
        [&records](qsizetype i) { return RecordLine(records[i].join(u',')); }, error);
}

bool WriteRecords(const QString &path, const QString &header, qsizetype count,
                  const std::function<RecordLine(qsizetype)> &lineAt, QString *error)
{
    MailingListWriter writer;
    bool ok = writer.open(path) && writer.writeLine(header);
    for (qsizetype i = 0; ok && i < count; ++i) {
        const RecordLine line = lineAt(i);
        if (const auto *stored = std::get_if<QByteArrayView>(&line))
            ok = !stored->contains('@') || writer.writeStoredLine(*stored);
        else if (const QString &text = std::get<QString>(line); text.contains(u'@'))
            ok = writer.writeLine(text);
    }
    return writer.commit(error);
}

bool AppendLine(const QString &path, const QString &line, QString *error)
{
    return appendBytes(path, QIODevice::NotOpen, EncodeLine(line) + kLineEnd, error);
}

bool AppendStoredLines(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + kLineEnd;
    return appendBytes(path, QIODevice::NotOpen, bytes, error);
}

bool AppendRecordLine(const QString &path, const QString &line, QString *error)
{
    QByteArray bytes = EncodeLine(line) + kLineEnd;
    if (!endsWithLineEnd(path))
        bytes.prepend(kLineEnd);
    return appendBytes(path, QIODevice::ExistingOnly, bytes, error);
}

std::optional<bool> HasLine(const QString &path, const QString &line, QString *error)
{
    if (!QFileInfo::exists(path))
        return false;
    const QByteArray wanted = EncodeLine(line);
    MailingListReader reader;
    if (!reader.open(path)) {
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    QByteArrayView stored;
    while (reader.readLine(stored)) {
        if (stored == wanted)
            return true;
    }
    if (!reader.errorString().isEmpty()) {
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    return false;
}

} // namespace MailingListFile

#ifdef Q_OS_LINUX
namespace {
qint64 nsSinceEpoch(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace
#endif

ListFileSnapshot::~ListFileSnapshot()
{
#ifdef Q_OS_LINUX
    if (m_handle >= 0)
        ::close(m_handle);
#endif
}

std::shared_ptr<const ListFileSnapshot> ListFileSnapshot::take(const QFileDevice &file)
{
#ifdef Q_OS_LINUX
    if (file.handle() < 0)
        return nullptr;
    std::shared_ptr<ListFileSnapshot> snapshot(new ListFileSnapshot);
    snapshot->m_handle = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    struct stat status = {};
    if (snapshot->m_handle < 0 || ::fstat(snapshot->m_handle, &status) != 0
        || !S_ISREG(status.st_mode))
        return nullptr;
    snapshot->m_size = status.st_size;
    snapshot->m_changedNs = nsSinceEpoch(status.st_ctim);
    snapshot->m_modifiedNs = nsSinceEpoch(status.st_mtim);
    if (Clock::currentMSecsSinceEpoch() * 1'000'000 - snapshot->m_changedNs < kUnsettledNs)
        return nullptr;
    return snapshot;
#else
    Q_UNUSED(file);
    return nullptr;
#endif
}

bool ListFileSnapshot::unchanged() const
{
#ifdef Q_OS_LINUX
    struct stat status = {};
    return ::fstat(m_handle, &status) == 0 && status.st_size == m_size
           && nsSinceEpoch(status.st_ctim) == m_changedNs
           && nsSinceEpoch(status.st_mtim) == m_modifiedNs;
#else
    return false;
#endif
}

bool MailingListReader::open(const QString &path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    // Before the first read, so any change after it shows.
    m_snapshot = ListFileSnapshot::take(m_file);
    m_size = m_file.size();
    if (fill() && m_buffer.startsWith(kByteOrderMark)) {
        m_next = kByteOrderMark.size();
        m_consumed = m_next;
    }
    return m_error.isEmpty();
}

void MailingListReader::close()
{
    m_file.close();
    m_snapshot.reset();
    m_buffer.clear();
    m_next = 0;
    m_consumed = 0;
    m_size = 0;
    m_eof = false;
    m_error.clear();
}

bool MailingListReader::fill()
{
    if (m_eof || !m_file.isOpen())
        return false;
    if (m_next > 0) {
        m_buffer.remove(0, m_next);
        m_next = 0;
    }
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + kChunkSize);
    const qint64 got = m_file.read(m_buffer.data() + kept, kChunkSize);
    m_buffer.resize(kept + qMax<qint64>(got, 0));
    if (got < 0)
        m_error = m_file.errorString();
    if (got <= 0)
        m_eof = true;
    return got > 0;
}

bool MailingListReader::atEnd()
{
    return m_next >= m_buffer.size() && !fill();
}

bool MailingListReader::readLine(QByteArray &line)
{
    QByteArrayView view;
    if (!readLine(view))
        return false;
    line = view.toByteArray();
    return true;
}

bool MailingListReader::readLine(QByteArrayView &line)
{
    qsizetype searchFrom = m_next;
    for (;;) {
        const qsizetype cr = m_buffer.indexOf('\r', searchFrom);
        if (cr >= 0) {
            // A CR at the end of the buffer may be the first half of CR LF.
            if (cr + 1 == m_buffer.size() && !m_eof) {
                const qsizetype offset = cr - m_next;
                fill();
                if (!m_error.isEmpty())
                    return false;
                searchFrom = m_next + offset;
                continue;
            }
            line = QByteArrayView(m_buffer).sliced(m_next, cr - m_next);
            qsizetype end = cr + 1;
            if (end < m_buffer.size() && m_buffer.at(end) == '\n')
                ++end;
            m_consumed += end - m_next;
            m_next = end;
            return true;
        }
        const qsizetype unread = m_buffer.size() - m_next;
        if (!fill()) {
            if (!m_error.isEmpty() || unread == 0)
                return false;
            // The last line of a file that does not end with a line end.
            line = QByteArrayView(m_buffer).sliced(m_next);
            m_consumed += unread;
            m_next = m_buffer.size();
            return true;
        }
        searchFrom = m_next + unread;
    }
}

bool MailingListReader::readLine(QString &line)
{
    QByteArray bytes;
    if (!readLine(bytes))
        return false;
    line = MailingListFile::DecodeLine(bytes);
    return true;
}

bool MailingListWriter::open(const QString &path)
{
    cancel();
    m_error.clear();
    m_file.setFileName(path);
    // Unbuffered: the writer keeps its own buffer and checks that every
    // write of it reached the file whole.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    m_error = m_file.errorString();
    return false;
}

bool MailingListWriter::writeStoredLine(QByteArrayView bytes)
{
    if (!m_file.isOpen() || !m_error.isEmpty())
        return false;
    m_buffer.append(bytes.data(), bytes.size());
    m_buffer.append("\r\n", 2);
    return m_buffer.size() < kChunkSize || flush();
}

bool MailingListWriter::writeStoredLines(QByteArrayView lines)
{
    if (!m_file.isOpen() || !m_error.isEmpty())
        return false;
    if (m_buffer.size() + lines.size() < kChunkSize) {
        m_buffer.append(lines.data(), lines.size());
        return true;
    }
    // A large block goes out as it stands, without a copy into the buffer.
    if (!flush())
        return false;
    const qint64 written = m_file.write(lines.data(), lines.size());
    if (written != lines.size()) {
        fail(writeFailure(m_file, written, lines.size()));
        return false;
    }
    return true;
}

bool MailingListWriter::copyStoredLines(const ListFileSnapshot &from, qint64 offset,
                                        QByteArrayView lines)
{
    // Few lines are cheaper to buffer than to copy on their own.
    if (lines.size() < kChunkSize || !flush())
        return writeStoredLines(lines);
#ifdef Q_OS_LINUX
    loff_t in = offset;
    loff_t out = m_file.pos();
    qsizetype copied = 0;
    while (copied < lines.size()) {
        const loff_t start = out;
        const ssize_t n = ::copy_file_range(from.handle(), &in, m_file.handle(), &out,
                                            size_t(std::min(lines.size() - copied, kCopyPart)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The file system cannot copy, or the file held ends early: the rest
        // goes out from memory.
        if (n <= 0)
            break;
        copied += n;
        // The new file is made durable before it replaces the old one: the
        // disk may as well start on what is copied while the rest is.
        ::sync_file_range(m_file.handle(), start, n, SYNC_FILE_RANGE_WRITE);
    }
    if (copied > 0 && !m_file.seek(out)) {
        fail(m_file.errorString());
        return false;
    }
    lines = lines.sliced(copied);
#else
    Q_UNUSED(from);
    Q_UNUSED(offset);
#endif
    return lines.isEmpty() || writeStoredLines(lines);
}

bool MailingListWriter::writeLine(const QString &text)
{
    return writeStoredLine(MailingListFile::EncodeLine(text));
}

bool MailingListWriter::flush()
{
    if (m_buffer.isEmpty())
        return true;
    const qint64 written = m_file.write(m_buffer);
    if (written != m_buffer.size()) {
        fail(writeFailure(m_file, written, m_buffer.size()));
        return false;
    }
    m_buffer.resize(0); // keeps its room for the next lines
    return true;
}

bool MailingListWriter::commit(QString *error)
{
    if (m_file.isOpen() && m_error.isEmpty() && flush()) {
        if (m_file.commit())
            return true;
        m_error = m_file.errorString();
    }
    if (error)
        *error = m_error;
    return false;
}

void MailingListWriter::cancel()
{
    m_buffer.clear();
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // with writing cancelled this only drops the new file
    }
}

void MailingListWriter::fail(const QString &reason)
{
    m_error = reason;
    cancel();
}
