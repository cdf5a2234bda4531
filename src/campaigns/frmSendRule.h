#pragma once

#include "SendRuleForm.h"
#include "clsRule.h"

#include <QDialog>
#include <QSharedPointer>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class clsCatalog;

// "Send Rules": the modal editor of one send rule. The caller sets Catalog
// and Object (a new rule of rlType 1 with id 0, or a stored one), shows it,
// reads Cancelled and the rule's id and Name, and deletes it. OK stores the
// rule; Cancel and Esc ask whether to store it first; the close box stores
// nothing.
class frmSendRule : public QDialog
{
    Q_OBJECT

public:
    explicit frmSendRule(QWidget *parent = nullptr);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsRulePtr Object() const { return m_rule; }
    // Shows the rule's name, days and actions.
    void setObject(const clsRulePtr &rule);
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // Shows the editor modally over owner on rule; true when it was stored.
    static bool Edit(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                     const clsRulePtr &rule);

    void cmdOK_Click();
    void cmdCancel_Click();
    // Esc: as Cancel.
    void reject() override;

    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblCondition_1 = nullptr;
    QLabel *lblCondition_0 = nullptr;
    QLineEdit *txtDays = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lblAction = nullptr;
    QListWidget *lvwAction = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void lvwAction_ItemCheck(QListWidgetItem *item);
    void ShowRows();
    SendRuleForm::Rows TickedRows() const;
    bool SaveForm();

    QSharedPointer<clsCatalog> m_catalog;
    clsRulePtr m_rule;
    bool m_isNew = true;
    bool m_cancelled = true;
    bool m_showing = false; // rows ticked by the window, not the user
    QString m_target;
};
