/*
 * Builds and runs the one-page editor for a single message rule. A RuleEditorPanel supplies the
 * condition, action and description lists and the AND/OR options; this dialog adds the name box
 * and the OK and Cancel buttons. On first show, Form_Load turns the rule's stored condition and
 * action scripts into collections for the panel, or gives it empty collections when the rule is
 * new; m_loading keeps that filling from counting as an edit. OK and the Yes answer on Cancel both
 * run ValidateForm and then SaveForm, which hand the work to RuleStore. Escape and the window's
 * close button also go through cmdCancel_Click, so every exit sets m_cancelled before the dialog
 * finishes.
 */
#include "frmRule.h"

#include "DialogParts.h"
#include "ProgramInfo.h"
#include "RuleEditorPanel.h"
#include "RuleStore.h"
#include "ScreenPointer.h"
#include "TypingLimit.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsScript.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString RuleCaption = QStringLiteral("Message Rule");
// Handed to RuleStore::Save as its last argument; the wizard passes the same text.
const QString RuleSaveLogPrefix = QStringLiteral("frmRule_SaveForm error: ");

} // namespace

frmRule::frmRule(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setWindowTitle(RuleCaption);
    // The panel owns the lists and options; this constructor only sizes them and places them in
    // its own layout.
    m_panel = new RuleEditorPanel(this, nullptr);
    QTreeWidget *conditions = m_panel->lvwCondition();
    QTreeWidget *actions = m_panel->lvwAction();
    QTreeWidget *description = m_panel->lvwRuleResult();
    // Nine rows each without scrolling, within a 768-pixel screen.
    for (QTreeWidget *kinds : {conditions, actions})
        kinds->setFixedSize(470, 9 * kinds->fontMetrics().height() + 24);
    // The description list has a fixed height regardless of font, unlike the two lists above it.
    description->setFixedSize(470, 110);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // The rule name is held to 50 characters as it is typed.
    TypingLimit::apply(txtName, 50);

    auto *title = new QLabel(
        QStringLiteral("Select your Conditions and Actions list then specify the values."), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    auto *options = new QHBoxLayout;
    options->addWidget(m_panel->optANDOR(1));
    options->addWidget(m_panel->optANDOR(2));
    options->addStretch();
    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(
        DialogParts::buddyLabel(QStringLiteral("1. Select the &Condition for you rule:"),
                                conditions, this, "lblCondition"));
    layout->addWidget(conditions);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("2. Select the &Actions for you rule:"), actions, this, "lblAction"));
    layout->addWidget(actions);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("3. Rule &description (double click on an line to edit it):"), description,
        this, "lblDescription"));
    layout->addWidget(description);
    layout->addLayout(options);
    layout->addWidget(
        DialogParts::buddyLabel(QStringLiteral("4. &Name of the rule:"), txtName, this, "lblName"));
    layout->addWidget(txtName);
    layout->addLayout(buttons.layout);
    // The dialog takes the layout's size and cannot be resized, which matches the fixed sizes set
    // on the lists.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The panel is told about loading through setLoading; any change it reports here counts as an
    // edit.
    connect(m_panel, &RuleEditorPanel::changed, this, [this] { m_changed = true; });
    connect(txtName, &QLineEdit::textChanged, this, [this] {
        // Form_Load's setText also fires textChanged, and this check keeps that from marking the
        // rule changed.
        if (!m_loading)
            m_changed = true;
    });
    connect(buttons.ok, &QPushButton::clicked, this, &frmRule::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmRule::cmdCancel_Click);
}

frmRule::~frmRule() = default;

