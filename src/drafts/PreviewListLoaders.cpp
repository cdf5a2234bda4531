/*
 * Reads a preview's recipient source into a PreviewRecords: Load picks the reader by the list
 * type, and each reader fills FieldNames with "[Field:…]" names and Records with one text per
 * recipient. A list file keeps each line as it is. Database rows and Outlook entries have their
 * values joined with "|#|". Outlook reading goes through clsOutLookIO: a location without a
 * selector is read as a contact folder, and one with a selector as a mail folder. Failures go to
 * the error log, and the records read before a failure stay in place.
 */
#include "PreviewListLoaders.h"

#include "AddressCheck.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "OutsideDatabase.h"
#include "OutsideValues.h"
#include "RecipientSources.h"
#include "clsOutLookIO.h"
#include "modStringParse.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using modStringParse::TrimBlanks;
using modUtility::WriteErrorLog;

namespace {

// Joins the values of one database row or Outlook entry into a single record text. A list file
// line keeps its own commas instead.
const QString kValueSeparator = QStringLiteral("|#|");
const QString kFieldStart = QStringLiteral("[Field:");

// A header entry's field name: trimmed, tabs made blanks, its first
// character (the "[") dropped.
QString headerFieldName(const QString &entry)
{
    // Example: " [First\tName]" trims to "[First\tName]" and becomes "[First Name]". Dropping the
    // first character and prefixing gives "[Field:First Name]". The trailing "]" of the entry
    // becomes the closing bracket, and inner blanks are kept, unlike ReplaceFieldName.
    QString name = TrimBlanks(entry);
    name.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return kFieldStart + name.mid(1);
}

// A contact counts when one of its three e-mail entries is an Internet
// address that passes the check.
bool GetOLContactRecipient(const ContactItem &contact)
{
    // Entries 1 to 3 are checked in order, and the first non-empty SMTP address that passes the
    // check ends the search.
    for (int entry = 1; entry <= 3; ++entry) {
        const QString address = contact.EmailAddress(entry);
        if (!address.isEmpty()
            && contact.EmailAddressType(entry).compare(QLatin1String("SMTP"), Qt::CaseInsensitive)
                   == 0
            && modUtility::IsValidEmailAddress(address))
            return true;
    }
    return false;
}

// The address of a sender: the name itself when it is one, else the address
// the address books give the name.
bool GetOLMailFolderRecipient(const clsOutLookIO &outlook, const QString &name, QString &address)
{
    // An empty lookup result gives false, and so does a result that fails the address check. In
    // both cases the out-parameter still holds whatever was found.
    address = modUtility::IsValidEmailAddress(name) ? name : outlook.GetAddressByName(name);
    return !address.isEmpty() && modUtility::IsValidEmailAddress(address);
}

// The folder of an entry id, or the reason it cannot be read.
std::optional<OutlookFolder> folderOf(const clsOutLookIO &outlook, const QString &entryId,
                                      const QString &logPrefix)
{
    // On failure only the log entry is written; each caller returns at once and leaves the records
    // untouched.
    std::optional<OutlookFolder> folder = outlook.GetSelectFolder(entryId);
    if (!folder)
        WriteErrorLog(logPrefix + QStringLiteral("the folder ") + entryId
                      + QStringLiteral(" cannot be found"));
    return folder;
}

void logItemFailure(const OutlookItems &items, const QString &logPrefix)
{
    if (!items.LastError().isEmpty())
        WriteErrorLog(logPrefix + items.LastError());
}

void SendOLContactFolder(const clsOutLookIO &outlook, const QString &entryId,
                         PreviewRecords &records)
{
    const QString logPrefix = QStringLiteral("frmPreview_SendOLContactFolder_Error:  ");
    const std::optional<OutlookFolder> folder = folderOf(outlook, entryId, logPrefix);
    // A folder that is missing, or one that does not hold contacts, returns before FieldNames is
    // set, so the records stay as they were.
    if (!folder || folder->DefaultItemType() != OutlookFolderKind::Contact)
        return;
    // Field names are set only once the folder is known to be a contact folder. They go through
    // ReplaceFieldName, so each becomes "[Field:…]" with its blanks removed.
    records.FieldNames = PreviewListLoaders::ReplaceFieldName(clsOutLookIO::CreateFieldNameArry());
    OutlookItems items = folder->Items();
    // The enumeration ends when GetNext gives a null item. Items of any other type are skipped.
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
        if (item->TypeName() != QLatin1String("ContactItem"))
            continue;
        const auto &contact = static_cast<const ContactItem &>(*item);
        if (GetOLContactRecipient(contact))
            records.Records << outlook.CreateFieldValueArry(contact).join(kValueSeparator);
    }
    // An error left by the enumeration is logged after the loop, and the contacts gathered before
    // it stay.
    logItemFailure(items, logPrefix);
}

