/*
 * Builds a fixed-size dialog that lists the catalog's mail accounts beside two receive buttons,
 * New Account and Cancel. The rows are filled once, on the first show, and each one carries a key
 * made of the account record prefix and the account's id; the receive buttons parse that key back
 * and look the account up again in the catalog. Receive and Cancel only set the result fields and
 * hide the dialog, which ends exec, so Run reads Cancelled, Object and Action before the
 * stack-held dialog is destroyed. Closing the window and QDialog's reject both take the Cancel
 * path.
 */
#include "frmRetrieveMailWizard.h"

#include "DialogParts.h"
#include "ListViewHelpers.h"
#include "LogFiles.h"
#include "NewAccountWizard.h"
#include "RecordList.h"
#include "TextHelpers.h"
#include "UserDialogs.h"
#include "WizardFrame.h"
#include "clsCatalog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

frmRetrieveMailWizard::frmRetrieveMailWizard(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmRetrieveMailWizard"));
    setWindowTitle(QStringLiteral("Retrieve Mail"));

    lvwAccounts = new QTreeWidget(this);
    lvwAccounts->setObjectName(QStringLiteral("lvwAccounts"));
    lvwAccounts->setHeaderLabels({QStringLiteral("Account Name"), QStringLiteral("Email Address")});
    lvwAccounts->setRootIsDecorated(false);
    lvwAccounts->setAllColumnsShowFocus(true);
    lvwAccounts->setColumnWidth(0, 190);
    lvwAccounts->setMinimumSize(420, 220);
    auto *prompt = DialogParts::buddyLabel(
        QStringLiteral("Please select which mail account you want to retrieve email from, and then "
                       "click the 'Retrieve' button:"),
        lvwAccounts, this, "lblPrompt");
    prompt->setWordWrap(true);

    cmdReceiveMail[0] =
        DialogParts::button(QStringLiteral("&Receive Mail"), "cmdReceiveMail_0", this);
    cmdReceiveMail[1] =
        DialogParts::button(QStringLiteral("Receive Header"), "cmdReceiveMail_1", this);
    cmdAddAccount = DialogParts::button(QStringLiteral("&New Account"), "cmdAddAccount", this);
    // New Account is enabled only when a new-account opener is installed at construction time, and
    // the click handler checks the opener again before calling it.
    cmdAddAccount->setEnabled(bool(NewAccountWizard::opener()));
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", this);
    // Button 0 receives whole messages and button 1 headers only; the captured index goes to
    // cmdReceiveMail_Click, which maps it to Action.
    for (int index = 0; index < 2; ++index)
        connect(cmdReceiveMail[index], &QPushButton::clicked, this,
                [this, index] { cmdReceiveMail_Click(index); });
    connect(cmdAddAccount, &QPushButton::clicked, this,
            &frmRetrieveMailWizard::cmdAddAccount_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRetrieveMailWizard::cmdCancel_Click);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdReceiveMail[0]);
    buttons->addWidget(cmdReceiveMail[1]);
    buttons->addStretch();
    buttons->addWidget(cmdAddAccount);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *body = new QGridLayout;
    body->addWidget(prompt, 0, 0, 1, 2);
    body->addWidget(lvwAccounts, 1, 0);
    body->addLayout(buttons, 1, 1);
    body->addWidget(line, 2, 0, 1, 2);
    body->addLayout(DialogParts::buttonRow({cmdCancel}), 3, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const TitleBand band(this, QIcon::fromTheme(QStringLiteral("mail-receive"),
                                                style()->standardIcon(QStyle::SP_ArrowDown))
                                   .pixmap(32, 32));
    band.lblTitle->setText(QStringLiteral("Retrieve Mail"));
    layout->addWidget(band.picTitle);
    auto *inner = new QWidget(this);
    inner->setLayout(body);
    layout->addWidget(inner);
    // SetFixedSize makes the dialog take its layout's size hint, so the window cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(lvwAccounts, cmdReceiveMail[0]);
    setTabOrder(cmdReceiveMail[0], cmdReceiveMail[1]);
    setTabOrder(cmdReceiveMail[1], cmdAddAccount);
    setTabOrder(cmdAddAccount, cmdCancel);
}

frmRetrieveMailWizard::~frmRetrieveMailWizard() = default;

void frmRetrieveMailWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog leaves the current one in place, which is null until a non-null catalog has
    // been set.
    if (catalog)
        m_catalog = catalog;
}

