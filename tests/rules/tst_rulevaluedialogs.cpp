// The condition and action value dialogs and the action target pickers
// offscreen: what each shows of its object, its checks and messages, and
// that only a confirmed OK writes into the object.
#include "RuleFixture.h"
#include "frmContainsWords.h"
#include "frmSelectMessageAndMailingList.h"
#include "frmSelectMessageOrMailingList.h"
#include "frmSelectProgram.h"
#include "frmTimeBetween.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Clicks the push button with that object name, so the dialog's own click handler runs as it would
// for a user's click.
void press(QWidget &window, const char *name)
{
    control<QPushButton>(window, QLatin1String(name))->click();
}

// Collects the combo's item texts in order, which is what the user sees; the stored text is kept
// in item data and read separately.
QStringList entries(QComboBox *list)
{
    QStringList texts;
    for (int at = 0; at < list->count(); ++at)
        texts << list->itemText(at);
    return texts;
}

// Stored list specs that carry a password. The pickers show them with "PW:***" but must write them
// back exactly as stored.
const QString DatabaseList = QStringLiteral("SN:srv(DB:Access;DN:d;UN:u;PW:secret;TB:people)");
const QString ServerList =
    QStringLiteral("SN:host(DB:SQL Server;DN:shop;UN:u;PW:secret;TB:buyers)");

} // namespace

class TestRuleValueDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh fixture, and cleanup destroys it, so drafts, lists, recorded messages
    // and dropped tables never carry over into the next test.
    void init() { m_fixture = std::make_unique<RuleFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void collectsWords();
    void editsWordsInPlace();
    void asksForDaysAndTimes();
    void acceptsOnlyAnExistingProgram();
    void offersTargetsByCode_data();
    void offersTargetsByCode();
    void keepsAReplysAttachment();
    void writesForwardsFlag();
    void pickerWithoutEntriesCancels();
    void sendsADraftToAList();
    void reportsAMissingCollection();

private:
    void addTargets();
    std::unique_ptr<RuleFixture> m_fixture;
};

// Adds two drafts and four lists of different kinds: a list file, a database table, a contacts
// folder entry and a server table. The row data of offersTargetsByCode depends on exactly this
// set.
void TestRuleValueDialogs::addTargets()
{
    m_fixture->addDraft(QStringLiteral("Thanks"), QStringLiteral("/msgs/thanks.htm"));
    m_fixture->addDraft(QStringLiteral("Offer"), QStringLiteral("/msgs/offer.htm"));
    m_fixture->addList(QStringLiteral("A file"), QStringLiteral("/lists/a.csv"));
    m_fixture->addList(QStringLiteral("B table"), DatabaseList);
    m_fixture->addList(QStringLiteral("C folder"), QStringLiteral("OutLook-Contacts(00AB)"));
    m_fixture->addList(QStringLiteral("D server"), ServerList);
}

