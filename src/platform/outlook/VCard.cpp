/*
 * Parses vCard text into cards of properties in two passes. parse first unfolds the raw lines,
 * then hands each line between BEGIN:VCARD and END:VCARD to readProperty. readProperty splits a
 * line at its first unquoted colon, reads the name and parameters with quote-aware splitting, and
 * decodes the value's bytes by transfer encoding and then by charset. Finally it undoes the
 * backslash escapes, both for the whole value and for each ';' part. Lookups by name go through a
 * card's properties in the order they were read.
 */
#include "VCard.h"

#include "clsCodePage.h"

namespace {

bool startsWithNoCase(const QByteArray &line, const char *text)
{
    // Leading blanks and case are ignored, and the test is a prefix one, so 'begin:vcard' with
    // trailing text still matches.
    return line.trimmed().toUpper().startsWith(text);
}

// The lines of the bytes without their CR LF or LF.
QList<QByteArray> rawLines(const QByteArray &bytes)
{
    // Splits at LF only; a lone CR inside a line is kept.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The position of the first ch outside double quotes, or -1.
qsizetype unquotedIndex(const QByteArray &text, char ch, qsizetype from = 0)
{
    // Each '"' toggles the quoted state, so a ':' or ';' inside a quoted parameter value is
    // skipped. An unbalanced quote hides every later match.
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == '"')
            quoted = !quoted;
        else if (text.at(i) == ch && !quoted)
            return i;
    }
    return -1;
}

QList<QByteArray> splitUnquoted(const QByteArray &text, char separator)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    // Each search resumes after the last separator. The text after the final separator is always
    // added, so 'a;b;' gives 'a', 'b' and an empty part, and text without a separator gives itself
    // alone.
    for (qsizetype at = unquotedIndex(text, separator); at >= 0;
         at = unquotedIndex(text, separator, start)) {
        parts << text.mid(start, at - start);
        start = at + 1;
    }
    parts << text.mid(start);
    return parts;
}

bool isQuotedPrintable(const QByteArray &nameAndParameters)
{
    // Searches name and parameters as one text, so both 'ENCODING=QUOTED-PRINTABLE' and 2.1's bare
    // form count.
    return nameAndParameters.toUpper().contains("QUOTED-PRINTABLE");
}

QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text.at(i);
        // An '=' counts as an escape only when the two characters after it read as hex, so 'A=3D'
        // gives 'A='. '=ZZ', or an '=' with fewer than two characters after it, is copied as it
        // is.
        if (ch == '=' && i + 2 < text.size()) {
            bool ok = false;
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(char(value));
                i += 2;
                continue;
            }
        }
        bytes.append(ch);
    }
    return bytes;
}

// Undoes the escapes of one value or one part of it.
QString unescape(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // '\n' and '\N' become a line break, and any other escaped character stands for itself. A
        // lone backslash at the very end is kept.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            plain += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char('\n'))
                                                                          : next;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The value split at ";" that no backslash escapes.
QStringList unescapedParts(const QString &value)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // The character after a backslash is skipped, so '\;' does not split: 'Doe;John\;Jr' gives
        // 'Doe' and 'John;Jr'.
        if (value[i] == QLatin1Char('\\')) {
            ++i;
        } else if (value[i] == QLatin1Char(';')) {
            parts << unescape(QStringView(value).sliced(start, i - start));
            start = i + 1;
        }
    }
    parts << unescape(QStringView(value).sliced(start));
    return parts;
}

