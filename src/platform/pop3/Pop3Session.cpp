#include "Pop3Session.h"

#include "Clock.h"
#include "LogFiles.h"
#include "MailTls.h"
#include "ToldApartIds.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Waits are cut into slices this long so a cancel is noticed soon.
constexpr int kSliceMs = 100;
// A status line longer than this is not a POP3 answer.
constexpr qsizetype kMaxLineBytes = 64 * 1024;
// The answer to QUIT changes nothing, so it is not waited for long.
constexpr qint64 kQuitAnswerMs = 2000;
// Messages are asked for ahead only while their listed sizes come to at most
// this much: they lie in memory beside the one the caller is handling.
constexpr qint64 kAheadBytes = 1024 * 1024;
// How many messages a server that takes commands unanswered (PIPELINING) is
// asked for ahead: it then answers one after another without waiting for a
// command each time.
constexpr std::size_t kPipelinedAhead = 32;
// Room kept beyond the size the server announces for a message: servers
// count line ends in their own way.
constexpr qint64 kAnnouncedMargin = 64 * 1024;
// A message's whole answer may take the set time, and beyond it the time its
// announced size takes at this rate: a large message on a slow link still
// comes, while a trickling server is cut off all the same.
constexpr qint64 kSlowestBytesPerSecond = 32 * 1024;

QString visible(const QByteArray &line)
{
    QByteArray shown = line;
    while (shown.endsWith('\n') || shown.endsWith('\r'))
        shown.chop(1);
    return QString::fromUtf8(shown);
}

} // namespace

Pop3Session::Pop3Session(std::atomic_bool &connected, const std::atomic_bool &cancel)
    : m_connected(connected)
    , m_cancel(cancel)
{}

Pop3Session::~Pop3Session()
{
    drop();
}

void Pop3Session::open(const Pop3Server &server)
{
    if (m_open) {
        Q_EMIT failed(Pop3Error::Refused, QStringLiteral("A session is already open."));
        return;
    }
    m_server = server;
    m_open = true;
    // A failure ends the session: there is no second try, least of all one
    // in clear text after a TLS handshake that broke.
    if (connectAndLogOn())
        Q_EMIT connected();
}

bool Pop3Session::connectAndLogOn()
{
    drop();
    m_tlsErrors.clear();
    if (m_server.host.isEmpty()) {
        fail(Pop3Error::ConnectFailed, QStringLiteral("No POP3 server is set."));
        return false;
    }
    m_socket = std::make_unique<QSslSocket>();
    MailTls::collectProblems(*m_socket, m_tlsErrors);
    const QString name = m_server.host + QLatin1Char(':') + QString::number(m_server.port);
    log("*: ", QStringLiteral("Connecting to ") + name);
    if (m_server.tls == Pop3Tls::Implicit)
        m_socket->connectToHostEncrypted(m_server.host, m_server.port);
    else
        m_socket->connectToHost(m_server.host, m_server.port);
    if (!waitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; },
                 Step::Connect)) {
        fail(Pop3Error::ConnectFailed,
             QStringLiteral("Cannot connect to %1: %2").arg(name, m_socket->errorString()));
        return false;
    }
    m_connected = true;
    if (m_server.tls == Pop3Tls::Implicit && !waitEncrypted()) {
        failTls();
        return false;
    }

    QByteArray line;
    const Status greeting = status(line);
    if (greeting == Status::Failed)
        return false;
    if (greeting == Status::Err) {
        fail(Pop3Error::Refused,
             QStringLiteral("The server refused the connection: ") + visible(line));
        return false;
    }
    if (m_server.tls == Pop3Tls::Implicit) {
        // Encrypted from the first byte: the server's list holds as it is.
        QList<QByteArray> capabilities;
        if (!readCapabilities(capabilities))
            return false;
    } else if (!startTls()) {
        return false;
    }
    return logOn();
}

bool Pop3Session::readCapabilities(QList<QByteArray> &capabilities)
{
    capabilities.clear();
    m_pipelining = false;
    QByteArray line;
    if (!command("CAPA"))
        return false;
    const Status answer = status(line);
    if (answer == Status::Failed)
        return false;
    if (answer == Status::Err)
        return true;
    QByteArray list;
    if (!readMultiline(list, QStringLiteral("CAPA")))
        return false;
    for (const QByteArray &capability : list.split('\n'))
        capabilities << capability.trimmed().toUpper();
    m_pipelining = capabilities.contains("PIPELINING");
    return true;
}

