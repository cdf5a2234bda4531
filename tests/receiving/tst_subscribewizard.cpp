/*
 * Drives the subscribe and unsubscribe wizard through its three steps (account, mailing list,
 * finish) by clicking its buttons and reading its controls by object name, in both the subscribe
 * mode and the bounce-back mode. Each test gets a fresh RuleFixture in init. The window reads and
 * writes the fixture's catalog, and the fixture's scripted dialogs record the message boxes shown
 * and supply the next answer. Some tests replace the wizard's two global hooks, the new-account
 * opener and the list picker, with lambdas that refer to their locals. Cleanup puts both hooks
 * back so those lambdas are not called after the test ends.
 */
#include "../rules/RuleFixture.h"
#include "LogLines.h"
#include "NewAccountWizard.h"
#include "frmSubscribeWizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// A database list location with a PW part. On the list step the wizard shows that part masked,
// while the stored account keeps the full value; maskedListKeptAndOtherModeKept checks both.
const QString DbList = QStringLiteral("SN:crm(DB:SQL Server;DN:sales;UN:sa;PW:s3cret;TB:Members)");

} // namespace

class TestSubscribeWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void modeTexts_data();
    void modeTexts();
    void noAccountThenNewAccount();
    void chooseAnAccountFirst();
    void maskedListKeptAndOtherModeKept();
    void bounceModeStoresTwiceOnly();
    void emptyListQuestion();
    void backAndForthReloadsStoredValues();
    void closeBoxAsks();
    void failedFinishStaysOpen();
    void listPickerFillsTrimmedLocation();
    void openerReportsApplyNow();

private:
    // Builds a wizard on the fixture's catalog in the given mode and shows it. Showing it is
    // needed because isVisible on a child control, as checked for chkTwiceOnly, is only true once
    // its window is shown.
    std::unique_ptr<frmSubscribeWizard> wizard(bool bounceBack)
    {
        auto window = std::make_unique<frmSubscribeWizard>();
        window->setCatalog(m_fixture->catalog);
        window->setBounceBack(bounceBack);
        window->show();
        return window;
    }
    // Makes the given row of the account list current; row 0 is the first account added to the
    // fixture. Without a current item, Next on step 1 only warns and stays put (see
    // chooseAnAccountFirst).
    void selectRow(frmSubscribeWizard &window, int row)
    {
        auto *list = control<QTreeWidget>(window, QStringLiteral("lvwAccount"));
        list->setCurrentItem(list->topLevelItem(row));
    }
    // On the third step the same button carries the Finish caption and tag, so this helper also
    // finishes the wizard.
    void next(frmSubscribeWizard &window)
    {
        control<QPushButton>(window, QStringLiteral("cmdNext"))->click();
    }
    // Recreated in init and reset in cleanup, so each test starts with no accounts and no recorded
    // dialogs.
    std::unique_ptr<RuleFixture> m_fixture;
    // The list picker that was in force before the test, saved in init and restored in cleanup.
    // listPickerFillsTrimmedLocation replaces it with a lambda that refers to its own local
    // answers.
    frmSubscribeWizard::ListPicker m_picker;
};

void TestSubscribeWizard::init()
{
    m_fixture = std::make_unique<RuleFixture>();
    m_picker = frmSubscribeWizard::listPicker();
}

// The opener is cleared rather than restored because noAccountThenNewAccount sets it to a lambda
// that uses this test's fixture and locals.
void TestSubscribeWizard::cleanup()
{
    NewAccountWizard::opener() = nullptr;
    frmSubscribeWizard::listPicker() = m_picker;
    m_fixture.reset();
}

// One row per mode. The window's caption, list label and delete-box text are compared character
// for character against these strings.
void TestSubscribeWizard::modeTexts_data()
{
    QTest::addColumn<bool>("bounceBack");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("listLabel");
    QTest::addColumn<QString>("deleteBox");
    QTest::newRow("subscribe") << false << "Subcribe/Unsubcribe Wizard"
                               << "Please specify the Mailing List file you want to subscribe or "
                                  "unsubscribe:"
                               << "Delete the message from mail server after subscribe or "
                                  "unsubscribe";
    QTest::newRow("bounce") << true << "Remove Bounced Back Mail Wizard"
                            << "Specify which Mailing List file you wish to remove the bounced "
                               "back email from:"
                            << "Delete the message from the mail server after removing it from "
                               "the mailing list.";
}

