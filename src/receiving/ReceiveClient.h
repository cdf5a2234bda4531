#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class Pop3Client;

// The POP3 client as a receive session uses it: every command is answered
// by an event that arrives later from the event loop, and every session
// ends with one OnClosed. The real client is Pop3ReceiveClient; tests give
// the session a scripted one.
class ReceiveClient : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // 0 when the next connection can be secured.
    virtual qint32 StartSSL() = 0;
    virtual void EndSSL() = 0;
    // The account logged on to the server through TLS before: a server that
    // offers no STLS any more gets no log-on (OnError, then OnClosed).
    virtual void setTlsUsedBefore(bool on) = 0;
    virtual void setPort(qint32 port) = 0;
    virtual void setTimeout(qint32 seconds) = 0;
    // 1 writes the protocol log "popmail.log".
    virtual void setEnableLog(qint32 on) = 0;
    virtual void Connect(const QString &server, const QString &user, const QString &password) = 0;
    virtual void GetTotalOfMails() = 0;
    virtual void GetMsgID(qint32 lMsg) = 0;
    virtual void Retrieve(qint32 lMsg) = 0;
    virtual void GetMsgHeader(qint32 lMsg) = 0;
    // Answered by OnGetMsgTag, also when the server gives nothing to make
    // the tag of (it is empty then).
    virtual void GetMsgTag(qint32 lMsg) = 0;
    virtual void DeleteMsg(qint32 lMsg) = 0;
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;

Q_SIGNALS:
    // Logged on: through TLS, unless OnPasswordSentInClear came before it.
    void OnConnected();
    // The server offers no TLS: the password went out unencrypted.
    void OnPasswordSentInClear();
    void OnGetTotalOfMails(qint32 lCount);
    void OnGetMsgID(const QString &sMsgID, qint32 lMsg);
    void OnRetrieved(const QByteArray &sData, qint32 lCount);
    // Message lMsg was not retrieved (OnError said why); the session goes on.
    void OnNotRetrieved(qint32 lMsg);
    void OnGetMsgHeader(const QByteArray &sData, qint32 lMsg);
    // The tag that tells the message apart from others under its id.
    void OnGetMsgTag(const QString &tag, qint32 lMsg);
    void OnDeleted(qint32 lMsg);
    void OnError(qint32 lError, const QString &ErrDescription);
    void OnClosed();
};

// The receive session's client over the real POP3 client.
class Pop3ReceiveClient final : public ReceiveClient
{
    Q_OBJECT

public:
    explicit Pop3ReceiveClient(QObject *parent = nullptr);
    ~Pop3ReceiveClient() override;

    qint32 StartSSL() override;
    void EndSSL() override;
    void setTlsUsedBefore(bool on) override;
    void setPort(qint32 port) override;
    void setTimeout(qint32 seconds) override;
    void setEnableLog(qint32 on) override;
    void Connect(const QString &server, const QString &user, const QString &password) override;
    void GetTotalOfMails() override;
    void GetMsgID(qint32 lMsg) override;
    void Retrieve(qint32 lMsg) override;
    void GetMsgHeader(qint32 lMsg) override;
    void GetMsgTag(qint32 lMsg) override;
    void DeleteMsg(qint32 lMsg) override;
    void Close() override;
    bool IsConnected() const override;

private:
    Pop3Client *m_client;
};
