// The rule editors' editing logic on its host controls, with the value
// dialogs replaced by a scripted stand-in: ticks and unticks, cancelled
// dialogs, the removal questions, the And/Or choice, double-click edits,
// kinds outside the tables, and ticks set by the program.
#include "ListViewHelpers.h"
#include "RuleEditorPanel.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"

#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Answers the value dialogs in place of a person, in the order asked: a
// confirmed answer writes into the object; without one queued the dialog
// is cancelled.
class ScriptedValueDialogs final : public RuleValueDialogs
{
public:
    // One record per dialog opened, kept in call order, so a test can check which dialog a tick or
    // double-click chose, the list title it got, and how many dialogs opened in all.
    struct Call
    {
        QString dialog;
        QString title;
    };

    // Queues one confirmed condition answer behind any already queued; fill runs on the condition
    // the editor hands to the dialog, so the test decides what the confirmed dialog wrote.
    void confirmCondition(std::function<void(clsCondition &)> fill)
    {
        m_answers.append(Answer{std::move(fill), nullptr});
    }
    void confirmAction(std::function<void(clsAction &)> fill)
    {
        m_answers.append(Answer{nullptr, std::move(fill)});
    }
    // Queues an empty answer, which answer() treats as a cancel; it matters when later answers are
    // queued behind it, since an empty queue cancels anyway.
    void cancel() { m_answers.append(Answer()); }

    // Only this dialog records a list title; the other overrides record an empty one.
    bool ContainsWords(QWidget *, const QString &listTitle, const clsConditionPtr &c) override
    {
        return answer(QStringLiteral("ContainsWords"), listTitle, c.get(), nullptr);
    }
    bool TimeBetween(QWidget *, const clsConditionPtr &c) override
    {
        return answer(QStringLiteral("TimeBetween"), {}, c.get(), nullptr);
    }
    bool SelectProgram(QWidget *, const clsActionPtr &a) override
    {
        return answer(QStringLiteral("SelectProgram"), {}, nullptr, a.get());
    }
    // The catalog argument is ignored here and below; only the action receives the queued answer.
    bool SelectMessageOrMailingList(QWidget *, const QSharedPointer<clsCatalog> &,
                                    const clsActionPtr &a) override
    {
        return answer(QStringLiteral("SelectMessageOrMailingList"), {}, nullptr, a.get());
    }
    bool SelectMessageAndMailingList(QWidget *, const QSharedPointer<clsCatalog> &,
                                     const clsActionPtr &a) override
    {
        return answer(QStringLiteral("SelectMessageAndMailingList"), {}, nullptr, a.get());
    }

    QList<Call> calls;

private:
    // Holds at most one of the two fillers; an empty pair is a cancel.
    struct Answer
    {
        std::function<void(clsCondition &)> condition;
        std::function<void(clsAction &)> action;
    };

    // Logs the call before looking at the queue, so cancelled dialogs are counted too, then takes
    // the next answer first-in first-out. It confirms only when the filler fits the object the
    // dialog got: an action answer reaching ContainsWords returns false and is used up all the
    // same.
    bool answer(const QString &dialog, const QString &title, clsCondition *c, clsAction *a)
    {
        calls.append({dialog, title});
        const Answer next = m_answers.isEmpty() ? Answer() : m_answers.takeFirst();
        if (c && next.condition) {
            next.condition(*c);
            return true;
        }
        if (a && next.action) {
            next.action(*a);
            return true;
        }
        return false;
    }

    QList<Answer> m_answers;
};

// Sets the raw value string; several words are joined by |#|, so "free|#|offer" shows in the rule
// line as 'free; offer'.
void words(clsCondition &c, const QString &value)
{
    c.value = value;
}

} // namespace

