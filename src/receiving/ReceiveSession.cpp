/*
 * Runs one POP3 receive session for an account as a chain of client callbacks. StartTask connects,
 * the count starts a walk from message 1, and each listed id is skipped, fetched whole or as a
 * header, asked for its tag, or deleted; RetrieveNextMessage then asks for the next id or closes.
 * A retrieved message's treatment (returned mail, subscriptions, rules) is recorded in the mail
 * store before it starts and after it ends, so a session cut off midway repeats only what is safe.
 * Copies are written through m_storeQueue, and m_oPop3_OnClosed waits for it to drain before
 * EndSession. A process-wide set allows one session per account, and each ended session restarts
 * tmrSchedule, whose timeout emits ReceiveMailDone.
 */
#include "ReceiveSession.h"

#include "BounceTracking.h"
#include "LogFiles.h"
#include "MailStore.h"
#include "MailTls.h"
#include "Pop3Types.h"
#include "ReceiveClient.h"
#include "ReceiveView.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "RemoveListFiles.h"
#include "ReturnedMail.h"
#include "Subscriptions.h"
#include "ToldApartIds.h"
#include "clsAccount.h"

#include <QDateTime>
#include <QMutex>
#include <QSet>

using namespace ReceivedMailValues;

namespace {

// Received messages are stored and looked up in this folder.
const QString kInbox = QStringLiteral("Inbox");
// Value of the status header on a message marked for deletion, the icon of its row, and the mark a
// rule must leave for the message to be deleted on the server.
const QString kDeleteMark = QStringLiteral("Delete");
const QString kMailStatusHeader = QStringLiteral("X-Mail-Status");
// Row keys and delete-list keys are this prefix followed by the message id, and every lookup
// compares them ignoring case.
const QString kRowKeyPrefix = QStringLiteral("Key=");
const QString kConnected = QStringLiteral("Connected to the mail server sucessfully ");

// Local short-format time, used only in log lines.
QString now()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// The compare ignores case, so "ssl" also selects SSL; an empty or any other value means a plain
// connection.
bool isSsl(const clsAccount &account)
{
    return account.ExtraString1.compare(QStringLiteral("SSL"), Qt::CaseInsensitive) == 0;
}

// The accounts whose session runs, across every window: two sessions of one
// account would treat the same messages twice.
QMutex runningMutex;
QSet<QString> running;

// A saved account is known by its id; an unsaved one (id 0 or less) by lower-cased server, a
// newline and the user name, whose case still counts: "POP.X" with "Ann" becomes "pop.x\nAnn".
QString accountKey(const clsAccount &account)
{
    if (account.id > 0)
        return QString::number(account.id);
    return account.POPServer.toLower() + u'\n' + account.POPUserName;
}

} // namespace

ReceiveSession::ReceiveSession(ReceiveClient &client, ReceiveView &view, RuleEngineHost &host,
                               QObject *parent)
    : QObject(parent)
    , m_oPop3(client)
    , m_view(view)
    , m_engine(m_rules, host)
{
    // Single-shot and started only by EndSession, so ReceiveMailDone comes 5 seconds after each
    // session ends.
    tmrSchedule.setObjectName(QStringLiteral("tmrSchedule"));
    tmrSchedule.setSingleShot(true);
    tmrSchedule.setInterval(5000);
    connect(&tmrSchedule, &QTimer::timeout, this, [this] {
        modUtility::WriteErrorLog(
            QStringLiteral("------ ReceiveMail Completed - tmrSchedule_Timer enable at ") + now()
            + QStringLiteral("------"));
        Q_EMIT ReceiveMailDone();
    });
    // Each handler issues the client's next command, so the session moves forward only as the
    // server answers.
    connect(&client, &ReceiveClient::OnConnected, this, &ReceiveSession::m_oPop3_OnConnected);
    connect(&client, &ReceiveClient::OnPasswordSentInClear, this,
            &ReceiveSession::m_oPop3_OnPasswordSentInClear);
    connect(&client, &ReceiveClient::OnGetTotalOfMails, this,
            &ReceiveSession::m_oPop3_OnGetTotalOfMails);
    connect(&client, &ReceiveClient::OnGetMsgID, this, &ReceiveSession::m_oPop3_OnGetMsgID);
    connect(&client, &ReceiveClient::OnGetMsgHeader, this, &ReceiveSession::m_oPop3_OnGetMsgHeader);
    connect(&client, &ReceiveClient::OnGetMsgTag, this, &ReceiveSession::m_oPop3_OnGetMsgTag);
    connect(&client, &ReceiveClient::OnRetrieved, this, &ReceiveSession::m_oPop3_OnRetrieved);
    connect(&client, &ReceiveClient::OnNotRetrieved, this, &ReceiveSession::m_oPop3_OnNotRetrieved);
    connect(&client, &ReceiveClient::OnDeleted, this, &ReceiveSession::m_oPop3_OnDeleted);
    connect(&client, &ReceiveClient::OnError, this, &ReceiveSession::m_oPop3_OnError);
    connect(&client, &ReceiveClient::OnClosed, this, &ReceiveSession::m_oPop3_OnClosed);
}

// Releases the account lock if the window goes away while its session still holds it.
ReceiveSession::~ReceiveSession()
{
    if (!m_lockKey.isEmpty()) {
        QMutexLocker lock(&runningMutex);
        running.remove(m_lockKey);
    }
}

// True while a session in any window holds an account lock.
bool ReceiveSession::AnyRunning()
{
    QMutexLocker lock(&runningMutex);
    return !running.isEmpty();
}

