#include "SmtpSession.h"

#include "DataBlock.h"
#include "MailTls.h"
#include "SessionThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslSocket>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {

// Waits are cut into slices this long so a cancel is noticed soon.
constexpr int kSliceMs = 100;
// While a session on a shared thread connects, the thread's events are taken
// at least this often (a host lookup's answer comes as one).
constexpr int kEventTurnMs = 5;
// The answer to QUIT changes nothing, so it is not waited for long.
constexpr qint64 kQuitAnswerMs = 2000;
// A reply line longer than this is not an SMTP reply.
constexpr qsizetype kMaxReplyBytes = 64 * 1024;
constexpr char kMasked[] = "****";

// A message at least this long is written before the next one is composed,
// so the server reads it meanwhile; a shorter one waits for that and goes out
// in one write with the next envelope.
constexpr qsizetype kWriteBeforeComposingBytes = 64 * 1024;
constexpr char kEndOfData[] = ".\r\n";

// The name we greet with: the machine's host name when it is a valid domain,
// else our address in brackets.
QByteArray helloName(const QSslSocket &socket)
{
    static const QRegularExpression domain(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    const QString host = QSysInfo::machineHostName();
    if (domain.match(host).hasMatch())
        return host.toLatin1();
    const QHostAddress local = socket.localAddress();
    if (local.protocol() == QAbstractSocket::IPv6Protocol)
        return "[IPv6:" + local.toString().toLatin1() + ']';
    return '[' + local.toString().toLatin1() + ']';
}

QString serverName(const SmtpServer &server)
{
    return server.host + QLatin1Char(':') + QString::number(server.port);
}

bool isSuccess(int code)
{
    return code >= 200 && code < 300;
}

#ifdef Q_OS_UNIX
// Waits up to `ms` for poll `events` on the descriptor: the events that came,
// 0 when the time ran out, -1 on an error. On a session thread its other
// sessions go on meanwhile.
int waitForDescriptor(int descriptor, short events, int ms)
{
    if (SessionThread *thread = SessionThread::current())
        return thread->waitFor(descriptor, events, ms);
    pollfd watched{descriptor, events, 0};
    const int ready = ::poll(&watched, 1, ms);
    return ready > 0 ? watched.revents : ready;
}
#endif

} // namespace

QString SmtpSession::Reply::oneLine() const
{
    QString line = text;
    return line.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

SmtpSession::SmtpSession(SmtpObserver *observer, const std::atomic_bool *cancel)
    : m_observer(observer)
    , m_cancel(cancel)
{}

SmtpSession::~SmtpSession()
{
    drop();
}

bool SmtpSession::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

SmtpResult SmtpSession::send(const SmtpServer &server, const SmtpEnvelope &envelope,
                             const SmtpContent &content, const QString &logFile, After after,
                             const NextMessage &next, const SevenBitForm &sevenBit)
{
    m_failure = {};
    m_openedForLastMessage = false;
    m_logOn = SmtpResult::LogOn::None;
    m_log.open(logFile);
    SmtpResult result;
    if (const QString problem = envelope.problem(); !problem.isEmpty()) {
        result = SmtpResult::failure(SmtpError::BadMessage, problem);
    } else {
        // An envelope written ahead belongs to this message and no other: the
        // server waits for its content.
        bool announced = false;
        if (m_announced) {
            announced = isConnected() && m_server == server && *m_announced == envelope;
            m_announced.reset();
            if (!announced)
                drop();
        }
        const bool reused =
            announced || (isConnected() && m_server == server && !staleConnection());
        if (!reused && !open(server)) {
            result = m_failure;
        } else {
            bool lost = false;
            result = transact(envelope, content, sevenBit, announced, next, lost);
            if (!result.ok() && lost && reused) {
                // The server closed the connection we kept while we were away.
                m_log.note(QStringLiteral("The kept connection is gone; connecting again."));
                drop();
                m_failure = {};
                result = open(server) ? transact(envelope, content, sevenBit, false, next, lost)
                                      : m_failure;
            }
        }
    }
    if (!result.ok())
        m_log.note(QStringLiteral("Error %1: %2").arg(result.code).arg(result.text));
    if (after == After::Quit)
        quit();
    m_log.close();
    result.logOn = m_logOn;
    return result;
}

void SmtpSession::quit()
{
    // With an envelope announced the server waits for content, and would
    // take QUIT for some: leaving is all that is left.
    if (!isConnected() || m_announced) {
        drop();
        return;
    }
    // A failure of QUIT itself changes nothing about the message. Its answer
    // is awaited even after a cancel, briefly, so the server sees a clean end.
    const SmtpResult kept = m_failure;
    const QDeadlineTimer deadline(qMin(replyDeadline().remainingTime(), kQuitAnswerMs));
    Reply reply;
    if (command("QUIT"))
        readReply(reply, deadline, OnCancel::Ignore, int(kQuitAnswerMs / 1000));
    m_failure = kept;
    drop();
}

void SmtpSession::drop()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
    m_buffer.clear();
    m_caps = {};
    m_announced.reset();
    m_log.note(QStringLiteral("Connection closed."));
}

