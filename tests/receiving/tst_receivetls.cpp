// Receive sessions through the real POP3 client against the test server on
// 127.0.0.1, with STLS offered, taken out of its capabilities or never known:
// a log-on in clear text is told where the session shows its errors, and an
// account that logged on to a server through TLS never logs on to it in
// clear text again, across new sessions and clients, until its server name
// or port changes.
#include "LogLines.h"
#include "MailTls.h"
#include "PeerProcess.h"
#include "Pop3TestServer.h"
#include "ReceiveClient.h"
#include "ReceiveFixture.h"
#include "RegistryAPI.h"
#include "TestCertificates.h"
#include "TlsLogOnMemory.h"

#include <QtTest>

namespace {

constexpr qint32 kAccountId = 7;

const QString kStls = QStringLiteral("STLS");

// The account's sessions through a real client, each on a new client and
// session object, as after a restart of the program.
struct TlsFixture
{
    TlsFixture()
    {
        f.account->id = kAccountId;
        pointAt(server);
    }

    void pointAt(const Pop3TestServer &pop3)
    {
        f.account->POPServer = QStringLiteral("127.0.0.1");
        f.account->POPPort = QString::number(pop3.port());
        f.account->Timeout = QStringLiteral("30");
    }

    // One session to its one ReceiveMailDone; false when it never came.
    bool run(bool schedule = false)
    {
        server.clearCommands();
        f.view = std::make_unique<RecordingReceiveView>();
        client = std::make_unique<Pop3ReceiveClient>();
        session = std::make_unique<ReceiveSession>(*client, *f.view, f.host);
        session->setAccount(f.account);
        session->setMailStore(f.store);
        session->setMailBoxPath(f.folder.path(QStringLiteral("MailBox/Sales")));
        session->setRemovedFile(f.folder.path(QStringLiteral("MailingList/Removed.dat")));
        session->setDoneDelay(0);
        session->setSchedule(schedule);
        QSignalSpy done(session.get(), &ReceiveSession::ReceiveMailDone);
        session->StartTask();
        if (!QTest::qWaitFor([&] { return done.size() > 0; }, 30000))
            return false;
        QTest::qWait(20);
        return done.size() == 1 && !session->Busy();
    }

    // The commands heard that name the account or its password.
    QStringList logOn(const Pop3TestServer &pop3) const
    {
        return pop3.commands().filter(QRegularExpression(QStringLiteral("^(USER|PASS) ")));
    }

    bool usedBefore() const
    {
        return TlsLogOnMemory(kAccountId, TlsLogOnMemory::Protocol::Pop3, f.account->POPServer,
                              f.account->POPPort)
            .UsedBefore();
    }

    ReceiveFixture f;
    Pop3TestServer server;
    std::unique_ptr<Pop3ReceiveClient> client;
    std::unique_ptr<ReceiveSession> session;
};

const QStringList kLogOn = {QStringLiteral("USER tester"), QStringLiteral("PASS ****")};

} // namespace

class TestReceiveTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLogOnInClearIsToldWhereErrorsAre_data();
    void aLogOnInClearIsToldWhereErrorsAre();
    void neverLogsOnInClearWhereTlsWasUsed_data();
    void neverLogsOnInClearWhereTlsWasUsed();
};

void TestReceiveTls::aLogOnInClearIsToldWhereErrorsAre_data()
{
    QTest::addColumn<bool>("knowsCapa");
    QTest::addColumn<bool>("schedule");
    QTest::newRow("no CAPA, shown") << false << false;
    QTest::newRow("STLS taken out of CAPA, shown") << true << false;
    QTest::newRow("STLS taken out of CAPA, scheduled") << true << true;
}

