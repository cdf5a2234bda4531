#include "DataBlock.h"

#include "uucode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where lines start with "." in a content whose every line, its last one
// included, ends with CR LF; nothing when some line ends otherwise.
std::optional<QList<qsizetype>> dotLinesOfCrLfText(const QByteArray &content)
{
    if (!content.endsWith("\r\n"))
        return std::nullopt;
    const char *const begin = content.constData();
    const char *const end = begin + content.size();
    QList<qsizetype> dots;
    if (*begin == '.')
        dots << 0;
    for (const char *at = begin; (at = static_cast<const char *>(std::memchr(at, '\n', end - at)));
         ++at) {
        if (at == begin || at[-1] != '\r')
            return std::nullopt;
        if (at + 1 < end && at[1] == '.')
            dots << (at + 1 - begin);
    }
    for (const char *at = begin; (at = static_cast<const char *>(std::memchr(at, '\r', end - at)));
         ++at) {
        if (at + 1 == end || at[1] != '\n')
            return std::nullopt;
    }
    return dots;
}

// The message in the form DATA needs: CR LF line ends and a "." doubled at
// the start of a line (the end-of-data line is not added). A content in that
// form already is shared, not copied: a large message is one copy less. One
// with CR LF line ends is copied in runs between its dotted lines (quoted-
// printable text often starts a line with a dot).
QByteArray dataBlock(const QByteArray &content)
{
    const char *text = content.constData();
    const qsizetype size = content.size();
    if (const std::optional<QList<qsizetype>> dots = dotLinesOfCrLfText(content)) {
        if (dots->isEmpty())
            return content;
        QByteArray out(size + dots->size(), Qt::Uninitialized);
        char *to = out.data();
        qsizetype from = 0;
        for (const qsizetype dot : *dots) {
            std::memcpy(to, text + from, size_t(dot - from));
            to += dot - from;
            *to++ = '.';
            from = dot;
        }
        std::memcpy(to, text + from, size_t(size - from));
        return out;
    }
    QByteArray out;
    out.reserve(size + size / 32 + 8);
    qsizetype start = 0;
    while (start < size) {
        if (text[start] == '.')
            out += '.';
        qsizetype end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n')
            ++end;
        out.append(text + start, end - start);
        out += "\r\n";
        if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return out;
}

constexpr qsizetype kBase64LineChars = 76;
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Copies the bytes from `in` on that a quoted-printable line keeps as they
// stand, at most `limit` of them, to `out`, and says how many; `available`
// bytes may be read. `out` must have room for `limit` bytes and 16 more: the
// bytes go out sixteen at a time and only the count says where they end.
inline qsizetype copyKeptRun(const uchar *in, char *out, qsizetype limit, qsizetype available)
{
    qsizetype n = 0;
#if defined(__SSE2__)
    // A byte below 0x20 (other than BS and TAB), "=" or from 0x7F up ends
    // the run. (Compared as signed bytes, those from 0x80 up are below 0x20
    // too.)
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i backspace = _mm_set1_epi8(0x08);
    const __m128i tab = _mm_set1_epi8(0x09);
    while (n < limit) {
        // The last bytes of a piece are scanned from a copy filled up with
        // zero bytes, which end a run as any control byte does.
        __m128i bytes;
        if (n + 16 <= available) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + n));
        } else {
            alignas(16) uchar last[16] = {};
            std::memcpy(last, in + n, size_t(available - n));
            bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(last));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n), bytes);
        const __m128i controls = _mm_andnot_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, backspace), _mm_cmpeq_epi8(bytes, tab)),
            _mm_cmplt_epi8(bytes, blank));
        const __m128i stops = _mm_or_si128(
            controls, _mm_or_si128(_mm_cmpeq_epi8(bytes, equals), _mm_cmpeq_epi8(bytes, del)));
        if (const int mask = _mm_movemask_epi8(stops))
            return std::min(limit, n + __builtin_ctz(unsigned(mask)));
        n += 16;
    }
    return limit;
#else
    while (n < limit && uucode::QuotedPrintable::kKeptInRun[in[n]]) {
        out[n] = char(in[n]);
        ++n;
    }
    return n;
#endif
}

} // namespace

namespace DataBlock {

QByteArray of(const QByteArray &message)
{
    return dataBlock(message);
}

} // namespace DataBlock

DataWriter::DataWriter(qsizetype expected)
    : m_out(std::max<qsizetype>(expected, 256), Qt::Uninitialized)
{}

char *DataWriter::room(qsizetype count)
{
    if (m_used + count > m_out.size())
        m_out.resize(std::max(m_out.size() * 2, m_used + count));
    return m_out.data() + m_used;
}

void DataWriter::stuffAt(char first)
{
    if (m_lineStart && first == '.') {
        *room(1) = '.';
        ++m_used;
        ++m_added;
    }
}

void DataWriter::appendText(QByteArrayView text)
{
    const QByteArray bytes = text.toByteArray();
    if (dotLinesOfCrLfText(bytes))
        return appendLines(text);
    appendDataForm(dataBlock(bytes), text.size());
}

