#include "uucode.h"

#include "clsCodePage.h"

#include <QList>

#include <array>
#include <cstring>
#include <optional>

namespace uucode {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHexTriplet(QByteArray &out, uchar byte)
{
    out += '=';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// --- Decoding encoded words ---

bool isHeaderSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
           || c == QLatin1Char('\n');
}

struct EncodedWord
{
    qsizetype begin = 0; // at its "=?"
    qsizetype end = 0;   // just after its "?="
    QString charset;     // without an RFC 2231 language suffix
    QByteArray bytes;    // the decoded bytes of its text
};

// The index of the "?" that ends a field starting at `from`; -1 when white
// space or the end of the text comes first.
qsizetype fieldEnd(QStringView s, qsizetype from)
{
    for (qsizetype k = from; k < s.size(); ++k) {
        if (s[k] == QLatin1Char('?'))
            return k;
        if (isHeaderSpace(s[k]))
            return -1;
    }
    return -1;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

std::optional<QByteArray> decodeQ(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c > 0x7E)
            return std::nullopt;
        const int high = k + 2 < text.size() ? hexValue(text[k + 1]) : -1;
        const int low = k + 2 < text.size() ? hexValue(text[k + 2]) : -1;
        if (c == u'_') {
            bytes += ' ';
        } else if (c == u'=' && high >= 0 && low >= 0) {
            bytes += char(high << 4 | low);
            k += 2;
        } else {
            bytes += char(c);
        }
    }
    return bytes;
}

std::optional<QByteArray> decodeB(QStringView text)
{
    const QByteArray ascii = text.toLatin1();
    auto result = QByteArray::fromBase64Encoding(
        ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// The encoded word that starts at s[at], when it is well formed and its
// charset and encoding are known.
std::optional<EncodedWord> wordAt(QStringView s, qsizetype at)
{
    if (!s.sliced(at).startsWith(u"=?"))
        return std::nullopt;
    const qsizetype charsetEnd = fieldEnd(s, at + 2);
    if (charsetEnd <= at + 2)
        return std::nullopt;
    const qsizetype encodingEnd = fieldEnd(s, charsetEnd + 1);
    if (encodingEnd <= charsetEnd + 1)
        return std::nullopt;
    const qsizetype textEnd = fieldEnd(s, encodingEnd + 1);
    if (textEnd < 0 || textEnd + 1 >= s.size() || s[textEnd + 1] != QLatin1Char('='))
        return std::nullopt;

    const QStringView encoding = s.sliced(charsetEnd + 1, encodingEnd - charsetEnd - 1);
    const QStringView text = s.sliced(encodingEnd + 1, textEnd - encodingEnd - 1);
    std::optional<QByteArray> bytes;
    if (encoding.compare(u"Q", Qt::CaseInsensitive) == 0)
        bytes = decodeQ(text);
    else if (encoding.compare(u"B", Qt::CaseInsensitive) == 0)
        bytes = decodeB(text);
    if (!bytes)
        return std::nullopt;

    QString charset = s.sliced(at + 2, charsetEnd - at - 2).toString();
    charset = charset.left(charset.indexOf(QLatin1Char('*')));
    if (!Charsets::isKnown(charset))
        return std::nullopt;
    return EncodedWord{at, textEnd + 2, charset, std::move(*bytes)};
}

std::optional<EncodedWord> findWord(QStringView s, qsizetype from)
{
    for (qsizetype at = s.indexOf(u"=?", from); at >= 0; at = s.indexOf(u"=?", at + 1)) {
        if (auto word = wordAt(s, at))
            return word;
    }
    return std::nullopt;
}

// The words that follow `first` with nothing but white space between them.
QList<EncodedWord> adjacentRun(QStringView s, EncodedWord first)
{
    QList<EncodedWord> run{std::move(first)};
    for (;;) {
        qsizetype next = run.last().end;
        while (next < s.size() && isHeaderSpace(s[next]))
            ++next;
        auto word = wordAt(s, next);
        if (!word)
            return run;
        run.append(std::move(*word));
    }
}

// Words in one charset are decoded as one byte string, so a character whose
// bytes the sender split over two words comes out whole. Words of a stateful
// charset (ISO-2022-JP) each end in the initial state, and their joined bytes
// do not decode cleanly: those are decoded word by word.
QString decodeGroup(const QList<EncodedWord> &run, qsizetype first, qsizetype last)
{
    const QString &charset = run[first].charset;
    QByteArray joined;
    for (qsizetype k = first; k < last; ++k)
        joined += run[k].bytes;
    bool clean = true;
    const QString whole = Charsets::decode(joined, charset, &clean).value_or(QString());
    if (clean || last - first == 1)
        return whole;
    QString separately;
    for (qsizetype k = first; k < last; ++k) {
        bool wordClean = true;
        separately += Charsets::decode(run[k].bytes, charset, &wordClean).value_or(QString());
        if (!wordClean)
            return whole;
    }
    return separately;
}

QString decodeRun(const QList<EncodedWord> &run)
{
    QString text;
    for (qsizetype i = 0; i < run.size();) {
        qsizetype j = i + 1;
        while (j < run.size() && run[j].charset.compare(run[i].charset, Qt::CaseInsensitive) == 0)
            ++j;
        text += decodeGroup(run, i, j);
        i = j;
    }
    return text;
}

// --- Encoding encoded words ---

// Q for a header (RFC 2047 5(3)): only characters safe in any header stay.
QByteArray headerQ(QByteArrayView bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const uchar byte = uchar(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z')
            || (byte >= 'a' && byte <= 'z'))
            out += c;
        else if (byte == ' ')
            out += '_';
        else if (byte == '!' || byte == '*' || byte == '+' || byte == '-' || byte == '/')
            out += c;
        else
            appendHexTriplet(out, byte);
    }
    return out;
}

QByteArray wordText(QByteArrayView bytes, HeaderWordEncoding encoding)
{
    return encoding == HeaderWordEncoding::B ? bytes.toByteArray().toBase64() : headerQ(bytes);
}

qsizetype characterLength(const QString &text, qsizetype i)
{
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                              : 1;
}

} // namespace

