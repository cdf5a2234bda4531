#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// The mail-text encodings of the program: the 7bit/8bit choice, Base64,
// quoted-printable and RFC 2047 encoded words.
//
// The functions that take a QString work on the text's bytes in the system's
// code page (Charsets::encodeSystem: UTF-8 on Linux). The ...Bytes forms take
// bytes already in the charset the message declares; the message composer
// uses those.
namespace uucode {

// "8bit" when any byte is 128 or above, else "7bit" (also for an empty text).
QString CharSet(const QString &text);
QString CharSetOfBytes(QByteArrayView bytes);

// Standard Base64 (RFC 2045 alphabet, "=" padding) without line breaks;
// empty for an empty input.
QString Base64Encode(const QString &text);
QByteArray Base64EncodeBytes(QByteArrayView bytes);

// Quoted-printable with the program's own line rules:
// - kept as they are: codes 8-10, 13, 32-60 and 62-126; every other byte
//   becomes "=" and two upper-case hex digits ("=" itself is "=3D");
// - a space or tab that ends a line (before a line feed, CR LF, or the end
//   of the text) is encoded too ("=20", "=09"), as RFC 2045 asks;
// - a line feed ends the line (a CR before it stays, so CRLF passes through);
// - a character or triplet that would take the line beyond 75 characters
//   goes after a soft break ("=" CRLF).
// So no encoded line holds more than 76 characters, its "=" included.
QString QuotedPrintableEncode(const QString &text);
QByteArray QuotedPrintableEncodeBytes(QByteArrayView bytes);

namespace QuotedPrintable {
// The bytes a quoted-printable text keeps as they stand (RFC 2045 6.7).
constexpr bool isKept(uchar byte)
{
    return (byte >= 8 && byte <= 10) || byte == 13 || (byte >= 32 && byte <= 126 && byte != '=');
}
// The same without CR and LF, which end a line's run of kept bytes.
inline constexpr std::array<bool, 256> kKeptInRun = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = isKept(uchar(byte)) && byte != '\r' && byte != '\n';
    return table;
}();
} // namespace QuotedPrintable

// "=" and two upper-case hex digits for each byte of the character (one
// byte for a single-byte character); empty for an empty argument.
QString EncodeQPChar(const QString &character);

// Decodes the RFC 2047 encoded words ("=?" charset "?" Q or B "?" text "?=")
// of a received header text, in any charset Qt's ICU converters know (an
// RFC 2231 language suffix, "utf-8*en", is allowed). White space between two
// adjacent encoded words is dropped, as RFC 2047 says, and the bytes of
// adjacent words in one charset are decoded together, so a character split
// over two words survives. A decoded text that itself holds an encoded word is
// decoded again. Text outside the words is kept as it stands, and so is a
// malformed word: an unknown charset, an encoding other than Q or B, or B
// text that is not Base64.
QString DecodeHeaderWords(const QString &header);

enum class HeaderWordEncoding { B, Q };

// Printable ASCII that holds no "=?" and no word too long for a folded header
// line (922 characters): what goes into a header as it stands.
bool IsPlainHeaderText(QStringView text);

// The header text as RFC 2047 encoded words in the charset, for an outgoing
// header. Plain header text (IsPlainHeaderText) comes back as it is. Otherwise
// the whole text becomes words of at most 75 characters, joined by CRLF and a
// space (a folded header line); no character is split between two words. A
// character the charset lacks becomes "?". An unknown charset falls back to
// UTF-8, so no text is lost.
QByteArray EncodeHeaderWords(const QString &text, const QString &charset,
                             HeaderWordEncoding encoding = HeaderWordEncoding::B);

} // namespace uucode
