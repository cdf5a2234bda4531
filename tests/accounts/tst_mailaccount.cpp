// The account property sheet offscreen: closing and saving, a failed save,
// the enabling rules, and stored values longer than the typing limits.
#include "AccountFixture.h"
#include "frmMailAccount.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QtTest>

// As with the wizard tests, init and cleanup give each slot a new fixture, so catalogs and dialog
// scripts are never shared.
class TestMailAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AccountFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void okWithoutChangeStoresNothing();
    void savesANewAccountWithItsId();
    void cancelAsksAndAYesWithABadEntryStaysOpen();
    void aFailedSaveStaysOpenAndCancelled();
    void loadsWholeAndFollowsUserChangesOnly();

private:
    // Hands the sheet the fixture's catalog and the account, then shows it. The later isVisible
    // checks can then tell whether a button closed the sheet.
    std::unique_ptr<frmMailAccount> sheetFor(const clsAccountPtr &account)
    {
        auto sheet = std::make_unique<frmMailAccount>();
        sheet->setCatalog(m_fixture->catalog);
        sheet->setObject(account);
        sheet->show();
        return sheet;
    }
    template<typename T> static T *control(QWidget &window, const char *name)
    {
        return window.findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<AccountFixture> m_fixture;
};

// A new account with no edits: OK closes the sheet but counts as cancelled. Nothing is stored and
// no message is shown.
void TestMailAccount::okWithoutChangeStoresNothing()
{
    auto sheet = sheetFor(clsAccountPtr::create());
    QCOMPARE(sheet->windowTitle(), QStringLiteral("New Mail Account"));
    QCOMPARE(control<QLineEdit>(*sheet, "txtTimeOut")->text(), QStringLiteral("60"));
    sheet->cmdOK_Click();
    QVERIFY(!sheet->isVisible());
    QVERIFY(sheet->Cancelled());
    QCOMPARE(m_fixture->catalog->GetAllTypeAccounts()->size(), 0);
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

// Clicking the SSL box is stored as ExtraString1 "SSL". POPPort takes its default "110". The id
// the catalog assigns is written back into the sheet's object, so it is nonzero.
void TestMailAccount::savesANewAccountWithItsId()
{
    const clsAccountPtr account = clsAccountPtr::create();
    auto sheet = sheetFor(account);
    control<QLineEdit>(*sheet, "txtName")->setText(QStringLiteral("Sales"));
    control<QLineEdit>(*sheet, "txtUserEmail")->setText(QStringLiteral("sales@example.test"));
    control<QCheckBox>(*sheet, "chkSSL")->click();
    sheet->cmdOK_Click();
    QVERIFY(!sheet->isVisible());
    QVERIFY(!sheet->Cancelled());
    QVERIFY(sheet->Object()->id != 0);
    const clsAccountPtr stored = m_fixture->catalog->GetAllTypeAccount(sheet->Object()->id);
    QVERIFY(stored);
    QCOMPARE(stored->Name, QStringLiteral("Sales"));
    QCOMPARE(stored->ExtraString1, QStringLiteral("SSL"));
    QCOMPARE(stored->AccountType, 1);
    QCOMPARE(stored->POPPort, QStringLiteral("110"));
}

// Cancel on an edited sheet asks with a Warning icon, and Yes means save. Validation then fails,
// so the sheet stays open on the first tab. Two messages are recorded: the question, then the
// address error.
void TestMailAccount::cancelAsksAndAYesWithABadEntryStaysOpen()
{
    auto sheet = sheetFor(clsAccountPtr::create());
    control<QLineEdit>(*sheet, "txtName")->setText(QStringLiteral("Sales"));
    control<QLineEdit>(*sheet, "txtPOPPort")->setText(QStringLiteral("x"));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    sheet->cmdCancel_Click();
    QVERIFY(sheet->isVisible());
    QVERIFY(sheet->Cancelled());
    QCOMPARE(m_fixture->dialogs.messages().size(), 2);
    QCOMPARE(m_fixture->dialogs.messages()[0].text,
             QStringLiteral("Do you want to save changes to this mail account ?"));
    QCOMPARE(m_fixture->dialogs.messages()[0].icon, QMessageBox::Warning);
    // The address comes before the port.
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please enter a valid Email address."));
    QCOMPARE(control<QTabWidget>(*sheet, "stbMailAccount")->currentIndex(), 0);

    // A No answer closes the sheet without saving, so the catalog stays empty.
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    sheet->cmdCancel_Click();
    QVERIFY(!sheet->isVisible());
    QVERIFY(sheet->Cancelled());
    QCOMPARE(m_fixture->catalog->GetAllTypeAccounts()->size(), 0);
}

void TestMailAccount::aFailedSaveStaysOpenAndCancelled()
{
    // UPDATE is refused before the sheet opens. The title shows the stored name after "Mail
    // Account:".
    const clsAccountPtr stored = m_fixture->addAccount(QStringLiteral("Work"));
    QVERIFY(stored);
    QVERIFY(m_fixture->refuse(QStringLiteral("UPDATE")));
    auto sheet = sheetFor(m_fixture->catalog->GetAllTypeAccount(stored->id));
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Mail Account:Work"));
    control<QLineEdit>(*sheet, "txtUserName")->setText(QStringLiteral("Anna"));
    sheet->cmdOK_Click();
    // The failed save keeps the sheet open, marks it cancelled and keeps its object.
    QVERIFY(sheet->isVisible());
    QVERIFY(sheet->Cancelled());
    QVERIFY(sheet->Object());
    QCOMPARE(
        m_fixture->dialogs.lastMessageText(),
        QStringLiteral("The mail account could not be saved. The reason is in the error log."));
}

void TestMailAccount::loadsWholeAndFollowsUserChangesOnly()
{
    const clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Work"));
    account->POPUserName = QStringLiteral("anna");
    // The stored password is 26 characters, longer than the typing limit. The sheet still loads it
    // whole.
    account->POPPassword = QString(26, u'p');
    account->Authenticate = 0;
    account->AuthUserName = QStringLiteral("stale");
    QVERIFY(m_fixture->catalog->UpdateAccount(account));
    auto sheet = sheetFor(m_fixture->catalog->GetAllTypeAccount(account->id));
    auto *password = control<QLineEdit>(*sheet, "txtPOPPassword");
    QCOMPARE(password->text().size(), 26);
    // Typing cannot lengthen a text beyond the limit, but can shorten it.
    password->end(false);
    QTest::keyClick(password, Qt::Key_A);
    QCOMPARE(password->text().size(), 26);
    QTest::keyClick(password, Qt::Key_Backspace);
    QCOMPARE(password->text().size(), 25);
    QTest::keyClick(password, Qt::Key_A);
    QCOMPARE(password->text().size(), 25);

    // Loading leaves both boxes enabled; the user's changes take over.
    auto *minutes = control<QLineEdit>(*sheet, "txtMinutes");
    auto *sendGroup = control<QLineEdit>(*sheet, "txtSendGroup");
    QVERIFY(minutes->isEnabled());
    QVERIFY(sendGroup->isEnabled());
    // Two clicks leave the check box as it was loaded, yet the minutes box ends up disabled. The
    // enabling rule runs only on user changes, not on load.
    control<QCheckBox>(*sheet, "chkCheckMail")->click();
    control<QCheckBox>(*sheet, "chkCheckMail")->click();
    QVERIFY(!minutes->isEnabled());
    // Typing into the idle-time box disables the send-group box.
    QTest::keyClicks(control<QLineEdit>(*sheet, "txtTimeIdle"), QStringLiteral("x"));
    QVERIFY(!sendGroup->isEnabled());

    // Authentication off: its boxes are empty and disabled until ticked.
    auto *authUser = control<QLineEdit>(*sheet, "txtAuthUserName");
    QCOMPARE(authUser->text(), QString());
    QVERIFY(!authUser->isEnabled());
    // Ticking authentication, then same setting, copies the POP user name and the current
    // 25-character password into the authentication boxes.
    control<QCheckBox>(*sheet, "chkAuthentication")->click();
    control<QCheckBox>(*sheet, "chkSameSetting")->click();
    QCOMPARE(authUser->text(), QStringLiteral("anna"));
    QCOMPARE(control<QLineEdit>(*sheet, "txtAuthPassword")->text(), QString(25, u'p'));

    control<QLineEdit>(*sheet, "txtTimeIdle")->clear();
    sheet->cmdOK_Click();
    QVERIFY(!sheet->Cancelled());
    // The saved password is the edited 25-character text, not the 26 characters that were loaded.
    QCOMPARE(m_fixture->catalog->GetAllTypeAccount(account->id)->POPPassword, QString(25, u'p'));
}

QTEST_MAIN(TestMailAccount)
#include "tst_mailaccount.moc"
