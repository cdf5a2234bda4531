// The rule editor offscreen on a temporary catalog: loading, the change
// flag, the checks in order with their messages and focus, the save
// question, what is stored (read back with the script codec), a save the
// database refuses, and a rule whose script cannot be read.
#include "LogLines.h"
#include "RuleFixture.h"
#include "clsScript.h"
#include "frmContainsWords.h"
#include "frmRule.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Reads the tick in column 0 of each top-level row of the named tree, in row order, so a test can
// compare a whole list against the rule that was loaded.
QList<bool> ticks(QWidget &window, const char *list)
{
    QList<bool> ticked;
    auto *view = control<QTreeWidget>(window, list);
    for (int row = 0; row < view->topLevelItemCount(); ++row)
        ticked << (view->topLevelItem(row)->checkState(0) == Qt::Checked);
    return ticked;
}

// A stored condition joining a subject word list and a negated sender test with Or; loaded, it
// ticks rows 2 and 4 of the condition list.
const QString StoredCondition =
    QStringLiteral("(((Contains(<SUBJECT>,\"free|#|offer\")))Or (NOT Contains(<FROM>,\"boss\")))");
// Two action lines separated by CR LF, a reply naming a file and a delete; loaded, they tick rows
// 0 and 4 of the action list.
const QString StoredAction = QStringLiteral("Reply(/msgs/thanks.htm|#|)\r\nDelete(|#|)");

} // namespace

class TestRuleEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt runs init and cleanup around every test function and every data row, so each case starts
    // on a fresh temporary catalog and never sees rules stored by another.
    void init() { m_fixture = std::make_unique<RuleFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void okWithoutChangesStoresNothing();
    void checksInOrder_data();
    void checksInOrder();
    void storesANewRuleAsScripts();
    void opensAStoredRuleClean();
    void renamesAStoredRule();
    void answersTheSaveQuestion_data();
    void answersTheSaveQuestion();
    void limitsTheName();
    void aRefusedSaveStaysOpen();
    void neverSavesOverAnUnreadableScript();

private:
    // Builds a shown editor on the fixture's catalog for the given rule; it is shown because the
    // tests read isVisible to tell a closed form from one that stayed open. The window is a local
    // of each test, so it is destroyed before cleanup drops the catalog.
    std::unique_ptr<frmRule> editor(const clsRulePtr &rule)
    {
        auto window = std::make_unique<frmRule>();
        window->setCatalog(m_fixture->catalog);
        window->setObject(rule);
        window->show();
        return window;
    }
    // A blank message rule with id 0; a successful save writes an id into it, a failed one leaves
    // 0.
    static clsRulePtr newRule()
    {
        auto rule = clsRulePtr::create();
        rule->rlType = clsRule::MessageRule;
        return rule;
    }
    // Counts what GetRules(0) returns; the checks expect 0 whenever the form closed or stayed open
    // without saving.
    int storedRules() const { return int(m_fixture->catalog->GetRules(0)->size()); }

    std::unique_ptr<RuleFixture> m_fixture;
};

// A new rule with nothing typed is unchanged, and with no condition ticked the And/Or choice stays
// disabled; OK on such a form closes it as a cancel, stores nothing and shows no message.
void TestRuleEditor::okWithoutChangesStoresNothing()
{
    auto window = editor(newRule());
    QVERIFY(!window->isChanged());
    QVERIFY(!control<QWidget>(*window, "optANDOR_1")->isEnabled());
    control<QPushButton>(*window, "cmdOK")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QCOMPARE(storedRules(), 0);
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

void TestRuleEditor::checksInOrder_data()
{
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("focusName");
    QTest::newRow("no action") << false << QStringLiteral("Any")
                               << QStringLiteral("Please select an Action for Message Rule.")
                               << false;
    QTest::newRow("no name") << true << QString()
                             << QStringLiteral("Please specify a name for your Message Rule.")
                             << true;
    QTest::newRow("a send rule's name")
        << true << QStringLiteral("taken")
        << QStringLiteral("A Rule already exists with this name 'taken', please enter another "
                          "name.")
        << true;
}

void TestRuleEditor::checksInOrder()
{
    QFETCH(bool, withAction);
    QFETCH(QString, message);
    QFETCH(bool, focusName);
    QFETCH(QString, name);
    // A send rule named 'Taken' is already stored; the third row types 'taken', so the name check
    // ignores case, covers send rules too, and quotes the name as typed.
    auto sendRule = clsRulePtr::create();
    sendRule->Name = QStringLiteral("Taken");
    sendRule->rlType = clsRule::SendRule;
    QVERIFY(m_fixture->catalog->AddRule(sendRule));
    auto window = editor(newRule());
    auto *nameBox = control<QLineEdit>(*window, "txtName");
    // Typing 'x' first makes the empty-name row a real edit: setting empty text on an already
    // empty box changes nothing, and an unchanged form closes on OK without any check.
    nameBox->setText(name.isEmpty() ? QStringLiteral("x") : name);
    nameBox->setText(name);
    if (withAction)
        clickTick(*window, "lvwAction", 4);
    control<QPushButton>(*window, "cmdOK")->click();
    // Only the last message is read; every failing row leaves the form open, cancelled and with
    // nothing stored.
    const UserDialogs::MessageRequest shown = m_fixture->dialogs.messages().last();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, QStringLiteral("Message Rule"));
    QCOMPARE(shown.icon, QMessageBox::Warning);
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    // Focus is asserted only for the name checks, where it must land on the name box.
    if (focusName)
        QCOMPARE(window->focusWidget(), nameBox);
    QCOMPARE(storedRules(), 0);
}

