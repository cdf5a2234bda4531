#pragma once

#include "PeerProcess.h"

#include <QStringList>
#include <QTemporaryDir>

// dnsmasq serving a test zone on a free port of 127.0.0.1, from a config of
// ours: names under the zone that it does not know are NXDOMAIN, names
// outside it are REFUSED. Lines are dnsmasq's own options, for example
// "mx-host=good.example.test,mx1.good.example.test,10" or
// "host-record=mx1.good.example.test,127.0.0.1".
class DnsmasqServer
{
public:
    bool start(const QString &program, const QString &zone, const QStringList &lines);
    quint16 port() const { return m_port; }
    QString errorText() const { return m_peer.errorText(); }

private:
    PeerProcess m_peer;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
};
