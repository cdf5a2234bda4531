#pragma once

#include "clsAccount.h"
#include "clsMail.h"
#include "clsMailingList.h"
#include "clsRule.h"
#include "clsTemplate.h"

#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class QWidget;
class clsCatalog;

using clsCatalogPtr = QSharedPointer<clsCatalog>;

// What a modal window gives back once it has closed: Cancelled is true when
// the user left it without saving or choosing.
struct DialogResult
{
    bool Cancelled = true;
};

// A modal window that also gives back a record (null when it has none).
template<typename Record> struct RecordResult
{
    bool Cancelled = true;
    Record Object;
};

// The draft wizard: the new draft (not stored yet) and the full path of the
// chosen default template, empty for a blank message.
struct NewTemplateWizardResult
{
    bool Cancelled = true;
    clsTemplatePtr Object;
    QString DefaultTemp;
};

// The subscribe wizard: the account it stored, and whether its box
// "chkApplyNow" asks to receive that account's mail at once.
struct SubscribeWizardResult
{
    bool Cancelled = true;
    clsAccountPtr Object;
    bool chkApplyNow = false;
};

// What the picker of frmEditMailingListorTemp lists and fills: a mailing
// list or a message draft, by the type of the object handed in.
using PickedRecord = std::variant<clsMailingListPtr, clsTemplatePtr>;

// What the send window asks of the main window while it sends.
struct SendWindowMainHooks
{
    // frmMain.RefreshListView(node key, row key).
    std::function<void(const QString &, const QString &)> RefreshListView;
    // Status panel 2: "Sending Mail ..." with the send picture, or empty
    // without a picture.
    std::function<void(bool sending)> SetSendingStatus;
};