// init() builds a fresh panel, answer queue, call log and empty collections for each test, so
// nothing queued or counted carries over from one test to the next.
class TestRuleInterface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsEmptyForANewRule();
    void addsConditionsWithTheirValues();
    void cancelledDialogTakesTheTickBack();
    void removesOnlyWhenTheUserAgrees_data();
    void removesOnlyWhenTheUserAgrees();
    void choosesAndOrForLaterConditions();
    void addsDeleteWithoutADialog();
    void editsALineByDoubleClick();
    void passesOverKindsOutsideTheTables();
    void programTicksNeverReachTheChangeFunctions();

private:
    // Rows are addressed by kind code, which starts at 1: code 3, the Subject row, is the item at
    // index 2.
    QTreeWidgetItem *conditionRow(int code)
    {
        return m_panel->lvwCondition()->topLevelItem(code - 1);
    }
    QTreeWidgetItem *actionRow(int code) { return m_panel->lvwAction()->topLevelItem(code - 1); }
    // A tick or untick as the user makes it.
    static void click(QTreeWidgetItem *row)
    {
        // Changes the state through setCheckState, as a user tick does, so the panel reacts and
        // may keep the new state or put the old one back.
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // The rule description in order; each condition after the first carries a four-space indent
    // and its join word.
    QStringList lines() const
    {
        QStringList texts;
        for (int line = 0; line < m_panel->lvwRuleResult()->topLevelItemCount(); ++line)
            texts << m_panel->lvwRuleResult()->topLevelItem(line)->text(0);
        return texts;
    }
    // Line is 1-based like the codes. UpdateUI is called directly so the And/Or buttons are
    // refreshed for the new line before the test reads them.
    void selectLine(int line)
    {
        QTreeWidgetItem *item = m_panel->lvwRuleResult()->topLevelItem(line - 1);
        m_panel->lvwRuleResult()->setCurrentItem(item);
        m_panel->logic().UpdateUI();
    }
    void addSubjectAndTime();

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_questions;
    std::unique_ptr<QWidget> m_window;
    RuleEditorPanel *m_panel = nullptr;
    std::unique_ptr<ScriptedValueDialogs> m_values;
    ConditionCollectionPtr m_conditions;
    ActionCollectionPtr m_actions;
    // Counts the panel's changed signal; reset by init and by tests that count from a later point.
    int m_changes = 0;
};

void TestRuleInterface::init()
{
    // The changed signal is connected last, after setCollections, so m_changes counts only what a
    // test does itself.
    m_folder = std::make_unique<TestDataFolder>();
    m_questions = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<QWidget>();
    m_panel = new RuleEditorPanel(m_window.get(), nullptr);
    m_values = std::make_unique<ScriptedValueDialogs>();
    m_panel->logic().setValueDialogs(m_values.get());
    m_conditions = ConditionCollectionPtr::create();
    m_actions = ActionCollectionPtr::create();
    m_panel->setCollections(m_conditions, m_actions);
    m_changes = 0;
    connect(m_panel, &RuleEditorPanel::changed, this, [this] { ++m_changes; });
}

void TestRuleInterface::cleanup()
{
    // Resets in the reverse of init's creation order: window first, then question dialogs, then
    // the folder.
    m_window.reset();
    m_questions.reset();
    m_folder.reset();
}

// Builds the common starting rule: Subject (code 3) then time (code 9), each with one confirmed
// answer queued just before its tick. StartHour 9, EndHour 17 and EndMinute 30 show as 09:00 To
// 17:30; the unset start minute shows as 00.
void TestRuleInterface::addSubjectAndTime()
{
    m_values->confirmCondition([](clsCondition &c) { words(c, QStringLiteral("free|#|offer")); });
    click(conditionRow(3));
    m_values->confirmCondition([](clsCondition &c) {
        c.CheckDate = QStringLiteral("2-3-4-5-6-");
        c.StartHour = 9;
        c.EndHour = 17;
        c.EndMinute = 30;
    });
    click(conditionRow(9));
}

