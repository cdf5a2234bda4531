#pragma once

#include "PeerProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestCertificates;

// Dovecot as a POP3 server of its own on 127.0.0.1 (a config of ours, its
// own state folders, run in the foreground): one user "tester" with a
// maildir, a plain port offering STLS and a port with TLS from the start,
// both with the test authority's certificate.
class DovecotServer
{
public:
    DovecotServer();

    static QString userName() { return QStringLiteral("tester"); }
    static QString password() { return QStringLiteral("s3cret-Pw"); }

    // Starts the server; false with the reason in errorText() otherwise.
    bool start(const QString &dovecot, const TestCertificates &certificates);
    // Starts it with no TLS at all: no STLS, no TLS port.
    bool startWithoutTls(const QString &dovecot);
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QString errorText() const { return m_error; }

    // Puts a message into the mailbox, before or after the start; messages
    // are numbered in the order they were added.
    bool addMessage(const QByteArray &bytes);
    // The messages left in the mailbox.
    int messageCount() const;

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    bool writeFile(const QString &relative, const QByteArray &bytes) const;
    bool start(const QString &dovecot, const TestCertificates *certificates);

    QTemporaryDir m_dir;
    PeerProcess m_peer;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    int m_added = 0;
    QString m_error;
};