bool Pop3Session::startTls()
{
    QList<QByteArray> capabilities;
    if (!readCapabilities(capabilities))
        return false;
    const MailTls::Need need =
        MailTls::needFor(m_server.tls == Pop3Tls::StartTls, m_server.tlsUsedBefore);
    switch (MailTls::planFor(capabilities.contains("STLS"), need)) {
    case MailTls::Plan::StartTls:
        break;
    case MailTls::Plan::Refuse:
        fail(Pop3Error::TlsFailed, MailTls::refusal(need, QStringLiteral("STLS")));
        return false;
    case MailTls::Plan::Clear:
        return true;
    }
    QByteArray line;
    if (!command("STLS"))
        return false;
    const Status answer = status(line);
    if (answer == Status::Failed)
        return false;
    // A server that offered STLS and then refuses it is treated like one
    // whose handshake broke: going on in clear text is what an attacker on
    // the path would want.
    if (answer == Status::Err) {
        fail(Pop3Error::TlsFailed, QStringLiteral("The server refused STLS: ") + visible(line));
        return false;
    }
    // Nothing the server sent before the handshake may be read after it.
    m_buffer.clear();
    m_socket->readAll();
    m_socket->startClientEncryption();
    if (!waitEncrypted()) {
        failTls();
        return false;
    }
    // What the server listed in clear text may have been changed on the way:
    // only its list over TLS counts.
    return readCapabilities(capabilities);
}

bool Pop3Session::waitEncrypted()
{
    if (!waitFor([this] { return m_socket->isEncrypted(); }, Step::Encrypt))
        return false;
    log("*: ", QStringLiteral("TLS started."));
    return true;
}

void Pop3Session::failTls()
{
    // A cancelled session ends without a word.
    if (!m_cancel)
        fail(Pop3Error::TlsFailed, MailTls::handshakeFailure(m_tlsErrors, m_socket->errorString()));
}

bool Pop3Session::logOn()
{
    QByteArray line;
    if (!command("USER " + m_server.user.toUtf8()))
        return false;
    Status answer = status(line);
    if (answer == Status::Ok) {
        if (!m_socket->isEncrypted()) {
            log("*: ", QStringLiteral("The server offers no TLS: the password goes unencrypted."));
            Q_EMIT passwordSentInClear();
        }
        if (!command("PASS " + m_server.password.toUtf8(), QStringLiteral("PASS ****")))
            return false;
        answer = status(line);
    }
    if (answer == Status::Failed)
        return false;
    if (answer == Status::Err) {
        fail(Pop3Error::LogOnFailed,
             QStringLiteral("The server refused the log-on: ") + visible(line));
        return false;
    }
    log("*: ", QStringLiteral("Logged on."));
    return true;
}

bool Pop3Session::ready()
{
    if (m_open && m_socket)
        return true;
    Q_EMIT failed(Pop3Error::NotConnected, QStringLiteral("There is no open POP3 session."));
    return false;
}

void Pop3Session::count()
{
    QByteArray line;
    if (!ready() || !settleAhead() || !command("STAT")
        || !expectOk(line, Pop3Error::Refused, QStringLiteral("STAT")))
        return;
    bool ok = false;
    const QList<QByteArray> words = line.simplified().split(' ');
    const qint32 messages = words.size() > 1 ? words[1].toInt(&ok) : 0;
    if (!ok || messages < 0) {
        fail(Pop3Error::ProtocolError, QStringLiteral("Unreadable STAT answer: ") + visible(line));
        return;
    }
    Q_EMIT counted(messages);
}

