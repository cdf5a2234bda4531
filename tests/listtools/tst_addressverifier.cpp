#include "CaptureServer.h"
#include "DnsmasqServer.h"
#include "MxResolver.h"
#include "PathHelpers.h"
#include "TestDataFolder.h"
#include "smtp.h"

#include <QtTest>

namespace {

// The server's end of a verifier dialogue, on the test's own event loop:
// replies[0] is the greeting, replies[k] the answer to the k-th command
// line; a reply is written in its pieces, a moment apart. Past the last
// reply the server stays silent. Every byte the client wrote is kept.
class ScriptedVerifierServer : public QObject
{
public:
    explicit ScriptedVerifierServer(QList<QByteArrayList> replies)
        : m_replies(std::move(replies))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                m_heard += m_socket->readAll();
                while (m_heard.count('\n') > m_answered)
                    reply(++m_answered);
            });
            reply(0);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray heard() const { return m_heard; }
    int connections() const { return m_socket ? 1 : 0; }

private:
    void reply(qsizetype index)
    {
        if (index >= m_replies.size())
            return;
        int delay = 0;
        for (const QByteArray &piece : m_replies.at(index)) {
            QTimer::singleShot(delay, m_socket, [socket = m_socket, piece] {
                socket->write(piece);
                socket->flush();
            });
            delay += 30;
        }
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QList<QByteArrayList> m_replies;
    QByteArray m_heard;
    qsizetype m_answered = 0;
};

MxAnswer found(const QString &exchanger)
{
    MxAnswer answer;
    answer.status = MxAnswer::Status::Found;
    answer.exchanger = exchanger;
    answer.address = QHostAddress(QHostAddress::LocalHost);
    return answer;
}

MxAnswer failed(MxAnswer::Status status, const QString &text)
{
    MxAnswer answer;
    answer.status = status;
    answer.errorText = text;
    return answer;
}

struct Result
{
    qint32 code = -1;
    QString text;
    int count = 0;
};

// Runs one check and waits a little past its result, so a second result
// would be counted.
Result check(smtp &verifier, const QString &address, int waitMs = 5000)
{
    Result result;
    QObject::connect(&verifier, &smtp::OnTestEmailAddr, &verifier,
                     [&result](qint32 lRet, const QString &text) {
                         result.code = lRet;
                         result.text = text;
                         ++result.count;
                     });
    verifier.GetEmailServer(address, 1);
    QTest::qWaitFor([&result] { return result.count > 0; }, waitMs);
    QTest::qWait(100);
    return result;
}

using Script = QList<QByteArrayList>;

} // namespace

class TestAddressVerifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheServersReplies_data();
    void followsTheServersReplies();
    void greetsWithTheLocalNameWithoutFQDN();
    void reportsLookupOutcomes_data();
    void reportsLookupOutcomes();
    void lookupTimeOutEndsACancelledCheck();
    void neverSendsAnAddressWithAControlCharacter();
    void resolvesAgainstDnsmasq_data();
    void resolvesAgainstDnsmasq();
    void checksRecipientsOfTheCaptureServer_data();
    void checksRecipientsOfTheCaptureServer();

private:
    TestDataFolder m_data;
};

void TestAddressVerifier::followsTheServersReplies_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("text");

    const QByteArray helo = "HELO mx.good.test\r\n";
    const QByteArray mail = "MAIL FROM: <ann@good.test>\r\n";
    const QByteArray rcpt = "RCPT TO: <ann@good.test>\r\n";
    const QByteArray quit = "QUIT\r\n";
    const QByteArrayList greet{"220 mx ready\r\n"};
    const QByteArrayList ok{"250 ok\r\n"};
    const QByteArrayList bye{"221 bye\r\n"};

    QTest::newRow("accepted") << Script{greet, ok, ok, ok, bye} << helo + mail + rcpt + quit << 0
                              << "ok";
    QTest::newRow("replies in pieces")
        << Script{{"22", "0 mx ", "ready\r\n"}, {"25", "0 ok\r\n"}, ok, {"250 o", "k\r\n"}, bye}
        << helo + mail + rcpt + quit << 0 << "ok";
    QTest::newRow("multi-line replies") << Script{{"220-mx\r\n220-welcome\r\n220 ready\r\n"},
                                                  {"250-mx\r\n250 PIPELINING\r\n"},
                                                  ok,
                                                  ok,
                                                  bye}
                                        << helo + mail + rcpt + quit << 0 << "ok";
    QTest::newRow("251 forwarded")
        << Script{greet, ok, ok, {"251 will forward\r\n"}, bye} << helo + mail + rcpt + quit << 2
        << "Unconfirm:251 will forward";
    QTest::newRow("252 then accepted") << Script{greet, ok, ok, {"252 cannot verify\r\n"}, ok, bye}
                                       << helo + mail + rcpt + rcpt + quit << 0 << "ok";
    QTest::newRow("500 twice on RCPT")
        << Script{greet, ok, ok, {"500 what\r\n"}, {"500 what\r\n"}, bye}
        << helo + mail + rcpt + rcpt + quit << 1 << "500 what";
    QTest::newRow("502 on MAIL, once") << Script{greet, ok, {"502 later\r\n"}, ok, ok, bye}
                                       << helo + mail + mail + rcpt + quit << 0 << "ok";
    QTest::newRow("550 unknown user") << Script{greet, ok, ok, {"550 5.1.1 no such user\r\n"}, bye}
                                      << helo + mail + rcpt + quit << 1 << "550 5.1.1 no such user";
    QTest::newRow("450 greylisted")
        << Script{greet, ok, ok, {"450 4.2.0 greylisted\r\n"}, bye} << helo + mail + rcpt + quit
        << 2 << "Unconfirm:450 4.2.0 greylisted";
    QTest::newRow("refused greeting")
        << Script{{"554 go away\r\n"}, bye} << quit << 2 << "Unconfirm:554 go away";
    QTest::newRow("refused sender") << Script{greet, ok, {"553 sender refused\r\n"}, bye}
                                    << helo + mail + quit << 2 << "Unconfirm:553 sender refused";
    QTest::newRow("silent after RCPT")
        << Script{greet, ok, ok} << helo + mail + rcpt << 2
        << "Unconfirm: Verify address timeout. Server: mx.good.test, 250 ok";
    QTest::newRow("no 221") << Script{greet, ok, ok, {"550 no\r\n"}} << helo + mail + rcpt + quit
                            << 2
                            << "Unconfirm: Verify address timeout. Server: mx.good.test, 550 no";
}

