#pragma once

#include "RuleEditorHost.h"
#include "clsAccount.h"
#include "clsRule.h"

#include <QString>

#include <optional>

class clsCatalog;

// What the rule editor and the two rule wizards share when they check and
// store a rule: the checks' messages, the scripts and the catalog calls.
namespace RuleStore {

// A check that failed: its message, and whether the focus goes to the
// name box.
struct CheckFailure
{
    QString message;
    bool focusName = false;
};

// The rule editor says "A Rule already exists", the wizards "A Rule name
// already exists".
enum class Wording { Editor, Wizard };

// A rule needs at least one action; conditions may be left out.
std::optional<CheckFailure> CheckActions(const ActionCollectionPtr &actions);
// The name must not be empty (blanks count as a name) and, for a new rule,
// not be the name of a stored rule of any kind.
std::optional<CheckFailure> CheckName(const QString &name, bool newRule, clsCatalog &catalog,
                                      Wording wording);

// The name and the collections' scripts (no conditions give the empty
// condition script) stored into the rule: a new rule is added and gets its
// id, a stored one is updated. The rule is changed only once the catalog
// took it; a failure is logged behind logPrefix and leaves it as it was.
bool Save(clsCatalog &catalog, const clsRulePtr &rule, bool newRule, const QString &name,
          const ConditionCollection &conditions, const ActionCollection &actions,
          const QString &logPrefix);
// Replaces the rule's account links; a failure is logged behind logPrefix.
bool LinkAccounts(clsCatalog &catalog, qint32 ruleId, const AccountCollection &accounts,
                  const QString &logPrefix);

// Shown when a save failed; the window stays open.
QString SaveFailedMessage();
// Shown when a stored rule's conditions or actions cannot be read: the
// rule can be looked at, not saved, since its scripts would be lost.
QString UnreadableMessage();

} // namespace RuleStore
