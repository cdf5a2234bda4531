/*
 * Declares the account wizard dialog. Its page widgets sit in fraStep at indexes 1 to 6, so slot 0
 * stays empty, and m_iStep records which page is shown. The input boxes are shared through one
 * AccountFields object. The opener's settings are stored in m_catalog, m_startFrame and m_object.
 * The result comes back through m_cancelled, which starts true, so a dialog left without finishing
 * reads as cancelled.
 */
#pragma once

#include "WizardFrame.h"
#include "clsAccount.h"

#include <QDialog>
#include <QSharedPointer>

#include <array>
#include <memory>

// Forward declarations are enough here because the header only holds pointers and references to
// these types.
class AccountFields;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class clsCatalog;
struct AccountCheckFailure;

// The account wizard: creates a mail account or edits one, a group of
// settings a page. The opener sets Catalog and one of Object (edit that
// account), StartFrame 2 (a new account) or StartFrame 1 (choose the account
// on the first page), shows it modally and reads Cancelled and Object.
class frmAccountWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmAccountWizard(QWidget *parent = nullptr);
    ~frmAccountWizard() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    // The value is stored as given, with no range check. If the opener never calls this, it stays
    // at 1.
    void setStartFrame(qint16 page) { m_startFrame = page; }
    clsAccountPtr Object() const { return m_object; }
    void setObject(const clsAccountPtr &account);
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // The page shown, 1 to 6; 0 before the first.
    int step() const { return m_iStep; }

    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    void cmdRule_Click();
    void cmdTestAccount_Click();
    void cmdOpenSubList_Click();
    void lvwAccount_ColumnClick(int column);
    void lvwAccount_DblClick();
    void lvwAccount_Delete();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeAccountPage();
    QWidget *makeDetailsPage();
    QWidget *makeSmtpPage();
    QWidget *makePopPage();
    QWidget *makeRulesPage();
    QWidget *makeFinishPage();

    void SetStep(int page);
    void CloseForm();
    void BackStep();
    void NextStep();
    bool ValidInputData();
    void PopulationAccount();
    void PopulateMail();
    void PopulateRules();
    void SetAccountObject();
    bool SaveForm();
    void startNewAccount();
    void resetPages();
    void applyEnabling();
    void showOptions(QGroupBox *frame, QPushButton *button, bool shown);
    void showFailure(const AccountCheckFailure &failure);
    QString selectedAccountKey() const;

    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_object;
    // Defaults to 1, so an opener that sets nothing starts on the page where an account is chosen.
    qint16 m_startFrame = 1;
    // Starts true and must be set false explicitly, so any closing path that skips that step
    // reports a cancel.
    bool m_cancelled = true;
    int m_iStep = 0;
    QString m_sAccountKey;
    // Set when the wizard works on an account that does not exist yet, as opposed to editing one
    // passed in through setObject.
    bool m_bNewAccount = false;
    bool m_loaded = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    AccountFields *m_fields = nullptr;
    std::unique_ptr<WizardFrame> m_frame;
    std::array<QWidget *, 7> fraStep{}; // pages 1 to 6
    QLabel *lblTitle = nullptr;
    QTreeWidget *lvwAccount = nullptr;
    QGroupBox *fraSMTPOption = nullptr;
    QGroupBox *fraPOPOption = nullptr;
    QPushButton *cmdSMTPMoresetting = nullptr;
    QPushButton *cmdPOPMoreSetting = nullptr;
    QToolButton *cmdOpenSubList = nullptr;
    QCheckBox *chkAttachRules = nullptr;
    QPushButton *cmdRule = nullptr;
    QPushButton *cmdTestAccount = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
};