// Walks one account through all three steps. Back is off on step 1 and on from step 2, the
// twice-only box shows only in bounce mode, and the last step turns Next into Finish with
// apply-now unchecked.
void TestSubscribeWizard::modeTexts()
{
    QFETCH(bool, bounceBack);
    m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard(bounceBack);
    QTEST(window->windowTitle(), "caption");
    QTEST(control<QLabel>(*window, QStringLiteral("lblMailingList"))->text(), "listLabel");
    QTEST(control<QCheckBox>(*window, QStringLiteral("chkDeleteSubscribe"))->text(), "deleteBox");
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Select Account"));
    auto *back = control<QPushButton>(*window, QStringLiteral("cmdBack"));
    auto *nextButton = control<QPushButton>(*window, QStringLiteral("cmdNext"));
    QVERIFY(!back->isEnabled());
    QCOMPARE(nextButton->text(), QStringLiteral("&Next >"));
    // Because the line edit is the label's buddy, the label's mnemonic moves focus to the list
    // field.
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblMailingList"))->buddy(),
             control<QLineEdit>(*window, QStringLiteral("txtSubscribeList")));

    selectRow(*window, 0);
    next(*window);
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Select Mailing List"));
    QVERIFY(back->isEnabled());
    QCOMPARE(control<QCheckBox>(*window, QStringLiteral("chkTwiceOnly"))->isVisible(), bounceBack);
    // The list picker is there.
    QVERIFY(control<QToolButton>(*window, QStringLiteral("cmdOpenSubList"))->isEnabled());
    // Any non-empty text passes the list step; an empty field asks a question instead (see
    // emptyListQuestion).
    control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"))->setText(QStringLiteral("x"));
    next(*window);
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Finish"));
    QCOMPARE(nextButton->text(), QStringLiteral("Finish"));
    QCOMPARE(nextButton->property("Tag").toString(), QStringLiteral("Finish"));
    QVERIFY(!control<QCheckBox>(*window, QStringLiteral("chkApplyNow"))->isChecked());
}

// With no accounts, Next stays on step 1 and shows a single critical message.
void TestSubscribeWizard::noAccountThenNewAccount()
{
    auto window = wizard(false);
    next(*window);
    QCOMPARE(window->step(), 1);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(m_fixture->dialogs.messages()[0].icon, QMessageBox::Critical);
    QCOMPARE(m_fixture->dialogs.messages()[0].title, QStringLiteral("Subcribe/Unsubcribe Wizard"));
    QCOMPARE(m_fixture->dialogs.messages()[0].text,
             QStringLiteral("Can not find any mail account.\r\nYou can create a new mail account "
                            "by click the \"New Account\" button"));

    QSharedPointer<clsCatalog> catalogSeen;
    // The opener receives the wizard's catalog and returns the account it made. Next then reaches
    // step 2 without selectRow, so the returned account becomes the selected one.
    NewAccountWizard::opener() = [this, &catalogSeen](QWidget *,
                                                      const QSharedPointer<clsCatalog> &catalog) {
        catalogSeen = catalog;
        return m_fixture->addAccount(QStringLiteral("Fresh"));
    };
    // The button follows the opener as the window is made.
    window = wizard(false);
    control<QPushButton>(*window, QStringLiteral("cmdNewAccount"))->click();
    QCOMPARE(catalogSeen, m_fixture->catalog);
    next(*window);
    QCOMPARE(window->step(), 2);
}

// One account exists but none is current, so Next warns and the wizard stays on step 1.
void TestSubscribeWizard::chooseAnAccountFirst()
{
    m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard(false);
    next(*window);
    QCOMPARE(window->step(), 1);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    QCOMPARE(m_fixture->dialogs.messages()[0].icon, QMessageBox::Warning);
    QCOMPARE(m_fixture->dialogs.messages()[0].text, QStringLiteral("Please select a mail account"));
}