void TestRuleEditor::storesANewRuleAsScripts()
{
    const clsRulePtr rule = newRule();
    auto window = editor(rule);
    // The word dialog's answers are registered before the tick that opens it; they add 'free' and
    // 'offer' one at a time and confirm.
    whenShown<frmContainsWords>([](frmContainsWords &words) {
        auto *word = control<QLineEdit>(words, "txtWord");
        for (const char *typed : {"free", "offer"}) {
            word->setText(QLatin1String(typed));
            control<QPushButton>(words, "cmdAdd")->click();
        }
        control<QPushButton>(words, "cmdOK")->click();
    });
    // Ticking row 2 of the condition list opens the word dialog handled above.
    clickTick(*window, "lvwCondition", 2);
    clickTick(*window, "lvwAction", 4);
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Offers"));
    control<QPushButton>(*window, "cmdOK")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    // A successful save writes the new id back into the rule object the editor was given.
    QVERIFY(rule->id != 0);
    const clsRulePtr stored = m_fixture->catalog->GetRule(0, rule->id);
    QVERIFY(stored);
    QCOMPARE(stored->Name, QStringLiteral("Offers"));
    // The reader is given a local copy, not the stored field.
    QString condition = stored->Condition;
    const auto conditions = clsScript::ConvertScriptToCondition(condition);
    QVERIFY(conditions && conditions->size() == 1);
    QCOMPARE(conditions->first()->Field, 3);
    // The two words come back as one value joined by |#|, the same form StoredCondition uses.
    QCOMPARE(conditions->first()->value, QStringLiteral("free|#|offer"));
    // Only the ticked Delete is stored, with an empty argument after |#|.
    QCOMPARE(stored->Action, QStringLiteral("Delete(|#|)"));

    // Actions without conditions store an empty condition script.
    const clsRulePtr bare = newRule();
    auto second = editor(bare);
    clickTick(*second, "lvwAction", 4);
    control<QLineEdit>(*second, "txtName")->setText(QStringLiteral("Bare"));
    control<QPushButton>(*second, "cmdOK")->click();
    QCOMPARE(m_fixture->catalog->GetRule(0, bare->id)->Condition, QString());
}

void TestRuleEditor::opensAStoredRuleClean()
{
    const clsRulePtr rule =
        m_fixture->addRule(QStringLiteral("Stored"), StoredCondition, StoredAction);
    // The rule is read back from the catalog so the editor loads the stored scripts.
    auto window = editor(m_fixture->catalog->GetRule(0, rule->id));
    QCOMPARE(control<QLineEdit>(*window, "txtName")->text(), QStringLiteral("Stored"));
    // Rows 2 and 4 follow the two tests of StoredCondition; rows 0 and 4 of the actions follow its
    // reply and delete lines.
    QCOMPARE(ticks(*window, "lvwCondition"),
             QList<bool>({false, false, true, false, true, false, false, false, false}));
    QCOMPARE(ticks(*window, "lvwAction"),
             QList<bool>({true, false, false, false, true, false, false, false, false}));
    // Loading fills the result pane, four top-level lines here, without marking the form changed.
    QCOMPARE(control<QTreeWidget>(*window, "lvwRuleResult")->topLevelItemCount(), 4);
    QVERIFY(!window->isChanged());
    // Cancel on an unchanged stored rule closes without the save question.
    control<QPushButton>(*window, "cmdCancel")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

void TestRuleEditor::renamesAStoredRule()
{
    // A second rule already called 'Other'; renaming 'Mine' to it is still saved below.
    m_fixture->addRule(QStringLiteral("Other"), {}, StoredAction);
    const clsRulePtr rule =
        m_fixture->addRule(QStringLiteral("Mine"), StoredCondition, StoredAction);
    auto window = editor(m_fixture->catalog->GetRule(0, rule->id));
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Other"));
    control<QPushButton>(*window, "cmdOK")->click();
    QVERIFY(!window->Cancelled());
    const clsRulePtr stored = m_fixture->catalog->GetRule(0, rule->id);
    QCOMPARE(stored->Name, QStringLiteral("Other"));
    // Only the name changed, so both scripts are stored exactly as they were read.
    QCOMPARE(stored->Condition, StoredCondition);
    QCOMPARE(stored->Action, StoredAction);
}

void TestRuleEditor::answersTheSaveQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("cancelled");
    // Columns: the answer given, whether Delete is ticked, whether the form stays open, and
    // whether it counts as cancelled. Yes without an action fails the action check, so the form
    // stays open and nothing is stored.
    QTest::newRow("no") << false << true << false << true;
    QTest::newRow("yes without action") << true << false << true << true;
    QTest::newRow("yes") << true << true << false << false;
}