// A key already queued, ignoring case, is not queued again, and its first sender text is kept.
void ReceiveSession::QueueDelete(const QString &key, const QString &from)
{
    for (const auto &queued : std::as_const(m_colDeleteList)) {
        if (queued.first.compare(key, Qt::CaseInsensitive) == 0)
            return;
    }
    m_colDeleteList.append({key, from});
}

// Lines go into m_rules.m_sSessionLog, the text a rule test run shows at the end of the session.
void ReceiveSession::Log(const QString &line)
{
    QString &log = m_rules.m_sSessionLog;
    log += line + QStringLiteral("\r\n");
    // Only a rule test run shows the log, but a window keeps it for its
    // life: a normal run keeps its newest lines only, or a window open
    // through a large session would hold every message's rule lines. It is
    // cut back only once it has grown to twice what is kept, so keeping it
    // short costs no more than writing it.
    constexpr qsizetype kept = qsizetype(1) << 20;
    if (m_rules.TestRule || log.size() <= 2 * kept)
        return;
    // Cut at the first line start within the newest 1,048,576 characters: at 2,100,000 characters
    // the search starts at 1,051,424 and everything through that newline goes; with no newline
    // there, exactly the newest 1,048,576 are kept.
    const qsizetype lineStart = log.indexOf(u'\n', log.size() - kept);
    log.remove(0, lineStart < 0 ? log.size() - kept : lineStart + 1);
}

// Writes the line to both the error log and the session log.
void ReceiveSession::LogBoth(const QString &line)
{
    modUtility::WriteErrorLog(line);
    Log(line);
}

// Returns false when server, user name or password is still empty; the counter of returned mails
// restarts only on success.
bool ReceiveSession::PrepareConnection()
{
    clsAccount &account = *m_rules.Account;
    auto missing = [&] {
        return account.POPUserName.isEmpty() || account.POPServer.isEmpty()
               || account.POPPassword.isEmpty();
    };
    // Only a window run asks for the log-on; a scheduled run with missing details fails without
    // asking.
    if (missing() && !m_schedule)
        m_view.AskLogon(account.POPServer, account.POPUserName, account.POPPassword);
    if (missing())
        return false;
    if (!m_schedule) {
        m_view.ProgressOpen();
        m_view.ProgressConnect(QStringLiteral("Connecting to '") + account.POPServer + u'\'');
        m_view.ProgressStatus(
            QStringLiteral("Please wait while connecting to your mail server ..."));
        m_view.SetStatusPanel(2, QString());
    }
    m_view.SetMainStatus(QString(), true);
    m_lReturnedCount = 0;
    return true;
}

// Starts a session unless one is running or no account is set; every failure after the lock is
// taken ends through FinishWithoutSession, which releases the lock.
void ReceiveSession::StartTask()
{
    if (m_bBusy || !m_rules.Account)
        return;
    clsAccount &account = *m_rules.Account;
    {
        QMutexLocker lock(&runningMutex);
        const QString key = accountKey(account);
        if (running.contains(key)) {
            // The mutex is let go before the log and the view are touched, so no other window's
            // StartTask waits on them.
            lock.unlock();
            const QString text = QStringLiteral("Mail of the account '") + account.Name
                                 + QStringLiteral("' is being received in another window.");
            modUtility::WriteErrorLog(QStringLiteral("StartTask_Error: ") + text);
            // A window run only shows the refusal; a scheduled run ends through
            // FinishWithoutSession so that its ReceiveMailDone still comes.
            if (!m_schedule)
                m_view.ShowRefusal(text);
            else
                FinishWithoutSession();
            return;
        }
        running.insert(key);
        m_lockKey = key;
    }
    // Taken after the lock, so a failed log-on releases it through FinishWithoutSession like any
    // other early end.
    const bool prepared = PrepareConnection();
    modUtility::WriteErrorLog(QString(30, u'-') + QStringLiteral("StartTask at ") + now()
                              + QString(30, u'-'));
    modUtility::WriteErrorLog(QStringLiteral("POPServer=") + account.POPServer);
    if (!prepared) {
        FinishWithoutSession();
        return;
    }

    m_view.SetStatusPanel(
        1, QStringLiteral("Please wait while retrieving emails from the server ...."));
    QString mainText = QStringLiteral("Please wait while connecting to the mail server...");
    if (m_action == DeleteListed)
        mainText = QStringLiteral("Please wait while deleting message from the mail server, ...");
    else if (m_action == HeadersOnly)
        mainText = QStringLiteral("Please wait while downloading message header...");
    if ((m_action == RetrieveNew || m_action == ReturnedAddresses) && m_rules.TestRule)
        m_engine.InitializeTestRuleReport();
    m_view.SetMainStatus(mainText, true);

    // Counters, id lists and the stop request are reset before Connect so that the callbacks of
    // this session start clean; m_bBusy lets m_oPop3_OnClosed act.
    m_lProcessedCount = 0;
    m_lTotalMsg = 0;
    m_asMsgID.clear();
    m_seenIds.clear();
    m_walkedAll = false;
    m_bStopRequested = false;
    m_bBusy = true;
    m_view.EnableToolbar(true);

    // Remembered so that EndSession ends SSL only when it was started.
    m_ssl = isSsl(account);
    if (m_ssl && m_oPop3.StartSSL() != 0) {
        const QString text =
            QStringLiteral("Connect to POP3 Error: Failed to use SSL/TLS connection.");
        // Never fall back to a log-on in clear, scheduled or not.
        modUtility::WriteErrorLog(QStringLiteral("StartTask_Error: ") + text);
        if (!m_schedule)
            m_view.ProgressError(40000, text);
        FinishWithoutSession();
        return;
    }
    // No port is taken when the text is not a number; the session ends before connecting.
    const std::optional<quint16> port = Pop3PortFromText(account.POPPort);
    if (!port) {
        const QString text = QStringLiteral("The POP3 port '") + account.POPPort
                             + QStringLiteral("' is not a number.");
        modUtility::WriteErrorLog(QStringLiteral("StartTask_Error: ") + text);
        if (!m_schedule)
            m_view.ProgressError(Pop3Error::ConnectFailed, text);
        FinishWithoutSession();
        return;
    }
    m_oPop3.setPort(*port);
    // One TLS memory per account, server and port; the client is told whether TLS was used there
    // before.
    m_tlsLogOns.emplace(account.id, TlsLogOnMemory::Protocol::Pop3, account.POPServer,
                        account.POPPort);
    m_passwordInClear = false;
    m_oPop3.setTlsUsedBefore(m_tlsLogOns->UsedBefore());
    m_oPop3.setEnableLog(m_oPreference.WriteSMTPLog() == 1 ? 1 : 0);
    bool timeoutOk = false;
    // A value that is not a whole number, or is zero or less, falls back to 60: " 30 " gives 30,
    // "0" or "abc" gives 60.
    const int timeout = account.Timeout.trimmed().toInt(&timeoutOk);
    m_oPop3.setTimeout(timeoutOk && timeout > 0 ? timeout : 60);
    // The server's answer comes back as m_oPop3_OnConnected or m_oPop3_OnError.
    m_oPop3.Connect(account.POPServer, account.POPUserName, account.POPPassword);
    Log(QStringLiteral("connect to server: ") + account.POPServer + u' ' + now());
    modUtility::WriteErrorLog(QStringLiteral("StartTask starts ...") + now());
}

