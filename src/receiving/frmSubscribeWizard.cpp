/*
 * Runs a three-page wizard in a WizardFrame: choose a mail account, then the list file and its
 * options, then Finish. The account rows, the window title and the check-box captions are set on
 * the first show and depend on BounceBack, so the opener must set it before showing. Leaving page
 * 1 loads the chosen account's SubscribeSettings into page 2; Finish merges the page's values into
 * those settings and saves them with SaveSubscribeSettings, whose result becomes Object. Finish
 * and a confirmed Cancel both hide the dialog and end the modal loop, so Open can read the results
 * before its stack-held dialog is destroyed.
 */
#include "frmSubscribeWizard.h"

#include "DialogParts.h"
#include "ListViewHelpers.h"
#include "LogFiles.h"
#include "NewAccountWizard.h"
#include "RecordList.h"
#include "ScreenPointer.h"
#include "TextHelpers.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "frmSelectAddress.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel *wrapped(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    return label;
}

QCheckBox *checkBox(const QString &text, const char *name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// The picker is a static function object that callers can replace; an empty one disables
// cmdOpenSubList when the wizard is built and makes the click handler do nothing.
frmSubscribeWizard::ListPicker &frmSubscribeWizard::listPicker()
{
    // Lists and database tables only: Outlook folders cannot be written.
    static ListPicker picker = [](QWidget *owner, const QSharedPointer<clsCatalog> &catalog) {
        return frmSelectAddress::Choose(owner, catalog, true);
    };
    return picker;
}

frmSubscribeWizard::frmSubscribeWizard(QWidget *parent)
    : WizardDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmSubscribeWizard"));
    // The pages are passed in step order; SetStep uses the step number (1 to 3) to index its
    // titles, and index 0 is never shown.
    m_frame = std::make_unique<WizardFrame>(
        this, style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32),
        QList<QWidget *>{makeAccountPage(), makeListPage(), makeFinishPage()}, QSize(540, 340));
    connect(m_frame->cmdCancel, &QPushButton::clicked, this, &frmSubscribeWizard::CloseForm);
    connect(m_frame->cmdBack, &QPushButton::clicked, this, &frmSubscribeWizard::cmdBack_Click);
    connect(m_frame->cmdNext, &QPushButton::clicked, this, &frmSubscribeWizard::cmdNext_Click);
    connect(cmdOpenSubList, &QToolButton::clicked, this, &frmSubscribeWizard::cmdOpenSubList_Click);
    connect(cmdNewAccount, &QPushButton::clicked, this, &frmSubscribeWizard::cmdNewAccount_Click);
    // The first step's Next keeps its caption until a later step sets it.
    m_frame->cmdNext->setProperty("Tag", QString());
}

frmSubscribeWizard::~frmSubscribeWizard() = default;

QWidget *frmSubscribeWizard::makeAccountPage()
{
    auto *page = new QWidget;
    lvwAccount = new QTreeWidget(page);
    lvwAccount->setObjectName(QStringLiteral("lvwAccount"));
    lvwAccount->setHeaderLabels({QStringLiteral("Account Name"), QStringLiteral("Email Address")});
    lvwAccount->setRootIsDecorated(false);
    lvwAccount->setColumnWidth(0, 200);
    cmdNewAccount = DialogParts::button(QStringLiteral("&New Account"), "cmdNewAccount", page);
    // With autoDefault off, Enter on the account page goes to the dialog's default button rather
    // than New Account.
    cmdNewAccount->setAutoDefault(false);
    cmdNewAccount->setEnabled(bool(NewAccountWizard::opener()));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(
        QStringLiteral("Once you create a message rule, you need to attach the rule to an email "
                       "account , so that when you retrieve emails from your mail account, the "
                       "specified message rule will be applied. "),
        "Label2", page));
    auto *lblAccount = wrapped(QStringLiteral("Please select the mail account(s) you want to "
                                              "apply with this message rule:"),
                               "lblAccount", page);
    lblAccount->setBuddy(lvwAccount);
    layout->addWidget(lblAccount);
    layout->addWidget(lvwAccount, 1);
    layout->addWidget(cmdNewAccount, 0, Qt::AlignRight);
    return page;
}

