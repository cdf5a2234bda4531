/*
 * Runs the rule editor's editing logic over shared collections of conditions and actions. In each
 * list, row n stands for code n. A tick or untick by the user comes into ChangeCondition or
 * ChangeAction, which ask through the value dialogs or a confirmation box and then add or remove
 * the entry. The collections hold at most one entry per code. PopulateRuleResultList writes the
 * conditions, then the actions, as description lines, each with a key, and UpdateUI sets the
 * And/Or options from the selected line. Ticks set by the program are made with signals blocked.
 */
#include "clsRuleInterface.h"

#include "ListViewHelpers.h"
#include "LogFiles.h"
#include "ProgramInfo.h"
#include "RuleDescription.h"
#include "UserDialogs.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The number of rows each list gets; row index i holds code i+1.
constexpr int KindCount = 9;

// The 1-based position of a row in its list.
int positionOf(const QTreeWidgetItem *item)
{
    QTreeWidget *list = item ? item->treeWidget() : nullptr;
    // indexOfTopLevelItem gives -1 for a child or foreign row, so such a row maps to 0, the same
    // as null.
    return list ? list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + 1 : 0;
}

// The 1-based index of the selected line, 0 for none.
int selectedLine(const QTreeWidget *list)
{
    const QTreeWidgetItem *item = list ? list->currentItem() : nullptr;
    // A current row that is not selected counts as no line.
    return item && item->isSelected() ? positionOf(item) : 0;
}

