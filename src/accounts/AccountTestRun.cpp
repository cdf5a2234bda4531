/*
 * Tests an account in two parts: it sends a message to the account's own address over SMTP, then
 * logs on to POP3 and fetches the first message. Start arms a 200 ms timer that runs SentMail.
 * Completed then arms a 1 s timer that runs CheckMailBox, unless a stop was requested. The POP3
 * events then follow one another: connected, message count, retrieve, closed. The progress text
 * builds up in m_report, and pictures, descriptions and button flags are set alongside it;
 * changed() tells the window to redraw. cmdStop_Click sets m_bStopRequested, and StopAction acts
 * on it at each POP3 step.
 */
#include "AccountTestRun.h"

#include "AddressCheck.h"
#include "LogFiles.h"
#include "MailTls.h"
#include "NumericText.h"
#include "Pop3Types.h"
#include "SendLogs.h"
#include "TextHelpers.h"
#include "TlsLogOnMemory.h"
#include "clsSendMailX.h"
#include "modStringParse.h"

#include <QCoreApplication>

namespace {

// m_oPop3_OnClosed judges failure by finding "Error occurred" in m_popDesc, so this text has to
// keep those words.
const QString kPopError =
    QStringLiteral("Error occurred while receiving email. Please review the details below.");

QString dashes()
{
    return QString(39, u'-');
}

// The account's time-out in seconds: the number its text starts with.
qint32 timeoutOf(const clsAccount &account)
{
    // For example, "60" gives 60; text that does not start with a number, or whose number does not
    // fit 32 bits, gives 0.
    return NumericText::ToInt32(NumericText::LeadingNumber(account.Timeout)).value_or(0);
}

} // namespace

// A null account is replaced by a fresh one, so *m_account can always be read.
AccountTestRun::AccountTestRun(const clsAccountPtr &account, QObject *parent)
    : QObject(parent)
    , m_account(account ? account : clsAccountPtr::create())
{
    // Both timers are single-shot, and each handler also stops its timer before running its part.
    m_tmrSend.setSingleShot(true);
    m_tmrSend.setInterval(200);
    m_tmrReceive.setSingleShot(true);
    m_tmrReceive.setInterval(1000);
    connect(&m_tmrSend, &QTimer::timeout, this, &AccountTestRun::tmrSend_Timer);
    connect(&m_tmrReceive, &QTimer::timeout, this, &AccountTestRun::tmrReceive_Timer);

    connect(&m_oPop3, &Pop3Client::OnConnected, this, &AccountTestRun::m_oPop3_OnConnected);
    connect(&m_oPop3, &Pop3Client::OnPasswordSentInClear, this,
            &AccountTestRun::reportPasswordInClear);
    connect(&m_oPop3, &Pop3Client::OnGetTotalOfMails, this,
            &AccountTestRun::m_oPop3_OnGetTotalOfMails);
    connect(&m_oPop3, &Pop3Client::OnRetrieve, this, &AccountTestRun::m_oPop3_OnRetrieve);
    connect(&m_oPop3, &Pop3Client::OnRetrieved, this, &AccountTestRun::m_oPop3_OnRetrieved);
    connect(&m_oPop3, &Pop3Client::OnServerRespond, this, &AccountTestRun::m_oPop3_OnServerRespond);
    // The error code is dropped; only the description reaches the report.
    connect(&m_oPop3, &Pop3Client::OnError, this,
            [this](qint32, const QString &description) { m_oPop3_OnError(description); });
    connect(&m_oPop3, &Pop3Client::OnClosed, this, &AccountTestRun::m_oPop3_OnClosed);
}

AccountTestRun::~AccountTestRun() = default;

void AccountTestRun::Start()
{
    // The SMTP part runs 200 ms later, from the event loop, not inside Start.
    m_tmrSend.start();
    m_sendingMail.take();
    m_oPop3.setEnableLog(1);
    SendLogs::WriteAccountTestStart();
}

void AccountTestRun::tmrSend_Timer()
{
    m_tmrSend.stop();
    SentMail();
}

void AccountTestRun::tmrReceive_Timer()
{
    m_tmrReceive.stop();
    CheckMailBox();
}

