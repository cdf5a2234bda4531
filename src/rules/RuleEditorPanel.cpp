/*
 * Builds the condition, action and description lists and the And/Or options as children of the
 * host window, and relays their events to the clsRuleInterface it owns. The logic gets this panel
 * and the catalog before it fills the two kind lists. setCollections must hand it a rule's
 * collections before ticks or And/Or choices can reach them. Each accepted user edit rebuilds the
 * description list and emits changed, while the loading flag mutes tick events.
 */
#include "RuleEditorPanel.h"

#include "ListViewHelpers.h"
#include "RuleDescription.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// A flat one-column list with no header and no tree indent.
QTreeWidget *ruleList(const char *name, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

RuleEditorPanel::RuleEditorPanel(QWidget *window, const QSharedPointer<clsCatalog> &catalog)
    : QObject(window)
    , m_window(window)
{
    m_condition = ruleList("lvwCondition", window);
    m_action = ruleList("lvwAction", window);
    m_result = ruleList("lvwRuleResult", window);
    m_result->setToolTip(QStringLiteral("Double click to edit a rule"));
    // The group's ids are the option indexes 1 and 2, which optANDOR looks up and idClicked passes
    // to optANDOR_Click.
    m_andOr = new QButtonGroup(this);
    for (int index : {1, 2}) {
        auto *option =
            new QRadioButton(index == 1 ? QStringLiteral("And") : QStringLiteral("Or"), window);
        option->setObjectName(QStringLiteral("optANDOR_%1").arg(index));
        m_andOr->addButton(option, index);
    }
    // A fresh panel starts with "And" chosen.
    optANDOR(1)->setChecked(true);

    // The logic needs its host and catalog set before it can fill the kind lists, so these calls
    // come first.
    m_logic.setRuleForm(this);
    m_logic.setCatalog(catalog);
    m_logic.PopulateConditionList();
    m_logic.PopulateActionList();

    connect(m_condition, &QTreeWidget::itemChanged, this, &RuleEditorPanel::lvwCondition_ItemCheck);
    connect(m_action, &QTreeWidget::itemChanged, this, &RuleEditorPanel::lvwAction_ItemCheck);
    connect(m_condition, &QTreeWidget::itemClicked, this, &RuleEditorPanel::lvwCondition_Click);
    connect(m_action, &QTreeWidget::itemClicked, this, &RuleEditorPanel::lvwAction_Click);
    // A single click on a description line only refreshes the controls; it changes nothing and
    // emits no change.
    connect(m_result, &QTreeWidget::itemClicked, this, [this] { m_logic.UpdateUI(); });
    connect(m_result, &QTreeWidget::itemDoubleClicked, this,
            &RuleEditorPanel::lvwRuleResult_DblClick);
    connect(m_andOr, &QButtonGroup::idClicked, this, &RuleEditorPanel::optANDOR_Click);
}

QRadioButton *RuleEditorPanel::optANDOR(int index) const
{
    return qobject_cast<QRadioButton *>(m_andOr->button(index));
}

void RuleEditorPanel::setCollections(const ConditionCollectionPtr &conditions,
                                     const ActionCollectionPtr &actions)
{
    m_conditions = conditions;
    m_actions = actions;
    m_logic.setCondition(conditions);
    m_logic.setAction(actions);
    // A null collection, from a script that could not be read, leaves its list disabled so no tick
    // can edit it.
    m_condition->setEnabled(bool(conditions));
    m_action->setEnabled(bool(actions));
    // A new rule's empty collections clear what an earlier rule showed.
    m_logic.PopulateRuleResultList(0);
    m_logic.CheckConditionActionItem();
}

void RuleEditorPanel::lvwCondition_ItemCheck(QTreeWidgetItem *item)
{
    // Ticks made while the window loads, and changes the logic does not take, neither rebuild the
    // description nor count as a change.
    if (m_loading || !m_logic.ChangeCondition(item))
        return;
    m_logic.PopulateRuleResultList(0);
    Q_EMIT changed();
}

void RuleEditorPanel::lvwAction_ItemCheck(QTreeWidgetItem *item)
{
    if (m_loading || !m_logic.ChangeAction(item))
        return;
    m_logic.PopulateRuleResultList(0);
    Q_EMIT changed();
}

// Selects the description line whose stored key matches; an unticked row has no line, so the
// selection stays as it was.
void RuleEditorPanel::selectLine(QTreeWidgetItem *row, const QString &key)
{
    if (!row || row->checkState(0) != Qt::Checked)
        return;
    for (int line = 0; line < m_result->topLevelItemCount(); ++line) {
        QTreeWidgetItem *item = m_result->topLevelItem(line);
        if (item->data(0, modUtility::ListItemKeyRole).toString() == key) {
            m_result->setCurrentItem(item);
            return;
        }
    }
}

void RuleEditorPanel::lvwCondition_Click(QTreeWidgetItem *item)
{
    // Rows are counted from 0 and codes from 1: the third row (index 2) looks up the key of
    // condition code 3.
    selectLine(item, RuleDescription::ConditionKey(m_condition->indexOfTopLevelItem(item) + 1));
}

void RuleEditorPanel::lvwAction_Click(QTreeWidgetItem *item)
{
    selectLine(item, RuleDescription::ActionKey(m_action->indexOfTopLevelItem(item) + 1));
}

void RuleEditorPanel::lvwRuleResult_DblClick()
{
    if (m_result->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *item = m_result->currentItem();
    if (item && item->isSelected()) {
        if (m_result->indexOfTopLevelItem(item) + 1 > m_logic.conditionCount())
            m_logic.EditAction(item);
        else
            m_logic.EditCondition(item);
    }
    // changed is emitted even when no line was selected or edited.
    Q_EMIT changed();
}

void RuleEditorPanel::optANDOR_Click(int index)
{
    // While the logic reports it is updating the controls, an option change is not taken as the
    // user's choice.
    if (m_logic.IsUpDateUI())
        return;
    QTreeWidgetItem *item = m_result->currentItem();
    const int line = item && item->isSelected() ? m_result->indexOfTopLevelItem(item) + 1 : 0;
    if (line > 1 && line <= m_logic.conditionCount()) {
        m_conditions->at(line - 1)->AndOR =
            index == 1 ? QStringLiteral("And") : QStringLiteral("Or");
        m_logic.PopulateRuleResultList(line);
    }
    // changed is emitted even when no condition took the choice.
    Q_EMIT changed();
}
