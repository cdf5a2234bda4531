/*
 * Converts a send rule's action script into three tickable rows and back, runs the editor's checks
 * in the order OK needs, and stores the rule in the catalog. A row number is its action code minus
 * FirstCode plus one. Only row 3 carries a target list, in File1. RowsOf and ActionScript are
 * inverses for codes 10 to 12.
 */
#include "SendRuleForm.h"

#include "LogFiles.h"
#include "clsCatalog.h"
#include "clsScript.h"

#include <QRegularExpression>

namespace SendRuleForm {

QString RowText(int row, const QString &target)
{
    switch (row) {
    case 1:
        return QStringLiteral("Send message");
    case 2:
        return QStringLiteral("Remove email address from mailling list");
    default:
        // Row 3 and any other number land here. An empty target shows the placeholder text instead
        // of a quoted name.
        return target.isEmpty()
                   ? QStringLiteral("Move email address to <Mailing list>")
                   : QStringLiteral("Move email address to '") + target + QLatin1Char('\'');
    }
}

Rows RowsOf(const QString &actionScript)
{
    Rows rows;
    const std::optional<ActionCollection> actions = clsScript::ConvertScriptToAction(actionScript);
    if (!actions)
        return rows;
    for (const clsActionPtr &action : *actions) {
        // Code 10 gives row 1 and code 12 gives row 3; codes 9 and 13 give 0 and 4 and are
        // skipped. If row 3 appears more than once, the last target wins.
        const int row = action->Action - FirstCode + 1;
        if (row < 1 || row > RowCount)
            continue;
        rows.ticked[row - 1] = true;
        if (row == RowCount)
            rows.target = action->File1;
    }
    return rows;
}

QString ActionScript(const Rows &rows)
{
    ActionCollection actions;
    for (int row = 1; row <= RowCount; ++row) {
        if (!rows.ticked[row - 1])
            continue;
        auto action = clsActionPtr::create();
        // The inverse of the mapping in RowsOf: row 2 becomes code 11.
        action->Action = FirstCode + row - 1;
        if (row == RowCount)
            action->File1 = rows.target;
        actions << action;
    }
    return clsScript::ConvertActionColToScript(actions);
}

std::optional<Refusal> Validate(const QString &name, const QString &days, const Rows &rows)
{
    if (name.isEmpty())
        return Refusal{QStringLiteral("Please specify a name for this Send Rule."), Focus::txtName};
    // The sender compares whole days, so a fraction or a sign never matches.
    static const QRegularExpression wholeDays(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    // Accepts one to nine digits with optional spaces around them. " 30 " passes, while "-1",
    // "1.5", an empty box or ten digits are refused.
    if (!wholeDays.match(days).hasMatch())
        return Refusal{QStringLiteral("Please specify a valid number for the number of days you "
                                      "want to set. "),
                       Focus::txtDays};
    if (std::find(rows.ticked.begin(), rows.ticked.end(), true) == rows.ticked.end())
        return Refusal{QStringLiteral("Please select an action for this Send Rule."),
                       Focus::lvwAction};
    return std::nullopt;
}

std::optional<QString> Store(clsCatalog &catalog, const clsRulePtr &rule, bool isNew,
                             const QString &name, const QString &days, const Rows &rows)
{
    rule->Name = name;
    rule->Condition = days;
    // The fields are written before storing, so even a failed store leaves the rule holding the
    // typed values. Condition keeps the days text exactly as typed.
    rule->Action = ActionScript(rows);
    if (isNew) {
        const CatalogResult<clsRulePtr> added = catalog.AddRule(rule);
        if (!added) {
            modUtility::WriteErrorLog(QStringLiteral("frmSendRule_SaveForm error: ")
                                      + added.error().description);
            rule->id = 0;
            return QStringLiteral("The send rule could not be saved: ") + added.error().description;
        }
        return std::nullopt;
    }
    if (!catalog.UpdateRule(rule))
        return QStringLiteral("The send rule could not be saved. See the error log for details.");
    return std::nullopt;
}

} // namespace SendRuleForm