// The windows of later subsystems that the main window opens or closes.
// Each subsystem sets its own openers before start-up makes the main
// window; a command whose opener is not set stays disabled, and a step of
// the load or the shut-down that needs one passes over it. Every opener runs
// on the user-interface thread and keeps whatever instance of its window it
// needs (a shared window stays one window however often it is opened).
//
// A modal opener shows its window over owner, returns once it has closed
// and unloads it. A record handed in is the caller's own object: the window
// writes what it saves into it, and a new record's id with it. An opener
// reports its own failures and throws none; should something beneath it
// throw all the same (memory running out), the command that called it logs
// the failure and the main window goes on.
struct WindowFactory
{
    // Takes over a previous version's database after a backup of the
    // current one, opens the catalog again and tells the user the outcome
    // in message boxes. Traps its own failures. Runs `converted` once the
    // catalog is open on the converted data, before the user is told.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog,
                       const std::function<void()> &converted)>
        ConvertOldDataBase;

    // Receives the account's mail in a receive window of its own: nAction 0
    // new messages, 2 the returned addresses, 3 message headers only; with
    // ruleTest the window shows its rule test report at the end.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog, const clsAccountPtr &account,
                       qint16 nAction, bool ruleTest)>
        RetrieveMessage;
    // The retrieve-mail wizard, which asks for the account and the action.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog)> RetrieveMailWizard;

    // The list tools window, modeless, on the tab of nAction: 0 sort and
    // de-duplicate, 1 remove, 2 merge, 3 split, 4 retrieve addresses, 5 count.
    std::function<void(qint16 nAction)> MailingTools;
    // The same window modal over owner, on the sort tab with listFile added
    // to the files to sort and made the output, so it is sorted and
    // de-duplicated into itself; returns once the window has closed.
    std::function<void(QWidget *owner, const QString &listFile)> CheckMailingList;

    // The send-rule list, modal over owner.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog)> EditSendRuleWizard;

    // The address validator, modeless.
    std::function<void(const clsCatalogPtr &catalog)> ValidEamilAddress;

    // The tracking-account sign-up, modal over owner; it stores the account
    // it creates in Globals::g_oRegister.
    std::function<void(QWidget *owner)> CreateMailTrackingAccount;
    // The tracking dashboard, modeless.
    std::function<void()> EmailTrack;

    // Shut-down: each unloads its window when it is loaded. The validator
    // may ask its own exit question; the shut-down goes on whatever the answer.
    std::function<void()> UnloadSendWindow;
    std::function<void()> UnloadMailBox;
    std::function<void()> UnloadValidator;

    // The campaign editor, modeless; it saves the campaign (id 0 for a new
    // one), hands it to sending and refreshes the main window's list itself.
    std::function<void(const clsCatalogPtr &catalog, const clsMailPtr &mail)> frmMail;
    // The campaign editor on a reply to a received message (a new campaign
    // with its recipient, subject and HTML body filled), a new window each time.
    std::function<void(const clsCatalogPtr &catalog, const clsMailPtr &mail)> ReplyMail;
    // The campaign wizard, modal; it edits mail when given, else starts at
    // startFrame: 1 choose an existing campaign, 2 a new one. It stores and
    // sends what it makes itself.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog, qint16 startFrame,
                       const clsMailPtr &mail)>
        frmCampaignWizard;

    // The draft editor, modeless; it stores the draft (id 0 for a new one)
    // and refreshes the main window's list itself. With defaultTemp set
    // (Prepare) it starts a new draft from the record, its body loaded
    // from that template file (an empty path gives an empty body).
    std::function<void(const clsCatalogPtr &catalog, const clsTemplatePtr &draft,
                       const std::optional<QString> &defaultTemp)>
        frmTemplate;
    // The campaign body editor, modal, on mail: it loads the body from mail
    // and writes MessageType and the bodies back into it at each save; fields
    // are the bracketed column names offered as personalised fields.
    std::function<void(QWidget *owner, const clsMailPtr &mail, const QStringList &fields)>
        frmMessageBodyEditor;
    // The draft wizard, modal; it stores nothing.
    std::function<NewTemplateWizardResult(QWidget *owner, const clsCatalogPtr &catalog)>
        frmNewTemplateWizard;

    // The picker of an existing mailing list or draft, modal; after a choice
    // the object handed in holds the chosen record's fields and id.
    std::function<RecordResult<PickedRecord>(QWidget *owner, const clsCatalogPtr &catalog,
                                             const PickedRecord &object)>
        frmEditMailingListorTemp;
    // The new-list wizard, modal; on Finish it writes the list file and
    // stores the list, whose id goes into list.
    std::function<DialogResult(QWidget *owner, const clsCatalogPtr &catalog,
                               const clsMailingListPtr &list)>
        frmMailingListWizard;
    // The list editor, modeless, on list; colMailingList holds every list of
    // the catalog. It saves, then refills the main window's record list with
    // refreshListView(node key, row key), and sets g_bMailingListChanged
    // when it closes.
    std::function<void(
        const clsCatalogPtr &catalog, const clsMailingListPtr &list,
        const MailingListCollection &colMailingList,
        const std::function<void(const QString &, const QString &)> &refreshListView)>
        frmMailingList;

    // The account editor, modal, on account (id 0 for a new one).
    std::function<DialogResult(QWidget *owner, const clsCatalogPtr &catalog,
                               const clsAccountPtr &account)>
        frmMailAccount;
    // The account wizard, modal; it edits account when given, else starts at
    // startFrame: 1 choose an existing account, 2 a new one. Object is the
    // account it saved.
    std::function<RecordResult<clsAccountPtr>(QWidget *owner, const clsCatalogPtr &catalog,
                                              qint16 startFrame, const clsAccountPtr &account)>
        frmAccountWizard;

    // The send-rule editor, modal, on rule (id 0 and rlType 1 for a new one).
    std::function<DialogResult(QWidget *owner, const clsCatalogPtr &catalog,
                               const clsRulePtr &rule)>
        frmSendRule;
    // The message-rule editor, modal, on rule (id 0 and rlType 0 for a new one).
    std::function<DialogResult(QWidget *owner, const clsCatalogPtr &catalog,
                               const clsRulePtr &rule)>
        frmRule;
    // The rule wizard, modal; it edits rule when given, else starts at
    // startFrame: 1 choose an existing rule, 2 a new one. Object is the rule
    // it saved.
    std::function<RecordResult<clsRulePtr>(QWidget *owner, const clsCatalogPtr &catalog,
                                           qint16 startFrame, const clsRulePtr &rule)>
        frmRuleWizard;
    // The subscribe wizard, modal: subscribe and unsubscribe handling for an
    // account, or with BounceBack the removal of bounced-back addresses.
    std::function<SubscribeWizardResult(QWidget *owner, const clsCatalogPtr &catalog,
                                        bool BounceBack)>
        frmSubscribeWizard;
    // The auto-reply wizard, modal; it stores the rule it makes itself.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog)> frmAutoReplyWizard;

    // The log viewers, each one window shown modeless: with CampForm the
    // campaign log ("Mail.log"), else the SMTP send log ("sendmail.log").
    std::function<void(bool CampForm)> frmMailCampaignLog;
    // With IsSkip the skipped addresses ("Skip.log"), else the unsent ones
    // ("Unsent.log").
    std::function<void(bool IsSkip)> frmUnsentSkipLog;
    // The send window, one for the program, made on first use. The main
    // window hands it its hooks once, at load.
    std::function<void(const SendWindowMainHooks &hooks)> AttachSendWindow;
    // Queues a campaign (the window loads with its first row).
    std::function<void(const clsMailPtr &mail)> QueueSendMail;
    // Sets the catalog of the loaded window and shows it unless hidden.
    std::function<void(const clsCatalogPtr &catalog, bool hidden)> StartSendWindow;

    // The hidden receive window of a scheduled check: receives the
    // account's new messages unattended and runs `done` at its
    // ReceiveMailDone. The function returned unloads it.
    std::function<std::function<void()>(const clsCatalogPtr &catalog, const clsAccountPtr &account,
                                        std::function<void()> done)>
        ScheduleReceiveMail;

    // The draft editors' way back to the main window: the main window hands
    // its RefreshListView(node key, row key) over once, at load.
    std::function<void(const std::function<void(const QString &, const QString &)> &refresh)>
        AttachDraftEditors;
};
