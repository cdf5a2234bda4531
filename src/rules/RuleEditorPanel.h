#pragma once

#include "RuleEditorHost.h"
#include "clsRuleInterface.h"

#include <QObject>

class QButtonGroup;

// The host side of clsRuleInterface, as the rule editor and the rule wizard
// both have it: it makes the condition, action and description lists and
// the And/Or options (the window lays them out), passes the user's ticks,
// clicks and double-clicks to the editing logic and tells the window when
// the rule changed.
class RuleEditorPanel : public QObject, public RuleEditorHost
{
    Q_OBJECT

public:
    // The controls become children of window.
    RuleEditorPanel(QWidget *window, const QSharedPointer<clsCatalog> &catalog);

    QTreeWidget *lvwCondition() const override { return m_condition; }
    QTreeWidget *lvwAction() const override { return m_action; }
    QTreeWidget *lvwRuleResult() const override { return m_result; }
    QRadioButton *optANDOR(int index) const override;
    QWidget *window() const override { return m_window; }

    clsRuleInterface &logic() { return m_logic; }

    // Hands the collections to the editing logic, ticks their kinds and
    // shows their description. A list whose script could not be read (a
    // null collection) is disabled.
    void setCollections(const ConditionCollectionPtr &conditions,
                        const ActionCollectionPtr &actions);
    ConditionCollectionPtr conditions() const { return m_conditions; }
    ActionCollectionPtr actions() const { return m_actions; }
    // Both scripts were read.
    bool readable() const { return m_conditions && m_actions; }

    // While set, tick events are not passed on (the window is loading).
    void setLoading(bool loading) { m_loading = loading; }

    void lvwCondition_ItemCheck(QTreeWidgetItem *item);
    void lvwAction_ItemCheck(QTreeWidgetItem *item);
    void lvwCondition_Click(QTreeWidgetItem *item);
    void lvwAction_Click(QTreeWidgetItem *item);
    void lvwRuleResult_DblClick();
    void optANDOR_Click(int index);

Q_SIGNALS:
    // A change the user made to the rule.
    void changed();

private:
    void selectLine(QTreeWidgetItem *row, const QString &key);

    QWidget *m_window;
    clsRuleInterface m_logic;
    ConditionCollectionPtr m_conditions;
    ActionCollectionPtr m_actions;
    QTreeWidget *m_condition = nullptr;
    QTreeWidget *m_action = nullptr;
    QTreeWidget *m_result = nullptr;
    QButtonGroup *m_andOr = nullptr;
    bool m_loading = false;
};
