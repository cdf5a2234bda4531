/*
 * Carries out the actions of message rules on one received message. Run first checks whether a
 * repeated treatment may run the action, then picks a private method by action code. Reply,
 * Forward, SentMessage and SentMessageToWebForm build a clsMail and queue it through
 * SaveMailToOutBox into the session's catalog. The list actions and ProcessWebForm hand their work
 * to the RuleEngineHost, and Delete only sets the session's delete mark. Failures go through skip,
 * which writes the error log and, in a test run only, the session log; forward attachments get
 * their own folders under ForwardAttachs, which RemoveForwardFolders deletes.
 */
#include "RuleActions.h"

#include "ActionMessageFile.h"
#include "AddressCheck.h"
#include "AppPaths.h"
#include "AutomaticAnswers.h"
#include "Clock.h"
#include "HtmlHelpers.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "MessageAddress.h"
#include "MimeMessage.h"
#include "PathHelpers.h"
#include "ReceivedMailTexts.h"
#include "RecipientSources.h"
#include "StoredDateTime.h"
#include "TextFiles.h"
#include "TextHelpers.h"
#include "clsScript.h"
#include "globals.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// A received text fit for one log line.
QString oneLine(QString text)
{
    // Each CR and each LF becomes a space, so "a\r\nb" gives "a  b" with two spaces; the text
    // keeps its length.
    return text.replace(u'\r', u' ').replace(u'\n', u' ');
}

// The message body of a generated message from a message file's text.
void setBody(clsMail &mail, const QString &path, const QString &text)
{
    // An HTML message file fills both bodies, the text one converted from the HTML, and sets type
    // 1; any other file fills only the text body and sets type 2. Reply tests for type 1
    // afterwards to decide whether the received body goes into the HTML.
    if (ReceivedMailTexts::IsHtmlMessageFile(path)) {
        mail.MessageHTML123 = text;
        mail.MessageText123 = modStringParse::HTMLToText(text);
        mail.MessageType = 1;
    } else {
        mail.MessageText123 = text;
        mail.MessageType = 2;
    }
}

// Each forward's attachment folder is made under this folder of the program folder, named by the
// prefix plus a unique suffix; RemoveForwardFolders deletes only folders that match both.
const QString ForwardFolderRoot = QStringLiteral("ForwardAttachs");
const QString ForwardFolderPrefix = QStringLiteral("forward-");

} // namespace

const QString &RuleMessage::webForm() const
{
    // Computed on the first call and kept in the mutable member, so later calls on the same
    // message return the same reference without parsing the body again.
    if (!m_webForm)
        m_webForm = ReceivedMailTexts::WebFormText(body);
    return *m_webForm;
}

const QString &RuleMessage::quote() const
{
    // The same lazy cache as webForm: the quote reflects the sender, recipients, date, subject and
    // body as they stand at the first call, and later changes to those fields are not seen.
    if (!m_quote)
        m_quote = ReceivedMailTexts::TextQuote(from, recipients, date, subject, body);
    return *m_quote;
}

RuleActions::RuleActions(RuleSession &session, RuleEngineHost &host)
    : m_session(session)
    , m_host(host)
{}

QString RuleActions::Run(const QString &rule, const clsAction &action, const RuleMessage &message,
                         const QString &sender)
{
    // In a repeated treatment, an action that SafeToRepeat rejects is not run but recorded by
    // leftOut; the empty return lets the rule's remaining actions go on.
    if (m_session.Repeat && !SafeToRepeat(action.Action)) {
        leftOut(rule, action);
        return {};
    }
    switch (action.Action) {
    case 1:
        Reply(action, message);
        break;
    case 2:
    case 3:
        EditList(action, sender, action.Action == 2);
        break;
    case 4:
        Forward(action, message);
        break;
    case 5:
        Delete();
        break;
    case 6:
        SentMessage(action, message);
        break;
    case 7:
        // Only StartProgram's result leaves Run: a non-empty text tells the caller that the
        // program could not be started.
        return StartProgram(action);
    case 8:
        ProcessWebForm(action, message);
        break;
    case 9:
        SentMessageToWebForm(action, message);
        break;
    // An unknown code does nothing and returns an empty text, the same as a successful action.
    default:
        break;
    }
    return {};
}