void ReceiveSession::m_oPop3_OnConnected()
{
    // A log-on that sent the password in clear is not remembered as a TLS log-on.
    if (!m_passwordInClear && m_tlsLogOns)
        m_tlsLogOns->Remember();
    LogBoth(kConnected);
    if (!m_schedule && m_view.HasProgress())
        m_view.ProgressStatus(kConnected);
    // A stop requested while connecting closes the connection here instead of asking for the
    // count.
    if (!CheckStopProcess())
        m_oPop3.GetTotalOfMails();
}

void ReceiveSession::m_oPop3_OnPasswordSentInClear()
{
    // Set for this session only; StartTask clears it again.
    m_passwordInClear = true;
    const QString warning = MailTls::passwordInClearWarning();
    modUtility::WriteErrorLog(QStringLiteral("m_oPop3_OnPasswordSentInClear: ") + warning);
    if (!m_schedule)
        m_view.ProgressWarning(warning);
}

void ReceiveSession::m_oPop3_OnGetTotalOfMails(qint32 lCount)
{
    // The count bounds every message number asked for later and decides when the walk has reached
    // the end.
    m_lTotalMsg = lCount;
    // Nothing is sized by the count: a server may give any.
    m_asMsgID.clear();
    m_seenIds.clear();
    // An empty mailbox counts as fully walked and closes at once.
    m_walkedAll = lCount <= 0;
    if (lCount <= 0) {
        m_oPop3.Close();
        return;
    }
    if (!m_schedule && m_view.HasProgress()) {
        const QString server = m_rules.Account->POPServer;
        m_view.ProgressTotal(lCount);
        if (m_action == DeleteListed)
            m_view.ProgressConnect(QStringLiteral("Deleting message from '") + server + u'\'');
        else if (m_action == HeadersOnly)
            m_view.ProgressConnect(QStringLiteral("Downloading new message header on '") + server
                                   + u'\'');
        else
            m_view.ProgressConnect(QStringLiteral("Retrieving new message on '") + server + u'\'');
        m_view.ProgressStatus(QStringLiteral("Total ") + QString::number(lCount)
                              + QStringLiteral(" messages in mail server"));
    }
    // The walk over message numbers starts at 1.
    if (!CheckStopProcess())
        m_oPop3.GetMsgID(1);
}

// Sets sText to the sender text of the queued row, or clears it when none matches.
bool ReceiveSession::IsInDeleteList(const QString &sMsgID, QString &sText) const
{
    const QString key = kRowKeyPrefix + sMsgID;
    for (const auto &queued : m_colDeleteList) {
        if (queued.first.compare(key, Qt::CaseInsensitive) == 0) {
            sText = queued.second;
            return true;
        }
    }
    sText.clear();
    return false;
}

// An empty string for a number never listed.
QString ReceiveSession::MessageId(qint32 lMsg) const
{
    return m_asMsgID.value(lMsg);
}