QWidget *frmSubscribeWizard::makeListPage()
{
    auto *page = new QWidget;
    txtSubscribeList = new QLineEdit(page);
    txtSubscribeList->setObjectName(QStringLiteral("txtSubscribeList"));
    TypingLimit::apply(txtSubscribeList, 200);
    cmdOpenSubList = new QToolButton(page);
    cmdOpenSubList->setObjectName(QStringLiteral("cmdOpenSubList"));
    cmdOpenSubList->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdOpenSubList->setAccessibleName(QStringLiteral("Choose the mailing list"));
    cmdOpenSubList->setToolTip(cmdOpenSubList->accessibleName());
    // Enablement is decided once, from whether a picker is set when the wizard is constructed.
    cmdOpenSubList->setEnabled(bool(listPicker()));
    // The caption is left empty here and set by Form_Load according to BounceBack.
    chkDeleteSubscribe = checkBox(QString(), "chkDeleteSubscribe", page);
    chkTwiceOnly = checkBox(QStringLiteral("Only remove a bounced back email address if it has "
                                           "been bounced back twice."),
                            "chkTwiceOnly", page);
    lblMailingList = wrapped(QString(), "lblMailingList", page);
    lblMailingList->setBuddy(txtSubscribeList);
    auto *list = new QHBoxLayout;
    list->addWidget(txtSubscribeList, 1);
    list->addWidget(cmdOpenSubList);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(
        QStringLiteral("This wizard allows you to create a message rule to handle your mailing "
                       "list subscribe or un-subscribe. By default, if the Subject line contains "
                       "the word \"Subscribe\", the program will add sender's email address to "
                       "the mailing list you specified below. If the Subject line contains "
                       "\"Unsubscribe\" or \"Remove\", the program will remove sender's email "
                       "address from the mailing list."),
        "Label1", page));
    layout->addSpacing(12);
    layout->addWidget(lblMailingList);
    layout->addLayout(list);
    layout->addWidget(chkDeleteSubscribe);
    layout->addWidget(chkTwiceOnly);
    layout->addStretch();
    return page;
}

QWidget *frmSubscribeWizard::makeFinishPage()
{
    auto *page = new QWidget;
    chkApplyNow = checkBox(QStringLiteral("Apply this setting now."), "chkApplyNow", page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        wrapped(QStringLiteral("That's all the information the wizard needs to create this rule."),
                "lblFinish", page));
    layout->addWidget(wrapped(QStringLiteral("Click \"Finish\" button, the wizard will save your "
                                             "rule to the database."),
                              "lblFinishDescription", page));
    layout->addSpacing(12);
    layout->addWidget(chkApplyNow);
    layout->addStretch();
    return page;
}

void frmSubscribeWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // Passing a null catalog keeps the current one.
    if (catalog)
        m_catalog = catalog;
}

bool frmSubscribeWizard::ApplyNow() const
{
    return chkApplyNow->isChecked();
}

SubscribeWizardResult
frmSubscribeWizard::Open(QWidget *owner, const QSharedPointer<clsCatalog> &catalog, bool BounceBack)
{
    frmSubscribeWizard wizard(owner);
    wizard.setCatalog(catalog);
    wizard.setBounceBack(BounceBack);
    wizard.exec();
    // ApplyNow is read from its check box even when the wizard was cancelled; callers tell the
    // cases apart by Cancelled.
    return {wizard.Cancelled(), wizard.Object(), wizard.ApplyNow()};
}

