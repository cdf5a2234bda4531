/*
 * Tests how EmailTrackDashboard builds its log-in address from the register's tracking service
 * address and an account ID, refuses any service that is not https, and logs connection lines with
 * the ID masked. They also check that a "login failed" page, and any page of another host, is
 * handed to the user's browser, which BrowserStandIn records. The remaining tests cover the static
 * helpers for opening text and progress, and the back and forward flags. Each test gets a fresh
 * data folder with a Logs directory and the default service address, and cleanup resets the global
 * register.
 */
#include "BrowserStandIn.h"
#include "EmailTrackDashboard.h"
#include "LogFiles.h"
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "clsRegister.h"
#include "uucode.h"

#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// Default service address that init sets before each test; the address test sets its own per row.
const QString kService = QStringLiteral("https://stats.example.com/");
// Expected log-in address for kService before the ID; the tests append the percent-encoded ID and
// "&src=QRX".
const QString kLogIn =
    QStringLiteral("https://stats.example.com/mytracking/app.asp?action=LogIn&ID=");

// Reads the whole error log of the current test folder; tests compare it with an empty string when
// nothing should have been logged.
QString errorLog()
{
    return QString::fromUtf8(
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)));
}

} // namespace

class TestEmailTrackDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void address_data();
    void address();
    void logLinesHideTheId();
    void failedLogIn_data();
    void failedLogIn();
    void openingText();
    void progressBounds_data();
    void progressBounds();
    void navigationFlags();
    void pagesOfOtherHosts_data();
    void pagesOfOtherHosts();

private:
    // Rebuilt in init and dropped in cleanup, so each test starts with no log files.
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestEmailTrackDashboard::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The Logs directory must exist before the dashboard writes its first line.
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    Globals::g_oRegister.setSiteStatsURL(kService);
}

void TestEmailTrackDashboard::cleanup()
{
    m_folder.reset();
    // Restores a default register so a service address set by one data row does not carry into the
    // next test.
    Globals::g_oRegister = clsRegister();
}

void TestEmailTrackDashboard::address_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("address");

    QTest::newRow("letters and digits") << kService << "A77x" << kLogIn + "A77x&src=QRX";
    // The ID is percent-encoded as a whole, so its "&src=x" cannot add a parameter: "a b&src=x"
    // becomes "a%20b%26src%3Dx" before the real "&src=QRX".
    QTest::newRow("blank, ampersand and equals")
        << kService << "a b&src=x" << kLogIn + "a%20b%26src%3Dx&src=QRX";
    // The service's query and fragment are dropped and "mytracking/app.asp" is appended to its
    // path, keeping host, port and "/stats/".
    QTest::newRow("path, port, query and fragment")
        << "https://127.0.0.1:8443/stats/?x=1#top"
        << "7"
        << "https://127.0.0.1:8443/stats/mytracking/app.asp?action=LogIn&ID=7&src=QRX";
    QTest::newRow("plain http") << "http://stats.example.com/"
                                << "7" << QString();
    QTest::newRow("no address") << QString() << "7" << QString();
}

void TestEmailTrackDashboard::address()
{
    QFETCH(QString, service);
    QFETCH(QString, id);
    QFETCH(QString, address);

    Globals::g_oRegister.setSiteStatsURL(service);
    const EmailTrackDashboard dashboard(id);
    QCOMPARE(dashboard.address(), address);
    // An empty address means the dashboard refused; the refusal names the rejected service text.
    if (address.isEmpty()) {
        QCOMPARE(dashboard.refusal(),
                 QStringLiteral("The tracking service address is not an https address: ")
                     + service);
        // Nothing connects, so nothing is logged.
        QCOMPARE(errorLog(), QString());
    }
}

void TestEmailTrackDashboard::logLinesHideTheId()
{
    BrowserStandIn browser;
    const EmailTrackDashboard dashboard(QStringLiteral("secret 7"));
    // DocumentComplete returns true because the body reports a failed log-in.
    QVERIFY(dashboard.DocumentComplete(QUrl(dashboard.address()), QStringLiteral("Login failed")));
    // In the connect line only the host and "/mytracking" stay readable, and the rest goes through
    // Base64Encode with the ID as "***". The failure line shows the full address, again with
    // "***".
    QCOMPARE(
        errorLog(),
        QStringLiteral("EmailTracking - connect to account: https://stats.example.com/mytracking")
            + uucode::Base64Encode(QStringLiteral("/app.asp?action=LogIn&ID=***"))
            + QStringLiteral("\r\nEmailTracking_Login failed. Re-open in browser: ") + kLogIn
            + QStringLiteral("***&src=QRX\r\n"));
    // The browser gets the real log-in.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(kLogIn + QStringLiteral("secret%207&src=QRX"))});
}

void TestEmailTrackDashboard::failedLogIn_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("failed");

    // Matching ignores case and position in the body but needs exactly one blank between the
    // words; a null body never counts as failed.
    QTest::newRow("mixed case") << "Sorry: Login Failed." << true;
    QTest::newRow("upper case") << "LOGIN FAILED" << true;
    QTest::newRow("within a line") << "Your login failed, try again" << true;
    QTest::newRow("two blanks") << "Login  failed" << false;
    QTest::newRow("logged in") << "Welcome, you are logged in" << false;
    QTest::newRow("unreadable body") << QString() << false;
}

