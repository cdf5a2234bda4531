/*
 * Builds a four-page wizard (subject words, reply draft and attachment, accounts and name, finish)
 * that stores a new auto-reply message rule. The constructor builds the pages and hands them to a
 * WizardFrame. The first show loads drafts, accounts and a suggested name from the catalog, then
 * opens step 1. Next checks the current step's input before moving on; on the finish page it saves
 * the rule through RuleStore, links the ticked accounts, and closes only when both succeed. m_step
 * and m_rule carry the state between calls, and without a catalog the wizard never gets past step
 * 3 and never saves.
 */
#include "frmAutoReplyWizard.h"

#include "ActionTargets.h"
#include "AutoReplyRule.h"
#include "DialogParts.h"
#include "ListViewHelpers.h"
#include "RuleAccountList.h"
#include "RuleStore.h"
#include "ScreenPointer.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsFileController.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Prefix handed to RuleStore::Save and RuleStore::LinkAccounts for their log entries.
const QString AutoReplySaveLogPrefix = QStringLiteral("frmAutoReplyWizard_SaveForm error: ");

} // namespace

frmAutoReplyWizard::frmAutoReplyWizard(QWidget *parent)
    : WizardDialog(parent, DialogParts::FixedDialogFlags)
{
    setWindowTitle(QStringLiteral("AutoReply Wizard"));
    // The pages are built here, before the connects below, because those connects use
    // chkAttachment, cmdBrowse and cmdAddAccount, which only exist once the page builders have
    // run.
    m_frame = std::make_unique<WizardFrame>(
        this, style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32),
        QList<QWidget *>{makeConditionPage(), makeActionPage(), makeAccountPage(),
                         makeFinishPage()},
        QSize(500, 340));
    connect(m_frame->cmdCancel, &QPushButton::clicked, this, &frmAutoReplyWizard::CloseForm);
    connect(m_frame->cmdBack, &QPushButton::clicked, this, &frmAutoReplyWizard::cmdBack_Click);
    connect(m_frame->cmdNext, &QPushButton::clicked, this, &frmAutoReplyWizard::cmdNext_Click);
    connect(chkAttachment, &QCheckBox::toggled, this, &frmAutoReplyWizard::enableAttachment);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmAutoReplyWizard::cmdBrowse_Click);
    connect(cmdAddAccount, &QPushButton::clicked, this, &frmAutoReplyWizard::cmdAddAccount_Click);
}

frmAutoReplyWizard::~frmAutoReplyWizard() = default;

QWidget *frmAutoReplyWizard::makeConditionPage()
{
    auto *page = new QWidget;
    txtCodition = new QPlainTextEdit(page);
    txtCodition->setObjectName(QStringLiteral("txtCodition"));
    // Tab moves focus instead of typing a tab into the word list, which is read one word or phrase
    // per line by AutoReplyRule::HasWord and AutoReplyRule::Conditions.
    txtCodition->setTabChangesFocus(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        DialogParts::wrappedLabel(QStringLiteral("If the Subject line contains following word(s), "
                                                 "send an auto reply mesasge to the sender:"),
                                  page));
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Type a word or phrase one per line:"),
                                              txtCodition, page));
    layout->addWidget(txtCodition);
    return page;
}

QWidget *frmAutoReplyWizard::makeActionPage()
{
    auto *page = new QWidget;
    cboFileName = new QComboBox(page);
    cboFileName->setObjectName(QStringLiteral("cboFileName"));
    cboFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto *box = new QGroupBox(page);
    chkAttachment = new QCheckBox(QStringLiteral("Attach a file with auto reply message."), box);
    chkAttachment->setObjectName(QStringLiteral("chkAttachment"));
    txtAttachment = new QLineEdit(box);
    txtAttachment->setObjectName(QStringLiteral("txtAttachment"));
    cmdBrowse = DialogParts::button(QStringLiteral("..."), "cmdBrowse", box);
    cmdBrowse->setAccessibleName(QStringLiteral("Browse for the attachment"));
    // Not auto-default, so the browse button does not become the dialog's default button when it
    // takes focus.
    cmdBrowse->setAutoDefault(false);
    auto *file = new QHBoxLayout;
    file->addWidget(txtAttachment, 1);
    file->addWidget(cmdBrowse);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(chkAttachment);
    boxLayout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please type or select a file which you want to attach with this message"),
        txtAttachment, box));
    boxLayout->addLayout(file);
    // The attachment field and browse button start disabled; the toggled connection made in the
    // constructor enables them while chkAttachment is ticked.
    enableAttachment(false);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please select a Message draft as the reply message from the list below:"),
        cboFileName, page));
    layout->addWidget(cboFileName);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget *frmAutoReplyWizard::makeAccountPage()
{
    auto *page = new QWidget;
    // The list stays empty until Form_Load fills it from the catalog.
    lvwAccounts = RuleAccountList::create(page);
    cmdAddAccount = DialogParts::button(QStringLiteral("&New Account"), "cmdAddAccount", page);
    // New Account is enabled only when RuleAccountList::canAddNew allows it.
    cmdAddAccount->setEnabled(RuleAccountList::canAddNew());
    txtName = new QLineEdit(page);
    txtName->setObjectName(QStringLiteral("txtName"));
    // The rule name is capped at 50 typed characters.
    TypingLimit::apply(txtName, 50);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please select which mail account(s) you want this 'Auto reply' to apply "
                       "to:"),
        lvwAccounts, page));
    layout->addWidget(lvwAccounts);
    layout->addWidget(cmdAddAccount, 0, Qt::AlignRight);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please specify a name for this 'Auto reply':"), txtName, page));
    layout->addWidget(txtName);
    return page;
}