// Both tables list nine kinds, none ticked; with no lines, both And/Or buttons are disabled.
void TestRuleInterface::startsEmptyForANewRule()
{
    QCOMPARE(m_panel->lvwCondition()->topLevelItemCount(), 9);
    QCOMPARE(m_panel->lvwAction()->topLevelItemCount(), 9);
    QCOMPARE(conditionRow(1)->text(0),
             QStringLiteral("Where the From line contains <specific word>"));
    QCOMPARE(actionRow(9)->text(0), QStringLiteral("Send <message> to people in the web form"));
    for (int row = 1; row <= 9; ++row) {
        QCOMPARE(conditionRow(row)->checkState(0), Qt::Unchecked);
        QCOMPARE(actionRow(row)->checkState(0), Qt::Unchecked);
    }
    QVERIFY(lines().isEmpty());
    QVERIFY(!m_panel->optANDOR(1)->isEnabled());
    QVERIFY(!m_panel->optANDOR(2)->isEnabled());
}

// Two confirmed ticks give two lines and two changed signals; the first condition keeps an empty
// AndOR and the second gets And. The key role ties a line to its kind, Key=Condition3 for Subject.
void TestRuleInterface::addsConditionsWithTheirValues()
{
    addSubjectAndTime();
    QCOMPARE(lines(),
             QStringList({QStringLiteral("Where the Subject contains 'free; offer'"),
                          QStringLiteral(
                              "    And When time between 09:00 To 17:30 (Mon,Tue,Wed,Thu,Fri)")}));
    QCOMPARE(m_panel->lvwRuleResult()->topLevelItem(0)->data(0, modUtility::ListItemKeyRole),
             QStringLiteral("Key=Condition3"));
    QCOMPARE(m_values->calls.at(0).dialog, QStringLiteral("ContainsWords"));
    QCOMPARE(m_values->calls.at(0).title, QStringLiteral("Where the Subject contains"));
    QCOMPARE(m_values->calls.at(1).dialog, QStringLiteral("TimeBetween"));
    QCOMPARE(m_conditions->size(), 2);
    QCOMPARE(m_conditions->at(0)->AndOR, QString());
    QCOMPARE(m_conditions->at(1)->AndOR, QStringLiteral("And"));
    QCOMPARE(m_changes, 2);
}

// A cancelled dialog leaves the row unticked and the collection empty, for a condition and an
// action alike.
void TestRuleInterface::cancelledDialogTakesTheTickBack()
{
    m_values->cancel();
    click(conditionRow(2));
    m_values->cancel();
    click(actionRow(1));
    QCOMPARE(conditionRow(2)->checkState(0), Qt::Unchecked);
    QCOMPARE(actionRow(1)->checkState(0), Qt::Unchecked);
    QVERIFY(m_conditions->isEmpty());
    QVERIFY(m_actions->isEmpty());
    QCOMPARE(m_values->calls.size(), 2); // the untick by the program asked nothing
    QCOMPARE(m_changes, 0);
}

// Runs the removal test once answering Yes and once answering No.
void TestRuleInterface::removesOnlyWhenTheUserAgrees_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// Unticking asks a Yes/No question before removing anything. On Yes, Subject goes and the time
// condition, now first, loses its And and its indent; on No, the tick is put back and both
// conditions stay.
void TestRuleInterface::removesOnlyWhenTheUserAgrees()
{
    QFETCH(bool, yes);
    addSubjectAndTime();
    m_questions->setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    click(conditionRow(3));
    // last() picks the removal question, the only message this test triggers.
    const UserDialogs::MessageRequest asked = m_questions->messages().last();
    QCOMPARE(asked.title, QStringLiteral("Vevivade"));
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.text, QStringLiteral("Are you sure you want to remove the condition: '\r\n"
                                        "Where the Subject contains <specific word>' from Rule "
                                        "description."));
    if (yes) {
        QCOMPARE(conditionRow(3)->checkState(0), Qt::Unchecked);
        QCOMPARE(lines(), QStringList({QStringLiteral(
                              "When time between 09:00 To 17:30 (Mon,Tue,Wed,Thu,Fri)")}));
        QCOMPARE(m_conditions->first()->AndOR, QString());
    } else {
        QCOMPARE(conditionRow(3)->checkState(0), Qt::Checked);
        QCOMPARE(m_conditions->size(), 2);
    }

    // Code 7 runs a program, so its answer needs only File1; the second click is the untick that
    // asks.
    m_values->confirmAction([](clsAction &a) { a.File1 = QStringLiteral("/bin/true"); });
    click(actionRow(7));
    m_questions->setNextAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
    click(actionRow(7));
    QCOMPARE(m_questions->lastMessageText(),
             QStringLiteral("Are you sure you want to remove this Action: \r\n"
                            "'Run external <program>' ?"));
    QCOMPARE(m_actions->isEmpty(), yes);
    QCOMPARE(actionRow(7)->checkState(0), yes ? Qt::Unchecked : Qt::Checked);
}

