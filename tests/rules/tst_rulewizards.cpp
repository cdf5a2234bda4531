// The rule wizard and the auto-reply wizard offscreen on a temporary
// catalog: their steps and captions, the checks of each step, choosing and
// reloading rules, deleting from the rule list, the account links, the
// rules they store (read back with the script codec), and saves the
// database refuses.
#include "NewAccountWizard.h"
#include "RuleFixture.h"
#include "ShownWizard.h"
#include "clsScript.h"
#include "frmAutoReplyWizard.h"
#include "frmRuleWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Selects the row whose text matches exactly. qFatal stops the whole test run, so an absent row
// aborts instead of failing a single check.
void selectRow(QWidget &window, const char *list, const QString &text)
{
    auto *view = control<QTreeWidget>(window, list);
    const auto found = view->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        qFatal("no row %s", qPrintable(text));
    view->setCurrentItem(found.first());
}

// The heading of the current wizard step.
QString title(QWidget &window)
{
    return control<QLabel>(window, "lblTitle")->text();
}

// Names of the accounts linked to a rule, in the order the catalog returns them.
QStringList linkedAccounts(clsCatalog &catalog, qint32 ruleId)
{
    QStringList names;
    const auto accounts = catalog.GetRuleAccounts(ruleId);
    for (const clsAccountPtr &account : *accounts)
        names << account->Name;
    return names;
}

// Stored action script of a rule whose only action is a delete with empty arguments. In the wizard
// it is ticked as row 4 of lvwAction.
const QString DeleteOnly = QStringLiteral("Delete(|#|)");

} // namespace

class TestRuleWizards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<RuleFixture>(); }
    // The opener is cleared before the fixture goes away, because addsANewAccount installs a
    // lambda that captures this test object.
    void cleanup()
    {
        NewAccountWizard::opener() = nullptr;
        m_fixture.reset();
    }

    void walksTheStepsOfANewRule();
    void setsUpANewRuleFromAnEmptyList();
    void reloadsOnlyAnotherRule();
    void finishWithoutChangesWritesNothing();
    void untickingAttachRemovesTheLinks();
    void deletesTheRowOnlyWhenTheRuleIsGone();
    void aRefusedSaveStaysOpen();
    void asksBeforeCancellingChanges();
    void addsANewAccount();

    void makesAnAutoReply();
    void autoReplyChecks_data();
    void autoReplyChecks();
    void autoReplyWithoutDrafts();
    void autoReplyAlwaysAsksToCancel();
    void aRefusedAutoReplyStaysOpen();

private:
    std::unique_ptr<frmRuleWizard> ruleWizard(qint16 startFrame, const clsRulePtr &rule = {})
    {
        // startFrame 1 opens at the rule list and 2 at the condition step. A rule is passed only
        // when editing an existing one.
        return ShowWizard<frmRuleWizard>(m_fixture->catalog, startFrame, rule);
    }
    std::unique_ptr<frmAutoReplyWizard> autoReply()
    {
        auto window = std::make_unique<frmAutoReplyWizard>();
        window->setCatalog(m_fixture->catalog);
        window->show();
        return window;
    }
    // Fills the auto-reply wizard up to its last step.
    void fillAutoReply(frmAutoReplyWizard &window)
    {
        // The empty middle line is dropped, so the stored value becomes "price|#|quote". The three
        // Next clicks pass steps 1 to 3 and stop on step 4, where Next reads Finish.
        control<QPlainTextEdit>(window, "txtCodition")
            ->setPlainText(QStringLiteral("price\n\nquote"));
        window.cmdNext_Click();
        control<QCheckBox>(window, "chkAttachment")->setChecked(true);
        control<QLineEdit>(window, "txtAttachment")->setText(QStringLiteral("/docs/p.pdf"));
        window.cmdNext_Click();
        clickTick(window, "lvwAccounts", 0);
        window.cmdNext_Click();
    }

    std::unique_ptr<RuleFixture> m_fixture;
};