void fillKinds(QTreeWidget *list, QString (*rowText)(qint32))
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    list->setColumnCount(1);
    list->header()->setStretchLastSection(true);
    list->clear();
    // Codes 1 to 9 fill rows 0 to 8, so positionOf of a row gives back its code.
    for (int code = 1; code <= KindCount; ++code) {
        auto *item = new QTreeWidgetItem(list, {rowText(code)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

// Sets a row's tick as the program, not the user.
void setTick(QTreeWidgetItem *item, bool ticked)
{
    if (!item)
        return;
    // Items are not QObjects, so the signals of their tree are blocked instead.
    const QSignalBlocker blocker(item->treeWidget());
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void tickCodes(QTreeWidget *list, const QList<qint32> &codes)
{
    if (!list)
        return;
    const QSignalBlocker blocker(list);
    // Every row is unticked first, so a code no longer in the collection ends unticked; a code
    // outside 1 to the row count is skipped.
    modUtility::UncheckAllItems(list);
    for (qint32 code : codes) {
        if (code >= 1 && code <= list->topLevelItemCount())
            list->topLevelItem(code - 1)->setCheckState(0, Qt::Checked);
    }
}

bool askRemoval(QWidget *owner, const QString &question)
{
    return UserDialogs::message(owner, QMessageBox::Question, ProgramInfo::Title, question,
                                QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

clsRuleInterface::clsRuleInterface()
    : m_dialogs(&RuleValueDialogs::windows())
{}

QWidget *clsRuleInterface::owner() const
{
    // Without a host there is no owner, and the value dialogs open without a parent.
    return m_host ? m_host->window() : nullptr;
}

void clsRuleInterface::PopulateConditionList()
{
    if (m_host)
        fillKinds(m_host->lvwCondition(), &RuleDescription::ConditionRowText);
}

void clsRuleInterface::PopulateActionList()
{
    if (m_host)
        fillKinds(m_host->lvwAction(), &RuleDescription::ActionRowText);
}

QString clsRuleInterface::RulesDescription() const
{
    return RuleDescription::RulesDescription(m_conditions.get(), m_actions.get());
}

void clsRuleInterface::PopulateRuleResultList(int iSelected)
{
    QTreeWidget *list = m_host ? m_host->lvwRuleResult() : nullptr;
    if (!list)
        return;
    list->clear();
    // Each line keeps its key in ListItemKeyRole, so EditCondition and EditAction find the entry
    // by key, not by its text.
    const auto addLine = [list](const QString &key, const QString &text) {
        auto *item = new QTreeWidgetItem(list, {text});
        item->setData(0, modUtility::ListItemKeyRole, key);
    };
    if (m_conditions) {
        for (const clsConditionPtr &condition : std::as_const(*m_conditions))
            addLine(RuleDescription::ConditionKey(condition->Field),
                    RuleDescription::ConditionLine(*condition));
    }
    if (m_actions) {
        // Only the first action line is built with first set to true.
        bool first = true;
        for (const clsActionPtr &action : std::as_const(*m_actions)) {
            addLine(RuleDescription::ActionKey(action->Action),
                    RuleDescription::ActionLine(*action, first));
            first = false;
        }
    }
    // With 0, or a line past the end, nothing is selected; 3 selects the third line.
    if (iSelected > 0 && iSelected <= list->topLevelItemCount())
        list->setCurrentItem(list->topLevelItem(iSelected - 1));
    // The rebuild cleared the selection, so the options are set again to match the new one.
    UpdateUI();
}

void clsRuleInterface::CheckConditionActionItem()
{
    if (!m_host)
        return;
    QList<qint32> codes;
    if (m_conditions) {
        for (const clsConditionPtr &condition : std::as_const(*m_conditions))
            codes << condition->Field;
    }
    tickCodes(m_host->lvwCondition(), codes);
    codes.clear();
    if (m_actions) {
        for (const clsActionPtr &action : std::as_const(*m_actions))
            codes << action->Action;
    }
    tickCodes(m_host->lvwAction(), codes);
}

bool clsRuleInterface::askCondition(const clsConditionPtr &condition)
{
    // A time range gets the time dialog; every other code gets the words dialog, titled with that
    // condition's text.
    if (condition->Field == clsCondition::TimeRange)
        return m_dialogs->TimeBetween(owner(), condition);
    return m_dialogs->ContainsWords(owner(), RuleDescription::GetConditionText(condition->Field),
                                    condition);
}

std::optional<bool> clsRuleInterface::askAction(const clsActionPtr &action)
{
    // Codes 6 and 7 have dialogs of their own, and the codes of 1 to 4, 8 and 9 share one; code 5
    // and any other code give nullopt.
    switch (action->Action) {
    case 6:
        return m_dialogs->SelectMessageAndMailingList(owner(), m_catalog, action);
    case 7:
        return m_dialogs->SelectProgram(owner(), action);
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
        return m_dialogs->SelectMessageOrMailingList(owner(), m_catalog, action);
    default:
        return std::nullopt;
    }
}

bool clsRuleInterface::ChangeCondition(QTreeWidgetItem *Item)
{
    const int code = positionOf(Item);
    // For a null Item, code is 0, so || stops before Item is dereferenced. The list check keeps a
    // row of another list from being read as a condition code.
    if (!m_host || code == 0 || Item->treeWidget() != m_host->lvwCondition()) {
        modUtility::WriteErrorLog(QStringLiteral("clsRuleInterface_ChangeCondition error: ")
                                  + QStringLiteral("the row is not one of the condition list"));
        return false;
    }
    // checkState is the state after the user's change: Checked means the row was just ticked.
    if (Item->checkState(0) == Qt::Checked) {
        auto condition = clsConditionPtr::create();
        condition->Field = code;
        // Declining the dialog unticks the row again, and since signals are blocked, this call is
        // not re-entered.
        if (!askCondition(condition)) {
            setTick(Item, false);
            return false;
        }
        // The first condition has no join, and a later one starts as "And". AddCondition returns
        // false when that code is already present.
        condition->AndOR = conditionCount() > 0 ? QStringLiteral("And") : QString();
        return AddCondition(condition);
    }
    const QString question = QStringLiteral("Are you sure you want to remove the condition: '")
                             + QStringLiteral("\r\n") + Item->text(0)
                             + QStringLiteral("' from Rule description.");
    if (askRemoval(owner(), question))
        return RemoveCondition(code);
    // When removal is declined, the row is ticked again so it still matches the collection.
    setTick(Item, true);
    return false;
}

bool clsRuleInterface::ChangeAction(QTreeWidgetItem *Item)
{
    const int code = positionOf(Item);
    if (!m_host || code == 0 || Item->treeWidget() != m_host->lvwAction()) {
        modUtility::WriteErrorLog(QStringLiteral("clsRuleInterface_ChangeAction error: ")
                                  + QStringLiteral("the row is not one of the action list"));
        return false;
    }
    if (Item->checkState(0) == Qt::Checked) {
        auto action = clsActionPtr::create();
        action->Action = code;
        // Code 5 has no value dialog and is added at once.
        if (code == 5)
            return AddAction(action);
        const std::optional<bool> confirmed = askAction(action);
        // No dialog for this code: the method returns false and leaves the tick as it is.
        if (!confirmed)
            return false;
        // The dialog was declined, so the row is unticked.
        if (!*confirmed) {
            setTick(Item, false);
            return false;
        }
        return AddAction(action);
    }
    const QString question = QStringLiteral("Are you sure you want to remove this Action: ")
                             + QStringLiteral("\r\n'") + Item->text(0) + QStringLiteral("' ?");
    if (askRemoval(owner(), question))
        return RemoveAction(code);
    setTick(Item, true);
    return false;
}

clsConditionPtr clsRuleInterface::conditionOf(const QString &key) const
{
    if (m_conditions) {
        for (const clsConditionPtr &condition : std::as_const(*m_conditions)) {
            // Keys are compared ignoring case, and the first entry whose code gives the key is
            // returned.
            if (RuleDescription::ConditionKey(condition->Field).compare(key, Qt::CaseInsensitive)
                == 0)
                return condition;
        }
    }
    return nullptr;
}

clsActionPtr clsRuleInterface::actionOf(const QString &key) const
{
    if (m_actions) {
        for (const clsActionPtr &action : std::as_const(*m_actions)) {
            if (RuleDescription::ActionKey(action->Action).compare(key, Qt::CaseInsensitive) == 0)
                return action;
        }
    }
    return nullptr;
}

void clsRuleInterface::EditCondition(QTreeWidgetItem *oItem)
{
    if (!oItem)
        return;
    const clsConditionPtr condition =
        conditionOf(oItem->data(0, modUtility::ListItemKeyRole).toString());
    if (!condition) {
        modUtility::WriteErrorLog(QStringLiteral("clsRuleInterface_EditCondition error: ")
                                  + QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    // Only an accepted dialog rebuilds the list; the rebuild selects no line.
    if (askCondition(condition))
        PopulateRuleResultList(0);
}

void clsRuleInterface::EditAction(QTreeWidgetItem *oItem)
{
    if (!oItem)
        return;
    const clsActionPtr action = actionOf(oItem->data(0, modUtility::ListItemKeyRole).toString());
    if (!action) {
        modUtility::WriteErrorLog(QStringLiteral("clsRuleInterface_EditAction error: ")
                                  + QStringLiteral("Invalid procedure call or argument"));
        return;
    }
    // Code 5 has no value to edit.
    if (action->Action == 5)
        return;
    // A code without a dialog counts as not accepted.
    if (askAction(action).value_or(false))
        PopulateRuleResultList(0);
}

void clsRuleInterface::UpdateUI()
{
    m_updating = true;
    // The guard clears the flag on every return, including the early ones below.
    const auto cleared = qScopeGuard([this] { m_updating = false; });
    QRadioButton *andOption = m_host ? m_host->optANDOR(1) : nullptr;
    QRadioButton *orOption = m_host ? m_host->optANDOR(2) : nullptr;
    if (!andOption || !orOption) {
        modUtility::WriteErrorLog(QStringLiteral("clsRuleInterface_UpdateUI error: ")
                                  + QStringLiteral("the window has no And/Or options"));
        return;
    }
    const int line = selectedLine(m_host->lvwRuleResult());
    const bool join = line > 1 && line <= conditionCount();
    andOption->setEnabled(join);
    orOption->setEnabled(join);
    // Disabled options keep their last checked state.
    if (!join)
        return;
    // The line is 1-based. An AndOR that is neither And nor Or leaves both options as they were.
    const QString andOr = m_conditions->at(line - 1)->AndOR;
    if (andOr.compare(QLatin1String("And"), Qt::CaseInsensitive) == 0)
        andOption->setChecked(true);
    else if (andOr.compare(QLatin1String("Or"), Qt::CaseInsensitive) == 0)
        orOption->setChecked(true);
}

bool clsRuleInterface::AddCondition(const clsConditionPtr &condition)
{
    const QString key = RuleDescription::ConditionKey(condition->Field);
    if (!m_conditions || conditionOf(key))
        return false;
    m_conditions->append(condition);
    return true;
}

bool clsRuleInterface::RemoveCondition(qint32 code)
{
    const clsConditionPtr condition = conditionOf(RuleDescription::ConditionKey(code));
    if (!condition)
        return false;
    m_conditions->removeOne(condition);
    // The new first condition loses its join, so the first term of the rule carries no leading And
    // or Or.
    if (!m_conditions->isEmpty())
        m_conditions->first()->AndOR.clear();
    return true;
}

bool clsRuleInterface::AddAction(const clsActionPtr &action)
{
    // Refused when there is no collection or when an action of this code is already present.
    if (!m_actions || actionOf(RuleDescription::ActionKey(action->Action)))
        return false;
    m_actions->append(action);
    return true;
}

bool clsRuleInterface::RemoveAction(qint32 code)
{
    const clsActionPtr action = actionOf(RuleDescription::ActionKey(code));
    if (!action)
        return false;
    m_actions->removeOne(action);
    return true;
}
