#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

bool TestCertificates::make(const QString &openssl)
{
    const QString ext = m_dir.filePath(QStringLiteral("server.ext"));
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly))
        return false;
    extFile.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extFile.close();
    const QStringList ec = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return run(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), path("ca.key"), QStringLiteral("-out"),
                                 caFile(), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Vevivade Test CA")})
           && run(openssl,
                  QStringList{QStringLiteral("req")} + ec
                      + QStringList{QStringLiteral("-keyout"), keyFile(), QStringLiteral("-out"),
                                    path("server.csr"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=localhost")})
           && run(openssl,
                  {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                   path("server.csr"), QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"),
                   path("ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                   certFile(), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-extfile"), ext});
}

bool TestCertificates::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(20000) && process.exitCode() == 0)
        return true;
    qWarning("openssl failed: %s", process.readAll().constData());
    return false;
}
