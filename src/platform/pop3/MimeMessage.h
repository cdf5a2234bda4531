#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One received message in memory, parsed with GMime. The raw bytes are the
// message: header edits change only the header block, and what is saved is
// what the server sent plus those edits, body bytes untouched. A header
// alone (from TOP) loads as a message without a body.
class MimeMessage
{
public:
    MimeMessage();
    ~MimeMessage();
    MimeMessage(const MimeMessage &) = delete;
    MimeMessage &operator=(const MimeMessage &) = delete;

    void LoadText(const QByteArray &text);
    QByteArray RawText() const { return m_raw; }
    // 0 on success; otherwise the file could not be read.
    qint32 LoadFromFile(const QString &path);
    // Replaces the file whole, or leaves it as it was on failure.
    bool SaveToFile(const QString &path) const;

    // Adds a header line at the end of the header block. Line breaks in the
    // name or the value would start a header of their own, so they become
    // blanks.
    void AddHeader(const QString &name, const QString &value);
    // Removes every field of that name (any case) with its folded lines.
    void RemoveHeader(const QString &name);
    // The first field of that name, unfolded, as it stands (encoded words
    // are not decoded); empty when there is none.
    QString HeaderValue(const QString &name) const;
    // The header block, without the empty line that ends it.
    QString HeaderText() const;

    QString Subject() const { return m_subject; }
    // Invalid when the message has no readable date.
    QDateTime Date() const { return m_date; }
    QString FromName() const { return m_fromName; }
    QString FromAddress() const { return m_fromAddress; }
    QString ReplyTo() const { return m_replyTo; }
    // The To addresses, then the Cc addresses; Recipient counts from 1.
    qint32 RecipientCount() const { return qint32(m_recipients.size()); }
    QString Recipient(qint32 i) const;

    // 0: text in Body; 1: HTML in Body; 2: HTML in Body and its text in AltBody.
    qint32 BodyType() const { return m_bodyType; }
    QString Body() const { return m_body; }
    QString AltBody() const { return m_altBody; }
    // The declared charset of the body's part; empty when none is declared.
    QString Charset() const { return m_charset; }
    static QString HtmlToText(const QString &html);

    // The date of a header date text, or nothing when it cannot be read.
    static std::optional<QDateTime> ParseDate(const QString &text);

    // Every part that is not the body (files, inline pictures, attached
    // messages), counted from 1.
    qint32 AttachmentCount() const;
    // The name as the sender gave it (decoded); may be empty or unsafe.
    QString AttachmentName(qint32 i) const;
    QString AttachmentContentID(qint32 i) const;
    // Saves the decoded part into the folder under a safe form of its name
    // and gives the path, or an empty text on failure.
    QString SaveAttachment(const QString &folder, qint32 i) const;
    // Saves every attachment so; parts of the same name get numbered names.
    // One path for each attachment, in order: an empty text for a part that
    // could not be saved.
    QStringList SaveParts(const QString &folder) const;

private:
    struct Parsed;

    void parse();
    qsizetype headerEnd() const;
    QByteArray lineBreak() const;
    QString safeName(qint32 i) const;
    QString saveAs(const QString &path, qint32 i) const;

    QByteArray m_raw;
    std::unique_ptr<Parsed> m_parsed;
    QString m_subject;
    QDateTime m_date;
    QString m_fromName;
    QString m_fromAddress;
    QString m_replyTo;
    QStringList m_recipients;
    qint32 m_bodyType = 0;
    QString m_body;
    QString m_altBody;
    QString m_charset;
};