void ReceiveSession::m_oPop3_OnGetMsgID(const QString &sMsgID, qint32 lMsg)
{
    if (m_rules.TestRule)
        Log(QStringLiteral("Received Message ID '") + sMsgID);
    // A number outside 1 to the count is not recorded; the walk goes on from it: 0 asks for
    // message 1, and a number above the count closes the session.
    if (lMsg < 1 || lMsg > m_lTotalMsg) {
        modUtility::WriteErrorLog(QStringLiteral("OnGetMsgID_Error: message ")
                                  + QString::number(lMsg) + QStringLiteral(" is out of range"));
        if (!CheckStopProcess())
            RetrieveNextMessage(lMsg);
        return;
    }
    m_asMsgID.insert(lMsg, sMsgID);
    // Tested before the id is added, so only its second and later listings count as repeats.
    const bool repeated = m_seenIds.contains(sMsgID);
    m_seenIds.insert(sMsgID);
    if (!m_schedule && m_view.HasProgress())
        m_view.Progress(lMsg);

    if (m_action == DeleteListed) {
        // With nothing queued there is nothing to delete, so the session closes without walking
        // further.
        if (m_colDeleteList.isEmpty()) {
            m_oPop3.Close();
            return;
        }
        // A row is queued under the id its message is stored by, which may
        // not be the one listed now: others have come under it, or have
        // gone and left it alone under it.
        QString text;
        // First the listed id itself, then rows queued under told-apart ids of it (the tag tells
        // which), then the unique id the stored copy is known by.
        if (IsInDeleteList(sMsgID, text))
            DeleteIfQueued(sMsgID, lMsg);
        else if (IsToldApartInDeleteList(sMsgID))
            AskTag(lMsg);
        else
            DeleteIfQueued(StoredAlone(sMsgID).value_or(sMsgID), lMsg);
        return;
    }

    // A headers-only run still lists repeated ids; their rows are refused by AddRow as duplicate
    // keys.
    const bool retrieving = m_action != HeadersOnly;
    if (retrieving && repeated) {
        // A broken server whose messages could not be told apart: only the
        // first of them is treated, and none is deleted for another.
        modUtility::WriteErrorLog(QStringLiteral("OnGetMsgID_Error: message ")
                                  + QString::number(lMsg)
                                  + QStringLiteral(" has the id of an earlier message of this "
                                                   "session; it is left on the server. MsgID=")
                                  + sMsgID);
        if (!CheckStopProcess())
            RetrieveNextMessage(lMsg);
        return;
    }
    // A message moved to another folder was received already: the skip test
    // looks in every folder, not only in "Inbox".
    const std::optional<QString> storedAs = StoredId(sMsgID);
    // Listed alone under an id that the store holds others under, told
    // apart by their headers, it may be one of them: its header tells. Only
    // then is it asked for, so a session of ordinary ids asks for none.
    if (!storedAs && !ToldApartIds::isToldApart(sMsgID) && m_oMailStore
        && m_oMailStore->KnowsToldApart(sMsgID)) {
        AskTag(lMsg);
        return;
    }
    GoOnListed(sMsgID, lMsg, storedAs);
}

// storedAs is the id the store holds the message under, or nothing when it has no copy.
void ReceiveSession::GoOnListed(const QString &sMsgID, qint32 lMsg,
                                const std::optional<QString> &storedAs)
{
    const bool stored = storedAs.has_value();
    // Only a retrieving run finishes an earlier session's deletion; a headers-only run skips a
    // stored message like any other.
    if (stored && m_action != HeadersOnly) {
        const std::optional<MailStoreTreatment> treated = m_oMailStore->Treatment(*storedAs);
        if (treated && treated->state == MailStoreTreatment::Done && treated->deleteOnServer) {
            // An earlier session stored it and asked for its deletion, but
            // ended before the server made it.
            modUtility::WriteErrorLog(QStringLiteral("Message ID '") + sMsgID
                                      + QStringLiteral("' was to be deleted on the server by an "
                                                       "earlier session; it is deleted now."));
            if (!CheckStopProcess())
                m_oPop3.DeleteMsg(lMsg);
            return;
        }
    }
    if (stored) {
        if (m_rules.TestRule && m_action != HeadersOnly)
            Log(QStringLiteral("Message ID '") + sMsgID
                + QStringLiteral("' has been processed already."));
        if (!CheckStopProcess())
            RetrieveNextMessage(lMsg);
        return;
    }
    // The last chance to stop before fetching; from here the message is fetched as a header or
    // whole.
    if (CheckStopProcess())
        return;
    if (m_action == HeadersOnly)
        m_oPop3.GetMsgHeader(lMsg);
    else
        m_oPop3.Retrieve(lMsg);
}

// Deletes message lMsg only when a row is queued under id; otherwise the walk moves on.
void ReceiveSession::DeleteIfQueued(const QString &id, qint32 lMsg)
{
    QString text;
    if (!IsInDeleteList(id, text)) {
        if (!CheckStopProcess())
            RetrieveNextMessage(lMsg);
        return;
    }
    if (!m_schedule && m_view.HasProgress())
        m_view.ProgressStatus(QStringLiteral("Deleting message '") + text
                              + QStringLiteral("' from the server ..."));
    // Every queued row with this key goes, so a message queued once is deleted once even when it
    // is listed again.
    m_colDeleteList.removeIf([&](const QPair<QString, QString> &queued) {
        return queued.first.compare(kRowKeyPrefix + id, Qt::CaseInsensitive) == 0;
    });
    if (!CheckStopProcess())
        m_oPop3.DeleteMsg(lMsg);
}

// True when any queued key starts with the row prefix, this id and the told-apart mark, ignoring
// case.
bool ReceiveSession::IsToldApartInDeleteList(const QString &sMsgID) const
{
    const QString told = kRowKeyPrefix + sMsgID + ToldApartIds::headerMark();
    return std::any_of(m_colDeleteList.cbegin(), m_colDeleteList.cend(), [&](const auto &queued) {
        return queued.first.startsWith(told, Qt::CaseInsensitive);
    });
}

// The tag comes back as m_oPop3_OnGetMsgTag, unless a stop closes first.
void ReceiveSession::AskTag(qint32 lMsg)
{
    if (!CheckStopProcess())
        m_oPop3.GetMsgTag(lMsg);
}

