#pragma once

#include <QSslSocket>
#include <QTcpServer>

// A test server's listener that hands out its connections as sockets that
// can start TLS, plain until the server starts it.
class TlsReadyListener : public QTcpServer
{
protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        addPendingConnection(socket);
    }
};
