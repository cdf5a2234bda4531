/*
 * Runs the preview without its window. Opening records the recipient source, loads its records,
 * registers a tracking campaign when tracking is on, and then shows record 1. Each step returns a
 * PreviewDisplay holding only the values it changes, and Form_Load merges record 1's step over its
 * own resets. The navigation commands move m_lCurrent and show that record, writing its page to a
 * file.
 */
#include "PreviewForm.h"

#include "LocationMasking.h"
#include "LogFiles.h"
#include "PreviewMerge.h"
#include "PreviewPage.h"
#include "PreviewTracking.h"

namespace {

// Copies only a set value, so a value the later step left unset keeps the earlier one.
template<typename T> void take(std::optional<T> &value, const std::optional<T> &later)
{
    if (later)
        value = later;
}

} // namespace

// Field by field, the later step wins: if opening sets NextEnabled true and record 1's step sets
// it false, the result is false.
void PreviewDisplay::merge(const PreviewDisplay &later)
{
    take(From, later.From);
    take(Date, later.Date);
    take(To, later.To);
    take(MailList, later.MailList);
    take(Subject, later.Subject);
    take(Attachment, later.Attachment);
    take(Priority, later.Priority);
    take(Current, later.Current);
    take(Total, later.Total);
    take(Page, later.Page);
    take(Pictures, later.Pictures);
    take(FirstEnabled, later.FirstEnabled);
    take(PrevEnabled, later.PrevEnabled);
    take(NextEnabled, later.NextEnabled);
    take(LastEnabled, later.LastEnabled);
}

PreviewDisplay PreviewForm::Form_Load()
{
    PreviewDisplay display;
    // Empty strings clear the value lines; Total and Pictures are filled later in this method.
    for (std::optional<QString> *line :
         {&display.From, &display.Date, &display.To, &display.MailList, &display.Subject,
          &display.Attachment, &display.Priority, &display.Current, &display.Page})
        *line = QString();
    display.FirstEnabled = display.NextEnabled = display.LastEnabled = true;

    // Each opening reads its records again and starts at record 1, which has no record before it.
    m_records = PreviewRecords();
    m_lCurrent = 1;
    display.PrevEnabled = false;
    // These snapshots are used for reading and showing records until the next opening.
    m_loadedListType = m_properties.ListType;
    m_loadedMailTo = m_properties.MailTo;

    PreviewListLoaders::Load(m_loadedListType, m_loadedMailTo, *m_records);
    if (m_records->SingleMail)
        display.FirstEnabled = display.PrevEnabled = display.NextEnabled = display.LastEnabled =
            false;
    // A new campaign at every opening with tracking on, whether or not a
    // record was read.
    m_sCampaignID =
        m_properties.IsMailTracking
            ? PreviewTracking::CreateTrackingCampaign(m_properties.Subject, m_properties.MailTo)
            : QString();
    // Record 1's step sets the enabling again for a list, and that merged value wins.
    if (m_records->ExistsInCollection(QStringLiteral("2")))
        display.NextEnabled = true;
    display.Total = QString::number(m_records->Records.size());
    display.merge(ShowFirstMail(1));
    return display;
}

PreviewDisplay PreviewForm::ShowFirstMail(qint32 position)
{
    PreviewDisplay display;
    QString error;
    // The display keeps whatever was filled before the failure.
    if (!showRecord(position, display, error))
        modUtility::WriteErrorLog(QStringLiteral("frmPreview_ShowFirstMail_Error:  ") + error);
    return display;
}

bool PreviewForm::showRecord(qint32 position, PreviewDisplay &display, QString &error) const
{
    const PreviewProperties &p = m_properties;
    display.From = p.From;
    display.Date = p.Send;
    display.Priority = QString::number(p.Priority);

    QString body = PreviewMerge::CleanBody(p.MailBody);
    QString subject = PreviewMerge::RemoveReturn(p.Subject);
    QString attachment = p.AttachFile;
    const bool singleMail = m_records && m_records->SingleMail;
    if (singleMail) {
        display.To = m_loadedMailTo;
    } else {
        // The check is by key text and the read is by index, so position 3 checks key "3" and
        // reads Records[2].
        if (!exists(position)) {
            error = QStringLiteral("there is no record %1").arg(position);
            return false;
        }
        const QString &record = m_records->Records.at(position - 1);
        // Address files split on commas; the other list types split on "|#|".
        const QStringList values = m_loadedListType == PreviewListType::FileOrAddress
                                       ? record.split(QLatin1Char(','))
                                       : record.split(QStringLiteral("|#|"));
        const std::optional<PreviewMerge::MergedRecord> merged =
            PreviewMerge::Merge(m_records->FieldNames, values, subject, body, attachment, &error);
        if (!merged) {
            error = QStringLiteral("record %1: ").arg(position) + error;
            return false;
        }
        body = merged->Body;
        subject = merged->Subject;
        attachment = merged->Attachment;
        display.To = merged->To;
        // The location as stored may hold a database password.
        display.MailList = modUtility::MaskPasswords(m_loadedMailTo);
    }
    display.Subject = subject;
    display.Attachment = attachment;

    // The recipient's name and address come from the To line, and the body's links are rewritten
    // for this campaign.
    if (p.IsMailTracking) {
        QString address;
        QString name;
        PreviewTracking::ParseEmail(*display.To, singleMail, address, name);
        body = PreviewTracking(m_sCampaignID, PreviewTracking::ClickPage())
                   .ConvertURL(body, name, address);
    }
    // On failure, Page, Pictures and Current stay unset.
    if (!PreviewPage::Write(body, &error))
        return false;
    display.Page = PreviewPage::Path();
    // Pictures come from the unmerged body.
    display.Pictures = PreviewPage::Pictures(p.MailBody);
    display.Current = QString::number(position);

    // Using qint64 keeps m_lCurrent + 1 from overflowing. With records 1 to 3 and m_lCurrent 1,
    // Next and Last are enabled and First and Prev are disabled.
    if (!singleMail) {
        const bool later = exists(qint64(m_lCurrent) + 1);
        const bool earlier = exists(qint64(m_lCurrent) - 1);
        display.NextEnabled = display.LastEnabled = later;
        display.PrevEnabled = display.FirstEnabled = earlier;
    }
    return true;
}

// Always false when the preview is closed.
bool PreviewForm::exists(qint64 key) const
{
    return m_records && m_records->ExistsInCollection(QString::number(key));
}

PreviewDisplay PreviewForm::cmdFirst_Click()
{
    m_lCurrent = 1;
    return ShowFirstMail(m_lCurrent);
}

PreviewDisplay PreviewForm::cmdPrev_Click()
{
    // There is no bound here: a position without a record fails in showRecord and is logged.
    --m_lCurrent;
    return ShowFirstMail(m_lCurrent);
}

PreviewDisplay PreviewForm::cmdNext_Click()
{
    ++m_lCurrent;
    return ShowFirstMail(m_lCurrent);
}

PreviewDisplay PreviewForm::cmdLast_Click()
{
    // The last position is the record count, or 0 when the preview is closed, which shows no
    // record.
    m_lCurrent = qint32(m_records ? m_records->Records.size() : 0);
    return ShowFirstMail(m_lCurrent);
}

void PreviewForm::Unload()
{
    m_records.reset();
}
