#pragma once

#include <QDialog>
#include <QSharedPointer>

class QLabel;
class QPushButton;
class QTreeWidget;
class clsCatalog;

// "Edit Send Rules": the modal list of the stored send rules, opening one in
// the send rule editor or deleting it. It returns nothing.
class frmEditSendRuleWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmEditSendRuleWizard(QWidget *parent = nullptr);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // Also fills the list; a null catalog is ignored.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);

    void cmdEdit_Click();
    void DeleteRule();

    QLabel *Label1 = nullptr;
    QTreeWidget *lvwSendRule = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PopulationSendRules();

    QSharedPointer<clsCatalog> m_catalog;
};