bool SmtpSession::open(const SmtpServer &server)
{
    if (m_socket)
        quit();
    m_openedForLastMessage = true;
    // A failure ends the attempt: there is no second try, least of all one
    // in clear text after a TLS handshake that broke.
    const bool ok = connectAndLogOn(server);
    if (!ok) {
        if (isConnected())
            quit();
        else
            drop();
    }
    return ok;
}

bool SmtpSession::connectAndLogOn(const SmtpServer &server)
{
    m_server = server;
    m_tlsErrors.clear();
    if (server.host.isEmpty()) {
        fail(SmtpError::ConnectFailed, QStringLiteral("No SMTP server is set."));
        return false;
    }
    m_socket = std::make_unique<QSslSocket>();
    MailTls::collectProblems(*m_socket, m_tlsErrors);
    m_log.note(QStringLiteral("Connecting to %1").arg(serverName(server)));
    if (server.tls == TlsMode::Implicit)
        m_socket->connectToHostEncrypted(server.host, server.port);
    else
        m_socket->connectToHost(server.host, server.port);
    const Wait connecting = waitUntil(
        [this] { return m_socket->state() == QAbstractSocket::ConnectedState; }, replyDeadline());
    if (connecting != Wait::Ready) {
        if (connecting != Wait::Cancelled)
            fail(SmtpError::ConnectFailed,
                 QStringLiteral("Cannot connect to %1: %2")
                     .arg(serverName(server), waitProblem(connecting)),
                 connecting == Wait::TimedOut);
        return false;
    }
    // Each write is a whole command group or a message's content, which the
    // server needs in full to answer: none may wait for an acknowledgement
    // (Nagle).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (server.tls == TlsMode::Implicit && handshake() != Wait::Ready)
        return false;
    if (m_socket->isEncrypted())
        m_log.note(QStringLiteral("TLS started (%1).").arg(m_socket->sessionCipher().name()));
    if (m_observer)
        m_observer->connected();

    Reply greeting;
    if (!readReply(greeting))
        return false;
    if (greeting.code != 220) {
        failWithReply(QStringLiteral("The server refused the connection"), greeting);
        return false;
    }
    if (!hello())
        return false;
    if (!m_socket->isEncrypted()) {
        // Without a log-on there is no password to keep from the path.
        const bool usedBefore = server.tlsUsedBefore || server.tlsLogOns.contains(server);
        const MailTls::Need need = MailTls::needFor(server.tls != TlsMode::Opportunistic,
                                                    usedBefore && !server.userName.isEmpty());
        switch (MailTls::planFor(m_caps.startTls, need)) {
        case MailTls::Plan::StartTls:
            if (!startTls())
                return false;
            break;
        case MailTls::Plan::Refuse:
            fail(SmtpError::TlsFailed, MailTls::refusal(need, QStringLiteral("STARTTLS")));
            return false;
        case MailTls::Plan::Clear:
            break;
        }
    }
    return server.userName.isEmpty() || logOn();
}

