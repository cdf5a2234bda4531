#include "MimeComposer.h"

#include "DataBlock.h"
#include "TextTemplate.h"
#include "clsCodePage.h"
#include "uucode.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>

#include <atomic>

namespace MimeComposer {
namespace {

// SMTP carries lines of at most 998 characters before CR LF (RFC 5321).
constexpr qsizetype kMaxLine = 998;
// Lines holding encoded words may not be longer (RFC 2047).
constexpr qsizetype kFoldWidth = 76;
const QString kFallbackCharset = QStringLiteral("utf-8");

struct Part
{
    QByteArray headers; // its Content-... lines, each ended by CR LF
    QByteArray body;    // exactly the encoded content
    bool eightBit = false;
};

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toHex();
}

// The text without line breaks and the other control characters, which
// have no place in a header line, encoded or not. A tab stays: it is white
// space there.
QString withoutControls(const QString &text)
{
    // The control characters (category Cc) are U+0000-U+001F and U+007F-U+009F.
    const auto isControl = [](QChar c) {
        const char16_t code = c.unicode();
        return (code < 0x20 && code != u'\t') || (code >= 0x7f && code <= 0x9f);
    };
    // Most values hold none, and then share the caller's text.
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString clean = text;
    clean.removeIf(isControl);
    return clean;
}

bool isPrintableAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

bool hasEightBit(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

bool hasLongLine(QByteArrayView bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start > kMaxLine + 1)
            return true;
        start = end + 1;
    }
    return false;
}

struct EncodedText
{
    QString charset;
    QByteArray bytes;
};

// The text in the wanted charset when that holds every character of it.
std::optional<QByteArray> inCharset(const QString &text, const QString &wanted)
{
    bool exact = false;
    if (std::optional<QByteArray> bytes = Charsets::encode(text, wanted, &exact)) {
        if (exact || isPrintableAscii(text))
            return bytes;
        bool clean = false;
        const std::optional<QString> back = Charsets::decode(*bytes, wanted, &clean);
        if (back && clean && *back == text)
            return bytes;
    }
    return std::nullopt;
}

// The text in the wanted charset when that holds every character of it, else
// in UTF-8.
EncodedText encodedText(const QString &text, const QString &wanted)
{
    if (std::optional<QByteArray> bytes = inCharset(text, wanted))
        return {wanted, *std::move(bytes)};
    return {kFallbackCharset, text.toUtf8()};
}

// Header text: as it stands where folding at blanks keeps it within the line
// limit, anything else as encoded words, which break anywhere.
QByteArray headerText(const QString &text, const QString &charset)
{
    const QString clean = withoutControls(text);
    if (uucode::IsPlainHeaderText(clean))
        return clean.toLatin1();
    return uucode::EncodeHeaderWords(clean, encodedText(clean, charset).charset);
}

QByteArray quoted(const QString &text)
{
    QByteArray escaped = text.toLatin1();
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + escaped + '"';
}

// A display name as RFC 5322 wants it: plain, quoted or encoded.
QByteArray phrase(const QString &name, const QString &charset)
{
    const QString clean = withoutControls(name).trimmed();
    if (clean.isEmpty())
        return {};
    if (!uucode::IsPlainHeaderText(clean))
        return headerText(clean, charset);
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    const bool plain =
        std::none_of(clean.begin(), clean.end(), [](QChar c) { return specials.contains(c); });
    return plain ? clean.toLatin1() : quoted(clean);
}

QByteArray mailbox(const MailAddress &address, const QString &charset)
{
    const QByteArray spec = withoutControls(address.address).trimmed().toLatin1();
    const QByteArray name = phrase(address.name, charset);
    return name.isEmpty() ? spec : name + " <" + spec + '>';
}

QByteArray mailboxList(const QList<MailAddress> &addresses, const QString &charset)
{
    QByteArrayList boxes;
    for (const MailAddress &address : addresses)
        boxes << mailbox(address, charset);
    return boxes.join(", ");
}