QWidget *frmAutoReplyWizard::makeFinishPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        DialogParts::wrappedLabel(QStringLiteral("That's all the information the wizard needs to "
                                                 "create your 'Auto Reply'."),
                                  page));
    layout->addWidget(DialogParts::wrappedLabel(
        QStringLiteral("Click \"Finish\" button to save this 'Auto Reply', "
                       "and close the wizard."),
        page));
    layout->addStretch();
    return page;
}

void frmAutoReplyWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog is ignored, so any catalog set before is kept.
    if (catalog)
        m_catalog = catalog;
}

void frmAutoReplyWizard::showEvent(QShowEvent *event)
{
    // Loading runs once, on the first show, so a catalog set after construction is already in
    // place; later shows neither reload nor reset the step.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmAutoReplyWizard::Form_Load()
{
    ScreenPointer::setHourglass();
    m_loaded = true;
    PopulateTamplate();
    // Without a catalog the account list and name stay empty.
    if (m_catalog) {
        RuleAccountList::fill(lvwAccounts, *m_catalog);
        txtName->setText(m_catalog->GetAutoReplyRuleName());
    }
    SetStep(1);
    ScreenPointer::setDefault();
}

void frmAutoReplyWizard::PopulateTamplate()
{
    cboFileName->clear();
    // With no catalog, or when ActionTargets::Drafts gives none, the combo stays empty and step 2
    // cannot be passed.
    const auto drafts = m_catalog ? ActionTargets::Drafts(*m_catalog) : std::nullopt;
    if (!drafts)
        return;
    ActionTargets::Fill(cboFileName, *drafts, QString());
    // An attachment can be chosen only when at least one draft exists.
    chkAttachment->setEnabled(!drafts->isEmpty());
}

void frmAutoReplyWizard::enableAttachment(bool enabled)
{
    modUtility::SetControlEnabled(txtAttachment, enabled);
    cmdBrowse->setEnabled(enabled);
}

void frmAutoReplyWizard::SetStep(int step)
{
    // The titles are indexed by step number, with a blank at index 0, so step must lie within 0 to
    // 4.
    static const char *const titles[] = {"", "Specify Condition", "Specify Action",
                                         "Select Account", "Finish"};
    m_frame->showPage(step, QLatin1String(titles[step]), step > 1);
    // Step 4 turns Next into Finish, and step 3 turns it back, so going back from step 4 restores
    // plain Next.
    if (step == 3)
        m_frame->setFinish(false);
    else if (step == 4)
        m_frame->setFinish(true);
    setWindowTitle(QStringLiteral("Auto Reply Wizard - Step ") + QString::number(step));
    m_step = step;
}

void frmAutoReplyWizard::cmdNext_Click()
{
    // Until the frame is in finish state, Next only moves forward. In finish state it saves, and
    // closes with Accepted only on success, so a failed save leaves the wizard open for another
    // try.
    if (!m_frame->isFinish()) {
        NextStep();
        return;
    }
    if (SaveForm())
        QDialog::done(QDialog::Accepted);
}

void frmAutoReplyWizard::NextStep()
{
    // Only steps 1 to 3 advance, and only when the current step's input passes; step 4 is handled
    // as Finish in cmdNext_Click.
    if (m_step >= 1 && m_step <= 3 && ValidInputData())
        SetStep(m_step + 1);
}

void frmAutoReplyWizard::cmdBack_Click()
{
    BackStep();
}

void frmAutoReplyWizard::BackStep()
{
    if (m_step >= 2)
        SetStep(m_step - 1);
}

void frmAutoReplyWizard::warn(const QString &message, QWidget *focus)
{
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), message);
    // Focus goes to the field to correct once the message is closed.
    focus->setFocus();
}

