#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// How a POP3 connection is protected.
enum class Pop3Tls {
    // STLS whenever the server offers it, and then it must succeed with a
    // certificate that verifies; only a server that offers no TLS at all is
    // spoken to in clear text.
    Opportunistic,
    // STLS is required and the certificate must verify.
    StartTls,
    // TLS from the first byte (port 995); the certificate must verify.
    Implicit,
};

// An account that asks for a secure connection gets TLS from the start on
// the POP3S port and a required STLS on any other; otherwise STLS is used
// whenever it is offered.
Pop3Tls Pop3TlsFor(bool secure, quint16 port);

// The port an account's POP3 port text names: an empty text is the POP3
// port 110; nothing when the text is no port number.
std::optional<quint16> Pop3PortFromText(const QString &text);

// What follows a unique id, after a blank, to tell apart messages that a
// broken server lists under that one id: a digest of the message's header
// (its lines and the empty line after them, as TOP n 0 gives it).
QString Pop3HeaderTag(QByteArrayView header);

// What a client takes from a server at most, unless told otherwise.
namespace Pop3Limits {
// The bytes of one answer: a message, a header or a listing.
constexpr qint64 MaxAnswerBytes = qint64(100) * 1024 * 1024;
// The seconds one such answer may take as a whole, however slowly it comes;
// a message announced as large gets more by its size.
constexpr qint32 AnswerSeconds = 900;
} // namespace Pop3Limits

// Codes of OnError.
namespace Pop3Error {
enum Code : qint32 {
    ConnectFailed = 1,  // no connection to the server
    ConnectionLost = 2, // the server closed the connection or the socket failed
    Timeout = 3,        // the server did not answer in time
    TlsFailed = 4,      // TLS could not be started or the certificate did not verify
    Refused = 5,        // the server answered -ERR
    ProtocolError = 6,  // the server's answer could not be read
    NotConnected = 7,   // a command was given without an open session
    LogOnFailed = 8,    // the server refused the user name or the password
    TooLarge = 9,       // a message or listing passes the size the client takes
};
} // namespace Pop3Error
