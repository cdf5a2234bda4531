#include "MailTls.h"

#include <QSslError>
#include <QSslSocket>

namespace MailTls {

Plan planFor(bool offered, bool secureAsked)
{
    if (offered)
        return Plan::StartTls;
    return secureAsked ? Plan::Refuse : Plan::Clear;
}

void collectProblems(QSslSocket &socket, QStringList &problems)
{
    // Nothing here calls ignoreSslErrors(): Qt then ends the handshake.
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket,
                     [&problems](const QList<QSslError> &errors) {
                         for (const QSslError &error : errors)
                             problems << error.errorString();
                     });
}

QString handshakeFailure(const QStringList &problems, const QString &socketError)
{
    return QStringLiteral("TLS could not be started: ")
           + (problems.isEmpty() ? socketError : problems.join(u"; "));
}

} // namespace MailTls
