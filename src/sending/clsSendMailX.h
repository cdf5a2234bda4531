#pragma once

#include "MailObject.h"
#include "MassSender.h"
#include "MessageBuilder.h"
#include "RecipientFilters.h"
#include "RecipientSource.h"
#include "SendCompletion.h"
#include "SendRuleActions.h"
#include "clsPreference.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QEventLoop;

// Sends one campaign job: one personalised message to every recipient of a
// source (a single address, a list file, a database table, an Outlook
// folder) through the SMTP server of one account. The caller copies the
// campaign and its account into the settings and calls SendMail, which
// returns when the job is over and reports everything through its signals
// meanwhile. Lists go in batches: each batch is handed to the mass
// sender, its results are awaited on the event loop, then the account's idle
// time passes before the next one.
class clsSendMailX : public QObject, protected RecipientJob
{
    Q_OBJECT

public:
    explicit clsSendMailX(QObject *parent = nullptr);
    ~clsSendMailX() override;

    // Settings, written before SendMail.

    // The recipient text; sets the mail type.
    QString ToRecipient() const { return m_toRecipient; }
    void setToRecipient(const QString &recipients);
    // The kind of the recipient text (modUtility::AddressType).
    qint16 MailType() const { return m_lMailType; }
    QString Subject() const { return m_builder.Subject(); }
    void setSubject(const QString &subject) { m_builder.setSubject(subject); }
    // "text" (any case) for plain text, anything else for HTML; empty is
    // taken as "text".
    QString MsgFormat() const { return m_msgFormat; }
    void setMsgFormat(const QString &format) { m_msgFormat = format; }
    QString BodyText() const { return m_builder.BodyText(); }
    void setBodyText(const QString &text) { m_builder.setBodyText(text); }
    QString BodyHTML() const { return m_builder.BodyHTML(); }
    void setBodyHTML(const QString &html) { m_builder.setBodyHTML(html); }
    // The send range: "" or "ALL" for all, a number, or "a-b".
    QString EmailToSend() const override { return m_emailToSend; }
    void setEmailToSend(const QString &range) { m_emailToSend = range; }
    // 1 high, 3 normal, 5 low.
    qint16 Priority() const { return m_priority; }
    // Takes the campaign's priority: 1 High, 2 Normal, 3 Low.
    void setPriority(qint32 campaignPriority);
    // Seconds to wait after every batch; 0 is none.
    qint32 IdleTime() const { return m_idleTime; }
    void setIdleTime(qint32 seconds) { m_idleTime = seconds; }
    bool RequestRead() const { return m_requestRead; }
    void setRequestRead(bool on) { m_requestRead = on; }
    // The Auto-Submitted header of every message ("auto-replied" for a
    // rule's reply); none when empty.
    void setAutoSubmitted(const QString &value) { m_autoSubmitted = value; }
    // TLS from the start on port 465, required STARTTLS on any other.
    bool SSL() const { return m_bSSL; }
    void setSSL(bool on) { m_bSSL = on; }
    // The account logged on to this server through TLS before: a server that
    // offers no STARTTLS any more gets no log-on, and each message fails.
    void setTlsUsedBefore(bool on) { m_oSMTP.setTlsUsedBefore(on); }
    // The attachment paths as the caller lists them; the files attached are
    // those of AttachPath.
    QStringList Attachment() const { return m_attachment; }
    void setAttachment(const QStringList &paths) { m_attachment = paths; }
    // The campaign's recipient filter, "[Column]=value,value".
    void setFilter(const QString &filter) { m_filter = CampaignFilter(filter); }
    bool BCC() const { return m_lBCCType == MailObject::RecipientBcc; }
    void setBCC(bool on);
    // The address shown in the "To:" line of blind-copy messages.
    QString BCCDisplay() const { return m_bccDisplay; }
    void setBCCDisplay(const QString &display) { m_bccDisplay = display; }
    // The job's send rule; a null rule leaves the flags as they are.
    void setRule(const clsRulePtr &rule) { m_rule.setRule(rule); }
    QString Host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    QString Port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    QString From() const { return m_from; }
    void setFrom(const QString &address) { m_from = address; }
    QString FromName() const { return m_fromName; }
    void setFromName(const QString &name) { m_fromName = name; }
    QString ReplyTo() const { return m_replyTo; }
    void setReplyTo(const QString &address) { m_replyTo = address; }
    bool Authentication() const { return m_authentication; }
    void setAuthentication(bool on) { m_authentication = on; }
    QString Username() const { return m_username; }
    void setUsername(const QString &user) { m_username = user; }
    void setPassword(const QString &password) { m_password = password; }
    // Recipients per batch; 0 or less means 100.
    qint16 SendGroup() const { return m_sendGroup; }
    void setSendGroup(qint16 size) { m_sendGroup = size; }
    // Seconds to wait for the server; 0 or less is stored as 60.
    qint32 Timeout() const { return m_timeout; }
    void setTimeout(qint32 seconds) { m_timeout = seconds > 0 ? seconds : 60; }
    // The tracking campaign's id; empty means no tracking.
    QString TrackingEmailCampaign() const { return m_builder.TrackingEmailCampaign(); }
    void setTrackingEmailCampaign(const QString &id) { m_builder.setTrackingEmailCampaign(id); }
    // The campaign's attachment list, personalised for each recipient.
    QString AttachPath() const { return m_builder.AttachPath(); }
    void setAttachPath(const QString &paths) { m_builder.setAttachPath(paths); }

