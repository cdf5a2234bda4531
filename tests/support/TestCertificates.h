#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority and a server certificate it signed, for localhost
// and 127.0.0.1, made with openssl in a folder of their own.
class TestCertificates
{
public:
    bool make(const QString &openssl);

    QString caFile() const { return path("ca.pem"); }
    QString certFile() const { return path("server.pem"); }
    QString keyFile() const { return path("server.key"); }

    // Certificates a client must refuse for localhost and 127.0.0.1, each
    // with its own key (after make()).
    enum class Impostor {
        OtherName,  // by the test authority, for another host only
        SelfSigned, // for localhost and 127.0.0.1, signed by itself
    };
    bool makeImpostor(const QString &openssl, Impostor kind);
    QString impostorCertFile(Impostor kind) const;
    QString impostorKeyFile(Impostor kind) const;

private:
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    bool writeExtensions(const char *name, const QByteArray &subjectAltName) const;
    static bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir m_dir;
};

// Has every TLS socket made while it lives trust the test authority of the
// given certificates (after their make()), as a client of a test server must.
class TrustTestAuthority
{
public:
    explicit TrustTestAuthority(const TestCertificates &certificates);
    ~TrustTestAuthority();
    TrustTestAuthority(const TrustTestAuthority &) = delete;
    TrustTestAuthority &operator=(const TrustTestAuthority &) = delete;

private:
    QSslConfiguration m_system = QSslConfiguration::defaultConfiguration();
};
