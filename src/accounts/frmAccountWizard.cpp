/*
 * Runs a six-page modal wizard. It either picks an existing account on page 1, or starts on page 2
 * with a given or new account, and then goes through details, SMTP, POP3, rules and a finish page.
 * All input boxes belong to one AccountFields object whose widgets are spread over the pages.
 * AccountForm checks each page before Next moves on, and Finish writes the boxes into the account
 * and saves it through the catalog. m_startFrame, m_iStep, m_object and m_bNewAccount carry the
 * state between steps; the caller reads Cancelled() and Object() after exec().
 */
#include "frmAccountWizard.h"

#include "AccountFields.h"
#include "AccountForm.h"
#include "AccountWindowHooks.h"
#include "ListRowDelete.h"
#include "NumericText.h"
#include "ScreenPointer.h"
#include "TextHelpers.h"
#include "UserDialogs.h"
#include "WizardFrame.h"
#include "clsCatalog.h"
#include "frmAccountTest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The start of the key kept on each account row, with the account id after it; for example account
// 12 gives "Account_ID=12". NextStep and the delete handler read the id back using this same
// prefix.
const QString kAccountKeyPrefix = QStringLiteral("Account_ID=");
// The item data role under which a row's key is kept in column 0 of the account list.
constexpr int kKeyRole = Qt::UserRole;

QLabel *wrapped(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// Reparents every given widget onto parent with a fold over the comma operator. The widgets stay
// the same objects that AccountFields reads through state().
template<typename... Widgets> void moveTo(QWidget *parent, Widgets *...widgets)
{
    (widgets->setParent(parent), ...);
}

} // namespace

frmAccountWizard::frmAccountWizard(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Account Wizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    m_fields = new AccountFields(this);
    // fraStep[0] is left unused so that an index equals its step number; the frame gets pages 1 to
    // 6 in that order.
    fraStep[1] = makeAccountPage();
    fraStep[2] = makeDetailsPage();
    fraStep[3] = makeSmtpPage();
    fraStep[4] = makePopPage();
    fraStep[5] = makeRulesPage();
    fraStep[6] = makeFinishPage();
    m_frame = std::make_unique<WizardFrame>(
        this, style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32),
        QList<QWidget *>{fraStep.begin() + 1, fraStep.end()}, QSize(500, 320));
    lblTitle = m_frame->lblTitle;
    cmdCancel = m_frame->cmdCancel;
    cmdBack = m_frame->cmdBack;
    cmdNext = m_frame->cmdNext;
    connect(cmdCancel, &QPushButton::clicked, this, &frmAccountWizard::cmdCancel_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmAccountWizard::cmdBack_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmAccountWizard::cmdNext_Click);

    // The connections below must come after the page builders, because chkAttachRules, cmdRule,
    // the More Settings buttons and lvwAccount exist only once their pages are made.
    m_fields->limitTyping(true);

    // A change from code has the same effect as the user's.
    connect(m_fields->chkAuthentication, &QCheckBox::toggled, this, [this](bool ticked) {
        m_fields->txtAuthUserName->setEnabled(ticked);
        m_fields->txtAuthPassword->setEnabled(ticked);
    });
    // The send-group box is enabled only while the idle-time text passes NumericText::IsNumeric.
    connect(m_fields->txtTimeIdle, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_fields->txtSendGroup->setEnabled(NumericText::IsNumeric(text));
    });
    connect(m_fields->chkCheckMail, &QCheckBox::toggled, m_fields->txtMinutes,
            &QWidget::setEnabled);
    connect(chkAttachRules, &QCheckBox::toggled, this, [this](bool ticked) {
        m_fields->lvwRules->setEnabled(ticked);
        // Adding a rule also needs the EditRule hook. While the hook is unset, the button stays
        // disabled even with the box ticked.
        cmdRule->setEnabled(ticked && AccountWindowHooks::instance().EditRule);
    });
    // More Settings only unfolds. The button then greys out, so a frame folds away again only
    // through resetPages or PopulateMail.
    connect(cmdSMTPMoresetting, &QPushButton::clicked, this,
            [this] { showOptions(fraSMTPOption, cmdSMTPMoresetting, true); });
    connect(cmdPOPMoreSetting, &QPushButton::clicked, this,
            [this] { showOptions(fraPOPOption, cmdPOPMoreSetting, true); });
    connect(cmdOpenSubList, &QToolButton::clicked, this, &frmAccountWizard::cmdOpenSubList_Click);
    connect(cmdRule, &QPushButton::clicked, this, &frmAccountWizard::cmdRule_Click);
    connect(cmdTestAccount, &QPushButton::clicked, this, &frmAccountWizard::cmdTestAccount_Click);
    connect(lvwAccount->header(), &QHeaderView::sectionClicked, this,
            &frmAccountWizard::lvwAccount_ColumnClick);
    connect(lvwAccount, &QTreeWidget::itemDoubleClicked, this,
            &frmAccountWizard::lvwAccount_DblClick);
    // Lets eventFilter see key releases on the account list, so that Delete removes the selected
    // account.
    lvwAccount->installEventFilter(this);
    // The subscribe-list picker works only while the SelectSubscribeList hook is set.
    cmdOpenSubList->setEnabled(bool(AccountWindowHooks::instance().SelectSubscribeList));
    // Runs last because it touches widgets from every page builder.
    resetPages();
}