void addRecipients(const MailItem &mail, qint32 type, PreviewRecords &records)
{
    for (const OutlookRecipient &recipient : mail.Recipients) {
        if (recipient.Type == type)
            records.Records << recipient.Name.section(QLatin1Char('@'), 0, 0) + kValueSeparator
                                   + recipient.Address;
    }
}

void SendOLMailFolder(const clsOutLookIO &outlook, const QString &entryId, const QString &selector,
                      PreviewRecords &records)
{
    const QString logPrefix = QStringLiteral("frmPreview_SendOLMailFolder_Error:  ");
    // Unlike the contact reader, the two field names are set before the folder is checked. A
    // missing or non-mail folder still leaves "[Field:Name]" and "[Field:Email]" in place.
    records.FieldNames = {QStringLiteral("[Field:Name]"), QStringLiteral("[Field:Email]")};
    const std::optional<OutlookFolder> folder = folderOf(outlook, entryId, logPrefix);
    if (!folder || folder->DefaultItemType() != OutlookFolderKind::Mail)
        return;
    // These are case-insensitive substring tests, so one selector can switch on several parts:
    // "From,CC" reads senders and CC recipients.
    const bool from = selector.contains(QLatin1String("From"), Qt::CaseInsensitive);
    const bool to = selector.contains(QLatin1String("TO"), Qt::CaseInsensitive);
    const bool cc = selector.contains(QLatin1String("CC"), Qt::CaseInsensitive);
    OutlookItems items = folder->Items();
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
        if (item->TypeName() != QLatin1String("MailItem"))
            continue;
        const auto &mail = static_cast<const MailItem &>(*item);
        QString address;
        // The sender is added only when an address can be found for it. A sender name that is
        // itself an address is shown by its local part.
        if (from && GetOLMailFolderRecipient(outlook, mail.SenderName, address)) {
            const QString name = modUtility::IsValidEmailAddress(mail.SenderName)
                                     ? mail.SenderName.section(QLatin1Char('@'), 0, 0)
                                     : mail.SenderName;
            records.Records << name + kValueSeparator + address;
        }
        if (to)
            addRecipients(mail, 1, records);
        if (cc)
            addRecipients(mail, 2, records);
    }
    logItemFailure(items, logPrefix);
}

} // namespace

// Example with 5 records: "3" is true, while "0", "6" and "abc" are false. "03" parses to 3, but
// QString::number(3) is "3", which differs from "03", so it is false too.
bool PreviewRecords::ExistsInCollection(const QString &key) const
{
    bool isNumber = false;
    const qsizetype number = key.toLongLong(&isNumber);
    return isNumber && number >= 1 && number <= Records.size() && QString::number(number) == key;
}

