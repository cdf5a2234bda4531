/*
 * Qt Test cases for the missing-data-driver prompt frmDownloadADO and the DataAccessPrompt texts
 * it shows. The text cases call the static text builders directly. The window cases write a
 * settings file into a TestDataFolder, build the prompt, and let a BrowserStandIn record the
 * addresses that clicks would open, while ScriptedDialogs captures message boxes instead of
 * showing them. The last case reaches the prompt through modUtility::RaiseError, which needs
 * process-wide settings (required driver, prompt hook) that the test puts back before its checks.
 */
#include "BrowserStandIn.h"
#include "RaiseError.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "clsPreference.h"
#include "frmDownloadADO.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Stops the whole run with qFatal when the file cannot be opened or is written short, so later
// checks never silently test the built-in addresses instead. The bytes are written raw, so callers
// supply the section header and CRLF line ends themselves.
void writeSettingsIni(const TestDataFolder &folder, const QByteArray &content)
{
    QFile file(folder.configFolder() + QStringLiteral("/vevivade.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write vevivade.ini");
}

QLabel *label(const QDialog &dialog, const char *name)
{
    return dialog.findChild<QLabel *>(QLatin1String(name));
}

} // namespace

class TestDownloadAdo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesMissingDriverPackages();
    void keepsWindowsTexts();
    void showsTextsOfThisPlatform();
    void opensAddressesOfSettingsFile();
    void opensBuiltInAddresses();
    void refusesAddressThatIsNoWebPage();
    void raiseErrorShowsPromptForMissingDriver();
};

void TestDownloadAdo::namesMissingDriverPackages()
{
    // One missing driver gets the singular wording, and the install command names its package. The
    // trailing space in each expected phrase keeps the match at a word boundary.
    const DataAccessPromptTexts odbc = DataAccessPrompt::linuxTexts({QStringLiteral("QODBC")});
    QVERIFY(odbc.description.contains(QStringLiteral("driver QODBC ")));
    QVERIFY(odbc.description.contains(QStringLiteral("sudo apt install libqt6sql6-odbc)")));
    QCOMPARE(odbc.downloadLink, QStringLiteral("Find the package libqt6sql6-odbc"));

    // Two drivers are joined with "and", and their packages are listed in the given order in a
    // single command.
    const DataAccessPromptTexts both =
        DataAccessPrompt::linuxTexts({QStringLiteral("QSQLITE"), QStringLiteral("QODBC")});
    QVERIFY(both.description.contains(QStringLiteral("drivers QSQLITE and QODBC ")));
    QVERIFY(both.description.contains(
        QStringLiteral("sudo apt install libqt6sql6-sqlite libqt6sql6-odbc)")));

    // Shown for another reason, it names the catalog's driver.
    QVERIFY(DataAccessPrompt::linuxTexts({}).description.contains(
        QStringLiteral("package libqt6sql6-sqlite ")));
}

void TestDownloadAdo::keepsWindowsTexts()
{
    // The Windows wording is pinned letter for letter, spelling included, so any change to these
    // strings fails here.
    const DataAccessPromptTexts texts = DataAccessPrompt::windowsTexts();
    QCOMPARE(texts.caption, QStringLiteral("Download ADO"));
    QCOMPARE(texts.description,
             QStringLiteral("Vevivade requests ADO(Microsoft ActiveX Data Objects) to be installed "
                            "on your PC in order to functional properly. Please clicking the link "
                            "below to download ADO from Microsoft(c) web site directly and install "
                            "ADO to your PC:"));
    QCOMPARE(texts.downloadLink,
             QStringLiteral("Download MDAC (Microsoft Data Access Component) now"));
}

void TestDownloadAdo::showsTextsOfThisPlatform()
{
    TestDataFolder folder;
    frmDownloadADO prompt;
    // The expected texts come from the same builder the window uses, so the comparisons hold on
    // every platform; only the non-Windows branch below checks actual content.
    const DataAccessPromptTexts texts = DataAccessPrompt::texts();
    QCOMPARE(prompt.windowTitle(), texts.caption);
    QCOMPARE(label(prompt, "Label1")->text(), texts.heading);
    QCOMPARE(label(prompt, "lblDescr")->text(), texts.description);
    QCOMPARE(label(prompt, "lblDownloadNow")->text(), texts.downloadLink);
    QCOMPARE(label(prompt, "Label3")->text(), QStringLiteral("(Free)"));
    QCOMPARE(label(prompt, "Label2")->text(), texts.moreInfoIntro);
    QCOMPARE(label(prompt, "lblMoreInfo")->text(), texts.moreInfoLink);
    QCOMPARE(prompt.findChild<QPushButton *>(QStringLiteral("Command1"))->text(),
             texts.downloadButton);
#ifndef Q_OS_WIN
    QVERIFY(texts.description.contains(QStringLiteral("libqt6sql6-")));
#endif
}