// With an empty word box, Add is disabled and Return adds nothing. OK then warns, leaves the
// dialog open and keeps Cancelled() true. Return adds the typed word and clears the box, because
// Add is the default button. A word added with Add keeps its blanks, so the stored value becomes
// "free|#| offer ".
void TestRuleValueDialogs::collectsWords()
{
    frmContainsWords dialog;
    auto condition = clsConditionPtr::create();
    condition->Field = 3;
    dialog.setListTitle(QStringLiteral("Where the Subject contains"));
    dialog.setObject(condition);
    dialog.show();
    auto *word = control<QLineEdit>(dialog, QStringLiteral("txtWord"));
    auto *add = control<QPushButton>(dialog, QStringLiteral("cmdAdd"));
    QVERIFY(!add->isEnabled());
    QTest::keyClick(word, Qt::Key_Return); // Enter with an empty box adds nothing
    press(dialog, "cmdOK");
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please add specific words to list."));
    QCOMPARE(m_fixture->dialogs.messages().last().title, QStringLiteral("Type Specific Word"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.Cancelled());

    QTest::keyClicks(word, QStringLiteral("free"));
    QTest::keyClick(word, Qt::Key_Return); // Add is the default button
    QCOMPARE(word->text(), QString());
    word->setText(QStringLiteral(" offer "));
    add->click();
    press(dialog, "cmdOK");
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(condition->value, QStringLiteral("free|#| offer "));
}

// The list's row 0 is the title, not a word, so two stored words show as three rows and Remove
// stays disabled on row 0. The cancelled pass runs first on the same condition. That the confirmed
// pass still starts from "free|#|offer" shows that closing wrote nothing. A single remaining word
// is stored without a separator.
void TestRuleValueDialogs::editsWordsInPlace()
{
    auto condition = clsConditionPtr::create();
    condition->Field = 3;
    condition->value = QStringLiteral("free|#|offer");
    for (const bool confirm : {false, true}) {
        frmContainsWords dialog;
        dialog.setListTitle(QStringLiteral("Where the Subject contains"));
        dialog.setObject(condition);
        dialog.show();
        auto *words = control<QListWidget>(dialog, QStringLiteral("lstWords"));
        auto *remove = control<QPushButton>(dialog, QStringLiteral("cmdRemove"));
        QCOMPARE(words->count(), 3);
        QCOMPARE(words->item(0)->text(), QStringLiteral("Where the Subject contains"));
        words->setCurrentRow(0);
        QVERIFY(!remove->isEnabled());
        words->setCurrentRow(1);
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(words->count(), 2);
        if (confirm) {
            press(dialog, "cmdOK");
            QCOMPARE(condition->value, QStringLiteral("offer"));
        } else {
            dialog.close(); // the close box cancels
            QVERIFY(dialog.Cancelled());
            QCOMPARE(condition->value, QStringLiteral("free|#|offer"));
        }
    }
}

// A new condition shows no day ticked. OK without a day shows a message with no icon and the
// application title, and writes nothing. Days are stored in day order, not tick order (7 then 1
// gives "1-7-"). A range from 22:30 to 06:00 is accepted. A second dialog reads the stored days
// and times in setObject, without being shown.
void TestRuleValueDialogs::asksForDaysAndTimes()
{
    auto condition = clsConditionPtr::create();
    condition->Field = 9;
    frmTimeBetween dialog;
    dialog.setObject(condition);
    dialog.show();
    for (int day = 1; day <= 7; ++day)
        QVERIFY(!control<QCheckBox>(dialog, QStringLiteral("chkday_%1").arg(day))->isChecked());
    QCOMPARE(control<QTimeEdit>(dialog, QStringLiteral("DTPFrom"))->displayFormat(),
             QStringLiteral("HH:mm"));
    press(dialog, "cmdOK");
    const UserDialogs::MessageRequest asked = m_fixture->dialogs.messages().last();
    QCOMPARE(asked.text, QStringLiteral("Please specify the date you want to process the message"));
    QCOMPARE(asked.icon, QMessageBox::NoIcon);
    QCOMPARE(asked.title, QStringLiteral("Vevivade"));
    QVERIFY(condition->CheckDate.isEmpty());

    control<QCheckBox>(dialog, QStringLiteral("chkday_7"))->setChecked(true);
    control<QCheckBox>(dialog, QStringLiteral("chkday_1"))->setChecked(true);
    control<QTimeEdit>(dialog, QStringLiteral("DTPFrom"))->setTime(QTime(22, 30));
    control<QTimeEdit>(dialog, QStringLiteral("DTPTo"))->setTime(QTime(6, 0));
    press(dialog, "cmdOK");
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(condition->CheckDate, QStringLiteral("1-7-"));
    QCOMPARE(condition->StartHour, 22);
    QCOMPARE(condition->StartMinute, 30);
    QCOMPARE(condition->EndHour, 6);
    QCOMPARE(condition->EndMinute, 0);

    condition->CheckDate = QStringLiteral("1-2-3-4-5-6-7-");
    frmTimeBetween again;
    again.setObject(condition);
    for (int day = 1; day <= 7; ++day)
        QVERIFY(control<QCheckBox>(again, QStringLiteral("chkday_%1").arg(day))->isChecked());
    QCOMPARE(control<QTimeEdit>(again, QStringLiteral("DTPFrom"))->time(), QTime(22, 30));
}

// An empty path, a nonexistent path and a directory each give the same message and title, leave
// the dialog open and leave File1 untouched. Browse takes its file name from the fixture's
// dialogs.
void TestRuleValueDialogs::acceptsOnlyAnExistingProgram()
{
    const QString program =
        m_fixture->folder.writeFile(QStringLiteral("tools/run.sh"), "#!/bin/sh\n");
    // Owner read and execute only; write permission is not needed for the file to count as a
    // program.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    auto action = clsActionPtr::create();
    action->Action = 7;
    frmSelectProgram dialog;
    dialog.setAction(action);
    dialog.show();
    auto *location = control<QLineEdit>(dialog, QStringLiteral("txtProgramLocation"));
    for (const QString &refused : {QString(), m_fixture->folder.path(QStringLiteral("none")),
                                   m_fixture->folder.path(QStringLiteral("tools"))}) {
        location->setText(refused);
        press(dialog, "cmdOK");
        QCOMPARE(m_fixture->dialogs.lastMessageText(),
                 QStringLiteral("The program you have specified does not exist, please try "
                                "again."));
        QCOMPARE(m_fixture->dialogs.messages().last().title, QStringLiteral("Run a Program"));
        QVERIFY(dialog.isVisible());
    }
    QVERIFY(action->File1.isEmpty());

    // The fixture hands this name to the next file chooser that Browse opens.
    m_fixture->dialogs.setNextFileName(program);
    press(dialog, "cmdBrowse");
    QCOMPARE(location->text(), program);
    press(dialog, "cmdOK");
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(action->File1, program);

    // Reopening with the saved action shows the stored path in the box.
    frmSelectProgram edit;
    edit.setAction(action);
    QCOMPARE(control<QLineEdit>(edit, QStringLiteral("txtProgramLocation"))->text(), program);
}

// For each action code: the window title, the label text, the entry texts offered, whether the
// attachment box and Browse are visible, and the check box text. An empty text means the check box
// is hidden.
void TestRuleValueDialogs::offersTargetsByCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("attachment");
    QTest::addColumn<QString>("box");
    const QString listLabel = QStringLiteral("Please select a Mailing List from list:");
    const QString masked = QStringLiteral("SN:srv(DB:Access;DN:d;UN:u;PW:***;TB:people)");
    const QStringList all = {
        QStringLiteral("/lists/a.csv"), masked, QStringLiteral("OutLook-Contacts(00AB)"),
        QStringLiteral("SN:host(DB:SQL Server;DN:shop;UN:u;PW:***;TB:buyers)")};
    // A sender goes into a list file or a table that can be written (an
    // Access file and an Outlook folder are read-only here); a web form's
    // line and a moved address into a list file; a forward to any list.
    const QStringList writable = {all[0], all[3]};
    // Drafts are offered as offer.htm before thanks.htm, which is not the order addTargets adds
    // them in.
    const QStringList drafts = {QStringLiteral("/msgs/offer.htm"),
                                QStringLiteral("/msgs/thanks.htm")};
    QTest::newRow("1 reply") << 1 << QStringLiteral("Selected Message")
                             << QStringLiteral("Please select a Message from list:") << drafts
                             << true << QStringLiteral("Attach:");
    QTest::newRow("2 add sender") << 2 << QStringLiteral("Add Sender to Selected Mailing List")
                                  << listLabel << writable << false << QString();
    QTest::newRow("3 remove sender")
        << 3 << QStringLiteral("Remove Sender from Selected Mailing List") << listLabel << writable
        << false << QString();
    QTest::newRow("4 forward") << 4
                               << QStringLiteral(
                                      "Forward It to People in the Selected Mailing List")
                               << listLabel << all << false
                               << QStringLiteral("Do not modify original message");
    QTest::newRow("8 web form") << 8 << QStringLiteral("Process web form with mailing list")
                                << listLabel << QStringList({all[0]}) << false << QString();
    QTest::newRow("9 web form reply") << 9 << QStringLiteral("Selected Message")
                                      << QStringLiteral("Please select a Message from list:")
                                      << drafts << true << QStringLiteral("Attach:");
    QTest::newRow("12 move address")
        << 12 << QStringLiteral("Move address to Selected Mailing List") << listLabel
        << QStringList({all[0]}) << false << QString();
    // Code 5 (delete) has no target kind, so the caption and label fall back to generic text and
    // the combo stays empty.
    QTest::newRow("5 has none") << 5 << QStringLiteral("Select &")
                                << QStringLiteral(
                                       "&Please select a Message/Mailing List from list.")
                                << QStringList() << false << QString();
}

