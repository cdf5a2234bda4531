#pragma once

#include "MailStore.h"
#include "MimeMessage.h"
#include "ReceiveStoreQueue.h"
#include "ReceiveView.h"
#include "RuleEngine.h"
#include "RuleEngineHost.h"
#include "TlsLogOnMemory.h"
#include "clsPreference.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class ReceiveClient;

// The POP3 sessions of one receive window: the walk over the server's
// messages as a chain of the client's events (each handler gives at most one
// command), the treatment of each retrieved message (returned mail,
// subscription requests, rules, storing, deleting on the server) and the
// session's end. It needs no window: what it shows goes to a ReceiveView.
//
// Every session, also one that stops before it connects, ends on one path
// that returns to idle and, tmrSchedule's delay later, raises
// ReceiveMailDone. Only one session per account runs at a time, across
// windows.
//
// A session may be cut off at any moment (a crash, a kill, a lost link, a
// time-out), and the server deletes only at a QUIT. So the mail store keeps
// each message's treatment: "started" before its first action (list edits,
// rules, the text file), "done" with what it decided before the message is
// stored. A later session that retrieves a message whose treatment started
// but never finished runs it again so that it ends as an uncut one would:
// what is safe to repeat runs, each addition checking first that the cut-off
// run did not make it, while replies, forwards, messages sent and programs
// started are left out and logged; what the bounce memory said is noted
// before the memory is written, so a bounce is counted as the cut-off run
// counted it. One whose treatment was done stores it as decided; and a
// stored message that was to be deleted and is still on the server is
// deleted then.
class ReceiveSession : public QObject
{
    Q_OBJECT

public:
    // Actions of a session.
    enum : qint16 { RetrieveNew = 0, DeleteListed = 1, ReturnedAddresses = 2, HeadersOnly = 3 };

    ReceiveSession(ReceiveClient &client, ReceiveView &view, RuleEngineHost &host,
                   QObject *parent = nullptr);
    ~ReceiveSession() override;

    clsAccountPtr Account() const { return m_rules.Account; }
    void setAccount(const clsAccountPtr &account) { m_rules.Account = account; }
    QSharedPointer<clsCatalog> Catalog() const { return m_rules.Catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_rules.Catalog = catalog; }
    qint16 Action() const { return m_action; }
    void setAction(qint16 action) { m_action = action; }
    bool Schedule() const { return m_schedule; }
    void setSchedule(bool schedule) { m_schedule = schedule; }
    bool TestRule() const { return m_rules.TestRule; }
    void setTestRule(bool test) { m_rules.TestRule = test; }
    // The preferences the session reads; the window loads them once.
    clsPreference &Preference() { return m_oPreference; }
    void setMailStore(const QSharedPointer<MailStore> &store) { m_oMailStore = store; }
    // The account's mailbox folder (received-message text files) and the
    // remove list.
    void setMailBoxPath(const QString &path) { m_sMailBoxPath = path; }
    void setRemovedFile(const QString &path) { m_sRemovedFile = path; }
    QString RemovedFile() const { return m_sRemovedFile; }
    // The delay between a session's end and ReceiveMailDone; 5000 ms.
    void setDoneDelay(int ms) { tmrSchedule.setInterval(ms); }

    // Messages queued for deletion on the server: key "Key=" and the id,
    // item the row's From text.
    void QueueDelete(const QString &key, const QString &from);
    void ClearDeleteList() { m_colDeleteList.clear(); }

    QString SessionLog() const { return m_rules.m_sSessionLog; }
    bool Busy() const { return m_bBusy; }
    qint32 ReturnedCount() const { return m_lReturnedCount; }
    qint32 ProcessedCount() const { return m_lProcessedCount; }

    // True while a session of any window runs.
    static bool AnyRunning();

