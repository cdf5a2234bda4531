#include "MimeComposer.h"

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
constexpr qsizetype kBase64Line = 76;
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

bool hasEightBit(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

bool hasLongLine(const QByteArray &bytes)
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

// The text in the wanted charset when that holds every character of it, else
// in UTF-8.
EncodedText encodedText(const QString &text, const QString &wanted)
{
    bool exact = false;
    if (const std::optional<QByteArray> bytes = Charsets::encode(text, wanted, &exact)) {
        if (exact || isPrintableAscii(text))
            return {wanted, *bytes};
        bool clean = false;
        const std::optional<QString> back = Charsets::decode(*bytes, wanted, &clean);
        if (back && clean && *back == text)
            return {wanted, *bytes};
    }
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

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray encoded = uucode::Base64EncodeBytes(bytes);
    QByteArrayList lines;
    for (qsizetype i = 0; i < encoded.size(); i += kBase64Line)
        lines << encoded.mid(i, kBase64Line);
    return lines.join("\r\n");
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

Part filePart(const MailFile &file, bool inlined)
{
    Part part;
    const QByteArray type =
        file.mimeType.isEmpty() ? "application/octet-stream" : file.mimeType.toLatin1();
    part.headers = "Content-Type: " + type + ";\r\n " + nameParameter("name", file.fileName)
                   + "\r\nContent-Transfer-Encoding: base64\r\n";
    if (inlined)
        part.headers += "Content-ID: <" + file.contentId.toLatin1() + ">\r\n";
    part.headers += QByteArray("Content-Disposition: ") + (inlined ? "inline" : "attachment")
                    + ";\r\n " + nameParameter("filename", file.fileName) + "\r\n";
    part.body = base64Lines(file.bytes);
    return part;
}

Part multipart(const char *subtype, const QList<Part> &parts, const QByteArray &parameters = {})
{
    // Random enough never to occur in the parts; "=_" cannot occur in
    // quoted-printable or Base64 text at all.
    const QByteArray boundary = "=_vv_" + randomHex(16);
    Part whole;
    whole.headers =
        "Content-Type: multipart/" + QByteArray(subtype) + ";\r\n boundary=\"" + boundary + '"';
    if (!parameters.isEmpty())
        whole.headers += ";\r\n " + parameters;
    whole.headers += "\r\n";
    // The CR LF before each delimiter belongs to the delimiter, not to the
    // part, so a part's own last line break survives.
    for (const Part &part : parts) {
        whole.body += "--" + boundary + "\r\n" + part.headers + "\r\n" + part.body + "\r\n";
        whole.eightBit = whole.eightBit || part.eightBit;
    }
    whole.body += "--" + boundary + "--\r\n";
    return whole;
}

Part bodyOf(const MailContent &content, Transport transport)
{
    Part root;
    if (content.bodyFormat == MailContent::Html) {
        const Part html = textPart(content.body, "html", content, transport);
        root = content.altBody.isEmpty()
                   ? html
                   : multipart("alternative",
                               {textPart(content.altBody, "plain", content, transport), html});
    } else {
        root = textPart(content.body, "plain", content, transport);
    }
    if (!content.inlineParts.isEmpty()) {
        const QByteArray rootType = content.bodyFormat != MailContent::Html ? "text/plain"
                                    : content.altBody.isEmpty()             ? "text/html"
                                                                : "multipart/alternative";
        QList<Part> parts{root};
        for (const MailFile &file : content.inlineParts)
            parts << filePart(file, true);
        root = multipart("related", parts, "type=\"" + rootType + '"');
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
    // The header goes out as UTF-8; composed lines are ASCII but for what a
    // caller gave in Latin-1, so they are converted only when they hold such.
    QByteArray header;
    if (content.headerBlock)
        header = cleanBlock(*content.headerBlock).toUtf8();
    else if (header = composedHeader(content, date); hasEightBit(header))
        header = QString::fromLatin1(header).toUtf8();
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

QString newContentId()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("part%1.%2@vevivade")
        .arg(++counter)
        .arg(QString::fromLatin1(randomHex(8)));
}

} // namespace MimeComposer
