#pragma once

#include "AddressVerifier.h"
#include "MxResolver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// The address verifier: looks up the mail exchanger of the address's domain
// and asks it, in a HELO, MAIL FROM, RCPT TO and QUIT dialogue, whether it
// takes the address as a recipient. It never sends mail. Everything runs on
// its thread's event loop; two time-outs bound a check, so each
// GetEmailServer ends in exactly one OnTestEmailAddr:
//   0 "ok"; 1 the server's 5xx reply to RCPT TO, "Lookup MX failed: " and
//   the address, or "Connect error: " and the exchanger; 2 "Unconfirm:" and
//   any other refusal, or one of the two time-out texts.
// The dialogue acts once per complete reply, however the reply arrives
// (in pieces, or as "250-" continuation lines).
class smtp final : public AddressVerifier
{
    Q_OBJECT

public:
    // The resolver is shared by the probes and must outlive them.
    explicit smtp(MxResolver *resolver, QObject *parent = nullptr);
    ~smtp() override;

    qint16 ErrCode() const { return m_errCode; }
    QString EmailAddress() const { return m_emailAddress; }
    void setEmailAddress(const QString &address) { m_emailAddress = address; }
    // Only sending sets it, and the verifier never sends mail.
    bool Busy() const { return false; }
    qint16 UseFQDN() const override { return m_useFQDN; }
    void setUseFQDN(qint16 value) override { m_useFQDN = value; }

    void GetEmailServer(const QString &sEmailAddress, qint32 index = 1) override;
    void Cancel() override;

    // The exchanger's port (25 in use; tests point it at their server).
    void setPort(quint16 port) { m_port = port; }
    // The exchanger lookup's and the dialogue's time-outs, 30 s each.
    void setTimeouts(int lookupMs, int dialogueMs);
    // The exchanger that the last lookup gave.
    QString Exchanger() const { return m_exchanger; }

Q_SIGNALS:
    void UpdateStatus(qint32 lCode, const QString &Description);
    void OnError(qint32 lError, const QString &ErrDescription, const QString &sEmailAddr);

private:
    void m_oSMTP_OnGetEmailServer(quint64 id, const MxAnswer &answer);
    void tmrTimeOutSMTP_Timer();
    void tmrTimeoutSOCKET_Timer();
    void skVerifyAddr_Connect();
    void skVerifyAddr_Receive();
    void skVerifyAddr_Exception(QAbstractSocket::SocketError error);
    void handleReply(const QString &reply);
    void SendCommand(const QString &command);
    void RaiseTestResult(qint32 code, const QString &text);
    void closeSocket();

    QPointer<MxResolver> m_resolver;
    QTcpSocket m_skVerifyAddr;
    QTimer m_tmrTimeOutSMTP;
    QTimer m_tmrTimeoutSOCKET;

    QString m_emailAddress;
    QString m_exchanger;
    QString m_localComputerName;
    qint16 m_useFQDN = 0;
    quint16 m_port = 25;
    quint64 m_lookupId = 0; // 0: no lookup pending

    qint32 m_resultCode = 0;
    QString m_resultText;
    bool m_resultRaised = true;
    QString m_step;
    QString m_repeatedStep; // the step whose command was sent again once
    QString m_lastSocketText;
    QString m_lastErrorText;
    qint16 m_errCode = 0;

    QByteArray m_received; // bytes of a reply not yet complete
    QStringList m_replyLines;
};