frmAccountWizard::~frmAccountWizard() = default;

void frmAccountWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog keeps the previous one. With no catalog at all, the account list stays empty
    // and page checks and saving refuse.
    if (catalog)
        m_catalog = catalog;
}

// Editing a given account always starts on page 2, with the account list out of reach.
// m_bNewAccount stays false, so the page checks and saving use the account's own id.
void frmAccountWizard::setObject(const clsAccountPtr &account)
{
    m_object = account;
    m_startFrame = 2;
}

QWidget *frmAccountWizard::makeAccountPage()
{
    auto *page = new QWidget;
    lvwAccount = new QTreeWidget(page);
    lvwAccount->setObjectName(QStringLiteral("lvwAccount"));
    lvwAccount->setHeaderLabels({QStringLiteral("Mail Account Name"),
                                 QStringLiteral("Eamil Address"), QStringLiteral("POP Server")});
    lvwAccount->setRootIsDecorated(false);
    lvwAccount->header()->setSectionsClickable(true);
    lvwAccount->setColumnWidth(0, 160);
    lvwAccount->setColumnWidth(1, 170);
    auto *layout = new QVBoxLayout(page);
    auto *label =
        wrapped(QStringLiteral("Select a mail account you want to edit and click 'Next' button:"),
                page, "Label14");
    label->setBuddy(lvwAccount);
    layout->addWidget(label);
    layout->addWidget(lvwAccount);
    return page;
}