// The test returns early when nothing is offered. Otherwise it picks the second entry, or the only
// one, and OK must write that entry's item data. For code 2 this is the server list and for code 4
// the database list, in both cases with the real password.
void TestRuleValueDialogs::offersTargetsByCode()
{
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QStringList, offered);
    QFETCH(int, code);
    QFETCH(QString, box);
    QFETCH(bool, attachment);
    addTargets();
    auto action = clsActionPtr::create();
    action->Action = code;
    frmSelectMessageOrMailingList dialog;
    dialog.setCatalog(m_fixture->catalog);
    dialog.setAction(action);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(control<QLabel>(dialog, QStringLiteral("lblMessageOrMailingList"))->text(), label);
    auto *list = control<QComboBox>(dialog, QStringLiteral("cboFileName"));
    QCOMPARE(entries(list), offered);
    auto *check = control<QCheckBox>(dialog, QStringLiteral("chkAttachment"));
    QCOMPARE(check->isVisible(), !box.isEmpty());
    if (!box.isEmpty())
        QCOMPARE(check->text(), box);
    QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("txtAttachment"))->isVisible(), attachment);
    QCOMPARE(control<QPushButton>(dialog, QStringLiteral("cmdBrowse"))->isVisible(), attachment);
    if (list->count() == 0)
        return;
    // The entry carries the stored text, password and all.
    list->setCurrentIndex(list->count() > 1 ? 1 : 0);
    press(dialog, "cmdOK");
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(action->File1, list->currentData().toString());
    if (code == 2)
        QCOMPARE(action->File1, ServerList);
    if (code == 4)
        QCOMPARE(action->File1, DatabaseList);
}

