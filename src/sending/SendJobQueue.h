#pragma once

#include "SendLogs.h"
#include "TlsLogOnMemory.h"
#include "TrackingClient.h"
#include "WindowFactory.h"
#include "clsCatalog.h"
#include "clsMail.h"
#include "clsSendMailX.h"
#include "globals.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// One row of the task list: a queued campaign.
struct SendTaskRow
{
    QString key;  // "Key=" and the campaign id
    QString icon; // "Normal", "Sending", "Completed" or "Error"
    QString task;
    QString mailTo; // passwords masked
    QString account;
    QString tracking; // "Enabled", "Disabled" or "Failed"
    QString status;
};

// Everything the send window shows, kept by the queue so that a test reads
// it without the window.
struct SendWindowState
{
    QString connect; // lblConnect
    QString status = QStringLiteral("Please wait while preparing send mail  ...");
    QString duration = QStringLiteral("Duration:");
    QString sent = QStringLiteral("Addresses Sent:");
    QString unsent = QStringLiteral("Addresses Unsent:");
    QString skip;
    QString statusBar;
    qint32 progressMax = 100;
    qint32 progressValue = 0;
    QString stopCaption = QStringLiteral("&Stop");
    bool stopEnabled = true;
    bool errorShown = false; // imgError in place of imgAnimation
    QString errorPane;
    int tab = 0; // 0 "Tasks", 1 "Logs"
    QList<SendTaskRow> rows;
};

// The send window's job queue and the rules of a job, without widgets:
// campaigns handed over by AddToCollection are sent one after another, each
// by a new sending engine, with the send logs, the tracking requests, the
// resume point in send.sts and the outcome stored in the campaign record.
// The window shows state() whenever StateChanged is raised and unloads at
// UnloadRequested.
//
// The engine and the tracking requests wait on nested event loops, during
// which the window's timers, the engine's events and the Stop button are
// handled. A stop or an unload that arrives while the job is being set up
// ends that job before its engine starts.
class SendJobQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int StartDelayMs = 200;
    static constexpr int TickMs = 1000;
    static constexpr int CloseCountdown = 60;

    explicit SendJobQueue(QObject *parent = nullptr);
    ~SendJobQueue() override;

    const SendWindowState &state() const { return m_state; }
    static void setMainHooks(const SendWindowMainHooks &hooks);

    clsCatalogPtr Catalog() const { return m_catalog; }
    // A null catalog is ignored.
    void setCatalog(const clsCatalogPtr &catalog);

    // The window's load: logs, banner, the hold on g_bSendingMail and the
    // first job's timer.
    void Form_Load();
    void AddToCollection(const clsMailPtr &oMail);
    // The range of list positions the job sends, or an empty text when it
    // cannot be sent; resumeOffset gets the addresses done in earlier runs.
    static QString GetMailToSend(const clsMail &oMail, qint32 &resumeOffset);

    // What the end of a job stores in its campaign record.
    struct JobOutcome
    {
        qint32 NumberofEmailSent = 0;
        qint32 Status = 0;
        std::optional<qint32> sendStatus; // the campaign's send.sts entry
        bool sentItems = false;           // moves to Sent Items
        bool nextDay = false;             // Sent := a day from now
    };
    static JobOutcome Outcome(bool ruleJob, bool stopping, qint32 code, qint32 addressesSent,
                              qint32 lastPosition);

    // The user's Stop or Close.
    void cmdStop_Click();
    // The title bar's close: false while a job is being stopped for it.
    bool Form_QueryUnload(bool byUser);
    // The unload: releases the hold and stops a running job. The window is
    // deleted at Released, once no job's call is on the stack any more.
    void Form_Unload();
    bool IsUnloaded() const { return m_unloaded; }

    void tmrstart_Timer();
    void tmrDuration_Timer();
    void tmrEnd_Timer();

    QTimer *tmrstart() const { return m_tmrstart; }
    QTimer *tmrDuration() const { return m_tmrDuration; }
    QTimer *tmrEnd() const { return m_tmrEnd; }

    clsMailPtr CurrentJob() const { return m_currentJob; }
    clsSendMailX *Engine() const { return m_oSendMail; }
    bool Sending() const { return m_sending; }
    bool Stopping() const { return m_stopping; }
    qint32 LastPosition() const { return m_lastPosition; }
    qint32 EndTicks() const { return m_endTicks; }

Q_SIGNALS:
    void StateChanged();
    void UnloadRequested();
    // The unload happened and every job call has returned.
    void Released();

private:
    void AddToListView(const clsMail &oMail);
    void SentMailCollection();
    void SentMail();
    void SaveDatabase(qint32 code);
    void UpdateUI(qint32 code, const QString &text);
    void setErrorStatus(qint32 lErrNumber, const QString &sErrDesc);
    void UpdateStopButton();

    void m_oSendMail_Completed(qint32 ErrorCode, const QString &ErrorDesc);
    void m_oSendMail_Connected(qint32 lMaxProgress, qint32 lMaxProgressEmails);
    void m_oSendMail_DebugLog(const QString &Response);
    void m_oSendMail_DebugMessage(const QString &ErrorDesc, const QString &sRecipients,
                                  const QString &sSubject);
    void m_oSendMail_Prepare(qint32 lMax, qint32 lValue, const QString &sDescr);
    void m_oSendMail_Progress(const QString &sType, qint32 lNum, const QString &sRecipients,
                              qint32 lLastPos);
    void m_oSendMail_Submit(qint32 lNumEmail);
    // Told in the error pane and "Mail.log", once a job.
    void m_oSendMail_PasswordSentInClear();

    SendTaskRow *row(const QString &key);
    void setRowIcon(const QString &icon);
    void releaseEngine();
    void appendErrorPane(const QString &text);
    void addProgressStep();
    // Shows the state and gives the message loop a turn.
    void doEvents();
    void changed() { Q_EMIT StateChanged(); }
    void leaveJobCall();

    SendWindowState m_state;
    clsCatalogPtr m_catalog;
    QList<clsMailPtr> m_jobs;
    QHash<QString, clsMailPtr> m_jobsByKey;
    clsMailPtr m_currentJob;
    clsSendMailX *m_oSendMail = nullptr;
    std::unique_ptr<TrackingClient> m_tracking;
    Globals::SendingMailHold m_hold;
    SendLogs::SendMailReplyBuffer m_replyBuffer;
    // The job's account's log-ons through TLS to its SMTP server.
    std::optional<TlsLogOnMemory> m_tlsLogOns;
    bool m_passwordInClearTold = false; // in this job

    QTimer *m_tmrstart;
    QTimer *m_tmrDuration;
    QTimer *m_tmrEnd;

    qint32 m_completedCount = 0;
    bool m_stopping = false;
    bool m_sending = false;
    bool m_skipShown = false;
    QString m_serverName;
    QDateTime m_jobStart;
    QString m_numberToSend;
    qint32 m_lastPosition = 0;
    qint32 m_resumeOffset = 0;
    qint32 m_endTicks = 0;
    bool m_loadFailed = false;
    bool m_unloaded = false;
    int m_jobCalls = 0;                          // SentMail and Completed calls on the stack
    QSet<const clsSendMailX *> m_runningEngines; // inside their SendMail
};