bool SmtpSession::hello()
{
    const QByteArray name = helloName(*m_socket);
    Reply reply;
    if (!command("EHLO " + name) || !readReply(reply))
        return false;
    m_caps = {};
    if (isSuccess(reply.code)) {
        const QStringList lines = reply.text.split(QLatin1String("\r\n"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QStringList words =
                lines[i].mid(4).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            const QString keyword = words.takeFirst();
            if (keyword == QLatin1String("PIPELINING"))
                m_caps.pipelining = true;
            else if (keyword == QLatin1String("STARTTLS"))
                m_caps.startTls = true;
            else if (keyword == QLatin1String("XVERP"))
                m_caps.xverp = true;
            else if (keyword == QLatin1String("8BITMIME"))
                m_caps.eightBitMime = true;
            else if (keyword == QLatin1String("AUTH"))
                m_caps.auth += words;
            else if (keyword.startsWith(QLatin1String("AUTH=")))
                m_caps.auth += keyword.mid(5);
        }
        return true;
    }
    // A server without extensions.
    if (!command("HELO " + name) || !readReply(reply))
        return false;
    if (isSuccess(reply.code))
        return true;
    failWithReply(QStringLiteral("The server refused the greeting"), reply);
    return false;
}

bool SmtpSession::startTls()
{
    Reply reply;
    if (!command("STARTTLS") || !readReply(reply))
        return false;
    // A server that offered STARTTLS and then refuses it is treated like one
    // whose handshake broke: going on in clear text is what an attacker on
    // the path would want.
    if (reply.code != 220) {
        fail(SmtpError::TlsFailed,
             QStringLiteral("The server refused STARTTLS: ") + reply.oneLine());
        return false;
    }
    // Nothing the server sent before the handshake may be read after it.
    m_buffer.clear();
    m_socket->readAll();
    m_tlsErrors.clear();
    m_socket->startClientEncryption();
    if (handshake() != Wait::Ready) {
        drop();
        return false;
    }
    m_log.note(QStringLiteral("TLS started (%1).").arg(m_socket->sessionCipher().name()));
    return hello();
}

SmtpSession::Wait SmtpSession::handshake()
{
    const Wait outcome = waitUntil([this] { return m_socket->isEncrypted(); }, replyDeadline());
    if (outcome == Wait::Failed || outcome == Wait::TimedOut)
        fail(SmtpError::TlsFailed, MailTls::handshakeFailure(m_tlsErrors, waitProblem(outcome)),
             outcome == Wait::TimedOut);
    return outcome;
}

bool SmtpSession::logOn()
{
    // TLS, which only ever ends with a verified certificate, keeps the
    // password from whoever stands between us and the server. Without it
    // (a server that offers none, for an account that does not ask for it)
    // the password should not travel in a form that can be read back where
    // the server allows.
    const bool protectedLink = m_socket->isEncrypted();
    const QStringList preferred =
        protectedLink ? QStringList{QStringLiteral("PLAIN"), QStringLiteral("LOGIN"),
                                    QStringLiteral("CRAM-MD5")}
                      : QStringList{QStringLiteral("CRAM-MD5"), QStringLiteral("PLAIN"),
                                    QStringLiteral("LOGIN")};
    for (const QString &mechanism : preferred) {
        if (!m_caps.auth.contains(mechanism))
            continue;
        // Even CRAM-MD5 is no shelter there: whoever can read the dialogue
        // can also take it out of the server's offer.
        if (!protectedLink) {
            m_log.note(QStringLiteral("The server offers no TLS: the password goes unencrypted."));
            m_logOn = SmtpResult::LogOn::InClear;
            if (m_observer)
                m_observer->passwordSentInClear();
        }
        bool ok = false;
        if (mechanism == QLatin1String("PLAIN"))
            ok = logOnPlain();
        else if (mechanism == QLatin1String("LOGIN"))
            ok = logOnLogin();
        else
            ok = logOnCramMd5();
        if (ok) {
            m_log.note(QStringLiteral("Logged on with ") + mechanism + QLatin1Char('.'));
            if (protectedLink) {
                m_logOn = SmtpResult::LogOn::ThroughTls;
                m_server.tlsLogOns.add(m_server);
            }
            if (m_observer)
                m_observer->authenticated();
        }
        return ok;
    }
    fail(SmtpError::AuthUnavailable,
         QStringLiteral("The server offers no log-on method this program can use (offered: %1).")
             .arg(m_caps.auth.isEmpty() ? QStringLiteral("none") : m_caps.auth.join(u' ')));
    return false;
}

bool SmtpSession::logOnPlain()
{
    const QByteArray credentials =
        QByteArray(1, '\0') + m_server.userName.toUtf8() + '\0' + m_server.password.toUtf8();
    const QByteArray token = credentials.toBase64();
    Reply reply;
    if (!command("AUTH PLAIN " + token, QStringLiteral("AUTH PLAIN ") + QLatin1String(kMasked))
        || !readReply(reply))
        return false;
    // A server that wants the credentials on a line of their own asks with 334.
    if (reply.code == 334 && (!command(token, QLatin1String(kMasked)) || !readReply(reply)))
        return false;
    return expect(reply, 2);
}

bool SmtpSession::logOnLogin()
{
    Reply reply;
    if (!command("AUTH LOGIN") || !readReply(reply) || !expect(reply, 3))
        return false;
    if (!command(m_server.userName.toUtf8().toBase64(), QLatin1String(kMasked)) || !readReply(reply)
        || !expect(reply, 3))
        return false;
    if (!command(m_server.password.toUtf8().toBase64(), QLatin1String(kMasked))
        || !readReply(reply))
        return false;
    return expect(reply, 2);
}

bool SmtpSession::logOnCramMd5()
{
    Reply reply;
    if (!command("AUTH CRAM-MD5") || !readReply(reply) || !expect(reply, 3))
        return false;
    const QByteArray challenge = QByteArray::fromBase64(reply.text.mid(4).toLatin1());
    const QByteArray digest = QMessageAuthenticationCode::hash(
                                  challenge, m_server.password.toUtf8(), QCryptographicHash::Md5)
                                  .toHex();
    const QByteArray answer = m_server.userName.toUtf8() + ' ' + digest;
    const QByteArray response = answer.toBase64();
    if (!command(response, QLatin1String(kMasked)) || !readReply(reply))
        return false;
    return expect(reply, 2);
}

// A log-on step: the reply must be of the class `kind` (2 done, 3 go on).
bool SmtpSession::expect(const Reply &reply, int kind)
{
    if (reply.code / 100 == kind)
        return true;
    failWithReply(QStringLiteral("Log-on failed"), reply);
    return false;
}

bool SmtpSession::staleConnection()
{
    // Notices a close, or a late "421" the server sent while we were away.
    m_socket->waitForReadyRead(0);
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0
        && m_buffer.isEmpty())
        return false;
    const QByteArray late = m_buffer + m_socket->readAll();
    if (!late.isEmpty())
        m_log.server(QString::fromUtf8(late.trimmed()));
    drop();
    return true;
}

