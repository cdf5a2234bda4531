#pragma once

#include "Pop3Types.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QSslSocket;

// Where to log on and how.
struct Pop3Server
{
    QString host;
    quint16 port = 110;
    Pop3Tls tls = Pop3Tls::Opportunistic;
    // The account logged on to this server through TLS before: a server that
    // offers no STLS now gets no log-on.
    bool tlsUsedBefore = false;
    QString user;
    QString password;
    int timeoutSeconds = 60; // for each wait on the server
    // One multi-line answer (a message, a header, a listing) is refused past
    // this many bytes, and must come whole within this many seconds (more for
    // a message announced as large).
    qint64 maxAnswerBytes = Pop3Limits::MaxAnswerBytes;
    int answerSeconds = Pop3Limits::AnswerSeconds;
    bool log = false; // write the dialogue to "popmail.log"
};

// One POP3 session: the protocol itself (log-on and TLS, the commands, the
// limits on what the server sends, the dialogue's log), spoken with blocking
// calls on the worker thread of a Pop3Client, which is its only user and
// runs no event loop of its own between calls (so no command can start
// inside another). Each call answers with one signal;
// any failure ends the session: `failed`, then `closed`. A session that was
// opened always ends with exactly one `closed`. The exceptions: a message
// the server lists as larger than the session takes (`skipped` answers its
// retrieve), and a tag the server gives nothing to make of; the session goes
// on after both.
//
// A server that gives one unique id to several messages (a broken one) has
// each of them told apart by a tag after the id (ToldApartIds): a digest of
// the message's header, or its size when the server gives no header; so
// each id stays the same from one session to the next.
class Pop3Session : public QObject
{
    Q_OBJECT

public:
    // `cancel` is polled while the session waits for the server; once it is
    // set the session drops its connection without a word.
    Pop3Session(std::atomic_bool &connected, const std::atomic_bool &cancel);
    ~Pop3Session() override;

    void open(const Pop3Server &server);
    void count();                   // STAT
    void messageId(qint32 message); // UIDL, once; UIDL n for what it does not list
    void retrieve(qint32 message);  // RETR n
    void header(qint32 message);    // TOP n 0
    void remove(qint32 message);    // DELE n
    void close();                   // QUIT
    // The tag that would tell the message apart from others listed under its
    // id (see below): from TOP n 0, else its size from LIST; refused both,
    // it is empty and the session goes on.
    void tag(qint32 message);
    // Reads the next answer to a message asked for ahead, if one is awaited,
    // while the caller still handles the messages before; true while more
    // are awaited. Nothing is sent: a failure is kept and reported by the
    // next command, as if it had been met there.
    bool readAhead();
    // The caller was handed `message` from what was read ahead (see
    // `readAheadDone`) without a retrieve: it, and what was read ahead of
    // messages passed over before it, are let go, and more are asked for
    // before the next answer is read ahead.
    void handedOut(qint32 message);

Q_SIGNALS:
    void connected();
    // The server offers no TLS and the account does not ask for it: the
    // password is about to go out unencrypted.
    void passwordSentInClear();
    void counted(qint32 messages);
    void messageIdRead(const QString &id, qint32 message);
    // The session's one UIDL listing, before the first messageIdRead.
    void idsListed(const QHash<qint32, QString> &ids);
    void retrieving(qint32 message);
    // The whole answer to a message asked for ahead has been read; a
    // retrieve of it would answer with this data.
    void readAheadDone(const QByteArray &data, qint32 message);
    void retrieved(const QByteArray &data, qint32 message);
    // Message not retrieved, the reason, and the session still open.
    void skipped(qint32 message, qint32 code, const QString &description);
    void headerRead(const QByteArray &data, qint32 message);
    // Empty when the server gives neither the header nor the size.
    void tagRead(const QString &tag, qint32 message);
    void removed(qint32 message);
    // A status line of the server with its line end.
    void serverResponded(const QString &line);
    void failed(qint32 code, const QString &description);
    void closed();

private:
    enum class Status { Ok, Err, Failed };
    // What a wait waits for.
    enum class Step { Connect, Encrypt, Write, Read };