void AccountTestRun::append(const QString &text)
{
    m_report += text;
    Q_EMIT changed();
}

void AccountTestRun::SentMail()
{
    const clsAccount &account = *m_account;
    m_hourglass = true;
    m_smtpPicture = Picture::Outgoing;
    m_smtpDesc = QStringLiteral("Please wait while testing Outgoing Server...");
    m_serversShown = true;
    SendLogs::WriteAccountTestOutgoing(account.SMTPServer, account.STMPPort, account.POPServer,
                                       account.POPPort, account.UserEmail);

    // A new sender is made for each run; replacing the old one destroys it, and Qt drops its
    // connections with it.
    m_oSendMail = std::make_unique<clsSendMailX>();
    m_bStopRequested = false;
    // The report is cleared here, so it always begins with the SMTP part.
    m_report.clear();
    connect(m_oSendMail.get(), &clsSendMailX::Connected, this,
            &AccountTestRun::m_oSendMail_Connected);
    connect(m_oSendMail.get(), &clsSendMailX::DebugLog, this,
            &AccountTestRun::m_oSendMail_DebugLog);
    connect(m_oSendMail.get(), &clsSendMailX::PasswordSentInClear, this,
            &AccountTestRun::reportPasswordInClear);
    connect(m_oSendMail.get(), &clsSendMailX::DebugMessage, this,
            [this](const QString &description) { m_oSendMail_DebugMessage(description); });
    connect(m_oSendMail.get(), &clsSendMailX::Completed, this,
            [this](qint32 code) { m_oSendMail_Completed(code); });

    clsSendMailX &sender = *m_oSendMail;
    sender.setToRecipient(account.UserEmail);
    sender.setSubject(QStringLiteral("Vevivade Test Message"));
    sender.setMsgFormat(QStringLiteral("html"));
    sender.setBodyText(QStringLiteral(
        "This is an email message sent automatically by Vevivade's Account Manager while "
        "testing the settings for your SMTP and POP3 account."));
    sender.setBodyHTML(QStringLiteral("<HTML> <body> This is an email message sent automatically "
                                      "by Vevivade's Account Manager while testing the settings "
                                      "for your POP3 account. </body></HTML>"));
    sender.setEmailToSend(QStringLiteral("1-"));
    sender.setPriority(2);
    sender.setRequestRead(false);
    sender.setAttachment({});
    sender.setHost(account.SMTPServer);
    sender.setPort(account.STMPPort);
    sender.setFromName(account.Username);
    sender.setFrom(account.UserEmail);
    sender.setIdleTime(account.IdleTime);
    sender.setSendGroup(account.SendGroup);
    sender.setTimeout(timeoutOf(account));
    // A reply address is set only when it is a valid address; an empty or invalid one is left off.
    if (modUtility::IsValidEmailAddress(account.ReplyEmail))
        sender.setReplyTo(account.ReplyEmail);
    sender.setAuthentication(account.Authenticate != 0);
    sender.setUsername(account.AuthUserName);
    sender.setPassword(account.AuthPassword);
    sender.setSSL(account.UsesSecureConnection());
    // The test keeps no memory of its own log-ons (its settings are not
    // stored yet), but never logs on in clear where the account would not.
    sender.setTlsUsedBefore(TlsLogOnMemory(account.id, TlsLogOnMemory::Protocol::Smtp,
                                           account.SMTPServer, account.STMPPort)
                                .UsedBefore());

    // The flag is set before UpdateButtons so the buttons show the test as busy; processEvents
    // lets the redraw that changed() asks for run before the send starts.
    m_bSmtpTesting = true;
    UpdateButtons();
    QCoreApplication::processEvents();
    m_sendingMail.take();
    sender.SendMail();
}

void AccountTestRun::m_oSendMail_Connected()
{
    append(dashes() + CrLf + QStringLiteral("Sending test message ...") + CrLf + dashes() + CrLf);
    SendLogs::WriteAccountTestConnected();
}

void AccountTestRun::m_oSendMail_DebugLog(const QString &Response)
{
    append(modStringParse::CollapseSpaces(Response) + CrLf);
    SendLogs::WriteAccountTestDialogue(Response);
}