void TestDownloadAdo::opensAddressesOfSettingsFile()
{
    TestDataFolder folder;
    // An https download address and a plain http info address, both of which must be accepted.
    writeSettingsIni(folder, "[ADO]\r\nDownloadADO=https://dealer.example/driver\r\n"
                             "MoreInfoADO=http://dealer.example/about\r\n");
    BrowserStandIn browser;
    frmDownloadADO prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));

    // The download label and the Command1 button both open the download address, while a click on
    // the description opens nothing; the three-entry list proves all of this.
    QTest::mouseClick(label(prompt, "lblDownloadNow"), Qt::LeftButton);
    QTest::mouseClick(prompt.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QTest::mouseClick(label(prompt, "lblMoreInfo"), Qt::LeftButton);
    QTest::mouseClick(label(prompt, "lblDescr"), Qt::LeftButton);
    QCOMPARE(browser.opened, (QList<QUrl>{QUrl(QStringLiteral("https://dealer.example/driver")),
                                          QUrl(QStringLiteral("https://dealer.example/driver")),
                                          QUrl(QStringLiteral("http://dealer.example/about"))}));
    // Opening a page leaves the prompt on screen.
    QVERIFY(prompt.isVisible());
}

void TestDownloadAdo::opensBuiltInAddresses()
{
    TestDataFolder folder;
    // In the fresh data folder, GetADOLocation yields the built-in addresses, which the prompt
    // must fall back to.
    clsPreference builtIn;
    builtIn.GetADOLocation();
    BrowserStandIn browser;
    frmDownloadADO prompt;
    // The click handlers are called directly, so no window needs to be shown.
    prompt.Command1_Click();
    prompt.lblMoreInfo_Click();
    QCOMPARE(browser.opened,
             (QList<QUrl>{QUrl(builtIn.DownloadADO()), QUrl(builtIn.MoreInfoADO())}));
}

void TestDownloadAdo::refusesAddressThatIsNoWebPage()
{
    TestDataFolder folder;
    // A file URL must be refused before it reaches the browser, with a single critical message box
    // that names the address.
    writeSettingsIni(folder, "[ADO]\r\nDownloadADO=file:///usr/bin/xterm\r\n");
    BrowserStandIn browser;
    ScriptedDialogs dialogs;
    frmDownloadADO prompt;
    prompt.lblDownloadNow_Click();
    QVERIFY(browser.opened.isEmpty());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, QMessageBox::Critical);
    QCOMPARE(dialogs.messages().first().title, QStringLiteral("Vevivade"));
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Error: \"file:///usr/bin/xterm\" is not a web address (http or "
                            "https)."));
}

void TestDownloadAdo::raiseErrorShowsPromptForMissingDriver()
{
    TestDataFolder folder;
    writeSettingsIni(folder, "[ADO]\r\nDownloadADO=https://dealer.example/driver\r\n");
    BrowserStandIn browser;
    // Installs the prompt as the hook RaiseError calls, and demands a driver that cannot exist so
    // the driver check fails.
    InstallDataAccessPrompt();
    modUtility::SetRequiredSqlDriver(QStringLiteral("QNOSUCHDRIVER"));

    bool answered = false;
    // Queued with zero delay, this runs once the modal prompt's event loop starts inside
    // RaiseError. It clicks download and closes the prompt so RaiseError can return. If no modal
    // frmDownloadADO is active, answered stays false.
    QTimer::singleShot(0, this, [&answered] {
        auto *prompt = qobject_cast<frmDownloadADO *>(QApplication::activeModalWidget());
        if (!prompt)
            return;
        QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("Command1")),
                          Qt::LeftButton);
        prompt->close();
        answered = true;
    });
    modUtility::RaiseError(3706, QStringLiteral("clsCatalog.OpenDatabase"),
                           QStringLiteral("Driver not loaded"));

    // Global state is restored before any check, because a failing QVERIFY returns at once and
    // would leave the bogus driver and hook in place for the following tests.
    modUtility::SetRequiredSqlDriver(QStringLiteral("QSQLITE"));
    modUtility::SetDataAccessPromptHook({});
    QVERIFY(answered);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://dealer.example/driver"))});
}

QTEST_MAIN(TestDownloadAdo)
#include "tst_downloadado.moc"
