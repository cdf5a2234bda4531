/*
 * Runs the rule wizard: five steps over four pages hosted in a WizardFrame, with the step-to-page
 * mapping kept in SetStep. Steps 2 and 3 share the condition/action page and differ only in which
 * of the two frames is visible. m_startFrame decides the start: 1 opens on the rule list, and 2
 * opens on the conditions for the rule given by setObject, or for a new rule if none was given.
 * Form_Load runs on first show. PopulateObject loads a rule's scripts into the panel and ticks its
 * linked accounts. NextStep validates the current step through ValidInputData before moving on,
 * and Finish saves the rule through RuleStore and then links its accounts. m_loading keeps changes
 * made by the code from setting m_changed.
 */
#include "frmRuleWizard.h"

#include "DialogParts.h"
#include "ListRowDelete.h"
#include "ListViewHelpers.h"
#include "LogFiles.h"
#include "RuleAccountList.h"
#include "RuleEditorPanel.h"
#include "RuleStore.h"
#include "ScreenPointer.h"
#include "TextHelpers.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsScript.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each list item's key is this prefix plus the rule id; for example, id 7 gives "Rule_ID=7".
// GetIDFromKey and ListRowDelete read it back using the same prefix.
const QString RuleKeyPrefix = QStringLiteral("Rule_ID=");
const QString WizardSaveLogPrefix = QStringLiteral("frmRule_SaveForm error: ");

// Moves one of the panel's lists into a group box with a label. SetStep can then hide or show the
// list by toggling the box.
QGroupBox *listFrame(const char *name, const QString &caption, QTreeWidget *list, QWidget *parent)
{
    auto *frame = new QGroupBox(parent);
    frame->setObjectName(QLatin1String(name));
    list->setParent(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(DialogParts::buddyLabel(caption, list, frame));
    layout->addWidget(list);
    return frame;
}

} // namespace

frmRuleWizard::frmRuleWizard(QWidget *parent)
    : WizardDialog(parent, DialogParts::FixedDialogFlags)
{
    setWindowTitle(QStringLiteral("Rule Wizard"));
    m_panel = new RuleEditorPanel(this, nullptr);
    // WizardFrame::showPage picks pages by position, so SetStep's page table relies on this order.
    m_frame = std::make_unique<WizardFrame>(
        this, style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32),
        QList<QWidget *>{makeRulePage(), makeConditionPage(), makeAccountPage(), makeFinishPage()},
        QSize(520, 400));

    // Cancel goes through CloseForm, which asks for confirmation only when something was edited.
    connect(m_frame->cmdCancel, &QPushButton::clicked, this, &frmRuleWizard::CloseForm);
    connect(m_frame->cmdBack, &QPushButton::clicked, this, &frmRuleWizard::cmdBack_Click);
    connect(m_frame->cmdNext, &QPushButton::clicked, this, &frmRuleWizard::cmdNext_Click);
    connect(m_panel, &RuleEditorPanel::changed, this, [this] { m_changed = true; });
    connect(txtName, &QLineEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    connect(chkAttachAccount, &QCheckBox::toggled, this, &frmRuleWizard::applyAttachAccount);
    // Ticking accounts counts as an edit, except for the ticks that PopulateObject sets while
    // loading.
    connect(lvwAccounts, &QTreeWidget::itemChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    connect(cmdAddAccount, &QPushButton::clicked, this, &frmRuleWizard::cmdAddAccount_Click);
    // Double-clicking a rule acts like Next, and its selection is validated the same way.
    connect(lvwRules, &QTreeWidget::itemDoubleClicked, this, &frmRuleWizard::cmdNext_Click);
    // The filter catches the Delete key on the rule list.
    lvwRules->installEventFilter(this);
}

frmRuleWizard::~frmRuleWizard() = default;

QWidget *frmRuleWizard::makeRulePage()
{
    auto *page = new QWidget;
    lvwRules = new QTreeWidget(page);
    lvwRules->setObjectName(QStringLiteral("lvwRules"));
    lvwRules->setRootIsDecorated(false);
    lvwRules->header()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please select the rule you want to edit:"), lvwRules, page));
    layout->addWidget(lvwRules);
    return page;
}

QWidget *frmRuleWizard::makeConditionPage()
{
    auto *page = new QWidget;
    fraCondition =
        listFrame("fraCondition", QStringLiteral("Which Condition(s) do you want to check:"),
                  m_panel->lvwCondition(), page);
    fraAction = listFrame("fraAction",
                          QStringLiteral("What action do you want take with this message rule:"),
                          m_panel->lvwAction(), page);
    QTreeWidget *description = m_panel->lvwRuleResult();
    description->setParent(page);
    description->setMaximumHeight(130);
    auto *options = new QHBoxLayout;
    for (int index : {1, 2}) {
        // The panel's AND/OR options are moved onto this page so that they sit below the
        // description.
        m_panel->optANDOR(index)->setParent(page);
        options->addWidget(m_panel->optANDOR(index));
    }
    options->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraCondition, 1);
    layout->addWidget(fraAction, 1);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Rule &description (double click on a selected item to edit):"), description,
        page));
    layout->addWidget(description);
    layout->addLayout(options);
    return page;
}

