/*
 * Runs the receive window's tool-bar commands against the message list, the receive session and
 * the mail store. The list is reached only through the MailList callbacks, so each command takes a
 * snapshot of the rows, acts on the ticked or highlighted ones and reports back by id. Server work
 * goes through the session: a command sets the session's action and then starts its task. Messages
 * are read from the store's Inbox only after setStore; without a store, a delete touches only the
 * list and replies and address imports find no messages.
 */
#include "MailboxCommands.h"

#include "AppPaths.h"
#include "HtmlHelpers.h"
#include "ListWriteGuard.h"
#include "LogFiles.h"
#include "MailFolderList.h"
#include "MailStore.h"
#include "MailingListFile.h"
#include "MimeMessage.h"
#include "ProgramInfo.h"
#include "ReceiveSession.h"
#include "RemoveListFiles.h"
#include "StoredDateTime.h"
#include "UserDialogs.h"
#include "frmSelectAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTime>

namespace {

// Session and remove-list keys are the server id behind this prefix; RemoveBounceBackEmail strips
// it again before it writes a status.
const QString KeyPrefix = QStringLiteral("Key=");
const QString LineEnd = QStringLiteral("\r\n");

// "a@b" gives index 1, true; "@b" gives 0 and a text without "@" gives -1, both false.
bool hasAddressSign(const QString &text)
{
    // An "@" at the second character or later.
    return text.indexOf(QLatin1Char('@')) >= 1;
}

// A list value: no "," (it would add a column) and no control character (it
// would add or break a line).
QString listValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        // "Smith, John" followed by a line feed becomes "Smith John".
        if (c != QLatin1Char(',') && c.category() != QChar::Other_Control)
            value += c;
    }
    return value;
}

// Whether the text reads as a date or a time, so "10:30" in a line is not
// taken for a field and its value.
bool readsAsDateOrTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const char *format : {"H:m", "H:m:s", "h:m AP", "h:m:s AP", "h:m ap", "h:m:s ap"}) {
        // "10:30" parses with "H:m" and "2:05 PM" with "h:m AP"; any one valid format is enough.
        if (QTime::fromString(trimmed, QLatin1String(format)).isValid())
            return true;
    }
    return StoredDateTime::FromText(trimmed).has_value();
}

} // namespace

const QList<MailboxCommands::Button> &MailboxCommands::Buttons()
{
    // Entries are caption, key, tooltip and image; tlbReceivedMail_ButtonClick matches on the key,
    // and the Remove button uses the "Filter" image.
    static const QList<Button> buttons{
        {QStringLiteral("Get Msg"), QStringLiteral("GetMessage"),
         QStringLiteral("Get message from your mail box"), QStringLiteral("GetMessage")},
        {QStringLiteral("Header"), QStringLiteral("CheckHeader"),
         QStringLiteral("Retrieve message header only"), QStringLiteral("CheckHeader")},
        {QStringLiteral("Delete"), QStringLiteral("Delete"),
         QStringLiteral("Delete selected message from mail server"), QStringLiteral("Delete")},
        {QStringLiteral("Reply"), QStringLiteral("Reply"),
         QStringLiteral("Reply to selected message"), QStringLiteral("Reply")},
        {QStringLiteral("Reply All"), QStringLiteral("ReplyAll"),
         QStringLiteral("Reply to all messages"), QStringLiteral("ReplyAll")},
        {QStringLiteral("Remove"), QStringLiteral("Remove"),
         QStringLiteral("Add bounced back email address to remove list file"),
         QStringLiteral("Filter")},
        {QStringLiteral("Address"), QStringLiteral("AddEmailAddress"),
         QStringLiteral("Add selected mail addresses to a mailing list file"),
         QStringLiteral("AddAddress")},
        {QStringLiteral("Close"), QStringLiteral("Close"), QStringLiteral("Close"),
         QStringLiteral("Close")},
    };
    return buttons;
}

MailboxCommands::ReplyOpener &MailboxCommands::replyOpener()
{
    // A function-local static, so every MailboxCommands shares one opener; it stays empty until
    // something assigns it.
    static ReplyOpener opener;
    return opener;
}

MailboxCommands::ListPicker &MailboxCommands::listPicker()
{
    static ListPicker picker = [](QWidget *owner, const QSharedPointer<clsCatalog> &catalog) {
        return frmSelectAddress::Choose(owner, catalog, false, 1);
    };
    return picker;
}