QWidget *frmAccountWizard::makeDetailsPage()
{
    auto *page = new QWidget;
    AccountFields &f = *m_fields;
    // The shared boxes of AccountFields are reparented onto this page. The values typed here are
    // therefore the ones state() collects on every later step.
    moveTo(page, f.txtName, f.txtUserName, f.txtUserOrganization, f.txtUserEmail, f.txtReplyEmail);
    auto *form = new QFormLayout;
    form->addRow(AccountFields::label(QStringLiteral("Mail Account Name"), f.txtName), f.txtName);
    auto *user = AccountFields::heading(QStringLiteral("User Information"), page);
    user->setObjectName(QStringLiteral("lblUserInfor"));
    form->addRow(user);
    form->addRow(AccountFields::label(QStringLiteral("Name:"), f.txtUserName), f.txtUserName);
    form->addRow(AccountFields::label(QStringLiteral("Organization:"), f.txtUserOrganization),
                 f.txtUserOrganization);
    form->addRow(AccountFields::label(QStringLiteral("Email address:"), f.txtUserEmail),
                 f.txtUserEmail);
    form->addRow(AccountFields::label(QStringLiteral("Reply address:"), f.txtReplyEmail),
                 f.txtReplyEmail);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(
        QStringLiteral("Account profile contains all the information about yourself such as your "
                       "SMTP and POP mail server, your name, your return email address and other "
                       "settings. You can create multiple mail accounts with different mail "
                       "server or contact details. You can also attach Message Rules with your "
                       "Mail Account to process message automatically."),
        page, "Label12"));
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *frmAccountWizard::makeSmtpPage()
{
    auto *page = new QWidget;
    AccountFields &f = *m_fields;
    auto *server = new QGroupBox(QStringLiteral("Outgoing Mail Server Information"), page);
    server->setObjectName(QStringLiteral("fraSMTPServer"));
    // The same reparenting applies to each page, so no page holds copies of the fields.
    moveTo(server, f.txtSMTPServer, f.txtSMTPPort);
    f.txtSMTPPort->setMaximumWidth(60);
    cmdSMTPMoresetting = new QPushButton(QStringLiteral("More Settings"), server);
    cmdSMTPMoresetting->setObjectName(QStringLiteral("cmdSMTPMoresetting"));
    auto *serverLayout = new QVBoxLayout(server);
    serverLayout->addLayout(AccountFields::row(
        {AccountFields::label(QStringLiteral("SMTP Server:"), f.txtSMTPServer), f.txtSMTPServer,
         AccountFields::label(QStringLiteral("Port:"), f.txtSMTPPort), f.txtSMTPPort,
         cmdSMTPMoresetting}));
    f.txtSMTPServer->setMinimumWidth(180);

    fraSMTPOption = new QGroupBox(QStringLiteral("More Options"), page);
    fraSMTPOption->setObjectName(QStringLiteral("fraSMTPOption"));
    // These options sit in a frame that is folded away until More Settings is clicked or
    // PopulateMail finds a value set in it.
    moveTo(fraSMTPOption, f.chkAuthentication, f.txtAuthUserName, f.txtAuthPassword, f.txtTimeIdle,
           f.txtSendGroup, f.txtTimeOut);
    f.chkAuthentication->setText(QStringLiteral("My outgoing mail server requires authentication"));
    for (QLineEdit *number : {f.txtTimeIdle, f.txtSendGroup, f.txtTimeOut})
        number->setMaximumWidth(60);
    auto *options = new QVBoxLayout(fraSMTPOption);
    options->addWidget(f.chkAuthentication);
    options->addLayout(AccountFields::row(
        {AccountFields::label(QStringLiteral("User name"), f.txtAuthUserName), f.txtAuthUserName,
         AccountFields::label(QStringLiteral("Password"), f.txtAuthPassword), f.txtAuthPassword}));
    options->addLayout(AccountFields::row(
        {AccountFields::label(QStringLiteral("Idle for "), f.txtTimeIdle), f.txtTimeIdle,
         AccountFields::label(QStringLiteral("seconds after sending "), f.txtSendGroup),
         f.txtSendGroup, new QLabel(QStringLiteral("messages before continue"), fraSMTPOption)}));
    options->addLayout(
        AccountFields::row({AccountFields::label(QStringLiteral("Server timeouts:"), f.txtTimeOut),
                            f.txtTimeOut, new QLabel(QStringLiteral("seconds"), fraSMTPOption)}));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(server);
    layout->addWidget(fraSMTPOption);
    layout->addStretch();
    return page;
}

