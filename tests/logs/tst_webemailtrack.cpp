#include "BrowserStandIn.h"
#include "LogFiles.h"
#include "PeerProcess.h"
#include "TestDataFolder.h"
#include "TrackingServiceStub.h"
#include "WebEngineTest.h"
#include "clsRegister.h"
#include "frmEmailTrack.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QStatusBar>

#include <memory>

namespace {

const QString kAccount = QStringLiteral("A 7");
// The exact request line of the log-in page, with the space of kAccount percent-encoded as %20;
// logInRequests counts matches of it to show a refresh does not send the log-in again.
const QByteArray kLogInRequest = "GET /mytracking/app.asp?action=LogIn&ID=A%207&src=QRX HTTP/1.1";

// Reads the whole error log on each call, so a check sees every line written so far, including
// those from earlier steps of the same test.
QString errorLog()
{
    return QString::fromUtf8(
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)));
}

// Counts only the stub's recorded requests whose line equals kLogInRequest, so extra requests from
// the engine, such as its icon, do not change the count.
int logInRequests(const TrackingServiceStub &stub)
{
    return int(std::count_if(stub.requests().cbegin(), stub.requests().cend(),
                             [](const TrackingServiceStub::Request &request) {
                                 return request.requestLine == kLogInRequest;
                             }));
}

// Waits up to 30 seconds; on a timeout or a nonzero exit it prints the program, its arguments and
// its merged output as a warning and returns false, so the failing QVERIFY comes with the tool's
// own message.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (process.waitForFinished(30000) && process.exitCode() == 0)
        return true;
    qWarning() << program << arguments << process.readAll();
    return false;
}

// Closes the open window if there is one and waits until Instance() reports none, so the next
// test's Open() builds a new window instead of returning this one.
void closeWindow()
{
    if (frmEmailTrack *window = frmEmailTrack::Instance())
        window->close();
    QTRY_VERIFY(!frmEmailTrack::Instance());
}

} // namespace

class TestWebEmailTrack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void failedLogInGoesToTheBrowser();
    void plainAddressLoadsNothing();
    void untrustedCertificateShowsNothing();

private:
    // Created once in initTestCase; every test's stubs serve certificates from it, and its
    // authority is the one put in the NSS database.
    ServiceCertificates m_certificates;
    QTemporaryDir m_home;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TrackingServiceStub> m_stub;
};

void TestWebEmailTrack::initTestCase()
{
    VV_REQUIRE_PROGRAM(openssl, "openssl");
    VV_REQUIRE_PROGRAM(certutil, "certutil");
    QVERIFY2(m_certificates.create(openssl), qPrintable(m_certificates.errorText()));
    // The web engine trusts the authorities of the user's NSS database; this
    // run's authority goes into one of the test's own, under a home folder
    // of its own, before the engine starts.
    const QString database = m_home.filePath(QStringLiteral(".pki/nssdb"));
    QVERIFY(QDir().mkpath(database));
    const QString sql = QStringLiteral("sql:") + database;
    // -N creates the database with an empty password, so the -A call below can add the authority
    // without prompting.
    QVERIFY(run(certutil, {"-N", "-d", sql, "--empty-password"}));
    // The trust flags C,, trust the authority for issuing server certificates only, not for mail
    // or object signing.
    QVERIFY(run(certutil, {"-A", "-d", sql, "-n", "vevivade test authority", "-t", "C,,", "-i",
                           m_certificates.path("ca.pem")}));
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void TestWebEmailTrack::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    m_stub = TrackingServiceStub::startAsService(m_certificates);
    QVERIFY(m_stub);
    // The account the log-in address must carry; cleanup swaps in a fresh clsRegister, so this and
    // any address a test sets do not carry over.
    Globals::g_oRegister.setEmailTrackingAccount(kAccount);
}

void TestWebEmailTrack::cleanup()
{
    closeWindow();
    m_stub.reset();
    m_folder.reset();
    Globals::g_oRegister = clsRegister();
}

