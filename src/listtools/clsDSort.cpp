/*
 * Sorts text records externally. Each released record becomes an Item holding its case-folded key
 * ahead of its bytes. A full buffer is quicksorted and streamed to a temporary run file by
 * SortRunWriter; once MaxRuns files exist, each further full buffer is merged into an existing run
 * instead. The first sReturn sorts what is left in memory, opens a SortRunReader per run and
 * builds a min-heap over the buffer and the run heads; every call then takes the smallest head and
 * advances its source. The phase moves from Idle to Releasing to Returning, and a run-file or
 * memory failure deletes the runs and goes back to Idle.
 */
#include "clsDSort.h"

#include "LogFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstring>
#include <new>

// A run file holds its records one after another, each as the length of its
// key (or SharedKey) and the length of key and record together (4 bytes
// each, little-endian), then the key and the record; the end of the file
// ends the run. Keys are stored so a merge never works them out again.
namespace {

// Buffered bytes are written once they reach this size, so a run goes out in few large writes
// rather than one per record.
constexpr qsizetype kWriteChunk = 256 * 1024;
// Each refill of a reader asks for at least this many bytes.
constexpr qint64 kReadChunk = 32 * 1024;
// The length of a key that is the record itself, stored once.
constexpr quint32 kSharedKey = 0xFFFFFFFFu;

// Orders two keys by unsigned bytes, with a shorter key before any longer key it is a prefix of:
// 'ab' comes before 'abc'. Callers use only the sign of the result.
int compareKeys(QByteArrayView a, QByteArrayView b)
{
    const size_t common = std::min(size_t(a.size()), size_t(b.size()));
    size_t at = 0;
    // Eight bytes at a time, read as big-endian numbers: the same order as
    // byte by byte, without a call per comparison.
    for (; at + 8 <= common; at += 8) {
        const quint64 x = qFromBigEndian<quint64>(a.data() + at);
        const quint64 y = qFromBigEndian<quint64>(b.data() + at);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The last 0 to 7 common bytes, for example bytes 8 to 12 of two 13-byte keys, go to memcmp,
    // which also compares them as unsigned.
    const int byBytes = at < common ? std::memcmp(a.data() + at, b.data() + at, common - at) : 0;
    if (byBytes != 0)
        return byBytes;
    // When all common bytes are equal, the length decides.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void appendLength(QByteArray &out, quint32 length)
{
    char bytes[4];
    qToLittleEndian(length, bytes);
    out.append(bytes, 4);
}

// Writes records to a new run file in large chunks.
class SortRunWriter
{
public:
    // A failed open leaves m_ok false, so later appends only buffer and finish reports the
    // failure.
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        m_ok = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        m_buffer.reserve(kWriteChunk + 4096);
        return m_ok;
    }
    void append(const QByteArray &data, qsizetype keyLength)
    {
        // A negative keyLength marks a record that is its own key and is stored as kSharedKey.
        appendLength(m_buffer, keyLength < 0 ? kSharedKey : quint32(keyLength));
        appendLength(m_buffer, quint32(data.size()));
        m_buffer.append(data);
        if (m_buffer.size() >= kWriteChunk)
            flush();
    }
    bool finish()
    {
        flush();
        m_file.close();
        return m_ok;
    }

private:
    void flush()
    {
        // After one short write m_ok stays false, so later flushes write nothing; the buffer is
        // emptied either way.
        if (m_ok && !m_buffer.isEmpty())
            m_ok = m_file.write(m_buffer) == m_buffer.size();
        m_buffer.resize(0);
    }

    QFile m_file;
    QByteArray m_buffer;
    bool m_ok = false;
};

} // namespace

// Reads the records of one run file back, one head at a time.
class SortRunReader
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return false;
        return next();
    }
    // Reads the next record into the head; false on a failed read. atEnd()
    // tells when the run had no record left.
    bool next()
    {
        // Fewer than 8 bytes left means no further header. The run ends cleanly only if nothing
        // was left over and no read failed; a partial header gives false.
        if (!available(8)) {
            m_atEnd = true;
            return !m_failed && m_next == m_buffer.size();
        }
        const char *at = m_buffer.constData() + m_next;
        const quint32 storedKey = qFromLittleEndian<quint32>(at);
        const qsizetype keyLength = storedKey == kSharedKey ? -1 : qsizetype(storedKey);
        const qsizetype length = qFromLittleEndian<quint32>(at + 4);
        // A key longer than its record, or a record cut off by the end of the file, fails the
        // read.
        if (keyLength > length || !available(8 + length))
            return false;
        data = QByteArray(m_buffer.constData() + m_next + 8, length);
        this->keyLength = keyLength;
        // Example: a header with key length 5 and total length 20 moves m_next on by 28.
        m_next += 8 + length;
        return true;
    }
    bool atEnd() const { return m_atEnd; }
    void close() { m_file.close(); }
    QByteArrayView key() const
    {
        // The key is the first keyLength bytes of data, or all of data for a shared key.
        return keyLength < 0 ? QByteArrayView(data) : QByteArrayView(data.constData(), keyLength);
    }

    QByteArray data;
    qsizetype keyLength = 0;

