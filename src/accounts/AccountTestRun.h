#pragma once

#include "Pop3Client.h"
#include "clsAccount.h"
#include "globals.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class clsSendMailX;

// The account test without its window: one test message from the account
// to its own address through the sending engine, then a POP3 log-on that
// counts the messages and fetches the first. Every step goes to the report;
// the dialogue to "sendmail.log", the whole report to the error log at the
// end. The account is only read. The window shows what `changed` announces.
class AccountTestRun : public QObject
{
    Q_OBJECT

public:
    enum class Picture { None, Outgoing, Incoming, Completed, Failed };

    explicit AccountTestRun(const clsAccountPtr &account, QObject *parent = nullptr);
    ~AccountTestRun() override;

    // Loading: holds the sending flag, writes the test's header to the send
    // log and starts tmrSend.
    void Start();

    // The timers' work: each switches its timer off and runs its part.
    void tmrSend_Timer();
    void tmrReceive_Timer();
    QTimer &tmrSend() { return m_tmrSend; }
    QTimer &tmrReceive() { return m_tmrReceive; }

    void cmdStop_Click();
    // The window may close only while neither part runs.
    bool Busy() const { return m_bSmtpTesting || m_bPopTesting; }

    QString Report() const { return m_report; }
    QString SmtpDesc() const { return m_smtpDesc; }
    QString PopDesc() const { return m_popDesc; }
    Picture SmtpPicture() const { return m_smtpPicture; }
    Picture PopPicture() const { return m_popPicture; }
    bool StopEnabled() const { return m_stopEnabled; }
    bool CloseEnabled() const { return m_closeEnabled; }
    bool Hourglass() const { return m_hourglass; }
    bool ServersShown() const { return m_serversShown; }
    const clsAccount &Account() const { return *m_account; }

    // The sender of the SMTP part, made anew for each run of it (tests
    // shorten its idle second through this).
    clsSendMailX *sender() const { return m_oSendMail.get(); }

Q_SIGNALS:
    void changed();

private:
    void SentMail();
    void CheckMailBox();
    bool StopAction();
    void UpdateButtons();
    void append(const QString &text);
    void endPopWithError(const QString &text);
    // Either part logged on to a server that offers no TLS.
    void reportPasswordInClear();

    void m_oSendMail_Connected();
    void m_oSendMail_DebugLog(const QString &Response);
    void m_oSendMail_DebugMessage(const QString &ErrorDesc);
    void m_oSendMail_Completed(qint32 ErrorCode);
    void m_oPop3_OnConnected();
    void m_oPop3_OnGetTotalOfMails(qint32 lCount);
    void m_oPop3_OnRetrieve();
    void m_oPop3_OnRetrieved();
    void m_oPop3_OnServerRespond(const QString &Response);
    void m_oPop3_OnError(const QString &ErrDescription);
    void m_oPop3_OnClosed();

    clsAccountPtr m_account;
    std::unique_ptr<clsSendMailX> m_oSendMail;
    Pop3Client m_oPop3;
    Globals::SendingMailHold m_sendingMail;
    QTimer m_tmrSend;
    QTimer m_tmrReceive;
    bool m_bStopRequested = false;
    bool m_bSmtpTesting = false;
    bool m_bPopTesting = false;

    QString m_report;
    QString m_smtpDesc;
    QString m_popDesc;
    Picture m_smtpPicture = Picture::None;
    Picture m_popPicture = Picture::None;
    bool m_stopEnabled = true;
    bool m_closeEnabled = true;
    bool m_hourglass = false;
    bool m_serversShown = false;
};