    // Counters of the job, kept after Completed.
    qint32 AddressesSent() const { return m_addressesSent; }
    qint32 AddressUnSent() const { return m_addressUnSent; }
    qint32 AddressesSkip() const { return m_addressesSkip; }

    // Runs the job and returns once Completed was raised.
    void SendMail();
    // Asks a running job to stop: no further message is handed over, an idle
    // wait ends at once, and the job ends with 30006 at the next round.
    void Disconnect();

    QString ReplaceCustomField(const QString &sInputData) const
    {
        return m_builder.ReplaceCustomField(sInputData);
    }
    QString SplitPersonalizeField(const QString &sInputData) const
    {
        return m_builder.SplitPersonalizeField(sInputData);
    }
    void ParseEmail(const QString &sFullAddress, QString &sEmail, QString &sName) const override
    {
        m_builder.ParseEmail(sFullAddress, sEmail, sName);
    }
    static QString getMsgID() { return MessageBuilder::getMsgID(); }
    static QString Encode8BitSuject(const QString &sInputData)
    {
        return MessageBuilder::Encode8BitSuject(sInputData);
    }

    // The first position and the number of entries to read for a range.
    struct Range
    {
        qint32 start = 1;
        qint32 number = 0;
    };
    static Range getNumberToSend(qint32 total, const QString &range);

    // How long one second of IdleTime lasts (tests shorten it).
    void setIdleSecond(std::chrono::milliseconds length) { m_idleSecond = length; }

Q_SIGNALS:
    // Once per job, before the first batch: one progress step per result and
    // one per batch.
    void Connected(qint32 lMaxProgress, qint32 lTotalEmails);
    void Completed(qint32 ErrorCode, const QString &ErrorDesc);
    // A message failed: the error, the recipients, and the server (batch) or
    // the subject (single address).
    void DebugMessage(const QString &ErrorDesc, const QString &sRecipients,
                      const QString &sSubject);
    // The SMTP dialogue of a single-address send.
    void DebugLog(const QString &Response);
    // A connection logged on to a server that offers no TLS: the password
    // went out unencrypted.
    void PasswordSentInClear();
    // A connection logged on through TLS, and the server took the password.
    void LoggedOnThroughTls();
    // "Sent", "Unsent", "Skip", "Idle" or "Cont".
    void Progress(const QString &sType, qint32 lNum, const QString &sRecipients, qint32 lLastPos);
    // While a list file is counted.
    void Prepare(qint32 lMax, qint32 lValue, const QString &sDescr);
    // The number of messages of a batch handed over, before they are awaited.
    void Submit(qint32 lNumEmail);

protected:
    // The reader of a list kind of recipient text over the job it fills, or
    // nothing when this engine cannot read that kind.
    virtual std::unique_ptr<RecipientSource> CreateRecipientSource(RecipientJob &job);

private:
    // What the recipient source reads and fills of this job.
    const CampaignFilter &campaignFilter() const override { return m_filter; }
    const SendRuleActions &sendRule() const override { return m_rule; }
    const RecipientFilters &recipientFilters() const override { return m_filters; }
    qint32 GroupSize() const override { return m_iGroupSize; }
    bool SetNumberToSend(qint32 total) override;
    qint32 StartPos() const override { return m_lStartPos; }
    qint32 NumberToSend() const override { return m_lNumberToSend; }
    void RaiseConnected() override;
    void RaisePrepare(qint32 lMax, qint32 lValue, const QString &sDescr) override;
    void SetFieldNames(const QStringList &fieldNames) override;
    // The entry's message is built when it is handed over, so the building
    // overlaps the sending of the messages before it.
    void AddToBatch(const BatchEntry &entry) override;
    void AddSkipped(const QString &text) override;
    // The batch entry whose message a result of the mass sender reports.
    const BatchEntry *BatchEntryForKey(qint32 nKey) const;