void Pop3Session::messageId(qint32 message)
{
    // One listing for the session spares a round trip to the server for
    // every message.
    if (!ready() || (!m_ids && !listIds()))
        return;
    if (const auto listed = m_ids->constFind(message); listed != m_ids->cend()) {
        Q_EMIT messageIdRead(listed.value(), message);
        return;
    }
    // Not listed (or deleted since): the server's own answer for it.
    QByteArray line;
    if (!settleAhead() || !command("UIDL " + QByteArray::number(message))
        || !expectOk(line, Pop3Error::Refused, QStringLiteral("UIDL")))
        return;
    // "+OK n id"
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 3) {
        fail(Pop3Error::ProtocolError, QStringLiteral("Unreadable UIDL answer: ") + visible(line));
        return;
    }
    Q_EMIT messageIdRead(QString::fromLatin1(words[2]), message);
}

std::optional<QList<std::pair<qint32, QByteArray>>> Pop3Session::listing(const QByteArray &command)
{
    QByteArray line;
    if (!settleAhead() || !this->command(command))
        return std::nullopt;
    const Status answer = status(line);
    if (answer == Status::Failed)
        return std::nullopt;
    QList<std::pair<qint32, QByteArray>> entries;
    if (answer == Status::Err)
        return entries;
    QByteArray list;
    if (!readMultiline(list, QString::fromLatin1(command)))
        return std::nullopt;
    // "n value" lines
    for (const QByteArray &entry : list.split('\n')) {
        const QList<QByteArray> words = entry.simplified().split(' ');
        bool ok = false;
        const qint32 number = words.first().toInt(&ok);
        if (ok && words.size() >= 2)
            entries.append({number, words.at(1)});
    }
    return entries;
}

bool Pop3Session::listIds()
{
    // Refused: each message is asked for on its own.
    const auto entries = listing("UIDL");
    if (!entries)
        return false;
    m_ids.emplace();
    for (const auto &[number, id] : *entries)
        m_ids->insert(number, QString::fromLatin1(id));
    if (!tellApart())
        return false;
    Q_EMIT idsListed(*m_ids);
    return true;
}

bool Pop3Session::tellApart()
{
    QHash<QString, int> uses;
    for (const QString &id : std::as_const(*m_ids))
        ++uses[id];
    QList<qint32> shared;
    for (auto listed = m_ids->cbegin(); listed != m_ids->cend(); ++listed) {
        if (uses.value(listed.value()) > 1)
            shared << listed.key();
    }
    if (shared.isEmpty())
        return true;
    std::sort(shared.begin(), shared.end());
    log("*: ", QStringLiteral("The server gives one unique id to %1 messages; each is told apart "
                              "by its header or its size.")
                   .arg(shared.size()));
    for (const qint32 message : std::as_const(shared)) {
        QString tag;
        if (!tagOf(message, tag))
            return false;
        if (!tag.isEmpty())
            (*m_ids)[message] = ToldApartIds::id(m_ids->value(message), tag);
    }
    return true;
}

bool Pop3Session::tagOf(qint32 message, QString &tag)
{
    if (!headerDigest(message, tag))
        return false;
    if (tag.isEmpty()) {
        if (!m_sizes && !listSizes())
            return false;
        if (const std::optional<qint64> size = listedSize(message))
            tag = ToldApartIds::sizeTag(*size);
    }
    return true;
}

bool Pop3Session::headerDigest(qint32 message, QString &digest)
{
    const QByteArray line = "TOP " + QByteArray::number(message) + " 0";
    QByteArray answer;
    if (!command(line))
        return false;
    const Status said = status(answer);
    if (said == Status::Failed)
        return false;
    if (said == Status::Err)
        return true; // no header to go by
    QByteArray header;
    if (!readMultiline(header, QString::fromLatin1(line)))
        return false;
    digest = Pop3HeaderTag(header);
    return true;
}

bool Pop3Session::listSizes()
{
    // Refused: each message is taken as it comes.
    const auto entries = listing("LIST");
    if (!entries)
        return false;
    m_sizes.emplace();
    for (const auto &[number, text] : *entries) {
        bool ok = false;
        const qint64 size = text.toLongLong(&ok);
        if (ok && size >= 0)
            m_sizes->insert(number, size);
    }
    return true;
}

std::optional<qint64> Pop3Session::listedSize(qint32 message) const
{
    if (!m_sizes)
        return std::nullopt;
    const auto listed = m_sizes->constFind(message);
    if (listed == m_sizes->cend())
        return std::nullopt;
    return listed.value();
}