bool IsPlainHeaderText(QStringView text)
{
    // A folded header line holds one word and at most the header's name (the
    // fold width) before it, within the 998 octets a line may carry.
    constexpr qsizetype kLongestWord = 998 - 76;
    qsizetype word = 0;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
        word = c == u' ' ? 0 : word + 1;
        if (word > kLongestWord)
            return false;
    }
    return !text.contains(u"=?");
}

QString CharSet(const QString &text)
{
    return CharSetOfBytes(Charsets::encodeSystem(text));
}

QString CharSetOfBytes(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 128)
            return QStringLiteral("8bit");
    }
    return QStringLiteral("7bit");
}

QString Base64Encode(const QString &text)
{
    return QString::fromLatin1(Base64EncodeBytes(Charsets::encodeSystem(text)));
}

QByteArray Base64EncodeBytes(QByteArrayView bytes)
{
    return bytes.toByteArray().toBase64();
}

QString QuotedPrintableEncode(const QString &text)
{
    return QString::fromLatin1(QuotedPrintableEncodeBytes(Charsets::encodeSystem(text)));
}

QByteArray QuotedPrintableEncodeBytes(QByteArrayView bytes)
{
    // RFC 2045: at most 76 characters on an encoded line, the "=" of a soft
    // break included.
    constexpr qsizetype kMaxText = 75;
    const qsizetype size = bytes.size();
    const char *in = bytes.data();
    const auto lineEndAt = [&](qsizetype i) {
        return i == size || in[i] == '\n' || (in[i] == '\r' && i + 1 < size && in[i + 1] == '\n');
    };
    // Relays strip the blanks that end a line.
    const auto literalAt = [&](qsizetype i) {
        const uchar byte = uchar(in[i]);
        return QuotedPrintable::isKept(byte)
               && !((byte == ' ' || byte == '\t') && lineEndAt(i + 1));
    };
    // Written in place (a mass mailing encodes every message's body): room
    // for every byte as a triplet and a soft break after every 25 of them.
    QByteArray result(size * 3 + (size / 25 + 1) * 3, Qt::Uninitialized);
    char *out = result.data();
    qsizetype lineLength = 0;
    qsizetype i = 0;
    while (i < size) {
        // Most of a text is bytes kept as they are: copied a run at a time,
        // as far as the line has room. Only a blank ending the run can end
        // a line, so only that one is looked at again.
        const qsizetype room = qMin(kMaxText - lineLength, size - i);
        qsizetype run = 0;
        while (run < room && QuotedPrintable::kKeptInRun[uchar(in[i + run])])
            ++run;
        if (run > 0 && !literalAt(i + run - 1))
            --run;
        std::memcpy(out, in + i, size_t(run));
        out += run;
        lineLength += run;
        i += run;
        if (i == size)
            break;

        const uchar byte = uchar(in[i]);
        if (byte == '\n' || (byte == '\r' && lineEndAt(i))) {
            *out++ = char(byte);
            if (byte == '\n')
                lineLength = 0;
            ++i;
            continue;
        }
        const bool literal = literalAt(i);
        const qsizetype width = literal ? 1 : 3;
        if (lineLength + width > kMaxText) {
            *out++ = '=';
            *out++ = '\r';
            *out++ = '\n';
            lineLength = 0;
        }
        if (literal) {
            *out++ = char(byte);
        } else {
            *out++ = '=';
            *out++ = kHexDigits[byte >> 4];
            *out++ = kHexDigits[byte & 0x0F];
        }
        lineLength += width;
        ++i;
    }
    result.truncate(out - result.constData());
    return result;
}