// Folds each line of a header at blanks so it keeps within the width that
// RFC 2047 sets for lines holding encoded words; the encoder has already
// split long words onto lines of their own.
QByteArray folded(const QByteArray &header)
{
    QByteArrayList lines;
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        qsizetype start = 0;
        while (text.size() - start > kFoldWidth) {
            qsizetype cut = text.lastIndexOf(' ', start + kFoldWidth);
            if (cut <= start)
                cut = text.indexOf(' ', start + kFoldWidth);
            if (cut < 0)
                break;
            lines << text.mid(start, cut - start);
            start = cut; // the blank opens the continuation line
        }
        lines << text.mid(start);
    }
    return lines.join("\r\n");
}

void addHeader(QByteArray &out, const QByteArray &name, const QByteArray &value)
{
    // Most header lines are short and single: they need no folding pass.
    if (name.size() + 2 + value.size() <= kFoldWidth && !value.contains('\n')
        && !value.endsWith('\r')) {
        out += name;
        out += ": ";
        out += value;
    } else {
        out += folded(name + ": " + value);
    }
    out += "\r\n";
}

QByteArray rfc5322Date(const QDateTime &date)
{
    // Messages composed in the same second share the text.
    thread_local QDateTime lastDate;
    thread_local QByteArray lastText;
    if (date == lastDate && date.offsetFromUtc() == lastDate.offsetFromUtc())
        return lastText;
    const int offset = date.offsetFromUtc() / 60;
    const QByteArray zone = (offset < 0 ? "-" : "+")
                            + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0')
                            + QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0');
    lastText =
        QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone;
    lastDate = date;
    return lastText;
}

QByteArray priorityText(int priority)
{
    static const char *const names[] = {"Highest", "High", "Normal", "Low", "Lowest"};
    return QByteArray::number(priority) + " (" + names[priority - 1] + ')';
}

QByteArray messageId(const MailContent &content)
{
    const QString given = withoutControls(content.messageId).trimmed();
    if (!given.isEmpty())
        return given.toLatin1();
    QString domain = content.from.address.section(QLatin1Char('@'), 1);
    if (domain.isEmpty() || !isPrintableAscii(domain))
        domain = QStringLiteral("vevivade.invalid");
    return '<' + randomHex(16) + '@' + domain.toLatin1() + '>';
}

// A header block written by a caller, made safe to send: CR LF line ends and
// no empty line, which would end the header early.
QString cleanBlock(const QString &block)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = block.split(lineEnd);
    lines.removeIf([](const QString &line) { return line.trimmed().isEmpty(); });
    return lines.isEmpty() ? QString() : lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

// Where the text first ends a line otherwise than by CR LF, or its size.
// (Found by the string's own fast search: a body of megabytes is looked at
// for every message.)
qsizetype firstBareLineEnd(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype first = size;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (at == 0 || text[at - 1] != u'\r') {
            first = at;
            break;
        }
    }
    for (qsizetype at = text.indexOf(u'\r'); at >= 0 && at < first;
         at = text.indexOf(u'\r', at + 1)) {
        if (at + 1 == size || text[at + 1] != u'\n')
            return at;
    }
    return first;
}

// The text with every line ended by CR LF.
QString withCrLf(const QString &text)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    const qsizetype first = firstBareLineEnd(text);
    if (first >= size)
        return text; // the common case: nothing to change
    QString out;
    out.reserve(size + size / 16 + 2);
    out.append(chars, first);
    for (qsizetype i = first; i < size; ++i) {
        if (chars[i] == u'\r' || chars[i] == u'\n') {
            out.append(QLatin1String("\r\n"));
            if (chars[i] == u'\r' && i + 1 < size && chars[i + 1] == u'\n')
                ++i;
        } else {
            out.append(chars[i]);
        }
    }
    return out;
}

