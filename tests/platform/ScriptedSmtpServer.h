#pragma once

// The server's end of a scripted SMTP dialogue, played with blocking calls on
// the test's thread while the client runs on another: the test says each
// reply and hears the exact bytes the client wrote.
#include "TlsReadyListener.h"

#include <QByteArrayList>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>

#include <memory>
#include <utility>

class ScriptedSmtpServer
{
public:
    ScriptedSmtpServer() { m_listener.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return m_listener.serverPort(); }

    // The next connection, in the order they came: one wait may take in
    // several that came together.
    bool accept(int timeoutMs = 5000)
    {
        if (!m_listener.hasPendingConnections() && !m_listener.waitForNewConnection(timeoutMs))
            return false;
        m_socket.reset(static_cast<QSslSocket *>(m_listener.nextPendingConnection()));
        m_socket->setParent(nullptr);
        return true;
    }

    // Whether the client has connected again (asked once its session is over,
    // so a connection it made is waiting already).
    bool connectedAgain()
    {
        return m_listener.hasPendingConnections() || m_listener.waitForNewConnection(0);
    }

    // Takes the client into TLS with this certificate; true when the
    // handshake ended encrypted.
    bool startTls(const QString &certFile, const QString &keyFile)
    {
        QFile key(keyFile);
        if (!key.open(QIODevice::ReadOnly))
            return false;
        m_socket->setLocalCertificate(QSslCertificate::fromPath(certFile).value(0));
        m_socket->setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        m_buffer.clear();
        m_socket->startServerEncryption();
        return m_socket->waitForEncrypted(5000);
    }

    // Everything the client writes until it closes the connection (read
    // through TLS when the handshake succeeded).
    QByteArray hearUntilClosed()
    {
        QByteArray heard = std::exchange(m_buffer, QByteArray());
        while (m_socket->state() == QAbstractSocket::ConnectedState
               && m_socket->waitForReadyRead(3000))
            heard += m_socket->readAll();
        return heard + m_socket->readAll();
    }

    void say(const QByteArray &lines)
    {
        m_socket->write(lines);
        m_socket->waitForBytesWritten(2000);
    }

    // Exactly `size` bytes from the client, or fewer when it stops writing.
    QByteArray hear(qsizetype size)
    {
        while (m_buffer.size() < size && m_socket->waitForReadyRead(3000))
            m_buffer += m_socket->readAll();
        const QByteArray heard = m_buffer.left(size);
        m_buffer.remove(0, heard.size());
        return heard;
    }

    // Like hear(), but taking at most `chunk` bytes every `pauseMs`, as a slow
    // link would: the client's writes stall again and again on the way.
    // (What the client's socket buffers still hold at the end drains slowly
    // too, so a test reads the last part at full speed with hear().)
    QByteArray hearSlowly(qsizetype size, qsizetype chunk, int pauseMs)
    {
        m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(chunk));
        m_socket->setReadBufferSize(chunk);
        QByteArray heard = std::exchange(m_buffer, QByteArray());
        while (heard.size() < size
               && (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(3000))) {
            heard += m_socket->read(qMin(chunk, size - heard.size()));
            QThread::msleep(pauseMs);
        }
        m_socket->setReadBufferSize(0);
        return heard;
    }

    // Whether the client stays silent for `waitMs`.
    bool heardNothing(int waitMs)
    {
        return m_buffer.isEmpty() && m_socket->bytesAvailable() == 0
               && !m_socket->waitForReadyRead(waitMs);
    }

    QByteArray hearLine()
    {
        // What came with the end of a TLS handshake is read already.
        m_buffer += m_socket->readAll();
        while (!m_buffer.contains("\r\n") && m_socket->waitForReadyRead(3000))
            m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n");
        const QByteArray line = end < 0 ? m_buffer : m_buffer.left(end + 2);
        m_buffer.remove(0, line.size());
        return line;
    }

    // Greets with `greeting` and hears the client's EHLO.
    bool hearEhlo(const QByteArray &greeting = "220 scripted ESMTP\r\n")
    {
        say(greeting);
        return hearLine().startsWith("EHLO ");
    }

    // The greeting and EHLO exchange, offering `extensions` (one per line).
    bool greet(const QByteArrayList &extensions = {})
    {
        if (!hearEhlo())
            return false;
        const QByteArrayList lines = QByteArrayList{"scripted"} + extensions;
        QByteArray reply;
        for (qsizetype i = 0; i < lines.size(); ++i)
            reply += "250" + QByteArray(i + 1 < lines.size() ? "-" : " ") + lines[i] + "\r\n";
        say(reply);
        return true;
    }

    bool clientClosed()
    {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return true;
        m_socket->waitForDisconnected(3000);
        return m_socket->state() == QAbstractSocket::UnconnectedState;
    }

    void hangUp() { m_socket->disconnectFromHost(); }

    // A message's content as the client wrote it, up to and with its
    // end-of-data line; empty when the client stops before that line.
    QByteArray hearData()
    {
        QByteArray data;
        for (QByteArray line = hearLine(); !line.isEmpty(); line = hearLine()) {
            data += line;
            if (line == ".\r\n")
                return data;
        }
        return {};
    }

    // Accepts the MAIL FROM, one RCPT TO and the DATA of a transaction sent
    // without pipelining (the first two starting as given).
    bool takeEnvelope(const QByteArray &mailFrom = "MAIL FROM:",
                      const QByteArray &rcptTo = "RCPT TO:")
    {
        if (!hearLine().startsWith(mailFrom))
            return false;
        say("250 2.1.0 Ok\r\n");
        if (!hearLine().startsWith(rcptTo))
            return false;
        say("250 2.1.5 Ok\r\n");
        if (hearLine() != "DATA\r\n")
            return false;
        say("354 go\r\n");
        return true;
    }

    // Accepts one message of `contentSize` bytes sent without pipelining,
    // and QUIT after it when `quit` is set.
    bool takeMessage(qsizetype contentSize, bool quit = true)
    {
        if (!takeEnvelope())
            return false;
        if (!hear(contentSize + 3).endsWith("\r\n.\r\n"))
            return false;
        say("250 2.0.0 queued\r\n");
        if (!quit)
            return true;
        if (hearLine() != "QUIT\r\n")
            return false;
        say("221 2.0.0 Bye\r\n");
        return true;
    }

private:
    TlsReadyListener m_listener;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
};