// The internal step counts the rule list as step 1, so internal step 2 is titled "Step 1" and step
// 5 "Step 4". Next at the action step needs a tick. Row 4 is the delete action, which makes the
// stored action DeleteOnly and the condition an empty string.
void TestRuleWizards::walksTheStepsOfANewRule()
{
    m_fixture->addAccount(QStringLiteral("Office"));
    m_fixture->addAccount(QStringLiteral("Shop"));
    m_fixture->addRule(QStringLiteral("Taken"), {}, DeleteOnly);
    auto window = ruleWizard(2);
    auto *back = control<QPushButton>(*window, "cmdBack");
    auto *next = control<QPushButton>(*window, "cmdNext");
    QCOMPARE(window->step(), 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("Rule Wizard - Step 1"));
    QCOMPARE(title(*window), QStringLiteral("Specify Condition"));
    QVERIFY(control<QWidget>(*window, "fraCondition")->isVisible());
    QVERIFY(!control<QWidget>(*window, "fraAction")->isVisible());
    QVERIFY(!back->isEnabled());

    window->cmdNext_Click();
    QCOMPARE(title(*window), QStringLiteral("Specify Action"));
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please select an Action for Message Rule."));
    QCOMPARE(window->step(), 3);
    clickTick(*window, "lvwAction", 4);
    window->cmdNext_Click();
    QCOMPARE(title(*window), QStringLiteral("Select Account"));

    auto *name = control<QLineEdit>(*window, "txtName");
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please specify a name for your Message Rule."));
    // The name check ignores case: "TAKEN" clashes with the stored "Taken", and the message quotes
    // the name as typed.
    name->setText(QStringLiteral("TAKEN"));
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("A Rule name already exists with this name 'TAKEN', please enter "
                            "another name."));
    QCOMPARE(window->focusWidget(), name);
    name->setText(QStringLiteral("Cleanup"));
    // The account list stays disabled until the attach box is ticked. Ticking row 1 links only
    // "Shop".
    auto *attach = control<QCheckBox>(*window, "chkAttachAccount");
    QVERIFY(!control<QTreeWidget>(*window, "lvwAccounts")->isEnabled());
    attach->click();
    QVERIFY(control<QTreeWidget>(*window, "lvwAccounts")->isEnabled());
    clickTick(*window, "lvwAccounts", 1);
    window->cmdNext_Click(); // accounts listed: a tick is not required, but one is made
    QCOMPARE(window->step(), 5);
    QCOMPARE(window->windowTitle(), QStringLiteral("Rule Wizard - Step 4"));
    QCOMPARE(next->text(), QStringLiteral("Finish"));
    // Back from the last step restores the Next label.
    window->cmdBack_Click();
    QCOMPARE(next->text(), QStringLiteral("&Next >"));
    window->cmdNext_Click();
    window->cmdNext_Click();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    const clsRulePtr saved = window->Object();
    QVERIFY(saved && saved->id != 0);
    const clsRulePtr stored = m_fixture->catalog->GetRule(0, saved->id);
    QCOMPARE(stored->Name, QStringLiteral("Cleanup"));
    QCOMPARE(stored->Condition, QString());
    QCOMPARE(stored->Action, DeleteOnly);
    QCOMPARE(linkedAccounts(*m_fixture->catalog, saved->id), QStringList{QStringLiteral("Shop")});
}