void TestReceiveTls::aLogOnInClearIsToldWhereErrorsAre()
{
    QFETCH(bool, knowsCapa);
    QFETCH(bool, schedule);
    TlsFixture t;
    if (knowsCapa)
        t.server.offerStls(QStringLiteral("unused.pem"), QStringLiteral("unused.key"), false);
    t.server.addMessage("m1", ReceiveFixture::message(QStringLiteral("hello")));
    QVERIFY(t.run(schedule));
    QCOMPARE(t.logOn(t.server), kLogOn);
    QCOMPARE(t.f.storedIds(), QStringList({"m1"}));

    // Once a session, where the session shows its errors: the progress
    // window's list, or the error log alone for a scheduled one.
    const QString warning = MailTls::passwordInClearWarning();
    QCOMPARE(t.f.view->warnings, schedule ? QStringList() : QStringList({warning}));
    QVERIFY(t.f.view->errors.isEmpty());
    QCOMPARE(logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("m_oPop3_OnPasswordSentInClear: ") + warning)
                 .size(),
             1);
    // A log-on in clear text is no log-on through TLS.
    QVERIFY(!t.usedBefore());
}

void TestReceiveTls::neverLogsOnInClearWhereTlsWasUsed_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the same server") << QString() << true;
    QTest::newRow("another server name") << QStringLiteral("name") << false;
    QTest::newRow("another port") << QStringLiteral("port") << false;
}

void TestReceiveTls::neverLogsOnInClearWhereTlsWasUsed()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    TestCertificates certificates;
    QVERIFY(certificates.make(openssl));
    TrustTestAuthority trust(certificates);
    TlsFixture t;
    t.server.offerStls(certificates.certFile(), certificates.keyFile());
    t.server.addMessage("m1", ReceiveFixture::message(QStringLiteral("first")));

    // Through TLS: nothing to tell, and the log-on is remembered.
    QVERIFY(t.run());
    QCOMPARE(t.server.commands().mid(0, 4), QStringList({"CAPA", "STLS", "CAPA", "USER tester"}));
    QCOMPARE(t.f.storedIds(), QStringList({"m1"}));
    QVERIFY(t.f.view->warnings.isEmpty());
    QVERIFY(t.f.view->errors.isEmpty());
    QVERIFY(t.usedBefore());
    // Kept in the settings file, for the next run of the program.
    QVERIFY(TestDataFolder::readFile(RegistryAPI::RegistryFile()).contains("7 POP3"));

    // Someone on the path takes STLS out of the server's list.
    t.server.offerStls(certificates.certFile(), certificates.keyFile(), false);
    t.server.addMessage("m2", ReceiveFixture::message(QStringLiteral("second")));
    Pop3TestServer other;
    if (change == QLatin1String("name"))
        t.f.account->POPServer = QStringLiteral("localhost");
    else if (change == QLatin1String("port"))
        t.pointAt(other);
    other.addMessage("m2", ReceiveFixture::message(QStringLiteral("second")));
    const Pop3TestServer &reached = change == QLatin1String("port") ? other : t.server;

    QVERIFY(t.run());
    const QString warning = MailTls::passwordInClearWarning();
    if (refused) {
        // Neither the user name nor the password went out, and the session
        // ended before any message with the error that says why.
        QCOMPARE(t.server.commands(), QStringList({"CAPA", "QUIT"}));
        QCOMPARE(t.f.storedIds(), QStringList({"m1"}));
        QCOMPARE(t.f.view->errors,
                 QStringList({QStringLiteral("%1 %2")
                                  .arg(qint32(Pop3Error::TlsFailed))
                                  .arg(MailTls::refusal(MailTls::Need::UsedBefore, kStls))}));
        QVERIFY(t.f.view->warnings.isEmpty());
        QVERIFY(t.usedBefore());
    } else {
        // A server named anew starts afresh: on in clear text, and told.
        QCOMPARE(t.logOn(reached), kLogOn);
        QCOMPARE(t.f.storedIds(), QStringList({"m1", "m2"}));
        QVERIFY(t.f.view->errors.isEmpty());
        QCOMPARE(t.f.view->warnings, QStringList({warning}));
    }
}

QTEST_GUILESS_MAIN(TestReceiveTls)
#include "tst_receivetls.moc"