void TestAddressVerifier::followsTheServersReplies()
{
    QFETCH(Script, script);
    ScriptedVerifierServer server(script);
    FakeMxResolver resolver;
    resolver.setAnswer(QStringLiteral("good.test"), found(QStringLiteral("mx.good.test")));
    smtp verifier(&resolver);
    verifier.setPort(server.port());
    verifier.setTimeouts(2000, 1500);
    verifier.setUseFQDN(1);

    const Result result = check(verifier, QStringLiteral(" ann@good.test() "));
    QTEST(server.heard(), "written");
    QTEST(result.code, "code");
    QTEST(result.text, "text");
    QCOMPARE(result.count, 1);
}

void TestAddressVerifier::greetsWithTheLocalNameWithoutFQDN()
{
    ScriptedVerifierServer server({{"220 hi\r\n"}, {"250 ok\r\n"}});
    FakeMxResolver resolver;
    resolver.setAnswer(QStringLiteral("good.test"), found(QStringLiteral("mx.good.test")));
    smtp verifier(&resolver);
    verifier.setPort(server.port());
    verifier.setUseFQDN(0);
    verifier.GetEmailServer(QStringLiteral("ann@good.test"));
    QTRY_VERIFY(server.heard().contains("MAIL FROM"));
    QCOMPARE(server.heard().left(server.heard().indexOf("\r\n")),
             "HELO " + modUtility::GetLocalComputerName().toLatin1());
}

void TestAddressVerifier::reportsLookupOutcomes_data()
{
    QTest::addColumn<MxAnswer>("answer");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("no such domain")
        << failed(MxAnswer::Status::NoSuchDomain, QStringLiteral("Unknown host")) << 1
        << "Lookup MX failed: ann@good.test";
    QTest::newRow("no exchanger") << failed(MxAnswer::Status::NoExchanger, QStringLiteral("none"))
                                  << 1 << "Lookup MX failed: ann@good.test";
    QTest::newRow("temporary failure")
        << failed(MxAnswer::Status::TemporaryFailure, QStringLiteral("Host name lookup failure"))
        << 2 << "Unconfirm: Get SMTP Server timeout Host name lookup failure";
}

void TestAddressVerifier::reportsLookupOutcomes()
{
    QFETCH(MxAnswer, answer);
    FakeMxResolver resolver;
    resolver.setAnswer(QStringLiteral("good.test"), answer);
    smtp verifier(&resolver);
    const Result result = check(verifier, QStringLiteral("ann@good.test"));
    QTEST(result.code, "code");
    QTEST(result.text, "text");
    QCOMPARE(result.count, 1);
    QCOMPARE(resolver.lookups(), QStringList{QStringLiteral("good.test")});
}

void TestAddressVerifier::lookupTimeOutEndsACancelledCheck()
{
    FakeMxResolver resolver;
    resolver.setSilent(QStringLiteral("slow.test"));
    smtp verifier(&resolver);
    verifier.setTimeouts(300, 300);
    QTimer::singleShot(50, &verifier, [&verifier] { verifier.Cancel(); });
    const Result result = check(verifier, QStringLiteral("ann@slow.test"));
    QCOMPARE(result.code, 2);
    QCOMPARE(result.text, QStringLiteral("Unconfirm: Get SMTP Server timeout "));
    QCOMPARE(result.count, 1);
}

