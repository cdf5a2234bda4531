/*
 * Tests the Subscriptions functions that apply received subscribe and unsubscribe requests to a
 * mailing-list text file or to a database table. It also covers the bounce-back count posted to a
 * tracking stub at the end of a session, and the same list and table edits made through
 * ReceiveRuleHost. One SqliteDataSource is made in initTestCase and kept for the whole run. init
 * clears it and refills a Members table of three rows, two of which differ only by case and a
 * trailing space, so removals can show whether they match exactly. Results are read back from the
 * file, the table, or the error and mail logs.
 */
#include "BounceTracking.h"
#include "LogLines.h"
#include "PeerProcess.h"
#include "ReceiveRuleHost.h"
#include "RegistryAPI.h"
#include "SecretStore.h"
#include "SqliteDataSource.h"
#include "Subscriptions.h"
#include "TestDataFolder.h"
#include "TrackingClient.h"
#include "TrackingServiceStub.h"
#include "clsRegister.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Subscriptions;

class TestSubscriptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void processSubscription_data();
    void processSubscription();
    void databaseSubscribeAndUnsubscribe();
    void databaseWithoutEmailColumn();
    void databaseMissingTable();
    void databaseFailuresMaskPasswords_data();
    void databaseFailuresMaskPasswords();
    void processSubscriptionReachesDatabase();
    void bounceCountAtSessionEnd();
    void ruleHostEditsListsAndTables();

private:
    // Returns the addresses in ID order, so checks see both which rows remain and that new rows
    // are appended last.
    QStringList emails() const
    {
        return m_source->rows(QStringLiteral("SELECT EmailAddress FROM Members ORDER BY ID"));
    }

    // A new folder for each test, holding the list files it writes and the Logs folder that
    // logLines reads.
    std::unique_ptr<TestDataFolder> m_folder;
    // The data source lives as long as the program (see SqliteDataSource).
    QTemporaryDir m_odbcFolder;
    // Created once in initTestCase inside m_odbcFolder; init only clears and refills it.
    std::unique_ptr<SqliteDataSource> m_source;
};

void TestSubscriptions::initTestCase()
{
    QVERIFY(m_odbcFolder.isValid());
    m_source =
        std::make_unique<SqliteDataSource>(m_odbcFolder.path(), QStringLiteral("vvtest_subscribe"));
}

void TestSubscriptions::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_source->clear();
    QVERIFY(m_source->exec({
        QStringLiteral("CREATE TABLE Members (ID INTEGER PRIMARY KEY, Name TEXT, "
                       "EmailAddress TEXT)"),
        QStringLiteral("INSERT INTO Members VALUES (1, 'Ann', 'ann@x.test')"),
        QStringLiteral("INSERT INTO Members VALUES (2, 'Bob', 'o''neil@x.test')"),
        QStringLiteral("INSERT INTO Members VALUES (3, 'Cy', 'O''NEIL@x.test ')"),
    }));
}

void TestSubscriptions::cleanup()
{
    m_folder.reset();
}

// As these rows show, kind is matched regardless of case but as a whole word: Subscribe and
// subscribe add, UNSUBSCRIBE removes, and Subscr does nothing. With no list, or with a quoted
// local part holding a comma, the file stays as written.
void TestSubscriptions::processSubscription_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("hasList");
    QTest::addColumn<QByteArray>("after");
    const QByteArray before("[Email]\r\nann@x.test\r\n");
    QTest::newRow("subscribe") << "Subscribe"
                               << "bob@x.test" << true << before + "bob@x.test\r\n";
    QTest::newRow("lower case") << "subscribe"
                                << "bob@x.test" << true << before + "bob@x.test\r\n";
    QTest::newRow("only the start of the word") << "Subscr"
                                                << "bob@x.test" << true << before;
    QTest::newRow("unsubscribe") << "UNSUBSCRIBE"
                                 << "ann@x.test" << true << QByteArray("[Email]\r\n");
    QTest::newRow("no subscribe list") << "Subscribe"
                                       << "bob@x.test" << false << before;
    QTest::newRow("received text that is no address") << "Subscribe"
                                                      << "\"bob,x\"@x.test" << true << before;
}