void ReceiveSession::m_oPop3_OnGetMsgTag(const QString &tag, qint32 lMsg)
{
    // A server that gives nothing to make the tag of leaves the message
    // unknown: it goes on as any message listed under its id.
    const QString listed = MessageId(lMsg);
    // The told-apart id combines the listed id with the tag; it is the key the store and the
    // delete list use for such messages.
    const QString toldApart = tag.isEmpty() ? listed : ToldApartIds::id(listed, tag);
    if (m_action == DeleteListed) {
        DeleteIfQueued(toldApart, lMsg);
        return;
    }
    // Known to the store only by a stored copy or a recorded treatment; with neither, the listed
    // id stays in m_asMsgID.
    const bool stored = m_oMailStore->FolderOf(toldApart).has_value();
    // From here on the message goes by the id the store knows it by: its
    // copy, its treatment, its row.
    if (stored || m_oMailStore->Treatment(toldApart))
        m_asMsgID.insert(lMsg, toldApart);
    // The listed id is passed for log lines, while the stored id decides the skip and the earlier
    // treatment.
    GoOnListed(listed, lMsg, stored ? std::optional<QString>(toldApart) : std::nullopt);
}

// Lists the header of message lMsg as a row without storing or treating it.
void ReceiveSession::m_oPop3_OnGetMsgHeader(const QByteArray &sData, qint32 lMsg)
{
    m_oMessage.LoadText(sData);
    ReceivedRow row;
    row.key = kRowKeyPrefix + MessageId(lMsg);
    row.from = DecodeIfEncoded(m_oMessage.FromName());
    row.subject = DecodeIfEncoded(m_oMessage.Subject());
    row.date = ConvertMailDate(m_oMessage.HeaderValue(QStringLiteral("Date")));
    row.recipients = GetRecipients(m_oMessage);
    row.icon = QStringLiteral("Unread");
    // Only rows actually added count toward the account's per-session limit.
    if (m_view.AddRow(row)) {
        ++m_lProcessedCount;
    } else {
        modUtility::WriteErrorLog(
            QStringLiteral("OnGetMsgHeader_ListItems.Add_Error: the key is listed already. MsgID=")
            + QString::number(lMsg) + QStringLiteral(" - ") + MessageId(lMsg));
    }
    RetrieveNextMessage(lMsg);
}

void ReceiveSession::RemoveAddress(const QString &address)
{
    RemoveListFiles::SaveRemovedFile(address, m_oPreference.AddRemove() != 0, m_sRemovedFile,
                                     m_rules.Repeat);
    Subscriptions::ProcessSubscription(*m_rules.Account, QStringLiteral("Unsubscribe"), address);
}

// Asks the bounce memory once per message: the answer is recorded at once in the store, so a
// repeated treatment of a cut-off message reuses it instead of asking again.
bool ReceiveSession::BouncedBefore(const QString &id, const QString &address,
                                   MailStoreTreatment &treatment)
{
    if (treatment.bounce == MailStoreTreatment::NotAsked) {
        treatment.bounce = RemoveListFiles::HasBouncedBefore(address)
                               ? MailStoreTreatment::BouncedBefore
                               : MailStoreTreatment::FirstBounce;
        MailStoreTreatment started;
        started.bounce = treatment.bounce;
        // A failed record is only logged; the answer still decides this treatment.
        if (m_oMailStore->SetTreatment(id, started) != MailStore::Ok)
            modUtility::WriteErrorLog(QStringLiteral("m_oPop3_OnRetrieved_Error: what the bounce "
                                                     "memory said could not be recorded. MsgID=")
                                      + id);
    }
    if (treatment.bounce == MailStoreTreatment::BouncedBefore)
        return true;
    // A first bounce the cut-off run noted already is not noted again.
    RemoveListFiles::CheckBounceBackTwice(address);
    return false;
}

// The id the store holds this message under: the id itself when a folder has it, else the unique
// id of a copy stored alone, else nothing.
std::optional<QString> ReceiveSession::StoredId(const QString &id) const
{
    if (!m_oMailStore)
        return std::nullopt;
    if (m_oMailStore->FolderOf(id))
        return id;
    return StoredAlone(id);
}

std::optional<QString> ReceiveSession::StoredAlone(const QString &id) const
{
    // A message a broken server listed alone under its unique id was stored
    // under that id; once a second message shares it, both are told apart by
    // their headers, and the stored one is known by its header.
    const QString unique = ToldApartIds::uniqueOfHeaderTold(id);
    if (!m_oMailStore || unique.isEmpty())
        return std::nullopt;
    const std::optional<QString> folder = m_oMailStore->FolderOf(unique);
    const std::optional<QByteArray> raw =
        folder ? m_oMailStore->ReadMessage(*folder, unique) : std::nullopt;
    if (!raw)
        return std::nullopt;
    // The header with the empty line after it, as the server gives it.
    qsizetype end = raw->indexOf("\r\n\r\n");
    if (end >= 0)
        end += 4;
    else if ((end = raw->indexOf("\n\n")) >= 0)
        end += 2;
    else
        end = raw->size();
    // The stored copy is this message only if its own header makes exactly the requested
    // told-apart id.
    if (ToldApartIds::id(unique, Pop3HeaderTag(QByteArrayView(*raw).first(end))) != id)
        return std::nullopt;
    return unique;
}

