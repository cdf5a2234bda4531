#pragma once

#include "clsAccount.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <optional>

class clsCatalog;

// What the boxes of the account property sheet and the account wizard
// hold: every field of an account the user can set, as text and ticks.
struct AccountFormState
{
    QString Name;
    QString UserName;
    QString UserOrganization;
    QString UserEmail;
    QString ReplyEmail;
    QString POPServer;
    QString POPPort = QStringLiteral("110");
    QString SMTPServer;
    QString SMTPPort = QStringLiteral("25");
    QString POPUserName;
    QString POPPassword;
    bool Authentication = false;
    QString AuthUserName;
    QString AuthPassword;
    QString TimeOut = QStringLiteral("60");
    bool CheckMail = false;
    QString Minutes;
    QString GetNumberMsg;
    QString SubscribeList;
    bool DeleteSubscribe = false;
    bool TwiceOnly = false;
    QString TimeIdle;
    QString SendGroup;
    bool SSL = false; // the property sheet only
};

// One row of the rules list: a message rule and whether it is ticked.
struct AccountRuleRow
{
    qint32 id = 0;
    QString name;
    bool ticked = false;

    QString key() const { return QStringLiteral("Rule_ID=") + QString::number(id); }
    bool operator==(const AccountRuleRow &) const = default;
};

// A refused entry: the message, where it is and whose title it carries.
struct AccountCheckFailure
{
    QString message;
    int tab = 0;              // the sheet's tab or the wizard's page
    QString control;          // the objectName of the box to focus; empty for none
    bool programTitle = true; // else the window's caption
};

// The rules the two account windows share: loading an account into the
// boxes, copying the boxes into the account, the rules list, the checks and
// the storing.
namespace AccountForm {

enum class Window { Sheet, Wizard };
// The property sheet's tabs.
enum SheetTab { GeneralTab = 0, ServersTab = 1, RulesTab = 2, AdvancedTab = 3 };

// The boxes for a stored account: authentication boxes only while it is on,
// the number boxes only when not 0, an empty time-out shown as "60".
AccountFormState Load(const clsAccount &account);

// Copies the boxes into the account without storing it. The wizard leaves
// ExtraString1 and ExtraString2 alone; the sheet writes its SSL tick there.
// The rules are replaced by `rules`.
void Store(const AccountFormState &state, clsAccount &account, bool newAccount, Window window,
           const RuleCollectionPtr &rules);

// The account's own rules first and ticked, then every other message rule
// of `all` once, unticked.
QList<AccountRuleRow> RuleRows(const clsAccount &account, const RuleCollection &all);
// The ticked rows' rules as the catalog holds them, in list order.
RuleCollectionPtr TickedRules(const QList<AccountRuleRow> &rows, clsCatalog &catalog);

// The sheet's checks in order; nothing when every entry passes.
std::optional<AccountCheckFailure> ValidSheet(const AccountFormState &state, clsCatalog &catalog,
                                              qint32 accountId);
// The wizard's checks of page 2, 3 or 4; the other pages always pass.
std::optional<AccountCheckFailure> ValidWizardPage(int page, const AccountFormState &state,
                                                   clsCatalog &catalog, qint32 accountId);

// Adds a new account or updates a stored one: the account as stored, or
// null after the catalog reported the failure.
clsAccountPtr Save(clsCatalog &catalog, const clsAccountPtr &account, bool newAccount);
// What the window tells the user when Save gave nothing.
QString SaveFailedMessage();

} // namespace AccountForm