Part textPart(const QString &text, const char *subtype, const MailContent &content,
              Transport transport)
{
    const auto [charset, bytes] = encodedText(withCrLf(text), content.charset);
    int encoding = content.transferEncoding;
    // 7bit and 8bit promise what the bytes must keep; where they do not (or
    // the server would not keep them), quoted-printable carries the text
    // unharmed.
    const bool unencoded = encoding == MailContent::SevenBit || encoding == MailContent::EightBit;
    const bool eightBitGoes = encoding == MailContent::EightBit && transport == Transport::EightBit;
    if (unencoded && (hasLongLine(bytes) || (hasEightBit(bytes) && !eightBitGoes)))
        encoding = MailContent::QuotedPrintable;

    Part part;
    part.headers = "Content-Type: text/" + QByteArray(subtype) + "; charset=\"" + charset.toLatin1()
                   + "\"\r\n";
    switch (encoding) {
    case MailContent::Base64:
        part.headers += "Content-Transfer-Encoding: base64\r\n";
        part.body = base64Lines(bytes);
        break;
    case MailContent::QuotedPrintable:
        part.headers += "Content-Transfer-Encoding: quoted-printable\r\n";
        part.body = uucode::QuotedPrintableEncodeBytes(bytes);
        break;
    case MailContent::EightBit:
        part.headers += "Content-Transfer-Encoding: 8bit\r\n";
        part.body = bytes;
        part.eightBit = hasEightBit(bytes);
        break;
    default:
        part.headers += "Content-Transfer-Encoding: 7bit\r\n";
        part.body = bytes;
        break;
    }
    return part;
}

// The name parameters of a file part: a plain quoted name, or for other
// characters encoded words in "name" (read by most programs) and the RFC 2231
// form in "filename*".
QByteArray nameParameter(const char *attribute, const QString &fileName)
{
    QString clean = fileName;
    clean.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (isPrintableAscii(clean))
        return QByteArray(attribute) + '=' + quoted(clean);
    if (qstrcmp(attribute, "filename") == 0)
        return "filename*=utf-8''" + QUrl::toPercentEncoding(clean);
    return QByteArray(attribute) + "=\"" + uucode::EncodeHeaderWords(clean, kFallbackCharset) + '"';
}

QByteArray fileHeaders(const MailFile &file, bool inlined)
{
    const QByteArray type =
        file.mimeType.isEmpty() ? "application/octet-stream" : file.mimeType.toLatin1();
    QByteArray headers = "Content-Type: " + type + ";\r\n " + nameParameter("name", file.fileName)
                         + "\r\nContent-Transfer-Encoding: base64\r\n";
    if (inlined)
        headers += "Content-ID: <" + file.contentId.toLatin1() + ">\r\n";
    headers += QByteArray("Content-Disposition: ") + (inlined ? "inline" : "attachment") + ";\r\n "
               + nameParameter("filename", file.fileName) + "\r\n";
    return headers;
}

// The file's bytes in Base64 lines, as worked out when it was read.
QByteArray fileLines(const MailFile &file)
{
    return file.base64Lines.isEmpty() ? base64Lines(file.bytes) : file.base64Lines;
}

Part filePart(const MailFile &file, bool inlined)
{
    Part part;
    part.headers = fileHeaders(file, inlined);
    part.body = fileLines(file);
    return part;
}

QByteArray newBoundary()
{
    // Random enough never to occur in the parts; "=_" cannot occur in
    // quoted-printable or Base64 text at all.
    return "=_vv_" + randomHex(16);
}

QByteArray multipartHeaders(const char *subtype, const QByteArray &boundary,
                            const QByteArray &parameters)
{
    QByteArray headers =
        "Content-Type: multipart/" + QByteArray(subtype) + ";\r\n boundary=\"" + boundary + '"';
    if (!parameters.isEmpty())
        headers += ";\r\n " + parameters;
    return headers + "\r\n";
}