// The stored list and delete flag appear on step 2, with the password masked. Unchecking delete
// stores 0 in ExtraInteger1. The masked text is not what gets saved: SubscribeList keeps the full
// location, and ExtraInteger2 is left as it was.
void TestSubscribeWizard::maskedListKeptAndOtherModeKept()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    account->SubscribeList = DbList;
    account->ExtraInteger1 = 1;
    account->ExtraInteger2 = 1;
    QVERIFY(m_fixture->catalog->UpdateAccount(account));

    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    auto *list = control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"));
    QCOMPARE(list->text(),
             QStringLiteral("SN:crm(DB:SQL Server;DN:sales;UN:sa;PW:***;TB:Members)"));
    QVERIFY(control<QCheckBox>(*window, QStringLiteral("chkDeleteSubscribe"))->isChecked());
    control<QCheckBox>(*window, QStringLiteral("chkDeleteSubscribe"))->setChecked(false);
    next(*window);
    // This second Next is Finish. It hides the window without cancelling, and Object() then
    // returns the saved account.
    next(*window);
    QVERIFY(window->isHidden());
    QVERIFY(!window->Cancelled());
    const clsAccountPtr stored = m_fixture->catalog->GetAllTypeAccount(account->id);
    QCOMPARE(stored->SubscribeList, DbList);
    QCOMPARE(stored->ExtraInteger1, 0);
    QCOMPARE(stored->ExtraInteger2, 1); // a bounce-mode setting, untouched here
    QCOMPARE(window->Object()->id, account->id);
}

// In bounce mode the twice-only box starts unchecked for a new account and is stored in
// ExtraInteger2 as 1 once checked.
void TestSubscribeWizard::bounceModeStoresTwiceOnly()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard(true);
    selectRow(*window, 0);
    next(*window);
    auto *twice = control<QCheckBox>(*window, QStringLiteral("chkTwiceOnly"));
    QVERIFY(!twice->isChecked());
    twice->setChecked(true);
    control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"))
        ->setText(QStringLiteral("/lists/members.txt"));
    next(*window);
    next(*window);
    const clsAccountPtr stored = m_fixture->catalog->GetAllTypeAccount(account->id);
    QCOMPARE(stored->SubscribeList, QStringLiteral("/lists/members.txt"));
    QCOMPARE(stored->ExtraInteger2, 1);
}

// Clearing the list and pressing Next asks whether to attach a list. Yes keeps step 2 and puts
// focus on the list field. No moves on to step 3, and Finish then stores an empty SubscribeList
// over the old /lists/old.txt.
void TestSubscribeWizard::emptyListQuestion()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    account->SubscribeList = QStringLiteral("/lists/old.txt");
    QVERIFY(m_fixture->catalog->UpdateAccount(account));
    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    auto *list = control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"));
    list->clear();
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    next(*window);
    QCOMPARE(window->step(), 2);
    QCOMPARE(m_fixture->dialogs.messages().last().icon, QMessageBox::Information);
    QCOMPARE(m_fixture->dialogs.messages().last().text,
             QStringLiteral("Do you want to attach a mailing list file to this mail account?"));
    QCOMPARE(window->focusWidget(), list);
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    next(*window);
    QCOMPARE(window->step(), 3);
    next(*window);
    QCOMPARE(m_fixture->catalog->GetAllTypeAccount(account->id)->SubscribeList, QString());
}

// Going back to step 1 and then forward again reloads the list from the stored account, so the
// typed /lists/new.txt gives way to /lists/old.txt.
void TestSubscribeWizard::backAndForthReloadsStoredValues()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    account->SubscribeList = QStringLiteral("/lists/old.txt");
    QVERIFY(m_fixture->catalog->UpdateAccount(account));
    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    auto *list = control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"));
    list->setText(QStringLiteral("/lists/new.txt"));
    control<QPushButton>(*window, QStringLiteral("cmdBack"))->click();
    QCOMPARE(window->step(), 1);
    QVERIFY(!control<QPushButton>(*window, QStringLiteral("cmdBack"))->isEnabled());
    next(*window);
    QCOMPARE(list->text(), QStringLiteral("/lists/old.txt"));
}

