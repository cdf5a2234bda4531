/*
 * Holds a mail message as its raw bytes in m_raw and keeps a GMime parse of them in step. Every
 * load or header edit rewrites m_raw and calls parse, which rebuilds the Parsed tree and refills
 * the subject, date, sender, recipient and body fields. Header lookups and edits work on the raw
 * header block, located by headerEnd, rather than through GMime. Parsed::walk sorts the leaf parts
 * into at most one HTML body, one plain-text body and a list of attachments. The attachment
 * methods address that list by a 1-based index and can write its entries to disk.
 */
#include "MimeMessage.h"

#include "HtmlHelpers.h"
#include "PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gmime/gmime.h>

#include <mutex>

namespace {

void initGMime()
{
    static std::once_flag once;
    // GMime is set up once per process, by whichever thread gets here first.
    std::call_once(once, [] { g_mime_init(); });
}

// Headers are ASCII; a sender that wrote 8-bit bytes there most likely
// meant UTF-8, else a Latin code page.
QString textOf(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 produce replacement characters and are read again as Latin-1,
    // which maps every byte to one character.
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes);
    return text;
}

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QDateTime toQDateTime(GDateTime *when)
{
    if (!when)
        return {};
    const qint64 seconds = g_date_time_to_unix(when);
    // The offset comes in microseconds, so +02:00 is 7200000000 and gives 7200 seconds. The result
    // keeps the sender's offset rather than local time.
    const int offset = int(g_date_time_get_utc_offset(when) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset);
}

// The mailboxes of a list, the members of groups among them.
void addAddresses(InternetAddressList *list, QStringList &addresses)
{
    if (!list)
        return;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        // Groups are expanded recursively in place, so members keep the order the list names them
        // in.
        if (INTERNET_ADDRESS_IS_GROUP(address))
            addAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)),
                         addresses);
        else if (INTERNET_ADDRESS_IS_MAILBOX(address))
            addresses << utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    }
}

InternetAddressMailbox *firstMailbox(InternetAddressList *list)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        // Groups are passed over, not searched, so a From header made only of groups yields no
        // sender.
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            return INTERNET_ADDRESS_MAILBOX(address);
    }
    return nullptr;
}

// The decoded content of a leaf part, or an attached message as it stands.
QByteArray contentOf(GMimeObject *object)
{
    // The memory stream owns its byte array, so the bytes are copied into the QByteArray before
    // the stream is released.
    GMimeStream *stream = g_mime_stream_mem_new();
    if (GMIME_IS_MESSAGE_PART(object)) {
        // An attached message is written out whole, its own headers included.
        if (GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
            g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream);
    } else if (GMIME_IS_PART(object)) {
        // The data wrapper writes the content with its transfer encoding undone, so a Base64 part
        // comes out as its binary bytes.
        if (GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object)))
            g_mime_data_wrapper_write_to_stream(content, stream);
    }
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    const QByteArray data(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(stream);
    return data;
}

bool isBodyCandidate(GMimeObject *object)
{
    if (!GMIME_IS_TEXT_PART(object))
        return false;
    GMimePart *part = GMIME_PART(object);
    // A text part marked as an attachment or carrying a filename stays out of the body and is
    // listed like any other attachment.
    return !g_mime_part_is_attachment(part) && !g_mime_part_get_filename(part);
}

// Calls `visit` with each line of a header block, its line end included,
// until it returns false. No line is copied: a session looks up headers
// of every message it receives.
template<typename Visit> void forEachLine(QByteArrayView block, Visit visit)
{
    for (qsizetype start = 0; start < block.size();) {
        const qsizetype lf = block.indexOf('\n', start);
        // The last line may lack its LF and is still visited.
        const qsizetype next = lf < 0 ? block.size() : lf + 1;
        if (!visit(block.sliced(start, next - start)))
            return;
        start = next;
    }
}

bool isFolded(QByteArrayView line)
{
    return line.startsWith(' ') || line.startsWith('\t');
}

// Whether a line opens the field `wanted` (its name in lower case and ":").
bool opensField(QByteArrayView line, QByteArrayView wanted)
{
    // wanted ends with ':', so 'to:' matches 'To: x' but not 'To-Do:'. A continuation line never
    // opens a field.
    return !isFolded(line) && line.size() >= wanted.size()
           && line.first(wanted.size()).compare(wanted, Qt::CaseInsensitive) == 0;
}

} // namespace

