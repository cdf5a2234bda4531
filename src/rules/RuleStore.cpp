/*
 * Checks a rule's name and actions and stores it through the catalog for the rule editor and the
 * wizards. Save edits a copy and writes it back into the shared rule only after the catalog's add
 * or update succeeded. LinkAccounts is a separate catalog call made with the rule's id.
 */
#include "RuleStore.h"

#include "LogFiles.h"
#include "clsCatalog.h"
#include "clsScript.h"

namespace RuleStore {

std::optional<CheckFailure> CheckActions(const ActionCollectionPtr &actions)
{
    // A null collection, from an action script that could not be read, fails the same way as an
    // empty one.
    if (actions && !actions->isEmpty())
        return std::nullopt;
    return CheckFailure{QStringLiteral("Please select an Action for Message Rule."), false};
}

std::optional<CheckFailure> CheckName(const QString &name, bool newRule, clsCatalog &catalog,
                                      Wording wording)
{
    if (name.isEmpty())
        return CheckFailure{QStringLiteral("Please specify a name for your Message Rule."), true};
    // A stored rule keeps its name without a duplicate check; only a new rule is looked up by
    // name.
    if (!newRule || !catalog.IsExistRuleName(name))
        return std::nullopt;
    const QString opening = wording == Wording::Editor
                                ? QStringLiteral("A Rule already exists with this name '")
                                : QStringLiteral("A Rule name already exists with this name '");
    return CheckFailure{opening + name + QStringLiteral("', please enter another name."), true};
}

bool Save(clsCatalog &catalog, const clsRulePtr &rule, bool newRule, const QString &name,
          const ConditionCollection &conditions, const ActionCollection &actions,
          const QString &logPrefix)
{
    // A copy, so a failed add or update leaves the caller's rule as it was.
    const auto stored = clsRulePtr::create(*rule);
    stored->Name = name;
    stored->Condition =
        conditions.isEmpty() ? QString() : clsScript::ConvertConditionColToScript(conditions);
    stored->Action = clsScript::ConvertActionColToScript(actions);
    if (newRule) {
        const auto added = catalog.AddRule(stored);
        if (!added) {
            modUtility::WriteErrorLog(logPrefix + added.error().description);
            return false;
        }
    } else if (!catalog.UpdateRule(stored)) {
        return false;
    }
    *rule = *stored;
    return true;
}

bool LinkAccounts(clsCatalog &catalog, qint32 ruleId, const AccountCollection &accounts,
                  const QString &logPrefix)
{
    const auto linked = catalog.AddRuleAccounts(ruleId, accounts);
    if (!linked)
        modUtility::WriteErrorLog(logPrefix + linked.error().description);
    // The result only reports success; the failure's description goes to the error log.
    return linked.ok();
}

QString SaveFailedMessage()
{
    return QStringLiteral("The message rule could not be saved. The reason is in the error log.");
}

QString UnreadableMessage()
{
    return QStringLiteral("The stored conditions or actions of this rule cannot be read. The rule "
                          "is shown as far as it could be read and cannot be saved.");
}

} // namespace RuleStore
