/*
 * Splits a device's bytes into lines inside a sliding buffer: next() searches the held block for
 * LF, and fill() drops consumed bytes and reads up to a block more behind the unread tail. Offsets
 * are kept as m_blockStart plus a position in the block, so lineStart and lineEnd remain device
 * offsets after the block moves. A returned line is a view into the block or into m_cleaned, so it
 * lasts only until the next call.
 */
#include "LogLineReader.h"

#include "clsCodePage.h"

#include <QIODevice>

#include <cstring>

namespace {
// Read size of each fill; a line that crosses a block boundary is handled by keeping the tail and
// reading on.
constexpr qint64 kBlockBytes = 1 << 20;
}

LogLineReader::LogLineReader(QIODevice &device, qint64 end)
    : m_device(device)
    , m_end(end)
    , m_blockStart(device.pos())
{}

QString LogLineReader::text() const
{
    return Charsets::decodeOutsideText(m_line);
}

bool LogLineReader::fill()
{
    // Keep the unread tail at the front of the block.
    m_block.remove(0, m_pos);
    // m_blockStart has to advance by the dropped bytes before m_pos is reset, or every later
    // offset would come out short.
    m_blockStart += m_pos;
    m_pos = 0;
    qint64 wanted = kBlockBytes;
    if (m_end >= 0)
        wanted = qMin(wanted, m_end - (m_blockStart + m_block.size()));
    if (wanted <= 0)
        return false;
    const qsizetype kept = m_block.size();
    m_block.resize(kept + wanted);
    // A read of 0 bytes means no more data; only a negative result counts as a failure.
    const qint64 got = m_device.read(m_block.data() + kept, wanted);
    if (got < 0) {
        m_block.resize(kept);
        m_error = m_device.errorString();
        return false;
    }
    m_block.resize(kept + got);
    return got > 0;
}

void LogLineReader::setLine(qsizetype from, qsizetype to, qint64 breakLength)
{
    m_lineStart = m_blockStart + from;
    m_lineEnd = m_blockStart + to + breakLength;
    qsizetype length = to - from;
    // Only a single CR directly before the break is dropped; for a cut last line (breakLength 0) a
    // trailing CR is dropped as well.
    if (length > 0 && m_block.at(from + length - 1) == '\r')
        --length;
    m_line = QByteArrayView(m_block.constData() + from, length);
    // NULs are removed only when present, so an ordinary line needs no copy.
    if (std::memchr(m_line.data(), '\0', size_t(m_line.size()))) {
        m_cleaned = m_line.toByteArray();
        m_cleaned.replace(QByteArrayView("\0", 1), QByteArrayView());
        m_line = m_cleaned;
    }
}

bool LogLineReader::next()
{
    m_line = {};
    m_damage = Damage::None;
    if (failed())
        return false;
    bool tooLong = false;
    qint64 tooLongStart = 0;
    for (;;) {
        const char *start = m_block.constData() + m_pos;
        const auto *lf =
            static_cast<const char *>(std::memchr(start, '\n', size_t(m_block.size() - m_pos)));
        if (lf) {
            const qsizetype to = lf - m_block.constData();
            ++m_lineNumber;
            if (tooLong) {
                m_damage = Damage::TooLong;
                m_lineStart = tooLongStart;
                // A too-long line spans from where it began to just after its LF, even across
                // several blocks; its bytes are not kept.
                m_lineEnd = m_blockStart + to + 1;
            } else {
                setLine(m_pos, to, 1);
            }
            m_pos = to + 1;
            return true;
        }
        // Reached only when the held bytes contain no LF, so a line is marked too long once more
        // than MaxLineBytes of it are held without an end.
        if (!tooLong && m_block.size() - m_pos > MaxLineBytes) {
            // Drop what is held of the line and look only for its end.
            tooLong = true;
            tooLongStart = m_blockStart + m_pos;
        }
        if (tooLong)
            m_pos = m_block.size();
        if (!fill()) {
            if (failed())
                return false;
            // The data ended right after a line break, so there is no further line.
            if (!tooLong && m_pos == m_block.size())
                return false;
            ++m_lineNumber;
            if (tooLong) {
                m_damage = Damage::TooLong;
                m_lineStart = tooLongStart;
                // A too-long line cut off by the end of the data ends at the last byte read, with
                // no break.
                m_lineEnd = m_blockStart + m_block.size();
            } else {
                m_damage = Damage::Cut;
                setLine(m_pos, m_block.size(), 0);
            }
            m_pos = m_block.size();
            return true;
        }
    }
}
