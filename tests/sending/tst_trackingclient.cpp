/*
 * Tests TrackingClient against a local HTTPS stub service that answers each request with the next
 * scripted reply. The tests then check the form-encoded request bodies, the client's return
 * values, the per-account campaign ids in the registry, and the exact text of the error and mail
 * logs. initTestCase makes the certificates once and has this run's authority trusted. init gives
 * each test a fresh data folder with a Logs directory, an empty keychain, a running stub and the
 * account "acct 7". cleanup undoes all of this, including the global register. Tests whose client
 * has to wait out a retry pause use RunningClock instead of a still FakeClock.
 */
#include "FakeClock.h"
#include "HttpRequestReader.h"
#include "LogFiles.h"
#include "PeerProcess.h"
#include "RegistryAPI.h"
#include "SecretStore.h"
#include "SettingsKeys.h"
#include "TestDataFolder.h"
#include "TrackingClient.h"
#include "TrackingServiceStub.h"
#include "clsPreference.h"
#include "clsRegister.h"

#include <QDir>
#include <QNetworkProxy>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A program clock that runs a second every 10 ms while the event loop runs,
// so the 5-second pause before a retry takes a moment.
class RunningClock
{
public:
    explicit RunningClock(const QDateTime &start)
        : m_clock(start)
    {
        // Each timeout adds one second, so a 5-second wait ends after about 50 ms of real time.
        // The timer fires only while an event loop runs, such as while the client waits. The
        // lambda captures this, and the connection ends when m_timer is destroyed with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_clock.advanceSeconds(1); });
        m_timer.start(10);
    }

private:
    // The tests rely on the client seeing this clock's time while the object lives. kNow reaches
    // campaign names in month/day/two-digit-year form.
    FakeClock m_clock;
    QTimer m_timer;
};

// kNow appears in campaign names as month/day/two-digit-year plus hour:minute, and in log lines in
// ISO form with seconds.
const QDateTime kNow(QDate(2009, 5, 29), QTime(14, 30));
// The database location has a PW field. createsCampaign expects that value to go out masked as
// three asterisks, encoded as %2A%2A%2A, with every other field unchanged.
const QString kDatabaseList =
    QStringLiteral("SN:db1(DB:SQL Server;DN:crm;UN:sa;PW:s3cret;TB:Customers)");

// Reads the error log from the test data folder. Comparisons are exact, CRLF endings included, and
// the tests treat an empty result as nothing logged.
QByteArray errorLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
}
// Reads the mail log, where failed bounce reports are written.
QByteArray mailLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Mail));
}

// Reads the campaign id stored for an account name under TrackingCampaignKey for the current user.
// The tests expect an empty string when no id was stored.
QString campaignOf(const QString &account)
{
    return RegistryAPI::GetRegistryValue(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey,
                                         account, RegistryAPI::RegSz, QString())
        .toString();
}

} // namespace

// Qt Test runs the private slots: initTestCase once, init and cleanup around each test, and each
// _data slot supplies the rows of the test with the same name.
class TestTrackingClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void createsCampaign();
    void campaignReplies_data();
    void campaignReplies();
    void emptyReplyIsRetriedOnce();
    void emptyRepliesLeaveJobUntracked();
    void startAndStopOfAJob();
    void stopWithoutCampaignSendsNothing();
    void twoJobsOfOneAccountKeepTheSecondId();
    void refusedRepliesReachTheErrorPane();
    void bounceReports();
    void createAccount_data();
    void createAccount();
    void createAccountIsNeverRetried();
    void onlyHttpsIsUsed();
    void untrustedCertificateIsRefused();
    void proxyFromPreferences_data();
    void proxyFromPreferences();

private:
    // Made once per run and shared by all tests. It provides the trusted authority plus the
    // service's and a rogue certificate and key.
    ServiceCertificates m_certificates;
    // Replaced for every test, so log files start empty in each one.
    std::unique_ptr<TestDataFolder> m_folder;
    // Replies are used one per request in the order given. requests() and connections() let the
    // tests count what actually arrived.
    std::unique_ptr<TrackingServiceStub> m_stub;
};

void TestTrackingClient::initTestCase()
{
    // The certificates are built with an openssl executable, so the suite depends on one being
    // present.
    VV_REQUIRE_PROGRAM(openssl, "openssl");
    QVERIFY2(m_certificates.create(openssl), qPrintable(m_certificates.errorText()));
    // The client verifies the service's certificate against the trusted
    // authorities; this run's authority joins them.
    m_certificates.trustAuthority();
}