void AccountTestRun::reportPasswordInClear()
{
    const QString warning = MailTls::passwordInClearWarning();
    append(warning + CrLf);
    modUtility::WriteSendMailLog(warning);
}

void AccountTestRun::m_oSendMail_DebugMessage(const QString &ErrorDesc)
{
    append(QStringLiteral("Send mail error: ") + ErrorDesc + CrLf);
}

void AccountTestRun::m_oSendMail_Completed(qint32 ErrorCode)
{
    m_bSmtpTesting = false;
    UpdateButtons();
    // Any non-zero code is a failure. The hint scans the whole report, ignoring case, so a server
    // line such as "530 authentication required" adds the suggestion.
    if (ErrorCode != 0) {
        m_report += QStringLiteral("Send mail testing failed.") + CrLf;
        const bool hint =
            m_report.contains(QLatin1String("permission"), Qt::CaseInsensitive)
            || m_report.contains(QLatin1String("relay"), Qt::CaseInsensitive)
            || m_report.contains(QLatin1String("authentication"), Qt::CaseInsensitive);
        if (hint)
            m_report += CrLf + CrLf
                        + QStringLiteral("==================== SUGGESTION ====================")
                        + CrLf
                        + QStringLiteral(
                            "It seems that your SMTP mail server requires authentication. Please "
                            "check the 'My out going mail server requires authentication' box and "
                            "enter your user name and password then try again.")
                        + CrLf + QString(53, u'=') + CrLf;
        m_smtpDesc =
            QStringLiteral("Error occurred while sending email. Please review the details below.");
        m_smtpPicture = Picture::Failed;
    } else {
        m_report += QStringLiteral("Send mail testing completed.") + CrLf;
        m_smtpDesc = QStringLiteral("Outgoing server test completed successfully.");
        m_smtpPicture = Picture::Completed;
    }
    // After a stop, the POP3 part never starts and the hourglass is cleared; otherwise
    // CheckMailBox runs 1 s later.
    if (m_bStopRequested) {
        m_tmrReceive.stop();
        m_hourglass = false;
    } else {
        m_tmrReceive.start();
    }
    Q_EMIT changed();
}

void AccountTestRun::CheckMailBox()
{
    const clsAccount &account = *m_account;
    m_hourglass = true;
    m_popPicture = Picture::Incoming;
    m_popDesc = QStringLiteral("Please wait while testing Incoming Server...");
    // A non-zero result from StartSSL ends this part before any connection is made.
    if (account.UsesSecureConnection() && m_oPop3.StartSSL() != 0) {
        const QString error =
            QStringLiteral("Connect to POP3 Error: Failed to use SSL/TLS connection");
        m_report += error + CrLf;
        m_popDesc = kPopError;
        SendLogs::WriteAccountTestPopSslFailed();
        m_hourglass = false;
        Q_EMIT changed();
        return;
    }
    // A POP3 port text that Pop3PortFromText rejects ends this part without connecting.
    const std::optional<quint16> port = Pop3PortFromText(account.POPPort);
    if (!port) {
        // Reported like a failed log-on, so the part ends with its result
        // instead of waiting for ever.
        endPopWithError(QStringLiteral("'%1' is not a POP3 port number.").arg(account.POPPort));
        return;
    }
    m_oPop3.setPort(*port);
    m_oPop3.setTlsUsedBefore(TlsLogOnMemory(account.id, TlsLogOnMemory::Protocol::Pop3,
                                            account.POPServer, account.POPPort)
                                 .UsedBefore());
    m_oPop3.setTimeout(timeoutOf(account));
    // The results arrive later through the Pop3Client events; the heading is written into the
    // report only after Connect is called.
    m_oPop3.Connect(account.POPServer, account.POPUserName, account.POPPassword);
    m_report += CrLf + CrLf + dashes() + CrLf + QStringLiteral("Check incoming mailbox...") + CrLf
                + dashes() + CrLf;
    SendLogs::WriteAccountTestIncoming();
    m_bPopTesting = true;
    UpdateButtons();
    Q_EMIT changed();
}

