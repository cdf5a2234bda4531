// The POP3 log-on prompt: OK needs both texts, Cancel gives back what was
// set before.
#include "ScriptedDialogs.h"
#include "frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// Each slot builds its own prompt on the stack, so no state is shared between the two tests.
class TestPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void okNeedsBothTexts();
    void cancelKeepsThePresetValues();
};

// A user name of three spaces counts as given. The first OK fails only because the password is
// empty, and the name is kept exactly as typed. Once "pw" is entered, OK accepts both and hides
// the prompt.
void TestPassword::okNeedsBothTexts()
{
    ScriptedDialogs dialogs;
    frmPassword prompt;
    prompt.setServer(QStringLiteral("pop.example.test"));
    prompt.setUsername(QStringLiteral("anna"));
    prompt.show();
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Password"));
    QCOMPARE(prompt.findChild<QLabel *>(QStringLiteral("lblServer"))->text(),
             QStringLiteral("pop.example.test"));
    auto *user = prompt.findChild<QLineEdit *>(QStringLiteral("txtUserName"));
    auto *password = prompt.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    user->setText(QStringLiteral("   "));
    prompt.cmdOk_Click();
    QVERIFY(prompt.isVisible());
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Please enter your login name and password"));
    QCOMPARE(dialogs.messages().last().icon, QMessageBox::Information);
    QCOMPARE(user->text(), QStringLiteral("   "));
    password->setText(QStringLiteral("pw"));
    prompt.cmdOk_Click();
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.Username(), QStringLiteral("   "));
    QCOMPARE(prompt.Password(), QStringLiteral("pw"));
}

// Cancel discards the edits typed into both boxes. Username and Password return "anna" and "old",
// the values set before showing.
void TestPassword::cancelKeepsThePresetValues()
{
    frmPassword prompt;
    prompt.setUsername(QStringLiteral("anna"));
    prompt.setPassword(QStringLiteral("old"));
    prompt.show();
    prompt.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(QStringLiteral("bob"));
    prompt.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("new"));
    prompt.cmdCancel_Click();
    QVERIFY(!prompt.isVisible());
    QCOMPARE(prompt.Username(), QStringLiteral("anna"));
    QCOMPARE(prompt.Password(), QStringLiteral("old"));
}

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