QWidget *frmAccountWizard::makePopPage()
{
    auto *page = new QWidget;
    AccountFields &f = *m_fields;
    auto *server = new QGroupBox(QStringLiteral("Incoming Mail Server Information"), page);
    server->setObjectName(QStringLiteral("fraPopServer"));
    moveTo(server, f.txtPOPServer, f.txtPOPPort, f.txtPOPUserName, f.txtPOPPassword);
    f.txtPOPPort->setMaximumWidth(60);
    cmdPOPMoreSetting = new QPushButton(QStringLiteral("More Settings"), server);
    cmdPOPMoreSetting->setObjectName(QStringLiteral("cmdPOPMoreSetting"));
    auto *grid = new QGridLayout(server);
    grid->addWidget(AccountFields::label(QStringLiteral("POP3 Mail Server:"), f.txtPOPServer), 0,
                    0);
    grid->addWidget(f.txtPOPServer, 0, 1);
    grid->addWidget(AccountFields::label(QStringLiteral("Port:"), f.txtPOPPort), 0, 2);
    grid->addWidget(f.txtPOPPort, 0, 3);
    grid->addWidget(AccountFields::label(QStringLiteral("User name:"), f.txtPOPUserName), 1, 0);
    grid->addWidget(f.txtPOPUserName, 1, 1);
    grid->addWidget(AccountFields::label(QStringLiteral("Password:"), f.txtPOPPassword), 2, 0);
    grid->addWidget(f.txtPOPPassword, 2, 1);
    grid->addWidget(cmdPOPMoreSetting, 2, 2, 1, 2);

    fraPOPOption = new QGroupBox(QStringLiteral("More Options"), page);
    fraPOPOption->setObjectName(QStringLiteral("fraPOPOption"));
    // The POP options move into their own foldable frame, in the same way as the SMTP options.
    moveTo(fraPOPOption, f.chkCheckMail, f.txtMinutes, f.txtGetNumberMsg, f.txtSubscribeList,
           f.chkDeleteSubscribe, f.chkTwiceOnly);
    for (QLineEdit *number : {f.txtMinutes, f.txtGetNumberMsg})
        number->setMaximumWidth(60);
    cmdOpenSubList = new QToolButton(fraPOPOption);
    cmdOpenSubList->setObjectName(QStringLiteral("cmdOpenSubList"));
    cmdOpenSubList->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto *subscribeLabel = AccountFields::label(
        QStringLiteral("Attached a Mailing List file for this  account to be used for subscribe "
                       "or unsubscribe:"),
        f.txtSubscribeList);
    subscribeLabel->setWordWrap(true);
    auto *subscribe = new QHBoxLayout;
    subscribe->addWidget(f.txtSubscribeList);
    subscribe->addWidget(cmdOpenSubList);
    auto *options = new QVBoxLayout(fraPOPOption);
    options->addLayout(
        AccountFields::row({f.chkCheckMail, f.txtMinutes,
                            AccountFields::label(QStringLiteral("minutes"), f.txtMinutes)}));
    options->addLayout(AccountFields::row(
        {AccountFields::label(QStringLiteral("Get"), f.txtGetNumberMsg), f.txtGetNumberMsg,
         new QLabel(QStringLiteral("messages at a time"), fraPOPOption)}));
    options->addWidget(subscribeLabel);
    options->addLayout(subscribe);
    options->addWidget(f.chkDeleteSubscribe);
    options->addWidget(f.chkTwiceOnly);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(server);
    layout->addWidget(fraPOPOption);
    layout->addStretch();
    return page;
}