Part multipart(const char *subtype, const QList<Part> &parts, const QByteArray &parameters = {})
{
    const QByteArray boundary = newBoundary();
    Part whole;
    whole.headers = multipartHeaders(subtype, boundary, parameters);
    // The CR LF before each delimiter belongs to the delimiter, not to the
    // part, so a part's own last line break survives.
    for (const Part &part : parts) {
        whole.body += "--" + boundary + "\r\n" + part.headers + "\r\n" + part.body + "\r\n";
        whole.eightBit = whole.eightBit || part.eightBit;
    }
    whole.body += "--" + boundary + "--\r\n";
    return whole;
}

// The type parameter of multipart/related: the type of its root part.
QByteArray relatedType(const MailContent &content, const QString &altBody)
{
    const QByteArray rootType = content.bodyFormat != MailContent::Html ? "text/plain"
                                : altBody.isEmpty()                     ? "text/html"
                                                                        : "multipart/alternative";
    return "type=\"" + rootType + '"';
}

Part bodyOf(const MailContent &content, Transport transport)
{
    const QString body = content.bodyText();
    const QString altBody = content.altBodyText();
    Part root;
    if (content.bodyFormat == MailContent::Html) {
        const Part html = textPart(body, "html", content, transport);
        root =
            altBody.isEmpty()
                ? html
                : multipart("alternative", {textPart(altBody, "plain", content, transport), html});
    } else {
        root = textPart(body, "plain", content, transport);
    }
    if (!content.inlineParts.isEmpty()) {
        QList<Part> parts{root};
        for (const MailFile &file : content.inlineParts)
            parts << filePart(file, true);
        root = multipart("related", parts, relatedType(content, altBody));
    }
    if (!content.attachments.isEmpty()) {
        QList<Part> parts{root};
        for (const MailFile &file : content.attachments)
            parts << filePart(file, false);
        root = multipart("mixed", parts);
    }
    return root;
}

// The composed header lines, one byte a character.
QByteArray composedHeader(const MailContent &content, const QDateTime &date)
{
    const QString &charset = content.charset;
    QByteArray out;
    addHeader(out, "Date", rfc5322Date(date));
    addHeader(out, "From", mailbox(content.from, charset));
    if (!content.to.isEmpty())
        addHeader(out, "To", mailboxList(content.to, charset));
    if (!content.cc.isEmpty())
        addHeader(out, "Cc", mailboxList(content.cc, charset));
    if (!content.replyTo.isEmpty())
        addHeader(out, "Reply-To", withoutControls(content.replyTo).toLatin1());
    addHeader(out, "Subject", headerText(content.subject, charset));
    addHeader(out, "Message-ID", messageId(content));
    if (!content.xMailer.isEmpty())
        addHeader(out, "X-Mailer", headerText(content.xMailer, charset));
    if (content.priority >= 1 && content.priority <= 5)
        addHeader(out, "X-Priority", priorityText(content.priority));
    for (const auto &[name, value] : content.headers)
        addHeader(out, name.toLatin1(), headerText(value, charset));
    return out;
}

// The message's header lines as they go out.
QByteArray messageHeader(const MailContent &content, const QDateTime &date)
{
    // The header goes out as UTF-8; composed lines are ASCII but for what a
    // caller gave in Latin-1, so they are converted only when they hold such.
    if (content.headerBlock)
        return cleanBlock(*content.headerBlock).toUtf8();
    QByteArray header = composedHeader(content, date);
    return hasEightBit(header) ? QString::fromLatin1(header).toUtf8() : header;
}

// --- Composing in one pass: the parts are written straight into the bytes
// that go on the wire, as the parts above would make them. ---

// The key of the UTF-8 form that texts fall back to.
const QString kFallbackKey = QStringLiteral("\x01utf-8");