QWidget *frmRuleWizard::makeAccountPage()
{
    auto *page = new QWidget;
    txtName = new QLineEdit(page);
    txtName->setObjectName(QStringLiteral("txtName"));
    TypingLimit::apply(txtName, 50);
    chkAttachAccount = new QCheckBox(QStringLiteral("Attach this Rule to account(s)."), page);
    chkAttachAccount->setObjectName(QStringLiteral("chkAttachAccount"));
    lvwAccounts = RuleAccountList::create(page);
    lblApplyAccounts = DialogParts::buddyLabel(
        QStringLiteral("Please select the mail account(s) you want to apply with this message "
                       "rule:"),
        lvwAccounts, page, "lblApplyAccounts");
    lblApplyAccounts->setWordWrap(true);
    cmdAddAccount = DialogParts::button(QStringLiteral("&Add Account"), "cmdAddAccount", page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Please specify a name for this rule:"), txtName, page));
    layout->addWidget(txtName);
    layout->addWidget(DialogParts::wrappedLabel(
        QStringLiteral("You need to attach the rule to an email account, so that when you "
                       "retrieve emails from your mail account, the specified message "
                       "rule will be applied. "),
        page));
    layout->addWidget(chkAttachAccount);
    layout->addWidget(lblApplyAccounts);
    layout->addWidget(lvwAccounts);
    layout->addWidget(cmdAddAccount, 0, Qt::AlignRight);
    // The account controls start disabled until the checkbox is ticked.
    applyAttachAccount(false);
    return page;
}

QWidget *frmRuleWizard::makeFinishPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(DialogParts::wrappedLabel(
        QStringLiteral("That's all the information the wizard needs to create your rule."), page));
    layout->addWidget(DialogParts::wrappedLabel(
        QStringLiteral("Click \"Finish\" button, the wizard will save the rule to database."),
        page));
    layout->addStretch();
    return page;
}

void frmRuleWizard::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog is ignored, so any earlier one is kept.
    if (catalog)
        m_catalog = catalog;
}

void frmRuleWizard::setObject(const clsRulePtr &rule)
{
    m_object = rule;
    // Any call, even with a null rule, makes the wizard start at the conditions; a null rule then
    // becomes a new rule in Form_Load.
    m_startFrame = 2;
}

