/*
 * Checks the address verifier and the MX resolver it relies on, against servers the test itself
 * controls. ScriptedVerifierServer plays the mail exchanger with one reply per command line.
 * FakeMxResolver, a scripted name server or a dnsmasq process supplies the lookup. The verifier is
 * pointed at the scripted port and its OnTestEmailAddr result is read through check(). Results
 * carry code 0 for accepted, 1 for rejected and 2 for unconfirmed, as the rows show. The last test
 * joins dnsmasq and the capture server to run the whole path from lookup to RCPT.
 */
#include "CaptureServer.h"
#include "DnsmasqServer.h"
#include "MxResolver.h"
#include "PathHelpers.h"
#include "TestDataFolder.h"
#include "smtp.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <functional>

namespace {

// The server's end of a verifier dialogue, on the test's own event loop:
// replies[0] is the greeting, replies[k] the answer to the k-th command
// line; a reply is written in its pieces, a moment apart. Past the last
// reply the server stays silent. Every byte the client wrote is kept.
class ScriptedVerifierServer : public QObject
{
public:
    // Listens on a port the system picks. The greeting goes out as soon as a client connects. Each
    // later reply waits for the newline that ends a command, so a command arriving in two reads is
    // answered once.
    explicit ScriptedVerifierServer(QList<QByteArrayList> replies)
        : m_replies(std::move(replies))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::readyRead, this, [this] {
                m_heard += m_socket->readAll();
                // One reply per newline heard so far, so two command lines arriving in one read
                // get two replies, in order.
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
        // A script shorter than the dialogue leaves the server silent, which is how the timeout
        // rows are made.
        if (index >= m_replies.size())
            return;
        int delay = 0;
        for (const QByteArray &piece : m_replies.at(index)) {
            // The socket is the timer's context, so pieces still pending are dropped if the socket
            // is destroyed.
            QTimer::singleShot(delay, m_socket, [socket = m_socket, piece] {
                socket->write(piece);
                socket->flush();
            });
            // Pieces sent 30 ms apart let the client see one reply split over several reads, as in
            // the row replies in pieces.
            delay += 30;
        }
    }

    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QList<QByteArrayList> m_replies;
    QByteArray m_heard;
    qsizetype m_answered = 0;
};

// A found exchanger at the local address, so the verifier connects to the scripted server on this
// machine.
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

// code stays -1 when no result arrives in time, and count shows whether more than one result was
// emitted.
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

// A name server on the test's own event loop, on one port of 127.0.0.1 for
// UDP and TCP alike: answer(query, overTcp) gives the reply to a query, or
// nothing to stay silent (a TCP connection is then held open).
class ScriptedNameServer : public QObject
{
public:
    using Answer = std::function<QByteArray(const QByteArray &query, bool overTcp)>;

    explicit ScriptedNameServer(Answer answer)
        : m_answer(std::move(answer))
    {
        // Binds UDP to a free port, then tries TCP on the same number, up to 20 times, since that
        // port may already be taken for TCP; isListening reports whether a shared port was found.
        for (int attempt = 0; attempt < 20 && !m_tcp.isListening(); ++attempt) {
            m_udp.close();
            if (m_udp.bind(QHostAddress::LocalHost, 0))
                m_tcp.listen(QHostAddress::LocalHost, m_udp.localPort());
        }
        connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
            while (m_udp.hasPendingDatagrams()) {
                const QNetworkDatagram query = m_udp.receiveDatagram();
                // Every query is recorded before it is answered, including the ones left
                // unanswered.
                m_queries << query.data();
                const QByteArray reply = m_answer(query.data(), false);
                if (!reply.isEmpty())
                    m_udp.writeDatagram(query.makeReply(reply));
            }
        });
        connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_tcp.nextPendingConnection();
            ++m_tcpConnections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_tcpBytes += socket->readAll();
                // DNS over TCP puts a two-byte big-endian length before each message, so bytes are
                // buffered until that many have arrived.
                if (m_tcpBytes.size() < 2)
                    return;
                // For example, the bytes 0x00 0x1E announce a 30-byte query, so 32 bytes are
                // needed before it is read.
                const qsizetype length = (quint8(m_tcpBytes[0]) << 8) | quint8(m_tcpBytes[1]);
                if (m_tcpBytes.size() < 2 + length)
                    return;
                const QByteArray query = m_tcpBytes.mid(2, length);
                m_tcpBytes.remove(0, 2 + length);
                m_queries << query;
                const QByteArray reply = m_answer(query, true);
                if (!reply.isEmpty()) {
                    socket->write(QByteArray(1, char(reply.size() >> 8)) + char(reply.size() & 0xFF)
                                  + reply);
                }
            });
        });
    }

    bool isListening() const { return m_tcp.isListening(); }
    quint16 port() const { return m_tcp.serverPort(); }
    const QByteArrayList &queries() const { return m_queries; }
    int tcpConnections() const { return m_tcpConnections; }

