/*
 * Drives the main mail window with Qt Test. Each test builds a fresh MainWindowFixture and reads
 * its folder, dialogs, errorLog() and endings members. Most tests also fill a WindowFactory with
 * lambdas that record which child windows the main window asks for, and what it passes to them.
 * The window is built with makeWindow, loaded with Show, then driven through its actions or
 * closed, and the test checks widget state, stored settings and the recorded requests. Helpers in
 * the anonymous namespaces store preferences, a window position or a previous-version folder
 * before loading, add accounts, tree nodes and list rows, and queue the answer to the exit
 * question.
 */
#include "AppPaths.h"
#include "FakeClock.h"
#include "ListViewHelpers.h"
#include "MainWindowFixture.h"
#include "MainWindowLayout.h"
#include "RegistryAPI.h"
#include "ScreenPointer.h"
#include "SettingsKeys.h"
#include "clsPreference.h"
#include "frmSplash.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

using RegistryAPI::RootKey;

// Stored window rectangle as four comma-separated numbers. storedPositionRoundTrips shows it loads
// as position (100, 80) and size 600 x 400, so each stored value is fifteen times the pixel value
// (1500/15 = 100, 9000/15 = 600). Closing an unchanged window writes back this exact string.
const QString StoredPosition = QStringLiteral("1500,1200,9000,6000");

// Changes only the interface mode and the mail-check flag, starting from the stored values. It
// must run before Show, because the window reads preferences while loading.
void storePreferences(qint16 interfaceMode, qint16 checkMail)
{
    clsPreference preference;
    // Loads the stored values first, so the object starts from them rather than from its own
    // initial state before the two setters change it.
    preference.GetSettings();
    preference.setInterface(interfaceMode);
    preference.setCheckMail(checkMail);
    preference.SaveSettings();
}

// Creates the register key before writing into it. The position is then set on a fresh
// clsPreference with neither GetSettings nor SaveSettings.
void storeWindowPosition(const QString &position)
{
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::Register);
    clsPreference().setMainFormPos(position);
}

// An empty result means no position is stored. exitAnsweredNoKeepsWindow relies on this to show
// that a cancelled exit writes none.
QString storedWindowPosition()
{
    clsPreference preference;
    preference.GetSettings();
    return preference.MainFormPos();
}

// Stores the folder of a previous installation as a string value. The window later reports it
// through GetOldDatabaseFile and may offer to convert it.
void storePreviousVersion(const QString &folder)
{
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::PreviousVersionSetting);
    RegistryAPI::SetRegistryValue(RootKey::CurrentUser, SettingsKeys::PreviousVersionSetting,
                                  SettingsKeys::Location, RegistryAPI::RegSz, folder);
}

// Adds an account of type 1 to the window's catalog and returns what AddAccount returns. Tests
// check that result is non-null and use its id to build list keys. It works before Show too, as
// offersNoAccountWhenOneExists shows, because the catalog already exists after makeWindow.
clsAccountPtr addAccount(const frmMain &window, const QString &name)
{
    auto account = clsAccountPtr::create();
    account->AccountType = 1;
    account->Name = name;
    return window.Catalog()->AddAccount(account);
}

// Shorthand for looking up a named QAction in the window.
QAction *action(const frmMain &window, const char *name)
{
    return child<QAction>(window, name);
}

// The node's text and its ListItemKeyRole data are both the key, and the window chooses which
// commands to enable from that key. The tests use both "MailAccount" and "mailaccount", and both
// enable the receive commands.
QTreeWidgetItem *addFolder(const frmMain &window, const char *key)
{
    auto *tree = child<QTreeWidget>(window, "treMail");
    auto *node = new QTreeWidgetItem(tree, {QString::fromLatin1(key)});
    node->setData(0, modUtility::ListItemKeyRole, QString::fromLatin1(key));
    return node;
}

// Counts the openings of the account editor and wizard.
void countAccountOffers(WindowFactory &factory, int &offers)
{
    factory.frmMailAccount = [&offers](QWidget *, const clsCatalogPtr &, const clsAccountPtr &) {
        ++offers;
        return DialogResult{};
    };
    factory.frmAccountWizard = [&offers](QWidget *, const clsCatalogPtr &, qint16,
                                         const clsAccountPtr &) {
        ++offers;
        return RecordResult<clsAccountPtr>{};
    };
}

// The answer has to be queued before close(), because the exit question is asked during the close
// itself.
void closeAnswering(MainWindowFixture &fixture, frmMain &window, QMessageBox::StandardButton answer)
{
    fixture.dialogs.setNextAnswer(answer);
    window.close();
}

} // namespace

