#pragma once

#include "RuleEditorHost.h"

#include <QSharedPointer>
#include <QString>

#include <optional>

class QTreeWidgetItem;
class clsCatalog;

// The editing logic the rule editor and the rule wizard share. It fills the
// host's condition and action lists with the nine kinds each, turns a tick
// into a condition or action (after its value dialog) and an untick into a
// confirmed removal, builds the description list and keeps the And/Or
// choice of each later condition. It never reads or writes the database.
//
// Ticks the class sets itself are made with the lists' signals blocked, so
// they never come back to ChangeCondition or ChangeAction.
class clsRuleInterface
{
public:
    clsRuleInterface();

    void setCondition(const ConditionCollectionPtr &conditions) { m_conditions = conditions; }
    void setAction(const ActionCollectionPtr &actions) { m_actions = actions; }
    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    void setRuleForm(RuleEditorHost *host) { m_host = host; }
    // True exactly while UpdateUI runs: the options' clicks it causes are
    // not the user's.
    bool IsUpDateUI() const { return m_updating; }
    // The program's windows unless set (a test hands in fakes).
    void setValueDialogs(RuleValueDialogs *dialogs) { m_dialogs = dialogs; }

    void PopulateConditionList();
    void PopulateActionList();
    QString RulesDescription() const;
    // Rebuilds the description and selects line iSelected (from 1; 0 none).
    void PopulateRuleResultList(int iSelected);
    void CheckConditionActionItem();
    // For a row whose tick the user changed: true when a condition or
    // action was added or removed.
    bool ChangeCondition(QTreeWidgetItem *Item);
    bool ChangeAction(QTreeWidgetItem *Item);
    // Reopen the value dialog of a description line (nothing for none).
    void EditCondition(QTreeWidgetItem *oItem);
    void EditAction(QTreeWidgetItem *oItem);
    void UpdateUI();

    int conditionCount() const { return m_conditions ? int(m_conditions->size()) : 0; }

private:
    bool AddCondition(const clsConditionPtr &condition);
    bool RemoveCondition(qint32 code);
    bool AddAction(const clsActionPtr &action);
    bool RemoveAction(qint32 code);
    clsConditionPtr conditionOf(const QString &key) const;
    clsActionPtr actionOf(const QString &key) const;
    bool askCondition(const clsConditionPtr &condition);
    // nullopt when the code has no value dialog.
    std::optional<bool> askAction(const clsActionPtr &action);
    QWidget *owner() const;

    ConditionCollectionPtr m_conditions;
    ActionCollectionPtr m_actions;
    QSharedPointer<clsCatalog> m_catalog;
    RuleEditorHost *m_host = nullptr;
    RuleValueDialogs *m_dialogs = nullptr;
    bool m_updating = false;
};