// On an empty rule list, Next offers to set up a new rule. After No, the wizard says it cannot
// continue and stays on step 1; after Yes, it moves to the condition step. Back is then disabled,
// so the empty list cannot be reached again.
void TestRuleWizards::setsUpANewRuleFromAnEmptyList()
{
    auto window = ruleWizard(1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Rule Wizard - Step 1"));
    QCOMPARE(title(*window), QStringLiteral("Select Rule"));
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.messages().first().text,
             QStringLiteral("You do not set up any rule yet, Do you want to set up a new rule?"));
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("There are not any rule. The wizard can not cotinue."));
    QCOMPARE(window->step(), 1);
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("Rule Wizard - Step 1"));
    QVERIFY(!control<QPushButton>(*window, "cmdBack")->isEnabled());

    // No accounts: step 4 offers to make one; No lets the step pass.
    clickTick(*window, "lvwAction", 4);
    window->cmdNext_Click();
    window->cmdNext_Click();
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Alone"));
    // With no accounts, the account step asks whether to create one. The Yes answer keeps the
    // wizard on step 4, while No lets it move to step 5.
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    window->cmdNext_Click();
    QCOMPARE(window->step(), 4);
    QVERIFY(m_fixture->dialogs.lastMessageText().startsWith(
        QStringLiteral("You do not have any account yet, you can create a account by clicking "
                       "\"Add\" Button.\r\nDo you want to create account?")));
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    window->cmdNext_Click();
    QCOMPARE(window->step(), 5);
}

// Loading a rule's own action ticks does not count as a change. An edited name survives a trip
// back to the rule list when the same rule stays selected. Choosing another rule reloads its name
// and ticks and drops the change: B's reply ticks row 0 and clears row 4.
void TestRuleWizards::reloadsOnlyAnotherRule()
{
    m_fixture->addRule(QStringLiteral("A"), {}, DeleteOnly);
    m_fixture->addRule(QStringLiteral("B"), {}, QStringLiteral("Reply(/m.htm|#|)"));
    auto window = ruleWizard(1);
    auto *name = control<QLineEdit>(*window, "txtName");
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please select an rule which you want to edit."));
    selectRow(*window, "lvwRules", QStringLiteral("A"));
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QVERIFY(!window->isChanged()); // the rule's own ticks are not the user's
    window->cmdNext_Click();
    window->cmdNext_Click();
    QCOMPARE(name->text(), QStringLiteral("A"));
    name->setText(QStringLiteral("A2"));
    for (int step = 4; step > 1; --step)
        window->cmdBack_Click();
    QCOMPARE(window->step(), 1);
    window->cmdNext_Click();
    QCOMPARE(name->text(), QStringLiteral("A2"));
    QVERIFY(window->isChanged());
    window->cmdBack_Click();
    selectRow(*window, "lvwRules", QStringLiteral("B"));
    window->cmdNext_Click();
    QCOMPARE(name->text(), QStringLiteral("B"));
    QVERIFY(!window->isChanged());
    QCOMPARE(control<QTreeWidget>(*window, "lvwAction")->topLevelItem(0)->checkState(0),
             Qt::Checked);
    QCOMPARE(control<QTreeWidget>(*window, "lvwAction")->topLevelItem(4)->checkState(0),
             Qt::Unchecked);
}