namespace PreviewListLoaders {

// List types not handled here fall to the default case, and the records are left unchanged.
void Load(qint16 listType, const QString &mailTo, PreviewRecords &records)
{
    switch (listType) {
    case PreviewListType::Database:
        LoadDatabaseMailList(mailTo, records);
        break;
    case PreviewListType::Outlook:
        LoadOutlookMailList(mailTo, records);
        break;
    case PreviewListType::FileOrAddress:
        LoadFileMailList(mailTo, records);
        break;
    default:
        break;
    }
}

void LoadFileMailList(const QString &mailTo, PreviewRecords &records)
{
    // A text that is not a file adds no records. SingleMail becomes true only when the text passes
    // the address check.
    if (!QFileInfo(mailTo).isFile()) {
        records.SingleMail = modUtility::IsValidEmailAddress(mailTo);
        return;
    }
    MailingListReader reader;
    if (!reader.open(mailTo)) {
        WriteErrorLog(QStringLiteral("The list file ") + mailTo
                      + QStringLiteral(" cannot be read: ") + reader.errorString());
        return;
    }
    QString line;
    // An empty file reads no line and so leaves both FieldNames and Records empty.
    if (reader.readLine(line)) {
        line = TrimBlanks(line);
        const QStringList parts = line.split(QLatin1Char(','));
        // A header line gives one field name per comma-separated part. For example,
        // "[Name],[Email]" gives "[Field:Name]" and "[Field:Email]".
        if (MailingListFile::IsHeaderLine(line)) {
            for (const QString &part : parts)
                records.FieldNames << headerFieldName(part);
        } else {
            for (qsizetype n = 1; n <= parts.size(); ++n)
                records.FieldNames << kFieldStart + QStringLiteral("Field%1]").arg(n);
            if (!line.isEmpty())
                records.Records << line;
        }
        while (reader.readLine(line)) {
            line = TrimBlanks(line);
            if (!line.isEmpty())
                records.Records << line;
        }
    }
    // Checked after reading ends, whether that happened at end of file or at a read error. The
    // lines read so far stay.
    if (!reader.errorString().isEmpty())
        WriteErrorLog(QStringLiteral("The list file ") + mailTo
                      + QStringLiteral(" cannot be read: ") + reader.errorString());
}

void LoadDatabaseMailList(const QString &mailTo, PreviewRecords &records)
{
    QString server, kind, database, user, password, table;
    // A location text that does not parse returns with nothing logged and nothing added.
    if (!modUtility::RetrievedDataBaseInfo(mailTo, server, kind, database, user, password, table))
        return;
    OutsideDatabase outside;
    if (!outside.open(kind, server, database, user, password)) {
        WriteErrorLog(outside.errorText());
        return;
    }
    const QSqlRecord columns = outside.database().record(table);
    // An empty record covers both a table that cannot be found and a table without columns. Both
    // return silently before any field name is added.
    if (columns.isEmpty())
        return;
    QStringList quoted;
    for (int i = 0; i < columns.count(); ++i) {
        // FieldNames keeps the raw column names, while the query uses the driver-quoted forms.
        // Both lists share the column order, so value i belongs to field name i.
        records.FieldNames << kFieldStart + columns.fieldName(i) + QLatin1Char(']');
        quoted << outside.quoted(columns.fieldName(i));
    }
    // Every name quoted by the driver, so a column name with a blank or a
    // reserved word reads like any other.
    QSqlQuery rows(outside.database());
    // Rows are read only once, front to back, so forward-only lets the driver skip caching them.
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("SELECT ") + quoted.join(QLatin1Char(','))
                   + QStringLiteral(" FROM ") + outside.quoted(table))) {
        WriteErrorLog(rows.lastError().text());
        return;
    }
    // Each row yields exactly as many values as there are field names, which is what Merge
    // requires.
    const int count = columns.count();
    QStringList values;
    while (rows.next()) {
        values.clear();
        for (int i = 0; i < count; ++i)
            values << OutsideValues::Text(rows.value(i));
        records.Records << values.join(kValueSeparator);
    }
    // An error raised while stepping through rows is logged, and the rows read before it stay.
    if (rows.lastError().isValid())
        WriteErrorLog(rows.lastError().text());
}

void LoadOutlookMailList(const QString &mailTo, PreviewRecords &records)
{
    QString entryId;
    QString selector;
    // The location is split into the folder's entry id and the part selector. Without an entry id
    // nothing is read.
    modUtility::GetOLFolderID(mailTo, entryId, selector);
    if (entryId.isEmpty())
        return;
    const clsOutLookIO outlook;
    // An empty selector means a contact folder; any selector means a mail folder read by its
    // parts.
    if (selector.isEmpty())
        SendOLContactFolder(outlook, entryId, records);
    else
        SendOLMailFolder(outlook, entryId, selector, records);
}

QStringList ReplaceFieldName(const QStringList &names)
{
    QStringList fieldNames;
    fieldNames.reserve(names.size());
    for (const QString &entry : names) {
        QString name = TrimBlanks(entry);
        if (name.startsWith(QLatin1Char('[')))
            name.remove(0, 1);
        if (name.endsWith(QLatin1Char(']')))
            name.chop(1);
        // Example: " [First Name] " trims and loses its brackets to become "First Name". It is
        // then wrapped as "[Field:First Name]", and the blank is removed to give
        // "[Field:FirstName]".
        fieldNames << modStringParse::removeAllSpace(kFieldStart + name + QLatin1Char(']'));
    }
    return fieldNames;
}

} // namespace PreviewListLoaders
