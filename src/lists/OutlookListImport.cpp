/*
 * Writes a mailing list file from an Outlook folder, either one record per contact with the chosen
 * fields, or name and address records gathered from each mail item's sender and recipients. Both
 * copies open a MailingListWriter on the target, write the header, and walk the folder's items
 * with GetFirst and GetNext, reporting progress for every item whatever its type. Item errors from
 * the walk are checked before commit, so a failed walk returns false without committing. MailBlock
 * gathers one message's records so that an address seen as both sender and recipient is written
 * once.
 */
#include "OutlookListImport.h"

#include "AddressCheck.h"
#include "ListImportLines.h"
#include "MailingListFile.h"
#include "clsOutLookIO.h"

#include <QSet>

namespace OutlookListImport {

namespace {

// The records of one mail item, each address once.
class MailBlock
{
public:
    void add(const QString &name, const QString &address)
    {
        if (address.isEmpty() || !modUtility::IsValidEmailAddress(address))
            return;
        const QString key = address.toCaseFolded();
        if (m_addresses.contains(key))
            return;
        m_addresses.insert(key);
        m_lines << ListImportLines::CleanValue(name) + QLatin1Char(',')
                       + ListImportLines::CleanValue(address);
    }
    const QStringList &lines() const { return m_lines; }

private:
    QSet<QString> m_addresses;
    QStringList m_lines;
};

void addRecipients(MailBlock &block, const MailItem &mail, qint32 type, const clsOutLookIO &outlook)
{
    for (const OutlookRecipient &recipient : mail.Recipients) {
        if (recipient.Type != type)
            continue;
        const qsizetype at = recipient.Name.indexOf(QLatin1Char('@'));
        const QString name = at < 0 ? recipient.Name : recipient.Name.left(at);
        // When the stored address is not valid, the address is looked up by name through
        // clsOutLookIO instead. An empty or invalid result is then dropped by add.
        const QString address = modUtility::IsValidEmailAddress(recipient.Address)
                                    ? recipient.Address
                                    : outlook.GetAddressByName(recipient.Name);
        block.add(name, address);
    }
}

} // namespace

QString ContactValue(const ContactItem &contact, const QString &field)
{
    if (field == QLatin1String("Gender")) {
        // A Gender value other than 1 or 2, including one that does not convert to a number, reads
        // Unspecified.
        switch (contact.Property(field).toInt()) {
        case 1:
            return QStringLiteral("Female");
        case 2:
            return QStringLiteral("Male");
        default:
            return QStringLiteral("Unspecified");
        }
    }
    return clsOutLookIO::FieldText(contact, field);
}

bool CopyContacts(const OutlookFolder &folder, const QStringList &names, const QStringList &fields,
                  const QString &target, const Progress &progress, QString &error)
{
    MailingListWriter writer;
    if (!writer.open(target) || !writer.writeLine(ListImportLines::HeaderLine(names))) {
        error = writer.errorString();
        return false;
    }
    OutlookItems items = folder.Items();
    const qint32 count = items.Count();
    qint32 position = 0;
    QStringList values;
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
        // Position counts every item, contact or not, so it reaches count even when some items are
        // skipped.
        progress(++position, count);
        if (item->TypeName() != QLatin1String("ContactItem"))
            continue;
        const auto &contact = static_cast<const ContactItem &>(*item);
        values.clear();
        for (const QString &field : fields) {
            // A field not among the contact column choices adds no value, so that record has fewer
            // values than the header has names.
            if (clsOutLookIO::ContactColumnChoices().contains(field))
                values << ListImportLines::CleanValue(ContactValue(contact, field));
        }
        // The first failed write ends the walk; the item error check and commit then decide the
        // result.
        if (!writer.writeLine(ListImportLines::RecordLine(values)))
            break;
    }
    if (!items.LastError().isEmpty()) {
        error = items.LastError();
        return false;
    }
    return writer.commit(&error);
}

bool CopyMail(const OutlookFolder &folder, const clsOutLookIO &outlook, MailSources sources,
              const QString &target, const Progress &progress, QString &error)
{
    MailingListWriter writer;
    if (!writer.open(target) || !writer.writeLine(QStringLiteral("[Name],[Email]"))
        || !writer.writeLine(QString())) {
        error = writer.errorString();
        return false;
    }
    OutlookItems items = folder.Items();
    const qint32 count = items.Count();
    qint32 position = 0;
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
        progress(++position, count);
        // A fresh block per item limits duplicate removal to one message. An item that is not a
        // mail item still writes its empty separator line.
        MailBlock block;
        if (item->TypeName() == QLatin1String("MailItem")) {
            const auto &mail = static_cast<const MailItem &>(*item);
            if (sources.from) {
                const QString sender = mail.SenderName;
                if (modUtility::IsValidEmailAddress(sender))
                    block.add(sender.left(sender.indexOf(QLatin1Char('@'))), sender);
                else
                    block.add(sender, outlook.GetAddressByName(sender));
            }
            // Recipients of type 1 are read for To, and those of type 2 for CC.
            if (sources.to)
                addRecipients(block, mail, 1, outlook);
            if (sources.cc)
                addRecipients(block, mail, 2, outlook);
        }
        for (const QString &line : block.lines())
            writer.writeLine(line);
        // Only the separator line's write is checked; the record lines' results are not looked at.
        if (!writer.writeLine(QString()))
            break;
    }
    if (!items.LastError().isEmpty()) {
        error = items.LastError();
        return false;
    }
    return writer.commit(&error);
}

} // namespace OutlookListImport
