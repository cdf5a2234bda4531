/*
 * Tests the send rule editor (frmSendRule) and the send rule list (frmEditSendRuleWizard) against
 * a catalog loaded from a newly created application database. Each test gets its own data folder,
 * scripted dialogs and catalog from init, and cleanup releases them in reverse order. addList and
 * addRule seed the catalog through its own Add calls. ScriptedDialogs supplies the answer to each
 * message box and records what was shown, so tests can check the text and title. answerPicker and
 * the inline timers answer modal windows that a click opens and runs before the click returns.
 */
#include "ApplicationDatabase.h"
#include "DropTable.h"
#include "ScriptedDialogs.h"
#include "SendRuleFixture.h"
#include "SendRuleForm.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "frmEditSendRuleWizard.h"
#include "frmSelectMessageOrMailingList.h"
#include "frmSendRule.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Answers the mailing-list picker the rule editor opens: OK on its first
// entry, or Esc.
void answerPicker(QObject *context, bool choose)
{
    // A zero-delay timer only fires once an event loop runs, which here is the picker's own modal
    // loop. So this must be called before the action that opens the picker. The context object
    // drops the timer if it is destroyed first.
    QTimer::singleShot(0, context, [choose] {
        auto *picker =
            qobject_cast<frmSelectMessageOrMailingList *>(QApplication::activeModalWidget());
        // QVERIFY inside the lambda only returns from the lambda; the failure is still recorded
        // against the running test.
        QVERIFY(picker);
        if (choose)
            picker->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        else
            QTest::keyClick(picker, Qt::Key_Escape);
    });
}

// Separator between the action lines of a stored rule.
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The send rule editor and the send rule list, offscreen over a real catalog.
class TestSendRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void validate_data();
    void validate();
    void newRuleStoresThreeLinesInRowOrder();
    void storedRuleOpensWithItsTarget();
    void movePickerCancelledUnticks();
    void cancelAsksToSave_data();
    void cancelAsksToSave();
    void closeBoxStoresNothing();
    void failingAddStaysOpen();

    void listEditRetitles();
    void listDeleteKeepsRulesInUse();
    void listEmpty();

private:
    // Shows the editor on a new rule with the name, 3 days and "Send message".
    void showNewRule(frmSendRule &editor, const clsRulePtr &rule, const QString &name);
    // Writes a list file holding only a header line, registers it, and returns its file location,
    // which the editor shows and stores as a move target.
    QString addList(const QString &name);
    // The rule's condition is "7" days, so a stored rule opens with 7 in the days box.
    clsRulePtr addRule(const QString &name, const QList<qint32> &codes, const QString &target = {});

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    clsCatalogPtr m_catalog;
};

void TestSendRules::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // A QVERIFY failure in init fails the current test function and skips its body.
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    m_catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    QVERIFY(m_catalog);
}

void TestSendRules::cleanup()
{
    // The catalog goes first and the folder last, so nothing still holds the database when its
    // folder is removed.
    m_catalog.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestSendRules::showNewRule(frmSendRule &editor, const clsRulePtr &rule, const QString &name)
{
    // The catalog is set before the rule, the order every test here uses.
    editor.setCatalog(m_catalog);
    editor.setObject(rule);
    editor.show();
    editor.txtName->setText(name);
    editor.txtDays->setText("3");
    // Row 0 is the only ticked action, which satisfies the "select an action" check in Validate.
    editor.lvwAction->item(0)->setCheckState(Qt::Checked);
}

QString TestSendRules::addList(const QString &name)
{
    auto list = clsMailingListPtr::create();
    list->Name = name;
    // The file holds only the header line, so the list has no addresses.
    list->FileLocation = m_folder->writeFile("MailingList/" + name + ".txt", "[Email]\r\n");
    // qFatal stops the whole run, not just this test.
    if (!m_catalog->AddMailingList(list))
        qFatal("cannot add the list");
    return list->FileLocation;
}

clsRulePtr TestSendRules::addRule(const QString &name, const QList<qint32> &codes,
                                  const QString &target)
{
    clsRulePtr rule = sendRule(QStringLiteral("7"), codes, target);
    rule->Name = name;
    if (!m_catalog->AddRule(rule))
        qFatal("cannot add the rule");
    return rule;
}

void TestSendRules::validate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("days");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("refusal");
    // Every bad days value gets this same text, trailing space included.
    const QString days = "Please specify a valid number for the number of days you want to set. ";
    QTest::newRow("passes") << "Birthday"
                            << "7" << true << "";
    // Whitespace alone counts as a name, and padding around the days is accepted.
    QTest::newRow("blank name passes") << "  "
                                       << " 30 " << true << "";
    QTest::newRow("empty name") << ""
                                << "7" << true << "Please specify a name for this Send Rule.";
    QTest::newRow("empty days") << "R"
                                << "" << true << days;
    QTest::newRow("text days") << "R"
                               << "week" << true << days;
    QTest::newRow("decimal days") << "R"
                                  << "1.5" << true << days;
    // A sign is refused, so "-3" fails like text or a decimal.
    QTest::newRow("negative days") << "R"
                                   << "-3" << true << days;
    QTest::newRow("nothing ticked")
        << "R"
        << "7" << false << "Please select an action for this Send Rule.";
}