// The stored draft path "/MSGS/thanks.htm" differs in case from the entry, yet that entry is
// selected. OK then writes the entry's own spelling. The bracketed part is split off into the
// ticked attachment box.
void TestRuleValueDialogs::keepsAReplysAttachment()
{
    addTargets();
    auto action = clsActionPtr::create();
    action->Action = 1;
    action->File1 = QStringLiteral("/MSGS/thanks.htm[/docs/price.pdf]");
    const QString stored = action->File1;
    // One pass of the loop: a name for the failure message, a change applied before OK, and the
    // File1 that OK must write.
    struct Case
    {
        const char *name;
        std::function<void(frmSelectMessageOrMailingList &)> change;
        QString file1;
    };
    const QList<Case> cases = {
        {"unchanged", [](auto &) {}, QStringLiteral("/msgs/thanks.htm[/docs/price.pdf]")},
        {"attach unticked",
         [](auto &d) { control<QCheckBox>(d, QStringLiteral("chkAttachment"))->click(); },
         QStringLiteral("/msgs/thanks.htm")},
        {"empty attachment",
         [](auto &d) { control<QLineEdit>(d, QStringLiteral("txtAttachment"))->clear(); },
         QStringLiteral("/msgs/thanks.htm")},
    };
    for (const Case &c : cases) {
        // Each pass restores the stored text, because the previous pass's OK overwrote File1.
        action->File1 = stored;
        frmSelectMessageOrMailingList dialog;
        dialog.setCatalog(m_fixture->catalog);
        dialog.setAction(action);
        dialog.show();
        QCOMPARE(control<QComboBox>(dialog, QStringLiteral("cboFileName"))->currentText(),
                 QStringLiteral("/msgs/thanks.htm"));
        QVERIFY(control<QCheckBox>(dialog, QStringLiteral("chkAttachment"))->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("txtAttachment"))->text(),
                 QStringLiteral("/docs/price.pdf"));
        c.change(dialog);
        press(dialog, "cmdOK");
        QVERIFY2(action->File1 == c.file1, c.name);
    }
    // Unticking disables the attachment box; a cancelled browse empties it.
    frmSelectMessageOrMailingList dialog;
    dialog.setCatalog(m_fixture->catalog);
    dialog.setAction(action);
    dialog.show();
    auto *check = control<QCheckBox>(dialog, QStringLiteral("chkAttachment"));
    QVERIFY(!control<QLineEdit>(dialog, QStringLiteral("txtAttachment"))->isEnabled());
    check->click();
    QVERIFY(control<QPushButton>(dialog, QStringLiteral("cmdBrowse"))->isEnabled());
    control<QLineEdit>(dialog, QStringLiteral("txtAttachment"))->setText(QStringLiteral("/x"));
    press(dialog, "cmdBrowse");
    QCOMPARE(control<QLineEdit>(dialog, QStringLiteral("txtAttachment"))->text(), QString());
    press(dialog, "cmdCancel");
    QVERIFY(dialog.Cancelled());
    QCOMPARE(action->File1, QStringLiteral("/msgs/thanks.htm"));
}

