/*
 * Drives the Retrieve Mail wizard, a dialog listing the catalog's mail accounts, on a RuleFixture
 * catalog. Most tests build the dialog with wizard(), then act on its list and buttons. They read
 * the outcome from Cancelled() and Object(), or from the message boxes that the fixture's scripted
 * dialogs recorded. Run shows the wizard modally and blocks, so its tests queue their clicks on a
 * zero-delay timer that finds the dialog as the active modal widget. The callback handed to Run
 * records what would be received. NewAccountWizard::opener is a static hook that a test may set
 * and that cleanup always clears.
 */
#include "../rules/RuleFixture.h"
#include "ListViewHelpers.h"
#include "NewAccountWizard.h"
#include "frmRetrieveMailWizard.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestRetrieveMailWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsTheMailAccounts();
    void noAccountThenNewAccount();
    void chooseAnAccountFirst();
    void receiveButtons_data();
    void receiveButtons();
    void accountDeletedMeanwhile();
    void cancelEscapeAndCloseBox();

private:
    // Returns a shown wizard on the fixture's catalog. The test owns it, and it is destroyed when
    // the returned unique_ptr goes out of scope.
    std::unique_ptr<frmRetrieveMailWizard> wizard()
    {
        auto window = std::make_unique<frmRetrieveMailWizard>();
        window->setCatalog(m_fixture->catalog);
        window->show();
        return window;
    }
    // Finds the button by object name through control<>, so a test can name cmdReceiveMail_0,
    // cmdReceiveMail_1, cmdAddAccount or cmdCancel as text, and receiveButtons can take the name
    // from its data row.
    void click(frmRetrieveMailWizard &window, const char *name)
    {
        control<QPushButton>(window, QLatin1String(name))->click();
    }
    // Rows follow the list's own order, not the order in which accounts were added, so row 1 is
    // whatever sorts second.
    void select(frmRetrieveMailWizard &window, int row)
    {
        window.lvwAccounts->setCurrentItem(window.lvwAccounts->topLevelItem(row));
    }

    std::unique_ptr<RuleFixture> m_fixture;
};

void TestRetrieveMailWizard::init()
{
    m_fixture = std::make_unique<RuleFixture>();
}

void TestRetrieveMailWizard::cleanup()
{
    // The opener is static and the lambda in noAccountThenNewAccount captures this; it is cleared
    // before the fixture goes so no later test calls into a dead object.
    NewAccountWizard::opener() = nullptr;
    m_fixture.reset();
}

void TestRetrieveMailWizard::listsTheMailAccounts()
{
    // Only accounts like the fixture's own are listed, so the AccountType 2 account is left out.
    // "ann" lists before "Zed", which plain code-point order would reverse. Each row keeps
    // "Account_ID=<id>" under ListItemKeyRole.
    const clsAccountPtr zed = m_fixture->addAccount(QStringLiteral("Zed"));
    const clsAccountPtr ann = m_fixture->addAccount(QStringLiteral("ann"));
    auto other = clsAccountPtr::create();
    other->Name = QStringLiteral("Other kind");
    other->AccountType = 2;
    m_fixture->catalog->AddAccount(other);

    auto window = wizard();
    QCOMPARE(window->windowTitle(), QStringLiteral("Retrieve Mail"));
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblTitle"))->text(),
             QStringLiteral("Retrieve Mail"));
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblPrompt"))->buddy(), window->lvwAccounts);
    QCOMPARE(window->cmdReceiveMail[0]->text(), QStringLiteral("&Receive Mail"));
    QCOMPARE(window->cmdReceiveMail[1]->text(), QStringLiteral("Receive Header"));
    QCOMPARE(window->cmdAddAccount->text(), QStringLiteral("&New Account"));
    // New Account stays disabled while NewAccountWizard::opener is null.
    QVERIFY(!window->cmdAddAccount->isEnabled()); // no account wizard set
    QCOMPARE(window->lvwAccounts->headerItem()->text(0), QStringLiteral("Account Name"));
    QCOMPARE(window->lvwAccounts->headerItem()->text(1), QStringLiteral("Email Address"));

    QCOMPARE(window->lvwAccounts->topLevelItemCount(), 2);
    const QTreeWidgetItem *first = window->lvwAccounts->topLevelItem(0);
    QCOMPARE(first->text(0), QStringLiteral("ann"));
    QCOMPARE(first->text(1), QStringLiteral("ann@example.test"));
    QCOMPARE(first->data(0, modUtility::ListItemKeyRole).toString(),
             QStringLiteral("Account_ID=%1").arg(ann->id));
    QCOMPARE(window->lvwAccounts->topLevelItem(1)->text(0), QStringLiteral("Zed"));
    QVERIFY(window->lvwAccounts->topLevelItem(1)
                ->data(0, modUtility::ListItemKeyRole)
                .toString()
                .endsWith(QString::number(zed->id)));
}

