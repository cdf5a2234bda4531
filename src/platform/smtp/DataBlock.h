#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The form a message takes after DATA (RFC 5321 4.5.2): every line ended by
// CR LF (a lone CR or LF ends a line too), a "." that starts a line doubled,
// and the last line ended; the end-of-data line is not part of it.
namespace DataBlock {

// The message in that form. A message in it already is shared, not copied.
QByteArray of(const QByteArray &message);

} // namespace DataBlock

// Writes a message in DATA's form while it is composed, so the bytes that go
// on the wire are made in one pass: the transfer encodings write straight
// into it, a dot is doubled where it starts a line as it is written, and no
// part of the message is copied a second time.
class DataWriter
{
public:
    // `expected`: the length the message will about have.
    explicit DataWriter(qsizetype expected = 0);

    // Text that may end lines in any way (a header a caller wrote). It must
    // end with a line end, or be the message's last text.
    void appendText(QByteArrayView text);
    // Text whose every line end is CR LF (MIME lines, 7bit and 8bit parts);
    // the pieces follow one another.
    void appendLines(QByteArrayView text);
    void appendLines(const QList<QByteArrayView> &pieces);
    // Text that is in DATA's form already and starts a line; `size` is its
    // length before that form.
    void appendDataForm(QByteArrayView text, qsizetype size);
    // The pieces' bytes, one after the other, transfer-encoded.
    void appendBase64(const QList<QByteArrayView> &pieces);

    // Quoted-printable text given as `count` pieces in its escaped form (see
    // EscapedTexts), piece i being pieceAt(i), written one after the other and
    // cut into lines: a soft line break where a line is full (never inside an
    // escape), a blank that ends a piece escaped where a line end or the
    // text's end follows it, and a dot doubled where it starts a line. Each
    // piece must be readable EscapedTexts::kSlack bytes past its end.
    template<typename PieceAt> void appendQuotedPrintable(qsizetype count, const PieceAt &pieceAt);

    // Makes room for `count` more bytes at once.
    void reserve(qsizetype count) { room(count); }

    // Ends the last line when it has no end, and gives the bytes.
    QByteArray finish();
    // The bytes as they stand.
    QByteArray take();
    // The length of what was given, before it took DATA's form.
    qsizetype messageSize() const { return m_used - m_added; }

private:
    // Room for `count` more bytes at m_used.
    char *room(qsizetype count);
    // A dot doubled where the next byte starts a line.
    void stuffAt(char first);

    // RFC 2045: at most 76 characters on a quoted-printable line, the "=" of
    // a soft break included.
    static constexpr qsizetype kMaxQuotedText = 75;
    // Where quoted-printable lines are being written.
    struct QuotedLines
    {
        char *out;
        char *limit;
        qsizetype lineLength = 0;
        bool lineStart = true;
    };
    // Writes escaped bytes that end with no undecided blank as lines.
    inline void putEscaped(QuotedLines &lines, const char *in, qsizetype size);

    QByteArray m_out;
    qsizetype m_used = 0;
    qsizetype m_added = 0; // bytes of DATA's form: doubled dots, ended lines
    bool m_lineStart = true;
};

// Texts in quoted-printable's escaped form, one after the other in one
// block, so that text many messages share is escaped once and only cut into
// lines for each message (DataWriter::appendQuotedPrintable): each byte the
// encoding writes as "=" and two digits is written so and the others stand as
// they are, CR LF line ends too, with a blank before one escaped. A blank
// that ends a text is left as it stands: whether a line end follows it
// depends on the text after it. Every line of the texts must end with CR LF.
class EscapedTexts
{
public:
    // Bytes that may be read past a text's end (the last one's are padding).
    static constexpr qsizetype kSlack = 16;

    void reserve(qsizetype texts, qsizetype bytes);
    void append(QByteArrayView bytes);
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype start = i == 0 ? 0 : m_ends[i - 1];
        return QByteArrayView(m_bytes.constData() + start, m_ends[i] - start);
    }
    // Of all the texts.
    qsizetype size() const { return m_ends.isEmpty() ? 0 : m_ends.last(); }