void frmRuleWizard::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmRuleWizard::Form_Load()
{
    ScreenPointer::setHourglass();
    m_loaded = true;
    m_loading = true;
    m_panel->setLoading(true);
    m_panel->logic().setCatalog(m_catalog);
    // The account list is filled before any rule loads, so PopulateObject can tick its linked
    // accounts.
    if (m_catalog)
        RuleAccountList::fill(lvwAccounts, *m_catalog);
    // Any start frame other than 2 is treated as 1; for example, setStartFrame(0) opens on the
    // rule list.
    if (m_startFrame != 2) {
        m_startFrame = 1;
        PopulateRules();
    } else if (!m_object) {
        // Starting at the conditions with no rule supplied creates a new one.
        startNewRule();
    } else {
        PopulateObject(m_object);
    }
    SetStep(m_startFrame);
    // Cleared last, because filling the panel and name may have reported changes.
    m_changed = false;
    m_loading = false;
    m_panel->setLoading(false);
    ScreenPointer::setDefault();
}

void frmRuleWizard::PopulateRules()
{
    lvwRules->setHeaderLabels({QStringLiteral("Rule Name")});
    lvwRules->clear();
    if (!m_catalog)
        return;
    const auto rules = m_catalog->GetRules(clsRule::MessageRule);
    // When the catalog returns no rule list, the list stays empty, and step 1 then offers to
    // create a rule.
    if (!rules)
        return;
    for (const clsRulePtr &rule : *rules) {
        auto *item = new QTreeWidgetItem(lvwRules, {rule->Name});
        item->setData(0, modUtility::ListItemKeyRole,
                      QString(RuleKeyPrefix + QString::number(rule->id)));
    }
}

void frmRuleWizard::startNewRule()
{
    m_newRule = true;
    m_object = clsRulePtr::create();
    m_panel->setCollections(ConditionCollectionPtr::create(), ActionCollectionPtr::create());
}

void frmRuleWizard::PopulateObject(const clsRulePtr &rule)
{
    // The caller's flag is saved and restored, so a call from Form_Load stays in loading mode and
    // a call from NextStep ends it.
    const bool loading = m_loading;
    m_loading = true;
    m_panel->setLoading(true);
    m_object = rule;
    txtName->setText(rule->Name);
    QString condition = rule->Condition;
    const auto conditions = clsScript::ConvertScriptToCondition(condition);
    const auto actions = clsScript::ConvertScriptToAction(rule->Action);
    m_panel->setCollections(conditions ? ConditionCollectionPtr::create(*conditions) : nullptr,
                            actions ? ActionCollectionPtr::create(*actions) : nullptr);
    // Ticks from a previously chosen rule are cleared before the new rule's links are applied.
    RuleAccountList::tick(lvwAccounts, {});
    // A new rule (id 0) has no stored links to read.
    if (rule->id > 0 && m_catalog) {
        const auto linked = m_catalog->GetRuleAccounts(rule->id);
        // A failed read is logged but not shown, and the list stays unticked.
        if (!linked) {
            modUtility::WriteErrorLog(QStringLiteral("frmRuleWizard_PopulateObject: ")
                                      + linked.error().description);
        } else {
            RuleAccountList::tick(lvwAccounts, *linked);
            chkAttachAccount->setChecked(!linked->isEmpty());
        }
    }
    // Switching to another rule counts as a fresh start, not as an edit.
    m_changed = false;
    m_loading = loading;
    m_panel->setLoading(loading);
    if (!m_panel->readable())
        warn(RuleStore::UnreadableMessage());
}

void frmRuleWizard::applyAttachAccount(bool attach)
{
    lblApplyAccounts->setEnabled(attach);
    lvwAccounts->setEnabled(attach);
    // The add button also depends on RuleAccountList::canAddNew, so it can stay disabled while the
    // list is enabled.
    cmdAddAccount->setEnabled(attach && RuleAccountList::canAddNew());
}