void TestRuleInterface::choosesAndOrForLaterConditions()
{
    addSubjectAndTime();
    m_values->confirmAction([](clsAction &a) { a.File1 = QStringLiteral("/lists/a.csv"); });
    click(actionRow(2));
    // Action code 2 opens the dialog that takes a message or a mailing list.
    QVERIFY(m_values->calls.last().dialog == QStringLiteral("SelectMessageOrMailingList"));

    selectLine(2);
    QVERIFY(m_panel->optANDOR(1)->isEnabled());
    QVERIFY(m_panel->optANDOR(1)->isChecked());
    m_changes = 0;
    // Choosing Or rewrites the line in place, keeps it current and emits exactly one changed
    // signal.
    m_panel->optANDOR(2)->click();
    QCOMPARE(m_conditions->at(1)->AndOR, QStringLiteral("Or"));
    QCOMPARE(lines().at(1),
             QStringLiteral("    Or When time between 09:00 To 17:30 (Mon,Tue,Wed,Thu,Fri)"));
    QCOMPARE(m_panel->lvwRuleResult()->currentItem(), m_panel->lvwRuleResult()->topLevelItem(1));
    QCOMPARE(m_changes, 1);

    selectLine(1);
    QVERIFY(!m_panel->optANDOR(1)->isEnabled());
    m_panel->optANDOR_Click(1); // the first line has no join, yet the rule counts as changed
    QCOMPARE(m_conditions->at(0)->AndOR, QString());
    QCOMPARE(m_changes, 2);
    selectLine(3);
    QVERIFY(!m_panel->optANDOR(2)->isEnabled());

    // Selecting a line shows its own choice.
    m_values->confirmCondition([](clsCondition &c) { words(c, QStringLiteral("ann")); });
    click(conditionRow(1));
    selectLine(3);
    QVERIFY(m_panel->optANDOR(1)->isChecked());
    selectLine(2);
    QVERIFY(m_panel->optANDOR(2)->isChecked());
}

// Code 5 is added with no dialog at all, while code 6 needs both a message and a list in one
// dialog; its line shows them as " /m.htm " and " /l.csv ", with a space inside each pair of
// quotes.
void TestRuleInterface::addsDeleteWithoutADialog()
{
    click(actionRow(5));
    QVERIFY(m_values->calls.isEmpty());
    m_values->confirmAction([](clsAction &a) {
        a.File1 = QStringLiteral("/m.htm");
        a.File2 = QStringLiteral("/l.csv");
    });
    click(actionRow(6));
    QCOMPARE(m_values->calls.last().dialog, QStringLiteral("SelectMessageAndMailingList"));
    QCOMPARE(lines(), QStringList({QStringLiteral("Delete it from server"),
                                   QStringLiteral("    And Sent \" /m.htm \" to people in the "
                                                  "\" /l.csv \"")}));
    // Clicking a ticked kind selects its line.
    m_panel->lvwAction_Click(actionRow(6));
    // The key role confirms that the action's line, not a condition's, became current.
    QCOMPARE(m_panel->lvwRuleResult()->currentItem()->data(0, modUtility::ListItemKeyRole),
             QStringLiteral("Key=Action6"));
}