// Decides from sender, subject and body whether the message is returned mail or a subscription
// request, acts on it, and sets status, the failed or subscribing address, and whether to delete.
void ReceiveSession::TreatReturnedOrSubscription(const QString &id, const QString &subject,
                                                 const QString &from, const QString &body,
                                                 QString &status, MailStoreTreatment &treatment)
{
    const clsAccount &account = *m_rules.Account;
    const bool again = m_rules.Repeat;
    QString &address = treatment.address;
    bool markDelete = false;
    const bool deleteUndeliverable = m_oPreference.DeleteUndeliverableMsg() == 1;
    // Returned mail is tested first, so a bounce whose subject says "Subscribe" is still treated
    // as a bounce.
    if (ReturnedMail::isReturnedMail(from, subject, body, status)) {
        ++m_lReturnedCount;
        address = ReturnedMail::getFailedEmailAddress(body);
        if (!address.isEmpty()) {
            status += u'(' + address + u')';
            // With ExtraInteger2 at 0 the address is removed at its first bounce; otherwise only
            // at its second.
            if (account.ExtraInteger2 == 0) {
                RemoveAddress(address);
            } else if (BouncedBefore(id, address, treatment)) {
                status += QStringLiteral(" - twice");
                RemoveAddress(address);
            } else {
                status += QStringLiteral(" - once");
            }
        }
        markDelete = deleteUndeliverable;
    } else if (status.compare(ReturnedMail::StatusMailboxFull, Qt::CaseInsensitive) == 0) {
        ++m_lReturnedCount;
        markDelete = deleteUndeliverable;
    } else if (subject.contains(QStringLiteral("remove"), Qt::CaseInsensitive)
               || subject.contains(QStringLiteral("Unsubscribe"), Qt::CaseInsensitive)) {
        // Tested before the Subscribe branch because "Unsubscribe" contains "Subscribe" ignoring
        // case: the subject "Unsubscribe me" lands here; a subject containing "remove" does too.
        status = QStringLiteral("Unsubscribe");
        address = m_oMessage.FromAddress();
        Subscriptions::ProcessSubscription(account, status, address);
        RemoveListFiles::SaveRemovedFile(address, m_oPreference.AddRemove() != 0, m_sRemovedFile,
                                         again);
        // Subscription mails are deleted on the server only when the account's ExtraInteger1 is 1.
        markDelete = account.ExtraInteger1 == 1;
    } else if (subject.contains(QStringLiteral("Subscribe"), Qt::CaseInsensitive)) {
        status = QStringLiteral("Subscribe");
        address = m_oMessage.FromAddress();
        Subscriptions::ProcessSubscription(account, status, address, again);
        markDelete = account.ExtraInteger1 == 1;
    }
    // The header marks the stored copy and its index entry; deleteOnServer makes the session
    // delete it.
    if (markDelete) {
        m_oMessage.AddHeader(kMailStatusHeader, kDeleteMark);
        treatment.deleteOnServer = true;
    }
}

// Runs a message's treatment and records it; returns nothing when there is no store or the start
// could not be recorded, and the caller then leaves the message on the server.
std::optional<MailStoreTreatment>
ReceiveSession::Treat(const QString &id, ReceivedRow &row, const QString &fromName,
                      const std::optional<MailStoreTreatment> &cutOff)
{
    // Recorded before the first action, so that a later session that finds
    // the treatment begun and not done, whatever moment this one ends at,
    // runs again only what is safe to repeat.
    if (!m_oMailStore
        || (!cutOff && m_oMailStore->SetTreatment(id, MailStoreTreatment()) != MailStore::Ok))
        return std::nullopt;
    // A repeat after a cut-off run tells the file and subscription writers that this is a second
    // pass.
    m_rules.Repeat = cutOff.has_value();
    const QString body = RemoveListFiles::TextBody(m_oMessage);
    if (m_oPreference.SaveMail() != 0)
        ReceivedTextFiles::SaveMailToFile(m_sMailBoxPath, row.subject, body, m_rules.Repeat);

    MailStoreTreatment done;
    done.state = MailStoreTreatment::Done;
    // The bounce answer of the cut-off run is carried over, so BouncedBefore does not ask again.
    if (cutOff)
        done.bounce = cutOff->bounce;
    // Comparing the count before and after tells whether this message was returned mail, without a
    // separate result from the call.
    const qint32 returnedBefore = m_lReturnedCount;
    TreatReturnedOrSubscription(id, row.subject, fromName, body, row.status, done);
    // Only a delete decided by the returned-mail or subscription step adds the status header, so
    // only it is remembered as marked; a rule's delete is not.
    done.marked = done.deleteOnServer;

    // Cleared so that a mark left by the previous message's rules does not delete this one.
    m_rules.m_sDeleteMark.clear();
    m_rules.ReturnedMail = m_lReturnedCount != returnedBefore; // no automatic answer to it
    if (m_rules.Account
        && m_engine.ApplyRules(row.subject, fromName, row.recipients, body, row.date, m_oMessage)) {
        row.status = QStringLiteral("Message Rule Apply");
        // Rules delete the message only when they leave the Delete mark, ignoring case.
        if (m_rules.m_sDeleteMark.compare(kDeleteMark, Qt::CaseInsensitive) == 0)
            done.deleteOnServer = true;
    }
    done.status = row.status;
    // Made as lasting as the stored copy when the message is to go.
    if (m_oMailStore->SetTreatment(id, done, done.deleteOnServer) != MailStore::Ok)
        modUtility::WriteErrorLog(QStringLiteral("m_oPop3_OnRetrieved_Error: the end of the "
                                                 "treatment could not be recorded. MsgID=")
                                  + id);
    // The outcome is returned even when its record failed, so the message is still stored and
    // handled now.
    return done;
}