private:
    QByteArray m_bytes; // the texts, then kSlack bytes
    QList<qsizetype> m_ends;
};

Q_ALWAYS_INLINE void DataWriter::putEscaped(QuotedLines &lines, const char *in, qsizetype size)
{
    // Each step writes at most a line end or a soft break, a dot and a line's
    // text, and the text sixteen bytes at a time.
    constexpr qsizetype kStepRoom = 3 + 1 + kMaxQuotedText + 16;
    const char *p = in;
    const char *const end = in + size;
    char *out = lines.out;
    while (p < end) {
        if (lines.limit - out < kStepRoom) {
            m_used = out - m_out.constData();
            out = room(kStepRoom + (end - p) + (end - p) / 16);
            lines.limit = m_out.data() + m_out.size();
        }
        if (*p == '\r') {
            // CR LF, which the escaped text keeps together.
            Q_ASSERT(end - p >= 2 && p[1] == '\n');
            out[0] = '\r';
            out[1] = '\n';
            out += 2;
            p += 2;
            lines.lineLength = 0;
            lines.lineStart = true;
            continue;
        }
        qsizetype space = kMaxQuotedText - lines.lineLength;
        if ((*p == '=' ? 3 : 1) > space) {
            out[0] = '=';
            out[1] = '\r';
            out[2] = '\n';
            out += 3;
            lines.lineLength = 0;
            lines.lineStart = true;
            space = kMaxQuotedText;
        }
        if (lines.lineStart && *p == '.') {
            *out++ = '.';
            ++m_added;
        }
        // As much as the line takes, up to a line end, copied sixteen bytes
        // at a time (the bytes past the run are written over later).
        const qsizetype left = end - p;
        const qsizetype limit = std::min(space, left);
        qsizetype run = 0;
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        for (;;) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + run));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + run), bytes);
            if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))) {
                run = std::min(limit, run + __builtin_ctz(unsigned(mask)));
                break;
            }
            run += 16;
            if (run >= limit) {
                run = limit;
                break;
            }
        }
#else
        while (run < limit && p[run] != '\r') {
            out[run] = p[run];
            ++run;
        }
#endif
        // An escape that does not fit whole goes to the next line ("=" only
        // starts escapes here).
        if (run == space && run < left) {
            if (p[run - 1] == '=')
                run -= 1;
            else if (run >= 2 && p[run - 2] == '=')
                run -= 2;
        }
        out += run;
        p += run;
        lines.lineLength += run;
        lines.lineStart = false;
    }
    lines.out = out;
}

template<typename PieceAt>
void DataWriter::appendQuotedPrintable(qsizetype count, const PieceAt &pieceAt)
{
    // The escapes of a blank that ends a line, readable as a piece.
    alignas(16) static constexpr char kBlankEscapes[3 + EscapedTexts::kSlack] = "=20";
    alignas(16) static constexpr char kTabEscapes[3 + EscapedTexts::kSlack] = "=09";
    QuotedLines lines{m_out.data() + m_used, m_out.data() + m_out.size(), 0, m_lineStart};
    qsizetype i = 0;
    QByteArrayView piece;
    while (i < count && (piece = pieceAt(i)).isEmpty())
        ++i;
    while (i < count) {
        // The next piece with bytes says whether a blank ending this one ends
        // its line (relays strip such a blank, so it is escaped).
        qsizetype next = i + 1;
        QByteArrayView following;
        while (next < count && (following = pieceAt(next)).isEmpty())
            ++next;
        const char last = piece.back();
        if ((last == ' ' || last == '\t') && (next == count || following.front() == '\r')) {
            putEscaped(lines, piece.data(), piece.size() - 1);
            putEscaped(lines, last == ' ' ? kBlankEscapes : kTabEscapes, 3);
        } else {
            putEscaped(lines, piece.data(), piece.size());
        }
        i = next;
        piece = following;
    }
    m_used = lines.out - m_out.constData();
    m_lineStart = lines.lineStart;
}