QList<QByteArray> SmtpSession::envelopeCommands(const SmtpEnvelope &envelope) const
{
    QByteArray mail = "MAIL FROM:<" + envelope.sender.toLatin1() + '>';
    if (envelope.xverp && m_caps.xverp)
        mail += " XVERP";
    if (envelope.eightBit && m_caps.eightBitMime)
        mail += " BODY=8BITMIME";
    QList<QByteArray> lines{mail};
    for (const QString &recipient : envelope.recipients)
        lines << "RCPT TO:<" + recipient.toLatin1() + '>';
    return lines;
}

SmtpResult SmtpSession::transact(const SmtpEnvelope &envelope, const SmtpContent &content,
                                 const SevenBitForm &sevenBit, bool announced,
                                 const NextMessage &next, bool &lostBeforeAnswer)
{
    // A server without 8BITMIME may strip the eighth bit of every byte.
    // (An envelope is written ahead only when its content can go as it is.)
    const bool sevenBitOnly = envelope.eightBit && !m_caps.eightBitMime;
    if (sevenBitOnly && !sevenBit)
        return SmtpResult::failure(
            SmtpError::BadMessage,
            QStringLiteral("The server does not take 8-bit content (no 8BITMIME)."));
    if (sevenBitOnly)
        m_log.note(QStringLiteral("The server does not take 8-bit content: sending the message "
                                  "in 7-bit form."));
    const SmtpContent body = sevenBitOnly ? sevenBit() : content;
    const QList<QByteArray> lines = envelopeCommands(envelope);

    // On a kept connection the server may have hung up meanwhile: a loss, or
    // its "421", before the first answer lets the caller connect again.
    int answers = 0;
    auto lostEarly = [&] {
        return answers == 0
               && (m_failure.code == SmtpError::ConnectionLost || m_failure.code == 421);
    };
    auto read = [&](Reply &reply, int seconds = 0) {
        const bool ok = readReply(reply, seconds);
        if (!ok)
            lostBeforeAnswer = lostEarly();
        ++answers;
        return ok;
    };
    auto send = [&](const QList<QByteArray> &group) {
        const bool ok = commands(group);
        if (!ok)
            lostBeforeAnswer = lostEarly();
        return ok;
    };

    Reply mailReply, dataReply;
    QList<Reply> rcptReplies(envelope.recipients.size());
    if (m_caps.pipelining) {
        // An announced envelope went out behind the previous message already.
        if (!announced && !send(lines + QList<QByteArray>{"DATA"}))
            return m_failure;
        if (!read(mailReply))
            return m_failure;
        for (Reply &reply : rcptReplies) {
            if (!read(reply))
                return m_failure;
        }
        if (!read(dataReply))
            return m_failure;
    } else {
        if (!send({lines.first()}) || !read(mailReply))
            return m_failure;
        if (isSuccess(mailReply.code)) {
            for (qsizetype i = 0; i < rcptReplies.size(); ++i) {
                if (!send({lines[i + 1]}) || !read(rcptReplies[i]))
                    return m_failure;
            }
            const bool anyAccepted = std::any_of(rcptReplies.cbegin(), rcptReplies.cend(),
                                                 [](const Reply &r) { return isSuccess(r.code); });
            if (anyAccepted && (!send({"DATA"}) || !read(dataReply)))
                return m_failure;
        }
    }

    // The first refusal that leaves nothing to deliver decides the outcome.
    const Reply *refusal = nullptr;
    if (!isSuccess(mailReply.code)) {
        refusal = &mailReply;
    } else {
        const auto accepted = std::find_if(rcptReplies.cbegin(), rcptReplies.cend(),
                                           [](const Reply &r) { return isSuccess(r.code); });
        if (accepted == rcptReplies.cend())
            refusal = &rcptReplies.first();
    }
    if (dataReply.code == 354 && !refusal) {
        m_log.client(QStringLiteral("<message of %1 bytes>").arg(body.size));
        if (!writeContent(body.dataForm ? body.bytes : DataBlock::of(body.bytes), next))
            return m_failure;
        Reply finalReply;
        if (!read(finalReply, qMax(replySeconds(), m_server.dataReplySeconds)))
            return m_failure;
        // The transaction ends with this reply either way: nothing to reset.
        return isSuccess(finalReply.code)
                   ? SmtpResult()
                   : SmtpResult::failure(finalReply.code, finalReply.oneLine());
    }
    if (dataReply.code == 354) {
        // The server took DATA though nobody is left to deliver to: end it empty.
        Reply ignored;
        if (!send({"."}) || !read(ignored))
            return SmtpResult::failure(refusal->code, refusal->oneLine());
    } else if (!refusal) {
        refusal = &dataReply;
    }
    const SmtpResult result = SmtpResult::failure(refusal->code, refusal->oneLine());
    resetTransaction();
    return result;
}

