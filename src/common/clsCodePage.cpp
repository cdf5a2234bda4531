/*
 * Converts between QString and byte strings, either by charset name through Qt's QStringEncoder
 * and QStringDecoder or by Windows code-page number through the sorted kCodePages table. The
 * Charsets functions trim the name and treat a name Qt has no converter for as nullopt. encode has
 * two extra steps: when the encoder flags a character, it encodes again with each unencodable
 * character as "?", and it flushes stateful charsets by appending an "A" and then chopping it.
 * decodeOutsideText tries strict UTF-8 first; if that fails, it reads valid sequences as UTF-8 and
 * any other byte through a windows-1252 table that is built once. The clsCodePage statics build on
 * these functions. They choose "ANSI" as windows-1252 or as the locale encoding, depending on
 * whether the locale is UTF-8, and write results into widgets through their plainText or text
 * property.
 */
#include "clsCodePage.h"

#include <QMetaProperty>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace Charsets {
namespace {

// Pairs a Windows code-page number with the charset name handed to Qt's converters. Several
// numbers may share one name, as 708 and 28596 do, and as the three ISO-2022-JP entries do.
struct CodePageName
{
    quint32 codePage;
    const char *charset;
};

// Windows code pages and the ICU names of the same tables; sorted by number.
constexpr CodePageName kCodePages[] = {
    {37, "IBM037"},
    {437, "IBM437"},
    {500, "IBM500"},
    {708, "ISO-8859-6"},
    {737, "ibm-737"},
    {775, "IBM775"},
    {850, "IBM850"},
    {852, "IBM852"},
    {855, "IBM855"},
    {857, "IBM857"},
    {858, "IBM00858"},
    {860, "IBM860"},
    {861, "IBM861"},
    {862, "IBM862"},
    {863, "IBM863"},
    {864, "IBM864"},
    {865, "IBM865"},
    {866, "IBM866"},
    {869, "IBM869"},
    {870, "IBM870"},
    {874, "windows-874"},
    {875, "cp875"},
    {932, "windows-31j"},
    {936, "windows-936"},
    {949, "windows-949"},
    {950, "windows-950"},
    {1026, "IBM1026"},
    {1047, "IBM1047"},
    {1140, "IBM01140"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1250, "windows-1250"},
    {1251, "windows-1251"},
    {1252, "windows-1252"},
    {1253, "windows-1253"},
    {1254, "windows-1254"},
    {1255, "windows-1255"},
    {1256, "windows-1256"},
    {1257, "windows-1257"},
    {1258, "windows-1258"},
    {10000, "macintosh"},
    {10006, "x-mac-greek"},
    {10007, "x-mac-cyrillic"},
    {10029, "x-mac-ce"},
    {10081, "x-mac-turkish"},
    {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},
    {20127, "US-ASCII"},
    {20866, "KOI8-R"},
    {20932, "EUC-JP"},
    {21866, "KOI8-U"},
    {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"},
    {38598, "ISO-8859-8-I"},
    {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},
    {50222, "ISO-2022-JP"},
    {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},
    {51936, "GB2312"},
    {51949, "EUC-KR"},
    {52936, "HZ-GB-2312"},
    {54936, "GB18030"},
    {65000, "UTF-7"},
    {65001, "UTF-8"},
};
// The lower_bound in nameForCodePage relies on this order, so an entry added out of order stops
// the build rather than making lookups miss.
static_assert(std::is_sorted(std::begin(kCodePages), std::end(kCodePages),
                             [](const CodePageName &a, const CodePageName &b) {
                                 return a.codePage < b.codePage;
                             }));

QByteArray charsetName(const QString &charset)
{
    // Surrounding whitespace is dropped, so " UTF-8 " and "UTF-8" pick the same converter. An
    // all-blank name gives empty bytes, which isKnown, encode and decode all treat as unknown.
    return charset.trimmed().toLatin1();
}

bool canEncode(const QByteArray &name, QStringView character)
{
    // A fresh encoder is made for each call, so a stateful charset is tested from its initial
    // state. A character that yields no bytes counts as not encodable, just like one that sets the
    // error flag.
    QStringEncoder encoder(name.constData());
    const QByteArray bytes = encoder.encode(character);
    return !encoder.hasError() && !bytes.isEmpty();
}

// Replaces every character the charset cannot hold by "?".
QString withUnmappableReplaced(QStringView text, const QByteArray &name)
{
    QString cleaned;
    cleaned.reserve(text.size());
    // Steps by code point. A high surrogate followed by a low one is tested and kept as one
    // two-unit character. A lone surrogate is tested on its own and becomes a single "?" when
    // refused.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        const QStringView character = text.sliced(i, length);
        if (canEncode(name, character))
            cleaned += character;
        else
            cleaned += QLatin1Char('?');
        i += length;
    }
    return cleaned;
}

// A charset that keeps ASCII as one byte each, so a trailing "A" forces a
// stateful encoder back to its initial state and can be cut off again.
bool isAsciiCompatible(const QByteArray &name)
{
    QStringEncoder encoder(name.constData());
    // The bytes of "AB" in UTF-16 or UTF-32 hold zero bytes and so never end in those two ASCII
    // bytes, which keeps such charsets from being flushed.
    return QByteArray(encoder.encode(u"AB")).endsWith("AB");
}

std::array<char16_t, 128> windows1252HighHalf()
{
    std::array<char16_t, 128> table{};
    QStringDecoder decoder("windows-1252");
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const char c = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&c, 1));
        // The table index is byte minus 0x80. A byte that does not decode to exactly one UTF-16
        // unit keeps its own value, which is its Latin-1 reading.
        table[byte - 0x80] = decoded.size() == 1 ? decoded.at(0).unicode() : char16_t(byte);
    }
    return table;
}