bool RuleActions::SafeToRepeat(qint32 code)
{
    // Codes that queue mail or start a program return false; every other code, including unknown
    // ones, counts as repeatable.
    switch (code) {
    case 1: // Reply
    case 4: // Forward
    case 6: // SentMessage
    case 7: // StartProgram
    case 9: // SentMessageToWebForm
        return false;
    default:
        return true;
    }
}

std::optional<QString> RuleActions::ReplyAddress(const QString &replyTo, const QString &fromAddress,
                                                 QString *reason)
{
    // The Reply-To text wins when it yields an address, and only an empty result falls back to the
    // From address. The chosen address is then validated; on failure the validator's reason is
    // written through reason, so the pointer must not be null.
    QString address = MessageAddress::getEmailAddress(replyTo);
    if (address.isEmpty())
        address = MessageAddress::getEmailAddress(fromAddress);
    QString why;
    if (!modUtility::IsValidEmailAddress(address, why)) {
        *reason = why;
        return std::nullopt;
    }
    return address;
}

void RuleActions::Reply(const clsAction &action, const RuleMessage &message)
{
    QString reason;
    // The checks run in order: a valid address, the automatic-answer refusal, then the reply
    // record's period. The message file is read and the reply queued only when all three pass.
    const auto address = ReplyAddress(message.replyTo, message.message.FromAddress(), &reason);
    if (!address) {
        // The log shows the raw text the address came from, Reply-To when present, else From,
        // flattened to one line.
        skip(QStringLiteral("Reply"),
             QStringLiteral("not a valid e-mail address (") + reason
                 + QStringLiteral("), no reply queued: ")
                 + oneLine(message.replyTo.isEmpty() ? message.message.FromAddress()
                                                     : message.replyTo));
        return;
    }
    if (const QString refused = automaticAnswerRefused(message, *address); !refused.isEmpty()) {
        skip(QStringLiteral("Reply"),
             QStringLiteral("no automatic reply to ") + *address + QStringLiteral(": ") + refused);
        return;
    }
    const AutomaticAnswers::ReplyRecord record;
    // Without a session account, the reply record is looked up and noted under account id 0.
    const qint32 accountId = m_session.Account ? m_session.Account->id : 0;
    const QDateTime now = Clock::currentDateTime();
    // A valid date means this account already replied automatically to the address within
    // record.PeriodDays; the reply is skipped and the earlier time is logged in ISO form.
    if (const QDateTime last = record.LastReply(accountId, *address, now); last.isValid()) {
        skip(QStringLiteral("Reply"),
             QStringLiteral("no automatic reply to ") + *address
                 + QStringLiteral(": this account replied to it automatically on ")
                 + last.toLocalTime().toString(Qt::ISODate)
                 + QStringLiteral(", within %1 days").arg(record.PeriodDays));
        return;
    }
    // The action's File1 yields both the message file here and the attachments through
    // GetActionAttach.
    const QString path = ActionMessageFile::GetActionMessageFile(action.File1);
    const auto text = readMessageFile(QStringLiteral("Reply"), path);
    if (!text)
        return;
    auto mail = clsMailPtr::create();
    mail->MailTo = *address;
    mail->Subject = QStringLiteral("Re: ") + message.subject;
    setBody(*mail, path, *text);
    // For an HTML reply the received body is inserted into the HTML; the text body, for either
    // kind, gets three line breaks and the quoted message appended.
    if (mail->MessageType == 1)
        mail->MessageHTML123 = ReceivedMailTexts::InsertOrigMsg(mail->MessageHTML123, message.body);
    mail->MessageText123 += CrLf + CrLf + CrLf + message.quote();
    mail->AttachFile = ActionMessageFile::GetActionAttach(action.File1);
    mail->AutoSubmitted = AutomaticAnswers::AutoReplied;
    // The reply is noted only after it is queued, so a failed queue leaves no record to block a
    // later reply; a failed note is only logged, and the queued reply stays.
    if (!SaveMailToOutBox(mail))
        return;
    if (QString error; !record.Note(accountId, *address, now, &error))
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_Reply error: the reply to ")
                                  + *address + QStringLiteral(" cannot be noted in ")
                                  + AutomaticAnswers::ReplyRecord::DefaultPath()
                                  + QStringLiteral(": ") + error);
    log(QStringLiteral("Reply to ") + *address);
}

