#pragma once

#include "clsAccount.h"

#include <QDialog>
#include <QSharedPointer>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsCatalog;

// The retrieve-mail wizard: asks which mail account to receive from and
// whether whole messages or their headers only. The opener sets Catalog,
// shows it modally and reads Cancelled, then Object and Action; the dialog
// hides itself and the opener unloads it.
class frmRetrieveMailWizard : public QDialog
{
    Q_OBJECT

public:
    // Whole messages, or their headers only.
    enum : qint16 { ReceiveMessages = 0, ReceiveHeaders = 3 };

    using Receiver =
        std::function<void(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                           const clsAccountPtr &account, qint16 nAction, bool ruleTest)>;

    explicit frmRetrieveMailWizard(QWidget *parent = nullptr);
    ~frmRetrieveMailWizard() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // Setting none is ignored.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    qint16 Action() const { return m_action; }
    void setAction(qint16 action) { m_action = action; }
    // The chosen account, read afresh; null when it is gone.
    clsAccountPtr Object() const { return m_object; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // Shows the wizard over owner and, unless it was cancelled, receives the
    // chosen account's mail through receive.
    static void Run(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                    const Receiver &receive);

    void PopulateAccounts();
    void cmdReceiveMail_Click(int Index);
    void cmdAddAccount_Click();
    void cmdCancel_Click();

    QTreeWidget *lvwAccounts = nullptr;
    QPushButton *cmdReceiveMail[2] = {};
    QPushButton *cmdAddAccount = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QTreeWidgetItem *addAccountRow(const clsAccount &account);

    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_object;
    qint16 m_action = ReceiveMessages;
    bool m_cancelled = false;
    bool m_loaded = false;
};