// Updates to the rule table are refused. Any write would therefore fail with a message, so the
// absence of messages and a non-cancelled close show that finishing an unchanged rule writes
// nothing. The four clicks go through steps 2, 3 and 4 and then Finish.
void TestRuleWizards::finishWithoutChangesWritesNothing()
{
    m_fixture->addAccount(QStringLiteral("Office"));
    const clsRulePtr rule = m_fixture->addRule(QStringLiteral("Same"), {}, DeleteOnly);
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblRule"), QStringLiteral("UPDATE")));
    auto window = ruleWizard(2, m_fixture->catalog->GetRule(0, rule->id));
    for (int step = 2; step <= 5; ++step)
        window->cmdNext_Click();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

// An existing link shows the attach box and the account ticked, and this does not count as a
// change. Unticking the box and finishing removes every link and saves the new name.
void TestRuleWizards::untickingAttachRemovesTheLinks()
{
    const clsAccountPtr office = m_fixture->addAccount(QStringLiteral("Office"));
    const clsRulePtr rule = m_fixture->addRule(QStringLiteral("Linked"), {}, DeleteOnly);
    QVERIFY(m_fixture->catalog->AddRuleAccounts(rule->id, {office}));
    auto window = ruleWizard(2, m_fixture->catalog->GetRule(0, rule->id));
    window->cmdNext_Click();
    window->cmdNext_Click();
    auto *attach = control<QCheckBox>(*window, "chkAttachAccount");
    QVERIFY(attach->isChecked());
    QCOMPARE(control<QTreeWidget>(*window, "lvwAccounts")->topLevelItem(0)->checkState(0),
             Qt::Checked);
    QVERIFY(!window->isChanged());
    attach->click();
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Unlinked"));
    window->cmdNext_Click();
    window->cmdNext_Click();
    QVERIFY(!window->Cancelled());
    QVERIFY(linkedAccounts(*m_fixture->catalog, rule->id).isEmpty());
    QCOMPARE(m_fixture->catalog->GetRule(0, rule->id)->Name, QStringLiteral("Unlinked"));
}

// With deletes refused, Delete asks for confirmation but the row stays because the rule is still
// stored. The trigger name joins "refuse", the table and the operation, as given to
// RuleFixture::refuse. Once it is dropped, the same key removes both the row and the rule.
void TestRuleWizards::deletesTheRowOnlyWhenTheRuleIsGone()
{
    m_fixture->addRule(QStringLiteral("Keep"), {}, DeleteOnly);
    m_fixture->addRule(QStringLiteral("Drop"), {}, DeleteOnly);
    auto window = ruleWizard(1);
    auto *rules = control<QTreeWidget>(*window, "lvwRules");
    QCOMPARE(rules->headerItem()->text(0), QStringLiteral("Rule Name"));
    selectRow(*window, "lvwRules", QStringLiteral("Drop"));
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblRule"), QStringLiteral("DELETE")));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(rules, Qt::Key_Delete);
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Are you sure you want to delete selected items? "));
    QCOMPARE(rules->topLevelItemCount(), 2);
    QVERIFY(RuleFixture::run(QStringLiteral("DROP TRIGGER refusetblRuleDELETE")));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(rules, Qt::Key_Delete);
    QCOMPARE(rules->topLevelItemCount(), 1);
    QCOMPARE(m_fixture->catalog->GetRules(0)->size(), 1);
}

// Inserts are refused, so Finish reports the failure. The wizard then stays open, still counts as
// cancelled and keeps id 0.
void TestRuleWizards::aRefusedSaveStaysOpen()
{
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblRule"), QStringLiteral("INSERT")));
    auto window = ruleWizard(2);
    window->cmdNext_Click();
    clickTick(*window, "lvwAction", 4);
    window->cmdNext_Click();
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Refused"));
    m_fixture->dialogs.setNextAnswer(QMessageBox::No); // no account to make
    window->cmdNext_Click();
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("The message rule could not be saved. The reason is in the error "
                            "log."));
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    QCOMPARE(window->Object()->id, 0);
}

// An untouched wizard cancels without asking. Once an action is ticked, closing asks: No keeps the
// window open, and Yes on Cancel closes it with no rule stored.
void TestRuleWizards::asksBeforeCancellingChanges()
{
    auto window = ruleWizard(2);
    window->cmdCancel_Click();
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());

    auto changed = ruleWizard(2);
    clickTick(*changed, "lvwAction", 4);
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    changed->close();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("If you cancel the wizard now, all the changes you have made in this "
                            "wizard will be lost.\r\n\r\nAre you sure you want to cancel the "
                            "wizard now?"));
    QVERIFY(changed->isVisible());
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    changed->cmdCancel_Click();
    QVERIFY(!changed->isVisible());
    QCOMPARE(m_fixture->catalog->GetRules(0)->size(), 0);
}