QWidget *frmAccountWizard::makeRulesPage()
{
    auto *page = new QWidget;
    // The rule list also belongs to AccountFields, so showRules and rules() work on the widget
    // placed here.
    m_fields->lvwRules->setParent(page);
    chkAttachRules = new QCheckBox(QStringLiteral("Processing your incoming emails automatically "
                                                  "using Message Rules on this account."),
                                   page);
    chkAttachRules->setObjectName(QStringLiteral("chkAttachRules"));
    auto *rules = wrapped(QStringLiteral(" Please select the Message Rule you want to attach to "
                                         "your mail account or click \"Add Rule\" button to create "
                                         "a new Message Rule."),
                          page, "lblRules");
    rules->setBuddy(m_fields->lvwRules);
    cmdRule = new QPushButton(QStringLiteral("Add Rule"), page);
    cmdRule->setObjectName(QStringLiteral("cmdRule"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(chkAttachRules);
    layout->addWidget(rules);
    layout->addWidget(m_fields->lvwRules);
    layout->addWidget(cmdRule, 0, Qt::AlignRight);
    return page;
}

QWidget *frmAccountWizard::makeFinishPage()
{
    auto *page = new QWidget;
    auto *testing = AccountFields::heading(QStringLiteral("Test settings"), page);
    testing->setObjectName(QStringLiteral("lblTesting"));
    cmdTestAccount = new QPushButton(QStringLiteral("Test account settings"), page);
    cmdTestAccount->setObjectName(QStringLiteral("cmdTestAccount"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrapped(
        QStringLiteral("That's all the information the wizard needs to create your mail account."),
        page, "lblFinish"));
    layout->addSpacing(12);
    layout->addWidget(testing);
    layout->addWidget(wrapped(QStringLiteral("After filling out the information, we recommend you "
                                             "test account by clicking the button below. "
                                             "(Requires network connection)."),
                              page, "lblTestDesc"));
    layout->addWidget(cmdTestAccount, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(wrapped(
        QStringLiteral("Click the \"Finish\" button, the wizard will save your mail account."),
        page, "lblOpenMailingListForm"));
    layout->addStretch();
    return page;
}

void frmAccountWizard::showEvent(QShowEvent *event)
{
    // Form_Load runs only once, before the base class shows the window, so the right page is
    // already set up when the window appears.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

// Picks the first page from m_startFrame. Any value other than 2 becomes 1 and lists the accounts
// to choose from. A value of 2 with no object starts a blank account, and 2 with an object loads
// that account. For example, AccountWizard without an account and with startFrame 2 opens a blank
// account on page 2.
void frmAccountWizard::Form_Load()
{
    ScreenPointer::setHourglass();
    m_loaded = true;
    if (m_startFrame != 2) {
        m_startFrame = 1;
        PopulationAccount();
    } else if (!m_object) {
        startNewAccount();
    } else {
        PopulateMail();
    }
    SetStep(m_startFrame);
    ScreenPointer::setDefault();
}

void frmAccountWizard::startNewAccount()
{
    // Marks the account as new so that page checks pass id 0 and the save treats it as new. The
    // rule list is filled for an account with no rules of its own.
    m_bNewAccount = true;
    m_object = clsAccountPtr::create();
    PopulateRules();
}

// Returns every page to an empty form with both option frames folded and rules unattached. It is
// called at construction and when page 1 switches to a new account, so no values from an earlier
// choice remain.
void frmAccountWizard::resetPages()
{
    m_fields->show(AccountFormState());
    // The enabling is set directly here rather than left to the toggle handlers.
    m_fields->txtAuthUserName->setEnabled(true);
    m_fields->txtAuthPassword->setEnabled(true);
    m_fields->txtSendGroup->setEnabled(false);
    m_fields->txtMinutes->setEnabled(false);
    chkAttachRules->setChecked(false);
    m_fields->lvwRules->setEnabled(false);
    cmdRule->setEnabled(false);
    showOptions(fraSMTPOption, cmdSMTPMoresetting, false);
    showOptions(fraPOPOption, cmdPOPMoreSetting, false);
}

// The More Settings button is disabled while its frame is shown and enabled while the frame is
// folded.
void frmAccountWizard::showOptions(QGroupBox *frame, QPushButton *button, bool shown)
{
    frame->setVisible(shown);
    button->setEnabled(!shown);
}

// Shows a page and records it as the current step. The title table is indexed by page number, so
// page must be between 1 and 6.
void frmAccountWizard::SetStep(int page)
{
    static const char *const titles[] = {
        "", "Select Account", "Enter Account Details", "SMTP", "POP3", "Select Rules", "Finish"};
    // Back is disabled on page 1. On page 2 it is enabled only when the wizard began on page 1, so
    // a wizard started on page 2 cannot go back to the account list.
    m_frame->showPage(page, QLatin1String(titles[page]),
                      page == 1   ? false
                      : page == 2 ? m_startFrame != 2
                                  : true);
    // Page 6 sets the frame's finish flag and page 5 clears it, so stepping back from the last
    // page undoes it.
    if (page == 5)
        m_frame->setFinish(false);
    else if (page == 6)
        m_frame->setFinish(true);
    // When the wizard starts on page 2, step numbers are shifted down by one. For example, page 4
    // reads "Step 3" when editing and "Step 4" when choosing.
    setWindowTitle(QStringLiteral("Account Wizard - Step ")
                   + QString::number(m_startFrame == 2 ? page - 1 : page));
    m_iStep = page;
}

void frmAccountWizard::cmdNext_Click()
{
    // Next moves forward on pages 1 to 5. On page 6 it acts as Finish: it saves and closes with
    // Accepted, and a failed save leaves the wizard open.
    if (m_iStep != 6) {
        NextStep();
        return;
    }
    if (!SaveForm())
        return;
    m_cancelled = false;
    QDialog::done(QDialog::Accepted);
}

void frmAccountWizard::cmdBack_Click()
{
    BackStep();
}

void frmAccountWizard::BackStep()
{
    // Going back never goes below the page the wizard started on. For example, with a start of 2,
    // Back on page 2 does nothing.
    if (m_startFrame >= m_iStep)
        return;
    SetStep(m_iStep - 1);
}

void frmAccountWizard::NextStep()
{
    // Only pages 1 to 5 have a next page; page 6 is handled by cmdNext_Click.
    if (m_iStep < 1 || m_iStep > 5)
        return;
    // choosing is taken before validation. ValidInputData may set m_startFrame to 2 after the user
    // agrees to make a new account; in that case the key lookup below is skipped and the wizard
    // moves on to page 2 with the blank account.
    const bool choosing = m_iStep == 1 && m_startFrame == 1;
    if (!ValidInputData())
        return;
    // The first page's question may have switched to a new account.
    if (choosing && m_startFrame == 1) {
        const QString key = selectedAccountKey();
        // An account is loaded only when the selection differs from the one already loaded. Going
        // back to page 1 and forward again on the same row therefore keeps the edits made on later
        // pages.
        if (m_sAccountKey.isEmpty() || key != m_sAccountKey) {
            m_sAccountKey = key;
            const std::optional<qint32> id = modUtility::GetIDFromKey(key, kAccountKeyPrefix);
            m_object = id && m_catalog ? m_catalog->GetAllTypeAccount(*id) : nullptr;
            // An id that does not parse, or an account that the catalog no longer returns, leaves
            // the wizard on page 1 with no key remembered.
            if (!m_object) {
                m_sAccountKey.clear();
                return;
            }
            PopulateMail();
        }
    }
    SetStep(m_iStep + 1);
}

QString frmAccountWizard::selectedAccountKey() const
{
    // A row counts only if it is both current and selected; otherwise the key is empty.
    const QTreeWidgetItem *item = lvwAccount->currentItem();
    return item && item->isSelected() ? item->data(0, kKeyRole).toString() : QString();
}

bool frmAccountWizard::ValidInputData()
{
    // Page 1 passes when a row is selected. If rows exist but none is selected, it warns. If the
    // list is empty, it offers to create a new account instead.
    if (m_iStep == 1) {
        if (!selectedAccountKey().isEmpty())
            return true;
        if (lvwAccount->topLevelItemCount() > 0) {
            UserDialogs::message(
                this, QMessageBox::Warning, windowTitle(),
                QStringLiteral("Please select a mail account from the list and try again."));
            return false;
        }
        const auto answer = UserDialogs::message(
            this, QMessageBox::Question, windowTitle(),
            QStringLiteral("You did not set up any mail account yet. Do you want to set up a new "
                           "mail account?"),
            QMessageBox::Yes | QMessageBox::No);
        // Yes turns the wizard into new-account mode starting on page 2 and passes the check, so
        // NextStep moves straight to the blank details page.
        if (answer == QMessageBox::Yes) {
            m_startFrame = 2;
            resetPages();
            startNewAccount();
            return true;
        }
        UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                             QStringLiteral("There is no mail account to be edited. Please create "
                                            "a mail account with 'Create New Mail Account' tool."));
        return false;
    }
    // Without a catalog, pages 2 to 5 fail without a message.
    if (!m_catalog)
        return false;
    // Each page is checked on the collected box values, with id 0 for a new account and otherwise
    // the edited account's id.
    const std::optional<AccountCheckFailure> failure = AccountForm::ValidWizardPage(
        m_iStep, m_fields->state(), *m_catalog, m_bNewAccount ? 0 : m_object->id);
    if (!failure)
        return true;
    showFailure(*failure);
    return false;
}

// Warns with the check's message and then focuses the refused box, found by the object name the
// check returns. If no widget has that name, only the warning is shown.
void frmAccountWizard::showFailure(const AccountCheckFailure &failure)
{
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), failure.message);
    auto *box = findChild<QWidget *>(failure.control);
    if (!box)
        return;
    // A refused box in a folded-away frame is shown, or it could not be
    // corrected.
    if (fraSMTPOption->isAncestorOf(box))
        showOptions(fraSMTPOption, cmdSMTPMoresetting, true);
    if (fraPOPOption->isAncestorOf(box))
        showOptions(fraPOPOption, cmdPOPMoreSetting, true);
    box->setFocus();
}

// Lists each account from the catalog as name, email and POP server. A missing catalog or
// collection leaves the list empty, so page 1 leads to the new-account question.
void frmAccountWizard::PopulationAccount()
{
    lvwAccount->clear();
    if (!m_catalog)
        return;
    const auto accounts = m_catalog->GetAllTypeAccounts();
    if (!accounts)
        return;
    for (const clsAccountPtr &account : *accounts) {
        auto *item = new QTreeWidgetItem(lvwAccount,
                                         {account->Name, account->UserEmail, account->POPServer});
        // For example, account 12 stores the key "Account_ID=12".
        item->setData(0, kKeyRole, QString(kAccountKeyPrefix + QString::number(account->id)));
    }
}

void frmAccountWizard::PopulateMail()
{
    // A new account has nothing to load. The boxes keep the blank state from resetPages.
    if (m_bNewAccount || !m_object)
        return;
    m_fields->show(AccountForm::Load(*m_object));
    // The enabling is set directly from the loaded values, with the same rules the constructor's
    // handlers apply.
    applyEnabling();
    const clsAccount &account = *m_object;
    // A frame unfolds when any of its settings is set. For example, an account with IdleTime 30
    // opens the SMTP options, and a non-empty subscribe list opens the POP options.
    const bool smtpOptions = account.Authenticate != 0 || account.IdleTime != 0;
    const bool popOptions =
        account.CheckTime != 0 || account.MsgPerTime != 0 || !account.SubscribeList.isEmpty()
        || m_fields->chkDeleteSubscribe->isChecked() || m_fields->chkTwiceOnly->isChecked();
    showOptions(fraSMTPOption, cmdSMTPMoresetting, smtpOptions);
    showOptions(fraPOPOption, cmdPOPMoreSetting, popOptions);
    PopulateRules();
}

void frmAccountWizard::applyEnabling()
{
    const AccountFields &f = *m_fields;
    f.txtAuthUserName->setEnabled(f.chkAuthentication->isChecked());
    f.txtAuthPassword->setEnabled(f.chkAuthentication->isChecked());
    f.txtSendGroup->setEnabled(NumericText::IsNumeric(f.txtTimeIdle->text()));
    f.txtMinutes->setEnabled(f.chkCheckMail->isChecked());
}

// Fills the rule list with every message rule in the catalog, with an empty list when there is no
// catalog. It ticks the attach box only when the account has rules of its own.
void frmAccountWizard::PopulateRules()
{
    RuleCollection all;
    if (m_catalog) {
        if (auto rules = m_catalog->GetRules(clsRule::MessageRule))
            all = *rules;
    }
    const bool own = m_object && m_object->Rules && !m_object->Rules->isEmpty();
    // With no object, an empty account stands in, so no rule comes out marked as the account's
    // own.
    m_fields->showRules(AccountForm::RuleRows(m_object ? *m_object : clsAccount(), all));
    chkAttachRules->setChecked(own);
    m_fields->lvwRules->setEnabled(own);
    // As in the constructor's handler, Add Rule also needs the EditRule hook.
    cmdRule->setEnabled(own && AccountWindowHooks::instance().EditRule);
}

// Writes the boxes into m_object. It is used before saving and before a test run, so the test uses
// the boxes as they are typed now.
void frmAccountWizard::SetAccountObject()
{
    // When the attach box is unticked or there is no catalog, an empty collection is stored, which
    // leaves the account with no rules.
    const RuleCollectionPtr rules = chkAttachRules->isChecked() && m_catalog
                                        ? AccountForm::TickedRules(m_fields->rules(), *m_catalog)
                                        : RuleCollectionPtr::create();
    AccountForm::Store(m_fields->state(), *m_object, m_bNewAccount, AccountForm::Window::Wizard,
                       rules);
}

bool frmAccountWizard::SaveForm()
{
    // Without a catalog or an account, Finish does nothing and the wizard stays open.
    if (!m_catalog || !m_object)
        return false;
    ScreenPointer::setHourglass();
    SetAccountObject();
    const clsAccountPtr stored = AccountForm::Save(*m_catalog, m_object, m_bNewAccount);
    ScreenPointer::setDefault();
    if (!stored) {
        // The catalog has logged why; the wizard stays open for another try.
        UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                             AccountForm::SaveFailedMessage());
        return false;
    }
    // The stored account takes the place of the edited one, and Object() returns it to the caller.
    m_object = stored;
    return true;
}

void frmAccountWizard::cmdCancel_Click()
{
    CloseForm();
}

// Esc goes through the same confirmation as Cancel.
void frmAccountWizard::reject()
{
    CloseForm();
}

void frmAccountWizard::closeEvent(QCloseEvent *event)
{
    // The close event is always ignored. If the user confirms, CloseForm closes the dialog with
    // done(), otherwise the wizard stays open.
    event->ignore();
    CloseForm();
}

void frmAccountWizard::CloseForm()
{
    const auto answer = UserDialogs::message(
        this, QMessageBox::Question, windowTitle(),
        QStringLiteral("If you cancel the wizard now, all the changes you have made in this "
                       "wizard will be lost.\r\n\r\nAre you sure you want to cancel the wizard "
                       "now?"),
        QMessageBox::Yes | QMessageBox::No);
    // Any answer except Yes keeps the wizard open with all its edits.
    if (answer != QMessageBox::Yes)
        return;
    m_cancelled = true;
    QDialog::done(QDialog::Rejected);
}

void frmAccountWizard::cmdRule_Click()
{
    // Without the EditRule hook, nothing happens; the button is disabled in that case anyway.
    const auto &edit = AccountWindowHooks::instance().EditRule;
    if (!edit)
        return;
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::MessageRule;
    // A rule is added to the list, already ticked, only when the editor reports it stored and it
    // has received a non-zero id.
    if (edit(this, m_catalog, rule) && rule->id != 0)
        m_fields->addRule({rule->id, rule->Name, true});
}

void frmAccountWizard::cmdTestAccount_Click()
{
    // The current boxes are written into m_object first, so the test runs on the unsaved settings.
    SetAccountObject();
    frmAccountTest::Run(this, m_object);
}

void frmAccountWizard::cmdOpenSubList_Click()
{
    m_fields->pickSubscribeList(this, m_catalog);
}

void frmAccountWizard::lvwAccount_ColumnClick(int column)
{
    // Sorts, then flips the order for the next click. The order is shared by all columns, so
    // clicks alternate between ascending and descending even when the column changes.
    lvwAccount->sortItems(column, m_sortOrder);
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void frmAccountWizard::lvwAccount_DblClick()
{
    // A double click on a non-empty list acts like Next, with the same page check.
    if (lvwAccount->topLevelItemCount() > 0)
        cmdNext_Click();
}

bool frmAccountWizard::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release of Delete on the account list acts here. The event is always passed on to
    // the base class.
    if (watched == lvwAccount && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        lvwAccount_Delete();
    return QDialog::eventFilter(watched, event);
}

void frmAccountWizard::lvwAccount_Delete()
{
    if (!m_catalog)
        return;
    // Deletes the selected row's account through the catalog, using the id read from the row's
    // key.
    const QString key = ListRowDelete::DeleteSelected(
        this, lvwAccount, kKeyRole, kAccountKeyPrefix,
        [this](qint32 id) { return m_catalog->DeleteAccount(QString::number(id)); });
    // If the deleted account was the one loaded, the remembered key is cleared, so the next Next
    // loads whatever row is selected then.
    if (!key.isEmpty() && key == m_sAccountKey)
        m_sAccountKey.clear();
}