void Pop3Session::retrieve(qint32 message)
{
    if (!ready() || !settleAhead(message))
        return;
    QByteArray data;
    const auto asked =
        std::find_if(m_ahead.begin(), m_ahead.end(),
                     [message](const ReadAhead &ahead) { return ahead.message == message; });
    if (asked != m_ahead.end() && !asked->line.isEmpty()) {
        const ReadAhead ahead = std::move(*asked);
        letGoUpTo(message);
        if (!ahead.line.startsWith("+OK")) {
            fail(Pop3Error::Refused, QStringLiteral("RETR refused: ") + visible(ahead.line));
            return;
        }
        Q_EMIT retrieving(message);
        data = ahead.data;
    } else {
        // Asked for now, behind every answer still on its way.
        if (!settleAhead())
            return;
        letGoUpTo(message);
        if (!m_sizes && !listSizes())
            return;
        const std::optional<qint64> size = listedSize(message);
        if (size && *size > m_server.maxAnswerBytes) {
            // Not asked for at all: the session goes on with the next one.
            const QString text = QStringLiteral("Message %1 is %2 bytes, more than the %3 bytes "
                                                "taken; it is left on the server.")
                                     .arg(message)
                                     .arg(*size)
                                     .arg(m_server.maxAnswerBytes);
            log("*: ", text);
            Q_EMIT skipped(message, Pop3Error::TooLarge, text);
            return;
        }
        const QByteArray retr = "RETR " + QByteArray::number(message);
        QByteArray line;
        if (!command(retr) || !expectOk(line, Pop3Error::Refused, QStringLiteral("RETR")))
            return;
        Q_EMIT retrieving(message);
        if (!readMultiline(data, QString::fromLatin1(retr), size.value_or(-1)))
            return;
    }
    Q_EMIT retrieved(data, message);
    sendAhead(message + 1);
}

void Pop3Session::sendAhead(qint32 message)
{
    // Past a failure met reading ahead, or with a listing not to go by,
    // nothing more is asked.
    if (m_held || m_sizesWrong)
        return;
    // Without PIPELINING the next command waits for the answer before it.
    // With it, commands go in batches once half of those asked are handed
    // out: a write, and a wake-up of the server, for several messages.
    const std::size_t most = m_pipelining ? kPipelinedAhead : 1;
    if (m_ahead.size() > most / 2)
        return;
    const qint64 room = qMin(kAheadBytes, m_server.maxAnswerBytes);
    qint64 held = 0;
    for (const ReadAhead &ahead : m_ahead)
        held += listedSize(ahead.message).value_or(0);
    qint32 next = m_ahead.empty() ? message : m_ahead.back().message + 1;
    QByteArray lines;
    std::size_t asked = 0;
    // Only messages the listing holds (that exist and are not deleted), each
    // with its size listed, and only as many as the room holds.
    while (m_ahead.size() < most && m_ids && m_ids->contains(next)) {
        const std::optional<qint64> size = listedSize(next);
        if (!size || held + *size > room)
            break;
        const QByteArray line = "RETR " + QByteArray::number(next);
        log("C: ", QString::fromLatin1(line));
        lines += line + "\r\n";
        m_ahead.emplace_back().message = next;
        held += *size;
        ++asked;
        ++next;
    }
    if (asked == 0)
        return;
    // A failed write is left for the next command to find and report.
    if (m_socket->write(lines) < 0) {
        m_ahead.resize(m_ahead.size() - asked);
        return;
    }
    m_socket->flush();
}

void Pop3Session::letGoUpTo(qint32 message)
{
    // What was read ahead of messages the caller passed over goes too. An
    // answer still on its way stays awaited: the server sends it all the
    // same (after a caller went back to an earlier message).
    std::erase_if(m_ahead, [message](const ReadAhead &ahead) {
        return ahead.answered && ahead.message <= message;
    });
}

void Pop3Session::handedOut(qint32 message)
{
    letGoUpTo(message);
    // More are asked for once the caller has nothing else for the server: a
    // command waiting now would only wait for their answers.
    m_handedOutUpTo = message;
}

bool Pop3Session::readAhead()
{
    if (!m_open || m_held)
        return false;
    if (const qint32 handedOut = std::exchange(m_handedOutUpTo, 0); handedOut > 0)
        sendAhead(handedOut + 1);
    m_holdFailures = true;
    const bool read = readAheadAnswer();
    m_holdFailures = false;
    return read && !m_held && awaitingAhead();
}

