#pragma once

#include "RuleEngineHost.h"
#include "clsAction.h"
#include "clsMail.h"

#include <QString>
#include <QStringList>

#include <optional>

class MimeMessage;

// A received message as its rules' actions see it. The texts made from it
// are made once, when an action first needs them: for a large body they
// cost more than the rules.
struct RuleMessage
{
    QString subject;
    QString from;
    QString recipients;
    QString body;
    QString date;
    const MimeMessage &message;
    QString replyTo; // the message's Reply-To address

    const QString &webForm() const; // the text web-form actions read
    const QString &quote() const;   // the message quoted for a text reply

    // Made by the two above.
    mutable std::optional<QString> m_webForm = std::nullopt;
    mutable std::optional<QString> m_quote = std::nullopt;
};

// The nine actions a message rule runs on received mail. None sends anything
// itself: replies, forwards and stored messages are queued in the Outbox as
// campaigns of the receiving account, which the send timer sends. In a test
// run each action adds a line to the session log.
class RuleActions
{
public:
    RuleActions(RuleSession &session, RuleEngineHost &host);

    // Runs the action (codes 1 to 9; any other code does nothing) of the
    // rule so named. An action that cannot do its work in a way the user can
    // mend in the rule is skipped and logged; the error text it gives (a
    // program that cannot be started) ends the rules for this message. In a
    // treatment run again (RuleSession::Repeat) an action that is not safe
    // to repeat is left out, in the session log and the error log.
    QString Run(const QString &rule, const clsAction &action, const RuleMessage &message,
                const QString &sender);

    // Whether the action may run again when a treatment cut off part of the
    // way runs again: it takes an address out, deletes the message, or adds
    // a record the list is first checked for. A reply, a forward, a message
    // sent or a program started may have happened already, and is not
    // repeated.
    static bool SafeToRepeat(qint32 code);

    // The address a reply goes to: the first address of the Reply-To text,
    // else of the sender's address. Nothing, with the reason, when that is no
    // valid address (a Reply-To holding a list file's path would otherwise
    // send the reply to a whole list).
    static std::optional<QString> ReplyAddress(const QString &replyTo, const QString &fromAddress,
                                               QString *reason);

    // Fills a forward's body and attachments from the received message.
    // Attachments are saved into a new folder of their own under
    // "ForwardAttachs", so no later forward replaces a file of one still in
    // the Outbox; RemoveForwardFolders removes it once the forward is sent.
    void GetForwardMailBody(clsMail &mail, const RuleMessage &message, const QString &file2);
    // Removes the "ForwardAttachs" folders that hold the attachments of a
    // sent forward (its attachment list). Paths outside those folders are
    // left alone: the list may have been edited to name the user's files.
    static void RemoveForwardFolders(const QString &attachFile);
    // Queues a generated message in the Outbox as a campaign of the session's
    // account; on success (true) the stored record replaces the caller's.
    bool SaveMailToOutBox(clsMailPtr &mail);

private:
    void Reply(const clsAction &action, const RuleMessage &message);
    // Adds the sender to the action's list (AddMailingList) or removes it
    // (RemoveMailingList): a list file or an outside table.
    void EditList(const clsAction &action, const QString &sender, bool add);
    void Forward(const clsAction &action, const RuleMessage &message);
    void Delete();
    void SentMessage(const clsAction &action, const RuleMessage &message);
    QString StartProgram(const clsAction &action);
    void ProcessWebForm(const clsAction &action, const RuleMessage &message);
    void SentMessageToWebForm(const clsAction &action, const RuleMessage &message);

    // The message file's text, or nothing (logged) when it cannot be read.
    std::optional<QString> readMessageFile(const QString &action, const QString &path);
    // A sender address that cannot travel as one list record, or none.
    bool senderFitsList(const QString &action, const QString &sender);
    QStringList saveForwardAttachments(const MimeMessage &message);
    // Why the message gets no automatic reply (to target) or forward (no
    // target), or an empty text.
    QString automaticAnswerRefused(const RuleMessage &message, const QString &target);
    void skip(const QString &action, const QString &why);
    void leftOut(const QString &rule, const clsAction &action);
    // A test-run line.
    void log(const QString &text);

    RuleSession &m_session;
    RuleEngineHost &m_host;
    std::optional<QStringList> m_ownAddresses; // read when first needed
};