// Charsets that keep no state from one character to the next: a text
// written in one piece by piece is the text written whole.
bool writesPieceByPiece(const QString &charset)
{
    static const QStringList stateless = {
        QStringLiteral("utf-8"),  QStringLiteral("us-ascii"),  QStringLiteral("big5"),
        QStringLiteral("gb2312"), QStringLiteral("gbk"),       QStringLiteral("gb18030"),
        QStringLiteral("euc-jp"), QStringLiteral("shift_jis"), QStringLiteral("euc-kr"),
        QStringLiteral("koi8-r"), QStringLiteral("koi8-u"),
    };
    const QString name = charset.trimmed();
    return name.startsWith(QLatin1String("iso-8859-"), Qt::CaseInsensitive)
           || name.startsWith(QLatin1String("windows-125"), Qt::CaseInsensitive)
           || stateless.contains(name, Qt::CaseInsensitive);
}

// What the 7bit and 8bit encodings must know of a text's bytes.
struct LineFacts
{
    qsizetype firstLine = 0; // bytes before the first LF, or all
    qsizetype lastLine = 0;  // bytes after the last LF
    bool lineEnd = false;    // holds an LF
    bool longLine = false;   // a line between two of its LFs is too long
    bool eightBit = false;

    explicit LineFacts(QByteArrayView bytes)
        : eightBit(std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; }))
    {
        const qsizetype first = bytes.indexOf('\n');
        lineEnd = first >= 0;
        firstLine = lineEnd ? first : bytes.size();
        if (!lineEnd)
            return;
        const qsizetype last = bytes.lastIndexOf('\n');
        lastLine = bytes.size() - last - 1;
        longLine = hasLongLine(bytes.sliced(first + 1, last - first));
    }
};

// The pieces of a template in a charset, or in UTF-8 for the fallback key.
std::shared_ptr<const TextTemplate::Encoded> encodedPieces(const TextTemplate &text,
                                                           const QString &key)
{
    auto encoded = std::make_shared<TextTemplate::Encoded>();
    encoded->charset = key;
    encoded->fits = key == kFallbackKey || Charsets::isKnown(key);
    for (const TextTemplate::Piece &piece : text.pieces()) {
        QByteArray bytes;
        if (piece.slot < 0) {
            const QString lines = withCrLf(piece.text);
            if (key == kFallbackKey) {
                bytes = lines.toUtf8();
            } else if (std::optional<QByteArray> fitted = inCharset(lines, key)) {
                bytes = *std::move(fitted);
            } else {
                encoded->fits = false;
            }
        }
        encoded->size += bytes.size();
        encoded->bytes << bytes;
    }
    encoded->views.reserve(encoded->bytes.size());
    for (const QByteArray &bytes : std::as_const(encoded->bytes))
        encoded->views << QByteArrayView(bytes);
    return encoded;
}

// One message's text part, planned: its charset, its encoding and its bytes
// as pieces.
struct TextPlan
{
    QString charset;
    int encoding = MailContent::QuotedPrintable;
    bool eightBit = false;
    // Not made for quoted-printable, which writes the pieces' escaped form.
    QList<QByteArrayView> pieces;
    std::shared_ptr<const TextTemplate::Encoded> literals;
    QList<QByteArray> values; // the message's values, by slot
    qsizetype size = 0;       // of all the pieces' bytes
};

// Where a text filled piece by piece would differ from the text filled
// whole: a CR LF or a surrogate pair split between two pieces.
bool splitsAPair(const TextTemplate &text, const QStringList &values)
{
    // A template has many pieces and a message few values: only where some
    // edge could pair are the pieces walked.
    if (!text.hasPairEdges()
        && std::none_of(values.begin(), values.end(),
                        [](const QString &value) { return TextTemplate::hasPairEdges(value); }))
        return false;
    QChar last;
    for (const TextTemplate::Piece &piece : text.pieces()) {
        const QStringView part = piece.slot < 0               ? QStringView(piece.text)
                                 : piece.slot < values.size() ? QStringView(values.at(piece.slot))
                                                              : QStringView();
        if (part.isEmpty())
            continue;
        const QChar first = part.front();
        if ((last == u'\r' && first == u'\n') || (last.isHighSurrogate() && first.isLowSurrogate()))
            return true;
        last = part.back();
    }
    return false;
}