void ReceiveSession::m_oPop3_OnRetrieved(const QByteArray &sData, qint32 lCount)
{
    const QString line(60, u'-');
    // A sender's own status header would set the row's icon and survive
    // into the store: the status is ours to write.
    m_oMessage.LoadText(sData);
    m_oMessage.RemoveHeader(kMailStatusHeader);
    const QString received = m_oMessage.Subject();
    LogBoth(QStringLiteral("OnReceived message: ") + received);

    const QString id = MessageId(lCount);
    ReceivedRow row;
    row.key = kRowKeyPrefix + id;
    row.subject = DecodeIfEncoded(received);
    const QString fromName = DecodeIfEncoded(m_oMessage.FromName());
    row.date = ConvertMailDate(m_oMessage.HeaderValue(QStringLiteral("Date")));
    row.recipients = GetRecipients(m_oMessage);
    row.icon = QStringLiteral("Unread");

    std::optional<MailStoreTreatment> treated =
        m_oMailStore ? m_oMailStore->Treatment(id) : std::nullopt;
    // No treatment, or one begun and not done, means the treatment runs now; one done earlier is
    // reused as recorded.
    if (!treated || treated->state == MailStoreTreatment::Started) {
        if (treated)
            LogBoth(QStringLiteral("m_oPop3_OnRetrieved: the treatment of this message was cut "
                                   "off in an earlier session; what is safe to repeat of it runs "
                                   "again. MsgID=")
                    + id);
        treated = Treat(id, row, fromName, treated);
        if (!treated) {
            LogBoth(QStringLiteral("m_oPop3_OnRetrieved_Error: the treatment could not be "
                                   "recorded in the mail store; the message is left on the "
                                   "server. MsgID=")
                    + id);
            if (!CheckStopProcess())
                RetrieveNextMessage(lCount);
            LogBoth(line);
            return;
        }
    } else {
        // Done in an earlier session that ended before the message was stored.
        row.status = treated->status;
        // The message was loaded again from the server with its status header removed, so the mark
        // is added back.
        if (treated->marked)
            m_oMessage.AddHeader(kMailStatusHeader, kDeleteMark);
    }
    const bool deleteOnServer = treated->deleteOnServer;
    if (deleteOnServer)
        row.icon = kDeleteMark;
    ++m_lProcessedCount;
    // Shows the sender's name and, in brackets, the address the treatment found, empty when none.
    row.from = fromName + u'(' + treated->address + u')';

    if (deleteOnServer) {
        // What is deleted on the server must be stored first: a message that
        // could not be stored stays on the server for the next session.
        StoreEmail(id, row, true, [this, id, lCount](bool stored) {
            if (!stored)
                modUtility::WriteErrorLog(QStringLiteral("m_oPop3_OnRetrieved_Error: the message "
                                                         "could not be stored; it is kept on the "
                                                         "server. MsgID=")
                                          + id);
            GoOn(lCount, stored);
        });
    } else {
        // A message that stays on the server need not wait for its copy:
        // should the session end before it is written, the next session
        // finds its treatment done and stores it then.
        StoreEmail(id, row, false, {});
        // false here means move on without deleting.
        GoOn(lCount, false);
    }
    LogBoth(line);
}

// Ends the message's turn: deletes it on the server or moves to the next message, unless a stop
// closed the connection.
void ReceiveSession::GoOn(qint32 lMsg, bool deleteOnServer)
{
    if (CheckStopProcess())
        return;
    if (deleteOnServer)
        m_oPop3.DeleteMsg(lMsg);
    else
        RetrieveNextMessage(lMsg);
}

// Writes the loaded message into Inbox through m_storeQueue, then lists its row and calls done
// with whether it was stored.
void ReceiveSession::StoreEmail(const QString &id, const ReceivedRow &row, bool deleteOnServer,
                                std::function<void(bool)> done)
{
    // Listed in the order stored; the session's end waits for the last.
    auto listRow = [this, id, row, done = std::move(done)](bool stored) {
        if (stored && !m_view.AddRow(row))
            modUtility::WriteErrorLog(
                QStringLiteral("OnGetMsgHeader_AddEmail_Error: the key is listed already. MsgID=")
                + id);
        if (done)
            done(stored);
        // A close that arrived while copies were still pending is finished by the last stored
        // copy.
        if (m_closeWaiting && m_storeQueue.Pending() == 0) {
            m_closeWaiting = false;
            m_oPop3_OnClosed();
        }
    };
    // Still passed through the queue, so its row and callback come in order after earlier
    // messages.
    if (!m_oMailStore || id.isEmpty()) {
        modUtility::WriteErrorLog(QStringLiteral("AddEmail_Error: no mail store"));
        m_storeQueue.Run([] { return false; }, std::move(listRow));
        return;
    }
    // Inbox is created on first use.
    if (m_oMailStore->CheckFolder(kInbox) != MailStore::Ok)
        m_oMailStore->CreateFolder(kInbox);
    // A copy already in Inbox is not written again; the queue runs no work and only lists the row.
    if (m_oMailStore->FindMessage(kInbox, id) == MailStore::Ok) {
        m_storeQueue.Run({}, std::move(listRow));
        return;
    }
    // The index keeps the sender's name alone: the row's "(address)" tells
    // what this session did, not what the message is.
    const MailStoreEntry entry{
        id,       DecodeIfEncoded(m_oMessage.FromName()),   row.recipients, row.subject,
        row.date, m_oMessage.HeaderValue(kMailStatusHeader)};
    // File names are fixed on this thread, before the write moves to the store's thread.
    const MailStoreFiles files = m_oMailStore->FilesFor(kInbox, id);
    // The message file is written on the store's thread (made lasting when
    // the message is to go from the server), and listed here.
    m_storeQueue.Run([files, raw = m_oMessage.RawText(),
                      deleteOnServer] { return MailStore::WriteFiles(files, raw, deleteOnServer); },
                     [this, entry, files, listRow = std::move(listRow)](bool written) {
                         const bool stored =
                             m_oMailStore->ListWritten(kInbox, files, entry, written)
                             == MailStore::Ok;
                         if (!stored)
                             modUtility::WriteErrorLog(
                                 QStringLiteral("AddEmail_Error: the message ") + entry.id
                                 + QStringLiteral(" could not be written to the mail store"));
                         listRow(stored);
                     });
}