void frmRuleWizard::SetStep(int step)
{
    // Both tables are indexed by step, 1 to 5; index 0 is unused.
    static const char *const titles[] = {
        "", "Select Rule", "Specify Condition", "Specify Action", "Select Account", "Finish"};
    static const int pages[] = {0, 1, 2, 2, 3, 4};
    // Back is off at step 1, and at step 2 only when the wizard started there; for example, with
    // m_startFrame 2, step 2 has no Back.
    const bool back = step == 1 ? false : step == 2 ? m_startFrame != 2 : true;
    m_frame->showPage(pages[step], QLatin1String(titles[step]), back);
    // Steps 2 and 3 show the same page, and only one of its two frames is visible.
    fraCondition->setVisible(step == 2);
    fraAction->setVisible(step == 3);
    // Step 4 clears the finish state, which matters when coming back from step 5; step 5 sets it,
    // so the next click on Next saves.
    if (step == 4)
        m_frame->setFinish(false);
    else if (step == 5)
        m_frame->setFinish(true);
    // When the wizard starts at the conditions, the rule-list step is not counted: step 3 reads
    // "Step 2".
    setWindowTitle(QStringLiteral("Rule Wizard - Step ")
                   + QString::number(m_startFrame == 2 ? step - 1 : step));
    m_step = step;
}

void frmRuleWizard::cmdNext_Click()
{
    // isFinish holds only after SetStep(5), so this branch saves and closes instead of moving on.
    if (m_frame->isFinish()) {
        if (!SaveForm())
            return;
        m_cancelled = false;
        QDialog::done(QDialog::Accepted);
        return;
    }
    NextStep();
}

void frmRuleWizard::NextStep()
{
    // Step 5 is handled by the finish branch, and steps out of range do nothing.
    if (m_step < 1 || m_step > 4)
        return;
    // Read before validation, because ValidInputData can switch m_startFrame to 2 for a new rule;
    // the check below then skips loading.
    const bool choosing = m_step == 1;
    if (!ValidInputData())
        return;
    // The first step's question may have switched to a new rule.
    if (choosing && m_startFrame == 1) {
        const QString key = selectedRuleKey();
        // The rule is reloaded only when the selection differs from the loaded one, so going back
        // and forward keeps the user's edits.
        if (m_ruleKey.isEmpty() || key != m_ruleKey) {
            const std::optional<qint32> id = modUtility::GetIDFromKey(key, RuleKeyPrefix);
            const clsRulePtr rule =
                id && m_catalog ? m_catalog->GetRule(clsRule::MessageRule, *id) : nullptr;
            // An id that does not parse, or a rule the catalog cannot find, leaves the wizard on
            // step 1 with no message.
            if (!rule)
                return;
            m_ruleKey = key;
            PopulateObject(rule);
        }
    }
    SetStep(m_step + 1);
}

void frmRuleWizard::cmdBack_Click()
{
    BackStep();
}

void frmRuleWizard::BackStep()
{
    // Back never goes before the starting step; for example, from step 2 with m_startFrame 2 it
    // does nothing.
    if (m_step > m_startFrame)
        SetStep(m_step - 1);
}

QString frmRuleWizard::selectedRuleKey() const
{
    const QTreeWidgetItem *item = lvwRules->currentItem();
    // currentItem can be an unselected item, so a selection is also required before its key is
    // returned.
    return item && item->isSelected() ? item->data(0, modUtility::ListItemKeyRole).toString()
                                      : QString();
}

void frmRuleWizard::warn(const QString &message)
{
    UserDialogs::message(this, QMessageBox::Warning, windowTitle(), message);
}