// The plan of a text filled with the values, or nothing when it must be
// written whole.
std::optional<TextPlan> planText(const TextTemplate &text, const QStringList &values,
                                 const MailContent &content, Transport transport)
{
    if (!writesPieceByPiece(content.charset) || splitsAPair(text, values))
        return std::nullopt;
    TextPlan plan;
    const auto encodeIn = [&](const QString &key) {
        plan.literals = text.encoded(key, [&] { return encodedPieces(text, key); });
        bool fits = plan.literals->fits;
        plan.values = QList<QByteArray>(text.valueCount());
        for (qsizetype slot = 0; slot < text.valueCount(); ++slot) {
            if (text.slotUses().at(slot) == 0)
                continue;
            const QString lines = withCrLf(values.value(slot));
            if (key == kFallbackKey) {
                plan.values[slot] = lines.toUtf8();
            } else if (std::optional<QByteArray> fitted = inCharset(lines, key)) {
                plan.values[slot] = *std::move(fitted);
            } else {
                fits = false;
            }
        }
        return fits;
    };
    plan.charset = content.charset;
    if (!encodeIn(content.charset)) {
        plan.charset = kFallbackCharset;
        encodeIn(kFallbackKey);
    }
    plan.size = plan.literals->size;
    for (qsizetype slot = 0; slot < plan.values.size(); ++slot)
        plan.size += text.slotUses().at(slot) * plan.values.at(slot).size();
    plan.encoding = content.transferEncoding;
    if (plan.encoding != MailContent::QuotedPrintable) {
        // The literal pieces' views, copied in one block, with each slot's
        // value put in: a template of many pieces is not walked piece by piece.
        plan.pieces = plan.literals->views;
        QByteArrayView *pieces = plan.pieces.data();
        for (const TextTemplate::SlotPlace &place : text.slotPlaces())
            pieces[place.piece] = plan.values.at(place.slot);
    }

    // 7bit and 8bit promise what the bytes must keep; where they do not (or
    // the server would not keep them), quoted-printable carries the text
    // unharmed (as textPart decides).
    const bool unencoded =
        plan.encoding == MailContent::SevenBit || plan.encoding == MailContent::EightBit;
    if (unencoded) {
        qsizetype line = 0;
        bool longLine = false;
        for (const QByteArrayView piece : std::as_const(plan.pieces)) {
            const LineFacts facts(piece);
            plan.eightBit = plan.eightBit || facts.eightBit;
            if (!facts.lineEnd) {
                line += piece.size();
                continue;
            }
            longLine = longLine || facts.longLine || line + facts.firstLine > kMaxLine + 1;
            line = facts.lastLine;
        }
        longLine = longLine || line > kMaxLine + 1;
        const bool eightBitGoes =
            plan.encoding == MailContent::EightBit && transport == Transport::EightBit;
        if (longLine || (plan.eightBit && !eightBitGoes))
            plan.encoding = MailContent::QuotedPrintable;
    }
    plan.eightBit = plan.encoding == MailContent::EightBit && plan.eightBit;
    return plan;
}