    void complete(qint32 code, const QString &text);
    void SendSingleMail();
    // A list kind: runs its reader, or ends the job when there is none.
    void SendListMailing(const QString &step);
    void RunSource(RecipientSource &source);
    void RunBatchLoop(RecipientSource &source);
    // Ends the loop when the source has nothing more to send.
    void completeLoop(const QString &prefix);
    // Hands the batch over; returns the number of messages handed over.
    qint32 Sending(bool bIsSingleMail);
    bool SubmitTask(const clsEmailInfo &item, bool bIsSingleMail);
    void fillBody(const clsEmailInfo &item);
    // Makes the bodies' templates for the fields of the job's source, once.
    void shareBodies();
    bool isTextFormat() const;
    void addBccDisplayLine();
    // Logs a file of the message that is there but cannot be read, once a job.
    void logUnreadableFile(const QString &what, const QString &path);
    bool batchFinished() const;
    void WaitAllTaskFinished();
    void WaitIdleTime();

    void m_oMassSender_OnSent(qint32 lRet, const QString &ErrDesc, qint32 nKey,
                              const QString &tParam, const QString &SenderAddr,
                              const QString &Recipients);
    // Marks the entry of a result answered and moves the last position up
    // to the first entry still waiting.
    void entryAnswered(qint32 nKey);
    void m_oSMTP_OnError(qint32 lError, const QString &ErrDescription);
    void m_oSMTP_OnClosed();

    MailObject m_oSMTP;
    MassSender m_oMassSender;
    // Loaded at creation and again whenever preferences are saved, so a
    // change reaches the next message.
    clsPreference m_preference;
    MessageBuilder m_builder;
    RecipientFilters m_filters;
    CampaignFilter m_filter;
    SendRuleActions m_rule;
    RecipientSource *m_source = nullptr; // the reader of the running list job

    QString m_toRecipient;
    QString m_msgFormat;
    QString m_emailToSend;
    qint16 m_priority = 3;
    qint32 m_idleTime = 0;
    bool m_requestRead = false;
    QString m_autoSubmitted;
    bool m_bSSL = false;
    QStringList m_attachment;
    QString m_bccDisplay;
    QString m_host;
    QString m_port;
    QString m_from;
    QString m_fromName;
    QString m_replyTo;
    bool m_authentication = false;
    QString m_username;
    QString m_password;
    qint16 m_sendGroup = 0;
    qint32 m_timeout = 60;

    qint16 m_lMailType = 3;
    qint32 m_iGroupSize = 100;
    qint32 m_portNumber = 0; // Port as a number, read once per job
    qint32 m_lMaxThread = 10;
    qint32 m_lCurrent = 0;
    bool m_bSending = false;
    qint16 m_iCancel = 0;
    QString m_sCharSet;
    qint16 m_iHTMLOnly = 0;
    qint16 m_iWriteSMTPLog = 0;
    QString m_sXMailer;
    QString m_sBodyCharSet;
    qint32 m_lBCCType = MailObject::RecipientTo;
    QList<InlineImage> m_colImage;
    // The campaign's bodies as templates that the job's messages share, each
    // message filling them with its entry's values: the text body ("™"
    // written "&trade;"), the HTML body (when no image or tracking makes it
    // differ by recipient) and the HTML's plain-text alternative.
    struct SharedBodies
    {
        std::optional<QStringList> tokens; // the fields they were made for
        std::shared_ptr<const TextTemplate> text;
        std::shared_ptr<const TextTemplate> html;
        std::shared_ptr<const TextTemplate> alternative;
    };
    SharedBodies m_shared;
    QList<BatchEntry> m_colEmail;
    QSet<QString> m_unreadableFiles;  // logged in this job
    QEventLoop *m_idleLoop = nullptr; // the idle wait under way

    qint32 m_addressesSent = 0;
    qint32 m_addressUnSent = 0;
    qint32 m_addressesSkip = 0;
    qint32 m_lNumberAddressCount = 0;
    qint32 m_lNumberToSend = 0;
    qint32 m_lStartPos = 1;
    qint32 m_lLastPos = 0;
    qint32 m_batchEnd = 0;        // the position of the batch's last entry read
    qsizetype m_firstWaiting = 0; // the batch's first entry without a result
    qint32 m_handedOver = 0;      // messages handed to the mass sender in this job
    QString m_sLastError;
    bool m_bSuccess = false;
    bool m_bSSLFailed = false;
    bool m_running = false;
    bool m_completed = false;
    std::chrono::milliseconds m_idleSecond{1000};
};