// Qt Test runs each private slot as a test, and each builds its own fixture and window. Only
// process-wide objects such as the splash, the screen pointer and the Globals members carry over
// between tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void loadRunsStepsInOrderAndOffersFirstAccount();
    void exitKeepsPreferencesAnotherWindowSaved();
    void offersNoAccountWhenOneExists();
    void offersNoAccountWhenCatalogCannotRead();
    void keepsLanguageCharSetOfPreferences();
    void goesOnAfterLoadFailureAnsweredNo();
    void endsAfterLoadFailureAnsweredYes();

    void exitAnsweredNoKeepsWindow();
    void exitAnsweredYesShutsDownInOrder();
    void storedPositionRoundTrips();
    void minimisedWindowKeepsStoredPosition();
    void badStoredPositionIsReported();

    void appliesPreferences_data();
    void appliesPreferences();
    void viewMenuSwitchesMode();
    void defaultFolderBoxFollowsPreference();

    void asksOnceToConvertPreviousDatabase_data();
    void asksOnceToConvertPreviousDatabase();
    void asksNothingWithoutConversion();

    void disablesCommandsWithoutTheirWindows();
    void receivingFollowsFolderAndMode();
    void receivesSelectedAccount();
    void receivesNothingWithoutSelectedAccount();
    void opensRetrieveWizardInWizardMode();
    void opensListToolsOnTheirTabs();
    void opensValidatorAndSendRules();
    void showsTrackingAfterSignUp();
};

// Runs after every test and every data row. The splash and the screen pointer are process-wide, so
// a test that leaves either in place would affect the next one.
void TestMainWindow::cleanup()
{
    frmSplash::Unload();
    ScreenPointer::setDefault();
}

void TestMainWindow::loadRunsStepsInOrderAndOffersFirstAccount()
{
    MainWindowFixture fixture;
    // A log file that exists before loading must still hold its content afterwards, which is
    // checked near the end.
    fixture.folder.writeFile(QStringLiteral("Logs/kept.log"), "kept");
    storeWindowPosition(StoredPosition);
    frmSplash::Show();

    QStringList seen;
    bool wizardModeGiven = false;
    WindowFactory factory;
    // If the window opened the editor instead of the wizard, this entry would appear in seen and
    // break the comparison.
    factory.frmMailAccount = [&](QWidget *, const clsCatalogPtr &, const clsAccountPtr &) {
        seen << QStringLiteral("account editor");
        return DialogResult{};
    };
    factory.frmAccountWizard = [&](QWidget *owner, const clsCatalogPtr &catalog, qint16 startFrame,
                                   const clsAccountPtr &account) {
        auto *window = static_cast<frmMain *>(owner);
        // Start frame 2 with no account is the exact call the test requires for a first account.
        wizardModeGiven = startFrame == 2 && !account;
        if (catalog == window->Catalog())
            seen << QStringLiteral("catalog");
        if (QFileInfo(AppPaths::inProgramFolder(QStringLiteral("Messages"))).isDir()
            && QFileInfo(AppPaths::inProgramFolder(QStringLiteral("MailingList"))).isDir())
            seen << QStringLiteral("folders");
        if (child<QTimer>(*window, "tmrSentMail")->isActive())
            seen << QStringLiteral("send timer");
        if (child<QTabWidget>(*window, "tabProject")->currentIndex() == 0
            && child<QLabel>(*window, "lblTitle")->text()
                   == QLatin1String("Welcome to Vevivade - Wizard"))
            seen << QStringLiteral("preferences");
        // This is StoredPosition divided by fifteen, so the stored position was applied before the
        // offer.
        if (window->geometry() == QRect(100, 80, 600, 400))
            seen << QStringLiteral("position");
        if (!frmSplash::Instance())
            seen << QStringLiteral("splash gone");
        if (!window->isVisible())
            seen << QStringLiteral("not shown");
        // What the charset step does when nothing set a charset.
        Globals::g_sLanguageCharSet.clear();
        return RecordResult<clsAccountPtr>{};
    };
    // The factory is handed over at construction; nothing is loaded until Show.
    auto window = fixture.makeWindow(factory);

    window->Show();

    QCOMPARE(seen, (QStringList{"catalog", "folders", "send timer", "preferences", "position",
                                "splash gone", "not shown"}));
    QVERIFY(wizardModeGiven);
    QVERIFY(window->isVisible());
    QVERIFY(window->IsLoaded());
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("iso-8859-1"));
    QVERIFY(child<QTimer>(*window, "tmrDefaultFolder")->isActive());
    // QTimer intervals are in milliseconds, so this is one minute.
    QCOMPARE(child<QTimer>(*window, "tmrSentMail")->interval(), 60000);
    // Loading does not leave the hourglass pointer in place.
    QVERIFY(!ScreenPointer::isHourglass());
    QCOMPARE(TestDataFolder::readFile(fixture.folder.path(QStringLiteral("Logs/kept.log"))),
             QByteArray("kept"));
    // The list bar and the record list's columns.
    const auto *group = child<QListWidget>(*window, "ctListBarGroup1");
    // Eight entries in the first list-bar group; only the first and last texts are pinned.
    QCOMPARE(group->count(), 8);
    QCOMPARE(group->item(0)->text(), QStringLiteral("About Wizard"));
    QCOMPARE(group->item(7)->text(), QStringLiteral("Email Tracking"));
    QCOMPARE(child<QTreeWidget>(*window, "lvwList")->columnCount(), 5);
    // A normal load shows no message at all.
    QVERIFY(fixture.dialogs.messages.isEmpty());
}

