#pragma once

#include "WizardFrame.h"
#include "clsRule.h"

#include <QSharedPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class clsCatalog;

// The auto-reply wizard: the words of the subject, the reply's draft and
// attachment, the accounts and the name of a new message rule that replies
// to every message whose subject holds one of the words. The opener sets
// Catalog and shows it modally; it reports nothing back.
class frmAutoReplyWizard : public WizardDialog
{
    Q_OBJECT

public:
    explicit frmAutoReplyWizard(QWidget *parent = nullptr);
    ~frmAutoReplyWizard() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // Setting none is ignored.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);

    // The step shown, 1 to 4; the rule once stored.
    int step() const { return m_step; }
    clsRulePtr rule() const { return m_rule; }

    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdBrowse_Click();
    void cmdAddAccount_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeConditionPage();
    QWidget *makeActionPage();
    QWidget *makeAccountPage();
    QWidget *makeFinishPage();

    void SetStep(int step);
    void NextStep();
    void BackStep();
    bool ValidInputData();
    void PopulateTamplate();
    bool SaveForm();
    void CloseForm() override;
    void warn(const QString &message, QWidget *focus);
    void enableAttachment(bool enabled);

    QSharedPointer<clsCatalog> m_catalog;
    clsRulePtr m_rule;
    bool m_loaded = false;
    int m_step = 0;

    std::unique_ptr<WizardFrame> m_frame;
    QPlainTextEdit *txtCodition = nullptr;
    QComboBox *cboFileName = nullptr;
    QCheckBox *chkAttachment = nullptr;
    QLineEdit *txtAttachment = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QTreeWidget *lvwAccounts = nullptr;
    QPushButton *cmdAddAccount = nullptr;
    QLineEdit *txtName = nullptr;
};