    // Starts a session for the current action.
    void StartTask();
    // Ends a session that was stopped before it could connect, as a
    // session's end does.
    void FinishWithoutSession();
    // The progress window's Stop: takes effect at the next checkpoint.
    void m_frmMailBox_StopProcess() { m_bStopRequested = true; }

Q_SIGNALS:
    void ReceiveMailDone();

private:
    bool PrepareConnection();
    void m_oPop3_OnConnected();
    void m_oPop3_OnPasswordSentInClear();
    void m_oPop3_OnGetTotalOfMails(qint32 lCount);
    void m_oPop3_OnGetMsgID(const QString &sMsgID, qint32 lMsg);
    void m_oPop3_OnGetMsgHeader(const QByteArray &sData, qint32 lMsg);
    // Goes on with a message listed alone whose tag AskTag asked for: by the
    // id the store holds it under told apart when it holds it, else as any
    // message listed under its id (so also when the server gave no tag).
    void m_oPop3_OnGetMsgTag(const QString &tag, qint32 lMsg);
    void m_oPop3_OnRetrieved(const QByteArray &sData, qint32 lCount);
    void m_oPop3_OnNotRetrieved(qint32 lMsg);
    void m_oPop3_OnDeleted(qint32 lMsg);
    void m_oPop3_OnError(qint32 lError, const QString &ErrDescription);
    void m_oPop3_OnClosed();
    void RetrieveNextMessage(qint32 lMsg);
    bool CheckStopProcess();
    bool IsInDeleteList(const QString &sMsgID, QString &sText) const;
    // The returned-mail and subscription step of the treatment: the status
    // text, and in the treatment the address taken from the message and
    // whether it is deleted on the server (and marked so in its header).
    void TreatReturnedOrSubscription(const QString &id, const QString &subject, const QString &from,
                                     const QString &body, QString &status,
                                     MailStoreTreatment &treatment);
    void RemoveAddress(const QString &address);
    // Whether returned mail's failed address bounced before: asked of the
    // bounce memory once a treatment and recorded before the memory notes a
    // first bounce.
    bool BouncedBefore(const QString &id, const QString &address, MailStoreTreatment &treatment);
    // Runs the treatment's actions on the message in m_oMessage and records
    // their start and end in the store; nothing when the start cannot be
    // recorded. With the record of a treatment cut off in an earlier session
    // it runs that one again.
    std::optional<MailStoreTreatment> Treat(const QString &id, ReceivedRow &row,
                                            const QString &fromName,
                                            const std::optional<MailStoreTreatment> &cutOff);
    // Forgets the treatments the store no longer needs once a session has
    // seen every message on the server.
    void ForgetTreatments();
    // The id under which the message listed as `id` is stored; nothing when
    // it is not stored.
    std::optional<QString> StoredId(const QString &id) const;
    // For an id told apart by a header: the id alone, when the message was
    // stored under it before others shared it.
    std::optional<QString> StoredAlone(const QString &id) const;
    // After message lMsg's id, by what the store holds under it: skipped,
    // deleted as an earlier session asked, or its header or itself asked for.
    void GoOnListed(const QString &sMsgID, qint32 lMsg, const std::optional<QString> &storedAs);
    // A delete session's step: the message goes when its row is queued
    // under `id`.
    void DeleteIfQueued(const QString &id, qint32 lMsg);
    // Whether a row of a message told apart under the id is queued.
    bool IsToldApartInDeleteList(const QString &sMsgID) const;
    // Asks for the tag that would tell message lMsg apart, to know it by.
    void AskTag(qint32 lMsg);
    // Stores the message in m_oMessage in the Inbox (its file written on
    // the store's thread) and lists its row; `done` gets whether it was
    // stored, on this thread and in the order the messages were given.
    void StoreEmail(const QString &id, const ReceivedRow &row, bool deleteOnServer,
                    std::function<void(bool)> done);
    // After a retrieved message: its delete on the server, or the next one.
    void GoOn(qint32 lMsg, bool deleteOnServer);
    QString MessageId(qint32 lMsg) const;
    // Back to idle and, after tmrSchedule, ReceiveMailDone.
    void EndSession();
    void Log(const QString &line);
    // To the error log and the session log.
    void LogBoth(const QString &line);

    ReceiveClient &m_oPop3;
    ReceiveView &m_view;
    RuleSession m_rules;
    RuleEngine m_engine;
    MimeMessage m_oMessage;
    QSharedPointer<MailStore> m_oMailStore;
    clsPreference m_oPreference;
    QString m_sMailBoxPath;
    QString m_sRemovedFile;
    qint16 m_action = RetrieveNew;
    bool m_schedule = false;
    QList<QPair<QString, QString>> m_colDeleteList;
    // The ids met in this session by message number; as many as the server
    // really listed, whatever count it gave.
    QHash<qint32, QString> m_asMsgID;
    QSet<QString> m_seenIds;
    bool m_walkedAll = false; // the walk reached the last message
    qint32 m_lTotalMsg = 0;
    qint32 m_lReturnedCount = 0;
    qint32 m_lProcessedCount = 0;
    bool m_bStopRequested = false;
    bool m_bBusy = false;
    bool m_ssl = false;
    // The account's log-ons through TLS to its server, as the session began.
    std::optional<TlsLogOnMemory> m_tlsLogOns;
    bool m_passwordInClear = false; // this session logged on in clear text
    QString m_lockKey;              // the account held while the session runs
    bool m_closeWaiting = false;    // closed while messages were being stored
    QTimer tmrSchedule;
    // Last, so it is gone first: its work touches no member of the session.
    ReceiveStoreQueue m_storeQueue;
};