// An empty SubscribeList stands for an account with no list. The file is still written, so the
// no-list row can show it is left alone.
void TestSubscriptions::processSubscription()
{
    QFETCH(QString, kind);
    QFETCH(QString, address);
    QFETCH(bool, hasList);
    const QString list =
        m_folder->writeFile(QStringLiteral("list.txt"), "[Email]\r\nann@x.test\r\n");
    clsAccount account;
    account.SubscribeList = hasList ? list : QString();
    ProcessSubscription(account, kind, address);
    QTEST(TestDataFolder::readFile(list), "after");
}

// Mode 1 appends a row with only the address, giving ID 4 with a NULL Name. Mode 0 removes only
// the exact match, so the upper-case row with its trailing space stays. A mode-2 call whose
// address is shaped like SQL leaves three rows and logs nothing.
void TestSubscriptions::databaseSubscribeAndUnsubscribe()
{
    const QString location = m_source->location(QStringLiteral("Members"));
    SubscribeToDB(location, QStringLiteral("new@x.test"), 1);
    QCOMPARE(m_source->rows(QStringLiteral("SELECT Name, EmailAddress FROM Members WHERE ID = 4")),
             QStringList{QStringLiteral("NULL|new@x.test")});

    // Only the rows equal to the address go; the quote is a value, not SQL.
    SubscribeToDB(location, QStringLiteral("o'neil@x.test"), 0);
    QCOMPARE(emails(), (QStringList{QStringLiteral("ann@x.test"), QStringLiteral("O'NEIL@x.test "),
                                    QStringLiteral("new@x.test")}));
    SubscribeToDB(location, QStringLiteral("x' OR '1'='1"), 2);
    QCOMPARE(emails().size(), 3);
    QVERIFY(logLines(modUtility::LogFile::Error).isEmpty());
}

// A table with only ID and Name gets no row and exactly one error line.
void TestSubscriptions::databaseWithoutEmailColumn()
{
    QVERIFY(m_source->exec({QStringLiteral("CREATE TABLE Plain (ID INTEGER, Name TEXT)")}));
    SubscribeToDB(m_source->location(QStringLiteral("Plain")), QStringLiteral("a@x.test"), 1);
    QCOMPARE(logLines(modUtility::LogFile::Error),
             QStringList{QStringLiteral("SubscribeToDB: Can not find the email address field.")});
    QCOMPARE(m_source->rows(QStringLiteral("SELECT COUNT(*) FROM Plain")),
             QStringList{QStringLiteral("0")});
}

// Unlike a missing address column, a missing table leaves the error log empty.
void TestSubscriptions::databaseMissingTable()
{
    SubscribeToDB(m_source->location(QStringLiteral("Nowhere")), QStringLiteral("a@x.test"), 1);
    QVERIFY(logLines(modUtility::LogFile::Error).isEmpty());
}

// Every location here fails, each with its own log heading. The row without a closing part or TB
// is rejected as an invalid connect string.
void TestSubscriptions::databaseFailuresMaskPasswords_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("heading");
    QTest::newRow("not a location") << "SN:db(DB:SQL Server;UN:sa;PW:s3cret"
                                    << "WriteSubscribeFile_InvalidConnectString: ";
    QTest::newRow("no such data source")
        << "SN:vvtest_nowhere(DB:SQL Server6.5;DN:;UN:sa;PW:s3cret;TB:Members)"
        << "SubscribeToDB_Error: ";
    QTest::newRow("Access is read-only") << "SN:/tmp/x.mdb(DB:Access;DN:;UN:;PW:s3cret;TB:T)"
                                         << "SubscribeToDB_Error: ";
    QTest::newRow("unknown kind") << "SN:x(DB:Oracle;DN:;UN:sa;PW:s3cret;TB:T)"
                                  << "SubscribeToDB_Error: ";
}

// Exactly one error line is logged. It starts with the row's heading and does not contain the
// password value.
void TestSubscriptions::databaseFailuresMaskPasswords()
{
    QFETCH(QString, location);
    QFETCH(QString, heading);
    SubscribeToDB(location, QStringLiteral("a@x.test"), 1);
    const QStringList lines = logLines(modUtility::LogFile::Error);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(heading), qPrintable(lines[0]));
    QVERIFY2(!lines[0].contains(QLatin1String("s3cret")), qPrintable(lines[0]));
}

