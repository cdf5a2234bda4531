#pragma once

#include "SmtpDialogueLog.h"
#include "SmtpTypes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QSslSocket;

// Told about each step of a session, on the session's own thread.
class SmtpObserver
{
public:
    virtual ~SmtpObserver() = default;
    virtual void connected() {}
    virtual void authenticated() {}
    // The server offers no TLS and the account does not ask for it: the
    // log-on is about to go out where anyone on the path can read it.
    virtual void passwordSentInClear() {}
    virtual void serverReplied(const QString &reply) { Q_UNUSED(reply) }
    // Log-on lines arrive masked.
    virtual void commandSent(const QString &command) { Q_UNUSED(command) }
};

// What goes after DATA: a message as composed, or one composed in the form
// DATA carries already (see DataBlock), which then goes out as it stands.
struct SmtpContent
{
    SmtpContent() = default;
    SmtpContent(const QByteArray &message) // implicit: a message as composed
        : bytes(message)
        , size(message.size())
    {}
    SmtpContent(const char *message)
        : SmtpContent(QByteArray(message))
    {}
    static SmtpContent inDataForm(QByteArray bytes, qsizetype messageSize)
    {
        SmtpContent content;
        content.bytes = std::move(bytes);
        content.size = messageSize;
        content.dataForm = true;
        return content;
    }

    QByteArray bytes;
    qsizetype size = 0; // the message's length before DATA's form
    bool dataForm = false;
};

// One SMTP client connection, driven by blocking calls on the thread that
// owns it (it runs that thread's event loop only while it connects and starts
// TLS). In a fiber of a session thread its waits let the thread's other
// sessions go on instead. It connects on the
// first message and keeps the connection open for the next messages to the
// same server; a message goes out as one transaction (MAIL FROM, RCPT TO,
// DATA), pipelined when the server offers PIPELINING (then the next
// message's envelope can follow the content at once), and a transaction
// refused before its content is ended with RSET so the connection stays
// usable.
class SmtpSession
{
public:
    enum class After { KeepOpen, Quit };

    // `cancel`, when given, is polled while the session waits for the server;
    // once it is set the session drops its connection and reports Cancelled.
    // Only the answer to QUIT is still awaited, for two seconds at most.
    explicit SmtpSession(SmtpObserver *observer = nullptr,
                         const std::atomic_bool *cancel = nullptr);
    ~SmtpSession();
    SmtpSession(const SmtpSession &) = delete;
    SmtpSession &operator=(const SmtpSession &) = delete;

    // Asked once per message, as its content goes out and before the server
    // answers it (a large content is written first, a small one goes out
    // with the next envelope): the envelope of the message the caller will
    // send next through this session, or nullptr. With PIPELINING its
    // commands follow the end of the content at once, and the next send()
    // must then be for that envelope.
    using NextMessage = std::function<const SmtpEnvelope *()>;
    // The message again with its 8-bit text in a 7-bit transfer encoding,
    // asked for when the envelope says 8-bit and the server does not offer
    // 8BITMIME.
    using SevenBitForm = std::function<SmtpContent()>;

    // Sends `content` (the whole message, header and body) to the envelope's
    // recipients. The dialogue of this message goes to `logFile` when it is
    // not empty. With After::Quit the session ends with QUIT and closes.
    // 8-bit content without a 7-bit form fails with BadMessage at a server
    // that does not offer 8BITMIME.
    SmtpResult send(const SmtpServer &server, const SmtpEnvelope &envelope,
                    const SmtpContent &content, const QString &logFile,
                    After after = After::KeepOpen, const NextMessage &next = {},
                    const SevenBitForm &sevenBit = {});

    // Ends an open connection politely (QUIT, then close), waiting for the
    // server's answer two seconds at most.
    void quit();
    bool isConnected() const;
    // Whether the last send() opened a connection of its own rather than
    // using the one kept: a time-out then says the server answers nobody, not
    // that one message was slow.
    bool openedForLastMessage() const { return m_openedForLastMessage; }

private:
    struct Reply
    {
        int code = 0;
        QString text; // the reply's lines as the server sent them, joined by CR LF

