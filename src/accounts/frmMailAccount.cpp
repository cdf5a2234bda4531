/*
 * Implements a tabbed property sheet for one mail account. The constructor builds four tabs from
 * input widgets owned by AccountFields, moves each widget onto its tab, and wires the signals.
 * Form_Load runs once, on the first show: it creates an empty account if none was given and fills
 * the fields from it. Any edit sets m_bChanged. OK, Cancel, Esc and the close box all end in
 * finish(), which reports Accepted only after ValidForm and SaveForm have both succeeded. Saving
 * writes the entries into the account with AccountForm::Store and then hands it to the catalog
 * with AccountForm::Save.
 */
#include "frmMailAccount.h"

#include "AccountFields.h"
#include "AccountForm.h"
#include "AccountWindowHooks.h"
#include "DialogParts.h"
#include "NumericText.h"
#include "ProgramInfo.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "frmAccountTest.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

frmMailAccount::frmMailAccount(QWidget *parent)
    : QDialog(parent)
{
    // Only a title bar and a close button, with a fixed-size hint. Together with SetFixedSize
    // below, the user cannot resize the sheet.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("New Mail Account"));

    stbMailAccount = new QTabWidget(this);
    stbMailAccount->setObjectName(QStringLiteral("stbMailAccount"));
    // This must exist before the make*Tab calls, because each of them dereferences m_fields to
    // take its input widgets.
    m_fields = new AccountFields(stbMailAccount);
    // The order of the tabs matters: AccountForm::GeneralTab and failure.tab are passed straight
    // to setCurrentIndex, so they are positions in this list.
    stbMailAccount->addTab(makeGeneralTab(), QStringLiteral("General"));
    stbMailAccount->addTab(makeServersTab(), QStringLiteral("Servers"));
    stbMailAccount->addTab(makeRulesTab(), QStringLiteral("Message Rules"));
    stbMailAccount->addTab(makeAdvancedTab(), QStringLiteral("Advanced"));

    cmdOK = DialogParts::button(QStringLiteral("OK"), "cmdOK", this);
    // Being the default button, OK is triggered by the Enter key.
    cmdOK->setDefault(true);
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", this);
    connect(cmdOK, &QPushButton::clicked, this, &frmMailAccount::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMailAccount::cmdCancel_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stbMailAccount);
    layout->addLayout(DialogParts::buttonRow({cmdOK, cmdCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_fields->limitTyping(false);

    // The dirty flag decides whether OK closes at once or validates and saves, and whether closing
    // asks the save question.
    connect(m_fields, &AccountFields::edited, this, [this] { m_bChanged = true; });
    connect(m_fields->chkAuthentication, &QCheckBox::clicked, this,
            &frmMailAccount::applyAuthentication);
    connect(m_fields->chkCheckMail, &QCheckBox::clicked, this,
            [this](bool ticked) { m_fields->txtMinutes->setEnabled(ticked); });
    // textEdited fires only on typing, not on setText. So the enabled state of txtSendGroup is not
    // recomputed when Form_Load fills in the idle time.
    connect(m_fields->txtTimeIdle, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_fields->txtSendGroup->setEnabled(NumericText::IsNumeric(text));
    });
    // chkSameSetting, chkSSL, cmdTestAccount and cmdOpenSubList are created inside the make*Tab
    // calls above, so they can only be connected after those calls. Each click on this box,
    // ticking or unticking, copies the incoming login into the outgoing fields.
    connect(chkSameSetting, &QCheckBox::clicked, this, [this] {
        m_fields->txtAuthUserName->setText(m_fields->txtPOPUserName->text());
        m_fields->txtAuthPassword->setText(m_fields->txtPOPPassword->text());
    });
    // chkSSL is not part of AccountFields, so its clicks never reach the edited signal and must
    // mark the sheet changed here.
    connect(chkSSL, &QCheckBox::clicked, this, [this] { m_bChanged = true; });
    connect(m_fields->lvwRules, &QListWidget::itemDoubleClicked, this,
            &frmMailAccount::lvwRules_DblClick);
    connect(cmdTestAccount, &QPushButton::clicked, this, &frmMailAccount::cmdTestAccount_Click);
    connect(cmdOpenSubList, &QToolButton::clicked, this, &frmMailAccount::cmdOpenSubList_Click);
    // Enabled only when the hooks supply a SelectSubscribeList callback; otherwise the button
    // stays greyed out.
    cmdOpenSubList->setEnabled(bool(AccountWindowHooks::instance().SelectSubscribeList));
}

frmMailAccount::~frmMailAccount() = default;

QWidget *frmMailAccount::makeGeneralTab()
{
    // Created without a parent; addTab in the constructor reparents the tab to the tab widget.
    auto *tab = new QWidget;
    AccountFields &f = *m_fields;
    // static_cast gives the braced list a single element type, so the range-for can move the
    // shared boxes onto this tab.
    for (QWidget *box :
         {static_cast<QWidget *>(f.txtName), static_cast<QWidget *>(f.txtUserName),
          static_cast<QWidget *>(f.txtUserOrganization), static_cast<QWidget *>(f.txtUserEmail),
          static_cast<QWidget *>(f.txtReplyEmail)})
        box->setParent(tab);
    auto *nameLabel = AccountFields::label(
        QStringLiteral("Type the name by which you would like to refer to these servers. For "
                       "example:  \"Work\" or  \"Sales\"."),
        f.txtName);
    nameLabel->setWordWrap(true);
    auto *user = new QFormLayout;
    user->addRow(AccountFields::label(QStringLiteral("Name:"), f.txtUserName), f.txtUserName);
    user->addRow(AccountFields::label(QStringLiteral("Organization:"), f.txtUserOrganization),
                 f.txtUserOrganization);
    user->addRow(AccountFields::label(QStringLiteral("Email address:"), f.txtUserEmail),
                 f.txtUserEmail);
    user->addRow(AccountFields::label(QStringLiteral("Reply address:"), f.txtReplyEmail),
                 f.txtReplyEmail);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(AccountFields::heading(QStringLiteral("Mail Account"), tab));
    layout->addWidget(nameLabel);
    layout->addWidget(f.txtName);
    layout->addSpacing(8);
    layout->addWidget(AccountFields::heading(QStringLiteral("User Information"), tab));
    layout->addLayout(user);
    layout->addStretch();
    return tab;
}

QWidget *frmMailAccount::makeServersTab()
{
    auto *tab = new QWidget;
    AccountFields &f = *m_fields;
    for (QWidget *box :
         {static_cast<QWidget *>(f.txtPOPServer), static_cast<QWidget *>(f.txtPOPPort),
          static_cast<QWidget *>(f.txtSMTPServer), static_cast<QWidget *>(f.txtSMTPPort),
          static_cast<QWidget *>(f.txtPOPUserName), static_cast<QWidget *>(f.txtPOPPassword),
          static_cast<QWidget *>(f.chkAuthentication), static_cast<QWidget *>(f.txtAuthUserName),
          static_cast<QWidget *>(f.txtAuthPassword)})
        box->setParent(tab);
    // The caption is set here because the checkbox comes from AccountFields without one.
    f.chkAuthentication->setText(QStringLiteral("My send mail server requires authentication"));
    chkSameSetting =
        new QCheckBox(QStringLiteral("Use the same setting as incoming mail server."), tab);
    chkSameSetting->setObjectName(QStringLiteral("chkSameSetting"));
    cmdTestAccount = new QPushButton(QStringLiteral("Test account settings"), tab);
    cmdTestAccount->setObjectName(QStringLiteral("cmdTestAccount"));
    f.txtPOPPort->setMaximumWidth(60);
    f.txtSMTPPort->setMaximumWidth(60);

    // Row 0 is POP3 and row 1 is SMTP. The columns are label, server, "Port:" and port box.
    auto *servers = new QGridLayout;
    servers->addWidget(
        AccountFields::label(QStringLiteral("Incoming mail (POP3):"), f.txtPOPServer), 0, 0);
    servers->addWidget(f.txtPOPServer, 0, 1);
    servers->addWidget(AccountFields::label(QStringLiteral("Port:"), f.txtPOPPort), 0, 2);
    servers->addWidget(f.txtPOPPort, 0, 3);
    servers->addWidget(
        AccountFields::label(QStringLiteral("Outgoing mail (SMTP):"), f.txtSMTPServer), 1, 0);
    servers->addWidget(f.txtSMTPServer, 1, 1);
    servers->addWidget(AccountFields::label(QStringLiteral("Port:"), f.txtSMTPPort), 1, 2);
    servers->addWidget(f.txtSMTPPort, 1, 3);

    auto *incoming = new QFormLayout;
    incoming->addRow(AccountFields::label(QStringLiteral("Account Name:"), f.txtPOPUserName),
                     f.txtPOPUserName);
    incoming->addRow(AccountFields::label(QStringLiteral("Password:"), f.txtPOPPassword),
                     f.txtPOPPassword);
    auto *outgoing = new QFormLayout;
    outgoing->addRow(AccountFields::label(QStringLiteral("Account Name"), f.txtAuthUserName),
                     f.txtAuthUserName);
    outgoing->addRow(AccountFields::label(QStringLiteral("Password"), f.txtAuthPassword),
                     f.txtAuthPassword);
    auto *note = new QLabel(QStringLiteral("We recommend you test account by clicking the button "
                                           "below(Requires network connection)."),
                            tab);
    note->setWordWrap(true);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(AccountFields::heading(QStringLiteral("Server Information"), tab));
    layout->addLayout(servers);
    layout->addWidget(AccountFields::heading(QStringLiteral("Incoming Mail Server"), tab));
    layout->addLayout(incoming);
    layout->addWidget(AccountFields::heading(QStringLiteral("Outgoing Mail Server"), tab));
    layout->addWidget(f.chkAuthentication);
    layout->addLayout(outgoing);
    layout->addWidget(chkSameSetting);
    layout->addWidget(note);
    layout->addWidget(cmdTestAccount, 0, Qt::AlignLeft);
    layout->addStretch();
    return tab;
}

QWidget *frmMailAccount::makeRulesTab()
{
    auto *tab = new QWidget;
    m_fields->lvwRules->setParent(tab);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(AccountFields::label(QStringLiteral("Available Rules:"), m_fields->lvwRules));
    layout->addWidget(m_fields->lvwRules);
    return tab;
}

QWidget *frmMailAccount::makeAdvancedTab()
{
    auto *tab = new QWidget;
    AccountFields &f = *m_fields;
    for (QWidget *box :
         {static_cast<QWidget *>(f.txtTimeOut), static_cast<QWidget *>(f.chkCheckMail),
          static_cast<QWidget *>(f.txtMinutes), static_cast<QWidget *>(f.txtGetNumberMsg),
          static_cast<QWidget *>(f.txtSubscribeList), static_cast<QWidget *>(f.chkDeleteSubscribe),
          static_cast<QWidget *>(f.chkTwiceOnly), static_cast<QWidget *>(f.txtTimeIdle),
          static_cast<QWidget *>(f.txtSendGroup)})
        box->setParent(tab);
    // The numeric boxes are capped at 60 pixels, the same width as the port boxes.
    for (QLineEdit *number :
         {f.txtTimeOut, f.txtMinutes, f.txtGetNumberMsg, f.txtTimeIdle, f.txtSendGroup})
        number->setMaximumWidth(60);
    cmdOpenSubList = new QToolButton(tab);
    cmdOpenSubList->setObjectName(QStringLiteral("cmdOpenSubList"));
    cmdOpenSubList->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdOpenSubList->setToolTip(QStringLiteral("Mailing List"));
    // SSL lives on this class rather than in AccountFields, so Form_Load and SaveForm copy
    // state.SSL in and out of it by hand.
    chkSSL =
        new QCheckBox(QStringLiteral("This mail server requires a secure connection(SSL)"), tab);
    chkSSL->setObjectName(QStringLiteral("chkSSL"));

    const auto row = &AccountFields::row;
    auto *subscribeLabel = AccountFields::label(
        QStringLiteral("Mailing List (for Subscribe and Un-Subscribe with this mail account):"),
        f.txtSubscribeList);
    subscribeLabel->setWordWrap(true);
    auto *subscribe = new QHBoxLayout;
    subscribe->addWidget(f.txtSubscribeList);
    subscribe->addWidget(cmdOpenSubList);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(row({AccountFields::label(QStringLiteral("Server timeouts:"), f.txtTimeOut),
                           f.txtTimeOut, new QLabel(QStringLiteral("seconds"), tab)}));
    layout->addWidget(AccountFields::heading(QStringLiteral("Incoming Mail Server"), tab));
    // The minutes label is tied to txtMinutes, which is enabled only while chkCheckMail is ticked.
    layout->addLayout(row({f.chkCheckMail, f.txtMinutes,
                           AccountFields::label(QStringLiteral("minutes"), f.txtMinutes)}));
    layout->addLayout(
        row({AccountFields::label(QStringLiteral("Get"), f.txtGetNumberMsg), f.txtGetNumberMsg,
             new QLabel(QStringLiteral("messages at a time, when receiving mail."), tab)}));
    layout->addWidget(subscribeLabel);
    layout->addLayout(subscribe);
    layout->addWidget(f.chkDeleteSubscribe);
    layout->addWidget(f.chkTwiceOnly);
    layout->addWidget(AccountFields::heading(QStringLiteral("Outgoing Mail Server"), tab));
    layout->addLayout(
        row({AccountFields::label(QStringLiteral("Idle for "), f.txtTimeIdle), f.txtTimeIdle,
             AccountFields::label(QStringLiteral("seconds after sending "), f.txtSendGroup),
             f.txtSendGroup, new QLabel(QStringLiteral("messages before continue."), tab)}));
    layout->addWidget(chkSSL);
    layout->addStretch();
    return tab;
}

void frmMailAccount::showEvent(QShowEvent *event)
{
    // m_loaded limits loading to the first show. setObject and setCatalog must therefore be called
    // before showing, and a later re-show keeps what the user typed.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmMailAccount::Form_Load()
{
    // The hourglass is reset at the end; there is no early return in between.
    ScreenPointer::setHourglass();
    m_loaded = true;
    // With no account given, an empty one is made. Its id is checked next to decide whether it is
    // new.
    if (!m_object)
        m_object = clsAccountPtr::create();
    // An id of 0 marks an account never saved. It starts from a default AccountFormState instead
    // of being loaded.
    m_bNewAccount = m_object->id == 0;
    const AccountFormState state =
        m_bNewAccount ? AccountFormState() : AccountForm::Load(*m_object);
    m_fields->show(state);
    chkSSL->setChecked(state.SSL);
    applyAuthentication();
    // Stays empty when there is no catalog or GetRules returns null. RuleRows then builds the list
    // from the account and this set.
    RuleCollection all;
    if (m_catalog) {
        if (auto rules = m_catalog->GetRules(clsRule::MessageRule))
            all = *rules;
    }
    m_fields->showRules(AccountForm::RuleRows(*m_object, all));
    m_fields->lvwRules->setEnabled(true);
    // The name is appended with no space. For a name of "Work", the title is "Mail Account:Work".
    setWindowTitle(m_object->Name.isEmpty() ? QStringLiteral("New Mail Account")
                                            : QStringLiteral("Mail Account:") + m_object->Name);
    stbMailAccount->setCurrentIndex(AccountForm::GeneralTab);
    // Cleared after every field is filled, so loading never counts as a user change.
    m_bChanged = false;
    ScreenPointer::setDefault();
}

void frmMailAccount::applyAuthentication()
{
    // Called from Form_Load and on each click, so the outgoing login boxes follow the box's
    // checked state.
    const bool on = m_fields->chkAuthentication->isChecked();
    m_fields->txtAuthUserName->setEnabled(on);
    m_fields->txtAuthPassword->setEnabled(on);
    chkSameSetting->setEnabled(on);
}

void frmMailAccount::cmdOK_Click()
{
    // If nothing was edited, OK closes as cancelled without validating, and Cancelled() reads
    // true.
    if (!m_bChanged) {
        m_cancelled = true;
        finish();
        return;
    }
    // If validation or saving fails, the sheet stays open with the user's entries.
    if (!ValidForm() || !SaveForm())
        return;
    m_cancelled = false;
    finish();
}

void frmMailAccount::cmdCancel_Click()
{
    // Cancel and Esc (through reject) share CloseForm, so both ask the same save question.
    CloseForm();
}

void frmMailAccount::reject()
{
    CloseForm();
}

// Ignoring the event stops Qt from closing the window itself. CloseForm may keep the sheet open
// when a save after "Yes" fails.
void frmMailAccount::closeEvent(QCloseEvent *event)
{
    // The close box only hides the sheet, through the question of Cancel.
    event->ignore();
    CloseForm();
}

void frmMailAccount::CloseForm()
{
    // Set first, so "No", or a sheet with no edits, ends as Rejected. After "Yes", a failed check
    // returns before finish() and the sheet stays open.
    m_cancelled = true;
    if (m_bChanged) {
        const auto answer = UserDialogs::message(
            this, QMessageBox::Warning, ProgramInfo::Title,
            QStringLiteral("Do you want to save changes to this mail account ?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            if (!ValidForm() || !SaveForm())
                return;
            m_cancelled = false;
        }
    }
    finish();
}

void frmMailAccount::finish()
{
    // The result code becomes the return value of exec() for a modal opener, alongside
    // Cancelled().
    QDialog::done(m_cancelled ? QDialog::Rejected : QDialog::Accepted);
}

bool frmMailAccount::ValidForm()
{
    // Without a catalog this returns false with no message shown.
    if (!m_catalog)
        return false;
    const std::optional<AccountCheckFailure> failure =
        AccountForm::ValidSheet(m_fields->state(), *m_catalog, m_object->id);
    // ValidSheet returns an empty optional when every check passes.
    if (!failure)
        return true;
    showFailure(*failure);
    return false;
}

void frmMailAccount::showFailure(const AccountCheckFailure &failure)
{
    // The failure chooses whether its message box is titled with the program title or this
    // window's title.
    UserDialogs::message(this, QMessageBox::Warning,
                         failure.programTitle ? ProgramInfo::Title : windowTitle(),
                         failure.message);
    // The failing control is found by object name, which is why the constructor and the tab
    // builders give widgets object names.
    stbMailAccount->setCurrentIndex(failure.tab);
    if (auto *box = findChild<QWidget *>(failure.control))
        box->setFocus();
}

bool frmMailAccount::SaveForm()
{
    // The hourglass is restored before any message box, so the user never sees it over the
    // warning.
    ScreenPointer::setHourglass();
    AccountFormState state = m_fields->state();
    state.SSL = chkSSL->isChecked();
    // *m_catalog is safe to use here only because every caller runs ValidForm first, and ValidForm
    // fails without a catalog. Only the rules ticked in the list are stored with the account.
    AccountForm::Store(state, *m_object, m_bNewAccount, AccountForm::Window::Sheet,
                       AccountForm::TickedRules(m_fields->rules(), *m_catalog));
    const clsAccountPtr stored = AccountForm::Save(*m_catalog, m_object, m_bNewAccount);
    ScreenPointer::setDefault();
    if (!stored) {
        // The catalog has logged why; the entries stay for another try.
        UserDialogs::message(this, QMessageBox::Warning, ProgramInfo::Title,
                             AccountForm::SaveFailedMessage());
        return false;
    }
    // On success, the account returned by the catalog replaces the edited one, so Object() gives
    // the stored copy.
    m_object = stored;
    return true;
}

// Writes the current entries into m_object with an empty rule set, without validating or saving.
// The object stays changed in memory even if the sheet is later cancelled.
void frmMailAccount::SetAccountObject()
{
    AccountFormState state = m_fields->state();
    state.SSL = chkSSL->isChecked();
    AccountForm::Store(state, *m_object, m_bNewAccount, AccountForm::Window::Sheet,
                       RuleCollectionPtr::create());
}

void frmMailAccount::cmdTestAccount_Click()
{
    // Copies the entries first, so the test dialog uses what is typed, not the last saved values.
    SetAccountObject();
    frmAccountTest::Run(this, m_object);
}

void frmMailAccount::cmdOpenSubList_Click()
{
    m_fields->pickSubscribeList(this, m_catalog);
}

void frmMailAccount::lvwRules_DblClick()
{
    // Returns silently when there is no EditRule hook, no selected rule or no catalog.
    const auto &edit = AccountWindowHooks::instance().EditRule;
    const std::optional<qint32> id = m_fields->selectedRuleId();
    if (!edit || !id || !m_catalog)
        return;
    const clsRulePtr rule = m_catalog->GetRule(clsRule::MessageRule, *id);
    // When the hook reports success, only the row's name is refreshed. m_bChanged is not set,
    // because the rule is edited separately from the account.
    if (rule && edit(this, m_catalog, rule))
        m_fields->renameSelectedRule(rule->Name);
}