void TestEmailTrackDashboard::failedLogIn()
{
    QFETCH(QString, body);
    QFETCH(bool, failed);

    BrowserStandIn browser;
    const EmailTrackDashboard dashboard(QStringLiteral("A77"));
    // Captured after construction, so the checks below can require that later lines only append to
    // what the constructor logged.
    const QString connectLine = errorLog();
    const QUrl loaded(kLogIn + QStringLiteral("A77&src=QRX"));
    QCOMPARE(dashboard.DocumentComplete(loaded, body), failed);
    // On a failed page, both DocumentComplete and RefreshHandsOver open the loaded address in the
    // browser, so it appears twice.
    QCOMPARE(dashboard.RefreshHandsOver(body), failed);

    const QList<QUrl> handedOver = failed ? QList<QUrl>{loaded, loaded} : QList<QUrl>();
    QCOMPARE(browser.opened, handedOver);
    // Refresh hands over without a line of its own.
    QCOMPARE(errorLog().count(QStringLiteral("EmailTracking_Login failed.")), failed ? 1 : 0);
    QVERIFY(errorLog().startsWith(connectLine));
}

void TestEmailTrackDashboard::openingText()
{
    // "about:blank" in any case gives no opening text.
    for (const char *blank : {"about:blank", "ABOUT:Blank"})
        QCOMPARE(EmailTrackDashboard::OpeningText(QUrl(QLatin1String(blank))), std::nullopt);
    QCOMPARE(EmailTrackDashboard::OpeningText(QUrl(QStringLiteral("https://stats.example.com/a"))),
             QStringLiteral("Opening page https://stats.example.com/a ..."));
}

void TestEmailTrackDashboard::progressBounds_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("barMaximum");
    QTest::addColumn<int>("barValue");

    // The bar starts at 40 of 100.
    QTest::newRow("within") << 70 << 100 << 100 << 70;
    QTest::newRow("new maximum") << 500 << 32766 << 32766 << 500;
    QTest::newRow("maximum 0") << 30 << 0 << 100 << 30;
    QTest::newRow("maximum 32767") << 30 << 32767 << 100 << 30;
    QTest::newRow("negative maximum") << 30 << -5 << 100 << 30;
    QTest::newRow("negative progress") << -1 << 100 << 100 << 40;
    QTest::newRow("progress over the maximum") << 150 << 100 << 100 << 40;
    QTest::newRow("progress at the maximum") << 100 << 100 << 100 << 100;
}

void TestEmailTrackDashboard::progressBounds()
{
    QFETCH(int, progress);
    QFETCH(int, maximum);
    QFETCH(int, barMaximum);
    QFETCH(int, barValue);

    // The two fields are the maximum first and the value second, as the checks below read them.
    ProgressState bar{100, 40};
    EmailTrackDashboard::ProgressChange(bar, progress, maximum);
    QCOMPARE(bar.maximum, barMaximum);
    QCOMPARE(bar.value, barValue);
}

void TestEmailTrackDashboard::navigationFlags()
{
    EmailTrackDashboard dashboard(QStringLiteral("A77"));
    QVERIFY(!dashboard.BackFlag() && !dashboard.ForwardFlag());
    // Only NavigateBack and NavigateForward change a flag, each its own; the enable argument
    // becomes the flag's value.
    dashboard.CommandStateChange(WebBrowser::NavigateBack, true);
    QVERIFY(dashboard.BackFlag() && !dashboard.ForwardFlag());
    dashboard.CommandStateChange(WebBrowser::NavigateForward, true);
    QVERIFY(dashboard.BackFlag() && dashboard.ForwardFlag());
    // Other commands change no flag.
    dashboard.CommandStateChange(-1, false);
    dashboard.CommandStateChange(3, false);
    QVERIFY(dashboard.BackFlag() && dashboard.ForwardFlag());
    dashboard.CommandStateChange(WebBrowser::NavigateBack, false);
    QVERIFY(!dashboard.BackFlag() && dashboard.ForwardFlag());
}

void TestEmailTrackDashboard::pagesOfOtherHosts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("here");
    QTest::addColumn<bool>("handedOver");

    // Hosts compare without case and need https. "about:blank" stays in the dashboard, other http
    // or https pages go to the browser, and file or mailto addresses are neither shown nor handed
    // over.
    QTest::newRow("the service") << "https://stats.example.com/mytracking/x.asp" << true << false;
    QTest::newRow("the service, other case") << "https://STATS.example.com/y" << true << false;
    QTest::newRow("empty page") << "about:blank" << true << false;
    QTest::newRow("another host") << "https://shop.example.org/" << false << true;
    QTest::newRow("the service over http") << "http://stats.example.com/" << false << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false << false;
    QTest::newRow("mail") << "mailto:a@example.com" << false << false;
}

void TestEmailTrackDashboard::pagesOfOtherHosts()
{
    QFETCH(QString, url);
    QFETCH(bool, here);
    QFETCH(bool, handedOver);

    BrowserStandIn browser;
    const EmailTrackDashboard dashboard(QStringLiteral("A77"));
    QCOMPARE(dashboard.OpensHere(QUrl(url)), here);
    QCOMPARE(browser.opened, handedOver ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
}

QTEST_MAIN(TestEmailTrackDashboard)
#include "tst_emailtrackdashboard.moc"
