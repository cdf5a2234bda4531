// The account wizard offscreen: its steps and captions, choosing and
// reloading accounts, setting up a new one from an empty list, deleting,
// and a failed save.
#include "AccountFixture.h"
#include "ShownWizard.h"
#include "frmAccountWizard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Each test slot gets a new AccountFixture from init and loses it in cleanup. Catalog rows,
// refused statements and scripted dialog answers therefore never carry over from one test to the
// next.
class TestAccountWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AccountFixture>(); }
    void cleanup() { m_fixture.reset(); }
    void walksTheStepsOfANewAccount();
    void setsUpANewAccountFromAnEmptyList();
    void reloadsAnotherAccountWhole();
    void deletesTheRowOnlyWhenTheAccountIsGone();
    void aFailedFinishStaysOpenAndCancelled();

private:
    // Builds and shows a wizard on the fixture's catalog, starting at the given frame. When no
    // account is given, an empty pointer is passed. The tests pass 1 to start at the account list
    // and 2 to start at the details step.
    std::unique_ptr<frmAccountWizard> wizard(qint16 startFrame, const clsAccountPtr &account = {})
    {
        return ShowWizard<frmAccountWizard>(m_fixture->catalog, startFrame, account);
    }
    // QObject::findChild returns null when no child has that object name, so a renamed form widget
    // shows up as a crash where the pointer is used.
    template<typename T> static T *control(QWidget &window, const char *name)
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    // QVERIFY inside this void helper returns only from the helper. A name that is not in the list
    // is recorded as a failure, but the calling test still goes on.
    static void select(frmAccountWizard &window, const QString &name)
    {
        auto *list = control<QTreeWidget>(window, "lvwAccount");
        const auto found = list->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        list->setCurrentItem(found.first());
    }

    std::unique_ptr<AccountFixture> m_fixture;
};

// The caption is one less than the internal step: step 2 reads "Step 1" and step 6 reads "Step 5".
// Back and the rule button stay disabled on the first shown step.
void TestAccountWizard::walksTheStepsOfANewAccount()
{
    auto window = wizard(2);
    auto *back = control<QPushButton>(*window, "cmdBack");
    auto *next = control<QPushButton>(*window, "cmdNext");
    const auto title = [&] {
        return control<QLabel>(*window, "lblTitle")->text();
    };
    QCOMPARE(window->step(), 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("Account Wizard - Step 1"));
    QCOMPARE(title(), QStringLiteral("Enter Account Details"));
    QVERIFY(!back->isEnabled());
    QVERIFY(!control<QWidget>(*window, "cmdRule")->isEnabled());

    // Next with an empty name keeps the wizard on step 2 and reports the missing name through the
    // fixture's dialogs.
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please specify a name for your mail account."));
    control<QLineEdit>(*window, "txtName")->setText(QStringLiteral("New"));
    control<QLineEdit>(*window, "txtUserEmail")->setText(QStringLiteral("new@example.test"));
    window->cmdNext_Click();
    QCOMPARE(title(), QStringLiteral("SMTP"));
    QVERIFY(control<QGroupBox>(*window, "fraSMTPOption")->isHidden());
    // A five-digit port is typed whole; a sixth digit is not taken.
    auto *smtpPort = control<QLineEdit>(*window, "txtSMTPPort");
    smtpPort->clear();
    QTest::keyClicks(smtpPort, QStringLiteral("537851"));
    QCOMPARE(smtpPort->text(), QStringLiteral("53785"));
    // "2.5" is stored as IdleTime 2, so the fraction is dropped on save.
    control<QLineEdit>(*window, "txtTimeIdle")->setText(QStringLiteral("2.5"));
    QVERIFY(control<QLineEdit>(*window, "txtSendGroup")->isEnabled());
    control<QLineEdit>(*window, "txtSendGroup")->setText(QStringLiteral("20"));
    // From the SMTP step, these three clicks reach step 6. That is the last step, and there Next
    // reads "Finish".
    window->cmdNext_Click();
    window->cmdNext_Click();
    window->cmdNext_Click();
    QCOMPARE(window->step(), 6);
    QCOMPARE(window->windowTitle(), QStringLiteral("Account Wizard - Step 5"));
    QCOMPARE(next->text(), QStringLiteral("Finish"));
    window->cmdBack_Click();
    QCOMPARE(next->text(), QStringLiteral("&Next >"));
    // The first click returns to step 6 and the second one finishes. The window is then hidden and
    // not marked cancelled.
    window->cmdNext_Click();
    window->cmdNext_Click();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    // The account is read back from the catalog using the id the wizard gave to its object. This
    // proves the values were stored, not just held in the window.
    const clsAccountPtr stored = m_fixture->catalog->GetAllTypeAccount(window->Object()->id);
    QVERIFY(stored);
    QCOMPARE(stored->Name, QStringLiteral("New"));
    QCOMPARE(stored->STMPPort, QStringLiteral("53785"));
    QCOMPARE(stored->IdleTime, 2);
    QCOMPARE(stored->SendGroup, qint16(20));
    QCOMPARE(stored->AccountType, 1);
}