private:
    Answer m_answer;
    QUdpSocket m_udp;
    QTcpServer m_tcp;
    QByteArrayList m_queries;
    QByteArray m_tcpBytes;
    int m_tcpConnections = 0;
};

QByteArray bigEndian16(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

// The type a query asks for (the two bytes after its name).
int queryType(const QByteArray &query)
{
    // Offset 12 is just past the fixed DNS header. Each label is skipped by its length byte until
    // the zero byte that ends the name. For the labels host and test starting at 12, at moves 12,
    // 17, 22, and the type is read from bytes 23 and 24. A query too short for these gives -1.
    qsizetype at = 12;
    while (at < query.size() && query[at] != 0)
        at += 1 + quint8(query[at]);
    return at + 2 < query.size() ? (quint8(query[at + 1]) << 8) | quint8(query[at + 2]) : -1;
}

// A reply with the query's id and question: flags, then the answer records.
QByteArray dnsReply(const QByteArray &query, int flags, int answerCount,
                    const QByteArray &answers = {})
{
    // Keeps the query's two-byte id and its question (everything from offset 12). Writes a new
    // header with one question, answerCount answers and no authority or additional records;
    // answerCount is not checked against answers.
    return query.left(2) + bigEndian16(flags) + bigEndian16(1) + bigEndian16(answerCount)
           + bigEndian16(0) + bigEndian16(0) + query.mid(12) + answers;
}

// A record for the question's name (a pointer to offset 12) of that type.
QByteArray dnsRecord(int type, const QByteArray &data)
{
    // The type, class 1, a fixed time to live and the data length follow the name, and the length
    // is taken from data so it matches.
    return QByteArray("\xC0\x0C", 2) + bigEndian16(type) + bigEndian16(1)
           + QByteArray("\x00\x00\x0E\x10", 4) + bigEndian16(int(data.size())) + data;
}

constexpr int kAnswered = 0x8180; // a response, recursion desired and available
// Adds the truncation bit to kAnswered, which tells the client to ask again over TCP.
constexpr int kTruncated = kAnswered | 0x0200;
// Both byte strings are sized explicitly so the zero bytes inside them are kept.
const QByteArray kLocalAddress("\x7F\x00\x00\x01", 4);
const QByteArray kExchangerName("\x02mx\x04host\x04test\x00", 14);

} // namespace

// Lets a std::function serve as a test data column.
Q_DECLARE_METATYPE(ScriptedNameServer::Answer)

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
    void resolvesAgainstAScriptedNameServer_data();
    void resolvesAgainstAScriptedNameServer();
    void closingEndsALookupUnderWay();
    void checksRecipientsOfTheCaptureServer_data();
    void checksRecipientsOfTheCaptureServer();

private:
    TestDataFolder m_data;
};

// Each row gives the server's replies by index, the exact bytes the verifier must write, and the
// result. In the row 252 then accepted, replies 0 to 5 answer the greeting, HELO, MAIL, RCPT, a
// second RCPT and QUIT, so the written bytes hold RCPT twice.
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
    // Two 500 replies to RCPT reject the address, with the last reply as the text.
    QTest::newRow("500 twice on RCPT")
        << Script{greet, ok, ok, {"500 what\r\n"}, {"500 what\r\n"}, bye}
        << helo + mail + rcpt + rcpt + quit << 1 << "500 what";
    // A single 502 on MAIL makes the verifier send MAIL again and then carry on.
    QTest::newRow("502 on MAIL, once") << Script{greet, ok, {"502 later\r\n"}, ok, ok, bye}
                                       << helo + mail + mail + rcpt + quit << 0 << "ok";
    QTest::newRow("550 unknown user") << Script{greet, ok, ok, {"550 5.1.1 no such user\r\n"}, bye}
                                      << helo + mail + rcpt + quit << 1 << "550 5.1.1 no such user";
    QTest::newRow("450 greylisted")
        << Script{greet, ok, ok, {"450 4.2.0 greylisted\r\n"}, bye} << helo + mail + rcpt + quit
        << 2 << "Unconfirm:450 4.2.0 greylisted";
    // A refused greeting skips HELO, MAIL and RCPT and goes straight to QUIT.
    QTest::newRow("refused greeting")
        << Script{{"554 go away\r\n"}, bye} << quit << 2 << "Unconfirm:554 go away";
    QTest::newRow("refused sender") << Script{greet, ok, {"553 sender refused\r\n"}, bye}
                                    << helo + mail + quit << 2 << "Unconfirm:553 sender refused";
    // With no reply to RCPT, no QUIT is written. The timeout text names the exchanger and the last
    // reply heard.
    QTest::newRow("silent after RCPT")
        << Script{greet, ok, ok} << helo + mail + rcpt << 2
        << "Unconfirm: Verify address timeout. Server: mx.good.test, 250 ok";
    // Here QUIT is written but 221 never comes, so the check still ends as a timeout carrying the
    // 550 reply.
    QTest::newRow("no 221") << Script{greet, ok, ok, {"550 no\r\n"}} << helo + mail + rcpt + quit
                            << 2
                            << "Unconfirm: Verify address timeout. Server: mx.good.test, 550 no";
}