void TestTrackingClient::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The Logs directory must exist before the client writes its error or mail logs.
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    SecretStore::setKeychain(nullptr);
    m_stub = TrackingServiceStub::startAsService(m_certificates);
    QVERIFY(m_stub);
    // This account appears in campaign bodies as AccountID=acct+7.
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct 7"));
}

void TestTrackingClient::cleanup()
{
    m_stub.reset();
    m_folder.reset();
    // Resetting the register drops any site address or account a test set, so the next test starts
    // from the defaults.
    Globals::g_oRegister = clsRegister();
}

// Both campaign kinds post an identical body. A reply is read as the code 100 followed by the id,
// with or without a blank between them: "  100 42  " gives 42 and "10043" gives 43. The encoding
// is stricter than plain form encoding, since '_' becomes %5F and '*' becomes %2A. Filename, Cost
// and DefRev are always sent as empty, 0 and 0.
void TestTrackingClient::createsCampaign()
{
    FakeClock clock(kNow);
    m_stub->setReplies({"  100 42  ", "10043"});
    TrackingClient sendWindow;
    QCOMPARE(sendWindow.CreateTrackingCampaign(QStringLiteral("Sale_1/2 now"), kDatabaseList),
             QStringLiteral("42"));
    TrackingClient preview;
    QCOMPARE(preview.CreatePreviewCampaign(QStringLiteral("Sale_1/2 now"), kDatabaseList),
             QStringLiteral("43"));

    QCOMPARE(m_stub->requests().size(), 2);
    for (const TrackingServiceStub::Request &request : m_stub->requests()) {
        QCOMPARE(request.requestLine, QByteArray("POST /mytracking/server.asp HTTP/1.1"));
        QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
        // The database location goes out with its password masked.
        QCOMPARE(request.body,
                 QByteArray("action=CreateCampaign&name=Campaign+05%2F29%2F09+14%3A30"
                            "&Subject=Sale%5F1%2F2+now"
                            "&MailingList=SN%3Adb1%28DB%3ASQL+Server%3BDN%3Acrm%3BUN%3Asa"
                            "%3BPW%3A%2A%2A%2A%3BTB%3ACustomers%29"
                            "&AccountID=acct+7&Filename=&Cost=0&DefRev=0"));
    }
    QVERIFY(errorLog().isEmpty());
}

// Only code 100 followed by an id yields an id. Any other code, or 100 alone, yields an empty id
// and one log line carrying the raw reply.
void TestTrackingClient::campaignReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("logged");

    QTest::newRow("code, blank, id, blanks") << QByteArray("  100 42  ") << "42" << QByteArray();
    QTest::newRow("code and id together") << QByteArray("10042") << "42" << QByteArray();
    QTest::newRow("other code")
        << QByteArray("200 Unknown account") << QString()
        << QByteArray("CreateTrackingCampaign: GetCampaignID failed - 200 Unknown account\r\n");
    QTest::newRow("success without id")
        << QByteArray("100") << QString()
        << QByteArray("CreateTrackingCampaign: GetCampaignID failed - 100\r\n");
}

// A non-empty reply is never retried, so exactly one request arrives in every row.
void TestTrackingClient::campaignReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, id);
    QFETCH(QByteArray, logged);

    m_stub->setReplies({reply});
    TrackingClient client;
    QCOMPARE(client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com")), id);
    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(errorLog(), logged);
}

// An empty reply triggers one retry with the same body after the pause. RunningClock lets that
// pause pass during the call.
void TestTrackingClient::emptyReplyIsRetriedOnce()
{
    RunningClock clock(kNow);
    m_stub->setReplies({"", "100 42"});
    TrackingClient client;
    QCOMPARE(client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com")),
             QStringLiteral("42"));
    QCOMPARE(m_stub->requests().size(), 2);
    QCOMPARE(m_stub->requests()[1].body, m_stub->requests()[0].body);
    QVERIFY(errorLog().isEmpty());
}

// After the second empty reply the client gives up. It makes no third request, returns an empty id
// and logs "return data empty".
void TestTrackingClient::emptyRepliesLeaveJobUntracked()
{
    RunningClock clock(kNow);
    m_stub->setReplies({"", ""});
    TrackingClient client;
    QCOMPARE(client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com")),
             QString());
    QCOMPARE(m_stub->requests().size(), 2);
    QCOMPARE(errorLog(),
             QByteArray("CreateTrackingCampaign: GetCampaignID failed - return data empty.\r\n"));
}

