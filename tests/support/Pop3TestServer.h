#pragma once

// A POP3 server on 127.0.0.1 serving a mailbox the test fills, on a thread of
// its own, so that a receive session runs against it on the test's thread
// (or in a second process) with its event loop. Messages are numbered from 1
// at each log-on; DELE marks a message and only an answered QUIT deletes the
// marked ones, as a real server does. It can misbehave as a broken or hostile
// server would.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

class QSslSocket;
class QTcpSocket;

class Pop3TestServer
{
public:
    Pop3TestServer();
    ~Pop3TestServer();
    Pop3TestServer(const Pop3TestServer &) = delete;
    Pop3TestServer &operator=(const Pop3TestServer &) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }

    void addMessage(const QByteArray &uid, const QByteArray &raw);
    // Takes a message away, as another mail program would (0 is the first).
    void removeMessageAt(int index);
    // The unique ids of the messages left, in order.
    QList<QByteArray> uids() const;
    // The commands heard, without their line ends (a password as "PASS ****").
    QStringList commands() const;
    void clearCommands();

    // STAT answers this many messages, whatever the mailbox holds.
    void setStatCount(qint64 count);
    // On hearing this command line the server drops the connection without
    // a word ("QUIT": no deletion is ever made).
    void setDropAt(const QByteArray &command);
    // Answers -ERR to every command with this verb ("TOP": a server that
    // gives no headers); empty: none.
    void setRefused(const QByteArray &verb);
    // Answers CAPA from now on, listing STLS and taking the client into TLS
    // with this certificate (the test authority's, which the client must
    // trust) while `offered`; without it CAPA lists no STLS, as when someone
    // on the path took it out. A server never given a certificate knows no
    // CAPA.
    void offerStls(const QString &certFile, const QString &keyFile, bool offered = true);

private:
    struct Message
    {
        QByteArray uid;
        QByteArray raw;
    };

    void run();
    void serve(QSslSocket &socket);
    bool say(QTcpSocket &socket, const QByteArray &bytes);
    // The answer to CAPA, and to STLS after which the server takes the
    // client into TLS (false: the handshake failed).
    QByteArray capabilities(const QSslSocket &socket) const;
    bool startTls(QSslSocket &socket);

    mutable QMutex m_mutex;
    QList<Message> m_messages;
    QStringList m_commands;
    std::optional<qint64> m_statCount;
    QByteArray m_dropAt;
    QByteArray m_refused;
    QString m_certFile;
    QString m_keyFile;
    bool m_stlsOffered = false;
    std::atomic_bool m_stop{false};
    std::atomic<quint16> m_port{0};
    std::unique_ptr<QThread> m_thread;
};