MailboxCommands::MailboxCommands(QWidget *owner, ReceiveSession &session, MailList list)
    : m_owner(owner)
    , m_session(session)
    , m_list(std::move(list))
{}

void MailboxCommands::tlbReceivedMail_ButtonClick(const QString &key)
{
    // Compares without regard to case; a key that matches no branch falls through and does
    // nothing.
    const auto is = [&key](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("GetMessage") || is("CheckHeader")) {
        // The action is set first so the task that StartTask begins runs it.
        m_session.setAction(is("GetMessage") ? ReceiveSession::RetrieveNew
                                             : ReceiveSession::HeadersOnly);
        m_session.StartTask();
    } else if (is("Delete")) {
        DeleteMail();
    } else if (is("Reply")) {
        ReplyMail(0);
    } else if (is("ReplyAll")) {
        ReplyMail(1);
    } else if (is("Remove")) {
        RemoveBounceBackEmail();
    } else if (is("AddEmailAddress")) {
        AddToAddressList();
    } else if (is("Close")) {
        m_list.close();
    }
}

std::optional<QByteArray> MailboxCommands::inboxMessage(const QString &id)
{
    // Nothing when setStore was never called or the Inbox lacks the id; the message is looked up
    // before it is read.
    if (!m_store || m_store->FindMessage(MailFolderList::Inbox, id) != MailStore::Ok)
        return std::nullopt;
    return m_store->ReadMessage(MailFolderList::Inbox, id);
}

void MailboxCommands::DeleteMail()
{
    const QList<MailboxRow> rows = m_list.rows();
    if (rows.isEmpty()) {
        UserDialogs::message(m_owner, QMessageBox::Warning, ProgramInfo::Title,
                             QStringLiteral("No message in the mail list."));
        return;
    }
    if (UserDialogs::message(m_owner, QMessageBox::Information, QStringLiteral("Delete emails"),
                             QStringLiteral("Are you sure you want to delete the selected emails "
                                            "from the mail server?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Cleared so that the session's list holds only the rows queued by this run.
    m_session.ClearDeleteList();
    QStringList removed;
    bool queued = false;
    for (const MailboxRow &row : rows) {
        if (!row.ticked)
            continue;
        // A message the session already deleted on the server is not asked for again.
        if (row.icon != QLatin1String("Delete")) {
            // The server delete is keyed by "Key=" plus the id and carries the sender.
            m_session.QueueDelete(KeyPrefix + row.id, row.from);
            queued = true;
        }
        // The stored copy is deleted only when the Inbox has it; a failed delete is logged and the
        // row still leaves the list.
        if (m_store && m_store->FindMessage(MailFolderList::Inbox, row.id) == MailStore::Ok
            && m_store->DeleteMessage(MailFolderList::Inbox, row.id) != MailStore::Ok)
            modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_DeleteMail_Error: the "
                                                     "stored message ")
                                      + row.id + QStringLiteral(" could not be deleted"));
        // Each ticked row is removed from the list, including rows whose server delete was not
        // queued.
        removed << row.id;
    }
    m_list.removeIds(removed);
    if (removed.isEmpty()) {
        UserDialogs::message(m_owner, QMessageBox::Information, QStringLiteral("Deleted email"),
                             QStringLiteral("Please select the email items you want to delete by "
                                            "ticking the 'Check box' on the email item then try "
                                            "again."));
    } else if (queued) {
        m_session.setAction(ReceiveSession::DeleteListed);
        m_session.StartTask();
    }
    // The rows are read again after the removal.
    if (m_list.rows().isEmpty() && m_list.clearMessageView)
        m_list.clearMessageView();
}

QString MailboxCommands::replyAddress(const QString &id)
{
    const std::optional<QByteArray> raw = inboxMessage(id);
    if (!raw)
        return QString();
    MimeMessage message;
    message.LoadText(*raw);
    // Reply-To wins over the From address; a missing message yields an empty text.
    return message.ReplyTo().isEmpty() ? message.FromAddress() : message.ReplyTo();
}

void MailboxCommands::ReplyMail(int n)
{
    const QList<MailboxRow> rows = m_list.rows();
    if (rows.isEmpty()) {
        UserDialogs::message(m_owner, QMessageBox::Warning, ProgramInfo::Title,
                             QStringLiteral("No message in the mail list"));
        return;
    }
    const auto fail = [this](const QString &error) {
        const QString text = QStringLiteral("ReplyMail_Error: ") + error;
        UserDialogs::message(m_owner, QMessageBox::Warning, QStringLiteral("Reply Mail"), text);
        modUtility::WriteErrorLog(text);
    };
    const QString highlighted = m_list.highlightedId();
    // current is the end iterator when no row is highlighted or the highlighted id is not among
    // the rows.
    const auto current = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const MailboxRow &row) { return row.id == highlighted; });

    QString recipients;
    if (n == 0) {
        if (current == rows.cend()) {
            fail(QStringLiteral("No message is highlighted."));
            return;
        }
        // An empty address leaves recipients empty, and the reply then stops silently below.
        recipients = replyAddress(current->id);
    } else {
        // A file of its own for each Reply All: an earlier reply, still open
        // or saved, keeps its recipients.
        const QString folder = AppPaths::inProgramFolder(QStringLiteral("Temp"));
        QDir().mkpath(folder);
        // The XXXXXX part becomes a unique name; auto-removal is off so the file outlives this
        // object and the editor can read it by path.
        QTemporaryFile file(folder + QStringLiteral("/replyXXXXXX.tmp"));
        file.setAutoRemove(false);
        if (!file.open()) {
            fail(file.errorString() + QStringLiteral(" - ") + file.fileTemplate());
            return;
        }
        QByteArray lines;
        for (const MailboxRow &row : rows) {
            if (!row.ticked)
                continue;
            const QString address = replyAddress(row.id);
            if (!address.isEmpty())
                lines += MailingListFile::EncodeLine(listValue(address)) + LineEnd.toLatin1();
        }
        // A short write or a failed flush removes the partial file.
        if (file.write(lines) != lines.size() || !file.flush()) {
            fail(file.errorString() + QStringLiteral(" - ") + file.fileName());
            file.remove();
            return;
        }
        // For Reply All, MailTo holds the path of the address file instead of an address.
        recipients = QDir::toNativeSeparators(file.fileName());
    }
    if (recipients.isEmpty())
        return;
    // Reply All also needs the highlighted row, since the subject and the quote come from it.
    if (current == rows.cend()) {
        fail(QStringLiteral("No message is highlighted."));
        return;
    }
    auto mail = clsMailPtr::create();
    mail->id = 0;
    mail->MailTo = recipients;
    mail->Subject = QStringLiteral("Re: ") + current->subject;
    mail->MessageType = 1;
    mail->MessageHTML123 = LineEnd + QStringLiteral("<br><br><br>")
                           + QStringLiteral("--------------- Original message ---------------<br>")
                           + LineEnd + QuotedHtml(m_list.shownHtml ? m_list.shownHtml() : QString())
                           + QStringLiteral("<br>") + LineEnd;
    if (replyOpener())
        replyOpener()(m_session.Catalog(), mail);
}

