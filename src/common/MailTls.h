#pragma once

#include <QString>
#include <QStringList>

class QSslSocket;

// The one rule by which the mail sessions (SMTP and POP3) keep a log-on from
// whoever stands between us and the server. TLS, once started, must end with
// a certificate that verifies for the server's name, or the session ends with
// the certificate's problem before it logs on: no certificate error is ever
// let pass, and a handshake that breaks is never followed by a try in clear
// text, which anyone on the path could force. A server that offers to start
// TLS is always spoken to through it. Only a server that offers no TLS at all,
// for an account that does not ask for a secure connection, gets the log-on
// in clear text, and the session says so.
namespace MailTls {

// What a session on a plain connection does once it knows whether the
// server offers to start TLS (STARTTLS, STLS).
enum class Plan {
    StartTls, // offered: taken, whatever the account asks for
    Refuse,   // not offered, but the account asks for a secure connection
    Clear,    // not offered, and the account does not ask: on in clear text
};
Plan planFor(bool offered, bool secureAsked);

// Keeps the certificate problems that the socket's handshakes report in
// `problems` (which must outlive the socket); the handshake then fails.
void collectProblems(QSslSocket &socket, QStringList &problems);

// Why a handshake did not end encrypted: "TLS could not be started: " and
// the certificate's problems, or the socket's own error when the
// certificate was not the cause.
QString handshakeFailure(const QStringList &problems, const QString &socketError);

} // namespace MailTls