QString RuleActions::automaticAnswerRefused(const RuleMessage &message, const QString &target)
{
    // The own-address list is built once per RuleActions: the session account's user and reply
    // addresses, plus those of every account the catalog returns, trimmed and with blanks dropped;
    // duplicates are kept.
    if (!m_ownAddresses) {
        QStringList own;
        const auto addAccount = [&own](const clsAccount &account) {
            for (const QString &address : {account.UserEmail, account.ReplyEmail}) {
                if (!address.trimmed().isEmpty())
                    own << address.trimmed();
            }
        };
        if (m_session.Account)
            addAccount(*m_session.Account);
        if (m_session.Catalog) {
            if (const auto accounts = m_session.Catalog->GetAllTypeAccounts()) {
                for (const clsAccountPtr &account : *accounts)
                    addAccount(*account);
            }
        }
        m_ownAddresses = own;
    }
    // RefusalReason receives the session's returned-mail setting and the own addresses; an empty
    // result means the answer may go.
    return AutomaticAnswers::RefusalReason(message.message,
                                           {m_session.ReturnedMail, *m_ownAddresses}, target);
}

bool RuleActions::senderFitsList(const QString &action, const QString &sender)
{
    // The list edits take a CR LF-separated text, and a "," starts a new
    // field: such a sender would add or remove other records.
    if (sender.isEmpty()) {
        skip(action, QStringLiteral("the message has no sender address"));
        return false;
    }
    if (sender.contains(u'\r') || sender.contains(u'\n') || sender.contains(u',')) {
        skip(action, QStringLiteral("the sender address holds a line break or a comma: ")
                         + oneLine(sender));
        return false;
    }
    return true;
}

void RuleActions::EditList(const clsAction &action, const QString &sender, bool add)
{
    const QString name =
        add ? QStringLiteral("AddMailingList") : QStringLiteral("RemoveMailingList");
    if (!senderFitsList(name, sender))
        return;
    const QString &list = action.File1;
    // The list text decides the route: a database table goes to SubscribeToDB with 1 for add and 0
    // for remove, a list file goes to SubscribeToList or RemoveAddress, and any other kind is
    // skipped before anything is logged.
    const qint16 kind = modUtility::GetAddressType(list);
    if (kind == modUtility::DatabaseTable) {
        m_host.SubscribeToDB(list, sender, add ? 1 : 0, m_session.Repeat);
    } else if (kind != modUtility::ListFile) {
        skip(name, QStringLiteral("not a list file: ") + modUtility::MaskPasswords(list));
        return;
    } else if (add) {
        m_host.SubscribeToList(list, sender, m_session.Repeat);
    } else {
        m_host.RemoveAddress(list, sender);
    }
    if (add)
        log(QStringLiteral("Add to Address: ") + sender + QStringLiteral(" To File: ")
            + modUtility::MaskPasswords(list));
    else
        log(QStringLiteral("Remove Address: ") + sender + QStringLiteral(" From File: ")
            + modUtility::MaskPasswords(list));
}

void RuleActions::Forward(const clsAction &action, const RuleMessage &message)
{
    // A forward is checked with an empty target, since it goes to the people of a list rather than
    // to one address.
    if (const QString refused = automaticAnswerRefused(message, QString()); !refused.isEmpty()) {
        skip(QStringLiteral("Forward"), QStringLiteral("no automatic forward to ")
                                            + modUtility::MaskPasswords(action.File1)
                                            + QStringLiteral(": ") + refused);
        return;
    }
    auto mail = clsMailPtr::create();
    mail->MailTo = action.File1;
    // File2 equal to "1" keeps the subject unchanged, while any other value prefixes "Fw: "; File2
    // is also passed on to build the forward header.
    mail->Subject = action.File2 == QLatin1String("1") ? message.subject
                                                       : QStringLiteral("Fw: ") + message.subject;
    GetForwardMailBody(*mail, message, action.File2);
    mail->AutoSubmitted = AutomaticAnswers::AutoGenerated;
    // When queuing fails, the attachment folders just made are deleted, because no Outbox record
    // refers to them.
    if (!SaveMailToOutBox(mail)) {
        RemoveForwardFolders(mail->AttachFile); // nothing will send them
        return;
    }
    log(QStringLiteral("Forward to address in file: ") + modUtility::MaskPasswords(action.File1));
}