// One existing account is enough to suppress both the editor and the wizard.
void TestMainWindow::offersNoAccountWhenOneExists()
{
    MainWindowFixture fixture;
    int offers = 0;
    WindowFactory factory;
    countAccountOffers(factory, offers);
    auto window = fixture.makeWindow(factory);
    QVERIFY(addAccount(*window, QStringLiteral("Main")));

    window->Show();

    QCOMPARE(offers, 0);
    QVERIFY(window->isVisible());
}

void TestMainWindow::offersNoAccountWhenCatalogCannotRead()
{
    MainWindowFixture fixture;
    // A file with the database's name but no database in it makes reading the accounts fail. The
    // failure is logged with the name GetALLAccountsCollection(), no account is offered, and the
    // window is still shown.
    fixture.folder.writeFile(ApplicationDatabase::FileName(), "no database at all");
    int offers = 0;
    WindowFactory factory;
    countAccountOffers(factory, offers);
    auto window = fixture.makeWindow(factory);

    window->Show();

    QCOMPARE(offers, 0);
    QVERIFY(window->isVisible());
    QVERIFY(fixture.errorLog().contains(QStringLiteral("GetALLAccountsCollection()")));
}

// With a charset stored in the preferences, loading keeps it instead of the iso-8859-1 that
// loadRunsStepsInOrderAndOffersFirstAccount sees.
void TestMainWindow::keepsLanguageCharSetOfPreferences()
{
    MainWindowFixture fixture;
    storePreferences(1, 0);
    clsPreference().setLanguageCharSet(QStringLiteral("utf-8"));
    auto window = fixture.makeWindow();
    window->Show();
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("utf-8"));
}

void TestMainWindow::goesOnAfterLoadFailureAnsweredNo()
{
    MainWindowFixture fixture;
    // A name that is taken but is no folder: the folder cannot be made.
    const QString messages = fixture.folder.path(QStringLiteral("Messages"));
    // QFile::link returns false if the link cannot be made, so the QVERIFY guards the setup. The
    // link points at a path that does not exist.
    QVERIFY(QFile::link(fixture.folder.path(QStringLiteral("nowhere/at/all")), messages));
    frmSplash::Show();
    auto window = fixture.makeWindow();

    window->Show();

    // The failure report comes first, then the exit question. No answer is queued, and the result
    // matches a No: the window carries on.
    QCOMPARE(fixture.dialogs.titles(), (QStringList{"Form Load", "Exit Vevivade"}));
    const UserDialogs::MessageRequest &failure = fixture.dialogs.messages.first();
    QCOMPARE(failure.icon, QMessageBox::Critical);
    // The path is quoted with native separators, so the expected text is built the same way.
    QCOMPARE(failure.text, QStringLiteral("Path/File access error: cannot create the folder '")
                               + QDir::toNativeSeparators(messages) + QLatin1Char('\''));
    // The log line joins the error number and the message text, names the source and ends with CR
    // LF.
    QVERIFY(fixture.errorLog().contains(QStringLiteral("frmMain_Load_Error: 75 - ") + failure.text
                                        + QStringLiteral(" Source: Vevivade\r\n")));
    // The splash is unloaded even when loading fails.
    QVERIFY(!frmSplash::Instance());
    // The steps before the failure ran, those after it did not; the window
    // stays in that state and is shown.
    QVERIFY(QFileInfo(fixture.folder.path(QStringLiteral("Logs"))).isDir());
    // Logs is created before Messages and MailingList after it, so loading stopped at the failing
    // folder and skipped the steps after it.
    QVERIFY(!QFileInfo::exists(fixture.folder.path(QStringLiteral("MailingList"))));
    QVERIFY(!child<QTimer>(*window, "tmrSentMail")->isActive());
    QVERIFY(window->isVisible());
    QVERIFY(fixture.endings.isEmpty());
}

void TestMainWindow::endsAfterLoadFailureAnsweredYes()
{
    MainWindowFixture fixture;
    // This time the Logs name is the dangling link, so loading fails at an earlier folder step.
    QVERIFY(QFile::link(fixture.folder.path(QStringLiteral("nowhere")),
                        fixture.folder.path(QStringLiteral("Logs"))));
    auto window = fixture.makeWindow();
    // Answers are used in queue order: Ok acknowledges the failure report, and Yes answers the
    // exit question.
    fixture.dialogs.setNextAnswer(QMessageBox::Ok);
    fixture.dialogs.setNextAnswer(QMessageBox::Yes);

    window->Show();

    // One ending with value 0 is recorded; the window is hidden and its catalog released.
    QCOMPARE(fixture.endings, QList<int>{0});
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Catalog());
}

