#pragma once

#include "clsAccount.h"

#include <QDialog>
#include <QSharedPointer>

class AccountFields;
class QCheckBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class clsCatalog;
struct AccountCheckFailure;

// The account property sheet: every setting of one mail account on four
// tabs. The opener sets Catalog and Object (id 0 for a new account), shows
// it modally and reads Cancelled; after a save Object is the stored account.
// OK and Cancel only hide it.
class frmMailAccount : public QDialog
{
    Q_OBJECT

public:
    explicit frmMailAccount(QWidget *parent = nullptr);
    ~frmMailAccount() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsAccountPtr Object() const { return m_object; }
    void setObject(const clsAccountPtr &account) { m_object = account; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdTestAccount_Click();
    void cmdOpenSubList_Click();
    void lvwRules_DblClick();

    // Escape and the close box ask like Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeGeneralTab();
    QWidget *makeServersTab();
    QWidget *makeRulesTab();
    QWidget *makeAdvancedTab();
    void CloseForm();
    bool ValidForm();
    bool SaveForm();
    void SetAccountObject();
    void applyAuthentication();
    void showFailure(const AccountCheckFailure &failure);
    void finish();

    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_object;
    bool m_cancelled = true;
    bool m_bNewAccount = false;
    bool m_bChanged = false;
    bool m_loaded = false;

    AccountFields *m_fields = nullptr;
    QTabWidget *stbMailAccount = nullptr;
    QCheckBox *chkSameSetting = nullptr;
    QCheckBox *chkSSL = nullptr;
    QPushButton *cmdTestAccount = nullptr;
    QToolButton *cmdOpenSubList = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