void frmRule::showEvent(QShowEvent *event)
{
    // Loading waits for the first show so that the Catalog and Object set by the opener are used,
    // and it runs only once.
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmRule::Form_Load()
{
    ScreenPointer::setHourglass();
    m_loaded = true;
    m_loading = true;
    m_panel->setLoading(true);
    m_panel->logic().setCatalog(m_catalog);
    // With no rule supplied, a fresh rule is made; its id of 0 then marks it as new.
    if (!m_object)
        m_object = clsRulePtr::create();
    // The flag goes to CheckName and Save, which treat new and stored rules differently.
    m_newRule = m_object->id == 0;
    if (m_newRule) {
        m_panel->setCollections(ConditionCollectionPtr::create(), ActionCollectionPtr::create());
    } else {
        txtName->setText(m_object->Name);
        QString condition = m_object->Condition;
        const auto conditions = clsScript::ConvertScriptToCondition(condition);
        const auto actions = clsScript::ConvertScriptToAction(m_object->Action);
        // A script that does not convert gives the panel a null collection in its place.
        m_panel->setCollections(conditions ? ConditionCollectionPtr::create(*conditions) : nullptr,
                                actions ? ActionCollectionPtr::create(*actions) : nullptr);
    }
    // Cleared after filling, in case the panel's changed signal fired while the collections were
    // being set.
    m_changed = false;
    m_loading = false;
    m_panel->setLoading(false);
    ScreenPointer::setDefault();
    // The warning comes after the cursor is restored, so the message box does not show the
    // hourglass.
    if (!m_panel->readable())
        warn(RuleStore::UnreadableMessage());
}

void frmRule::warn(const QString &message)
{
    UserDialogs::message(this, QMessageBox::Warning, RuleCaption, message);
}

bool frmRule::ValidateForm()
{
    if (!m_panel->readable()) {
        warn(RuleStore::UnreadableMessage());
        return false;
    }
    // Actions are checked first; the name is checked only when they pass and a catalog exists, so
    // only the first failure is reported.
    auto failure = RuleStore::CheckActions(m_panel->actions());
    if (!failure && m_catalog)
        failure = RuleStore::CheckName(txtName->text(), m_newRule, *m_catalog,
                                       RuleStore::Wording::Editor);
    if (!failure)
        return true;
    warn(failure->message);
    // focusName marks a failure about the name, and focus goes there so the user can correct it.
    if (failure->focusName)
        txtName->setFocus();
    return false;
}

bool frmRule::SaveForm()
{
    // Without a catalog the save fails with no message, and OK leaves the dialog open.
    if (!m_catalog)
        return false;
    ScreenPointer::setHourglass();
    const bool saved = RuleStore::Save(*m_catalog, m_object, m_newRule, txtName->text(),
                                       *m_panel->conditions(), *m_panel->actions(), RuleSaveLogPrefix);
    ScreenPointer::setDefault();
    // Only a failed save is reported here; a successful one is silent.
    if (!saved)
        warn(RuleStore::SaveFailedMessage());
    return saved;
}

void frmRule::cmdOK_Click()
{
    // With nothing edited, OK closes as cancelled and skips validation, so the opener sees
    // Cancelled as true.
    if (!m_changed) {
        m_cancelled = true;
        QDialog::done(QDialog::Rejected);
        return;
    }
    // Each check shows its own warning, and on failure the dialog stays open for another try.
    if (!ValidateForm() || !SaveForm())
        return;
    m_cancelled = false;
    QDialog::done(QDialog::Accepted);
}

void frmRule::cmdCancel_Click()
{
    // Set first so that a "No" answer, or no edits at all, closes the dialog as cancelled.
    m_cancelled = true;
    // A rule that cannot be read cannot be saved: leaving needs no question.
    if (m_changed && m_panel->readable()) {
        const auto answer =
            UserDialogs::message(this, QMessageBox::Warning, ProgramInfo::Title,
                                 QStringLiteral("Do you want to save changes for this Rule?"),
                                 QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // If the save fails, the dialog stays open and m_cancelled stays true.
            if (!ValidateForm() || !SaveForm())
                return;
            m_cancelled = false;
        }
    }
    // Only a "Yes" answer followed by a successful save closes the dialog as Accepted.
    QDialog::done(m_cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void frmRule::reject()
{
    // QDialog calls reject on Escape, so Escape gets the same save question as the Cancel button.
    cmdCancel_Click();
}

void frmRule::closeEvent(QCloseEvent *event)
{
    // The close is ignored so that cmdCancel_Click alone decides whether the dialog ends, through
    // done().
    event->ignore();
    cmdCancel_Click();
}