bool frmRuleWizard::ValidInputData()
{
    switch (m_step) {
    case 1: {
        if (!selectedRuleKey().isEmpty())
            return true;
        // Rules exist but none is chosen, so the user must pick one.
        if (lvwRules->topLevelItemCount() > 0) {
            warn(QStringLiteral("Please select an rule which you want to edit."));
            return false;
        }
        const auto answer = UserDialogs::message(
            this, QMessageBox::Question, windowTitle(),
            QStringLiteral("You do not set up any rule yet, Do you want to set up a new rule?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // From here the wizard acts as if it started at the conditions, which affects Back and
            // the step numbers.
            m_startFrame = 2;
            startNewRule();
            return true;
        }
        warn(QStringLiteral("There are not any rule. The wizard can not cotinue."));
        return false;
    }
    // Step 2 has no check and falls through to the default case; conditions are only judged at
    // save time, through readable().
    case 3:
        if (const auto failure = RuleStore::CheckActions(m_panel->actions())) {
            warn(failure->message);
            return false;
        }
        return true;
    case 4: {
        // Without a catalog, step 4 cannot move on, and no message is shown.
        if (!m_catalog)
            return false;
        if (const auto failure = RuleStore::CheckName(txtName->text(), m_newRule, *m_catalog,
                                                      RuleStore::Wording::Wizard)) {
            warn(failure->message);
            txtName->setFocus();
            return false;
        }
        // Having accounts is enough to continue; attaching the rule to one is optional.
        if (lvwAccounts->topLevelItemCount() > 0)
            return true;
        const auto answer = UserDialogs::message(
            this, QMessageBox::Question, windowTitle(),
            QStringLiteral("You do not have any account yet, you can create a account by clicking "
                           "\"Add\" Button.\r\nDo you want to create account?"),
            QMessageBox::Yes | QMessageBox::No);
        // A "No" answer lets the rule go on without accounts; a "Yes" keeps the wizard on this
        // step. The add button gets focus only if the attach box has enabled it.
        if (answer != QMessageBox::Yes)
            return true;
        if (cmdAddAccount->isEnabled())
            cmdAddAccount->setFocus();
        return false;
    }
    default:
        return true;
    }
}

bool frmRuleWizard::SaveForm()
{
    // With nothing edited, Finish closes as Accepted without writing anything.
    if (!m_changed)
        return true;
    if (!m_catalog || !m_object)
        return false;
    if (!m_panel->readable()) {
        warn(RuleStore::UnreadableMessage());
        return false;
    }
    ScreenPointer::setHourglass();
    bool saved = RuleStore::Save(*m_catalog, m_object, m_newRule, txtName->text(),
                                 *m_panel->conditions(), *m_panel->actions(), WizardSaveLogPrefix);
    if (saved) {
        // Stored now: a retry after a failed link updates it.
        m_newRule = false;
        const AccountCollection accounts = chkAttachAccount->isChecked()
                                               ? RuleAccountList::ticked(lvwAccounts, *m_catalog)
                                               : AccountCollection();
        // The result now covers both the rule save and the account links; an unchecked box passes
        // an empty collection.
        saved = RuleStore::LinkAccounts(*m_catalog, m_object->id, accounts, WizardSaveLogPrefix);
    }
    ScreenPointer::setDefault();
    if (!saved)
        warn(RuleStore::SaveFailedMessage());
    return saved;
}

void frmRuleWizard::CloseForm()
{
    // Closing without edits needs no confirmation.
    if (m_changed && !WizardFrame::ConfirmCancel(this))
        return;
    m_cancelled = true;
    QDialog::done(QDialog::Rejected);
}

void frmRuleWizard::cmdAddAccount_Click()
{
    if (RuleAccountList::addNew(this, lvwAccounts, m_catalog))
        m_changed = true;
}

bool frmRuleWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvwRules && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        lvwRules_Delete();
    // The key event still goes on to normal handling.
    return QDialog::eventFilter(watched, event);
}

void frmRuleWizard::lvwRules_Delete()
{
    if (!m_catalog)
        return;
    // DeleteSelected returns the deleted row's key, or an empty string when nothing was deleted;
    // the catalog deletes the rule by its id.
    const QString key = ListRowDelete::DeleteSelected(
        this, lvwRules, modUtility::ListItemKeyRole, RuleKeyPrefix,
        [this](qint32 id) { return m_catalog->DeleteRule(QString::number(id)); });
    // Forgetting the deleted rule's key makes the next selection load its rule afresh.
    if (!key.isEmpty() && key == m_ruleKey)
        m_ruleKey.clear();
}