QString EncodeQPChar(const QString &character)
{
    if (character.isEmpty())
        return {};
    QByteArray out;
    for (char c :
         Charsets::encodeSystem(QStringView(character).first(characterLength(character, 0))))
        appendHexTriplet(out, uchar(c));
    return QString::fromLatin1(out);
}

QString DecodeHeaderWords(const QString &header)
{
    const QStringView s = header;
    std::optional<EncodedWord> word = findWord(s, 0);
    if (!word)
        return header;

    QString out;
    qsizetype copied = 0;
    while (word) {
        const QList<EncodedWord> run = adjacentRun(s, std::move(*word));
        out += s.sliced(copied, run.first().begin - copied);
        out += DecodeHeaderWords(decodeRun(run));
        copied = run.last().end;
        word = findWord(s, copied);
    }
    out += s.sliced(copied);
    return out;
}

QByteArray EncodeHeaderWords(const QString &text, const QString &charset,
                             HeaderWordEncoding encoding)
{
    if (IsPlainHeaderText(text))
        return text.toLatin1();
    const QString name = Charsets::isKnown(charset) ? charset.trimmed() : QStringLiteral("UTF-8");
    const QByteArray prefix =
        "=?" + name.toLatin1() + (encoding == HeaderWordEncoding::B ? "?B?" : "?Q?");
    const qsizetype room = 75 - prefix.size() - 2;

    // Where each character begins, and the end of the text.
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); i += characterLength(text, i))
        bounds.append(i);
    bounds.append(text.size());
    const auto wordOf = [&](qsizetype from, qsizetype to) {
        return wordText(Charsets::encode(
                            QStringView(text).sliced(bounds[from], bounds[to] - bounds[from]), name)
                            .value_or(""),
                        encoding);
    };

    // Each word takes as many characters as fit, at least one. A word's
    // length only grows with its characters, so the longest that fits is
    // found by halving rather than by encoding every shorter one. Every
    // character takes at least one character of the word, so no word holds
    // more than `room` of them: the search looks no further, which keeps
    // the whole encoding linear in the text's length.
    QList<QByteArray> words;
    const qsizetype count = bounds.size() - 1;
    for (qsizetype start = 0; start < count;) {
        const qsizetype last = qMin(count, start + room);
        qsizetype fits = start + 1;
        QByteArray word;
        for (qsizetype tooLong = last + 1; tooLong - fits > 1;) {
            const qsizetype middle =
                fits == start + 1 && tooLong == last + 1 ? last : fits + (tooLong - fits) / 2;
            QByteArray longer = wordOf(start, middle);
            if (longer.size() > room) {
                tooLong = middle;
            } else {
                fits = middle;
                word = std::move(longer);
            }
        }
        if (fits == start + 1)
            word = wordOf(start, fits);
        words.append(prefix + word + "?=");
        start = fits;
    }
    return words.join("\r\n ");
}

} // namespace uucode