// Double-click reopens the dialog for the selected line: a cancel keeps "free|#|offer", while a
// confirm rewrites the line, here to 'offer'.
void TestRuleInterface::editsALineByDoubleClick()
{
    addSubjectAndTime();
    selectLine(1);
    m_values->cancel();
    m_panel->lvwRuleResult_DblClick();
    QCOMPARE(m_conditions->first()->value, QStringLiteral("free|#|offer"));
    m_values->confirmCondition([](clsCondition &c) { words(c, QStringLiteral("offer")); });
    m_panel->lvwRuleResult_DblClick();
    QCOMPARE(lines().first(), QStringLiteral("Where the Subject contains 'offer'"));
    QCOMPARE(m_changes, 4); // two ticks, two double-clicks, cancelled or not
}

void TestRuleInterface::passesOverKindsOutsideTheTables()
{
    auto odd = clsConditionPtr::create();
    odd->value = QStringLiteral("x");
    m_conditions->append(odd); // a field the reader did not know: code 0
    auto send = clsActionPtr::create();
    send->Action = 11;
    m_actions->append(send);
    // Called again so the lines are rebuilt from the collections as changed above.
    m_panel->setCollections(m_conditions, m_actions);
    // A condition of code 0 shows only its value, as " 'x'"; action 11 gives an empty line, and
    // neither ticks a row.
    QCOMPARE(lines(), QStringList({QStringLiteral(" 'x'"), QString()}));
    for (int row = 1; row <= 9; ++row) {
        QCOMPARE(conditionRow(row)->checkState(0), Qt::Unchecked);
        QCOMPARE(actionRow(row)->checkState(0), Qt::Unchecked);
    }
    selectLine(1);
    m_values->cancel();
    m_panel->lvwRuleResult_DblClick();
    QCOMPARE(m_values->calls.size(), 1);
    QCOMPARE(m_values->calls.first().dialog, QStringLiteral("ContainsWords"));
    // The unknown condition still opens the words dialog, but with an empty list title.
    QCOMPARE(m_values->calls.first().title, QString());
    selectLine(2);
    m_panel->lvwRuleResult_DblClick();
    // The unknown action's line opens no dialog, so the count stays at one.
    QCOMPARE(m_values->calls.size(), 1);
}

// Loading ticks rows 3 and 1 from the data. Neither those ticks nor the later
// CheckConditionActionItem call opens a dialog, asks a question or emits a change.
void TestRuleInterface::programTicksNeverReachTheChangeFunctions()
{
    auto subject = clsConditionPtr::create();
    subject->Field = 3;
    subject->value = QStringLiteral("free");
    auto reply = clsActionPtr::create();
    reply->Action = 1;
    reply->File1 = QStringLiteral("/m.htm");
    auto conditions = ConditionCollectionPtr::create(ConditionCollection{subject});
    auto actions = ActionCollectionPtr::create(ActionCollection{reply});
    m_panel->setCollections(conditions, actions);
    QCOMPARE(conditionRow(3)->checkState(0), Qt::Checked);
    QCOMPARE(actionRow(1)->checkState(0), Qt::Checked);
    m_panel->logic().CheckConditionActionItem();
    QVERIFY(m_values->calls.isEmpty());
    QVERIFY(m_questions->messages().isEmpty());
    QCOMPARE(m_changes, 0);

    // A missing collection (a script that could not be read) disables its list.
    m_panel->setCollections(nullptr, actions);
    QVERIFY(!m_panel->lvwCondition()->isEnabled());
    QVERIFY(m_panel->lvwAction()->isEnabled());
    // With a collection missing, the panel reports the rule as not readable.
    QVERIFY(!m_panel->readable());
}

QTEST_MAIN(TestRuleInterface)
#include "tst_ruleinterface.moc"