// Writes a planned text in quoted-printable: the literal pieces escaped once
// for every message, the message's values escaped here, and both cut into
// lines as the message's values place them.
void writeQuotedPrintable(DataWriter &out, const TextTemplate &text, const TextPlan &plan)
{
    const EscapedTexts &literals = plan.literals->quotedPrintable();
    EscapedTexts values;
    qsizetype valueBytes = 0;
    for (const QByteArray &value : plan.values)
        valueBytes += value.size();
    values.reserve(plan.values.size(), valueBytes);
    qsizetype bytes = literals.size();
    for (qsizetype slot = 0; slot < plan.values.size(); ++slot) {
        values.append(plan.values.at(slot));
        bytes += text.slotUses().at(slot) * values.at(slot).size();
    }
    // A soft break takes three bytes every 73.
    out.reserve(bytes + bytes / 24 + 16);
    const TextTemplate::Piece *const pieces = text.pieces().constData();
    out.appendQuotedPrintable(text.pieces().size(), [&](qsizetype i) {
        const qsizetype slot = pieces[i].slot;
        return slot < 0 ? literals.at(i) : values.at(slot);
    });
}

// Writes one text part (its header lines, an empty line and its content).
void writeTextPart(DataWriter &out, const TextTemplate &text, const QStringList &values,
                   const char *subtype, const MailContent &content, Transport transport,
                   bool &eightBit)
{
    const std::optional<TextPlan> plan = planText(text, values, content, transport);
    if (!plan) {
        const Part part = textPart(text.filled(values), subtype, content, transport);
        out.appendLines(QByteArray(part.headers + "\r\n"));
        out.appendLines(part.body);
        eightBit = eightBit || part.eightBit;
        return;
    }
    const qsizetype bytes = plan->size;

    QByteArray headers = "Content-Type: text/" + QByteArray(subtype) + "; charset=\""
                         + plan->charset.toLatin1() + "\"\r\nContent-Transfer-Encoding: ";
    switch (plan->encoding) {
    case MailContent::Base64:
        out.appendLines(QByteArray(headers + "base64\r\n\r\n"));
        out.reserve(bytes / 3 * 4 + bytes / 28 + 8);
        out.appendBase64(plan->pieces);
        break;
    case MailContent::QuotedPrintable:
        out.appendLines(QByteArray(headers + "quoted-printable\r\n\r\n"));
        writeQuotedPrintable(out, text, *plan);
        break;
    default:
        out.appendLines(QByteArray(
            headers + (plan->encoding == MailContent::EightBit ? "8bit" : "7bit") + "\r\n\r\n"));
        out.reserve(bytes + bytes / 64 + 8);
        out.appendLines(plan->pieces);
        break;
    }
    eightBit = eightBit || plan->eightBit;
}

// The same for a message's text: a template shared by the job's messages
// (whose part, when it has no slots, is written once for all of them), or a
// text of the message's own.
void writeText(DataWriter &out, const std::shared_ptr<const TextTemplate> &shared,
               const QString &own, const char *subtype, const MailContent &content,
               Transport transport, bool &eightBit)
{
    if (!shared) {
        const TextTemplate text(own);
        writeTextPart(out, text, {}, subtype, content, transport, eightBit);
        return;
    }
    if (shared->hasSlots()) {
        writeTextPart(out, *shared, content.fieldValues, subtype, content, transport, eightBit);
        return;
    }
    const QByteArray key = content.charset.toUtf8() + '/' + subtype + '/'
                           + QByteArray::number(content.transferEncoding) + '/'
                           + QByteArray::number(int(transport));
    const std::shared_ptr<const TextTemplate::Part> part = shared->part(key, [&] {
        DataWriter alone;
        auto made = std::make_shared<TextTemplate::Part>();
        writeTextPart(alone, *shared, {}, subtype, content, transport, made->eightBit);
        made->size = alone.messageSize();
        made->bytes = alone.take();
        return made;
    });
    out.appendDataForm(part->bytes, part->size);
    eightBit = eightBit || part->eightBit;
}

// Writes a multipart entity: its header lines, an empty line, and each part
// that writeParts writes through the function it is given, between the
// boundary's delimiters.
template<typename WriteParts>
void writeMultipart(DataWriter &out, const char *subtype, const QByteArray &parameters,
                    const WriteParts &writeParts)
{
    const QByteArray boundary = newBoundary();
    out.appendLines(QByteArray(multipartHeaders(subtype, boundary, parameters) + "\r\n"));
    const QByteArray delimiter = "--" + boundary + "\r\n";
    writeParts([&](const auto &writePart) {
        out.appendLines(delimiter);
        writePart();
        out.appendLines("\r\n");
    });
    out.appendLines(QByteArray("--" + boundary + "--\r\n"));
}