void TestMainWindow::exitAnsweredNoKeepsWindow()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    const clsCatalogPtr catalog = window->Catalog();

    closeAnswering(fixture, *window, QMessageBox::No);

    // A No leaves everything as it was: the catalog stays the same object and connected, the send
    // timer keeps running, there is no ending and no position is stored.
    QCOMPARE(fixture.dialogs.messages.size(), 1);
    const UserDialogs::MessageRequest &question = fixture.dialogs.messages.first();
    QCOMPARE(question.title, QStringLiteral("Exit Vevivade"));
    QCOMPARE(question.text, QStringLiteral("Are you sure you want to exit?"));
    QCOMPARE(question.icon, QMessageBox::Information);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(window->isVisible());
    QCOMPARE(window->Catalog(), catalog);
    QVERIFY(catalog->IsConnected());
    QVERIFY(child<QTimer>(*window, "tmrSentMail")->isActive());
    QVERIFY(fixture.endings.isEmpty());
    QCOMPARE(storedWindowPosition(), QString());
}

// Another preference object saves a filter after the window has loaded. The exit then saves the
// window's own preferences, and the check shows it does not replace that later filter.
void TestMainWindow::exitKeepsPreferencesAnotherWindowSaved()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow(WindowFactory());
    window->Show();

    clsPreference other;
    other.GetSettings();
    other.setFilter(QStringLiteral("spam;"));
    other.SaveSettings();

    closeAnswering(fixture, *window, QMessageBox::Yes);

    clsPreference stored;
    stored.GetSettings();
    QCOMPARE(stored.Filter(), QStringLiteral("spam;"));
}

void TestMainWindow::exitAnsweredYesShutsDownInOrder()
{
    MainWindowFixture fixture;
    QStringList steps;
    clsCatalogPtr catalog;
    WindowFactory factory;
    factory.UnloadSendWindow = [&] {
        steps << (catalog->IsConnected() ? QStringLiteral("send, catalog open")
                                         : QStringLiteral("send"));
    };
    factory.UnloadMailBox = [&] {
        steps << QStringLiteral("mailbox");
    };
    factory.UnloadValidator = [&] {
        clsRegister stored;
        stored.GetSettings();
        // A fresh clsRegister reads from storage, so ConvertData is true here only if the
        // in-memory register set below was saved before this step.
        steps << (stored.ConvertData() && !storedWindowPosition().isEmpty()
                      ? QStringLiteral("validator, settings saved")
                      : QStringLiteral("validator"));
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    catalog = window->Catalog();
    Globals::g_oRegister.setConvertData(true);
    // A log line is written just before exit; the later check shows no log file remains open after
    // shutdown.
    modUtility::WriteErrorLog(QStringLiteral("a line before the end"));

    closeAnswering(fixture, *window, QMessageBox::Yes);

    QCOMPARE(steps, (QStringList{"send", "mailbox", "validator, settings saved"}));
    QCOMPARE(fixture.endings, QList<int>{0});
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Catalog());
    QVERIFY(!catalog->IsConnected());
    QVERIFY(modUtility::OpenLogFiles().isEmpty());
    // All three timers are stopped by the exit.
    for (const char *timer : {"tmrSentMail", "tmrCheckMail", "tmrDefaultFolder"})
        QVERIFY(!child<QTimer>(*window, timer)->isActive());
    // The saved string is the window's final rectangle, formatted by the same layout helper.
    QCOMPARE(storedWindowPosition(),
             MainWindowLayout::FormatMainFormPos(QRect(window->pos(), window->size())));
}

// Loading turns the string into pixels and closing turns the unchanged pixels back into it, so
// both conversions are exact for these values.
void TestMainWindow::storedPositionRoundTrips()
{
    MainWindowFixture fixture;
    storeWindowPosition(StoredPosition);
    auto window = fixture.makeWindow();
    window->Show();
    QCOMPARE(window->pos(), QPoint(100, 80));
    QCOMPARE(window->size(), QSize(600, 400));

    closeAnswering(fixture, *window, QMessageBox::Yes);

    QCOMPARE(storedWindowPosition(), StoredPosition);
}

void TestMainWindow::minimisedWindowKeepsStoredPosition()
{
    MainWindowFixture fixture;
    storeWindowPosition(StoredPosition);
    auto window = fixture.makeWindow();
    window->Show();
    window->move(300, 300);
    window->setWindowState(Qt::WindowMinimized);

    // The window was moved to (300, 300) and then minimised, yet the stored string is unchanged.
    // The exit still ends normally.
    closeAnswering(fixture, *window, QMessageBox::Yes);

    QCOMPARE(fixture.endings, QList<int>{0});
    QCOMPARE(storedWindowPosition(), StoredPosition);
}

void TestMainWindow::badStoredPositionIsReported()
{
    MainWindowFixture fixture;
    // The second field is not a number.
    storeWindowPosition(QStringLiteral("1500,abc,9000,6000"));
    auto window = fixture.makeWindow();
    const QSize designed = window->size();
    window->Show();

    // Exactly one message, titled with the application name and offering only Ok. It names the
    // error and quotes the bad value, and the window keeps the size it was built with.
    QCOMPARE(fixture.dialogs.messages.size(), 1);
    const UserDialogs::MessageRequest &message = fixture.dialogs.messages.first();
    QCOMPARE(message.title, QStringLiteral("Vevivade"));
    QCOMPARE(message.buttons, QMessageBox::Ok);
    QVERIFY(message.text.startsWith(QStringLiteral("SetWindowPos_Error: ")));
    QVERIFY(message.text.contains(QStringLiteral("abc")));
    QCOMPARE(window->size(), designed);
    QVERIFY(window->isVisible());
}