bool frmAutoReplyWizard::ValidInputData()
{
    switch (m_step) {
    case 1:
        // Step 1 needs at least one word, as judged by AutoReplyRule::HasWord.
        if (AutoReplyRule::HasWord(txtCodition->toPlainText()))
            return true;
        warn(QStringLiteral("Please type in the word(s) which contain in the subject line of "
                            "incoming email."),
             txtCodition);
        return false;
    case 2:
        // Step 2 needs at least one draft; the combo is filled only by PopulateTamplate.
        if (cboFileName->count() > 0)
            return true;
        warn(QStringLiteral("The Vevivade needs a Message Draft to process 'Auto Reply', please "
                            "create a Message Draft first, then try reopen this wizard again."),
             cboFileName);
        return false;
    case 3: {
        // Without a catalog step 3 fails with no message shown.
        if (!m_catalog)
            return false;
        // CheckName gives a failure only when the name is rejected, and its message is shown.
        if (const auto failure = RuleStore::CheckName(txtName->text(), true, *m_catalog,
                                                      RuleStore::Wording::Wizard)) {
            warn(failure->message, txtName);
            return false;
        }
        // With no accounts, answering Yes sends focus to New Account; answering No falls through
        // to the tick check below.
        if (lvwAccounts->topLevelItemCount() == 0) {
            const auto answer = UserDialogs::message(
                this, QMessageBox::Question, windowTitle(),
                QStringLiteral("You do not have any account yet, you can create a account by "
                               "clicking \"Add\" Button.\r\nDo you want to create account?"),
                QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes) {
                cmdAddAccount->setFocus();
                return false;
            }
        }
        if (RuleAccountList::anyTicked(lvwAccounts))
            return true;
        warn(QStringLiteral("Please select the account(s) you want this AutoReply to apply with. "),
             lvwAccounts);
        return false;
    }
    default:
        // Any other step passes.
        return true;
    }
}

bool frmAutoReplyWizard::SaveForm()
{
    if (!m_catalog)
        return false;
    ScreenPointer::setHourglass();
    // A rule stored by an earlier Finish whose account links failed is not
    // added a second time.
    bool saved = m_rule && m_rule->id != 0;
    // For example, if the first Finish stores the rule but LinkAccounts fails, a warning is shown
    // and the wizard stays open. The next Finish skips Save, reuses m_rule->id and retries only
    // the links, with the accounts ticked at that moment.
    if (!saved) {
        const auto rule = clsRulePtr::create();
        // The conditions come from the word text, and the actions from the chosen draft, the
        // attachment tick and the attachment path.
        saved = RuleStore::Save(*m_catalog, rule, true, txtName->text(),
                                AutoReplyRule::Conditions(txtCodition->toPlainText()),
                                AutoReplyRule::Actions(ActionTargets::Chosen(cboFileName),
                                                       chkAttachment->isChecked(),
                                                       txtAttachment->text()),
                                AutoReplySaveLogPrefix);
        // m_rule is set only after a successful save, so a failed Save leaves the next Finish to
        // try storing again.
        if (saved)
            m_rule = rule;
    }
    if (saved)
        saved = RuleStore::LinkAccounts(*m_catalog, m_rule->id,
                                        RuleAccountList::ticked(lvwAccounts, *m_catalog),
                                        AutoReplySaveLogPrefix);
    ScreenPointer::setDefault();
    // One warning covers a failure of either the save or the account links.
    if (!saved)
        UserDialogs::message(this, QMessageBox::Warning, windowTitle(),
                             RuleStore::SaveFailedMessage());
    return saved;
}

void frmAutoReplyWizard::CloseForm()
{
    // Closes with Rejected only when ConfirmCancel agrees; a rule stored by an earlier Finish
    // stays stored.
    if (WizardFrame::ConfirmCancel(this))
        QDialog::done(QDialog::Rejected);
}

void frmAutoReplyWizard::cmdBrowse_Click()
{
    // Whatever GetFileName returns replaces the field's text.
    txtAttachment->setText(clsFileController().GetFileName(0, ActionTargets::AttachmentFilter));
}

void frmAutoReplyWizard::cmdAddAccount_Click()
{
    RuleAccountList::addNew(this, lvwAccounts, m_catalog);
}