void RuleActions::Delete()
{
    log(QStringLiteral("Deleted from server"));
    // Nothing is removed here: the action only sets the session's delete mark.
    m_session.m_sDeleteMark = QStringLiteral("Delete");
}

void RuleActions::SentMessage(const clsAction &action, const RuleMessage &message)
{
    // Unlike Reply, the message file path is used as given, without GetActionMessageFile, and no
    // attachments are added; the log line is written whether or not queuing succeeded.
    const auto text = readMessageFile(QStringLiteral("SentMessage"), action.File1);
    if (!text)
        return;
    auto mail = clsMailPtr::create();
    mail->MailTo = action.File2;
    mail->Subject = message.subject;
    setBody(*mail, action.File1, *text);
    SaveMailToOutBox(mail);
    log(QStringLiteral("Sent message to address in file: ")
        + modUtility::MaskPasswords(action.File2));
}

QString RuleActions::StartProgram(const clsAction &action)
{
    // The program the user chose, started on its own: no arguments, no
    // shell, so nothing in the path is read as a command.
    QProcess process;
    process.setProgram(action.File1);
    process.setArguments({});
    // The empty-path test comes first, so startDetached is never called for an empty program; the
    // returned text is what Run passes back to end the rules.
    if (action.File1.isEmpty() || !process.startDetached())
        return QStringLiteral("The program cannot be started: ") + action.File1
               + QStringLiteral(" (") + process.errorString() + QStringLiteral(")");
    log(QStringLiteral("Start Program: ") + action.File1);
    return {};
}

void RuleActions::ProcessWebForm(const clsAction &action, const RuleMessage &message)
{
    // Only list files receive web-form data; tables and other kinds are skipped.
    if (modUtility::GetAddressType(action.File1) != modUtility::ListFile) {
        skip(QStringLiteral("ProcessWebForm"),
             QStringLiteral("not a list file: ") + modUtility::MaskPasswords(action.File1));
        return;
    }
    // The data parsed from the web form is added as the record, not the sender address.
    m_host.SubscribeToList(action.File1, ReceivedMailTexts::GetWebFormData(message.webForm()),
                           m_session.Repeat);
    log(QStringLiteral("Process Web Form -- add address to file: ") + action.File1);
}

void RuleActions::SentMessageToWebForm(const clsAction &action, const RuleMessage &message)
{
    const QString name = QStringLiteral("SentMessageToWebForm");
    // The recipient is the form's Email field with HTML removed; it must pass the address check
    // before the message file is read.
    const QString address = modUtility::StripHTML(
        ReceivedMailTexts::GetFromWebForm(message.webForm(), QStringLiteral("Email")));
    QString reason;
    if (!modUtility::IsValidEmailAddress(address, reason)) {
        skip(name, QStringLiteral("not a valid e-mail address (") + reason
                       + QStringLiteral("), no message queued: ") + oneLine(address));
        return;
    }
    const QString person =
        ReceivedMailTexts::GetFromWebForm(message.webForm(), QStringLiteral("Name"));
    const QString path = ActionMessageFile::GetActionMessageFile(action.File1);
    const auto text = readMessageFile(name, path);
    if (!text)
        return;
    QString subject = message.subject;
    QString body;
    // subject starts as the received subject and body starts empty; GetSubjectFromMessageFile
    // fills both from the message file's text.
    ReceivedMailTexts::GetSubjectFromMessageFile(*text, subject, body);
    // The values come from the received text: in an HTML body they stand
    // as text, never as markup.
    const bool html = ReceivedMailTexts::IsHtmlMessageFile(path);
    // Placeholders match regardless of case, so "[name]" is replaced too; a Name of "<b>" goes
    // into an HTML body as "&lt;b&gt;", but into the subject unchanged.
    for (QString *part : {&subject, &body}) {
        const bool asHtml = html && part == &body;
        part->replace(QLatin1String("[Name]"), asHtml ? person.toHtmlEscaped() : person,
                      Qt::CaseInsensitive);
        part->replace(QLatin1String("[Email]"), asHtml ? address.toHtmlEscaped() : address,
                      Qt::CaseInsensitive);
    }
    auto mail = clsMailPtr::create();
    mail->MailTo = address;
    // The subject gets "Re: " even when it came from the message file.
    mail->Subject = QStringLiteral("Re: ") + subject;
    setBody(*mail, path, body);
    mail->AttachFile = ActionMessageFile::GetActionAttach(action.File1);
    SaveMailToOutBox(mail);
    log(QStringLiteral("Sent Message to WebForm: Send message to  ") + address);
}