void frmRetrieveMailWizard::Run(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                const Receiver &receive)
{
    // The dialog lives on Run's stack; hide() in the button handlers ends exec, and the results
    // are read before it goes out of scope.
    frmRetrieveMailWizard wizard(owner);
    wizard.setCatalog(catalog);
    wizard.exec();
    // receive is called only for an account that was chosen and still found by the catalog, and
    // always with rule test false.
    if (!wizard.Cancelled() && wizard.Object() && receive)
        receive(owner, catalog, wizard.Object(), wizard.Action(), false);
}

void frmRetrieveMailWizard::showEvent(QShowEvent *event)
{
    // Filling on the first show rather than in the constructor lets the opener set the catalog
    // after construction; later shows keep the rows as they are.
    if (!m_loaded) {
        m_loaded = true;
        PopulateAccounts();
    }
    QDialog::showEvent(event);
}

void frmRetrieveMailWizard::PopulateAccounts()
{
    lvwAccounts->clear();
    // With no catalog or no account list the view stays empty, and pressing Receive then reports
    // that no account exists.
    if (!m_catalog)
        return;
    const auto accounts = m_catalog->GetAccounts(clsAccount::MailAccountType);
    if (!accounts)
        return;
    for (const clsAccountPtr &account : *accounts) {
        // Null entries in the catalog's list are skipped.
        if (account)
            addAccountRow(*account);
    }
}

QTreeWidgetItem *frmRetrieveMailWizard::addAccountRow(const clsAccount &account)
{
    auto *row = new QTreeWidgetItem(lvwAccounts, {account.Name, account.UserEmail});
    // For an account with id 7 the key is the account prefix followed by "7"; GetIDFromKey reads
    // the id back from the same prefix.
    row->setData(0, modUtility::ListItemKeyRole, QString(RecordKeys::Account + QString::number(account.id)));
    return row;
}

void frmRetrieveMailWizard::cmdReceiveMail_Click(int Index)
{
    const QTreeWidgetItem *row = lvwAccounts->currentItem();
    // A row that is current but not selected does not count, so the user is asked to select an
    // account.
    if (row && row->isSelected()) {
        const QString key = row->data(0, modUtility::ListItemKeyRole).toString();
        const std::optional<qint32> id = modUtility::GetIDFromKey(key, RecordKeys::Account);
        // A key that does not parse is only logged: the dialog stays open and the user is shown
        // nothing.
        if (!id) {
            modUtility::WriteErrorLog(
                QStringLiteral("frmRetrieveMailWizard_cmdReceiveMail_Click error: The row '") + key
                + QStringLiteral("' names no account"));
            return;
        }
        // The account is read afresh from the catalog by id; it is null when the record is gone,
        // and Run then receives nothing.
        m_object = m_catalog->GetAllTypeAccount(*id);
        // Index 0 gives ReceiveMessages (0); any other index gives ReceiveHeaders (3).
        m_action = Index == 0 ? ReceiveMessages : ReceiveHeaders;
        m_cancelled = false;
        hide();
        return;
    }
    // An empty list means there is no account to choose, so the message points to New Account;
    // otherwise the user simply has not selected a row.
    const QString text =
        lvwAccounts->topLevelItemCount() == 0
            ? QStringLiteral("Can not find any existing mailing account.\r\nYou can create a new "
                             "account by click \"New\" button")
            : QStringLiteral("Please select which account you want to retrieve mail from.");
    UserDialogs::message(this, QMessageBox::Critical, windowTitle(), text);
}

void frmRetrieveMailWizard::cmdAddAccount_Click()
{
    if (!NewAccountWizard::opener())
        return;
    // The opener returns the new account, or null when the user gave up; the new row is made
    // current and selected, so Receive can be pressed straight away.
    const clsAccountPtr account = NewAccountWizard::opener()(this, m_catalog);
    if (!account)
        return;
    QTreeWidgetItem *row = addAccountRow(*account);
    lvwAccounts->setCurrentItem(row);
    row->setSelected(true);
    lvwAccounts->setFocus();
}

void frmRetrieveMailWizard::cmdCancel_Click()
{
    m_cancelled = true;
    hide();
}

void frmRetrieveMailWizard::reject()
{
    cmdCancel_Click();
}

void frmRetrieveMailWizard::closeEvent(QCloseEvent *event)
{
    // The dialog stays loaded for its opener, which reads Cancelled.
    event->ignore();
    cmdCancel_Click();
}