// The walk goes on, unless a stop closed the connection.
void ReceiveSession::m_oPop3_OnNotRetrieved(qint32 lMsg)
{
    // OnError said why; the message waits on the server.
    if (!CheckStopProcess())
        RetrieveNextMessage(lMsg);
}

// After a delete the walk goes on from the deleted message's number.
void ReceiveSession::m_oPop3_OnDeleted(qint32 lMsg)
{
    if (!CheckStopProcess())
        RetrieveNextMessage(lMsg);
}

// Logs every error; only a window run shows it, and neither one ends the session here.
void ReceiveSession::m_oPop3_OnError(qint32 lError, const QString &ErrDescription)
{
    modUtility::WriteErrorLog(QStringLiteral("m_oPop3_error: Error code: ")
                              + QString::number(lError) + u','
                              + QStringLiteral("Error Description: ") + ErrDescription);
    if (!m_schedule)
        m_view.ProgressError(lError, ErrDescription);
}

// Closes at the last message or when the processed count reaches MsgPerTime (0 means no limit):
// with 10 messages and a limit of 3, the session may close at message 5, leaving m_walkedAll
// false.
void ReceiveSession::RetrieveNextMessage(qint32 lMsg)
{
    const qint16 perTime = m_rules.Account->MsgPerTime;
    m_walkedAll = m_walkedAll || lMsg >= m_lTotalMsg;
    if (lMsg >= m_lTotalMsg || (perTime != 0 && m_lProcessedCount >= perTime))
        m_oPop3.Close();
    else
        m_oPop3.GetMsgID(lMsg + 1);
}

// True only when connected with a stop requested: it clears the request, closes once, and the
// caller must not issue its next command.
bool ReceiveSession::CheckStopProcess()
{
    if (!m_oPop3.IsConnected() || !m_bStopRequested)
        return false;
    m_bStopRequested = false;
    m_oPop3.Close();
    return true;
}

void ReceiveSession::m_oPop3_OnClosed()
{
    // A close when no session is busy is ignored.
    if (!m_bBusy)
        return;
    // The session ends once every message it received is stored.
    if (m_storeQueue.Pending() > 0) {
        // The last stored copy calls this handler again through StoreEmail.
        m_closeWaiting = true;
        return;
    }
    m_view.SetMainStatus(QString(), false);
    if (!m_schedule) {
        if (m_view.RowCount() > 0) {
            m_view.ShowFirstRow();
            m_view.SetStatusPanel(1, QString::number(m_view.RowCount())
                                         + QStringLiteral(" Message(s)"));
        } else {
            m_view.SetStatusPanel(1, QStringLiteral("No Message"));
        }
        if (m_view.HasProgress())
            m_view.ProgressClose();
    }
    // Only runs that retrieve messages tidy the treatments and update bounce tracking.
    if (m_action == RetrieveNew || m_action == ReturnedAddresses) {
        ForgetTreatments();
        UpdateBounceBackEmailTracking(m_rules.Account->Name, m_lReturnedCount, m_action);
        if (!m_schedule) {
            if (m_lReturnedCount > 0) {
                const QString count = QString::number(m_lReturnedCount);
                m_view.SetStatusPanel(2, m_oPreference.DeleteUndeliverableMsg() == 1
                                             ? count + QStringLiteral(" messages have been deleted")
                                             : count + QStringLiteral(" returned emails found"));
            }
            if (m_view.RowCount() == 0)
                Log(QStringLiteral("No Message Received"));
            if (m_rules.TestRule)
                m_view.ShowRuleTestReport(m_rules.m_sSessionLog);
        }
    }
    EndSession();
}

// Drops treatments that are no longer needed, only after every message number was listed and
// recorded; the predicate returns true for what is kept.
void ReceiveSession::ForgetTreatments()
{
    // Only a walk over every message tells which are still on the server.
    if (!m_oMailStore || !m_walkedAll || m_asMsgID.size() != m_lTotalMsg)
        return;
    QSet<QString> onServer;
    for (const QString &id : std::as_const(m_asMsgID))
        onServer.insert(id);
    // With a, b and c on the server, d's treatment goes; a, done, stored and staying, goes too; b,
    // done but still to be deleted, is kept so the next session deletes it.
    m_oMailStore->KeepTreatments([&](const QString &id, const MailStoreTreatment &treated) {
        if (!onServer.contains(id))
            return false;
        // Stored and staying on the server: the store alone tells that.
        return treated.state != MailStoreTreatment::Done || treated.deleteOnServer
               || !m_oMailStore->FolderOf(id);
    });
}

// Ends a start that never reached the server, closing the view's progress and releasing the
// account.
void ReceiveSession::FinishWithoutSession()
{
    m_view.SetMainStatus(QString(), false);
    if (!m_schedule && m_view.HasProgress())
        m_view.ProgressClose();
    EndSession();
}

// Each ending passes here: it ends SSL if used, releases the account lock and starts tmrSchedule.
void ReceiveSession::EndSession()
{
    m_bBusy = false;
    m_view.EnableToolbar(false);
    if (m_ssl)
        m_oPop3.EndSSL();
    m_ssl = false;
    if (!m_lockKey.isEmpty()) {
        QMutexLocker lock(&runningMutex);
        running.remove(m_lockKey);
        m_lockKey.clear();
    }
    tmrSchedule.start();
}