// An empty return string means success. A blank total is still sent, as an empty "Total=" field,
// and the stop reply " 100 " is accepted with its blanks. Stop stores the campaign id under the
// account name and logs start and end lines stamped with the clock's time.
void TestTrackingClient::startAndStopOfAJob()
{
    FakeClock clock(kNow);
    m_stub->setReplies({"100", " 100 "});
    TrackingClient client;
    QCOMPARE(client.TrackingSendStart(QStringLiteral("4 2")), QString());
    // A job that failed before the engine counted its addresses: no total.
    QCOMPARE(
        client.TrackingSendStop(QStringLiteral("4 2"), QStringLiteral("Main"), QString(), 3, 2),
        QString());

    QCOMPARE(m_stub->requests().size(), 2);
    QCOMPARE(m_stub->requests()[0].body, QByteArray("action=StartSendEmail&CampaignID=4+2"));
    QCOMPARE(m_stub->requests()[1].body,
             QByteArray("action=StopSendEmail&CampaignID=4+2&Total=&Unsent=3&Skipped=2"));
    QCOMPARE(campaignOf(QStringLiteral("Main")), QStringLiteral("4 2"));
    QCOMPARE(errorLog(), QByteArray("TrackingSendStop start at 2009-05-29 14:30:00\r\n"
                                    "TrackingSendStop end at 2009-05-29 14:30:00\r\n"));
}

// With a blank id neither call connects and nothing is stored. Only stop logs anything, so a blank
// start passes silently.
void TestTrackingClient::stopWithoutCampaignSendsNothing()
{
    TrackingClient client;
    QCOMPARE(client.TrackingSendStart(QString()), QString());
    QCOMPARE(client.TrackingSendStop(QString(), QStringLiteral("Main"), QStringLiteral("10"), 0, 0),
             QString());
    QCOMPARE(m_stub->connections(), 0);
    QCOMPARE(campaignOf(QStringLiteral("Main")), QString());
    QCOMPARE(errorLog(), QByteArray("TrackingSendStop error: campaign ID is blank.\r\n"));
}

// Six replies serve two clients in turn, three calls each. The stored id is overwritten, so the
// account ends up with the second job's 42.
void TestTrackingClient::twoJobsOfOneAccountKeepTheSecondId()
{
    FakeClock clock(kNow);
    m_stub->setReplies({"100 41", "100", "100", "100 42", "100", "100"});
    for (const char *expected : {"41", "42"}) {
        TrackingClient client;
        const QString id =
            client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com"));
        QCOMPARE(id, QLatin1String(expected));
        QCOMPARE(client.TrackingSendStart(id), QString());
        QCOMPARE(client.TrackingSendStop(id, QStringLiteral("Main"), QStringLiteral("5"), 0, 0),
                 QString());
    }
    QCOMPARE(m_stub->requests().size(), 6);
    QCOMPARE(m_stub->requests()[5].body,
             QByteArray("action=StopSendEmail&CampaignID=42&Total=5&Unsent=0&Skipped=0"));
    QCOMPARE(campaignOf(QStringLiteral("Main")), QStringLiteral("42"));
}

// Non-100 replies turn into user-facing messages, and stop also logs the raw reply. The id is
// stored before the reply is checked.
void TestTrackingClient::refusedRepliesReachTheErrorPane()
{
    FakeClock clock(kNow);
    m_stub->setReplies({"500 busy", "500 busy"});
    TrackingClient client;
    QCOMPARE(client.TrackingSendStart(QStringLiteral("42")),
             QStringLiteral("Tracking Email: Error when issuing 'start sending time'.\r\n"));
    QCOMPARE(client.TrackingSendStop(QStringLiteral("42"), QStringLiteral("Main"),
                                     QStringLiteral("7"), 1, 0),
             QStringLiteral("Tracking Email: Error when issuing 'stop sending time','Total address "
                            "number','Skipped address number' and 'Unsent address number'\r\n"));
    QVERIFY(errorLog().endsWith("TrackingSendStop error: 500 busy\r\n"));
    // The id is kept whatever the reply.
    QCOMPARE(campaignOf(QStringLiteral("Main")), QStringLiteral("42"));
}