bool isContinuation(uchar byte)
{
    // True for 0x80 to 0xBF, the only form a non-leading byte of a UTF-8 sequence may take.
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[i] and its code
// point; 0 when the bytes there are not one (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF).
int utf8Sequence(QByteArrayView bytes, qsizetype i, char32_t &codePoint)
{
    const auto at = [&](qsizetype k) {
        return uchar(bytes[k]);
    };
    const uchar lead = at(i);
    // Each multi-byte branch needs at least its own length left, so a sequence cut off by the end
    // of the data gives 0.
    const qsizetype left = bytes.size() - i;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // Leads 0xC0 and 0xC1 are excluded because they only start overlong forms. Example: C3 A9
    // gives (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && isContinuation(at(i + 1))) {
        codePoint = char32_t(lead & 0x1F) << 6 | (at(i + 1) & 0x3F);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3) {
        const uchar second = at(i + 1);
        // After E0 the second byte must be at least 0xA0, which rules out overlong forms. After ED
        // it must be at most 0x9F, which rules out surrogates. Example: E2 82 AC gives (0x2 << 12)
        // | (0x02 << 6) | 0x2C = 0x20AC.
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        if (second >= low && second <= high && isContinuation(at(i + 2))) {
            codePoint =
                char32_t(lead & 0x0F) << 12 | char32_t(second & 0x3F) << 6 | (at(i + 2) & 0x3F);
            return 3;
        }
        return 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4 && left >= 4) {
        const uchar second = at(i + 1);
        // After F0 the second byte must be at least 0x90, ruling out overlong forms. After F4 it
        // must be at most 0x8F, keeping the code point at or below U+10FFFF.
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        if (second >= low && second <= high && isContinuation(at(i + 2))
            && isContinuation(at(i + 3))) {
            codePoint = char32_t(lead & 0x07) << 18 | char32_t(second & 0x3F) << 12
                        | char32_t(at(i + 2) & 0x3F) << 6 | (at(i + 3) & 0x3F);
            return 4;
        }
    }
    // Reached for leads 0x80 to 0xC1 and 0xF5 to 0xFF. It is also reached for a two- or four-byte
    // lead whose continuation bytes are missing or malformed.
    return 0;
}

} // namespace

QByteArray nameForCodePage(quint32 codePage)
{
    // lower_bound finds the first entry not below the number, and the equality check below turns a
    // near miss into an empty result. For example, 1000 lands on the 1026 entry and gives empty.
    const auto found = std::lower_bound(
        std::begin(kCodePages), std::end(kCodePages), codePage,
        [](const CodePageName &entry, quint32 number) { return entry.codePage < number; });
    if (found == std::end(kCodePages) || found->codePage != codePage)
        return {};
    return QByteArray(found->charset);
}

bool isWideCodePage(quint32 codePage)
{
    return codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001;
}

bool isKnown(const QString &charset)
{
    const QByteArray name = charsetName(charset);
    // isValid tells whether Qt has a converter for the name.
    return !name.isEmpty() && QStringEncoder(name.constData()).isValid();
}

