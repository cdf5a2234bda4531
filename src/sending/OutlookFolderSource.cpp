/*
 * Reads a send job's recipients from one Outlook folder. In a mail folder, each item's sender, To
 * and CC entries become recipients; in a contacts folder, each item gives at most one. Open parses
 * the location, picks the folder kind and calls the matching setup, which checks the folder, gives
 * the job its count and field names and skips to the start position. LoadBatch then fills the
 * job's batch, one call at a time, from the item cursor in m_items. m_started, m_pending and
 * m_lNumberAddressCount carry the position between calls, and for mail folders m_sTakenAddresses
 * keeps each address to one message.
 */
#include "OutlookFolderSource.h"

#include "AddressCheck.h"
#include "LogFiles.h"
#include "RecipientFilters.h"
#include "RecipientSources.h"

#include <QCoreApplication>

#include <tuple>

using modUtility::WriteErrorLog;
namespace Code = SendCompletionCode;

namespace {

const QString kMailStep = QStringLiteral("SendOLMailFolder");
const QString kContactStep = QStringLiteral("SendOLContactFolder");

} // namespace

OutlookFolderSource::OutlookFolderSource(RecipientJob &job, const QString &location)
    : m_job(job)
    , m_location(location)
{}

OutlookFolderSource::~OutlookFolderSource() = default;

QString OutlookFolderSource::LoopPrefix() const
{
    return m_mailFolder ? QStringLiteral("Send Outlook mail folder: ")
                        : QStringLiteral("Send OutLook Contact Folder: ");
}

qint32 OutlookFolderSource::LoaderCode() const
{
    return m_mailFolder ? Code::MailFolderFailed : Code::SingleFailed;
}

std::optional<SendCompletion> OutlookFolderSource::ending(qint32 code, const QString &step,
                                                          const QString &text)
{
    // Logs as "step: text" and wraps the code and text as the job's ending; callers return it at
    // once.
    WriteErrorLog(step + QStringLiteral(": ") + text);
    return SendCompletion{code, text};
}

std::optional<SendCompletion> OutlookFolderSource::Open()
{
    QString folderId;
    QString fields;
    modUtility::GetOLFolderID(m_location, folderId, fields);
    // A location that gives no folder id is reported as a missing list. fields, when given, names
    // the address fields of mail items.
    if (folderId.isEmpty())
        return ending(Code::ListFileMissing, QStringLiteral("SendoUTLOOKMailingList"),
                      QStringLiteral("Bad address format: ") + m_location);
    // m_oOutLookIO has to exist before either setup, because both look the folder up through it.
    m_oOutLookIO = std::make_unique<clsOutLookIO>();
    // Fields given means a mail folder, and none means a contacts folder. This flag later also
    // picks the loader, the log prefix and the error code.
    m_mailFolder = !fields.isEmpty();
    if (m_mailFolder)
        return SendOLMailFolder(folderId, fields);
    return SendOLContactFolder(folderId);
}

std::optional<SendCompletion> OutlookFolderSource::SendOLMailFolder(const QString &folderId,
                                                                    const QString &fields)
{
    m_folder = m_oOutLookIO->GetSelectFolder(folderId);
    if (!m_folder)
        return ending(Code::UnusableSource, kMailStep,
                      QStringLiteral("can not find the folder: ") + folderId
                          + QStringLiteral(" in OutLook."));
    if (m_folder->DefaultItemType() != OutlookFolderKind::Mail)
        return ending(Code::UnusableSource, kMailStep,
                      m_folder->Name() + QStringLiteral(" is not Mail folder.")
                          + QStringLiteral(" in OutLook."));
    // These are substring tests that ignore case: "From", "TO" or "CC" anywhere in fields turns
    // that entry kind on. They have to be set before the count below, which builds entries from
    // them.
    m_fromField = fields.contains(QLatin1String("From"), Qt::CaseInsensitive);
    m_toField = fields.contains(QLatin1String("TO"), Qt::CaseInsensitive);
    m_ccField = fields.contains(QLatin1String("CC"), Qt::CaseInsensitive);
    // For mail folders the total counts entries, not items, the same unit m_lNumberAddressCount
    // counts. A walk error gives 0, which is then reported as an empty folder.
    const qint32 total = GetOLMailFolderEmailNum();
    if (total == 0)
        return ending(Code::NothingToSend, kMailStep,
                      QStringLiteral("Folder ") + m_folder->Name() + QStringLiteral(" is empty"));
    // Cleared before startAt, which records here the addresses of the entries it skips.
    m_sTakenAddresses.clear();
    if (std::optional<SendCompletion> end = startAt(total, kMailStep))
        return end;
    // These names match the two values, display name and address, that each mail entry gives to
    // AddToBatch.
    m_job.SetFieldNames({QStringLiteral("[Name]"), QStringLiteral("[Email]")});
    return std::nullopt;
}