void RuleActions::GetForwardMailBody(clsMail &mail, const RuleMessage &message,
                                     const QString &file2)
{
    // BodyType 0 puts the header before the text body and leaves MessageType as created. Types 1
    // and 2 insert the header into the HTML and set type 1, with the text part made from the HTML
    // for 1 and taken from AltBody for 2. Any other type leaves both bodies empty.
    const MimeMessage &received = message.message;
    const QString header = ReceivedMailTexts::ForwardHeaderBlock(
        file2, message.from, message.recipients, message.date, message.subject);
    switch (received.BodyType()) {
    case 0:
        mail.MessageText123 = header + received.Body();
        break;
    case 1:
    case 2:
        mail.MessageHTML123 = ReceivedMailTexts::InsertForwardHeader(received.Body(), header);
        mail.MessageText123 = header
                              + (received.BodyType() == 1 ? MimeMessage::HtmlToText(received.Body())
                                                          : received.AltBody());
        mail.MessageType = 1;
        break;
    default:
        break;
    }
    // Attachments are joined with commas, the separator RemoveForwardFolders splits on, which is
    // why file names holding a comma are renamed below.
    mail.AttachFile = saveForwardAttachments(received).join(u',');
}

QStringList RuleActions::saveForwardAttachments(const MimeMessage &message)
{
    // Without attachments no folder is created at all.
    if (message.AttachmentCount() == 0)
        return {};
    const QString heading = QStringLiteral("frmReceived_GetForwardMailBody error: ");
    const QString root = AppPaths::inProgramFolder(ForwardFolderRoot);
    if (!QDir().mkpath(root)) {
        modUtility::WriteErrorLog(heading + QStringLiteral("cannot create the folder ") + root);
        return {};
    }
    // QTemporaryDir replaces XXXXXX with a unique suffix, so each forward gets its own folder such
    // as forward-a1B2c3.
    QTemporaryDir folder(root + u'/' + ForwardFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        modUtility::WriteErrorLog(heading + folder.errorString());
        return {};
    }
    const QDir dir(folder.path());
    // The index i of each entry is used below as attachment number i + 1, and an empty entry
    // counts as a part that could not be saved.
    QStringList saved = message.SaveParts(dir.path());
    modUtility::UniqueFileNames names;
    // Every saved name is reserved first, so a renamed file cannot take the name of another file
    // already in the folder.
    for (const QString &path : std::as_const(saved))
        names.reserve(QFileInfo(path).fileName());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        QString &path = saved[i];
        if (path.isEmpty()) {
            modUtility::WriteErrorLog(heading + QStringLiteral("the attachment \"")
                                      + message.AttachmentName(qint32(i + 1))
                                      + QStringLiteral("\" cannot be saved in ") + dir.path()
                                      + QStringLiteral(" and is not forwarded"));
            continue;
        }
        // The campaign lists its attachments separated by ",".
        const QString name = QFileInfo(path).fileName();
        if (!name.contains(u','))
            continue;
        // For example, report,v2.pdf becomes report_v2.pdf, or the other free name that names.take
        // returns when that one is already reserved.
        const QString renamed = dir.filePath(names.take(QString(name).replace(u',', u'_')));
        if (QFile::rename(path, renamed)) {
            path = renamed;
        } else {
            // A file that cannot be renamed is deleted and dropped, so no name with a comma
            // reaches the attachment list.
            modUtility::WriteErrorLog(heading + QStringLiteral("cannot rename ") + path);
            QFile::remove(path);
            path.clear();
        }
    }
    // Removing the empty entries drops both the unsaved parts and the failed renames.
    saved.removeAll(QString());
    // A folder with nothing to forward goes at once; one with files stays
    // until the forward is sent.
    folder.setAutoRemove(saved.isEmpty());
    return saved;
}

