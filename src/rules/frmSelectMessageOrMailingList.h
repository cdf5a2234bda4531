#pragma once

#include "RuleValueDialog.h"
#include "clsAction.h"

#include <QSharedPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class clsCatalog;

// The target of an action with one: a message draft (with an optional
// attachment) for Reply and the web-form reply, a mailing list for the list
// actions, Forward and the send rules' move. The action's code chooses what
// is offered; its files choose the entry selected first. OK writes File1
// (and Forward's File2) into the caller's action.
class frmSelectMessageOrMailingList : public RuleValueDialog
{
    Q_OBJECT

public:
    explicit frmSelectMessageOrMailingList(QWidget *parent = nullptr);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsActionPtr Action() const { return m_action; }
    // Fills the list for the action's code and shows its values.
    void setAction(const clsActionPtr &action);

    void chkAttachment_Click();
    void cmdBrowse_Click();
    void cmdOK_Click();

private:
    void PopulateCombo();
    void enableAttachment(bool enabled);

    QSharedPointer<clsCatalog> m_catalog;
    clsActionPtr m_action;
    QLabel *lblMessageOrMailingList = nullptr;
    QComboBox *cboFileName = nullptr;
    QCheckBox *chkAttachment = nullptr;
    QLineEdit *txtAttachment = nullptr;
    QPushButton *cmdBrowse = nullptr;
};
