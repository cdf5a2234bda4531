#pragma once

#include "PeerProcess.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// The SMTP capture server of tests/peers/smtp_capture.py (aiosmtpd with a
// handler of ours) on a free port of 127.0.0.1: it saves every accepted
// message as Python's own MIME parser reads it, refuses recipients whose
// local part begins with "reject" (550) or "tempfail" (450) and drops the
// connection at "drop". The options are the script's (log-on, TLS).
class CaptureServer
{
public:
    // On a free port, or on `port` (that of a server stopped before).
    bool start(const QStringList &options = {}, quint16 port = 0);
    quint16 port() const { return m_port; }

    // The messages saved so far, in arrival order.
    QList<QJsonObject> messages() const;

    // The first value of a header of a saved message.
    static QString header(const QJsonObject &message, const char *name);
    // The envelope recipients of a saved message.
    static QStringList recipients(const QJsonObject &message);
    // The envelope recipients of every saved message, sorted.
    QStringList receivedBy() const;
    // The saved message whose one recipient is address; empty when none.
    static QJsonObject messageTo(const QList<QJsonObject> &saved, const QString &address);

private:
    PeerProcess m_peer;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
};