void TestSendRules::validate()
{
    QFETCH(QString, name);
    QFETCH(QString, days);
    QFETCH(bool, ticked);
    QFETCH(QString, refusal);
    // Only row 1's tick is set from the data, so "nothing ticked" leaves every row clear.
    SendRuleForm::Rows rows;
    rows.ticked[1] = ticked;
    const auto refused = SendRuleForm::Validate(name, days, rows);
    // A missing refusal becomes an empty string, which matches the "" rows.
    QCOMPARE(refused ? refused->text : QString(), refusal);
}

void TestSendRules::newRuleStoresThreeLinesInRowOrder()
{
    // "Archive" is the only list, so the picker's first entry is this file.
    const QString target = addList("Archive");
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    frmSendRule editor;
    editor.setCatalog(m_catalog);
    editor.setObject(rule);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Send Rules"));
    // Names are capped at 50 characters.
    QCOMPARE(editor.txtName->maxLength(), 50);
    editor.txtName->setText("Anniversary");
    editor.txtDays->setText(" 30");
    // The move first, so the order of ticking is not the order stored.
    answerPicker(this, true);
    editor.lvwAction->item(2)->setCheckState(Qt::Checked);
    // Choosing a list writes its location into the row's caption.
    QCOMPARE(editor.lvwAction->item(2)->text(), "Move email address to '" + target + "'");
    // Rows are ticked 2, 1, 0, yet the action below lists them as 0, 1, 2, so the stored order is
    // the row order.
    editor.lvwAction->item(1)->setCheckState(Qt::Checked);
    editor.lvwAction->item(0)->setCheckState(Qt::Checked);
    editor.cmdOK->click();

    QVERIFY(!editor.Cancelled());
    // Adding the rule gives the object a nonzero id.
    QVERIFY(rule->id != 0);
    const clsRulePtr stored = m_catalog->GetRule(clsRule::SendRule, rule->id);
    QVERIFY(stored);
    QCOMPARE(stored->Name, QStringLiteral("Anniversary"));
    QCOMPARE(stored->Condition, QStringLiteral(" 30")); // as typed for a new rule
    QCOMPARE(stored->rlType, qint32(clsRule::SendRule));
    QCOMPARE(stored->Action, "SRSentMessge(|#|)" + kCrLf + "SRRemoveMailingList(|#|)" + kCrLf
                                 + "SRMoveAddress(" + target + "|#|)");
}