void RuleActions::RemoveForwardFolders(const QString &attachFile)
{
    // Only a folder whose parent, after cleanPath, equals the cleaned root and whose name starts
    // with the prefix is deleted: .../ForwardAttachs/forward-abc/x.pdf removes forward-abc, while
    // a file anywhere else is left.
    const QString root = QDir::cleanPath(AppPaths::inProgramFolder(ForwardFolderRoot));
    // The set removes each folder once, even when several attachments share it.
    QSet<QString> folders;
    for (const QString &path : attachFile.split(u',', Qt::SkipEmptyParts)) {
        const QFileInfo file(QDir::cleanPath(path.trimmed()));
        const QString folder = file.path();
        if (QFileInfo(folder).path() == root
            && QFileInfo(folder).fileName().startsWith(ForwardFolderPrefix))
            folders.insert(folder);
    }
    for (const QString &folder : std::as_const(folders)) {
        // A failed removal is only logged, and the remaining folders are still tried.
        if (!QDir(folder).removeRecursively())
            modUtility::WriteErrorLog(QStringLiteral("RemoveForwardFolders error: the folder ")
                                      + folder + QStringLiteral(" cannot be removed"));
    }
}

bool RuleActions::SaveMailToOutBox(clsMailPtr &mail)
{
    // A decoded subject may hold line breaks, which would write lines of
    // their own into the send logs.
    mail->Subject = oneLine(mail->Subject);
    // The mail is stamped with the current time, waiting status, no emails sent and "1-" in
    // EmailToSend, as an Outbox record of the session account's name, or of an empty name without
    // an account.
    mail->Sent = StoredDateTime::ToText(Clock::currentDateTime());
    mail->NumberofEmailSent = 0;
    mail->Status = clsMail::StatusWaiting;
    mail->EmailToSend = QStringLiteral("1-");
    mail->Account = m_session.Account ? m_session.Account->Name : QString();
    mail->MailType = clsMail::Outbox;
    const QString heading = QStringLiteral("frmReceiveMail_SaveMailToOutBox error: ");
    // These fields are set even when no catalog is open and the save then fails, so the caller's
    // mail object keeps them.
    if (!m_session.Catalog) {
        modUtility::WriteErrorLog(heading + QStringLiteral("no catalog is open"));
        return false;
    }
    const auto added = m_session.Catalog->AddMail(mail);
    if (!added) {
        modUtility::WriteErrorLog(heading + added.error().description);
        return false;
    }
    // On success the caller's pointer is replaced by the record AddMail returned, and the global
    // outbox-changed flag is set to -1.
    mail = *added;
    Globals::g_bOutboxChanged = -1;
    return true;
}

std::optional<QString> RuleActions::readMessageFile(const QString &action, const QString &path)
{
    QString error;
    // TextFile::read fills error on failure; the skip message carries that error together with the
    // path.
    if (auto text = TextFile::read(path, &error))
        return text;
    skip(action, QStringLiteral("the message file cannot be read (") + error + QStringLiteral("): ")
                     + path);
    return std::nullopt;
}

void RuleActions::skip(const QString &action, const QString &why)
{
    // Every skip goes to the error log with the frmReceiveMail_ prefix, and to the session log
    // only in a test run, through log.
    modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_") + action + QStringLiteral(": ")
                              + why);
    log(action + QStringLiteral(" skipped: ") + why);
}

void RuleActions::leftOut(const QString &rule, const clsAction &action)
{
    // Unlike skip, the left-out line goes into the session log in every run, not only in test
    // runs.
    const QString line = QStringLiteral("frmReceiveMail_ApplyRules: rule '") + rule
                         + QStringLiteral("': ") + clsScript::ActionName(action.Action) + u'('
                         + modUtility::MaskPasswords(action.File1)
                         + QStringLiteral(") left out: the treatment of this message was cut off "
                                          "in an earlier session, which may have run it already");
    modUtility::WriteErrorLog(line);
    m_session.m_sSessionLog += line + CrLf;
}

void RuleActions::log(const QString &text)
{
    // Outside a test run, log does nothing.
    if (m_session.TestRule)
        m_session.m_sSessionLog += text + CrLf;
}