void TestRuleEditor::answersTheSaveQuestion()
{
    QFETCH(bool, withAction);
    QFETCH(bool, yes);
    QFETCH(bool, open);
    QFETCH(bool, cancelled);
    // The stored rule has no action, so only a row that ticks Delete can pass the checks on Yes.
    const clsRulePtr rule = m_fixture->addRule(QStringLiteral("Mine"), StoredCondition, {});
    const clsRulePtr object = m_fixture->catalog->GetRule(0, rule->id);
    auto window = editor(object);
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Renamed"));
    if (withAction)
        clickTick(*window, "lvwAction", 4);
    // The fixture's dialogs answer the next question with this button.
    m_fixture->dialogs.setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    window->close(); // the close box is Cancel
    const UserDialogs::MessageRequest asked = m_fixture->dialogs.messages().first();
    QCOMPARE(asked.text, QStringLiteral("Do you want to save changes for this Rule?"));
    QCOMPARE(asked.title, QStringLiteral("Vevivade"));
    QCOMPARE(window->isVisible(), open);
    QCOMPARE(window->Cancelled(), cancelled);
    const QString storedName = m_fixture->catalog->GetRule(0, rule->id)->Name;
    // The catalog holds the new name only when the save went through.
    QCOMPARE(storedName, window->Cancelled() ? QStringLiteral("Mine") : QStringLiteral("Renamed"));
    if (window->Cancelled())
        QCOMPARE(object->Name, QStringLiteral("Mine"));
}

void TestRuleEditor::limitsTheName()
{
    auto window = editor(newRule());
    auto *name = control<QLineEdit>(*window, "txtName");
    // Fifty-one typed characters leave fifty: the box takes no more than 50.
    QTest::keyClicks(name, QString(51, QLatin1Char('n')));
    QCOMPARE(name->text().size(), 50);
}

void TestRuleEditor::aRefusedSaveStaysOpen()
{
    // Makes the database refuse inserts into tblRule, so saving a new rule fails.
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblRule"), QStringLiteral("INSERT")));
    const clsRulePtr rule = newRule();
    auto window = editor(rule);
    clickTick(*window, "lvwAction", 4);
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Refused"));
    control<QPushButton>(*window, "cmdOK")->click();
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("The message rule could not be saved. The reason is in the error "
                            "log."));
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    // A failed save leaves the rule object as it came in: no id, and no name copied from the form.
    QCOMPARE(rule->id, 0);
    QCOMPARE(rule->Name, QString());
    // The database's reason goes to the error log under the save method's name; the user only gets
    // the message pointing there.
    QVERIFY(logLines(modUtility::LogFile::Error)
                .contains(QStringLiteral("frmRule_SaveForm error: refused")));
}

void TestRuleEditor::neverSavesOverAnUnreadableScript()
{
    // Two conditions of one kind: the reader gives no collection.
    const QString twice = QStringLiteral("(((Contains(<FROM>,\"a\")))Or (Contains(<FROM>,\"b\")))");
    const clsRulePtr rule = m_fixture->addRule(QStringLiteral("Odd"), twice, StoredAction);
    auto window = editor(m_fixture->catalog->GetRule(0, rule->id));
    QVERIFY(m_fixture->dialogs.lastMessageText().startsWith(
        QStringLiteral("The stored conditions or actions of this rule cannot be read.")));
    // Loading warns once and disables the condition list, so the unreadable script cannot be
    // edited.
    QVERIFY(!control<QTreeWidget>(*window, "lvwCondition")->isEnabled());
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("Changed"));
    // Clearing the recorded messages makes the next check see only what OK shows.
    m_fixture->dialogs.clear();
    // OK repeats the warning and keeps the form open although the name changed, so the unreadable
    // scripts are never overwritten.
    control<QPushButton>(*window, "cmdOK")->click();
    QVERIFY(m_fixture->dialogs.lastMessageText().startsWith(
        QStringLiteral("The stored conditions or actions of this rule cannot be read.")));
    QVERIFY(window->isVisible());
    m_fixture->dialogs.clear();
    // Cancel then closes without the save question, even with the changed name.
    control<QPushButton>(*window, "cmdCancel")->click();
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
    // All three stored fields still hold what was added.
    const clsRulePtr stored = m_fixture->catalog->GetRule(0, rule->id);
    QCOMPARE(stored->Name, QStringLiteral("Odd"));
    QCOMPARE(stored->Condition, twice);
    QCOMPARE(stored->Action, StoredAction);
}

QTEST_MAIN(TestRuleEditor)
#include "tst_ruleeditor.moc"