void frmSubscribeWizard::showEvent(QShowEvent *event)
{
    // Form_Load sets m_loaded itself, so it runs only once, even when the opener has already
    // called it before showing.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmSubscribeWizard::Form_Load()
{
    ScreenPointer::setHourglass();
    m_loaded = true;
    lvwAccount->clear();
    if (m_catalog) {
        if (const auto accounts = m_catalog->GetAccounts(clsAccount::MailAccountType)) {
            for (const clsAccountPtr &account : *accounts)
                addAccountRow(*account);
        }
    }
    if (m_bounceBack) {
        setWindowTitle(QStringLiteral("Remove Bounced Back Mail Wizard"));
        lblMailingList->setText(QStringLiteral(
            "Specify which Mailing List file you wish to remove the bounced back email from:"));
        chkDeleteSubscribe->setText(QStringLiteral("Delete the message from the mail server after "
                                                   "removing it from the mailing list."));
    } else {
        setWindowTitle(QStringLiteral("Subcribe/Unsubcribe Wizard"));
        lblMailingList->setText(QStringLiteral(
            "Please specify the Mailing List file you want to subscribe or unsubscribe:"));
        chkDeleteSubscribe->setText(
            QStringLiteral("Delete the message from mail server after subscribe or unsubscribe"));
    }
    // The twice-only option applies only to removing bounced-back mail, so it is hidden in
    // subscribe mode.
    chkTwiceOnly->setVisible(m_bounceBack);
    // Each load restarts the wizard at the account page.
    SetStep(1);
    ScreenPointer::setDefault();
}

void frmSubscribeWizard::addAccountRow(const clsAccount &account)
{
    auto *item = new QTreeWidgetItem(lvwAccount, {account.Name, account.UserEmail});
    item->setData(0, modUtility::ListItemKeyRole, QString(RecordKeys::Account + QString::number(account.id)));
}

std::optional<qint32> frmSubscribeWizard::chosenAccountId() const
{
    const QTreeWidgetItem *item = lvwAccount->currentItem();
    // A row that is current but unselected yields no id, and so does a key that GetIDFromKey
    // cannot parse.
    if (!item || !item->isSelected())
        return std::nullopt;
    return modUtility::GetIDFromKey(item->data(0, modUtility::ListItemKeyRole).toString(),
                                    RecordKeys::Account);
}

void frmSubscribeWizard::SetStep(int step)
{
    static const char *const titles[] = {"", "Select Account", "Select Mailing List", "Finish"};
    m_frame->showPage(step, QLatin1String(titles[step]), step > 1);
    // Step 2 shows Next and step 3 shows Finish; step 1 leaves that state alone, and it is already
    // false when the user comes back from step 2.
    if (step == 2)
        m_frame->setFinish(false);
    else if (step == 3)
        m_frame->setFinish(true);
    m_step = step;
}

void frmSubscribeWizard::cmdNext_Click()
{
    if (m_frame->isFinish()) {
        // When the save fails the wizard stays on the Finish page; SaveForm has already shown the
        // failure, except when there is no catalog or no chosen account.
        if (SaveForm()) {
            m_cancelled = false;
            hide();
            QDialog::done(QDialog::Accepted);
        }
        return;
    }
    NextStep();
}

void frmSubscribeWizard::NextStep()
{
    // Only steps 1 and 2 advance, and only after the current page passes validation.
    if (m_step < 1 || m_step > 2 || !ValidInputData())
        return;
    // Page 2 is reloaded each time step 1 is left, so going Back and then Next again replaces any
    // edits with the stored settings.
    if (m_step == 1)
        loadAccount();
    SetStep(m_step + 1);
}

void frmSubscribeWizard::loadAccount()
{
    const std::optional<qint32> id = chosenAccountId();
    // With no catalog, no chosen id or no such account, page 2 keeps whatever it held before.
    const clsAccountPtr account = m_catalog && id ? m_catalog->GetAllTypeAccount(*id) : nullptr;
    if (!account)
        return;
    // The text shown comes from shownList and can differ from the stored list; SaveForm maps the
    // edited text back through listFor on these same settings.
    m_loadedSettings = SubscribeSettings::Of(*account);
    txtSubscribeList->setText(m_loadedSettings.shownList());
    chkDeleteSubscribe->setChecked(m_loadedSettings.deleteRequests);
    if (m_bounceBack)
        chkTwiceOnly->setChecked(m_loadedSettings.twiceOnly);
}

bool frmSubscribeWizard::ValidInputData()
{
    if (m_step == 1 && !chosenAccountId()) {
        // Rows that exist but are not selected only need a selection (a warning); an empty list
        // means an account has to be created first (an error).
        if (lvwAccount->topLevelItemCount() > 0) {
            UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                                 QStringLiteral("Please select a mail account"));
        } else {
            UserDialogs::message(this, QMessageBox::Critical, windowTitle(),
                                 QStringLiteral("Can not find any mail account.\r\nYou can create "
                                                "a new mail account by click the \"New Account\" "
                                                "button"));
        }
        return false;
    }
    // An empty list prompts the user: Yes returns to the field, while No lets the wizard continue
    // with no list file.
    if (m_step == 2 && txtSubscribeList->text().isEmpty()) {
        const auto answer = UserDialogs::message(
            this, QMessageBox::Information, windowTitle(),
            QStringLiteral("Do you want to attach a mailing list file to this mail account?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            txtSubscribeList->setFocus();
            return false;
        }
    }
    return true;
}

bool frmSubscribeWizard::SaveForm()
{
    const std::optional<qint32> id = chosenAccountId();
    if (!m_catalog || !id)
        return false;
    // Starting from the loaded settings keeps every field this page does not show.
    SubscribeSettings settings = m_loadedSettings;
    settings.subscribeList = m_loadedSettings.listFor(txtSubscribeList->text());
    settings.deleteRequests = chkDeleteSubscribe->isChecked();
    settings.twiceOnly = chkTwiceOnly->isChecked();
    QString failure;
    ScreenPointer::setHourglass();
    // A null result means the save failed, and failure then holds the text that is logged and
    // shown.
    m_object = SaveSubscribeSettings(*m_catalog, *id, settings, m_bounceBack, failure);
    ScreenPointer::setDefault();
    if (m_object)
        return true;
    modUtility::WriteErrorLog(QStringLiteral("frmSubscribeWizard_SaveForm error: ") + failure);
    UserDialogs::message(this, QMessageBox::Critical, windowTitle(), failure);
    return false;
}

void frmSubscribeWizard::cmdBack_Click()
{
    // Back on the first step does nothing.
    if (m_step >= 2)
        SetStep(m_step - 1);
}

void frmSubscribeWizard::CloseForm()
{
    // When ConfirmCancel returns false the wizard stays open on its current step.
    if (!WizardFrame::ConfirmCancel(this))
        return;
    m_cancelled = true;
    hide();
    QDialog::done(QDialog::Rejected);
}

void frmSubscribeWizard::cmdOpenSubList_Click()
{
    if (!listPicker())
        return;
    // The chosen location is trimmed; cancelling the picker leaves the field as it was.
    if (const std::optional<QString> location = listPicker()(this, m_catalog))
        txtSubscribeList->setText(location->trimmed());
}

void frmSubscribeWizard::cmdNewAccount_Click()
{
    if (!NewAccountWizard::opener())
        return;
    const clsAccountPtr account = NewAccountWizard::opener()(this, m_catalog);
    if (!account)
        return;
    addAccountRow(*account);
    // addAccountRow appends, so the new account's row is the last top-level item.
    QTreeWidgetItem *row = lvwAccount->topLevelItem(lvwAccount->topLevelItemCount() - 1);
    lvwAccount->setCurrentItem(row);
    row->setSelected(true);
}