void TestRetrieveMailWizard::noAccountThenNewAccount()
{
    // The opener stands in for the account wizard and adds "Fresh" to the catalog; once it
    // returns, the wizard lists the new account and selects it.
    NewAccountWizard::opener() = [this](QWidget *, const QSharedPointer<clsCatalog> &) {
        return m_fixture->addAccount(QStringLiteral("Fresh"));
    };
    auto window = wizard();
    // With no account at all, Receive gives exactly one critical message and the wizard stays
    // open.
    click(*window, "cmdReceiveMail_0");
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &message = m_fixture->dialogs.messages().first();
    QCOMPARE(message.text, QStringLiteral("Can not find any existing mailing account.\r\n"
                                          "You can create a new account by click \"New\" button"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QCOMPARE(message.title, QStringLiteral("Retrieve Mail"));
    QVERIFY(window->isVisible());

    click(*window, "cmdAddAccount");
    QCOMPARE(window->lvwAccounts->topLevelItemCount(), 1);
    QVERIFY(window->lvwAccounts->topLevelItem(0)->isSelected());
    // A receive with an account selected hides the wizard, leaves Cancelled() false and makes
    // Object() the chosen account.
    click(*window, "cmdReceiveMail_0");
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    QVERIFY(window->Object());
    QCOMPARE(window->Object()->Name, QStringLiteral("Fresh"));
}

void TestRetrieveMailWizard::chooseAnAccountFirst()
{
    m_fixture->addAccount(QStringLiteral("Main"));
    auto window = wizard();
    // Both the selection and the current item are cleared, so neither can count as a choice.
    window->lvwAccounts->clearSelection();
    window->lvwAccounts->setCurrentItem(nullptr);
    click(*window, "cmdReceiveMail_1");
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please select which account you want to retrieve mail from."));
    QCOMPARE(m_fixture->dialogs.messages().last().icon, QMessageBox::Critical);
    QVERIFY(window->isVisible());
}

void TestRetrieveMailWizard::receiveButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("action");
    // The first receive button passes action 0 and the second passes action 3.
    QTest::newRow("whole messages") << "cmdReceiveMail_0" << 0;
    QTest::newRow("headers only") << "cmdReceiveMail_1" << 3;
}

void TestRetrieveMailWizard::receiveButtons()
{
    QFETCH(QString, button);
    QFETCH(int, action);
    m_fixture->addAccount(QStringLiteral("First"));
    const clsAccountPtr second = m_fixture->addAccount(QStringLiteral("Second"));

    // Through the opener the main window is given.
    QList<std::tuple<qint32, qint16, bool>> received;
    // Run returns only after the modal wizard closes, so the selection and click are queued
    // beforehand; a zero-delay timer fires inside the modal loop, once the wizard is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<frmRetrieveMailWizard *>(QApplication::activeModalWidget());
        QVERIFY(window);
        select(*window, 1);
        control<QPushButton>(*window, button)->click();
    });
    // Run must call the callback once, with the same catalog, the selected account ("Second", row
    // 1), the button's action and ruleTest false.
    frmRetrieveMailWizard::Run(nullptr, m_fixture->catalog,
                               [&](QWidget *, const QSharedPointer<clsCatalog> &catalog,
                                   const clsAccountPtr &account, qint16 nAction, bool ruleTest) {
                                   QCOMPARE(catalog, m_fixture->catalog);
                                   received.append({account->id, nAction, ruleTest});
                               });
    QCOMPARE(received.size(), 1);
    QCOMPARE(std::get<0>(received.first()), second->id);
    QCOMPARE(int(std::get<1>(received.first())), action);
    QVERIFY(!std::get<2>(received.first()));
}

void TestRetrieveMailWizard::accountDeletedMeanwhile()
{
    const clsAccountPtr account = m_fixture->addAccount(QStringLiteral("Gone"));
    bool received = false;
    // The account is deleted after it is selected but before the click. The wizard still closes
    // without being cancelled, but Object() is empty and Run never calls the callback.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<frmRetrieveMailWizard *>(QApplication::activeModalWidget());
        QVERIFY(window);
        select(*window, 0);
        QVERIFY(m_fixture->catalog->DeleteAccount(QString::number(account->id)));
        click(*window, "cmdReceiveMail_0");
        QVERIFY(!window->Cancelled());
        QVERIFY(!window->Object());
    });
    frmRetrieveMailWizard::Run(nullptr, m_fixture->catalog,
                               [&](QWidget *, const QSharedPointer<clsCatalog> &,
                                   const clsAccountPtr &, qint16, bool) { received = true; });
    QVERIFY(!received);
}

void TestRetrieveMailWizard::cancelEscapeAndCloseBox()
{
    m_fixture->addAccount(QStringLiteral("Main"));
    // Cancel, Escape and the close box must each hide the wizard and mark it cancelled. With the
    // close box, close() returns false because the close event is refused, yet the window is still
    // hidden.
    for (int way = 0; way < 3; ++way) {
        auto window = wizard();
        select(*window, 0);
        if (way == 0)
            click(*window, "cmdCancel");
        else if (way == 1)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            QVERIFY(!window->close()); // the close is refused: the dialog stays loaded
        QVERIFY2(!window->isVisible(), qPrintable(QString::number(way)));
        QVERIFY(window->Cancelled());
    }
}

QTEST_MAIN(TestRetrieveMailWizard)
#include "tst_retrievemailwizard.moc"
