#pragma once

#include "HttpRequestReader.h"

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QSslSocket;

// A certificate authority made for this run with openssl, with a server
// certificate for 127.0.0.1 that it signed, and a self-signed certificate
// that nothing trusts.
class ServiceCertificates
{
public:
    bool create(const QString &program);
    QSslCertificate certificate(const char *name) const;
    QSslKey key(const char *name) const;
    QString errorText() const { return m_error; }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    // Makes the program trust this run's authority.
    void trustAuthority() const;

private:
    bool openssl(const QStringList &arguments);
    bool fail(const QString &error);

    QTemporaryDir m_dir;
    QString m_program;
    QString m_error;
};

// The tracking service on 127.0.0.1 over TLS: records each request and
// answers it with the next reply body of its script.
class TrackingServiceStub : public QTcpServer
{
public:
    using Request = ReceivedHttpRequest;

    TrackingServiceStub(const QSslCertificate &certificate, const QSslKey &key);

    // A stub listening with the run's server certificate, set as the
    // program's tracking service; null when it cannot listen.
    static std::unique_ptr<TrackingServiceStub>
    startAsService(const ServiceCertificates &certificates);

    bool start() { return listen(QHostAddress::LocalHost); }
    int connections() const { return m_connections; }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1/").arg(serverPort()); }
    void setReplies(const QList<QByteArray> &replies) { m_replies = replies; }
    // Runs as each request arrives, before it is answered: the client is
    // waiting for the reply meanwhile.
    void setOnRequest(std::function<void(const Request &)> onRequest)
    {
        m_onRequest = std::move(onRequest);
    }
    const QList<Request> &requests() const { return m_requests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void serve(QSslSocket *socket);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<QByteArray> m_replies;
    std::function<void(const Request &)> m_onRequest;
    QList<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};