bool SmtpSession::writeContent(QByteArray data, const NextMessage &next)
{
    // The end of data and the next envelope go out in one write, so the
    // server reads them together and answers both in one write. Apart, its
    // second answer would wait for this side's delayed acknowledgement of the
    // first (the server's small writes are held back until then).
    // A large content and its end of data go out before the next message is
    // composed, so the server takes them in and answers meanwhile (and the
    // content is not copied to have the end of data added); its next
    // envelope follows once composed.
    const bool mayAnnounce = next && m_caps.pipelining && !m_log.isOpen();
    if (data.size() >= kWriteBeforeComposingBytes) {
        if (!writeAll(data) || !writeAll(kEndOfData))
            return false;
        data.clear();
    } else {
        data += kEndOfData;
    }
    const std::optional<SmtpEnvelope> ahead = mayAnnounce ? nextEnvelope(next) : std::nullopt;
    if (ahead)
        data += commandBytes(envelopeCommands(*ahead) + QList<QByteArray>{"DATA"});
    if (!data.isEmpty() && !writeAll(data))
        return false;
    m_announced = ahead;
    // Without PIPELINING the next message is still composed while the server
    // takes this one in.
    if (next && !mayAnnounce)
        next();
    return true;
}

std::optional<SmtpEnvelope> SmtpSession::nextEnvelope(const NextMessage &next) const
{
    // RFC 2920 lets the commands of the next transaction follow the content,
    // so the server answers both in one turn. (Not while a dialogue is being
    // logged: each message's log keeps its own commands.)
    const SmtpEnvelope *envelope = next();
    if (envelope && envelope->problem().isEmpty() && (!envelope->eightBit || m_caps.eightBitMime))
        return *envelope;
    return std::nullopt;
}