std::optional<QByteArray> encode(QStringView text, const QString &charset, bool *exact)
{
    const QByteArray name = charsetName(charset);
    if (name.isEmpty() || !QStringEncoder(name.constData()).isValid())
        return std::nullopt;
    // An empty text gives empty bytes, counted as exact, without the encoder being used.
    if (text.isEmpty()) {
        if (exact)
            *exact = true;
        return QByteArray();
    }

    // Qt's own Latin-1 converter, and its UTF-8 one over well-formed text,
    // keep no state and flag every character they cannot write, so their
    // bytes are exact when nothing was flagged. (UTF-8 holds a lone surrogate
    // at the end back unflagged.)
    const std::optional<QStringConverter::Encoding> own =
        QStringConverter::encodingForName(name.constData());
    if (own == QStringConverter::Latin1 && QtPrivate::isLatin1(text)) {
        // Every character fits: the string's own conversion copies them in
        // blocks rather than one by one.
        if (exact)
            *exact = true;
        return text.toLatin1();
    }
    const bool plain =
        own == QStringConverter::Latin1 || (own == QStringConverter::Utf8 && text.isValidUtf16());
    // A stateful charset writes its way back to its initial state only before
    // a next character: an "A" is encoded behind the text and cut off again.
    // (Encoded apart, as the encoder keeps its state: no copy of a long text.)
    const bool flush = !plain && isAsciiCompatible(name);
    // Each call builds its own encoder, so the second pass starts from the initial state. The chop
    // works because an ASCII-compatible charset writes the trailing "A" as one byte once back in
    // its initial state.
    const auto encodeWhole = [&](QStringView source, bool *failed) {
        QStringEncoder encoder(name.constData());
        QByteArray bytes = encoder.encode(source);
        if (flush) {
            bytes += encoder.encode(u"A");
            bytes.chop(1);
        }
        *failed = encoder.hasError();
        return bytes;
    };
    bool failed = false;
    const QByteArray bytes = encodeWhole(text, &failed);
    // Only Latin-1, or UTF-8 over well-formed text, can report exact. Every other charset reports
    // false even when nothing was flagged.
    if (exact)
        *exact = plain && !failed;
    // If any character was flagged, the first bytes are discarded and the whole text is encoded
    // again from a copy with "?" in place of each unencodable character.
    return failed ? encodeWhole(withUnmappableReplaced(text, name), &failed) : bytes;
}

std::optional<QString> decode(QByteArrayView bytes, const QString &charset, bool *clean)
{
    const QByteArray name = charsetName(charset);
    if (name.isEmpty())
        return std::nullopt;
    // Stateless makes an incomplete sequence at the end count as an error. ConvertInitialBom keeps
    // a leading byte-order mark in the text as U+FEFF instead of dropping it.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::ConvertInitialBom
                                                 | QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (clean)
        *clean = !decoder.hasError();
    // Only an unknown name gives nullopt. Any known name gives a text, and failed bytes show only
    // through *clean.
    return text;
}

QByteArray encodeSystem(QStringView text)
{
    return text.toLocal8Bit();
}

QString decodeOutsideText(QByteArrayView bytes)
{
    // The mark is removed here once; the decoder below keeps any further mark as U+FEFF.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom
                                                    | QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Wholly valid UTF-8 is returned as decoded. Only otherwise is the text rebuilt sequence by
    // sequence.
    if (!utf8.hasError())
        return text;

    // Built on first need and kept for the rest of the process.
    static const std::array<char16_t, 128> highHalf = windows1252HighHalf();
    text.clear();
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        if (const int length = utf8Sequence(bytes, i, codePoint)) {
            text += QStringView(QChar::fromUcs4(codePoint));
            i += length;
        } else {
            // utf8Sequence returns 1 for every byte below 0x80, so any byte reaching here is 0x80
            // or above and its index stays within 0 to 127. For example, byte 0x9A reads entry
            // 0x1A.
            text += QChar(highHalf[uchar(bytes[i]) - 0x80]);
            ++i;
        }
    }
    return text;
}

} // namespace Charsets

namespace {

bool localeIsUtf8()
{
    // Worked out once per process by comparing the locale encoding of U+00E9 with that character's
    // UTF-8 bytes.
    static const bool utf8 = QStringView(u"\u00E9").toLocal8Bit() == "\xC3\xA9";
    return utf8;
}

QByteArray ansiBytes(const QString &text)
{
    // Where the locale is UTF-8, windows-1252 stands in as the single-byte ANSI page. A failed
    // encode gives empty bytes.
    return localeIsUtf8() ? Charsets::encode(text, QStringLiteral("windows-1252")).value_or("")
                          : text.toLocal8Bit();
}

QString ansiText(QByteArrayView bytes)
{
    return localeIsUtf8()
               ? Charsets::decode(bytes, QStringLiteral("windows-1252")).value_or(QString())
               : QString::fromLocal8Bit(bytes);
}

// The byte code page's charset name; empty for an unknown or a wide one.
QString byteCharset(quint32 codePage)
{
    // Wide pages are refused here, so WToA and AToW never run byte conversion in UTF-16 or UTF-32.
    // For example, 1200 gives an empty name and 65001 gives "UTF-8".
    if (Charsets::isWideCodePage(codePage))
        return {};
    return QString::fromLatin1(Charsets::nameForCodePage(codePage));
}

void setControlText(QWidget *control, const QString &text)
{
    if (!control)
        return;
    const QMetaObject *meta = control->metaObject();
    // plainText is tried before text, and the first writable one wins. A null control, or a widget
    // with neither property, is left unchanged.
    for (const char *property : {"plainText", "text"}) {
        const int index = meta->indexOfProperty(property);
        if (index >= 0 && meta->property(index).isWritable()) {
            meta->property(index).write(control, text);
            return;
        }
    }
}

// Pairs a code page with the font character-set id that ChsFromCpg returns.
struct CodePageCharSet
{
    quint32 codePage;
    qint32 charSet;
};

// The character sets of fonts for the code pages that have one.
constexpr CodePageCharSet kCharSets[] = {
    {42, 2},     // symbol
    {874, 222},  // Thai
    {932, 128},  // Japanese
    {936, 134},  // Chinese (simplified)
    {949, 129},  // Korean
    {950, 136},  // Chinese (traditional)
    {1250, 238}, // Central European
    {1251, 204}, // Cyrillic
    {1252, 0},   // Western
    {1253, 161}, // Greek
    {1254, 162}, // Turkish
    {1255, 177}, // Hebrew
    {1256, 178}, // Arabic
    {1257, 186}, // Baltic
    {1258, 163}, // Vietnamese
    {1361, 130}, // Korean (Johab)
};

} // namespace