// The third row shows that any non-zero interface mode counts as wizard mode. The check-mail flag
// is compared to 1 exactly.
void TestMainWindow::appliesPreferences_data()
{
    QTest::addColumn<qint16>("interfaceMode");
    QTest::addColumn<qint16>("checkMail");
    QTest::newRow("wizard, checking mail") << qint16(1) << qint16(1);
    QTest::newRow("classic, not checking") << qint16(0) << qint16(0);
    QTest::newRow("any non-zero is wizard") << qint16(2) << qint16(0);
}

void TestMainWindow::appliesPreferences()
{
    QFETCH(qint16, interfaceMode);
    QFETCH(qint16, checkMail);
    MainWindowFixture fixture;
    // A fixed clock lets the last check time be compared for equality with clock.now().
    const FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
    storePreferences(interfaceMode, checkMail);
    auto window = fixture.makeWindow();
    // Set before Show; loading clears it in every row.
    window->setListBarTag(QStringLiteral("Campaign Wizard"));

    window->Show();

    const bool wizard = interfaceMode != 0;
    QCOMPARE(window->WizardMode(), wizard);
    QCOMPARE(window->ListBarTag(), QString());
    QCOMPARE(child<QTabWidget>(*window, "tabProject")->currentIndex(), wizard ? 0 : 1);
    QCOMPARE(child<QLabel>(*window, "lblTitle")->text(),
             wizard ? QStringLiteral("Welcome to Vevivade - Wizard")
                    : QStringLiteral("Welcome to Vevivade - Classic"));
    QCOMPARE(action(*window, "mnuViewModeItems_1")->isChecked(), wizard);
    QCOMPARE(action(*window, "mnuViewModeItems_2")->isChecked(), !wizard);
    QCOMPARE(child<QStackedWidget>(*window, "stkPages")->currentWidget()->objectName(),
             QStringLiteral("picVevivade"));
    const QTimer *checkTimer = child<QTimer>(*window, "tmrCheckMail");
    // The check timer runs only when the flag is 1, but it gets its one-minute interval either
    // way. The last check time is set to now only when checking starts.
    QCOMPARE(checkTimer->isActive(), checkMail == 1);
    QCOMPARE(checkTimer->interval(), 60000);
    QCOMPARE(window->LastCheckPass(), checkMail == 1 ? clock.now() : QDateTime());
}

void TestMainWindow::viewMenuSwitchesMode()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    // The tree's first top-level node is captured in wizard mode, the default when no preferences
    // are stored.
    QTreeWidgetItem *root = child<QTreeWidget>(*window, "treMail")->topLevelItem(0);
    QVERIFY(window->WizardMode());

    // Switching to classic selects tab 1, changes the title, makes that root node current and
    // moves the check mark between the two mode items.
    action(*window, "mnuViewModeItems_2")->trigger();

    QVERIFY(!window->WizardMode());
    QCOMPARE(child<QTabWidget>(*window, "tabProject")->currentIndex(), 1);
    QCOMPARE(child<QLabel>(*window, "lblTitle")->text(),
             QStringLiteral("Welcome to Vevivade  - Classic"));
    QCOMPARE(child<QTreeWidget>(*window, "treMail")->currentItem(), root);
    QVERIFY(action(*window, "mnuViewModeItems_2")->isChecked());
    QVERIFY(!action(*window, "mnuViewModeItems_1")->isChecked());

    // A list-bar tag set in classic mode is cleared by switching back to wizard mode.
    window->setListBarTag(QStringLiteral("Rule Wizard"));
    action(*window, "mnuViewModeItems_1")->trigger();

    QVERIFY(window->WizardMode());
    QCOMPARE(window->ListBarTag(), QString());
    QCOMPARE(child<QLabel>(*window, "lblTitle")->text(),
             QStringLiteral("Welcome to Vevivade - Wizard"));
    QVERIFY(action(*window, "mnuViewModeItems_1")->isChecked());
}

void TestMainWindow::defaultFolderBoxFollowsPreference()
{
    MainWindowFixture fixture;
    {
        clsPreference preference;
        preference.GetSettings();
        // A stored value of 1 ticks the box when the window loads.
        preference.setDefaultFolder(1);
        preference.SaveSettings();
    }
    auto window = fixture.makeWindow();
    window->Show();
    auto *box = child<QCheckBox>(*window, "chkDefaultFolder");
    QVERIFY(box->isChecked());

    // One click unticks the box, and the exit saves 0.
    box->click();
    closeAnswering(fixture, *window, QMessageBox::Yes);

    clsPreference stored;
    stored.GetSettings();
    QCOMPARE(stored.DefaultFolder(), qint16(0));
}

