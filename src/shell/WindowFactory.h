#pragma once

#include "clsAccount.h"

#include <QSharedPointer>

#include <functional>

class QWidget;
class clsCatalog;

using clsCatalogPtr = QSharedPointer<clsCatalog>;

// The windows of later subsystems that the main window opens or closes.
// Each subsystem sets its own openers before start-up makes the main
// window; a command whose opener is not set stays disabled, and a step of
// the load or the shut-down that needs one passes over it. Every opener runs
// on the user-interface thread and keeps whatever instance of its window it
// needs (a shared window stays one window however often it is opened).
struct WindowFactory
{
    // The new-account command: the account wizard in wizard mode, else the
    // account editor, modal over owner. The main window offers it at load
    // when the database holds no account.
    std::function<void(QWidget *owner, const clsCatalogPtr &catalog, bool wizardMode)> NewAccount;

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

    // The account editor on an account (id 0 for a new one), modal over
    // owner: the stored account, or null when nothing was stored.
    std::function<clsAccountPtr(QWidget *owner, const clsCatalogPtr &catalog,
                                const clsAccountPtr &account)>
        MailAccount;
    // The account wizard, modal over owner, on the account given; without
    // one, for a new account (startFrame 2) or choosing the account on its
    // first page (1): the stored account, or null when cancelled.
    std::function<clsAccountPtr(QWidget *owner, const clsCatalogPtr &catalog,
                                const clsAccountPtr &account, qint16 startFrame)>
        AccountWizard;
};