void TestRuleWizards::addsANewAccount()
{
    // The wizard calls this opener for a new account; here it adds "Fresh" through the fixture
    // instead of opening another window.
    NewAccountWizard::opener() = [this](QWidget *, const QSharedPointer<clsCatalog> &) {
        return m_fixture->addAccount(QStringLiteral("Fresh"));
    };
    auto window = ruleWizard(2);
    window->cmdNext_Click();
    clickTick(*window, "lvwAction", 4);
    window->cmdNext_Click();
    // Add stays disabled until the attach box is ticked. The new account is then listed, made
    // current and ticked.
    auto *add = control<QPushButton>(*window, "cmdAddAccount");
    QVERIFY(!add->isEnabled());
    control<QCheckBox>(*window, "chkAttachAccount")->click();
    QVERIFY(add->isEnabled());
    add->click();
    auto *accounts = control<QTreeWidget>(*window, "lvwAccounts");
    QCOMPARE(accounts->topLevelItemCount(), 1);
    QCOMPARE(accounts->currentItem()->text(0), QStringLiteral("Fresh"));
    QCOMPARE(accounts->currentItem()->checkState(0), Qt::Checked);
}

// With "AutoReply" and "AutoReply3" already taken, the proposed name is "AutoReply4". The
// attachment box starts disabled. The stored rule is read back with the script codec: one Subject
// condition with no join word, a reply to the only draft with its attachment, and a link to the
// ticked account.
void TestRuleWizards::makesAnAutoReply()
{
    m_fixture->addDraft(QStringLiteral("Thanks"), QStringLiteral("/msgs/thanks.htm"));
    m_fixture->addAccount(QStringLiteral("Office"));
    m_fixture->addRule(QStringLiteral("AutoReply"), {}, DeleteOnly);
    m_fixture->addRule(QStringLiteral("AutoReply3"), {}, DeleteOnly);
    auto window = autoReply();
    QCOMPARE(window->windowTitle(), QStringLiteral("Auto Reply Wizard - Step 1"));
    QCOMPARE(title(*window), QStringLiteral("Specify Condition"));
    QVERIFY(!control<QPushButton>(*window, "cmdBack")->isEnabled());
    QCOMPARE(control<QLineEdit>(*window, "txtName")->text(), QStringLiteral("AutoReply4"));
    QVERIFY(!control<QLineEdit>(*window, "txtAttachment")->isEnabled());
    fillAutoReply(*window);
    QCOMPARE(window->step(), 4);
    QCOMPARE(control<QPushButton>(*window, "cmdNext")->text(), QStringLiteral("Finish"));
    window->cmdNext_Click();
    QVERIFY(!window->isVisible());
    const clsRulePtr stored = m_fixture->catalog->GetRule(0, window->rule()->id);
    QCOMPARE(stored->Name, QStringLiteral("AutoReply4"));
    // The codec is given a local copy of the stored condition text.
    QString condition = stored->Condition;
    const auto conditions = clsScript::ConvertScriptToCondition(condition);
    QVERIFY(conditions && conditions->size() == 1);
    QCOMPARE(conditions->first()->Field, 3);
    QCOMPARE(conditions->first()->AndOR, QString());
    QCOMPARE(conditions->first()->value, QStringLiteral("price|#|quote"));
    QCOMPARE(stored->Action, QStringLiteral("Reply(/msgs/thanks.htm[/docs/p.pdf]|#|)"));
    QCOMPARE(linkedAccounts(*m_fixture->catalog, stored->id),
             QStringList{QStringLiteral("Office")});
}