void MailboxCommands::AddToAddressList()
{
    const QList<MailboxRow> rows = m_list.rows();
    if (rows.isEmpty()) {
        UserDialogs::message(m_owner, QMessageBox::Warning, ProgramInfo::Title,
                             QStringLiteral("No message in the list"));
        return;
    }
    // Cancelling gives nothing, and a blank or all-space choice is treated the same: no work is
    // done.
    const std::optional<QString> chosen = listPicker()(m_owner, m_session.Catalog());
    const QString target = chosen ? chosen->trimmed() : QString();
    if (target.isEmpty())
        return;
    const QString title = QStringLiteral("Save Email Address");
    const auto fail = [&](const QString &error) {
        UserDialogs::message(m_owner, QMessageBox::Warning, title, error + LineEnd + target);
        modUtility::WriteErrorLog(QStringLiteral("AddToAddressList_Error: ") + error);
    };
    // A table of a database or an Outlook folder is no file to append to.
    if (MailingListFile::IsDatabaseLocation(target)
        || target.startsWith(QLatin1String("OutLook-"), Qt::CaseInsensitive)) {
        fail(QStringLiteral("The mailing list is not a list file."));
        return;
    }
    QFile file(target);
    if (!file.exists()) {
        // A missing file is created empty by opening it in append mode; an existing file is left
        // untouched here.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail(file.errorString());
            return;
        }
        file.close();
    }

    qint32 count = 0;
    bool anyTicked = false;
    for (const MailboxRow &row : rows) {
        if (!row.ticked)
            continue;
        anyTicked = true;
        const std::optional<QByteArray> raw = inboxMessage(row.id);
        if (!raw)
            continue;
        MimeMessage message;
        message.LoadText(*raw);
        QString line = GetWebFormLine(message.Body());
        // The trailing CR LF that GetWebFormLine adds is chopped, so the submitted line carries no
        // line end of its own.
        line.chop(line.endsWith(LineEnd) ? LineEnd.size() : 0);
        if (!hasAddressSign(line)) {
            if (!hasAddressSign(message.FromAddress()))
                continue;
            line =
                listValue(message.FromAddress()) + QLatin1Char(',') + listValue(message.FromName());
        }
        QString error;
        // The first failed write shows its error and ends the command; lines already appended stay
        // in the file.
        if (!ListWriteGuard::Submit({ListWrite::Kind::Append, target, line}, &error)) {
            fail(error);
            return;
        }
        // Counts only written lines; rows with no stored message or no usable address are skipped
        // silently.
        ++count;
    }
    if (!anyTicked) {
        UserDialogs::message(m_owner, QMessageBox::Information,
                             QStringLiteral("Add from Address to mailing list"),
                             QStringLiteral("There is no email item selected. Please select the "
                                            "email item by tick the 'Check box' then try again."));
    }
    UserDialogs::message(m_owner, QMessageBox::Information, title,
                         QString::number(count)
                             + QStringLiteral(" email Addresses have been added to the following "
                                              "mailing list file successfully.")
                             + LineEnd + LineEnd + target);
}