// A bounce report is sent only when the account has a stored id and the count is non-zero. The
// lookup for "main" finds the "Main" entry, as the first request's Bounce=3 shows. "a b&c" encodes
// as a+b%26c. The last call gets an empty reply, retries once, gets another, and logs one line
// with empty text. That is why three calls make four requests.
void TestTrackingClient::bounceReports()
{
    RunningClock clock(kNow);
    m_stub->setReplies({"  100  ", "301 no campaign", "", ""});
    TrackingClient client;
    client.UpdateBounceBack(QStringLiteral("Main"), 3); // no campaign sent from this account yet
    QCOMPARE(m_stub->connections(), 0);

    RegistryAPI::CreateRegistryKey(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey);
    RegistryAPI::SetRegistryValue(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey,
                                  QStringLiteral("Main"), RegistryAPI::RegSz,
                                  QStringLiteral("a b&c"));
    client.UpdateBounceBack(QStringLiteral("Main"), 0); // nothing came back
    QCOMPARE(m_stub->connections(), 0);

    client.UpdateBounceBack(QStringLiteral("main"), 3);
    client.UpdateBounceBack(QStringLiteral("Main"), 2);
    client.UpdateBounceBack(QStringLiteral("Main"), 1);
    QCOMPARE(m_stub->requests().size(), 4);
    QCOMPARE(m_stub->requests()[0].body,
             QByteArray("action=UpdateBounceBack&CampaignID=a+b%26c&Bounce=3"));
    QCOMPARE(m_stub->requests()[1].body,
             QByteArray("action=UpdateBounceBack&CampaignID=a+b%26c&Bounce=2"));
    QCOMPARE(mailLog(), QByteArray("frmReceiveMail_UpdateBounceBackEmailTracking_Error: 301 no "
                                   "campaign\r\n"
                                   "frmReceiveMail_UpdateBounceBackEmailTracking_Error: \r\n"));
}

// Success returns an empty string and stores the id after code 100. A refusal returns the text
// after its code. A reply with no id returns a message with the trimmed reply, so " 100 " gives
// "100". An all-blank reply returns "Return data is empty: " followed by the reply untrimmed.
void TestTrackingClient::createAccount_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("account");

    QTest::newRow("success") << QByteArray("  100 A-77  ") << QString() << "A-77";
    QTest::newRow("refused with a message")
        << QByteArray("200 Card declined") << "Card declined" << QString();
    QTest::newRow("refused without a message")
        << QByteArray("200") << "The tracking service sent no account id: 200" << QString();
    QTest::newRow("success without an id")
        << QByteArray(" 100 ") << "The tracking service sent no account id: 100" << QString();
    QTest::newRow("blanks") << QByteArray("   ") << "Return data is empty:    " << QString();
}

// The account is cleared first so that only a successful reply can set it. CRLF encodes as %0D%0A,
// '+' as %2B and '@' as %40. The id must land both in the global register and in the registry
// under the register's EmailTrackingAccount value. The card number must never reach the error log.
void TestTrackingClient::createAccount()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QString, account);

    Globals::g_oRegister.setEmailTrackingAccount(QString());
    m_stub->setReplies({reply});
    TrackingAccountForm form{QStringLiteral("Ann Lee"),
                             QStringLiteral("ann@example.com"),
                             QStringLiteral("A&B Ltd"),
                             QStringLiteral("1 High St\r\nFlat 2"),
                             QStringLiteral("Leeds"),
                             QString(),
                             QStringLiteral("LS1"),
                             QStringLiteral("United Kingdom"),
                             QString(),
                             QString(),
                             QStringLiteral("+44 113"),
                             QStringLiteral("1 High St\r\nFlat 2"),
                             QStringLiteral("A LEE"),
                             QStringLiteral("4111111111111111"),
                             QStringLiteral("Visa"),
                             QStringLiteral("09/12"),
                             QStringLiteral("123")};
    TrackingClient client;
    QCOMPARE(client.CreateAccount(form), result);

    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(m_stub->requests()[0].body,
             QByteArray("action=CreateAccount&name=Ann+Lee&Email=ann%40example.com"
                        "&company=A%26B+Ltd&Address=1+High+St%0D%0AFlat+2&City=Leeds&State="
                        "&Postcode=LS1&Country=United+Kingdom&Fax=&WebSite=&phone=%2B44+113"
                        "&CardAddress=1+High+St%0D%0AFlat+2&CardName=A+LEE"
                        "&CardNo=4111111111111111&CardType=Visa&CardExpiry=09%2F12&SecCode=123"));
    QCOMPARE(Globals::g_oRegister.EmailTrackingAccount(), account);
    QCOMPARE(RegistryAPI::GetRegistryValue(
                 RegistryAPI::RootKey::CurrentUser, SettingsKeys::Register,
                 SettingsKeys::EmailTrackingAccount, RegistryAPI::RegSz, QString())
                 .toString(),
             account);
    QVERIFY(!errorLog().contains("4111111111111111"));
}