        QString oneLine() const;
    };
    struct Capabilities
    {
        bool pipelining = false;
        bool startTls = false;
        bool xverp = false;
        bool eightBitMime = false;
        QStringList auth;
    };

    // How a wait for the socket ended.
    enum class Wait { Ready, Failed, TimedOut, Cancelled };
    // How a wait for the server treats a cancel of the sender.
    enum class OnCancel { Stop, Ignore };

    bool open(const SmtpServer &server);
    bool connectAndLogOn(const SmtpServer &server);
    bool hello();
    bool startTls();
    Wait handshake();
    bool logOn();
    bool logOnPlain();
    bool logOnLogin();
    bool logOnCramMd5();
    QList<QByteArray> envelopeCommands(const SmtpEnvelope &envelope) const;
    SmtpResult transact(const SmtpEnvelope &envelope, const SmtpContent &content,
                        const SevenBitForm &sevenBit, bool announced, const NextMessage &next,
                        bool &lostBeforeAnswer);
    // Writes a message's content (dot-stuffed, without its end-of-data
    // line) and the end of data, and asks for the next message.
    bool writeContent(QByteArray data, const NextMessage &next);
    std::optional<SmtpEnvelope> nextEnvelope(const NextMessage &next) const;
    bool resetTransaction();
    bool staleConnection();
    void drop();

    bool command(const QByteArray &line, const QString &shown = QString());
    bool commands(const QList<QByteArray> &lines);
    // The lines as one group of bytes to write, logged and told as sent.
    QByteArray commandBytes(const QList<QByteArray> &lines);
    bool writeAll(const QByteArray &bytes);
    // Writes what the system takes at once, past the socket's buffer, where
    // that keeps the order of the bytes; how many, or -1 when the link failed.
    qsizetype writeDirect(const QByteArray &bytes, QString *problem);
    // How a read past the socket's buffer went.
    enum class Direct { Read, NothingYet, NotTaken };
    // Waits up to `waitMs` for the server and reads what it sent into
    // m_buffer, past the socket's buffer, on a plain connection; NotTaken
    // when that does not apply or the link closed or failed.
    Direct readDirect(int waitMs);
    qint64 unwrittenBytes() const;
    // Waits for the server's reply the account's time-out, or `seconds`.
    bool readReply(Reply &reply, int seconds = 0);
    bool readReply(Reply &reply, const QDeadlineTimer &deadline, OnCancel onCancel, int seconds);
    bool expect(const Reply &reply, int kind);
    bool waitReadable(const QDeadlineTimer &deadline, OnCancel onCancel, int seconds);
    // The socket's waitForReadyRead() or waitForBytesWritten().
    bool waitForSocket(QIODevice::OpenMode direction, int ms);
    // Waits until `ready` holds, the socket fails, the deadline passes or
    // the sender is cancelled (recorded as the failure; the connection is
    // dropped).
    Wait waitUntil(const std::function<bool()> &ready, const QDeadlineTimer &deadline);
    QString waitProblem(Wait outcome) const;
    bool cancelled() const;
    int replySeconds() const;
    QDeadlineTimer replyDeadline() const;
    void fail(qint32 code, const QString &text, bool timedOut = false);
    void failWithReply(const QString &what, const Reply &reply);

    SmtpObserver *m_observer;
    const std::atomic_bool *m_cancel;
    std::unique_ptr<QSslSocket> m_socket;
    SmtpServer m_server;
    Capabilities m_caps;
    QByteArray m_buffer;
    SmtpResult m_failure;
    // The envelope written ahead behind the last message's content.
    std::optional<SmtpEnvelope> m_announced;
    // The certificate problems of the connection's handshake.
    QStringList m_tlsErrors;
    SmtpDialogueLog m_log;
    bool m_openedForLastMessage = false;
    // How the password went out in the current send().
    SmtpResult::LogOn m_logOn = SmtpResult::LogOn::None;
};
