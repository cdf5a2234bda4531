#pragma once

#include "Pop3Types.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class Pop3Worker;

// The POP3 client of a receive window or an account test: the event-driven
// interface those are written against, and nothing of the protocol itself.
// It owns a worker thread on which a Pop3Session speaks the protocol with
// blocking calls; each command here becomes a call there, and each of the
// session's signals comes back as one of the events below. So the two
// layers differ in threading and in who calls whom; the limits and the TLS
// choice are only handed on to the session.
//
// Every command is answered by an event; the events arrive queued on the
// client's thread, never inside the command call, so a handler may issue
// the next command. A failure is reported by OnError and ends the session,
// and every session ends with one OnClosed: after a refused log-on, a lost
// connection or a time-out too.
class Pop3Client : public QObject
{
    Q_OBJECT

public:
    explicit Pop3Client(QObject *parent = nullptr);
    ~Pop3Client() override;

    qint32 Port() const { return m_port; }
    void setPort(qint32 port) { m_port = port; }
    // Seconds to wait for the server; 0 or less means 60.
    qint32 Timeout() const { return m_timeout; }
    void setTimeout(qint32 seconds) { m_timeout = seconds; }
    // The largest message (or header, or listing) taken from the server, in
    // bytes. A message the server lists as larger is left there unread:
    // OnError with Pop3Error::TooLarge, then OnNotRetrieved, and the session
    // goes on. An answer that runs past it anyway ends the session.
    qint64 MessageSizeLimit() const { return m_sizeLimit; }
    void setMessageSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    // Seconds that one whole message (or header, or listing) may take,
    // however slowly the server keeps sending, with one more second for each
    // 32 KiB of the size the server announced; past them the session ends.
    qint32 AnswerTimeLimit() const { return m_answerTime; }
    void setAnswerTimeLimit(qint32 seconds) { m_answerTime = seconds; }
    // 1: the dialogue goes to the protocol log "popmail.log" of the log
    // module. The password is never written; message data is logged as its
    // size.
    qint32 EnableLog() const { return m_enableLog; }
    void setEnableLog(qint32 on) { m_enableLog = on; }

    // Asks for a secure connection for the next sessions: TLS from the start
    // on port 995, a required STLS on any other. 0 when TLS is available.
    qint32 StartSSL();
    // Back to the plain rule: STLS whenever the server offers it, clear text
    // with a server that offers no TLS.
    void EndSSL();
    // The account logged on to the server of the next sessions through TLS
    // before: one that offers no STLS any more gets no log-on, and the
    // session ends with OnError (Pop3Error::TlsFailed) saying so.
    void setTlsUsedBefore(bool on) { m_tlsUsedBefore = on; }

    void Connect(const QString &server, const QString &user, const QString &password);
    void GetTotalOfMails();
    void GetMsgID(qint32 lMsg);
    void Retrieve(qint32 lMsg);
    void GetMsgHeader(qint32 lMsg);
    // The tag that tells message lMsg apart from others listed under its id
    // (ToldApartIds), as the id listing makes it when the server shares one
    // id among messages: a server that refuses the header and the size ends
    // nothing, and the tag is empty.
    void GetMsgTag(qint32 lMsg);
    void DeleteMsg(qint32 lMsg);
    void Close();
    bool IsConnected() const { return m_connected; }

Q_SIGNALS:
    // Logged on: through TLS, unless OnPasswordSentInClear came before it.
    void OnConnected();
    // The server offers no TLS, and the account does not ask for it: the
    // password went out unencrypted (before OnConnected).
    void OnPasswordSentInClear();
    void OnGetTotalOfMails(qint32 lCount);
    void OnGetMsgID(const QString &sMsgID, qint32 lMsg);
    // The server has begun to send message lMsg.
    void OnRetrieve(qint32 lMsg);
    // The whole message as the server keeps it: CR LF and 8-bit bytes kept.
    void OnRetrieved(const QByteArray &sData, qint32 lCount);
    // Message lMsg was not retrieved (OnError said why); the session goes on.
    void OnNotRetrieved(qint32 lMsg);
    void OnGetMsgHeader(const QByteArray &sData, qint32 lMsg);
    void OnGetMsgTag(const QString &tag, qint32 lMsg);
    void OnDeleted(qint32 lMsg);
    // Each status line of the server with its line end; never message data.
    void OnServerRespond(const QString &Response);
    void OnError(qint32 lError, const QString &ErrDescription);
    void OnClosed();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class Pop3Worker;

    void watch(const QMetaMethod &signal);

    qint32 m_port = 110;
    qint32 m_timeout = 60;
    qint64 m_sizeLimit = Pop3Limits::MaxAnswerBytes;
    qint32 m_answerTime = Pop3Limits::AnswerSeconds;
    qint32 m_enableLog = 0;
    bool m_ssl = false;
    bool m_tlsUsedBefore = false;
    std::atomic_bool m_connected{false};
    // Events nobody listens to are not sent across threads.
    std::atomic_bool m_retrieveWatched{false};
    std::atomic_bool m_responseWatched{false};
    // The session's id listing, copied to this thread: an id is answered
    // without waking the worker, once per message.
    QHash<qint32, QString> m_ids;
    // The messages the session has read ahead, copied to this thread in the
    // same way, and those the caller asked to delete and whose deletion is
    // not told yet, never handed out.
    QMap<qint32, QByteArray> m_readAhead;
    QSet<qint32> m_deleteAsked;
    std::unique_ptr<Pop3Worker> m_worker;
};
