/*
 * Checks one email address by looking up its domain's mail exchanger through the shared resolver,
 * connecting to it and walking HELO, MAIL FROM, RCPT TO and QUIT, then reporting through
 * OnTestEmailAddr. GetEmailServer resets the check's state and starts the lookup; the resolver's
 * answered signal drives m_oSMTP_OnGetEmailServer, which connects the socket. skVerifyAddr_Receive
 * cuts the incoming bytes into complete replies, and handleReply uses each reply's code and m_step
 * to choose the next command. RaiseTestResult emits once per check, guarded by m_resultRaised, and
 * stops both timers, so stale answers, late time-outs and repeated closing replies cannot produce
 * a second result.
 */
#include "smtp.h"

#include "AddressCheck.h"
#include "LogFiles.h"
#include "PathHelpers.h"

namespace {

constexpr int kDefaultTimeoutMs = 30000;

// The number formed by the reply's leading digits; 0 when it has none.
qint32 replyCode(const QString &reply)
{
    // Reads at most three leading digits: "250-ok" gives 250, "4" gives 4 and "ok" gives 0;
    // handleReply's default case treats a code of 0 as a refusal.
    qsizetype digits = 0;
    while (digits < reply.size() && digits < 3 && reply.at(digits).isDigit())
        ++digits;
    return digits == 0 ? 0 : reply.left(digits).toInt();
}

// True for any character below space, such as CR, LF, tab or NUL, and for DEL; characters from
// 0x80 up pass.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

// The timers are single-shot, so each phase times out once. The answered signal is connected only
// when a resolver is given; without one, GetEmailServer reports a lookup failure.
smtp::smtp(MxResolver *resolver, QObject *parent)
    : AddressVerifier(parent)
    , m_resolver(resolver)
    , m_localComputerName(modUtility::GetLocalComputerName())
{
    m_tmrTimeOutSMTP.setSingleShot(true);
    m_tmrTimeoutSOCKET.setSingleShot(true);
    setTimeouts(kDefaultTimeoutMs, kDefaultTimeoutMs);
    connect(&m_tmrTimeOutSMTP, &QTimer::timeout, this, &smtp::tmrTimeOutSMTP_Timer);
    connect(&m_tmrTimeoutSOCKET, &QTimer::timeout, this, &smtp::tmrTimeoutSOCKET_Timer);
    connect(&m_skVerifyAddr, &QTcpSocket::connected, this, &smtp::skVerifyAddr_Connect);
    connect(&m_skVerifyAddr, &QTcpSocket::readyRead, this, &smtp::skVerifyAddr_Receive);
    connect(&m_skVerifyAddr, &QTcpSocket::errorOccurred, this, &smtp::skVerifyAddr_Exception);
    if (m_resolver)
        connect(m_resolver, &MxResolver::answered, this, &smtp::m_oSMTP_OnGetEmailServer);
}

// Dropping the socket's connections before abort keeps any signal the abort raises from reaching
// this object's handlers.
smtp::~smtp()
{
    Cancel();
    m_skVerifyAddr.disconnect(this);
    m_skVerifyAddr.abort();
}

// lookupMs bounds the wait for the resolver; dialogueMs bounds the SMTP dialogue from connect to
// the closing reply.
void smtp::setTimeouts(int lookupMs, int dialogueMs)
{
    m_tmrTimeOutSMTP.setInterval(lookupMs);
    m_tmrTimeoutSOCKET.setInterval(dialogueMs);
}

// All per-check state is reset before anything can fail, because RaiseTestResult emits only while
// m_resultRaised is false and reports m_emailAddress. The lookup timer starts first, so the early
// failures below stop it through RaiseTestResult.
void smtp::GetEmailServer(const QString &sEmailAddress, qint32 /*index*/)
{
    Cancel();
    closeSocket();
    m_tmrTimeoutSOCKET.stop();
    m_tmrTimeOutSMTP.start();
    m_resultRaised = false;
    m_resultCode = 0;
    m_resultText.clear();
    m_exchanger.clear();
    m_repeatedStep.clear();
    m_emailAddress = sEmailAddress;

    // The server gets the address as the syntax check read it, and never a
    // control character: a lone LF in a list value would end the command.
    const QString address = modUtility::CleanEmailAddress(sEmailAddress);
    if (hasControlCharacter(address)) {
        RaiseTestResult(1, QStringLiteral("Invalid Email address format"));
        return;
    }
    const QString domain = address.mid(address.lastIndexOf(u'@') + 1);
    if (!address.contains(u'@') || domain.isEmpty() || !m_resolver) {
        if (!m_resolver)
            modUtility::WriteErrorLog(QStringLiteral("GetEmailServer_Error: no resolver"));
        RaiseTestResult(1, QStringLiteral("Lookup MX failed: ") + sEmailAddress);
        return;
    }
    // The id ties the answer to this check; m_oSMTP_OnGetEmailServer drops answers carrying any
    // other id.
    m_lookupId = m_resolver->lookup(domain);
}

// Only the lookup is cancelled; the socket is left to closeSocket and the timers to
// RaiseTestResult.
void smtp::Cancel()
{
    if (m_lookupId != 0 && m_resolver)
        m_resolver->cancel(m_lookupId);
    m_lookupId = 0;
}

void smtp::m_oSMTP_OnGetEmailServer(quint64 id, const MxAnswer &answer)
{
    // Drops answers to an earlier or cancelled lookup, and any answer that arrives after the
    // result, such as after the lookup time-out.
    if (id != m_lookupId || m_resultRaised)
        return;
    m_lookupId = 0;
    m_tmrTimeOutSMTP.stop();
    m_exchanger = answer.exchanger;
    // 1 stays the result if the server sends its 221 closing reply before the 220 greeting.
    m_resultCode = 1;

    switch (answer.status) {
    case MxAnswer::Status::NoSuchDomain:
    case MxAnswer::Status::NoExchanger:
        RaiseTestResult(1, QStringLiteral("Lookup MX failed: ") + m_emailAddress);
        return;
    // A temporary resolver failure is reported twice: as OnError with code 1, and as an
    // unconfirmed result using the lookup time-out's text.
    case MxAnswer::Status::TemporaryFailure:
        m_lastErrorText = answer.errorText;
        m_errCode = 1;
        Q_EMIT OnError(m_errCode, m_lastErrorText, m_emailAddress);
        RaiseTestResult(2, QStringLiteral("Unconfirm: Get SMTP Server timeout ") + m_lastErrorText);
        return;
    case MxAnswer::Status::Found:
        break;
    }

    Q_EMIT UpdateStatus(200, QStringLiteral("Connecting to ...") + m_exchanger
                                 + QStringLiteral(" of ") + m_emailAddress);
    m_lastSocketText.clear();
    // With m_step empty, a 250 that arrives before the greeting matches no branch of handleReply
    // and sends nothing.
    m_step.clear();
    m_received.clear();
    m_replyLines.clear();
    // An exchanger without an address cannot be dialled, so the address counts as invalid (1)
    // rather than unconfirmed.
    if (answer.address.isNull()) {
        RaiseTestResult(1, QStringLiteral("Connect error: ") + m_exchanger);
        return;
    }
    // The dialogue timer also covers the connect, so an unreachable exchanger ends in the dialogue
    // time-out.
    m_tmrTimeoutSOCKET.start();
    m_skVerifyAddr.connectToHost(answer.address, m_port);
}

void smtp::tmrTimeOutSMTP_Timer()
{
    // Cancel stops the resolver's work for this lookup and sets m_lookupId to 0, so a late answer
    // is dropped.
    Cancel();
    RaiseTestResult(2, QStringLiteral("Unconfirm: Get SMTP Server timeout ") + m_lastErrorText);
}

void smtp::tmrTimeoutSOCKET_Timer()
{
    closeSocket();
    // m_lastSocketText holds the last socket event or reply, such as a connect error, and shows
    // where the dialogue stalled.
    RaiseTestResult(2, QStringLiteral("Unconfirm: Verify address timeout. Server: ") + m_exchanger
                           + QStringLiteral(", ") + m_lastSocketText);
}

void smtp::skVerifyAddr_Connect()
{
    m_lastSocketText = QStringLiteral("Socket connect to SMTP server sucessfully");
}

void smtp::skVerifyAddr_Exception(QAbstractSocket::SocketError error)
{
    // The server hanging up after its last reply is no failure.
    if (m_resultRaised && error == QAbstractSocket::RemoteHostClosedError)
        return;
    // A socket error does not end the check; it only records and logs the text, and the dialogue
    // time-out later reports it.
    m_lastSocketText = QStringLiteral("skVerifyAddr_Exception: ") + QString::number(int(error))
                       + u'-' + m_skVerifyAddr.errorString();
    modUtility::WriteErrorLog(m_lastSocketText + QStringLiteral(" - ") + m_emailAddress);
}

void smtp::skVerifyAddr_Receive()
{
    // A reply without a trailing LF stays in m_received until more bytes arrive.
    m_received += m_skVerifyAddr.readAll();
    qsizetype end;
    // The loop stops once the socket leaves ConnectedState, as after a 221 closes it, so bytes
    // after the closing reply are not handled.
    while (m_skVerifyAddr.state() == QAbstractSocket::ConnectedState
           && (end = m_received.indexOf('\n')) >= 0) {
        QByteArray line = m_received.left(end);
        m_received.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_replyLines.append(QString::fromLatin1(line));
        // "250-" continues the reply; its last line has a blank or nothing
        // after the code.
        if (line.size() >= 4 && line.at(3) == '-')
            continue;
        // Continuation lines are joined with spaces, and replyCode reads only the first line's
        // code: "250-a" and "250 b" give "250-a 250 b" and code 250.
        const QString reply = m_replyLines.join(u' ');
        m_replyLines.clear();
        m_lastSocketText = reply;
        handleReply(reply);
    }
}

// m_step names the command sent last; the reply's code together with it decides the next command
// and the result stored for the closing 221.
void smtp::handleReply(const QString &reply)
{
    const auto is = [this](const char *step) {
        return m_step.compare(QLatin1String(step), Qt::CaseInsensitive) == 0;
    };
    const QString mailFrom =
        QStringLiteral("MAIL FROM: <") + modUtility::CleanEmailAddress(m_emailAddress) + u'>';
    const QString rcptTo =
        QStringLiteral("RCPT TO: <") + modUtility::CleanEmailAddress(m_emailAddress) + u'>';
    const auto quit = [this] {
        SendCommand(QStringLiteral("QUIT"));
        m_step = QStringLiteral("QUIT");
    };
    // A refusal: only a permanent one of the recipient makes the address
    // invalid; anything else leaves it unconfirmed.
    const auto refused = [&](qint32 code) {
        // A 550 answer to RCPT gives 1 with the server's text; a 550 answer to MAIL, or a 421 at
        // any step, gives 2.
        if (is("RCPT") && code >= 500 && code <= 599) {
            m_resultCode = 1;
            m_resultText = reply;
        } else {
            m_resultCode = 2;
            m_resultText = QStringLiteral("Unconfirm:") + reply;
        }
        quit();
    };
    // A command is sent again once per step; a second such answer is a
    // refusal, or a server repeating it would keep the dialogue going.
    const auto repeat = [&](qint32 code, const QString &command, const char *step) {
        // A 252 answer to RCPT TO resends RCPT TO. A second 252 or 500 while m_repeatedStep is
        // "RCPT" goes to refused, where 500 makes the address invalid and 252 leaves it
        // unconfirmed.
        if (m_repeatedStep.compare(QLatin1String(step), Qt::CaseInsensitive) == 0) {
            refused(code);
            return;
        }
        m_repeatedStep = QLatin1String(step);
        SendCommand(command);
        m_step = QLatin1String(step);
    };

    const qint32 code = replyCode(reply);
    // The closing reply ends the check with whatever result the dialogue last stored.
    if (code == 221) {
        m_tmrTimeoutSOCKET.stop();
        m_step.clear();
        closeSocket();
        RaiseTestResult(m_resultCode, m_resultText);
        return;
    }
    // After QUIT only the closing reply counts; the time-out ends a server
    // that never gives it.
    if (is("QUIT"))
        return;

    switch (code) {
    case 220: {
        // A m_useFQDN of 1 uses the exchanger's name in HELO; any other value uses the local
        // computer name.
        const QString name = m_useFQDN == 1 ? m_exchanger : m_localComputerName;
        SendCommand(QStringLiteral("HELO ") + name);
        Q_EMIT UpdateStatus(200, QStringLiteral("Mail Server is ready... ") + m_exchanger);
        m_step = QStringLiteral("HELO");
        // The greeting sets "ok" as the result until a later refusal replaces it.
        m_resultCode = 0;
        m_resultText = QStringLiteral("ok");
        break;
    }
    case 250:
        if (is("HELO")) {
            SendCommand(mailFrom);
            m_step = QStringLiteral("MAIL");
        } else if (is("MAIL")) {
            SendCommand(rcptTo);
            m_step = QStringLiteral("RCPT");
        } else if (is("RCPT")) {
            m_resultCode = 0;
            m_resultText = QStringLiteral("ok");
            quit();
        }
        break;
    // 251 means the server will forward the mail, so the recipient stays unconfirmed.
    case 251:
        m_resultCode = 2;
        m_resultText = QStringLiteral("Unconfirm:") + reply;
        quit();
        break;
    case 252:
    case 500:
        repeat(code, rcptTo, "RCPT");
        break;
    case 502:
        repeat(code, mailFrom, "MAIL");
        break;
    // Every other code, including 0 from a reply without digits, is a refusal.
    default:
        refused(code);
        break;
    }
}

void smtp::SendCommand(const QString &command)
{
    // toLatin1 turns characters outside Latin-1 into '?'. A failed write is only logged, and the
    // dialogue time-out then ends the check.
    if (m_skVerifyAddr.write(command.toLatin1() + "\r\n") < 0)
        modUtility::WriteErrorLog(QStringLiteral("SendCommand_Error: ")
                                  + m_skVerifyAddr.errorString() + QStringLiteral(" - ") + command);
}

// Only the first call emits; both timers stop here, so no time-out follows a result.
void smtp::RaiseTestResult(qint32 code, const QString &text)
{
    if (m_resultRaised)
        return;
    m_resultRaised = true;
    m_tmrTimeOutSMTP.stop();
    m_tmrTimeoutSOCKET.stop();
    Q_EMIT OnTestEmailAddr(code, text, m_emailAddress, 0);
}

void smtp::closeSocket()
{
    // abort follows disconnectFromHost to drop the connection at once, and the buffers are cleared
    // so the next connection starts without a partial reply.
    if (m_skVerifyAddr.state() == QAbstractSocket::ConnectedState)
        m_skVerifyAddr.disconnectFromHost();
    m_skVerifyAddr.abort();
    m_received.clear();
    m_replyLines.clear();
}