bool SmtpSession::resetTransaction()
{
    Reply reply;
    if (!command("RSET") || !readReply(reply))
        return false;
    if (isSuccess(reply.code))
        return true;
    quit();
    return false;
}

bool SmtpSession::command(const QByteArray &line, const QString &shown)
{
    const QString visible = shown.isEmpty() ? QString::fromLatin1(line) : shown;
    m_log.client(visible);
    if (m_observer)
        m_observer->commandSent(visible);
    return writeAll(line + "\r\n");
}

bool SmtpSession::commands(const QList<QByteArray> &lines)
{
    return writeAll(commandBytes(lines));
}

QByteArray SmtpSession::commandBytes(const QList<QByteArray> &lines)
{
    QByteArray group;
    // The lines are shown only when a dialogue log or an observer takes them.
    const bool shown = m_log.isOpen() || m_observer;
    for (const QByteArray &line : lines) {
        if (shown) {
            const QString visible = QString::fromLatin1(line);
            m_log.client(visible);
            if (m_observer)
                m_observer->commandSent(visible);
        }
        group += line;
        group += "\r\n";
    }
    return group;
}

bool SmtpSession::writeAll(const QByteArray &bytes)
{
    if (!isConnected()) {
        fail(SmtpError::ConnectionLost, QStringLiteral("The server closed the connection."));
        drop();
        return false;
    }
    QString problem;
    const qsizetype direct = writeDirect(bytes, &problem);
    if (direct < 0) {
        fail(SmtpError::ConnectionLost, QStringLiteral("Cannot write to the server: ") + problem);
        drop();
        return false;
    }
    if (direct < bytes.size()) {
        const QByteArray rest = bytes.sliced(direct);
        if (m_socket->write(rest) != rest.size()) {
            fail(SmtpError::ConnectionLost,
                 QStringLiteral("Cannot write to the server: ") + m_socket->errorString());
            drop();
            return false;
        }
        m_socket->flush();
    }
    // The time-out counts from the last time the server took some of the
    // bytes, so a large message on a slow link is not cut off half-way.
    QDeadlineTimer deadline = replyDeadline();
    qint64 pending = unwrittenBytes();
    while (pending > 0) {
        if (cancelled()) {
            fail(SmtpError::Cancelled, QStringLiteral("Sending was cancelled."));
            drop();
            return false;
        }
        if (deadline.hasExpired()) {
            fail(SmtpError::Timeout,
                 QStringLiteral("The server took nothing for %1 seconds.").arg(replySeconds()),
                 true);
            drop();
            return false;
        }
        if (!waitForSocket(QIODevice::WriteOnly,
                           int(qMin<qint64>(deadline.remainingTime(), kSliceMs)))
            && m_socket->error() != QAbstractSocket::SocketTimeoutError) {
            fail(SmtpError::ConnectionLost,
                 QStringLiteral("Cannot write to the server: ") + m_socket->errorString());
            drop();
            return false;
        }
        const qint64 left = unwrittenBytes();
        if (left < pending)
            deadline = replyDeadline();
        pending = left;
    }
    return true;
}

qsizetype SmtpSession::writeDirect(const QByteArray &bytes, QString *problem)
{
#ifdef Q_OS_UNIX
    // Through the socket's own buffer every write arms and disarms a write
    // notifier: two event-loop wake-ups for each command. A plain connection
    // with nothing queued takes the bytes straight from here.
    if (m_socket->mode() != QSslSocket::UnencryptedMode || unwrittenBytes() > 0)
        return 0;
    const int descriptor = int(m_socket->socketDescriptor());
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done =
            ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (done >= 0) {
            sent += done;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break; // the rest goes through the socket's buffer
        } else if (errno != EINTR) {
            *problem = qt_error_string(errno);
            return -1;
        }
    }
    return sent;