void TestAddressVerifier::neverSendsAnAddressWithAControlCharacter()
{
    ScriptedVerifierServer server({{"220 hi\r\n"}, {"250 ok\r\n"}, {"250 ok\r\n"}});
    FakeMxResolver resolver;
    resolver.setAnswer(QStringLiteral("good.test"), found(QStringLiteral("mx.good.test")));
    smtp verifier(&resolver);
    verifier.setPort(server.port());
    const Result result = check(verifier, QStringLiteral("ann@good.test\nRSET"));
    QCOMPARE(result.code, 1);
    QCOMPARE(server.connections(), 0);
    QVERIFY(resolver.lookups().isEmpty());
}

void TestAddressVerifier::resolvesAgainstDnsmasq_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("exchanger");

    QTest::newRow("best of two MX")
        << "good.example.test" << int(MxAnswer::Status::Found) << "mx1.good.example.test";
    QTest::newRow("NXDOMAIN") << "nothere.example.test" << int(MxAnswer::Status::NoSuchDomain)
                              << "";
    QTest::newRow("address only") << "aonly.example.test" << int(MxAnswer::Status::Found)
                                  << "aonly.example.test";
    QTest::newRow("null MX") << "nullmx.example.test" << int(MxAnswer::Status::NoExchanger) << "";
    QTest::newRow("REFUSED") << "outside.test" << int(MxAnswer::Status::TemporaryFailure) << "";
}

void TestAddressVerifier::resolvesAgainstDnsmasq()
{
    VV_REQUIRE_PROGRAM(dnsmasq, "dnsmasq");
    DnsmasqServer dns;
    QVERIFY2(dns.start(dnsmasq, QStringLiteral("example.test"),
                       {QStringLiteral("mx-host=good.example.test,mx2.good.example.test,20"),
                        QStringLiteral("mx-host=good.example.test,mx1.good.example.test,10"),
                        QStringLiteral("host-record=mx1.good.example.test,127.0.0.1"),
                        QStringLiteral("host-record=mx2.good.example.test,127.0.0.1"),
                        QStringLiteral("host-record=aonly.example.test,127.0.0.1"),
                        QStringLiteral("mx-host=nullmx.example.test,.,0")}),
             qPrintable(dns.errorText()));

    QFETCH(QString, domain);
    ResolvMxResolver resolver;
    resolver.setNameServer(QHostAddress(QHostAddress::LocalHost), dns.port());
    resolver.setQueryTimeout(2);
    QSignalSpy spy(&resolver, &MxResolver::answered);
    const quint64 id = resolver.lookup(domain);
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.first().at(0).toULongLong(), id);
    const MxAnswer answer = spy.first().at(1).value<MxAnswer>();
    QTEST(int(answer.status), "status");
    QTEST(answer.exchanger, "exchanger");
    if (answer.status == MxAnswer::Status::Found)
        QCOMPARE(answer.address, QHostAddress(QHostAddress::LocalHost));
    else
        QVERIFY(!answer.errorText.isEmpty());
}

void TestAddressVerifier::checksRecipientsOfTheCaptureServer_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("accepted") << "ann@good.example.test" << 0 << "ok";
    QTest::newRow("rejected") << "reject.bob@good.example.test" << 1 << "550";
    QTest::newRow("temporary") << "tempfail.cy@good.example.test" << 2 << "Unconfirm:450";
    QTest::newRow("unknown domain")
        << "dan@nothere.example.test" << 1 << "Lookup MX failed: dan@nothere.example.test";
}

void TestAddressVerifier::checksRecipientsOfTheCaptureServer()
{
    VV_REQUIRE_PROGRAM(dnsmasq, "dnsmasq");
    DnsmasqServer dns;
    QVERIFY2(dns.start(dnsmasq, QStringLiteral("example.test"),
                       {QStringLiteral("mx-host=good.example.test,mx1.good.example.test,10"),
                        QStringLiteral("host-record=mx1.good.example.test,127.0.0.1")}),
             qPrintable(dns.errorText()));
    CaptureServer capture;
    QVERIFY(capture.start());

    ResolvMxResolver resolver;
    resolver.setNameServer(QHostAddress(QHostAddress::LocalHost), dns.port());
    // Only exchangers on this machine may be reached from a test.
    connect(&resolver, &MxResolver::answered, this, [](quint64, const MxAnswer &answer) {
        if (answer.status == MxAnswer::Status::Found)
            QVERIFY(answer.address == QHostAddress(QHostAddress::LocalHost));
    });
    smtp verifier(&resolver);
    verifier.setPort(capture.port());
    verifier.setUseFQDN(1);

    QFETCH(QString, address);
    const Result result = check(verifier, address, 15000);
    QTEST(result.code, "code");
    QFETCH(QString, textStart);
    QVERIFY2(result.text.startsWith(textStart), qPrintable(result.text));
    QCOMPARE(result.count, 1);
    QVERIFY(capture.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestAddressVerifier)
#include "tst_addressverifier.moc"