std::optional<SendCompletion> OutlookFolderSource::SendOLContactFolder(const QString &folderId)
{
    m_folder = m_oOutLookIO->GetSelectFolder(folderId);
    if (!m_folder)
        return ending(Code::UnusableSource, kContactStep,
                      QStringLiteral("can not find the folder: ") + folderId
                          + QStringLiteral(" in OutLook."));
    if (m_folder->DefaultItemType() != OutlookFolderKind::Contact)
        return ending(Code::UnusableSource, kContactStep,
                      m_folder->Name() + QStringLiteral(" is not Contact folder.")
                          + QStringLiteral(" in OutLook."));
    // A contacts folder counts items, one per possible recipient.
    const qint32 total = m_folder->Items().Count();
    if (total == 0)
        return ending(Code::NothingToSend, kContactStep,
                      QStringLiteral("Folder ") + m_folder->Name() + QStringLiteral(" is empty"));
    if (std::optional<SendCompletion> end = startAt(total, kContactStep))
        return end;
    m_job.SetFieldNames(clsOutLookIO::CreateFieldNameArry());
    return std::nullopt;
}

std::optional<SendCompletion> OutlookFolderSource::startAt(qint32 total, const QString &step)
{
    if (!m_job.SetNumberToSend(total))
        return ending(Code::NothingToSend, step,
                      SendCompletionText::kBadRange + QString::number(total)
                          + QStringLiteral(", EmailToSend: ") + m_job.EmailToSend());
    m_job.RaiseConnected();

    // The cursor is kept in m_items. m_started switches GetFirst to GetNext, so loading goes on
    // where skipping stopped.
    m_items = m_folder->Items();
    QString error;
    qint32 passed = 0;
    // Skips StartPos() - 1 entries in a mail folder, or items in a contacts folder. Example: with
    // StartPos 3 and a first mail whose entries are a, b, c, the item is read, a and b are
    // remembered as taken and skipped, and c stays in m_pending for the first batch.
    while (passed < m_job.StartPos() - 1) {
        if (m_mailFolder && !m_pending.isEmpty()) {
            rememberTaken(m_pending.takeFirst().text);
            ++passed;
            continue;
        }
        const OutlookItemPtr item = m_started ? m_items.GetNext() : m_items.GetFirst();
        m_started = true;
        // A null item with an error ends the job with the loader code. A null item without one
        // means the folder ran out before the start position.
        if (!item && !m_items.LastError().isEmpty()) {
            const QString load = m_mailFolder ? QStringLiteral("Load mail item error: ")
                                              : QStringLiteral("Load ContactItem error: ");
            return ending(LoaderCode(), step, load + m_items.LastError());
        }
        if (!item)
            return SendCompletion{Code::NothingToSend,
                                  QStringLiteral("Start position is over the number of emails in "
                                                 "the mailing list.")};
        // A contact item counts as one, whatever it is. A mail item counts nothing itself: its
        // entries are counted as they leave m_pending, and an item that is not mail adds nothing.
        if (!m_mailFolder)
            ++passed;
        else if (const auto *mail = dynamic_cast<const MailItem *>(item.get()))
            m_pending = mailEntries(*mail);
    }
    return std::nullopt;
}