void TestAddressVerifier::followsTheServersReplies()
{
    QFETCH(Script, script);
    // Each row gets its own server and a fake resolver that maps good.test to mx.good.test at the
    // local address.
    ScriptedVerifierServer server(script);
    FakeMxResolver resolver;
    resolver.setAnswer(QStringLiteral("good.test"), found(QStringLiteral("mx.good.test")));
    smtp verifier(&resolver);
    verifier.setPort(server.port());
    verifier.setTimeouts(2000, 1500);
    // With UseFQDN 1 the HELO line carries the exchanger's name, as the written bytes of every row
    // show.
    verifier.setUseFQDN(1);

    const Result result = check(verifier, QStringLiteral(" ann@good.test() "));
    QTEST(server.heard(), "written");
    QTEST(result.code, "code");
    QTEST(result.text, "text");
    QCOMPARE(result.count, 1);
}

void TestAddressVerifier::greetsWithTheLocalNameWithoutFQDN()
{
    // With UseFQDN 0 the greeting names the local computer. Waiting for MAIL FROM ensures the HELO
    // line is complete before it is compared.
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

// A domain that does not exist, or has no exchanger, rejects the address with code 1. A temporary
// failure leaves it unconfirmed, with the resolver's text appended.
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
    // The resolver is asked for the domain part alone, and once.
    QCOMPARE(resolver.lookups(), QStringList{QStringLiteral("good.test")});
}

void TestAddressVerifier::lookupTimeOutEndsACancelledCheck()
{
    // The resolver never answers slow.test and the check is cancelled at 50 ms. Even so, exactly
    // one result arrives: the lookup timeout, with nothing after it.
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
    // A newline inside the address is refused with code 1 before any lookup or connection, so the
    // text after it never reaches a server as a command.
    const Result result = check(verifier, QStringLiteral("ann@good.test\nRSET"));
    QCOMPARE(result.code, 1);
    QCOMPARE(server.connections(), 0);
    QVERIFY(resolver.lookups().isEmpty());
}

// These rows run against dnsmasq serving example.test. Of two MX records the lower preference
// wins. A name with only an address record is its own exchanger. A null MX (target . with
// preference 0) gives NoExchanger. A name outside example.test is expected to come back REFUSED, a
// temporary failure.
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
    // A short query timeout keeps a silent server from stalling the row.
    resolver.setQueryTimeout(2);
    QSignalSpy spy(&resolver, &MxResolver::answered);
    const quint64 id = resolver.lookup(domain);
    QVERIFY(spy.wait(10000));
    // The answered signal carries the id that lookup returned, then the MxAnswer.
    QCOMPARE(spy.first().at(0).toULongLong(), id);
    const MxAnswer answer = spy.first().at(1).value<MxAnswer>();
    QTEST(int(answer.status), "status");
    QTEST(answer.exchanger, "exchanger");
    // A found answer resolves to the local address; any failure must carry an error text.
    if (answer.status == MxAnswer::Status::Found)
        QCOMPARE(answer.address, QHostAddress(QHostAddress::LocalHost));
    else
        QVERIFY(!answer.errorText.isEmpty());
}