bool Pop3Session::awaitingAhead() const
{
    return std::any_of(m_ahead.cbegin(), m_ahead.cend(),
                       [](const ReadAhead &ahead) { return !ahead.answered; });
}

bool Pop3Session::settleAhead(qint32 message)
{
    const auto reportHeld = [this] {
        const HeldFailure held = *std::exchange(m_held, std::nullopt);
        fail(held.code, held.description);
        return false;
    };
    // The server answers in order: the answers to what was asked ahead come
    // first, and are kept for when their messages are asked for.
    std::size_t count = m_ahead.size();
    bool asked = false;
    for (std::size_t i = 0; i < m_ahead.size(); ++i) {
        if (m_ahead[i].message == message) {
            count = i + 1;
            asked = true;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (m_ahead[i].answered)
            continue;
        if (m_held)
            return reportHeld();
        if (!readAheadAnswer())
            return false;
    }
    // A message read whole before the failure is still handed out; whatever
    // needs the server next is told of the failure.
    if (m_held && !asked)
        return reportHeld();
    return true;
}

bool Pop3Session::readAheadAnswer()
{
    const auto next = std::find_if(m_ahead.begin(), m_ahead.end(),
                                   [](const ReadAhead &ahead) { return !ahead.answered; });
    if (next == m_ahead.end())
        return true;
    const Status answer = status(next->line);
    if (answer == Status::Failed)
        return false;
    if (answer == Status::Ok
        && !readMultiline(next->data, QStringLiteral("RETR %1").arg(next->message),
                          listedSize(next->message).value_or(-1)))
        return false;
    next->answered = true;
    if (answer != Status::Ok)
        return true;
    // An answer far past the size the server listed shows a listing not to go
    // by: the room asked ahead was reckoned from it. Such an answer is not
    // kept (its message is asked for again when wanted), and nothing more is
    // asked ahead; line ends counted apart at most double a size.
    if (next->data.size() > 2 * listedSize(next->message).value_or(0) + kAnnouncedMargin) {
        log("*: ", QStringLiteral("Message %1 is far larger than the server listed; no more "
                                  "messages are asked for ahead.")
                       .arg(next->message));
        m_sizesWrong = true;
        next->line.clear();
        next->data.clear();
        return true;
    }
    Q_EMIT readAheadDone(next->data, next->message);
    return true;
}

void Pop3Session::header(qint32 message)
{
    QByteArray line;
    const QByteArray top = "TOP " + QByteArray::number(message) + " 0";
    if (!ready() || !settleAhead() || !command(top)
        || !expectOk(line, Pop3Error::Refused, QStringLiteral("TOP")))
        return;
    QByteArray data;
    if (readMultiline(data, QString::fromLatin1(top)))
        Q_EMIT headerRead(data, message);
}

void Pop3Session::tag(qint32 message)
{
    QString found;
    if (ready() && settleAhead() && tagOf(message, found))
        Q_EMIT tagRead(found, message);
}

void Pop3Session::remove(qint32 message)
{
    QByteArray line;
    if (!ready() || !settleAhead())
        return;
    // A deleted message is not handed out from what was read ahead.
    std::erase_if(m_ahead, [message](const ReadAhead &ahead) { return ahead.message == message; });
    if (!command("DELE " + QByteArray::number(message))
        || !expectOk(line, Pop3Error::Refused, QStringLiteral("DELE")))
        return;
    // The server no longer gives the id of a deleted message.
    if (m_ids)
        m_ids->remove(message);
    Q_EMIT removed(message);
}

void Pop3Session::close()
{
    // A session that has already ended said so once.
    if (!m_open || !settleAhead())
        return;
    end(true);
}

bool Pop3Session::command(const QByteArray &line, const QString &shown)
{
    log("C: ", shown.isEmpty() ? QString::fromUtf8(line) : shown);
    const QByteArray bytes = line + "\r\n";
    if (m_socket->write(bytes) != bytes.size()) {
        fail(Pop3Error::ConnectionLost,
             QStringLiteral("Cannot write to the server: ") + m_socket->errorString());
        return false;
    }
    // A command is a few bytes: written at once, it needs no wait for the
    // socket to become writable.
    m_socket->flush();
    if (!waitFor(
            [this] { return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() == 0; },
            Step::Write)) {
        fail(Pop3Error::ConnectionLost,
             QStringLiteral("Cannot write to the server: ") + m_socket->errorString());
        return false;
    }
    return true;
}

Pop3Session::Status Pop3Session::status(QByteArray &line)
{
    if (!readLine(line))
        return Status::Failed;
    Q_EMIT serverResponded(QString::fromUtf8(line));
    log("S: ", visible(line));
    if (line.startsWith("+OK"))
        return Status::Ok;
    if (line.startsWith("-ERR"))
        return Status::Err;
    fail(Pop3Error::ProtocolError,
         QStringLiteral("Unreadable answer from the server: ") + visible(line));
    return Status::Failed;
}

bool Pop3Session::expectOk(QByteArray &line, qint32 code, const QString &what)
{
    const Status answer = status(line);
    if (answer == Status::Err)
        fail(code, what + QStringLiteral(" refused: ") + visible(line));
    return answer == Status::Ok;
}

bool Pop3Session::readLine(QByteArray &line)
{
    // The whole line within the time-out: a server sending it a byte at a
    // time does not make the wait start again.
    const QDeadlineTimer whole = deadline();
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            line = m_buffer.left(end + 1);
            m_buffer.remove(0, end + 1);
            return true;
        }
        if (m_buffer.size() > kMaxLineBytes) {
            fail(Pop3Error::ProtocolError, QStringLiteral("The server's answer is too long."));
            return false;
        }
        if (!waitReadable(whole, QString()))
            return false;
        m_buffer += m_socket->readAll();
    }
}