void TestMainWindow::asksOnceToConvertPreviousDatabase_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void TestMainWindow::asksOnceToConvertPreviousDatabase()
{
    QFETCH(QMessageBox::StandardButton, answer);
    MainWindowFixture fixture;
    storePreviousVersion(QStringLiteral("/old/Vevivade"));
    bool shownWhenAsked = false;
    int conversions = 0;
    WindowFactory factory;
    factory.ConvertOldDataBase = [&](QWidget *owner, const clsCatalogPtr &catalog,
                                     const std::function<void()> &) {
        QCOMPARE(catalog, static_cast<frmMain *>(owner)->Catalog());
        ++conversions;
    };
    {
        // asksNothingWithoutConversion skips this load and sees no question, even though the old
        // folder is found.
        Globals::g_oRegister.GetSettings();
        auto window = fixture.makeWindow(factory);
        // Called as each message is requested, so it captures whether the window was visible at
        // the moment of asking.
        fixture.dialogs.onMessage = [&](const UserDialogs::MessageRequest &) {
            shownWhenAsked = window->isVisible();
        };
        fixture.dialogs.setNextAnswer(answer);
        window->Show();
        // Cleared because the lambda captures the window, which is destroyed when this scope ends.
        fixture.dialogs.onMessage = nullptr;

        QCOMPARE(fixture.dialogs.messages.size(), 1);
        const UserDialogs::MessageRequest &question = fixture.dialogs.messages.first();
        QCOMPARE(question.title, QStringLiteral("Convert Database"));
        QCOMPARE(question.icon, QMessageBox::Information);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(question.text.startsWith(QStringLiteral(
            "Do you want to convert your previous version database file to the new vrsion "
            "now?\r\n\r\nIf you don't want")));
        QVERIFY(shownWhenAsked);
        QCOMPARE(conversions, answer == QMessageBox::Yes ? 1 : 0);
        QVERIFY(Globals::g_oRegister.ConvertData());
        // A Yes close saves the register, as exitAnsweredYesShutsDownInOrder shows, so the next
        // start reads ConvertData from storage.
        closeAnswering(fixture, *window, QMessageBox::Yes);
    }

    // The next start does not ask again.
    fixture.dialogs.messages.clear();
    // Replaces the global register and reloads it, so only what was stored can stop the question.
    Globals::g_oRegister = clsRegister();
    Globals::g_oRegister.GetSettings();
    auto next = fixture.makeWindow(factory);
    next->Show();
    QVERIFY(fixture.dialogs.messages.isEmpty());
}

void TestMainWindow::asksNothingWithoutConversion()
{
    MainWindowFixture fixture;
    storePreviousVersion(QStringLiteral("/old/Vevivade"));
    auto window = fixture.makeWindow();
    window->Show();
    // The stored folder is reported back even though no question is asked.
    QCOMPARE(window->GetOldDatabaseFile(), QStringLiteral("/old/Vevivade"));
    QVERIFY(fixture.dialogs.messages.isEmpty());
}

