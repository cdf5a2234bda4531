#pragma once

#include "RecipientSource.h"
#include "clsOutLookIO.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

// The recipients of an Outlook folder as the sending engine's batch loop
// reads them. A location with a field list names a mail folder: its
// recipients are the senders and the To and Cc addressees of its mail
// items, as the list asks; each must pass the address check, the keyword
// and remove lists, must not have been taken already in this send (whole
// addresses, any case) and must pass a campaign filter on "[Name]" or
// "[Email]". A location without one names a contact folder: each contact
// goes to the first of its e-mail entries that is a valid SMTP address,
// after the keyword and remove lists and a campaign filter on one of the
// contact's 36 fields.
//
// Entries are counted before the send (a mail folder's senders and
// addressees, a contact folder's items) and the job's range is settled from
// that count, so a stopped job resumes where it stopped: the entries before
// the start are passed over as the count counts them. Items are fetched
// forward one at a time. The addresses of the entries passed over count as
// taken, so nobody gets a second message after a resume.
class OutlookFolderSource final : public RecipientSource
{
public:
    // The job must outlive the source; location is the job's ToRecipient.
    OutlookFolderSource(RecipientJob &job, const QString &location);
    ~OutlookFolderSource() override;

    QString LoopPrefix() const override;
    qint32 LoaderCode() const override;

    std::optional<SendCompletion> Open() override;
    bool LoadBatch(QString &error) override;
    qint32 NumberAddressCount() const override { return m_lNumberAddressCount; }
    void Finish() override { m_oOutLookIO.reset(); }

private:
    // One sender or addressee of a mail item, before its checks.
    struct MailEntry
    {
        QString text;      // the address, or a sender's display name
        QString display;   // the name its message greets
        QString separator; // between the text and the reason in the skip text
    };

    std::optional<SendCompletion> SendOLMailFolder(const QString &folderId, const QString &fields);
    std::optional<SendCompletion> SendOLContactFolder(const QString &folderId);
    // Settles the range from the count, raises Connected and passes over the
    // entries before the start.
    std::optional<SendCompletion> startAt(qint32 total, const QString &step);
    qint32 GetOLMailFolderEmailNum();
    QList<MailEntry> mailEntries(const MailItem &mail) const;
    bool LoadOLMailItemcol(QString &error);
    bool LoadOLContactItemcol(QString &error);
    // An entry passed over before the start was sent to or refused by the
    // job that stopped there: its address counts as taken.
    void rememberTaken(const QString &text);
    bool GetOLMailFolderRecipient(const QString &text, QString &address, const QString &display,
                                  QString &reason);
    bool GetOLContactRecipient(const ContactItem &contact, QString &address, QString &name) const;
    bool ApplyFilterOutLookContact(const ContactItem &contact) const;
    qint32 position() const { return m_job.StartPos() + m_lNumberAddressCount - 1; }
    std::optional<SendCompletion> ending(qint32 code, const QString &step, const QString &text);

    RecipientJob &m_job;
    QString m_location;
    std::unique_ptr<clsOutLookIO> m_oOutLookIO;
    std::optional<OutlookFolder> m_folder;
    OutlookItems m_items;
    bool m_mailFolder = false;
    bool m_fromField = false;
    bool m_toField = false;
    bool m_ccField = false;
    bool m_started = false;          // the first item was fetched
    QList<MailEntry> m_pending;      // the rest of the mail item read last
    QSet<QString> m_sTakenAddresses; // case-folded
    qint32 m_lNumberAddressCount = 0;
};