bool Pop3Session::readMultiline(QByteArray &data, const QString &what, qint64 expected)
{
    // Lines up to the one holding a lone ".", with the "." that the server
    // put before every line starting with one taken off again. Line ends and
    // 8-bit bytes stay as sent. The answer is held once: room for what the
    // server announced, and no more than the limit.
    data.clear();
    const qint64 limit = m_server.maxAnswerBytes;
    if (expected > 0)
        data.reserve(qsizetype(qMin(expected, limit) + kAnnouncedMargin));
    const qint64 seconds = qMax(m_server.answerSeconds, 1)
                           + qMax(qMin(expected, limit), qint64(0)) / kSlowestBytesPerSecond;
    const QDeadlineTimer whole(seconds * 1000);
    const auto tooLarge = [&] {
        // Read no further: what follows would only be thrown away.
        fail(Pop3Error::TooLarge,
             QStringLiteral("The server's answer to %1 passed %2 bytes; it was not read further.")
                 .arg(what)
                 .arg(limit));
        return false;
    };
    qsizetype scanned = 0;
    for (;;) {
        qsizetype end;
        while ((end = m_buffer.indexOf('\n', scanned)) >= 0) {
            const QByteArrayView line(m_buffer.constData() + scanned, end + 1 - scanned);
            if (line == ".\r\n" || line == ".\n") {
                m_buffer.remove(0, end + 1);
                log("S: ", QStringLiteral("(%1 bytes of data)").arg(data.size()));
                return true;
            }
            data.append(line.startsWith('.') ? line.sliced(1) : line);
            scanned = end + 1;
            if (data.size() > limit)
                return tooLarge();
        }
        m_buffer.remove(0, scanned);
        scanned = 0;
        // A line that has not ended yet counts too.
        if (data.size() + m_buffer.size() > limit)
            return tooLarge();
        if (!waitReadable(whole, what, seconds))
            return false;
        m_buffer += m_socket->readAll();
    }
}

bool Pop3Session::waitReadable(const QDeadlineTimer &whole, const QString &what,
                               qint64 wholeSeconds)
{
    if (m_socket->bytesAvailable() > 0)
        return true;
    if (waitFor([this] { return m_socket->bytesAvailable() > 0; }, Step::Read, whole))
        return true;
    if (!m_cancel) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            fail(Pop3Error::ConnectionLost, QStringLiteral("The server closed the connection."));
        else if (whole.hasExpired() && !what.isEmpty())
            fail(Pop3Error::Timeout,
                 QStringLiteral("The server did not send its whole answer to %1 within %2 "
                                "seconds.")
                     .arg(what)
                     .arg(wholeSeconds));
        else
            fail(Pop3Error::Timeout, QStringLiteral("The server did not answer within %1 seconds.")
                                         .arg(m_server.timeoutSeconds));
    }
    return false;
}