void AccountTestRun::endPopWithError(const QString &text)
{
    // The failure goes to the error log and to the report, and the part is marked Failed at once.
    modUtility::WriteErrorLog(QStringLiteral("frmAccountTest_CheckMailBox_Error: ") + text);
    m_report += QStringLiteral("Connect to POP3 Error: ") + text + CrLf
                + QStringLiteral("Receive message Failed");
    m_popDesc = kPopError;
    m_popPicture = Picture::Failed;
    m_hourglass = false;
    Q_EMIT changed();
}

bool AccountTestRun::StopAction()
{
    // Acts only when a stop was requested and the connection is open; it clears the request and
    // closes, and returning true tells the caller to skip its next step.
    if (!m_oPop3.IsConnected() || !m_bStopRequested)
        return false;
    m_bStopRequested = false;
    m_oPop3.Close();
    return true;
}

void AccountTestRun::m_oPop3_OnConnected()
{
    append(QStringLiteral("Connect to POP server successfully.") + CrLf);
    if (!StopAction())
        m_oPop3.GetTotalOfMails();
}

void AccountTestRun::m_oPop3_OnGetTotalOfMails(qint32 lCount)
{
    // An empty mailbox closes at once without retrieving anything; since m_popDesc holds no error,
    // OnClosed counts the part as passed.
    if (lCount == 0) {
        append(QStringLiteral("No message in server") + CrLf);
        m_oPop3.Close();
        return;
    }
    append(QStringLiteral("Total ") + QString::number(lCount)
           + QStringLiteral(" messages in server") + CrLf);
    // Only message 1 is fetched, whatever the count is.
    if (!StopAction())
        m_oPop3.Retrieve(1);
}

void AccountTestRun::m_oPop3_OnRetrieve()
{
    append(QStringLiteral("receiving mail...") + CrLf);
}

void AccountTestRun::m_oPop3_OnRetrieved()
{
    append(QStringLiteral("Message received successfully") + CrLf);
    m_oPop3.Close();
}

void AccountTestRun::m_oPop3_OnServerRespond(const QString &Response)
{
    append(Response);
    modUtility::WriteSendMailLog(Response);
}

void AccountTestRun::m_oPop3_OnError(const QString &ErrDescription)
{
    // An error sets only the description, and OnClosed turns that into the Failed picture and
    // result line.
    m_report += modStringParse::CollapseSpaces(ErrDescription) + CrLf;
    m_popDesc = kPopError;
    modUtility::WriteSendMailLog(ErrDescription);
    Q_EMIT changed();
}

void AccountTestRun::m_oPop3_OnClosed()
{
    m_bPopTesting = false;
    UpdateButtons();
    if (m_popDesc.contains(QLatin1String("Error occurred"), Qt::CaseInsensitive)) {
        m_report += QStringLiteral("Receive message Failed");
        m_popPicture = Picture::Failed;
    } else {
        m_popDesc = QStringLiteral("Incoming server test completed successfully.");
        m_report += QStringLiteral("Receive message Completed");
        m_popPicture = Picture::Completed;
    }
    // EndSSL is called under the same condition that CheckMailBox used for StartSSL.
    if (m_account->UsesSecureConnection())
        m_oPop3.EndSSL();
    // The whole report goes to the error log on every POP3 close, whether the test passed or
    // failed.
    modUtility::WriteErrorLog(m_report);
    Q_EMIT changed();
}

void AccountTestRun::cmdStop_Click()
{
    m_bStopRequested = true;
    m_stopEnabled = false;
    // During the SMTP part, the sender is disconnected at once; during the POP3 part, the request
    // waits for the next POP3 event, where StopAction acts on it.
    if (m_bSmtpTesting && m_oSendMail)
        m_oSendMail->Disconnect();
    Q_EMIT changed();
}

void AccountTestRun::UpdateButtons()
{
    // Stop and Close are always enabled opposite to each other, and the hourglass is cleared once
    // nothing is running.
    m_stopEnabled = Busy();
    m_closeEnabled = !Busy();
    if (!Busy())
        m_hourglass = false;
    Q_EMIT changed();
}
