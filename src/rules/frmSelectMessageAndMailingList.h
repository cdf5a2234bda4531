#pragma once

#include "RuleValueDialog.h"
#include "clsAction.h"

#include <QSharedPointer>

class QComboBox;
class clsCatalog;

// The two targets of the action that sends a draft to the people of a
// list. OK with both chosen writes the draft's location into File1 and the
// list's into File2.
class frmSelectMessageAndMailingList : public RuleValueDialog
{
    Q_OBJECT

public:
    explicit frmSelectMessageAndMailingList(QWidget *parent = nullptr);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsActionPtr Action() const { return m_action; }
    // Fills both lists, selecting the action's files.
    void setAction(const clsActionPtr &action);

    void cmdOK_Click();

private:
    void PopulateCombo();

    QSharedPointer<clsCatalog> m_catalog;
    clsActionPtr m_action;
    QComboBox *cboMessageTemplate = nullptr;
    QComboBox *cboMailingList = nullptr;
};