void TestSendRules::storedRuleOpensWithItsTarget()
{
    // With codes {12}, the move row is the only one ticked when the rule opens.
    const clsRulePtr rule = addRule("Move", {12}, "/lists/old.txt");
    frmSendRule editor;
    editor.setCatalog(m_catalog);
    editor.setObject(m_catalog->GetRule(clsRule::SendRule, rule->id));
    QCOMPARE(editor.txtName->text(), QStringLiteral("Move"));
    QCOMPARE(editor.txtDays->text(), QStringLiteral("7"));
    QCOMPARE(editor.lvwAction->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(editor.lvwAction->item(2)->checkState(), Qt::Checked);
    QCOMPARE(editor.lvwAction->item(2)->text(),
             QStringLiteral("Move email address to '/lists/old.txt'"));
    // Opening a stored move rule shows its saved target and opens no picker.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    editor.txtName->setText("Moved");
    editor.cmdOK->click();
    QVERIFY(!editor.Cancelled());
    const clsRulePtr stored = m_catalog->GetRule(clsRule::SendRule, rule->id);
    QCOMPARE(stored->Name, QStringLiteral("Moved"));
    // Renaming keeps the action exactly as stored.
    QCOMPARE(stored->Action, QStringLiteral("SRMoveAddress(/lists/old.txt|#|)"));
}

void TestSendRules::movePickerCancelledUnticks()
{
    // Codes {10, 12} tick both the send row and the move row.
    const clsRulePtr rule = addRule("Move", {10, 12}, "/lists/old.txt");
    addList("Other");
    frmSendRule editor;
    editor.setCatalog(m_catalog);
    editor.setObject(m_catalog->GetRule(clsRule::SendRule, rule->id));
    QListWidgetItem *move = editor.lvwAction->item(2);
    // Unticking the move row drops its target and restores the placeholder caption.
    move->setCheckState(Qt::Unchecked);
    QCOMPARE(move->text(), QStringLiteral("Move email address to <Mailing list>"));
    // Esc in the picker that re-ticking opens leaves the row unticked with the placeholder still
    // shown.
    answerPicker(this, false);
    move->setCheckState(Qt::Checked);
    QCOMPARE(move->checkState(), Qt::Unchecked);
    QCOMPARE(move->text(), QStringLiteral("Move email address to <Mailing list>"));
    editor.cmdOK->click();
    // Only the send line survives once the move is dropped.
    QCOMPARE(m_catalog->GetRule(clsRule::SendRule, rule->id)->Action,
             QStringLiteral("SRSentMessge(|#|)"));
}

void TestSendRules::cancelAsksToSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("open");
    // Yes saves a valid rule and closes the editor.
    QTest::newRow("yes stores") << "Keep" << int(QMessageBox::Yes) << true << false;
    // Yes with an empty name fails validation, so nothing is stored and the editor stays open.
    QTest::newRow("yes with an empty name stays") << "" << int(QMessageBox::Yes) << false << true;
    // No closes without storing.
    QTest::newRow("no stores nothing") << "Keep" << int(QMessageBox::No) << false << false;
}

void TestSendRules::cancelAsksToSave()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, open);
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    frmSendRule editor;
    showNewRule(editor, rule, name);
    // The window must be exposed before it can take the Esc key.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    m_dialogs->setNextAnswer(QMessageBox::StandardButton(answer));
    // Esc on a new rule asks whether to save, and the answer queued above decides.
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(m_dialogs->messages()[0].text,
             QStringLiteral("Do you want to save the changes for this Rule?"));
    QCOMPARE(m_dialogs->messages()[0].title, QStringLiteral("Vevivade"));
    QCOMPARE(editor.isVisible(), open);
    QCOMPARE(editor.Cancelled(), !stored);
    QCOMPARE(rule->id != 0, stored);
    QCOMPARE(m_catalog->GetRules(clsRule::SendRule)->size(), stored ? 1 : 0);
}

void TestSendRules::closeBoxStoresNothing()
{
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    frmSendRule editor;
    showNewRule(editor, rule, "Gone");
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The close box shuts the editor with no question and no save.
    editor.close();
    QVERIFY(!editor.isVisible());
    QVERIFY(editor.Cancelled());
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(rule->id, 0);
    // Nothing typed reached the rule object, because it was never saved.
    QVERIFY(rule->Name.isEmpty());
    QCOMPARE(m_catalog->GetRules(clsRule::SendRule)->size(), 0);
}

void TestSendRules::failingAddStaysOpen()
{
    // Without the rule table, AddRule fails. The editor then reports one error, stays open, and
    // counts as cancelled.
    QVERIFY(dropTable(QStringLiteral("tblRule")));
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    frmSendRule editor;
    showNewRule(editor, rule, "Lost");
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.cmdOK->click();
    QVERIFY(editor.isVisible());
    QVERIFY(editor.Cancelled());
    QCOMPARE(rule->id, 0);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->lastMessageText().startsWith("The send rule could not be saved"));
}