void clsCodePage::TextEx(QWidget *control, const QString &text, quint32 codePage)
{
    // The round trip through the page's bytes turns characters the page lacks into "?". Empty
    // bytes from a non-empty text mean the page is unknown or wide, or the encode failed, and then
    // the text is shown as given.
    const QByteArray bytes = WToA(text, codePage);
    if (bytes.isEmpty() && !text.isEmpty())
        setControlText(control, text);
    else
        setControlText(control, AToW(bytes, codePage));
}

void clsCodePage::SetText(QWidget *control, QByteArrayView bytes)
{
    setControlText(control, ansiText(bytes));
}

QByteArray clsCodePage::WToA(const QString &text, quint32 codePage)
{
    const QString charset = byteCharset(codePage);
    // An empty text, a page without a byte charset, or a failed encode each give empty bytes.
    if (text.isEmpty() || charset.isEmpty())
        return {};
    return Charsets::encode(text, charset).value_or(QByteArray());
}

QString clsCodePage::CovertToWideChar(const QString &text, quint32 codePage)
{
    if (text.isEmpty())
        return {};
    // These are the ANSI bytes the text came from. 1200 and 1201 are decoded here because
    // byteCharset, and so AToW, refuses wide pages.
    const QByteArray bytes = ansiBytes(text);
    if (codePage == 1200)
        return Charsets::decode(bytes, QStringLiteral("UTF-16LE")).value_or(QString());
    if (codePage == 1201)
        return Charsets::decode(bytes, QStringLiteral("UTF-16BE")).value_or(QString());
    return AToW(bytes, codePage);
}

qint32 clsCodePage::ChsFromCpg(quint32 codePage)
{
    // A linear search, so kCharSets needs no order. For example, 1361 gives 130, while an unlisted
    // page such as 65001 gives 0, the same as 1252.
    for (const auto &entry : kCharSets) {
        if (entry.codePage == codePage)
            return entry.charSet;
    }
    return 0;
}

QString clsCodePage::AToWX(const QString &text, quint32 codePage)
{
    // The text's UTF-8 bytes are reread in codePage, and AToW cuts them at the first zero byte.
    return AToW(text.toUtf8(), codePage);
}

QByteArray clsCodePage::ConvertUTF8ToByteArray(const QString &text)
{
    return text.toUtf8();
}

QString clsCodePage::ConvertUnicodeToUTF8(const QString &text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QString encoded;
    // For example, "a b/" gives "a+b%2F" and "é" (UTF-8 C3 A9) gives "%C3%A9". Hyphen, dot,
    // underscore and tilde are escaped too.
    for (char c : text.toUtf8()) {
        const uchar byte = uchar(c);
        if (byte == ' ') {
            encoded += QLatin1Char('+');
        } else if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z')
                   || (byte >= 'a' && byte <= 'z')) {
            encoded += QLatin1Char(c);
        } else {
            encoded += QLatin1Char('%');
            // High nibble then low nibble, in upper-case hex.
            encoded += QLatin1Char(hexDigits[byte >> 4]);
            encoded += QLatin1Char(hexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

QString clsCodePage::AToW(QByteArrayView bytes, quint32 codePage)
{
    // Bytes from the first zero byte on are ignored, as in a C string.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes = bytes.first(zero);
    const QString charset = byteCharset(codePage);
    if (!charset.isEmpty()) {
        // The ANSI fallback runs only when Qt lacks the charset. Bytes that fail to decode in a
        // known charset do not trigger it.
        if (auto text = Charsets::decode(bytes, charset))
            return *text;
    }
    return ansiText(bytes);
}