struct MimeMessage::Parsed
{
    // The parser reads the bytes where they lie, and the parts go on
    // pointing into them: a copy would double the memory of a large message.
    // The bytes are held here, unchanged, for as long as the parts live.
    QByteArray source;
    GByteArray *view = nullptr; // over source's data, owning nothing
    GMimeMessage *message = nullptr;
    GMimeTextPart *text = nullptr;
    GMimeTextPart *html = nullptr;
    QList<GMimeObject *> attachments; // owned by the message

    ~Parsed()
    {
        // The message is released first because its parts still point into view's data. Freeing
        // with FALSE releases the GByteArray wrapper but leaves the data, which source owns.
        if (message)
            g_object_unref(message);
        if (view)
            g_byte_array_free(view, FALSE);
    }

    void walk(GMimeObject *object)
    {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            // Multiparts are flattened depth first, so parts keep their document order, and a
            // multipart is never itself an attachment.
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                walk(g_mime_multipart_get_part(multipart, i));
            return;
        }
        if (isBodyCandidate(object)) {
            GMimeTextPart *part = GMIME_TEXT_PART(object);
            GMimeContentType *type = g_mime_object_get_content_type(object);
            // Only the first HTML and the first plain candidate become bodies. A second text part
            // of either kind falls through to the attachments.
            if (!html && g_mime_content_type_is_type(type, "text", "html")) {
                html = part;
                return;
            }
            if (!text && g_mime_content_type_is_type(type, "text", "plain")) {
                text = part;
                return;
            }
        }
        // Everything else lands here: attached messages, non-text leaves and text parts that are
        // attachments.
        attachments << object;
    }
};

MimeMessage::MimeMessage()
{
    initGMime();
}

MimeMessage::~MimeMessage() = default;

void MimeMessage::LoadText(const QByteArray &text)
{
    m_raw = text;
    parse();
}

qint32 MimeMessage::LoadFromFile(const QString &path)
{
    QFile file(path);
    // Returns 1 when the file cannot be opened, leaving the current message as it was, and 0
    // otherwise.
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    LoadText(file.readAll());
    return 0;
}

bool MimeMessage::SaveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_raw);
    return file.commit();
}

void MimeMessage::parse()
{
    // Replacing m_parsed frees the previous GMime tree. Every field is emptied first, so text that
    // GMime cannot parse leaves no stale values.
    m_parsed = std::make_unique<Parsed>();
    m_subject.clear();
    m_date = {};
    m_fromName.clear();
    m_fromAddress.clear();
    m_replyTo.clear();
    m_recipients.clear();
    m_bodyType = 0;
    m_body.clear();
    m_altBody.clear();
    m_charset.clear();

    m_parsed->source = m_raw;
    // Only read, never written: the stream owns neither the array nor its data.
    m_parsed->view = g_byte_array_new_take(
        reinterpret_cast<guint8 *>(const_cast<char *>(m_parsed->source.constData())),
        gsize(m_parsed->source.size()));
    GMimeStream *stream = g_mime_stream_mem_new_with_byte_array(m_parsed->view);
    // The stream must not free the array; Parsed's destructor does that instead.
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    m_parsed->message = g_mime_parser_construct_message(parser, nullptr);
    // The parser and stream are released at once; from here on, the message is what Parsed holds.
    g_object_unref(parser);
    g_object_unref(stream);
    GMimeMessage *message = m_parsed->message;
    if (!message)
        return;

    m_subject = utf8(g_mime_message_get_subject(message));
    m_date = toQDateTime(g_mime_message_get_date(message));
    // Only the first mailbox of From and of Reply-To is kept.
    if (InternetAddressMailbox *from = firstMailbox(g_mime_message_get_from(message))) {
        m_fromName = utf8(internet_address_get_name(INTERNET_ADDRESS(from)));
        m_fromAddress = utf8(internet_address_mailbox_get_addr(from));
    }
    if (InternetAddressMailbox *reply = firstMailbox(g_mime_message_get_reply_to(message)))
        m_replyTo = utf8(internet_address_mailbox_get_addr(reply));
    // To comes before Cc, so Recipient(1) is the first To address when there is one.
    addAddresses(g_mime_message_get_to(message), m_recipients);
    addAddresses(g_mime_message_get_cc(message), m_recipients);

    if (GMimeObject *body = g_mime_message_get_mime_part(message))
        m_parsed->walk(body);
    const auto textOfPart = [](GMimeTextPart *part) {
        // The text comes in a newly allocated buffer, which is freed here after the copy.
        char *text = g_mime_text_part_get_text(part);
        const QString decoded = utf8(text);
        g_free(text);
        return decoded;
    };
    // HTML is preferred as the body, and its charset is the one reported.
    GMimeTextPart *main = m_parsed->html ? m_parsed->html : m_parsed->text;
    if (main) {
        m_body = textOfPart(main);
        m_charset = utf8(g_mime_text_part_get_charset(main));
    }
    if (m_parsed->html) {
        // m_bodyType stays 0 without an HTML part. It is 1 for HTML alone and 2 when a plain-text
        // alternative is also kept in m_altBody.
        m_bodyType = m_parsed->text ? 2 : 1;
        if (m_parsed->text)
            m_altBody = textOfPart(m_parsed->text);
    }
}