void writeFilePart(DataWriter &out, const MailFile &file, bool inlined)
{
    out.appendLines(QByteArray(fileHeaders(file, inlined) + "\r\n"));
    // Base64 lines start with no dot: they are in DATA's form as they stand.
    const QByteArray lines = fileLines(file);
    out.appendDataForm(lines, lines.size());
}

// Writes the body as bodyOf makes it: text, or alternative text and HTML,
// inside related with inline files, inside mixed with attachments.
void writeBody(DataWriter &out, const MailContent &content, Transport transport, bool &eightBit)
{
    const auto text = [&](bool alternative, const char *subtype) {
        if (alternative)
            writeText(out, content.altBodyTemplate, content.altBody, subtype, content, transport,
                      eightBit);
        else
            writeText(out, content.bodyTemplate, content.body, subtype, content, transport,
                      eightBit);
    };
    const bool html = content.bodyFormat == MailContent::Html;
    const QString altBody = html ? content.altBodyText() : QString();
    const auto root = [&] {
        if (!html)
            return text(false, "plain");
        if (altBody.isEmpty())
            return text(false, "html");
        writeMultipart(out, "alternative", {}, [&](const auto &part) {
            part([&] { text(true, "plain"); });
            part([&] { text(false, "html"); });
        });
    };
    const auto related = [&] {
        if (content.inlineParts.isEmpty())
            return root();
        writeMultipart(out, "related", relatedType(content, altBody), [&](const auto &part) {
            part(root);
            for (const MailFile &file : content.inlineParts)
                part([&] { writeFilePart(out, file, true); });
        });
    };
    if (content.attachments.isEmpty())
        return related();
    writeMultipart(out, "mixed", {}, [&](const auto &part) {
        part(related);
        for (const MailFile &file : content.attachments)
            part([&] { writeFilePart(out, file, false); });
    });
}

} // namespace

QString headerBlock(const MailContent &content, const QDateTime &date)
{
    if (content.headerBlock)
        return cleanBlock(*content.headerBlock);
    return QString::fromLatin1(composedHeader(content, date));
}

Message compose(const MailContent &content, const QDateTime &date, Transport transport)
{
    const Part body = bodyOf(content, transport);
    const QByteArray header = messageHeader(content, date);
    Message message;
    message.bytes.reserve(header.size() + body.headers.size() + body.body.size() + 32);
    message.bytes += header;
    message.bytes += "MIME-Version: 1.0\r\n";
    message.bytes += body.headers;
    message.bytes += "\r\n";
    message.bytes += body.body;
    message.eightBit = body.eightBit || hasEightBit(header);
    return message;
}

DataMessage composeForData(const MailContent &content, const QDateTime &date, Transport transport)
{
    const QByteArray header = messageHeader(content, date);
    DataWriter out(header.size() + 1024);
    out.appendText(header);
    out.appendLines("MIME-Version: 1.0\r\n");
    DataMessage message;
    message.eightBit = hasEightBit(header);
    writeBody(out, content, transport, message.eightBit);
    message.bytes = out.finish();
    message.size = out.messageSize();
    return message;
}

QByteArray base64Lines(QByteArrayView bytes)
{
    // Encoded straight into its lines: a large file is not held a second
    // time as one long line and a list of short ones.
    DataWriter lines;
    lines.appendBase64({bytes});
    return lines.take();
}

QString newContentId()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("part%1.%2@vevivade")
        .arg(++counter)
        .arg(QString::fromLatin1(randomHex(8)));
}

} // namespace MimeComposer