QList<OutlookFolderSource::MailEntry> OutlookFolderSource::mailEntries(const MailItem &mail) const
{
    QList<MailEntry> entries;
    // From comes first. A sender that is an address shows its local part; any other sender name
    // shows as it is.
    if (m_fromField) {
        const QString &sender = mail.SenderName;
        entries << MailEntry{sender,
                             modUtility::IsValidEmailAddress(sender)
                                 ? sender.section(QLatin1Char('@'), 0, 0)
                                 : sender,
                             QStringLiteral(";")};
    }
    // Then come every To recipient (type 1) and then every CC recipient (type 2), each shown by
    // the part of its name before "@". The separator only joins text and reason in a skipped line.
    for (const auto &[wanted, type, separator] : {std::tuple{m_toField, 1, QStringLiteral(";")},
                                                  std::tuple{m_ccField, 2, QStringLiteral("; ")}}) {
        if (!wanted)
            continue;
        for (const OutlookRecipient &recipient : mail.Recipients) {
            if (recipient.Type == type)
                entries << MailEntry{recipient.Address,
                                     recipient.Name.section(QLatin1Char('@'), 0, 0), separator};
        }
    }
    return entries;
}

qint32 OutlookFolderSource::GetOLMailFolderEmailNum()
{
    OutlookItems items = m_folder->Items();
    qint32 count = 0;
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext()) {
        // Keeps the event loop running while a large folder is walked.
        QCoreApplication::processEvents();
        if (const auto *mail = dynamic_cast<const MailItem *>(item.get()))
            count += qint32(mailEntries(*mail).size());
    }
    // An error after the walk discards the partial count.
    if (!items.LastError().isEmpty()) {
        WriteErrorLog(QStringLiteral("clsSendMailX_GetOLMailFolderEmailNum error: ")
                      + items.LastError());
        return 0;
    }
    return count;
}

void OutlookFolderSource::rememberTaken(const QString &text)
{
    // A text that is not itself an address is looked up as a name. Only a valid result is
    // remembered, case-folded like the keys in GetOLMailFolderRecipient.
    const QString address =
        modUtility::IsValidEmailAddress(text) ? text : m_oOutLookIO->GetAddressByName(text);
    if (modUtility::IsValidEmailAddress(address))
        m_sTakenAddresses.insert(address.toCaseFolded());
}

bool OutlookFolderSource::LoadBatch(QString &error)
{
    return m_mailFolder ? LoadOLMailItemcol(error) : LoadOLContactItemcol(error);
}

bool OutlookFolderSource::LoadOLMailItemcol(QString &error)
{
    qint32 added = 0;
    // m_lNumberAddressCount counts entries, sent or skipped, over all calls, so the job stops
    // after NumberToSend entries even across batches.
    while (m_lNumberAddressCount < m_job.NumberToSend()) {
        if (m_pending.isEmpty()) {
            // A batch ends between items, so it may pass the batch size by
            // the addressees of its last item.
            if (added >= m_job.GroupSize())
                break;
            const OutlookItemPtr item = m_started ? m_items.GetNext() : m_items.GetFirst();
            m_started = true;
            if (!item && !m_items.LastError().isEmpty()) {
                error = QStringLiteral("Load mail item error: ") + m_items.LastError();
                WriteErrorLog(QStringLiteral("clsSendMailX_LoadOLMailItemcol error: ")
                              + m_items.LastError());
                return false;
            }
            if (!item)
                break;
            QCoreApplication::processEvents();
            // Only mail items give entries. Other item kinds are logged as skipped and add nothing
            // to the count.
            if (const auto *mail = dynamic_cast<const MailItem *>(item.get()))
                m_pending = mailEntries(*mail);
            else
                m_job.AddSkipped(item->TypeName()
                                 + QStringLiteral(";email address item not found "));
            // Back to the top, where the new pending entries are taken. A mail with no wanted
            // entries leads straight to the next item.
            continue;
        }
        const MailEntry entry = m_pending.takeFirst();
        ++m_lNumberAddressCount;
        QString address;
        QString reason;
        if (GetOLMailFolderRecipient(entry.text, address, entry.display, reason)) {
            // The field values {display, address} follow the field names [Name] and [Email] set in
            // SendOLMailFolder.
            m_job.AddToBatch({address, entry.display, {entry.display, address}, -1, position()});
            ++added;
        } else {
            m_job.AddSkipped(entry.text + entry.separator + reason);
        }
    }
    return true;
}