// For a forward, File2 "1" ticks the "Do not modify original message" box. Unticking it writes an
// empty File2 and leaves the chosen list in File1.
void TestRuleValueDialogs::writesForwardsFlag()
{
    addTargets();
    auto action = clsActionPtr::create();
    action->Action = 4;
    action->File1 = QStringLiteral("/lists/a.csv");
    action->File2 = QStringLiteral("1");
    frmSelectMessageOrMailingList dialog;
    dialog.setCatalog(m_fixture->catalog);
    dialog.setAction(action);
    dialog.show();
    auto *check = control<QCheckBox>(dialog, QStringLiteral("chkAttachment"));
    QVERIFY(check->isChecked());
    check->click();
    press(dialog, "cmdOK");
    QCOMPARE(action->File1, QStringLiteral("/lists/a.csv"));
    QCOMPARE(action->File2, QString());
}

// On an empty catalog, OK in either picker closes it as cancelled without showing any message, and
// nothing is written to the action.
void TestRuleValueDialogs::pickerWithoutEntriesCancels()
{
    auto reply = clsActionPtr::create();
    reply->Action = 1;
    frmSelectMessageOrMailingList one;
    one.setCatalog(m_fixture->catalog);
    one.setAction(reply);
    one.show();
    press(one, "cmdOK");
    QVERIFY(one.Cancelled());
    QVERIFY(!one.isVisible());
    QVERIFY(reply->File1.isEmpty());

    auto send = clsActionPtr::create();
    send->Action = 6;
    frmSelectMessageAndMailingList both;
    both.setCatalog(m_fixture->catalog);
    both.setAction(send);
    both.show();
    press(both, "cmdOK");
    QVERIFY(both.Cancelled());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

// The stored File1 selects index 1, thanks.htm, which comes after offer.htm. The stored File2 is
// shown masked. Picking entry 0 writes the list file while the draft is kept.
void TestRuleValueDialogs::sendsADraftToAList()
{
    addTargets();
    auto send = clsActionPtr::create();
    send->Action = 6;
    send->File1 = QStringLiteral("/msgs/thanks.htm");
    send->File2 = DatabaseList;
    frmSelectMessageAndMailingList dialog;
    dialog.setCatalog(m_fixture->catalog);
    dialog.setAction(send);
    dialog.show();
    QCOMPARE(control<QComboBox>(dialog, QStringLiteral("cboMessageTemplate"))->currentIndex(), 1);
    auto *lists = control<QComboBox>(dialog, QStringLiteral("cboMailingList"));
    QCOMPARE(lists->currentText(), QStringLiteral("SN:srv(DB:Access;DN:d;UN:u;PW:***;TB:people)"));
    lists->setCurrentIndex(0);
    press(dialog, "cmdOK");
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(send->File1, QStringLiteral("/msgs/thanks.htm"));
    QCOMPARE(send->File2, QStringLiteral("/lists/a.csv"));
}

// setAction alone loads the lists and reports a failure with a Critical message under the picker's
// caption. The second pass has both tables gone, and the last message is then the draft one. The
// mailing list combo stays empty in both passes.
void TestRuleValueDialogs::reportsAMissingCollection()
{
    addTargets();
    const QString caption = QStringLiteral("Sent Message to People in the Mailing List");
    for (const char *table : {"tblMailingList", "tblTemplate"}) {
        QVERIFY(RuleFixture::run(QStringLiteral("DROP TABLE ") + QLatin1String(table)));
        auto send = clsActionPtr::create();
        send->Action = 6;
        frmSelectMessageAndMailingList dialog;
        dialog.setCatalog(m_fixture->catalog);
        dialog.setAction(send);
        const UserDialogs::MessageRequest shown = m_fixture->dialogs.messages().last();
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.title, caption);
        QCOMPARE(shown.text, qstrcmp(table, "tblTemplate") == 0
                                 ? QStringLiteral("Can not get the Message Draft from database.")
                                 : QStringLiteral("Can not retrieve the Mailing List from "
                                                  "database."));
        QVERIFY(control<QComboBox>(dialog, QStringLiteral("cboMailingList"))->count() == 0);
    }
    // The other picker shows nothing and opens empty.
    auto reply = clsActionPtr::create();
    reply->Action = 1;
    // The recorded messages are cleared so the check below sees only what the single picker shows.
    m_fixture->dialogs.clear();
    frmSelectMessageOrMailingList dialog;
    dialog.setCatalog(m_fixture->catalog);
    dialog.setAction(reply);
    QCOMPARE(control<QComboBox>(dialog, QStringLiteral("cboFileName"))->count(), 0);
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

QTEST_MAIN(TestRuleValueDialogs)
#include "tst_rulevaluedialogs.moc"
