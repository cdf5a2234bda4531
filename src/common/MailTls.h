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
// for an account that does not ask for a secure connection and has never
// logged on to that server through TLS, gets the log-on in clear text, and
// the session says so.
namespace MailTls {

// Why a session must not log on without TLS.
enum class Need {
    None,       // nothing asks for it
    Asked,      // the account asks for a secure connection
    UsedBefore, // the account logged on to this server through TLS before: an
                // offer that went missing since was most likely taken out on
                // the way
};

// An account's asking for a secure connection comes first.
Need needFor(bool secureAsked, bool usedBefore);

// What a session on a plain connection does once it knows whether the
// server offers to start TLS (STARTTLS, STLS).
enum class Plan {
    StartTls, // offered: taken, whatever the account asks for
    Refuse,   // not offered, but TLS is needed: the session ends
    Clear,    // not offered, and not needed: on in clear text
};
Plan planFor(bool offered, Need need);

// The failure of a session refused for `need` by a server that does not
// offer `command` (STARTTLS, STLS).
QString refusal(Need need, const QString &command);

// What the account test, the receive window and the send window say of a
// log-on in clear text.
QString passwordInClearWarning();

// Keeps the certificate problems that the socket's handshakes report in
// `problems` (which must outlive the socket); the handshake then fails.
void collectProblems(QSslSocket &socket, QStringList &problems);

// Why a handshake did not end encrypted: "TLS could not be started: " and
// the certificate's problems, or the socket's own error when the
// certificate was not the cause.
QString handshakeFailure(const QStringList &problems, const QString &socketError);

} // namespace MailTls