// Each row gives the typed words and name, the step where the wizard must stop, and the one
// message it must show there.
void TestRuleWizards::autoReplyChecks_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("line breaks only")
        << QStringLiteral("\n\n") << QString() << false << 1
        << QStringLiteral("Please type in the word(s) which contain in the subject line of "
                          "incoming email.");
    QTest::newRow("no name") << QStringLiteral("w") << QString() << false << 3
                             << QStringLiteral("Please specify a name for your Message Rule.");
    // The clash ignores case: "old" matches the stored "Old", and the message quotes the typed
    // name.
    QTest::newRow("name taken")
        << QStringLiteral("w") << QStringLiteral("old") << false << 3
        << QStringLiteral("A Rule name already exists with this name 'old', please enter another "
                          "name.");
    // A free name passes, but step 3 still requires at least one ticked account.
    QTest::newRow("no account ticked")
        << QStringLiteral("w") << QStringLiteral("New") << false << 3
        << QStringLiteral("Please select the account(s) you want this AutoReply to apply with. ");
}

void TestRuleWizards::autoReplyChecks()
{
    QFETCH(QString, words);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, step);
    m_fixture->addDraft(QStringLiteral("Thanks"), QStringLiteral("/msgs/thanks.htm"));
    m_fixture->addAccount(QStringLiteral("Office"));
    m_fixture->addRule(QStringLiteral("Old"), {}, DeleteOnly);
    auto window = autoReply();
    control<QPlainTextEdit>(*window, "txtCodition")->setPlainText(words);
    control<QLineEdit>(*window, "txtName")->setText(name);
    // Next is clicked until the first message appears or step 4 is reached; exactly one message
    // must have been shown.
    while (m_fixture->dialogs.messages().isEmpty() && window->step() < 4)
        window->cmdNext_Click();
    QCOMPARE(window->step(), step);
    QCOMPARE(m_fixture->dialogs.lastMessageText(), message);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
}

// Without drafts, the attachment box is disabled. Next from step 2 is refused with a message, and
// the wizard stays on step 2.
void TestRuleWizards::autoReplyWithoutDrafts()
{
    auto window = autoReply();
    QVERIFY(!control<QCheckBox>(*window, "chkAttachment")->isEnabled());
    control<QPlainTextEdit>(*window, "txtCodition")->setPlainText(QStringLiteral("w"));
    window->cmdNext_Click();
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("The Vevivade needs a Message Draft to process 'Auto Reply', please "
                            "create a Message Draft first, then try reopen this wizard again."));
}

// Unlike the rule wizard, cancelling asks even when nothing was changed. No keeps the window open;
// Yes on close shuts it and stores no rule.
void TestRuleWizards::autoReplyAlwaysAsksToCancel()
{
    auto window = autoReply();
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    window->cmdCancel_Click();
    QVERIFY(window->isVisible());
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(m_fixture->catalog->GetRules(0)->size(), 0);
}

// Inserts into the link table are refused, so the rule row is stored but linking fails and the
// wizard stays open. After the trigger is dropped, a second Finish links the same rule, and the
// rule count stays at 1.
void TestRuleWizards::aRefusedAutoReplyStaysOpen()
{
    m_fixture->addDraft(QStringLiteral("Thanks"), QStringLiteral("/msgs/thanks.htm"));
    m_fixture->addAccount(QStringLiteral("Office"));
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblAccountRule"), QStringLiteral("INSERT")));
    auto window = autoReply();
    fillAutoReply(*window);
    window->cmdNext_Click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("The message rule could not be saved. The reason is in the error "
                            "log."));
    QVERIFY(window->isVisible());
    // The rule went in; a second Finish links it without adding it again.
    QCOMPARE(m_fixture->catalog->GetRules(0)->size(), 1);
    QVERIFY(RuleFixture::run(QStringLiteral("DROP TRIGGER refusetblAccountRuleINSERT")));
    window->cmdNext_Click();
    QVERIFY(!window->isVisible());
    QCOMPARE(m_fixture->catalog->GetRules(0)->size(), 1);
    QCOMPARE(linkedAccounts(*m_fixture->catalog, window->rule()->id),
             QStringList{QStringLiteral("Office")});
}

QTEST_MAIN(TestRuleWizards)
#include "tst_rulewizards.moc"
