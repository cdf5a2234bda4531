#pragma once

#include "SubscribeSettings.h"
#include "WindowFactory.h"
#include "WizardFrame.h"

#include <QSharedPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class clsCatalog;

// The subscribe wizard: for one mail account, the list that subscribe and
// unsubscribe requests keep up to date (BounceBack false), or the list that
// returned mail removes its addresses from (BounceBack true). The opener
// sets Catalog and BounceBack, shows it modally and reads Cancelled,
// chkApplyNow and Object. It writes to the catalog only at Finish.
class frmSubscribeWizard : public WizardDialog
{
    Q_OBJECT

public:
    // The list picker of cmdOpenSubList (frmSelectAddress without Outlook
    // folders): the chosen location, nothing when the user cancelled.
    using ListPicker = std::function<std::optional<QString>(
        QWidget *owner, const QSharedPointer<clsCatalog> &catalog)>;
    static ListPicker &listPicker();

    explicit frmSubscribeWizard(QWidget *parent = nullptr);
    ~frmSubscribeWizard() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // Setting none is ignored.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    bool BounceBack() const { return m_bounceBack; }
    void setBounceBack(bool bounceBack) { m_bounceBack = bounceBack; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    clsAccountPtr Object() const { return m_object; }
    bool ApplyNow() const;

    int step() const { return m_step; }

    // Shows the wizard modally over owner and unloads it.
    static SubscribeWizardResult Open(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                      bool BounceBack);

    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdOpenSubList_Click();
    void cmdNewAccount_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void CloseForm() override;

private:
    QWidget *makeAccountPage();
    QWidget *makeListPage();
    QWidget *makeFinishPage();

    void SetStep(int step);
    void NextStep();
    bool ValidInputData();
    void loadAccount();
    bool SaveForm();
    std::optional<qint32> chosenAccountId() const;
    void addAccountRow(const clsAccount &account);

    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_object;
    bool m_bounceBack = false;
    bool m_cancelled = false;
    bool m_loaded = false;
    int m_step = 0;
    // What step 2 was filled from, so a masked list left unedited is kept.
    SubscribeSettings m_loadedSettings;

    std::unique_ptr<WizardFrame> m_frame;
    QTreeWidget *lvwAccount = nullptr;
    QPushButton *cmdNewAccount = nullptr;
    QLabel *lblMailingList = nullptr;
    QLineEdit *txtSubscribeList = nullptr;
    QToolButton *cmdOpenSubList = nullptr;
    QCheckBox *chkDeleteSubscribe = nullptr;
    QCheckBox *chkTwiceOnly = nullptr;
    QCheckBox *chkApplyNow = nullptr;
};