bool OutlookFolderSource::GetOLMailFolderRecipient(const QString &text, QString &address,
                                                   const QString &display, QString &reason)
{
    // A text that is not an address is resolved as a name through Outlook.
    address = modUtility::IsValidEmailAddress(text) ? text : m_oOutLookIO->GetAddressByName(text);
    if (address.isEmpty() || !modUtility::IsValidEmailAddress(address)) {
        reason = QStringLiteral("Email address is not valid.");
        return false;
    }
    // A false result means the address is on the remove list.
    if (!m_job.recipientFilters().CheckFilterRemoveList(address)) {
        reason = QStringLiteral("Email address in the filter list.");
        return false;
    }
    // Whole addresses: one that ends like an address taken before is
    // another recipient.
    const QString key = address.toCaseFolded();
    if (m_sTakenAddresses.contains(key)) {
        reason = QStringLiteral("Email address is taken already.");
        return false;
    }
    // The address is taken as soon as it passes the remove list, before the campaign filter. A
    // later entry with the same address is therefore reported as taken, even when this one failed
    // the filter.
    m_sTakenAddresses.insert(key);

    const CampaignFilter &filter = m_job.campaignFilter();
    if (!filter.isSet())
        return true;
    // Only [Name] against the display name, or [Email] against the address, can pass, each by
    // whole value ignoring case. A filter on any other field fails every entry.
    const auto isField = [&filter](const char *name) {
        return filter.field().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if ((isField("[Name]") && display.compare(filter.value(), Qt::CaseInsensitive) == 0)
        || (isField("[Email]") && address.compare(filter.value(), Qt::CaseInsensitive) == 0))
        return true;
    reason = QStringLiteral("Fail for filter condition.");
    return false;
}

bool OutlookFolderSource::LoadOLContactItemcol(QString &error)
{
    qint32 added = 0;
    while (m_lNumberAddressCount < m_job.NumberToSend()) {
        // Checked before each item is read, so a contact batch never goes beyond GroupSize.
        if (added >= m_job.GroupSize())
            break;
        const OutlookItemPtr item = m_started ? m_items.GetNext() : m_items.GetFirst();
        m_started = true;
        // Every item read counts, including null items and non-contacts. Past the folder's end,
        // null items keep counting until NumberToSend is reached, which ends the loop.
        ++m_lNumberAddressCount;
        if (!item && !m_items.LastError().isEmpty()) {
            error = QStringLiteral("Load ContactItem error: ") + m_items.LastError();
            WriteErrorLog(QStringLiteral("clsSendMailX_LoadOLContactItemcol error: ")
                          + m_items.LastError());
            return false;
        }
        if (!item)
            continue;
        if (const auto *contact = dynamic_cast<const ContactItem *>(item.get())) {
            QString address;
            QString name;
            // A contact fails for lack of a usable address, for being on the remove list or for
            // failing the campaign filter, and all three cases are logged with the same text. With
            // no address, the address part of that line is empty.
            if (GetOLContactRecipient(*contact, address, name)
                && m_job.recipientFilters().CheckFilterRemoveList(address)
                && ApplyFilterOutLookContact(*contact)) {
                m_job.AddToBatch(
                    {address, name, m_oOutLookIO->CreateFieldValueArry(*contact), -1, position()});
                ++added;
            } else {
                m_job.AddSkipped(address
                                 + QStringLiteral(";Email address is matched to the filter "));
            }
        } else {
            m_job.AddSkipped(item->TypeName() + QStringLiteral(";Email address tiem not found"));
        }
        QCoreApplication::processEvents();
    }
    return true;
}

bool OutlookFolderSource::GetOLContactRecipient(const ContactItem &contact, QString &address,
                                                QString &name) const
{
    // Entries 1 to 3 are tried in order. The first that is non-empty, of type SMTP and a valid
    // address wins, together with that entry's display name.
    for (int entry = 1; entry <= 3; ++entry) {
        const QString candidate = contact.EmailAddress(entry);
        if (!candidate.isEmpty() && contact.EmailAddressType(entry) == QLatin1String("SMTP")
            && modUtility::IsValidEmailAddress(candidate)) {
            address = candidate;
            name = contact.EmailDisplayName(entry);
            return true;
        }
    }
    return false;
}

bool OutlookFolderSource::ApplyFilterOutLookContact(const ContactItem &contact) const
{
    const CampaignFilter &filter = m_job.campaignFilter();
    // With no campaign filter set, every contact passes.
    return !filter.isSet()
           || m_oOutLookIO->ApplyFilterOutLookContact(contact, filter.field(), filter.value());
}