// Rows script the name server's reply per query and transport. Each expects a status, an error
// text and the number of TCP connections the resolver opened.
void TestAddressVerifier::resolvesAgainstAScriptedNameServer_data()
{
    QTest::addColumn<ScriptedNameServer::Answer>("server");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tcpConnections");

    // The best exchanger's address comes over UDP in each case.
    const auto exchanger = [](const QByteArray &query) {
        return dnsReply(query, kAnswered, 1, dnsRecord(1, kLocalAddress));
    };
    // Cut short over UDP, then the connection for the whole answer stays
    // silent: the library's own fallback waited on it for minutes.
    QTest::newRow("truncated, then silent over TCP")
        << ScriptedNameServer::Answer([](const QByteArray &query, bool overTcp) {
               return overTcp ? QByteArray() : dnsReply(query, kTruncated, 0);
           })
        << int(MxAnswer::Status::TemporaryFailure) << "The name server did not answer in time" << 1;
    QTest::newRow("truncated, then answered over TCP") << ScriptedNameServer::Answer(
        [exchanger](const QByteArray &query, bool overTcp) {
            // A query of type 1, the DNS address record, is answered over UDP. The MX query is
            // truncated over UDP and answered in full over TCP.
            if (queryType(query) == 1)
                return exchanger(query);
            if (!overTcp)
                return dnsReply(query, kTruncated, 0);
            // An MX record, type 15, with preference 10, naming the exchanger.
            return dnsReply(query, kAnswered, 1, dnsRecord(15, bigEndian16(10) + kExchangerName));
        }) << int(MxAnswer::Status::Found) << "" << 1;
    // The exchanger's name is a compression pointer to itself: the answer
    // cannot be read, which says nothing of the domain.
    QTest::newRow("exchanger name points at itself")
        << ScriptedNameServer::Answer([](const QByteArray &query, bool) {
               // The reply is as long as the query up to the records. The record's fixed part is
               // 12 bytes, then comes the 2-byte preference. For a 30-byte query the name sits at
               // 44, and the pointer 0xC000|44 points at itself.
               const int selfAt = int(query.size()) + 12 + 2;
               return dnsReply(query, kAnswered, 1,
                               dnsRecord(15, bigEndian16(10) + bigEndian16(0xC000 | selfAt)));
           })
        << int(MxAnswer::Status::TemporaryFailure) << "The name server's answer could not be read"
        << 0;
    // A reply with no answers, under failure flags, and no TCP retry follows.
    QTest::newRow("server failure")
        << ScriptedNameServer::Answer(
               [](const QByteArray &query, bool) { return dnsReply(query, 0x8182, 0); })
        << int(MxAnswer::Status::TemporaryFailure) << "Host name lookup failure" << 0;
}

void TestAddressVerifier::resolvesAgainstAScriptedNameServer()
{
    QFETCH(ScriptedNameServer::Answer, server);
    ScriptedNameServer dns(server);
    QVERIFY(dns.isListening());
    ResolvMxResolver resolver;
    resolver.setNameServer(QHostAddress(QHostAddress::LocalHost), dns.port());
    // A query timeout of 1 keeps the silent TCP row short, while the spy allows 30 s for the whole
    // lookup.
    resolver.setQueryTimeout(1);
    QSignalSpy spy(&resolver, &MxResolver::answered);
    resolver.lookup(QStringLiteral("host.test"));
    QVERIFY(spy.wait(30000));
    const MxAnswer answer = spy.first().at(1).value<MxAnswer>();
    QTEST(int(answer.status), "status");
    QTEST(answer.errorText, "text");
    // Counts the TCP connections the server accepted, which is 1 only where UDP came back
    // truncated.
    QTEST(dns.tcpConnections(), "tcpConnections");
    if (answer.status == MxAnswer::Status::Found) {
        QCOMPARE(answer.exchanger, QStringLiteral("mx.host.test"));
        QCOMPARE(answer.address, QHostAddress(QHostAddress::LocalHost));
    }
}

// A server that never answers holds the lookup open. Destroying the resolver at the end of the
// block must return well before the 120 s query timeout, and the time is measured from just before
// the destructor runs.
void TestAddressVerifier::closingEndsALookupUnderWay()
{
    ScriptedNameServer dns([](const QByteArray &, bool) { return QByteArray(); });
    QVERIFY(dns.isListening());
    QElapsedTimer closing;
    {
        ResolvMxResolver resolver;
        resolver.setNameServer(QHostAddress(QHostAddress::LocalHost), dns.port());
        resolver.setQueryTimeout(120);
        resolver.lookup(QStringLiteral("host.test"));
        QTRY_COMPARE(dns.queries().size(), 1);
        closing.start();
    }
    // Far less than the lookup's two minutes.
    QVERIFY2(closing.elapsed() < 60000, qPrintable(QString::number(closing.elapsed())));
}

// Rows expect the capture server's answer to follow the recipient. A plain name is accepted, the
// reject. and tempfail. prefixes give 550 and 450, and a domain unknown to dnsmasq fails the
// lookup.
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
    // The capture server takes the port the verifier is pointed at, and it must hold no message
    // after a check.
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

// There are no widgets here, so a core application's event loop serves the sockets and timers.
QTEST_GUILESS_MAIN(TestAddressVerifier)
#include "tst_addressverifier.moc"