#else
    Q_UNUSED(bytes);
    Q_UNUSED(problem);
    return 0;
#endif
}

SmtpSession::Direct SmtpSession::readDirect(int waitMs)
{
#ifdef Q_OS_UNIX
    // The socket's own read costs a size query, a copy through its buffer
    // and a signal for each reply. A plain connection whose buffer is empty
    // is read straight into ours; a close or an error is left to the socket
    // to find and name.
    if (m_socket->mode() != QSslSocket::UnencryptedMode || m_socket->bytesAvailable() > 0)
        return Direct::NotTaken;
    const int descriptor = int(m_socket->socketDescriptor());
    const int ready = waitForDescriptor(descriptor, POLLIN, waitMs);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return Direct::NothingYet;
    if (ready < 0 || !(ready & POLLIN))
        return Direct::NotTaken;
    // While this session waited, another one of its thread may have let the
    // socket read what came, or find the link closed (see waitUntil): what
    // the socket took comes first, and a closed descriptor is not ours any
    // more.
    if (m_socket->bytesAvailable() > 0)
        return Direct::NothingYet;
    if (m_socket->state() != QAbstractSocket::ConnectedState
        || m_socket->socketDescriptor() != descriptor)
        return Direct::NotTaken;
    char chunk[16 * 1024];
    const ssize_t got = ::recv(descriptor, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
        m_buffer.append(chunk, got);
        return Direct::Read;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Direct::NothingYet;
    return Direct::NotTaken;
#else
    Q_UNUSED(waitMs);
    return Direct::NotTaken;
#endif
}

qint64 SmtpSession::unwrittenBytes() const
{
    return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
}

bool SmtpSession::readReply(Reply &reply, int seconds)
{
    if (seconds <= 0)
        seconds = replySeconds();
    return readReply(reply, QDeadlineTimer(qint64(seconds) * 1000), OnCancel::Stop, seconds);
}

bool SmtpSession::readReply(Reply &reply, const QDeadlineTimer &deadline, OnCancel onCancel,
                            int seconds)
{
    reply = Reply();
    QByteArray text; // the reply's lines, joined by CR LF
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0) {
            if (m_buffer.size() > kMaxReplyBytes) {
                fail(SmtpError::ProtocolError, QStringLiteral("The server's reply is too long."));
                drop();
                return false;
            }
            if (!waitReadable(deadline, onCancel, seconds))
                return false;
            if (m_socket->bytesAvailable() > 0)
                m_buffer += m_socket->readAll();
            continue;
        }
        QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const bool wellFormed = line.size() >= 3 && std::isdigit(uchar(line[0]))
                                && std::isdigit(uchar(line[1])) && std::isdigit(uchar(line[2]))
                                && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        if (!wellFormed) {
            fail(SmtpError::ProtocolError,
                 QStringLiteral("Unreadable reply from the server: ") + QString::fromUtf8(line));
            drop();
            return false;
        }
        if (!text.isEmpty())
            text += "\r\n";
        text += line;
        if (line.size() == 3 || line[3] == ' ') {
            reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            break;
        }
    }
    reply.text = QString::fromUtf8(text);
    m_log.server(reply.text);
    if (m_observer)
        m_observer->serverReplied(reply.text);
    if (reply.code == 421) {
        // The server is closing the connection.
        failWithReply(QString(), reply);
        drop();
        return false;
    }
    return true;
}

bool SmtpSession::waitReadable(const QDeadlineTimer &deadline, OnCancel onCancel, int seconds)
{
    for (;;) {
        if (!m_socket) {
            fail(SmtpError::ConnectionLost, QStringLiteral("The server closed the connection."));
            return false;
        }
        if (onCancel == OnCancel::Stop && cancelled()) {
            fail(SmtpError::Cancelled, QStringLiteral("Sending was cancelled."));
            drop();
            return false;
        }
        if (m_socket->bytesAvailable() > 0)
            return true;
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            fail(SmtpError::ConnectionLost, QStringLiteral("The server closed the connection."));
            drop();
            return false;
        }
        if (deadline.hasExpired()) {
            fail(SmtpError::Timeout,
                 QStringLiteral("The server did not answer within %1 seconds.").arg(seconds), true);
            drop();
            return false;
        }
        const qint64 left = deadline.remainingTime();
        const int slice = int(m_cancel ? qMin<qint64>(left, kSliceMs) : left);
        const Direct direct = readDirect(slice);
        if (direct == Direct::Read)
            return true;
        if (direct == Direct::NothingYet)
            continue;
        if (waitForSocket(QIODevice::ReadOnly, slice))
            return true;
        if (m_socket->error() != QAbstractSocket::SocketTimeoutError
            && m_socket->state() != QAbstractSocket::ConnectedState) {
            fail(SmtpError::ConnectionLost,
                 QStringLiteral("Connection to the server lost: ") + m_socket->errorString());
            drop();
            return false;
        }
    }
}