    bool ready();
    bool connectAndLogOn();
    // Asks what the server offers and starts TLS when it offers STLS; true
    // when the session may go on to log on.
    bool startTls();
    bool waitEncrypted();
    void failTls();
    bool logOn();
    bool command(const QByteArray &line, const QString &shown = QString());
    Status status(QByteArray &line);
    bool expectOk(QByteArray &line, qint32 code, const QString &what);
    bool readLine(QByteArray &line);
    // `what` names the command in the failures; `expected` is the size the
    // server announced, if any.
    bool readMultiline(QByteArray &data, const QString &what, qint64 expected = -1);
    // The "n value" lines of a listing; none when the server refuses it;
    // nothing when the session failed.
    std::optional<QList<std::pair<qint32, QByteArray>>> listing(const QByteArray &command);
    bool listIds();
    bool tellApart();
    // The message's tag, empty when the server gives nothing to make it of;
    // false when the session failed.
    bool tagOf(qint32 message, QString &tag);
    bool headerDigest(qint32 message, QString &digest);
    bool listSizes();
    std::optional<qint64> listedSize(qint32 message) const;
    // Reads which capabilities the server lists, and so whether it takes
    // commands unanswered; false when the session failed. A server that knows
    // no CAPA lists none.
    bool readCapabilities(QList<QByteArray> &capabilities);
    void sendAhead(qint32 message);
    void letGoUpTo(qint32 message);
    // Reads every awaited answer up to and including the one to `message`'s
    // RETR (all of them when 0) and reports a failure held from reading ahead.
    bool settleAhead(qint32 message = 0);
    // Reads the answer to the first message asked for ahead that has none yet.
    bool readAheadAnswer();
    bool awaitingAhead() const;
    // `whole` ends the wait for an answer named `what`, given `wholeSeconds`.
    bool waitReadable(const QDeadlineTimer &whole, const QString &what, qint64 wholeSeconds = 0);
    bool waitFor(const std::function<bool()> &done, Step step,
                 const QDeadlineTimer &whole = QDeadlineTimer(QDeadlineTimer::Forever));
    void waitOnEventLoop(int ms);
    QDeadlineTimer deadline() const;
    void fail(qint32 code, const QString &description);
    void end(bool polite);
    void drop();
    void log(const char *prefix, const QString &text);

    std::atomic_bool &m_connected;
    const std::atomic_bool &m_cancel;
    std::unique_ptr<QSslSocket> m_socket;
    Pop3Server m_server;
    QByteArray m_buffer;
    // The certificate problems of the connection's handshake.
    QStringList m_tlsErrors;
    // The unique ids by message number from one UIDL listing; empty when the
    // server gave none. Numbers and ids stay fixed for the whole session.
    std::optional<QHash<qint32, QString>> m_ids;
    // The sizes by message number from one LIST listing; empty when the
    // server gave none.
    std::optional<QHash<qint32, qint64>> m_sizes;
    // The next messages of a walk, asked for before the caller does so the
    // server answers while the caller handles the ones before, in the order
    // asked. Their answers are read before any other command and kept until
    // they are asked for. Without PIPELINING only one is asked for at a time.
    struct ReadAhead
    {
        qint32 message = 0;
        bool answered = false;
        QByteArray line; // the status line
        QByteArray data;
    };
    std::deque<ReadAhead> m_ahead;
    // The server lists PIPELINING: several commands may be sent unanswered.
    bool m_pipelining = false;
    // A message came far larger than listed: nothing more is asked ahead.
    bool m_sizesWrong = false;
    // The last message handed out from what was read ahead since the session
    // last asked for more (0: none).
    qint32 m_handedOutUpTo = 0;
    // A failure met while reading ahead, reported by the next command.
    struct HeldFailure
    {
        qint32 code = 0;
        QString description;
    };
    std::optional<HeldFailure> m_held;
    bool m_holdFailures = false; // fail() keeps the failure in m_held
    bool m_open = false;
};