// Closing on step 2 asks a question. No refuses the close, so close() returns false and step 2 is
// kept. Escape followed by Yes cancels: the window hides, Cancelled() is true, and the typed /x is
// never stored.
void TestSubscribeWizard::closeBoxAsks()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(window->step(), 2);
    QCOMPARE(m_fixture->dialogs.messages().last().icon, QMessageBox::Question);
    QCOMPARE(m_fixture->dialogs.messages().last().text,
             QStringLiteral("If you cancel the wizard now, all the changes you have made in this "
                            "wizard will be lost.\r\n\r\nAre you sure you want to cancel the "
                            "wizard now?"));
    control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"))->setText(QStringLiteral("/x"));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(window->isHidden());
    QVERIFY(window->Cancelled());
    QCOMPARE(m_fixture->catalog->GetAllTypeAccount(account->id)->SubscribeList, QString());
}

// A refused UPDATE keeps the window open on step 3 with a critical message and no Object(). Once
// the account is deleted, Finish reports it missing, and the error log's last line carries the
// frmSubscribeWizard_SaveForm heading.
void TestSubscribeWizard::failedFinishStaysOpen()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"))->setText(QStringLiteral("/x"));
    next(*window);
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblAccount"), QStringLiteral("UPDATE")));
    next(*window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->step(), 3);
    QVERIFY(!window->Object());
    QCOMPARE(m_fixture->dialogs.messages().last().icon, QMessageBox::Critical);
    QCOMPARE(m_fixture->dialogs.messages().last().text,
             QStringLiteral("The settings could not be saved to the database."));

    QVERIFY(m_fixture->catalog->DeleteAccount(QString::number(account->id)));
    next(*window);
    QVERIFY(window->isVisible());
    QVERIFY(m_fixture->dialogs.messages().last().text.startsWith(
        QLatin1String("The mail account could not be found.")));
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("frmSubscribeWizard_SaveForm error: ")));
}

// The picker returns an optional location. A value is trimmed into the list field. A nullopt,
// which the second click gets once answers is empty, leaves the field as it was.
void TestSubscribeWizard::listPickerFillsTrimmedLocation()
{
    m_fixture->addAccount(QStringLiteral("Main"));
    QStringList answers = {QStringLiteral("  /lists/picked.txt  ")};
    frmSubscribeWizard::listPicker() =
        [&answers](QWidget *, const QSharedPointer<clsCatalog> &) -> std::optional<QString> {
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    };
    auto window = wizard(false);
    selectRow(*window, 0);
    next(*window);
    auto *open = control<QToolButton>(*window, QStringLiteral("cmdOpenSubList"));
    QVERIFY(open->isEnabled());
    open->click();
    auto *list = control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"));
    QCOMPARE(list->text(), QStringLiteral("/lists/picked.txt"));
    open->click(); // cancelled
    QCOMPARE(list->text(), QStringLiteral("/lists/picked.txt"));
}

// Open runs the wizard modally, so the clicks are queued on a zero-delay timer. The timer fires
// inside the wizard's event loop and finds the window as the active modal widget. The result
// carries Cancelled, the apply-now box and the saved account.
void TestSubscribeWizard::openerReportsApplyNow()
{
    clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Main"));
    QTimer::singleShot(0, [this] {
        auto *window = qobject_cast<frmSubscribeWizard *>(QApplication::activeModalWidget());
        QVERIFY(window);
        selectRow(*window, 0);
        next(*window);
        control<QLineEdit>(*window, QStringLiteral("txtSubscribeList"))
            ->setText(QStringLiteral("/l"));
        next(*window);
        control<QCheckBox>(*window, QStringLiteral("chkApplyNow"))->setChecked(true);
        next(*window);
    });
    const SubscribeWizardResult result =
        frmSubscribeWizard::Open(nullptr, m_fixture->catalog, true);
    QVERIFY(!result.Cancelled);
    QVERIFY(result.chkApplyNow);
    QCOMPARE(result.Object->id, account->id);
    QCOMPARE(result.Object->SubscribeList, QStringLiteral("/l"));
}

QTEST_MAIN(TestSubscribeWizard)
#include "tst_subscribewizard.moc"
