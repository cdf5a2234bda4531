#pragma once

#include "WizardFrame.h"
#include "clsRule.h"

#include <QSharedPointer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RuleEditorPanel;
class clsCatalog;

// The rule wizard: a new message rule, or one chosen from the rule list,
// step by step: the rule (when choosing), its conditions, its actions, its
// name and accounts, and a finish page. The opener sets Catalog and either
// Object (edit that rule) or StartFrame (1 choose, 2 new), shows it modally
// and reads Cancelled and Object.
class frmRuleWizard : public WizardDialog
{
    Q_OBJECT

public:
    explicit frmRuleWizard(QWidget *parent = nullptr);
    ~frmRuleWizard() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // Setting none is ignored.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    void setStartFrame(qint16 startFrame) { m_startFrame = startFrame; }
    // The rule as saved once the wizard closed.
    clsRulePtr Object() const { return m_object; }
    // Edits the rule: the wizard starts at its conditions.
    void setObject(const clsRulePtr &rule);
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // The step shown, 1 to 5.
    int step() const { return m_step; }
    bool isChanged() const { return m_changed; }

    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdAddAccount_Click();
    void lvwRules_Delete();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeRulePage();
    QWidget *makeConditionPage();
    QWidget *makeAccountPage();
    QWidget *makeFinishPage();

    void SetStep(int step);
    void NextStep();
    void BackStep();
    bool ValidInputData();
    void PopulateRules();
    void PopulateObject(const clsRulePtr &rule);
    void startNewRule();
    bool SaveForm();
    void CloseForm() override;
    void warn(const QString &message);
    QString selectedRuleKey() const;
    void applyAttachAccount(bool attach);

    QSharedPointer<clsCatalog> m_catalog;
    clsRulePtr m_object;
    qint16 m_startFrame = 1;
    bool m_cancelled = true;
    bool m_newRule = false;
    bool m_changed = false;
    bool m_loading = false;
    bool m_loaded = false;
    int m_step = 0;
    QString m_ruleKey;

    RuleEditorPanel *m_panel = nullptr;
    std::unique_ptr<WizardFrame> m_frame;
    QTreeWidget *lvwRules = nullptr;
    QGroupBox *fraCondition = nullptr;
    QGroupBox *fraAction = nullptr;
    QLineEdit *txtName = nullptr;
    QCheckBox *chkAttachAccount = nullptr;
    QLabel *lblApplyAccounts = nullptr;
    QTreeWidget *lvwAccounts = nullptr;
    QPushButton *cmdAddAccount = nullptr;
};