void DataWriter::appendLines(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    stuffAt(text.front());
    const char *from = text.data();
    const char *const end = from + text.size();
    while (from < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(from, '\n', end - from));
        const char *next = lineEnd ? lineEnd + 1 : end;
        const qsizetype length = next - from;
        // Room for the line and the dot that may start the next one.
        char *out = room(length + 1);
        std::memcpy(out, from, size_t(length));
        out += length;
        if (next < end && *next == '.') {
            *out++ = '.';
            ++m_added;
        }
        m_used = out - m_out.constData();
        from = next;
    }
    m_lineStart = end[-1] == '\n';
}

void DataWriter::appendLines(const QList<QByteArrayView> &pieces)
{
    for (const QByteArrayView piece : pieces)
        appendLines(piece);
}

void DataWriter::appendDataForm(QByteArrayView text, qsizetype size)
{
    if (text.isEmpty())
        return;
    std::memcpy(room(text.size()), text.data(), size_t(text.size()));
    m_used += text.size();
    m_added += text.size() - size;
    m_lineStart = text.back() == '\n';
}

void EscapedTexts::reserve(qsizetype texts, qsizetype bytes)
{
    m_ends.reserve(texts);
    // About one byte in sixteen escaped, and the slack.
    m_bytes.reserve(bytes + bytes / 8 + 2 * kSlack);
}

void EscapedTexts::append(QByteArrayView bytes)
{
    const uchar *const in = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    const auto isBlank = [](uchar byte) {
        return byte == ' ' || byte == '\t';
    };
    qsizetype escapes = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar byte = in[i];
        if (byte == '\r' || byte == '\n')
            continue;
        escapes += !uucode::QuotedPrintable::kKeptInRun[byte]
                   || (isBlank(byte) && i + 1 < size && in[i + 1] == '\r');
    }
    const qsizetype start = this->size();
    const qsizetype end = start + size + 2 * escapes;
    // The slack takes the sixteen bytes the runs are copied by, too.
    static_assert(kSlack >= 16);
    m_bytes.resize(end + kSlack);
    char *out = m_bytes.data() + start;
    qsizetype i = 0;
    while (i < size) {
        qsizetype run = copyKeptRun(in + i, out, size - i, size - i);
        if (run > 0 && i + run < size && in[i + run] == '\r' && isBlank(in[i + run - 1]))
            --run;
        out += run;
        i += run;
        if (i == size)
            break;
        const uchar byte = in[i++];
        if (byte == '\r' || byte == '\n') {
            Q_ASSERT(byte == '\r' ? i < size && in[i] == '\n' : i >= 2 && in[i - 2] == '\r');
            *out++ = char(byte);
            continue;
        }
        out[0] = '=';
        out[1] = kHex[byte >> 4];
        out[2] = kHex[byte & 0x0F];
        out += 3;
    }
    Q_ASSERT(out == m_bytes.constData() + end);
    std::memset(out, 0, kSlack);
    m_ends << end;
}

void DataWriter::appendBase64(const QList<QByteArrayView> &pieces)
{
    qsizetype total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    if (total == 0)
        return;
    // Lines of 76 characters joined by CR LF; the last line has no end.
    const qsizetype chars = (total + 2) / 3 * 4;
    char *out = room(chars + (chars / kBase64LineChars + 1) * 2);
    qsizetype lineChars = 0;
    const auto group = [&](uchar a, uchar b, uchar c, int count) {
        if (lineChars == kBase64LineChars) {
            *out++ = '\r';
            *out++ = '\n';
            lineChars = 0;
        }
        *out++ = kBase64Alphabet[a >> 2];
        *out++ = kBase64Alphabet[((a & 0x03) << 4) | (b >> 4)];
        *out++ = count > 1 ? kBase64Alphabet[((b & 0x0F) << 2) | (c >> 6)] : '=';
        *out++ = count > 2 ? kBase64Alphabet[c & 0x3F] : '=';
        lineChars += 4;
    };
    std::array<uchar, 3> carry{};
    int carried = 0;
    for (const QByteArrayView piece : pieces) {
        const uchar *in = reinterpret_cast<const uchar *>(piece.data());
        const uchar *const end = in + piece.size();
        while (carried > 0 && carried < 3 && in < end)
            carry[size_t(carried++)] = *in++;
        if (carried == 3) {
            group(carry[0], carry[1], carry[2], 3);
            carried = 0;
        }
        for (; end - in >= 3; in += 3)
            group(in[0], in[1], in[2], 3);
        while (in < end)
            carry[size_t(carried++)] = *in++;
    }
    if (carried > 0)
        group(carry[0], carried > 1 ? carry[1] : 0, 0, carried);
    m_used = out - m_out.constData();
    m_lineStart = false;
}

QByteArray DataWriter::finish()
{
    if (m_used > 0 && !(m_used >= 2 && m_out[m_used - 2] == '\r' && m_out[m_used - 1] == '\n')) {
        char *out = room(2);
        out[0] = '\r';
        out[1] = '\n';
        m_used += 2;
        m_added += 2;
    }
    return take();
}

QByteArray DataWriter::take()
{
    m_out.truncate(m_used);
    return std::move(m_out);
}
