#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct SmtpServer;

// How a connection is protected.
enum class TlsMode {
    // STARTTLS whenever the server offers it, and then it must succeed with
    // a certificate that verifies; only a server that offers no TLS at all
    // is spoken to in clear text.
    Opportunistic,
    // STARTTLS is required and the certificate must verify.
    StartTls,
    // TLS from the first byte (port 465); the certificate must verify.
    Implicit,
};

// The servers that the connections of one sender logged on to through TLS,
// told the moment it happens. What the account's memory says is read when a
// run starts, but a run has many connections (one a worker, and new ones
// after a server's limit): once one of them logged on through TLS, a later
// one whose offer of STARTTLS went missing on the way must not log on in
// clear either. Copies share one record, used from the sessions' threads; a
// default one keeps nothing.
class SmtpTlsLogOns
{
public:
    static SmtpTlsLogOns create();

    bool contains(const SmtpServer &server) const;
    void add(const SmtpServer &server);

    // Which record a message tells does not make its server another: the
    // messages of two senders with equal settings may share a connection.
    bool operator==(const SmtpTlsLogOns &) const { return true; }

private:
    struct Record;
    std::shared_ptr<Record> m_record;
};

// Where and how to deliver: two messages with equal settings may share one
// connection.
struct SmtpServer
{
    QString host;
    quint16 port = 25;
    TlsMode tls = TlsMode::Opportunistic;
    // The account logged on to this server through TLS before: a server that
    // offers no STARTTLS now gets no log-on.
    bool tlsUsedBefore = false;
    // The same holds once a connection of the sender logged on through TLS.
    SmtpTlsLogOns tlsLogOns;
    QString userName; // empty: no log-on
    QString password;
    int timeoutSeconds = 60;
    // The reply to the end of a message's data is awaited at least this long
    // (RFC 5321 4.5.3.2.6: ten minutes), or timeoutSeconds when that is
    // longer: a server may check the whole message before it answers, and a
    // message given up on then may well have been delivered.
    int dataReplySeconds = 600;

    bool operator==(const SmtpServer &) const = default;
    // The same server, whatever the settings of speaking to it.
    bool sameMachine(const SmtpServer &other) const
    {
        return host == other.host && port == other.port;
    }
};

// The envelope of one transaction.
struct SmtpEnvelope
{
    QString sender;
    QStringList recipients;
    bool xverp = false;    // ask for XVERP on MAIL FROM when the server offers it
    bool eightBit = false; // the content holds 8-bit bytes (BODY=8BITMIME when offered)

    // Why these addresses cannot be put into a command, or an empty text.
    QString problem() const;

    bool operator==(const SmtpEnvelope &) const = default;
};

// Codes of failures that have no SMTP reply of their own. A refusal by the
// server carries the server's reply code (4xx or 5xx) instead.
namespace SmtpError {
enum Code : qint32 {
    None = 0,
    ConnectFailed = 1,   // no connection to the server
    ConnectionLost = 2,  // the server closed the connection or the socket failed
    Timeout = 3,         // the server did not answer in time
    TlsFailed = 4,       // TLS could not be started or the certificate did not verify
    AuthUnavailable = 5, // log-on asked for, but no mechanism of ours is offered
    ProtocolError = 6,   // the server's reply could not be read
    BadMessage = 7,      // the message cannot be sent as it stands (addresses, parts)
    Cancelled = 8,       // the sender was released while the message was under way
};
} // namespace SmtpError

// The outcome of one message: code 0 means the server accepted it.
struct SmtpResult
{
    qint32 code = SmtpError::None;
    QString text;
    // The server let a wait run out (connecting, a reply, taking data),
    // whatever the code.
    bool timedOut = false;
    // How the password went out on a connection opened for this message,
    // whatever the code: through TLS (and the server took it), or in clear
    // text (taken or not).
    enum class LogOn { None, ThroughTls, InClear };
    LogOn logOn = LogOn::None;

    bool ok() const { return code == SmtpError::None; }
    static SmtpResult failure(qint32 code, const QString &text) { return {code, text}; }
};
