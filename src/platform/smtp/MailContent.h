#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TextTemplate;

// What one message says, as the mail object was filled: a plain value that a
// worker thread can turn into MIME text on its own.
struct MailAddress
{
    QString name;
    QString address;
};

// A file carried in the message: an inline part (with its content id) or an
// attachment. The bytes are read when the file is added.
struct MailFile
{
    QString fileName; // the name without its folder
    QString mimeType;
    QByteArray bytes;
    QString contentId; // inline parts only
    // The bytes in Base64 lines as a message carries them, worked out once
    // for every message that carries the file; empty when not worked out.
    QByteArray base64Lines;
};

struct MailContent
{
    enum TransferEncoding { SevenBit = 1, EightBit = 2, QuotedPrintable = 3, Base64 = 4 };
    enum BodyFormat { PlainText = 0, Html = 1 };

    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString replyTo;
    QString subject;
    QString charset = QStringLiteral("utf-8");
    int transferEncoding = QuotedPrintable;
    int bodyFormat = PlainText;
    QString body;
    QString altBody; // the plain-text alternative of an HTML body
    // A body (or alternative) that the job's messages share, filled with
    // fieldValues: set, it stands in place of body (or altBody).
    std::shared_ptr<const TextTemplate> bodyTemplate;
    std::shared_ptr<const TextTemplate> altBodyTemplate;
    QStringList fieldValues;
    QList<MailFile> inlineParts;
    QList<MailFile> attachments;
    QString messageId;
    int priority = 0; // 1 (highest) to 5 (lowest); 0 sets none
    QString xMailer;
    QList<std::pair<QString, QString>> headers;
    // Header lines written by the caller in place of the composed ones.
    std::optional<QString> headerBlock;

    QStringList recipientAddresses() const;
    // The texts as the message says them.
    QString bodyText() const;
    QString altBodyText() const;
};