void TestWebEmailTrack::failedLogInGoesToTheBrowser()
{
    // The page, then whatever else the engine asks for (its icon).
    m_stub->setReplies({"Sorry, your Login Failed.", "", "", ""});
    BrowserStandIn browser;
    frmEmailTrack *window = frmEmailTrack::Open();
    QCOMPARE(window->windowTitle(), QStringLiteral("Email Tracking"));
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("tlbTool_1"))->isEnabled());
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("tlbTool_2"))->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, PageTimeout);
    const QUrl address(Globals::g_oRegister.SiteStatsURL()
                       + QStringLiteral("mytracking/app.asp?action=LogIn&ID=A%207&src=QRX"));
    QCOMPARE(browser.opened.first(), address);
    QCOMPARE(logInRequests(*m_stub), 1);
    // The logged address must show the account as *** while the browser received it in full; the
    // next check makes sure the encoded account appears nowhere in the log.
    QVERIFY(
        errorLog().contains(QStringLiteral("EmailTracking_Login failed. Re-open in browser: ")
                            + Globals::g_oRegister.SiteStatsURL()
                            + QStringLiteral("mytracking/app.asp?action=LogIn&ID=***&src=QRX")));
    QVERIFY(!errorLog().contains(QStringLiteral("A%207")));
    QCOMPARE(window->findChild<QStatusBar *>(QStringLiteral("sbrBrowser"))->currentMessage(),
             QString());
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("tlbTool_4"))->isEnabled());
    QCOMPARE(window->Progress().value, 0);

    // Opening again only brings the window forward.
    QCOMPARE(frmEmailTrack::Open(), window);
    // Refresh on the failed page hands the address over again, unlogged.
    window->findChild<QAction *>(QStringLiteral("tlbTool_5"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 2, PageTimeout);
    QCOMPARE(browser.opened.last(), address);
    QCOMPARE(logInRequests(*m_stub), 1);
    QCOMPARE(errorLog().count(QStringLiteral("EmailTracking_Login failed.")), 1);
}

void TestWebEmailTrack::plainAddressLoadsNothing()
{
    // Points the register at the stub's own port over plain http, so any attempt to load the
    // address would show up in the stub's connection count.
    const QString plain = QStringLiteral("http://127.0.0.1:%1/").arg(m_stub->serverPort());
    Globals::g_oRegister.setSiteStatsURL(plain);
    frmEmailTrack *window = frmEmailTrack::Open();
    QCOMPARE(window->findChild<QStatusBar *>(QStringLiteral("sbrBrowser"))->currentMessage(),
             QStringLiteral("The tracking service address is not an https address: ") + plain);
    // Gives the engine time to connect if it were going to, before the count is checked.
    QTest::qWait(200);
    QCOMPARE(m_stub->connections(), 0);
}

void TestWebEmailTrack::untrustedCertificateShowsNothing()
{
    // A separate stub that serves the rogue certificate and key instead of the ones issued for the
    // test service.
    TrackingServiceStub rogue(m_certificates.certificate("rogue.pem"),
                              m_certificates.key("rogue.key"));
    QVERIFY(rogue.start());
    rogue.setReplies({"Login failed", "", ""});
    Globals::g_oRegister.setSiteStatsURL(rogue.address());
    BrowserStandIn browser;
    frmEmailTrack::Open();
    // A connection shows the engine did reach the server, so the empty request list checked below
    // comes from the handshake being rejected, not from nothing being tried.
    QTRY_VERIFY_WITH_TIMEOUT(rogue.connections() > 0, PageTimeout);
    // Long enough for a page that was shown to be read.
    QTest::qWait(1000);
    QVERIFY(rogue.requests().isEmpty());
    QVERIFY(browser.opened.isEmpty());
}

VV_WEBENGINE_TEST_MAIN(TestWebEmailTrack)
#include "tst_webemailtrack.moc"