qsizetype MimeMessage::headerEnd() const
{
    // The header block ends before the first empty line; a header alone
    // has none. One pass: a message has no "\n\n" in CR LF text, and
    // looking for it read the whole message every time.
    if (m_raw.startsWith("\r\n") || m_raw.startsWith('\n'))
        return 0;
    const qsizetype size = m_raw.size();
    // Each LF is checked for a following LF or, after a CR, a following CR LF. The index returned
    // is the start of the empty line, so 'A: b\r\n\r\nx' gives 6 and the header block keeps its
    // last line break.
    for (qsizetype lf = m_raw.indexOf('\n'); lf >= 0; lf = m_raw.indexOf('\n', lf + 1)) {
        if (lf + 1 < size && m_raw[lf + 1] == '\n')
            return lf + 1;
        if (lf > 0 && m_raw[lf - 1] == '\r' && lf + 2 < size && m_raw[lf + 1] == '\r'
            && m_raw[lf + 2] == '\n')
            return lf + 1;
    }
    // Without an empty line, the whole text counts as header.
    return size;
}

QByteArray MimeMessage::lineBreak() const
{
    const qsizetype lf = m_raw.indexOf('\n');
    // The first line's ending sets the style for inserted lines; text with no LF at all gets CR
    // LF.
    return lf > 0 && m_raw[lf - 1] == '\r' ? "\r\n" : lf >= 0 ? "\n" : "\r\n";
}

void MimeMessage::AddHeader(const QString &name, const QString &value)
{
    // Line breaks in the name or value become spaces, so the new field stays one line and cannot
    // end the header block early.
    const auto oneLine = [](QString text) {
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        return text;
    };
    const QByteArray eol = lineBreak();
    qsizetype end = headerEnd();
    QByteArray line = oneLine(name).toUtf8() + ": " + oneLine(value).toUtf8() + eol;
    // A header alone may lack its last line break.
    if (end > 0 && m_raw[end - 1] != '\n')
        line.prepend(eol);
    // Goes after the existing fields, so 'A: b' with no line break becomes 'A: b\r\nX: y\r\n'.
    m_raw.insert(end, line);
    parse();
}

void MimeMessage::RemoveHeader(const QString &name)
{
    const QByteArray wanted = name.toUtf8().toLower() + ':';
    const qsizetype end = headerEnd();
    QByteArray header;
    header.reserve(end);
    bool dropping = false;
    bool dropped = false;
    forEachLine(QByteArrayView(m_raw).first(end), [&](QByteArrayView line) {
        // dropping is decided only at a field's first line and carries over its folded lines, so a
        // multi-line field goes as a whole. Every occurrence of the name is dropped.
        if (!isFolded(line))
            dropping = opensField(line, wanted);
        if (!dropping)
            header += line;
        dropped = dropped || dropping;
        return true;
    });
    // Parsing again is the dearest step of receiving a message: an absent
    // header leaves the text, and so the parse, as it was.
    if (!dropped)
        return;
    m_raw = header + m_raw.mid(end);
    parse();
}