bool SmtpSession::waitForSocket(QIODevice::OpenMode direction, int ms)
{
    const bool reading = direction == QIODevice::ReadOnly;
#ifdef Q_OS_UNIX
    // The socket's own wait would hold the whole thread: on a session thread
    // the descriptor is waited for alongside the other sessions', and the
    // socket then takes in or writes out what it can at once.
    if (SessionThread::current()) {
        if (const int descriptor = int(m_socket->socketDescriptor()); descriptor >= 0)
            waitForDescriptor(descriptor, reading ? POLLIN : POLLOUT, ms);
        ms = 0;
    }
#endif
    return reading ? m_socket->waitForReadyRead(ms) : m_socket->waitForBytesWritten(ms);
}

SmtpSession::Wait SmtpSession::waitUntil(const std::function<bool()> &ready,
                                         const QDeadlineTimer &deadline)
{
    const auto over = [&] {
        return ready() || m_socket->state() == QAbstractSocket::UnconnectedState || cancelled()
               || deadline.hasExpired();
    };
#ifdef Q_OS_UNIX
    if (SessionThread *thread = SessionThread::current()) {
        // A loop of its own would hold the thread's other sessions until
        // this one is connected: the thread's events are taken in turns.
        // (Such a turn may let another session's socket read what that
        // session waits for: it looks again.)
        while (!over()) {
            waitForDescriptor(int(m_socket->socketDescriptor()),
                              m_socket->state() == QAbstractSocket::ConnectingState ? POLLOUT
                                                                                    : POLLIN,
                              kEventTurnMs);
            QCoreApplication::processEvents();
            thread->recheckOthers();
        }
    } else
#endif
    {
        // On this thread's event loop: the blocking waits cannot be cut into
        // slices, as a waitForConnected() that times out gives the connection
        // up.
        QEventLoop loop;
        const auto check = [&] {
            if (over())
                loop.quit();
        };
        QObject::connect(m_socket.get(), &QAbstractSocket::connected, &loop, check);
        QObject::connect(m_socket.get(), &QSslSocket::encrypted, &loop, check);
        QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer slices;
        QObject::connect(&slices, &QTimer::timeout, &loop, check);
        slices.start(kSliceMs);
        if (!over())
            loop.exec();
    }
    if (ready())
        return Wait::Ready;
    if (cancelled()) {
        fail(SmtpError::Cancelled, QStringLiteral("Sending was cancelled."));
        drop();
        return Wait::Cancelled;
    }
    return deadline.hasExpired() ? Wait::TimedOut : Wait::Failed;
}

QString SmtpSession::waitProblem(Wait outcome) const
{
    if (outcome == Wait::TimedOut)
        return QStringLiteral("no answer within %1 seconds.").arg(replySeconds());
    return m_socket->errorString();
}

bool SmtpSession::cancelled() const
{
    return m_cancel && m_cancel->load();
}

int SmtpSession::replySeconds() const
{
    return m_server.timeoutSeconds > 0 ? m_server.timeoutSeconds : 60;
}

QDeadlineTimer SmtpSession::replyDeadline() const
{
    return QDeadlineTimer(qint64(replySeconds()) * 1000);
}

void SmtpSession::fail(qint32 code, const QString &text, bool timedOut)
{
    // The first failure of a step is its cause; what follows is clean-up.
    if (m_failure.ok())
        m_failure = {code, text, timedOut};
}

void SmtpSession::failWithReply(const QString &what, const Reply &reply)
{
    fail(reply.code,
         what.isEmpty() ? reply.oneLine() : what + QLatin1String(": ") + reply.oneLine());
}