bool Pop3Session::waitFor(const std::function<bool()> &done, Step step, const QDeadlineTimer &whole)
{
    const QDeadlineTimer limit = std::min(deadline(), whole);
    for (;;) {
        if (done())
            return true;
        if (m_cancel || limit.hasExpired())
            return false;
        const QAbstractSocket::SocketState state = m_socket->state();
        if (state == QAbstractSocket::UnconnectedState
            || (step != Step::Connect && state != QAbstractSocket::ConnectedState))
            return false;
        const int slice = int(qMin<qint64>(limit.remainingTime(), kSliceMs));
        switch (step) {
        case Step::Connect:
            // A waitForConnected() that times out gives the connection up,
            // so connecting cannot be waited for in slices that way.
            waitOnEventLoop(slice);
            break;
        case Step::Encrypt:
            m_socket->waitForEncrypted(slice);
            break;
        case Step::Write:
            m_socket->waitForBytesWritten(slice);
            break;
        case Step::Read:
            m_socket->waitForReadyRead(slice);
            break;
        }
    }
}

void Pop3Session::waitOnEventLoop(int ms)
{
    QEventLoop loop;
    QObject::connect(m_socket.get(), &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QDeadlineTimer Pop3Session::deadline() const
{
    const int seconds = m_server.timeoutSeconds > 0 ? m_server.timeoutSeconds : 60;
    return QDeadlineTimer(qint64(seconds) * 1000);
}

void Pop3Session::fail(qint32 code, const QString &description)
{
    if (m_holdFailures) {
        // The connection is left as it is until the failure is reported.
        m_held = HeldFailure{code, description};
        return;
    }
    log("*: ", QStringLiteral("Error %1: %2").arg(code).arg(description));
    Q_EMIT failed(code, description);
    // Past a lost link, a silent server or an answer cut short, a QUIT would
    // only be read after what the server is still sending.
    end(code != Pop3Error::ConnectionLost && code != Pop3Error::Timeout
        && code != Pop3Error::ConnectFailed && code != Pop3Error::TooLarge);
}

void Pop3Session::end(bool polite)
{
    polite =
        polite && !m_cancel && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    // The answers still on their way come before QUIT's: read past them, or
    // QUIT's answer would be taken from them and the deletions it commits
    // lost.
    m_holdFailures = true;
    while (polite && awaitingAhead())
        polite = readAheadAnswer() && !m_held;
    m_holdFailures = false;
    if (polite) {
        log("C: ", QStringLiteral("QUIT"));
        m_socket->write("QUIT\r\n");
        // The answer to QUIT commits the deletions; it is awaited briefly.
        const QDeadlineTimer limit(kQuitAnswerMs);
        while (!m_buffer.contains('\n') && !limit.hasExpired()
               && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->waitForReadyRead(int(qMin<qint64>(limit.remainingTime(), kSliceMs)));
            m_buffer += m_socket->readAll();
        }
        if (const qsizetype eol = m_buffer.indexOf('\n'); eol >= 0) {
            const QByteArray line = m_buffer.left(eol + 1);
            Q_EMIT serverResponded(QString::fromUtf8(line));
            log("S: ", visible(line));
        }
    }
    drop();
    if (m_open) {
        m_open = false;
        log("*: ", QStringLiteral("Session closed."));
        Q_EMIT closed();
    }
}

void Pop3Session::drop()
{
    m_connected = false;
    m_buffer.clear();
    m_ids.reset();
    m_sizes.reset();
    m_ahead.clear();
    m_pipelining = false;
    m_sizesWrong = false;
    m_handedOutUpTo = 0;
    m_held.reset();
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

void Pop3Session::log(const char *prefix, const QString &text)
{
    if (!m_server.log)
        return;
    modUtility::WritePopMailLog(
        Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "))
        + QLatin1String(prefix) + text);
}