// Starting at frame 1 with an empty list, Next asks about creating an account. A No answer keeps
// step 1. A Yes answer moves to step 2, which is still captioned "Step 1" with Back disabled.
void TestAccountWizard::setsUpANewAccountFromAnEmptyList()
{
    auto window = wizard(1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Account Wizard - Step 1"));
    // The answer must be scripted before the click that raises the question.
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    window->cmdNext_Click();
    QCOMPARE(window->step(), 1);
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("There is no mail account to be edited. Please create a mail account "
                            "with 'Create New Mail Account' tool."));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QCOMPARE(window->windowTitle(), QStringLiteral("Account Wizard - Step 1"));
    QVERIFY(!control<QPushButton>(*window, "cmdBack")->isEnabled());
}

void TestAccountWizard::reloadsAnotherAccountWhole()
{
    // The changes to A are written with UpdateAccount before the wizard opens, so the wizard loads
    // them from the catalog.
    const clsAccountPtr a = m_fixture->addAccount(QStringLiteral("A"));
    a->IdleTime = 30;
    a->SendGroup = 5;
    a->Timeout = QStringLiteral("90");
    a->Authenticate = 1;
    a->AuthUserName = QStringLiteral("userA");
    QVERIFY(m_fixture->catalog->UpdateAccount(a));
    QVERIFY(m_fixture->addAccount(QStringLiteral("B")));
    auto window = wizard(1);
    select(*window, QStringLiteral("A"));
    window->cmdNext_Click();
    QCOMPARE(window->step(), 2);
    QCOMPARE(control<QLineEdit>(*window, "txtTimeIdle")->text(), QStringLiteral("30"));
    // Because A has Authenticate set to 1, the SMTP option group is shown.
    QVERIFY(!control<QGroupBox>(*window, "fraSMTPOption")->isHidden());
    // Coming back to the same row keeps what was typed meanwhile.
    control<QLineEdit>(*window, "txtUserName")->setText(QStringLiteral("typed"));
    window->cmdBack_Click();
    window->cmdNext_Click();
    QCOMPARE(control<QLineEdit>(*window, "txtUserName")->text(), QStringLiteral("typed"));

    window->cmdBack_Click();
    // Choosing B replaces every field rather than merging with A. Name is "B", the user and idle
    // boxes are empty, the timeout falls back to "60", and the option group is hidden again.
    select(*window, QStringLiteral("B"));
    window->cmdNext_Click();
    QCOMPARE(control<QLineEdit>(*window, "txtName")->text(), QStringLiteral("B"));
    QCOMPARE(control<QLineEdit>(*window, "txtUserName")->text(), QString());
    QCOMPARE(control<QLineEdit>(*window, "txtTimeIdle")->text(), QString());
    QCOMPARE(control<QLineEdit>(*window, "txtTimeOut")->text(), QStringLiteral("60"));
    QCOMPARE(control<QLineEdit>(*window, "txtAuthUserName")->text(), QString());
    QVERIFY(control<QGroupBox>(*window, "fraSMTPOption")->isHidden());
}

void TestAccountWizard::deletesTheRowOnlyWhenTheAccountIsGone()
{
    QVERIFY(m_fixture->addAccount(QStringLiteral("A")));
    QVERIFY(m_fixture->addAccount(QStringLiteral("B")));
    auto window = wizard(1);
    auto *list = control<QTreeWidget>(*window, "lvwAccount");
    QCOMPARE(list->topLevelItemCount(), 2);
    // Only a key release is sent, straight to the list. Deletion is expected to follow the release
    // of Delete.
    const auto pressDelete = [&] {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &release);
    };
    // With A selected, a No answer to the confirmation leaves both rows.
    select(*window, QStringLiteral("A"));
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    pressDelete();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Are you sure you want to delete selected items? "));

    // The fixture now makes DELETE fail. Even after a Yes answer, the row stays and the catalog
    // still holds both accounts, so the row is not removed ahead of the store.
    QVERIFY(m_fixture->refuse(QStringLiteral("DELETE")));
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    pressDelete();
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(m_fixture->catalog->GetAllTypeAccounts()->size(), 2);
}

void TestAccountWizard::aFailedFinishStaysOpenAndCancelled()
{
    const clsAccountPtr stored = m_fixture->addAccount(QStringLiteral("Work"));
    // ExtraString1 "SSL" is saved before the wizard opens. The wizard starts at step 2 with the
    // reloaded account, and four Next clicks reach step 6.
    stored->ExtraString1 = QStringLiteral("SSL");
    QVERIFY(m_fixture->catalog->UpdateAccount(stored));
    auto window = wizard(2, m_fixture->catalog->GetAllTypeAccount(stored->id));
    for (int i = 0; i < 4; ++i)
        window->cmdNext_Click();
    QCOMPARE(window->step(), 6);
    // UPDATE is refused only now, so the earlier steps are unaffected and only the finishing save
    // fails.
    QVERIFY(m_fixture->refuse(QStringLiteral("UPDATE")));
    window->cmdNext_Click();
    QVERIFY(window->isVisible());
    // After a failed save, the wizard stays open and reports itself as cancelled. It keeps that
    // state when it is later closed through Cancel.
    QVERIFY(window->Cancelled());
    QCOMPARE(
        m_fixture->dialogs.lastMessageText(),
        QStringLiteral("The mail account could not be saved. The reason is in the error log."));
    // The cancel question, answered Yes, closes it.
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    window->cmdCancel_Click();
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
}

QTEST_MAIN(TestAccountWizard)
#include "tst_accountwizard.moc"