void MailboxCommands::RemoveBounceBackEmail()
{
    QList<RemoveListFiles::MailListRow> rows;
    for (const MailboxRow &row : m_list.rows())
        rows.append({KeyPrefix + row.id, row.from, row.subject, row.ticked, QString()});
    RemoveListFiles::RemoveBounceBackEmail(
        m_owner, rows, [this](const QString &id) { return inboxMessage(id); },
        m_session.RemovedFile());
    for (const RemoveListFiles::MailListRow &row : std::as_const(rows)) {
        if (!row.status.isEmpty())
            m_list.setStatus(row.key.mid(KeyPrefix.size()), row.status);
    }
}

QString MailboxCommands::GetWebFormLine(const QString &body)
{
    // Splits the message's plain text on CR LF.
    const QStringList lines = modStringParse::HTMLToText(body).split(LineEnd);
    QStringList values;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // If the first two lines (indexes 0 and 1) gave no value, the body is not a web form: at
        // index 2 the result is empty.
        if (values.isEmpty() && index >= 2)
            return QString();
        const QString &line = lines.at(index);
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The separator is whichever of ":" and "=" comes first: "a=b: c" splits at "=".
        qsizetype separator = colon < 0 ? equals : (equals < 0 ? colon : qMin(colon, equals));
        if (separator < 0)
            continue;
        // A line that starts with its separator voids the whole result, not just that line.
        if (separator == 0) {
            modUtility::WriteErrorLog(QStringLiteral("GetWebFormData_Error: the line \"") + line
                                      + QStringLiteral("\" begins with its separator"));
            return QString();
        }
        // Looks from one character before the separator: in "Sent 10:30" the text "0:30" reads as
        // a time, so the line is skipped.
        if (readsAsDateOrTime(line.mid(separator - 1)))
            continue;
        QString value = listValue(line.mid(separator + 1).trimmed());
        if (value.contains(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            value.remove(QLatin1String("mailto:"), Qt::CaseInsensitive);
            value.remove(QLatin1Char('<'));
            value.remove(QLatin1Char('>'));
        }
        values << value;
    }
    // "Name: Ann" and "Email: a@b" give "Ann, a@b" plus CR LF.
    return values.join(QStringLiteral(", ")) + LineEnd;
}

QString MailboxCommands::QuotedHtml(const QString &page)
{
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>(.*?)(</body\\s*>|$)"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression script(QStringLiteral("<script\\b.*?(</script\\s*>|$)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    // An on... attribute inside a tag, with its value quoted or bare.
    static const QRegularExpression handler(
        QStringLiteral("(<[^>]*?)\\s+on[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch inside = body.match(page);
    // The lazy capture takes the inside of the first body up to its closing tag or the end of the
    // text; a page without a body tag is used whole.
    QString html = inside.hasMatch() ? inside.captured(1) : page;
    // Removes each script with its content, up to its closing tag or the end of the text.
    html.remove(script);
    QString before;
    // One pass removes only one handler per tag, since a match eats the tag's start; "<a onclick=x
    // onmouseover=y>" needs two passes, and the loop stops once a pass changes nothing.
    while (before != html) {
        before = html;
        html.replace(handler, QStringLiteral("\\1"));
    }
    return html;
}
