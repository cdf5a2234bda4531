#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QWidget;

// Text to bytes and back in named charsets, through Qt's ICU converters.
// Charset names are the ones mail and ICU use ("iso-8859-1", "Shift_JIS",
// "UTF-8", ...); an unknown name gives std::nullopt, never a guess.
namespace Charsets {

// The ICU charset name of a Windows code-page number (932 "Shift_JIS", 936
// "GBK", 1252 "windows-1252", 50220 "ISO-2022-JP", 65001 "UTF-8", 1200
// "UTF-16LE", ...); empty when the number has no counterpart here.
QByteArray nameForCodePage(quint32 codePage);

// True for the code pages whose text is UTF-16 or UTF-32 (1200, 1201, 12000,
// 12001): they are not byte code pages.
bool isWideCodePage(quint32 codePage);

bool isKnown(const QString &charset);

// The bytes of the text in the charset. A character the charset lacks becomes
// "?", and a stateful encoding (ISO-2022-JP, ISO-2022-KR, HZ, UTF-7) ends in
// its initial state, so the bytes stand on their own (Qt never flushes it).
// *exact (when given) is set when the bytes are known to hold the text as it
// stands (Latin-1, and UTF-8 of well-formed text); for other charsets a
// caller that needs to know decodes the bytes again.
std::optional<QByteArray> encode(QStringView text, const QString &charset, bool *exact = nullptr);

// The text of the bytes in the charset; bytes that do not decode become
// U+FFFD, and *clean (when given) tells whether all of them decoded.
std::optional<QString> decode(QByteArrayView bytes, const QString &charset, bool *clean = nullptr);

// The bytes of the text in the system's code page (the locale's encoding,
// UTF-8 on Linux), as the program's own files are written.
QByteArray encodeSystem(QStringView text);

// Outside text (list files, message files, reports, any text file the user
// brings): a UTF-8 byte-order mark at the very start is skipped, valid UTF-8
// sequences are read as UTF-8 and every other byte as windows-1252.
QString decodeOutsideText(QByteArrayView bytes);

} // namespace Charsets

// Text between the program's strings and the byte strings of Windows code
// pages, by code-page number (see Charsets::nameForCodePage). "ANSI" below is
// the single-byte reading the program gives text it could not read as UTF-8:
// windows-1252 where the locale is UTF-8, else the locale's code page.
class clsCodePage
{
public:
    // Shows the text in the control as a control using that code page would:
    // characters the code page lacks become "?". An unknown code page shows
    // the text itself. The control gets it as its plainText or text property.
    static void TextEx(QWidget *control, const QString &text, quint32 codePage);
    // Shows bytes in the control, read in the ANSI code page.
    static void SetText(QWidget *control, QByteArrayView bytes);
    // The bytes of the text in the code page, characters it lacks as "?";
    // empty for an empty text, an unknown code page or a UTF-16/32 one.
    static QByteArray WToA(const QString &text, quint32 codePage);
    // Repairs a text that was read as ANSI although its bytes are in another
    // code page: takes its ANSI bytes and decodes them in codePage (1200 and
    // 1201 as UTF-16 LE and BE). An unknown code page gives the text back.
    static QString CovertToWideChar(const QString &text, quint32 codePage);
    // The character-set id of the code page (932 gives 128, 1256 gives 178);
    // 0 when it has none.
    static qint32 ChsFromCpg(quint32 codePage);
    // The UTF-8 bytes of the text decoded in the code page.
    static QString AToWX(const QString &text, quint32 codePage);
    static QByteArray ConvertUTF8ToByteArray(const QString &text);
    // The UTF-8 bytes of the text form-encoded: a space as "+", ASCII letters
    // and digits as they are, every other byte as "%" and two hex digits.
    static QString ConvertUnicodeToUTF8(const QString &text);

private:
    // The bytes up to the first zero byte decoded in the code page, or in ANSI
    // when the code page is unknown.
    static QString AToW(QByteArrayView bytes, quint32 codePage);
};