// 2.1 writes the encoding as a bare parameter, like a type.
bool isEncodingWord(const QString &word)
{
    for (const char *encoding : {"QUOTED-PRINTABLE", "BASE64", "8BIT", "7BIT"}) {
        if (word.compare(QLatin1String(encoding), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString unquoted(const QByteArray &text)
{
    QByteArray value = text.trimmed();
    // Quotes are stripped only when they surround the whole trimmed value.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
}

// One content line "group.NAME;PARAM=x:value" as a property; false for a
// line without ":" or with a binary value.
bool readProperty(const QByteArray &line, VCard::Property &property)
{
    const qsizetype colon = unquotedIndex(line, ':');
    // A colon at position 0 means an empty name, which is refused like a missing colon.
    if (colon <= 0)
        return false;
    const QList<QByteArray> head = splitUnquoted(line.left(colon), ';');
    QByteArray name = head.first().trimmed();
    // The group is everything up to the last '.', so 'item1.EMAIL' is read as EMAIL.
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
        name = name.mid(dot + 1);
    property.name = QString::fromLatin1(name).toUpper();

    QString charset;
    bool quotedPrintable = false;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray &parameter = head.at(i);
        // A parameter without '=' gets an empty key and serves as the value itself. This is how
        // 2.1's bare 'HOME' or 'QUOTED-PRINTABLE' is recognised below.
        const qsizetype equals = parameter.indexOf('=');
        const QString key =
            QString::fromLatin1(equals < 0 ? QByteArray() : parameter.left(equals).trimmed())
                .toUpper();
        const QString value = unquoted(equals < 0 ? parameter : parameter.mid(equals + 1));
        if (key == QLatin1String("ENCODING") || (key.isEmpty() && isEncodingWord(value))) {
            // Base64, which 3.0 writes as 'b', drops the whole property. 8BIT and 7BIT are
            // accepted and change nothing.
            if (value.compare(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) == 0)
                quotedPrintable = true;
            else if (value.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0
                     || value.compare(QLatin1String("BASE64"), Qt::CaseInsensitive) == 0)
                return false;
        } else if (key == QLatin1String("CHARSET")) {
            charset = value;
        } else if (key.isEmpty() || key == QLatin1String("TYPE")) {
            // Empty entries between commas are skipped, so 'TYPE=work,,home' adds 'work' and
            // 'home'.
            for (const QString &type : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                property.types.insert(type.trimmed().toLower());
        } else if (key == QLatin1String("PREF")) {
            // Any PREF parameter counts as the 'pref' type; its number is not kept.
            property.types.insert(QStringLiteral("pref"));
        }
    }

    QByteArray bytes = line.mid(colon + 1);
    // Transfer decoding comes before charset decoding, because the quoted-printable escapes stand
    // for bytes in that charset.
    if (quotedPrintable)
        bytes = decodeQuotedPrintable(bytes);
    std::optional<QString> text;
    if (!charset.isEmpty())
        text = Charsets::decode(bytes, charset);
    // When Charsets::decode gives nothing for the named charset, the bytes go to
    // decodeOutsideText, just as when no charset is named.
    const QString value = text ? *text : Charsets::decodeOutsideText(bytes);
    // The split runs on the decoded text before unescaping, so an escaped ';' stays inside its
    // part.
    property.parts = unescapedParts(value);
    property.value = unescape(value);
    return true;
}

} // namespace

QList<VCard> VCard::parse(const QByteArray &bytes)
{
    // Unfold first: a folded line and a soft line break of a quoted-printable
    // value both belong to the line before.
    QList<QByteArray> lines;
    for (const QByteArray &raw : rawLines(bytes)) {
        // Only the previous line's name and parameters are tested for quoted-printable. An '='
        // ending another property's value is therefore not taken as a soft break.
        if (!lines.isEmpty()
            && isQuotedPrintable(lines.last().left(unquotedIndex(lines.last(), ':')))
            && lines.last().endsWith('=')) {
            // This test runs before the folding one: the '=' is removed and the next line is
            // appended whole, leading blanks included, because they belong to the encoded value.
            lines.last().chop(1);
            lines.last().append(raw);
        } else if (!lines.isEmpty() && !raw.isEmpty() && (raw.at(0) == ' ' || raw.at(0) == '\t')) {
            // A fold drops exactly one leading blank or tab.
            lines.last().append(raw.mid(1));
        } else {
            lines << raw;
        }
    }

    QList<VCard> cards;
    bool inCard = false;
    for (const QByteArray &line : std::as_const(lines)) {
        // A BEGIN inside an open card starts a new card. Lines after END and before the next BEGIN
        // are dropped.
        if (startsWithNoCase(line, "BEGIN:VCARD")) {
            cards << VCard();
            inCard = true;
        } else if (startsWithNoCase(line, "END:VCARD")) {
            inCard = false;
        } else if (inCard) {
            Property property;
            if (readProperty(line, property))
                cards.last().m_properties << property;
        }
    }
    return cards;
}

qsizetype VCard::countCards(const QByteArray &bytes)
{
    qsizetype count = 0;
    // Works on the raw lines, without unfolding them or reading any property.
    for (const QByteArray &line : rawLines(bytes)) {
        if (startsWithNoCase(line, "BEGIN:VCARD"))
            ++count;
    }
    return count;
}

QList<const VCard::Property *> VCard::all(const QString &name) const
{
    QList<const Property *> found;
    for (const Property &property : m_properties) {
        // The pointers point into m_properties and stay valid only while the card is neither
        // changed nor destroyed.
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            found << &property;
    }
    return found;
}

const VCard::Property *VCard::first(const QString &name) const
{
    for (const Property &property : m_properties) {
        if (property.name.compare(name, Qt::CaseInsensitive) == 0)
            return &property;
    }
    return nullptr;
}