void TestSendRules::listEditRetitles()
{
    // Beta is added before Alpha, yet the list shows Alpha first and current.
    addRule("Beta", {10});
    const clsRulePtr alpha = addRule("Alpha", {11});
    frmEditSendRuleWizard list;
    list.setCatalog(m_catalog);
    QCOMPARE(list.windowTitle(), QStringLiteral("Edit Send Rules"));
    QCOMPARE(list.lvwSendRule->topLevelItemCount(), 2);
    QCOMPARE(list.lvwSendRule->currentItem()->text(0), QStringLiteral("Alpha"));
    QVERIFY(list.cmdEdit->isEnabled());

    // The first pass closes the editor without saving and the second clicks OK. The timer answers
    // the modal editor that cmdEdit opens.
    for (const bool ok : {false, true}) {
        QTimer::singleShot(0, this, [ok] {
            auto *editor = qobject_cast<frmSendRule *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            QCOMPARE(editor->txtName->text(), QStringLiteral("Alpha"));
            editor->txtName->setText("Gamma");
            if (ok) {
                editor->cmdOK->click();
            } else {
                editor->close();
            }
        });
        list.cmdEdit->click();
        QCOMPARE(list.lvwSendRule->topLevelItem(0)->text(0),
                 ok ? QStringLiteral("Gamma") : QStringLiteral("Alpha"));
    }
    // The closed pass changed nothing, so the catalog holds the name from the OK pass.
    QCOMPARE(m_catalog->GetRule(clsRule::SendRule, alpha->id)->Name, QStringLiteral("Gamma"));
}

void TestSendRules::listDeleteKeepsRulesInUse()
{
    const clsRulePtr used = addRule("Alpha", {10});
    const clsRulePtr spare = addRule("Beta", {10});
    auto mail = clsMailPtr::create();
    mail->MailType = 2;
    mail->MailTo = "a@x.test";
    // The mail's SendRuleID ties it to the first rule, which makes that rule "in use".
    mail->SendRuleID = used->id;
    QVERIFY(m_catalog->AddMail(mail));

    frmEditSendRuleWizard list;
    list.setCatalog(m_catalog);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // No: nothing goes.
    m_dialogs->setNextAnswer(QMessageBox::No);
    // The Delete key on the tree asks the same question as cmdDelete.
    QTest::keyClick(list.lvwSendRule, Qt::Key_Delete);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages()[0].text,
             QStringLiteral("Are you sure you want to delete selected items? "));
    QCOMPARE(list.lvwSendRule->topLevelItemCount(), 2);

    // Yes on a rule a waiting campaign uses: refused, row and rule stay.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    list.cmdDelete->click();
    // The refusal counts the mails that use the rule.
    QVERIFY(m_dialogs->lastMessageText().contains("used by 1 campaign"));
    QCOMPARE(list.lvwSendRule->topLevelItemCount(), 2);
    QVERIFY(m_catalog->GetRule(clsRule::SendRule, used->id));

    // Row 1 holds Beta, the unused rule.
    list.lvwSendRule->setCurrentItem(list.lvwSendRule->topLevelItem(1));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    list.cmdDelete->click();
    QCOMPARE(list.lvwSendRule->topLevelItemCount(), 1);
    QCOMPARE(m_catalog->GetRules(clsRule::SendRule)->size(), 1);
    QCOMPARE(m_catalog->GetRules(clsRule::SendRule)->first()->id, used->id);
    Q_UNUSED(spare);
}

void TestSendRules::listEmpty()
{
    frmEditSendRuleWizard list;
    list.setCatalog(m_catalog);
    QCOMPARE(list.lvwSendRule->topLevelItemCount(), 0);
    QVERIFY(!list.cmdEdit->isEnabled());
    QVERIFY(!list.cmdDelete->isEnabled());
    // These are called directly because both buttons are disabled on an empty list. Delete adds no
    // second message.
    list.cmdEdit_Click();
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("No message rule exists."));
    list.DeleteRule();
    QCOMPARE(m_dialogs->messages().size(), 1);
}

QTEST_MAIN(TestSendRules)
#include "tst_sendrules.moc"