// Unlike campaign creation, an empty reply here ends the call after one request, with no pause and
// no change to the account.
void TestTrackingClient::createAccountIsNeverRetried()
{
    Globals::g_oRegister.setEmailTrackingAccount(QString());
    m_stub->setReplies({"", "100 A-78"});
    TrackingClient client;
    QCOMPARE(client.CreateAccount({}), QStringLiteral("Return data is empty: "));
    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(Globals::g_oRegister.EmailTrackingAccount(), QString());
}

// Each address, plain http, a bare host or none at all, is refused before any connection is made.
// The log is closed and deleted on each pass so that each check sees only that pass's output. Only
// campaign creation logs the refusal, under its own prefix; CreateAccount just returns it.
void TestTrackingClient::onlyHttpsIsUsed()
{
    const QString plain = QStringLiteral("http://127.0.0.1:%1/").arg(m_stub->serverPort());
    for (const QString &address : {plain, QStringLiteral("127.0.0.1"), QString()}) {
        modUtility::CloseLogFiles();
        QFile::remove(modUtility::LogFilePath(modUtility::LogFile::Error));
        Globals::g_oRegister.setSiteStatsURL(address);
        const QString refusal =
            QStringLiteral("The tracking service address is not an https address: ") + address;
        TrackingClient client;
        QCOMPARE(client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com")),
                 QString());
        QCOMPARE(client.CreateAccount({}), refusal);
        QCOMPARE(QString::fromUtf8(errorLog()),
                 QStringLiteral("frmSendMailX_CreateTrackingCampaign_Error: ") + refusal
                     + QStringLiteral("\r\n"));
    }
    QCOMPARE(m_stub->connections(), 0);
}

// The rogue certificate is not from the trusted authority, so each handshake fails before a
// request is read. The client still connects twice, once plus one retry, which RunningClock lets
// happen within the call.
void TestTrackingClient::untrustedCertificateIsRefused()
{
    RunningClock clock(kNow);
    TrackingServiceStub rogue(m_certificates.certificate("rogue.pem"),
                              m_certificates.key("rogue.key"));
    QVERIFY(rogue.start());
    rogue.setReplies({"100 42", "100 42"});
    Globals::g_oRegister.setSiteStatsURL(rogue.address());
    TrackingClient client;
    QCOMPARE(client.CreateTrackingCampaign(QStringLiteral("s"), QStringLiteral("a@b.com")),
             QString());
    QCOMPARE(rogue.connections(), 2);
    QVERIFY(rogue.requests().isEmpty());
}

// AccessDirect ignores any proxy fields. A proxy type with an empty host falls back to no proxy.
// The host " proxy.local " is trimmed and the port " 3128 " is parsed to 3128. The user name is
// dropped when there is no password.
void TestTrackingClient::proxyFromPreferences_data()
{
    QTest::addColumn<qint16>("accessType");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QNetworkProxy>("expected");

    const QNetworkProxy direct(QNetworkProxy::NoProxy);
    QTest::newRow("direct, whatever the proxy") << clsPreference::AccessDirect << "proxy.local"
                                                << "u"
                                                << "p" << direct;
    QTest::newRow("proxy chosen but not named") << clsPreference::AccessProxy << ""
                                                << "u"
                                                << "p" << direct;
    QTest::newRow("proxy with log-on")
        << clsPreference::AccessProxy << " proxy.local "
        << "u"
        << "p"
        << QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128,
                         QStringLiteral("u"), QStringLiteral("p"));
    QTest::newRow("proxy, user without password")
        << clsPreference::AccessProxy << "proxy.local"
        << "u"
        << "" << QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.local"), 3128);
}

// GetSettings loads the stored preferences so that only these fields change before SaveSettings.
// The client reads them when it is constructed.
void TestTrackingClient::proxyFromPreferences()
{
    QFETCH(qint16, accessType);
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QNetworkProxy, expected);

    clsPreference preferences;
    preferences.GetSettings();
    preferences.setAccessType(accessType);
    preferences.setProxy(host);
    preferences.setPort(QStringLiteral(" 3128 "));
    preferences.setProxyUserName(user);
    preferences.setProxyPassword(password);
    preferences.SaveSettings();

    TrackingClient client;
    const QNetworkProxy proxy = client.http().proxy();
    QCOMPARE(proxy.type(), expected.type());
    QCOMPARE(proxy.hostName(), expected.hostName());
    QCOMPARE(proxy.port(), expected.port());
    QCOMPARE(proxy.user(), expected.user());
    QCOMPARE(proxy.password(), expected.password());
    // The client's HTTP timeout is fixed at 120000 ms, that is two minutes.
    QCOMPARE(client.http().timeoutMs(), 120000);
}

QTEST_GUILESS_MAIN(TestTrackingClient)
#include "tst_trackingclient.moc"