private:
    // True once `count` unread bytes are buffered; false at the end of the
    // file or on a failed read (which sets m_failed).
    bool available(qsizetype count)
    {
        // Consumed bytes are dropped from the front before each refill, so the buffer holds little
        // more than the unread bytes and one new chunk.
        while (m_buffer.size() - m_next < count) {
            if (m_next > 0) {
                m_buffer.remove(0, m_next);
                m_next = 0;
            }
            const qsizetype had = m_buffer.size();
            // A header needing 8 bytes reads 32 KiB. A record of about 100 KiB, with 10 KiB
            // already buffered, reads about 90 KiB in one go.
            const qint64 want = std::max<qint64>(kReadChunk, count - had);
            m_buffer.resize(had + want);
            const qint64 got = m_file.read(m_buffer.data() + had, want);
            // A failed read returns -1; the size goes back to the bytes actually held, so no
            // unread space stays in the buffer.
            m_buffer.resize(had + std::max<qint64>(got, 0));
            if (got < 0)
                m_failed = true;
            if (got <= 0)
                return false;
        }
        return true;
    }

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_next = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

clsDSort::clsDSort()
    : m_tempFolder(QDir::tempPath())
{
    // Room for one full buffer of Items is reserved up front.
    m_buffer.reserve(size_t(m_sortSize));
}

clsDSort::~clsDSort()
{
    deleteRuns();
}

bool clsDSort::setSortKeyPos(qint16 position)
{
    // Setting the current value succeeds in any phase. A change is refused once records have been
    // released, and so is a position below 1.
    if (position == m_keyPos)
        return true;
    if (m_phase != Phase::Idle || position < 1)
        return false;
    m_keyPos = position;
    return true;
}

bool clsDSort::setSortKeyLen(qint16 length)
{
    // Zero is allowed: the first released record then sets the length.
    if (length == m_keyLen)
        return true;
    if (m_phase != Phase::Idle || length < 0)
        return false;
    m_keyLen = length;
    return true;
}

bool clsDSort::setSortSize(qint32 size)
{
    if (m_phase != Phase::Idle || size < MinimumSortSize)
        return false;
    m_sortSize = size;
    m_buffer.reserve(size_t(size));
    return true;
}

QStringList clsDSort::runFiles() const
{
    QStringList paths;
    for (const Run &run : m_runs)
        paths.append(run.path);
    return paths;
}