// With a database location as SubscribeList, ProcessSubscription writes to the table: the
// unsubscribe removes ann's row and the subscribe appends zed's.
void TestSubscriptions::processSubscriptionReachesDatabase()
{
    clsAccount account;
    account.SubscribeList = m_source->location(QStringLiteral("Members"));
    ProcessSubscription(account, QStringLiteral("Unsubscribe"), QStringLiteral("ann@x.test"));
    ProcessSubscription(account, QStringLiteral("Subscribe"), QStringLiteral("zed@x.test"));
    QCOMPARE(emails(),
             (QStringList{QStringLiteral("o'neil@x.test"), QStringLiteral("O'NEIL@x.test "),
                          QStringLiteral("zed@x.test")}));
}

// Nothing is posted until a campaign is stored for the account, and then not for a count of 0 or
// for the headers-only and delete modes. After that, 3/0, 2/2 and 1/0 each post one request. The
// campaign id is form-encoded, so c 1&2 goes out as c+1%262.
void TestSubscriptions::bounceCountAtSessionEnd()
{
    VV_REQUIRE_PROGRAM(openssl, "openssl");
    ServiceCertificates certificates;
    QVERIFY2(certificates.create(openssl), qPrintable(certificates.errorText()));
    certificates.trustAuthority();
    SecretStore::setKeychain(nullptr);
    TrackingServiceStub stub(certificates.certificate("server.pem"),
                             certificates.key("server.key"));
    QVERIFY(stub.start());
    // Replies are used one per request, in order. The padded first reply counts as success, since
    // only the 500 reply is logged, and it goes to the mail log.
    stub.setReplies({"  100 ", "100", "500 unknown campaign"});
    Globals::g_oRegister.setSiteStatsURL(stub.address());

    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 3, 0); // no campaign sent yet
    QCOMPARE(stub.connections(), 0);
    // The campaign is stored under the account name in the current user's key. Without it, the
    // first call above made no connection.
    RegistryAPI::CreateRegistryKey(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey);
    RegistryAPI::SetRegistryValue(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey,
                                  QStringLiteral("Main"), RegistryAPI::RegSz,
                                  QStringLiteral("c 1&2"));
    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 0, 0); // nothing returned
    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 4, 3); // headers only
    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 4, 1); // a delete session
    QCOMPARE(stub.connections(), 0);

    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 3, 0);
    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 2, 2);
    UpdateBounceBackEmailTracking(QStringLiteral("Main"), 1, 0);
    QCOMPARE(stub.requests().size(), 3);
    QCOMPARE(stub.requests()[0].body,
             QByteArray("action=UpdateBounceBack&CampaignID=c+1%262&Bounce=3"));
    QCOMPARE(stub.requests()[1].body,
             QByteArray("action=UpdateBounceBack&CampaignID=c+1%262&Bounce=2"));
    QCOMPARE(logLines(modUtility::LogFile::Mail),
             QStringList{QStringLiteral(
                 "frmReceiveMail_UpdateBounceBackEmailTracking_Error: 500 unknown campaign")});
}

QTEST_GUILESS_MAIN(TestSubscriptions)
void TestSubscriptions::ruleHostEditsListsAndTables()
{
    ReceiveRuleHost host;
    const QString list =
        m_folder->writeFile(QStringLiteral("list.txt"), "[Email]\r\nann@x.test\r\n");
    host.SubscribeToList(list, QStringLiteral("bob@x.test"), false);
    // Made again unless listed (a treatment cut off and run again), an
    // addition is not written twice.
    host.SubscribeToList(list, QStringLiteral("bob@x.test"), true);
    host.RemoveAddress(list, QStringLiteral("ann@x.test"));
    QCOMPARE(TestDataFolder::readFile(list), QByteArray("[Email]\r\nbob@x.test\r\n"));
    const QString table = m_source->location(QStringLiteral("Members"));
    host.SubscribeToDB(table, QStringLiteral("ann@x.test"), 0, false);
    host.SubscribeToDB(table, QStringLiteral("zed@x.test"), 1, true);
    host.SubscribeToDB(table, QStringLiteral("zed@x.test"), 1, true);
    QCOMPARE(emails(),
             (QStringList{QStringLiteral("o'neil@x.test"), QStringLiteral("O'NEIL@x.test "),
                          QStringLiteral("zed@x.test")}));
}

#include "tst_subscriptions.moc"
