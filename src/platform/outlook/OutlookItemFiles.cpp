/*
 * Turns one file of a folder into Outlook-style items, choosing the kind from the file's suffix.
 * Read passes ".eml" files through GMime to get a MailItem with its sender and its To and Cc
 * recipients, and splits ".vcf" files into one ContactItem per card. Every other kind becomes an
 * item known only by its type name, made without opening the file. Count gives at least 1 for
 * every file and reads only vCard files, counting their cards.
 */
#include "OutlookItems.h"

#include <QFile>
#include <QFileInfo>

#include <gmime/gmime.h>

#include <mutex>

namespace {

void initGMime()
{
    static std::once_flag once;
    // GMime is set up once per process, however many threads reach ReadMail.
    std::call_once(once, [] { g_mime_init(); });
}

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The mailboxes of a list, the members of groups among them.
void addRecipients(InternetAddressList *list, qint32 type, QList<OutlookRecipient> &recipients)
{
    if (!list)
        return;
    // The members of a group are added flat, with the group's type. Address kinds that are neither
    // group nor mailbox are skipped.
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            addRecipients(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), type,
                          recipients);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
            const QString mailbox =
                utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
            QString name = utf8(internet_address_get_name(address)).trimmed();
            // A mailbox without a display name uses its address as the name.
            recipients << OutlookRecipient{type, name.isEmpty() ? mailbox : name, mailbox};
        }
    }
}

QByteArray readAll(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The error carries the path and Qt's reason, and an empty array is returned; the caller
        // detects failure only through the error.
        error = path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    return file.readAll();
}

bool isVCardFile(const QString &fileName)
{
    // The suffix is matched without regard to case, as in TypeNameOf.
    return fileName.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive);
}

// A mail file's sender and recipients; nothing when GMime finds no message.
std::optional<MailItem> ReadMail(const QByteArray &bytes)
{
    initGMime();
    GMimeStream *stream =
        g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    // With nullptr GMime uses its default parser options. A null message means the bytes held no
    // message, and Read reports that as an error.
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;

    MailItem mail;
    QList<OutlookRecipient> senders;
    // The From list is read only for its first mailbox, which gives the sender name: its display
    // name, or its address when it has none.
    addRecipients(g_mime_message_get_from(message), 0, senders);
    if (!senders.isEmpty())
        mail.SenderName = senders.first().Name;
    // To recipients come first with type 1, then Cc recipients with type 2.
    addRecipients(g_mime_message_get_to(message), 1, mail.Recipients);
    addRecipients(g_mime_message_get_cc(message), 2, mail.Recipients);
    g_object_unref(message);
    return mail;
}

} // namespace

namespace OutlookItemFiles {

QString TypeNameOf(const QString &fileName)
{
    // The suffix is what follows the last dot, in lower case, so "NOTE.EML" is a MailItem and
    // "a.tar.vcf" is a ContactItem.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("eml"))
        return QStringLiteral("MailItem");
    if (suffix == QLatin1String("vcf"))
        return QStringLiteral("ContactItem");
    if (suffix == QLatin1String("ics") || suffix == QLatin1String("vcs"))
        return QStringLiteral("AppointmentItem");
    return QStringLiteral("DocumentItem");
}

std::optional<QList<OutlookItemPtr>> Read(const QString &path, QString &error)
{
    const QString typeName = TypeNameOf(path);
    // These kinds are made without opening the file, so a missing or unreadable file still gives
    // one item.
    if (typeName == QLatin1String("DocumentItem") || typeName == QLatin1String("AppointmentItem"))
        return QList<OutlookItemPtr>{std::make_shared<OtherItem>(typeName)};

    // The error is cleared first because readAll reports failure only by setting it.
    error.clear();
    const QByteArray bytes = readAll(path, error);
    if (!error.isEmpty())
        return std::nullopt;
    if (typeName == QLatin1String("MailItem")) {
        std::optional<MailItem> mail = ReadMail(bytes);
        if (!mail) {
            error = path + QStringLiteral(": not a mail message");
            return std::nullopt;
        }
        return QList<OutlookItemPtr>{std::make_shared<MailItem>(std::move(*mail))};
    }
    QList<OutlookItemPtr> contacts;
    for (VCard &card : VCard::parse(bytes))
        contacts << std::make_shared<ContactItem>(std::move(card));
    if (contacts.isEmpty())
        contacts << std::make_shared<ContactItem>();
    return contacts;
}

qsizetype Count(const QString &path)
{
    // This gives 1 for a file that is not a vCard, and also for a vCard file that cannot be
    // opened, even though Read fails on that file.
    if (!isVCardFile(path))
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    return qMax<qsizetype>(1, VCard::countCards(file.readAll()));
}

} // namespace OutlookItemFiles