QString MimeMessage::HeaderValue(const QString &name) const
{
    const QByteArray wanted = name.toUtf8().toLower() + ':';
    QByteArray value;
    bool found = false;
    forEachLine(QByteArrayView(m_raw).first(headerEnd()), [&](QByteArrayView line) {
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Only the first occurrence is read. Its folded lines are joined without their line
        // breaks, leading blanks kept, so 'Subject: a\r\n b' gives 'a b'. Encoded words are
        // returned as written.
        if (found) {
            // The first line that is not a continuation ends the field and stops the walk.
            if (!isFolded(line))
                return false;
            value += line;
        } else if (opensField(line, wanted)) {
            found = true;
            value = line.sliced(wanted.size()).toByteArray();
        }
        return true;
    });
    return textOf(value.trimmed());
}

QString MimeMessage::HeaderText() const
{
    QByteArray header = m_raw.left(headerEnd());
    // Removes the trailing line breaks of the header block, including the one before the empty
    // line.
    while (header.endsWith('\n') || header.endsWith('\r'))
        header.chop(1);
    return textOf(header);
}

QString MimeMessage::Recipient(qint32 i) const
{
    // 1-based over To, then Cc; an index out of range gives an empty string.
    return i >= 1 && i <= m_recipients.size() ? m_recipients[i - 1] : QString();
}

QString MimeMessage::HtmlToText(const QString &html)
{
    return modStringParse::HTMLToText(html);
}

std::optional<QDateTime> MimeMessage::ParseDate(const QString &text)
{
    // Static, so it may run before any constructor has set up GMime.
    initGMime();
    GDateTime *when = g_mime_utils_header_decode_date(text.toUtf8().constData());
    if (!when)
        return std::nullopt;
    const QDateTime date = toQDateTime(when);
    // The QDateTime is made before the GDateTime is released.
    g_date_time_unref(when);
    return date;
}

qint32 MimeMessage::AttachmentCount() const
{
    // 0 before any text has been loaded.
    return m_parsed ? qint32(m_parsed->attachments.size()) : 0;
}

QString MimeMessage::AttachmentName(qint32 i) const
{
    if (i < 1 || i > AttachmentCount())
        return {};
    GMimeObject *object = m_parsed->attachments[i - 1];
    // A leaf part uses GMime's filename lookup. An attached message falls back to the
    // Content-Disposition filename, then to the Content-Type name.
    if (GMIME_IS_PART(object))
        return utf8(g_mime_part_get_filename(GMIME_PART(object)));
    const char *name = g_mime_object_get_content_disposition_parameter(object, "filename");
    return utf8(name ? name : g_mime_object_get_content_type_parameter(object, "name"));
}

QString MimeMessage::AttachmentContentID(qint32 i) const
{
    if (i < 1 || i > AttachmentCount())
        return {};
    return utf8(g_mime_object_get_content_id(m_parsed->attachments[i - 1]));
}

QString MimeMessage::safeName(qint32 i) const
{
    // Expects i between 1 and AttachmentCount, as both callers ensure. The second argument is
    // 'attachment' plus the index, with '.eml' added for an attached message, such as
    // 'attachment3.eml'.
    const bool message = GMIME_IS_MESSAGE_PART(m_parsed->attachments[i - 1]);
    return modUtility::SafeFileName(
        AttachmentName(i),
        QStringLiteral("attachment%1%2").arg(i).arg(message ? QStringLiteral(".eml") : QString()));
}

QString MimeMessage::saveAs(const QString &path, qint32 i) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(contentOf(m_parsed->attachments[i - 1]));
    // Returns the path on success, and an empty string when the file cannot be opened or
    // committed.
    return file.commit() ? path : QString();
}

QString MimeMessage::SaveAttachment(const QString &folder, qint32 i) const
{
    if (i < 1 || i > AttachmentCount())
        return {};
    // An existing file with the same name in the folder is replaced.
    return saveAs(QDir(folder).filePath(safeName(i)), i);
}

QStringList MimeMessage::SaveParts(const QString &folder) const
{
    QStringList saved;
    modUtility::UniqueFileNames names;
    const QDir dir(folder);
    // One UniqueFileNames serves the whole call. The list has one entry per attachment in order,
    // empty where saving failed.
    for (qint32 i = 1; i <= AttachmentCount(); ++i)
        saved << saveAs(dir.filePath(names.take(safeName(i))), i);
    return saved;
}