void TestMainWindow::disablesCommandsWithoutTheirWindows()
{
    // The test sets no child-window function in the factory. After switching to classic and
    // selecting the mail-account folder, UpdateUI disables every command that would open one. The
    // other test cases show that these same commands are enabled once their functions are set.
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    action(*window, "mnuViewModeItems_2")->trigger();
    child<QTreeWidget>(*window, "treMail")->setCurrentItem(addFolder(*window, "mailaccount"));
    window->UpdateUI();

    for (const char *name : {"mnuFileItems_2", "mnuFileItems_7", "mnuMailItems_3",
                             "mnuToolsItems_0", "mnuToolsItems_9", "tlbMain_ReceiveMail",
                             "tlbMain_MailList", "tlbMain_Validator", "tlbMain_MailTracking"}) {
        QVERIFY2(!action(*window, name)->isEnabled(), name);
    }
    // Deleting, the configuration and the about box need no other window.
    QVERIFY(action(*window, "mnuFileItems_3")->isEnabled());
    QVERIFY(action(*window, "mnuFileItems_9")->isEnabled());
    QVERIFY(action(*window, "mnuHelpItems_7")->isEnabled());
    QVERIFY(action(*window, "tlbMain_Delete")->isEnabled());
    QVERIFY(action(*window, "mnuFileItems_11")->isEnabled());
    // This file item is hidden, not just disabled.
    QVERIFY(!action(*window, "mnuFileItems_5")->isVisible());
    QCOMPARE(action(*window, "mnuMailItems_3")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

    // The first close is answered No, so the window stays and mnuFileItems_11 can ask the same
    // exit question a second time.
    closeAnswering(fixture, *window, QMessageBox::No);
    action(*window, "mnuFileItems_11")->trigger();
    QCOMPARE(fixture.dialogs.titles(), (QStringList{"Exit Vevivade", "Exit Vevivade"}));
}

namespace {

// The receive requests the main window makes: account name, action, rule test.
struct ReceiveRequests
{
    // One entry per request: account name, action number, and " test" for a rule test.
    QStringList made;
    int wizards = 0;

    // The lambdas capture this, so the ReceiveRequests object must outlive the window built from
    // the factory. Each test declares it before the window for that reason.
    WindowFactory factory()
    {
        WindowFactory result;
        result.RetrieveMessage = [this](QWidget *, const clsCatalogPtr &,
                                        const clsAccountPtr &account, qint16 nAction,
                                        bool ruleTest) {
            made << account->Name + QLatin1Char(' ') + QString::number(nAction)
                        + (ruleTest ? QStringLiteral(" test") : QString());
        };
        result.RetrieveMailWizard = [this](QWidget *, const clsCatalogPtr &) {
            ++wizards;
        };
        return result;
    }
};

// The row becomes current, and the window takes the account to act on from the current row's key.
void addRow(const frmMain &window, const QString &key)
{
    auto *list = child<QTreeWidget>(window, "lvwList");
    auto *row = new QTreeWidgetItem(list, {key});
    row->setData(0, modUtility::ListItemKeyRole, key);
    list->setCurrentItem(row);
}

// Keys take the form "Account_ID=<id>"; receivesNothingWithoutSelectedAccount uses id 77, for
// which no account exists.
QString accountKey(const clsAccountPtr &account)
{
    return QStringLiteral("Account_ID=") + QString::number(account->id);
}

// The six receive commands that follow the selected folder in classic mode.
const QStringList ReceivingItems = {"mnuMailItems_3", "mnuMailItems_4",  "mnuMailItems_5",
                                    "mnuMailItems_7", "mnuToolsItems_8", "tlbMain_ReceiveMail"};

} // namespace

void TestMainWindow::receivingFollowsFolderAndMode()
{
    MainWindowFixture fixture;
    // Classic mode without mail checking.
    storePreferences(0, 0);
    ReceiveRequests requests;
    auto window = fixture.makeWindow(requests.factory());
    window->Show();
    auto *tree = child<QTreeWidget>(*window, "treMail");
    QTreeWidgetItem *accounts = addFolder(*window, "MailAccount");
    QTreeWidgetItem *outbox = addFolder(*window, "outbox");
    const auto enabled = [&window](const QString &name) {
        return child<QAction>(*window, qPrintable(name))->isEnabled();
    };

    tree->setCurrentItem(accounts);
    window->UpdateUI();
    for (const QString &item : ReceivingItems)
        QVERIFY2(enabled(item), qPrintable(item));
    // Open is wanted here, but its command is not there yet.
    QVERIFY(!enabled(QStringLiteral("mnuFileItems_2")));
    QVERIFY(enabled(QStringLiteral("mnuFileItems_3")));
    QVERIFY(enabled(QStringLiteral("tlbMain_Delete")));

    // Any folder other than the mail-account folder disables all six.
    tree->setCurrentItem(outbox);
    window->UpdateUI();
    for (const QString &item : ReceivingItems)
        QVERIFY2(!enabled(item), qPrintable(item));

    // In wizard mode, still on the outbox and with no further UpdateUI call, three receive
    // commands are on while the rule test and the tools item stay off.
    action(*window, "mnuViewModeItems_1")->trigger();
    QVERIFY(enabled(QStringLiteral("mnuMailItems_3")));
    QVERIFY(enabled(QStringLiteral("mnuMailItems_4")));
    QVERIFY(enabled(QStringLiteral("tlbMain_ReceiveMail")));
    QVERIFY(!enabled(QStringLiteral("mnuMailItems_5")));
    QVERIFY(!enabled(QStringLiteral("mnuToolsItems_8")));
}

void TestMainWindow::receivesSelectedAccount()
{
    MainWindowFixture fixture;
    storePreferences(0, 0);
    ReceiveRequests requests;
    auto window = fixture.makeWindow(requests.factory());
    window->Show();
    auto *tree = child<QTreeWidget>(*window, "treMail");
    tree->setCurrentItem(addFolder(*window, "mailaccount"));
    window->UpdateUI();
    // The second row added is the current one, so every request names "Second".
    addRow(*window, accountKey(addAccount(*window, QStringLiteral("First"))));
    addRow(*window, accountKey(addAccount(*window, QStringLiteral("Second"))));

    for (const char *item :
         {"mnuMailItems_3", "mnuMailItems_4", "mnuMailItems_5", "mnuMailItems_7", "mnuToolsItems_8",
          "tlbMain_ReceiveMail", "tlbMain_ReceiveMail_ReceiveMessage",
          "tlbMain_ReceiveMail_ReceiveHeader"}) {
        action(*window, item)->trigger();
    }

    // Traced in trigger order: mnuMailItems_3 gives action 0, _4 gives 3, _5 gives 0 as a rule
    // test, _7 and mnuToolsItems_8 give 2, and the toolbar button and its message item give 0. The
    // header item gives 3. Classic mode never opens the wizard.
    QCOMPARE(requests.made, (QStringList{"Second 0", "Second 3", "Second 0 test", "Second 2",
                                         "Second 2", "Second 0", "Second 0", "Second 3"}));
    QCOMPARE(requests.wizards, 0);
}

void TestMainWindow::receivesNothingWithoutSelectedAccount()
{
    MainWindowFixture fixture;
    storePreferences(0, 0);
    ReceiveRequests requests;
    auto window = fixture.makeWindow(requests.factory());
    window->Show();

    // An empty record list makes both calls do nothing and log nothing.
    window->ReceiveMail(0);
    window->TestRule();
    QVERIFY(requests.made.isEmpty());
    QVERIFY(!fixture.errorLog().contains(QStringLiteral("frmMain_")));

    // A selected row whose account does not exist is logged as not found. A non-empty list with no
    // current row makes TestRule log that no row is selected.
    addRow(*window, QStringLiteral("Account_ID=77"));
    window->ReceiveMail(0);
    child<QTreeWidget>(*window, "lvwList")->setCurrentItem(nullptr);
    window->TestRule();

    QVERIFY(requests.made.isEmpty());
    const QString log = fixture.errorLog();
    QVERIFY(
        log.contains(QStringLiteral("frmMain_ReceiveMail error: The account 77 was not found")));
    QVERIFY(log.contains(
        QStringLiteral("frmMain_TestRule error: No row of the record list is selected")));
}

void TestMainWindow::opensRetrieveWizardInWizardMode()
{
    MainWindowFixture fixture;
    storePreferences(1, 0);
    ReceiveRequests requests;
    auto window = fixture.makeWindow(requests.factory());
    window->Show();
    addRow(*window, accountKey(addAccount(*window, QStringLiteral("First"))));

    // In wizard mode both the direct call and the menu item open the retrieve wizard, even with an
    // account row selected.
    window->ReceiveMail(2);
    action(*window, "mnuMailItems_3")->trigger();

    QCOMPARE(requests.wizards, 2);
    QVERIFY(requests.made.isEmpty());
}

void TestMainWindow::opensListToolsOnTheirTabs()
{
    MainWindowFixture fixture;
    QList<qint16> actions;
    WindowFactory factory;
    factory.MailingTools = [&](qint16 nAction) {
        actions.append(nAction);
    };
    auto window = fixture.makeWindow(factory);
    window->Show();

    for (const char *item :
         {"mnuToolsItems_0", "mnuToolsItems_1", "mnuToolsItems_2", "mnuToolsItems_3",
          "mnuToolsItems_5", "mnuToolsItems_6", "tlbMain_MailList"}) {
        QVERIFY2(action(*window, item)->isEnabled(), item);
        action(*window, item)->trigger();
    }

    // The menu items skip 4, so mnuToolsItems_5 opens tab 4 and _6 opens tab 5. The toolbar button
    // opens tab 0.
    QCOMPARE(actions, (QList<qint16>{0, 1, 2, 3, 4, 5, 0}));
}

void TestMainWindow::opensValidatorAndSendRules()
{
    MainWindowFixture fixture;
    QList<clsCatalogPtr> validatorCatalogs;
    QList<clsCatalogPtr> sendRuleCatalogs;
    WindowFactory factory;
    factory.ValidEamilAddress = [&](const clsCatalogPtr &catalog) {
        validatorCatalogs.append(catalog);
    };
    factory.EditSendRuleWizard = [&](QWidget *, const clsCatalogPtr &catalog) {
        sendRuleCatalogs.append(catalog);
    };
    auto window = fixture.makeWindow(factory);
    window->Show();

    // Menu, toolbar and direct call each pass the window's own catalog.
    action(*window, "mnuToolsItems_9")->trigger();
    action(*window, "tlbMain_Validator")->trigger();
    window->EditSendRuleWizard();

    QCOMPARE(validatorCatalogs, (QList<clsCatalogPtr>{window->Catalog(), window->Catalog()}));
    QCOMPARE(sendRuleCatalogs, QList<clsCatalogPtr>{window->Catalog()});
}

void TestMainWindow::showsTrackingAfterSignUp()
{
    MainWindowFixture fixture;
    int signUps = 0;
    int dashboards = 0;
    QString accountMadeBySignUp;
    WindowFactory factory;
    factory.CreateMailTrackingAccount = [&](QWidget *) {
        ++signUps;
        Globals::g_oRegister.setEmailTrackingAccount(accountMadeBySignUp);
    };
    factory.EmailTrack = [&] {
        ++dashboards;
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    QAction *button = action(*window, "tlbMain_MailTracking");

    // After the sign-up, the dashboard opens only if the register now holds a tracking account.
    button->trigger(); // the user closes the sign-up without an account
    QCOMPARE(signUps, 1);
    QCOMPARE(dashboards, 0);

    // This time the sign-up stores an account, so the same press continues to the dashboard.
    accountMadeBySignUp = QStringLiteral("acct-1");
    button->trigger();
    QCOMPARE(signUps, 2);
    QCOMPARE(dashboards, 1);

    button->trigger(); // with an account the dashboard opens at once
    QCOMPARE(signUps, 2);
    QCOMPARE(dashboards, 2);
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