bool clsDSort::makeItem(const QByteArray &record, Item &item)
{
    // start and end are 0-based offsets: keyPos 3 with keyLen 4 gives start 2 and end 6, so
    // 'abCDEFg' has the key 'cdef'.
    const qsizetype start = m_keyPos - 1;
    const qsizetype end = start + m_keyLen;
    const qsizetype scan = std::min(end, record.size());
    // If the bytes up to end are all ASCII, byte offsets equal character offsets there, so the key
    // can be cut from the bytes without decoding the record.
    bool ascii = true;
    for (qsizetype i = 0; i < scan && ascii; ++i)
        ascii = uchar(record[i]) < 0x80;
    QByteArray &key = m_key;
    if (ascii) {
        // A record shorter than the key field is refused.
        if (record.size() < end)
            return false;
        key.resize(m_keyLen);
        char *to = key.data();
        for (qsizetype i = 0; i < m_keyLen; ++i) {
            const char c = record[start + i];
            // Only A to Z change here. For ASCII this matches what toCaseFolded gives, so both
            // paths make the same key.
            to[i] = (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
        }
    } else {
        // Otherwise offsets count UTF-16 units of the decoded record, and the key is case-folded
        // and re-encoded as UTF-8.
        const QString text = QString::fromUtf8(record);
        if (text.size() < end)
            return false;
        key = text.mid(start, m_keyLen).toCaseFolded().toUtf8();
    }
    // The tie-break bytes follow the folded key, so they decide only between records whose key
    // fields fold equal.
    if (m_tieBreak)
        m_tieBreak(record, key);
    // Example: with keyPos 1 and a key length covering the whole record, a record without capitals
    // is its own key, so its bytes are stored once.
    if (key == record) {
        item.data = record; // the record is its own key: stored once
        item.keyLength = -1;
        return true;
    }
    item.data.reserve(key.size() + record.size());
    item.data.append(key).append(record);
    item.keyLength = key.size();
    return true;
}

qint16 clsDSort::sRelease(const QString &vElement)
{
    return sReleaseUtf8(vElement.toUtf8());
}

qint16 clsDSort::sReleaseUtf8(const QByteArray &record)
{
    if (m_phase == Phase::Returning)
        return Refused;
    try {
        // With no key length set, the first record fixes it as the rest of that record from
        // keyPos: keyPos 1 and a 9-character record give 9. The result is clamped to 0..32767.
        if (m_phase == Phase::Idle && m_keyLen == 0) {
            bool ascii = true;
            for (const char c : record)
                ascii = ascii && uchar(c) < 0x80;
            const qsizetype length = ascii ? record.size() : QString::fromUtf8(record).size();
            m_keyLen = qint16(std::clamp<qsizetype>(length - m_keyPos + 1, 0, 32767));
        }
        Item item;
        if (!makeItem(record, item))
            return Refused;
        // A full buffer is written out before the new record is added, so at most sortSize records
        // are held at once.
        if (qint32(m_buffer.size()) >= m_sortSize) {
            const qint16 written = writeRun();
            if (written != Ok)
                return written;
        }
        m_buffer.push_back(std::move(item));
        // From the first record on, the key settings are fixed.
        m_phase = Phase::Releasing;
        return Ok;
    } catch (const std::bad_alloc &error) {
        // The record is lost: the sort cannot give a true result any more.
        modUtility::WriteErrorLog(QStringLiteral("sRelease_Error: ")
                                  + QString::fromLatin1(error.what()));
        resetSort();
        return RunFileError;
    }
}

QString clsDSort::newRunFile()
{
    // setAutoRemove(false) keeps the file after the QTemporaryFile object goes away; only its
    // unique name is used, and the run is written through it later.
    QTemporaryFile file(m_tempFolder + QStringLiteral("/srtXXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

qint16 clsDSort::writeRun()
{
    const QString path = newRunFile();
    // The buffer is sorted even when no file could be made; the reset that follows then drops it.
    quickSort();
    if (path.isEmpty()) {
        resetSort();
        return RunFileError;
    }
    // Once MaxRuns files exist, the buffer is merged into an existing run and no new run is added.
    if (int(m_runs.size()) >= MaxRuns) {
        if (!mergeIntoRun(path))
            return RunFileError;
        m_buffer.clear();
        return Ok;
    }
    if (!writeItems(path)) {
        QFile::remove(path);
        resetSort();
        return RunFileError;
    }
    m_runs.push_back(Run{path, nullptr});
    m_buffer.clear();
    return Ok;
}

bool clsDSort::writeItems(const QString &path)
{
    SortRunWriter writer;
    if (!writer.open(path))
        return false;
    for (Item &item : m_buffer) {
        writer.append(item.data, item.keyLength);
        // Each Item is emptied as soon as it is written, so its memory is released while the rest
        // is still being written.
        item = Item();
    }
    return writer.finish();
}

bool clsDSort::mergeIntoRun(const QString &newPath)
{
    // Runs 1 to MaxRuns - 1 in turn; the last run is never a target.
    if (++m_mergeTarget >= MaxRuns)
        m_mergeTarget = 1;
    // Example: the first merge uses run 1, the 254th uses run 254, and the 255th uses run 1 again.
    Run &target = m_runs[size_t(m_mergeTarget - 1)];
    SortRunReader run;
    SortRunWriter writer;
    // An empty run opens already at its end, and the loop then copies only the buffer.
    bool ok = run.open(target.path) && writer.open(newPath);
    size_t cursor = 0;
    while (ok && (cursor < m_buffer.size() || !run.atEnd())) {
        // On equal keys the buffer's record goes first.
        if (cursor < m_buffer.size()
            && (run.atEnd() || compareKeys(m_buffer[cursor].key(), run.key()) <= 0)) {
            writer.append(m_buffer[cursor].data, m_buffer[cursor].keyLength);
            m_buffer[cursor] = Item();
            ++cursor;
        } else {
            writer.append(run.data, run.keyLength);
            // A failed read ends the loop; the output is then removed and the sort reset.
            ok = run.next();
        }
    }
    run.close();
    ok = writer.finish() && ok;
    if (!ok) {
        QFile::remove(newPath);
        resetSort();
        return false;
    }
    // The merged file replaces the target only once it is complete, and the target's old file is
    // deleted.
    QFile::remove(target.path);
    target.path = newPath;
    return true;
}

void clsDSort::quickSort()
{
    // A list sorted before (the second pass over a sorted list) needs no
    // more than this look.
    const auto inOrder = [](const Item &a, const Item &b) {
        return compareKeys(a.key(), b.key()) < 0;
    };
    // This check comes first, so an already sorted buffer costs only n - 1 comparisons.
    if (std::is_sorted(m_buffer.begin(), m_buffer.end(), inOrder))
        return;
    // The larger part of each partition waits on the stack and the smaller
    // is sorted first, so the stack never holds more than log2(n) ranges.
    std::vector<std::pair<qsizetype, qsizetype>> pending;
    qsizetype low = 0;
    qsizetype high = qsizetype(m_buffer.size()) - 1;
    for (;;) {
        // Ranges of at most 16 Items are finished by insertion sort, which moves only out-of-order
        // Items. An empty buffer also ends here, since high is -1.
        if (high - low < 16) {
            for (qsizetype i = low + 1; i <= high; ++i) {
                Item moving = std::move(m_buffer[size_t(i)]);
                qsizetype j = i;
                for (; j > low && compareKeys(moving.key(), m_buffer[size_t(j - 1)].key()) < 0; --j)
                    m_buffer[size_t(j)] = std::move(m_buffer[size_t(j - 1)]);
                m_buffer[size_t(j)] = std::move(moving);
            }
            if (pending.empty())
                return;
            std::tie(low, high) = pending.back();
            pending.pop_back();
            continue;
        }
        // A shared copy: the pivot's bytes stay put while records move.
        const Item pivotItem = m_buffer[size_t(low + (high - low) / 2)];
        const QByteArrayView pivot = pivotItem.key();
        qsizetype left = low;
        qsizetype right = high;
        // Hoare partition around the middle Item's key: left stops at keys not less than the pivot
        // and right at keys not greater, so neither scan runs past the range.
        while (left <= right) {
            while (compareKeys(m_buffer[size_t(left)].key(), pivot) < 0)
                ++left;
            while (compareKeys(m_buffer[size_t(right)].key(), pivot) > 0)
                --right;
            if (left > right)
                break;
            if (left < right)
                std::swap(m_buffer[size_t(left)], m_buffer[size_t(right)]);
            ++left;
            --right;
        }
        // Now low..right and left..high remain.
        if (right - low < high - left) {
            pending.emplace_back(left, high);
            high = right;
        } else {
            pending.emplace_back(low, right);
            low = left;
        }
    }
}

// Source 0 is the buffer at the cursor; source n is run n's reader head.
QByteArrayView clsDSort::headKey(int source) const
{
    return source == 0 ? m_buffer[size_t(m_cursor)].key()
                       : m_runs[size_t(source - 1)].reader->key();
}

bool clsDSort::headLess(int a, int b) const
{
    const int byKey = compareKeys(headKey(a), headKey(b));
    if (byKey != 0)
        return byKey < 0;
    // Example: equal keys at the buffer (0) and at runs 2 and 5 come back from run 5 first, then
    // run 2, then the buffer.
    return a > b; // the highest-numbered run first, the buffer last
}

void clsDSort::siftDown(qsizetype at)
{
    const qsizetype count = qsizetype(m_heap.size());
    for (;;) {
        qsizetype smallest = at;
        const qsizetype left = 2 * at + 1;
        const qsizetype right = left + 1;
        if (left < count && headLess(m_heap[size_t(left)], m_heap[size_t(smallest)]))
            smallest = left;
        if (right < count && headLess(m_heap[size_t(right)], m_heap[size_t(smallest)]))
            smallest = right;
        if (smallest == at)
            return;
        std::swap(m_heap[size_t(at)], m_heap[size_t(smallest)]);
        at = smallest;
    }
}

qint16 clsDSort::openRuns()
{
    try {
        // The records still in memory are sorted so the buffer can act as one more run.
        quickSort();
    } catch (const std::bad_alloc &) {
        resetSort();
        return RunFileError;
    }
    m_phase = Phase::Returning;
    m_cursor = 0;
    m_heap.clear();
    if (!m_buffer.empty())
        m_heap.push_back(0);
    for (size_t i = 0; i < m_runs.size(); ++i) {
        Run &run = m_runs[i];
        run.reader = std::make_unique<SortRunReader>();
        // open also reads the first record, so a run that fails at its first record fails here.
        if (!run.reader->open(run.path)) {
            resetSort();
            return RunFileError;
        }
        if (!run.reader->atEnd())
            m_heap.push_back(int(i + 1));
    }
    // Sifting down from the last parent to the root builds the heap in linear time.
    for (qsizetype i = qsizetype(m_heap.size()) / 2 - 1; i >= 0; --i)
        siftDown(i);
    return Ok;
}

qint16 clsDSort::sReturn(QString &vElement)
{
    QByteArrayView record;
    const qint16 code = sReturnView(record);
    // The view is empty for every result except Ok, so vElement is emptied then.
    vElement = QString::fromUtf8(record);
    return code;
}

qint16 clsDSort::sReturnUtf8(QByteArray &record)
{
    QByteArrayView view;
    const qint16 code = sReturnView(view);
    record = view.toByteArray();
    return code;
}

qint16 clsDSort::sReturnView(QByteArrayView &record)
{
    record = QByteArrayView();
    // Idle means nothing has been released since the object was made or last reset.
    if (m_phase == Phase::Idle)
        return Refused;
    if (m_phase == Phase::Releasing) {
        const qint16 opened = openRuns();
        if (opened != Ok)
            return opened;
    }
    // At the end the runs are deleted and the memory freed. Later calls keep returning EndOfData,
    // since the phase stays Returning.
    if (m_heap.empty()) {
        deleteRuns();
        m_buffer.clear();
        m_returned.clear();
        return EndOfData;
    }
    const int source = m_heap.front();
    bool exhausted = false;
    if (source == 0) {
        // The buffer stays as it is until the end, so its record can be lent.
        record = m_buffer[size_t(m_cursor)].record();
        exhausted = ++m_cursor >= qsizetype(m_buffer.size());
    } else {
        SortRunReader &reader = *m_runs[size_t(source - 1)].reader;
        const qsizetype keyLength = reader.keyLength;
        // The record is moved out before next() refills the reader's data, so it lives on in
        // m_returned until the next call.
        m_returned = std::move(reader.data);
        if (!reader.next()) {
            resetSort();
            return RunFileError;
        }
        record = keyLength < 0 ? QByteArrayView(m_returned)
                               : QByteArrayView(m_returned).sliced(keyLength);
        exhausted = reader.atEnd();
    }
    if (exhausted) {
        // An exhausted source is replaced at the root by the last heap entry. Either way the root
        // has changed, so it is sifted down.
        m_heap.front() = m_heap.back();
        m_heap.pop_back();
    }
    if (!m_heap.empty())
        siftDown(0);
    return Ok;
}

void clsDSort::deleteRuns()
{
    for (Run &run : m_runs) {
        // The reader is closed before its file is removed.
        run.reader.reset();
        QFile::remove(run.path);
    }
    m_runs.clear();
    m_heap.clear();
}

void clsDSort::resetSort()
{
    deleteRuns();
    m_buffer.clear();
    m_cursor = 0;
    // The key position and length, the sort size and the tie-break stay as they were set.
    m_phase = Phase::Idle;
}
