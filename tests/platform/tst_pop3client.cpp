// The POP3 client in scripted dialogues: the test plays the server, hears the
// exact bytes the client wrote and checks the events that came back.
#include "LogFiles.h"
#include "MailTls.h"
#include "PeerProcess.h"
#include "Pop3Client.h"
#include "Pop3Events.h"
#include "ScriptedSmtpServer.h"
#include "TestCertificates.h"
#include "TestDataFolder.h"
#include "TlsLetDown.h"

#include <QDir>
#include <QtTest>

namespace {

// Answers to CAPA: from a server that knows no CAPA, and from one that takes
// commands unanswered.
const QByteArray kNoCapabilities = "-ERR unknown command\r\n";
const QByteArray kPipelining = "+OK\r\nUSER\r\nPIPELINING\r\n.\r\n";

// The answer to CAPA and the log-on.
bool answerCapaAndLogOn(ScriptedSmtpServer &server, const QByteArray &capabilities)
{
    if (server.hearLine() != "CAPA\r\n")
        return false;
    server.say(capabilities);
    if (server.hearLine() != "USER anna\r\n")
        return false;
    server.say("+OK\r\n");
    if (server.hearLine() != "PASS pa55 word\r\n")
        return false;
    server.say("+OK logged in\r\n");
    return true;
}

// The greeting, the answer to CAPA and the log-on.
bool logOn(ScriptedSmtpServer &server, const QByteArray &capabilities = kNoCapabilities)
{
    if (!server.accept())
        return false;
    server.say("+OK ready\r\n");
    return answerCapaAndLogOn(server, capabilities);
}

void connectTo(Pop3Client &client, const ScriptedSmtpServer &server, int timeoutSeconds = 10)
{
    client.setPort(server.port());
    client.setTimeout(timeoutSeconds);
    client.Connect(QStringLiteral("127.0.0.1"), QStringLiteral("anna"),
                   QStringLiteral("pa55 word"));
}

// The listings up to the first RETR over `count` messages of `size` bytes
// with ids "a", "b", ... ("x27", "x28", ... past "z").
bool listWalk(ScriptedSmtpServer &server, int count, int size)
{
    if (server.hearLine() != "UIDL\r\n")
        return false;
    QByteArray ids = "+OK\r\n";
    QByteArray sizes = "+OK\r\n";
    for (int i = 1; i <= count; ++i) {
        const QByteArray id =
            i <= 26 ? QByteArray(1, char('a' + i - 1)) : "x" + QByteArray::number(i);
        ids += QByteArray::number(i) + ' ' + id + "\r\n";
        sizes += QByteArray::number(i) + ' ' + QByteArray::number(size) + "\r\n";
    }
    server.say(ids + ".\r\n");
    if (server.hearLine() != "LIST\r\n")
        return false;
    server.say(sizes + ".\r\n");
    return server.hearLine() == "RETR 1\r\n";
}

// A walk up to the first RETR: the client asks the first id and message.
bool startWalk(Pop3Client &client, ScriptedSmtpServer &server, int count, int size,
               const QByteArray &capabilities = kNoCapabilities)
{
    connectTo(client, server);
    client.GetMsgID(1);
    client.Retrieve(1);
    return logOn(server, capabilities) && listWalk(server, count, size);
}

// "RETR first" to "RETR last", as the client writes them.
QByteArray retrLines(int first, int last)
{
    QByteArray lines;
    for (int i = first; i <= last; ++i)
        lines += "RETR " + QByteArray::number(i) + "\r\n";
    return lines;
}

// The server's answers to those, message i holding "m<i>".
QByteArray answers(int first, int last)
{
    QByteArray lines;
    for (int i = first; i <= last; ++i)
        lines += "+OK\r\nm" + QByteArray::number(i) + "\r\n.\r\n";
    return lines;
}

// Message 1 answered, the client asks for messages 2 to `last` ahead in one
// write and for nothing more; closing, it reads their answers before QUIT.
bool asksAheadUpTo(int last, Pop3Client &client, ScriptedSmtpServer &server, Pop3Events &events)
{
    server.say(answers(1, 1));
    if (server.hear(retrLines(2, last).size()) != retrLines(2, last) || !server.heardNothing(300))
        return false;
    client.Close();
    server.say(answers(2, last));
    if (server.hearLine() != "QUIT\r\n")
        return false;
    server.say("+OK\r\n");
    return events.waitForClosed()
           && events.seen
                  == QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1", "closed"};
}

// A walk over `count` small messages of a server that lists PIPELINING, up
// to the client asking for messages 2 to `last` ahead once 1 is answered.
bool walkAskingAhead(Pop3Client &client, ScriptedSmtpServer &server, int count, int last)
{
    if (!startWalk(client, server, count, 10, kPipelining))
        return false;
    server.say(answers(1, 1));
    return server.hear(retrLines(2, last).size()) == retrLines(2, last);
}

// Such a walk over 40 messages, message 1 retrieved and the server's
// answers to 2 to 33 sent.
bool walkWithAllAnsweredAhead(Pop3Client &client, ScriptedSmtpServer &server, Pop3Events &events)
{
    if (!walkAskingAhead(client, server, 40, 33))
        return false;
    server.say(answers(2, 33));
    return QTest::qWaitFor([&] { return events.data.size() == 1; });
}

// The messages "m<first>" to "m<last>" as retrieved.
QList<QByteArray> contents(int first, int last)
{
    QList<QByteArray> messages;
    for (int i = first; i <= last; ++i)
        messages << "m" + QByteArray::number(i) + "\r\n";
    return messages;
}

} // namespace

class TestPop3Client : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<TestDataFolder>();
        QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    }
    void cleanup() { m_folder.reset(); }
    void walksTheMailboxWithExactCommands();
    void asksForAnIdTheListingLacks_data();
    void asksForAnIdTheListingLacks();
    void answersListedIdsInCommandOrder();
    void readsTheNextMessageAhead();
    void aLinkLostWhileReadingAheadIsToldByTheNextCommand();
    void asksAheadAsManyAsTheRoomHolds_data();
    void asksAheadAsManyAsTheRoomHolds();
    void handsOutWhatWasAskedAheadInOrder();
    void keepsWhatCameWholeBeforeALostLink();
    void goesBackToAMessagePassedOverInStep();
    void keepsNoAnswerFarPastItsListedSize();
    void readsTheAnswersOnTheirWayBeforeQuit();
    void pipelinesOnlyWhenTheServerSaysSoOverTls_data();
    void pipelinesOnlyWhenTheServerSaysSoOverTls();
    void leavesAMessageListedAsTooLarge();
    void stopsReadingPastTheLimit_data();
    void stopsReadingPastTheLimit();
    void aTrickleCannotOutlastTheAnswerTime_data();
    void aTrickleCannotOutlastTheAnswerTime();
    void tellsApartMessagesSharingAnId();
    void tagsAMessageAskedForWithoutEndingOnARefusal();
    void endsTheSessionOnceAfterAFailure_data();
    void endsTheSessionOnceAfterAFailure();
    void neverLogsOnInClearWhenTlsIsRequired();
    void neverLogsOnWhenOfferedStlsFails_data();
    void neverLogsOnWhenOfferedStlsFails();
    void neverLogsOnInClearWhereTlsWasUsed_data();
    void neverLogsOnInClearWhereTlsWasUsed();
    void choosesTlsByTheSecureFlagAndPort_data();
    void choosesTlsByTheSecureFlagAndPort();
    void readsThePortOfAnAccount_data();
    void readsThePortOfAnAccount();

private:
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestPop3Client::walksTheMailboxWithExactCommands()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setEnableLog(1);
    Pop3Events events(client);
    connectTo(client, server);
    // Commands queue up behind each other; each waits for the one before.
    client.GetTotalOfMails();
    client.GetMsgID(1);
    client.GetMsgID(2);
    client.GetMsgHeader(2);
    client.Retrieve(2);
    client.DeleteMsg(2);
    client.Close();
    // Nothing is reported inside a command call.
    QVERIFY(events.seen.isEmpty());

    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("STAT\r\n"));
    server.say("+OK 2 3000\r\n");
    // One listing answers every id.
    QCOMPARE(server.hearLine(), QByteArray("UIDL\r\n"));
    server.say("+OK\r\n1 000000f0\r\n2 000000fa5a9e2b01\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("TOP 2 0\r\n"));
    server.say("+OK\r\nSubject: hi\r\n\r\n.\r\n");
    // The sizes, once, before the first message.
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 40\r\n2 120\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 2\r\n"));
    // Dot-stuffed lines, a bare-LF line and 8-bit bytes, sent in pieces.
    server.say("+OK 120 octets\r\nSubject: hi\r\n\r\n..leading dot\r\n");
    server.say("caf\xe9 \xff\r\nbare\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("DELE 2\r\n"));
    server.say("+OK marked\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK bye\r\n");

    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen,
             (QStringList{"connected", "total 2", "id 1 000000f0", "id 2 000000fa5a9e2b01",
                          "header 2", "retrieving 2", "retrieved 2", "deleted 2", "closed"}));
    QCOMPARE(events.data.value(0), QByteArray("Subject: hi\r\n\r\n"));
    QCOMPARE(events.data.value(1),
             QByteArray("Subject: hi\r\n\r\n.leading dot\r\ncaf\xe9 \xff\r\nbare\n"));
    // Status lines only, as the server sent them.
    QCOMPARE(events.responses.first(), QStringLiteral("+OK ready\r\n"));
    QVERIFY(events.responses.contains(QStringLiteral("+OK 120 octets\r\n")));
    QVERIFY(!events.responses.contains(QStringLiteral("Subject: hi\r\n")));
    QCOMPARE(events.responses.last(), QStringLiteral("+OK bye\r\n"));
    QVERIFY(!client.IsConnected());

    const QByteArray log =
        TestDataFolder::readFile(m_folder->path(QStringLiteral("Logs/popmail.log")));
    QVERIFY(log.contains("C: USER anna"));
    QVERIFY(log.contains("C: PASS ****"));
    QVERIFY(!log.contains("pa55"));
    QVERIFY(!log.contains("leading dot"));
    QVERIFY(log.contains("bytes of data)"));
    // The server offers no STLS: the password went readable, and that is told.
    QCOMPARE(events.passwordsInClear, 1);
    QVERIFY(log.contains("*: The server offers no TLS: the password goes unencrypted."));
}

void TestPop3Client::asksForAnIdTheListingLacks_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::newRow("listing refused") << QByteArray("-ERR not now\r\n");
    QTest::newRow("message not listed") << QByteArray("+OK\r\n1 000000f0\r\n.\r\n");
}

void TestPop3Client::asksForAnIdTheListingLacks()
{
    QFETCH(QByteArray, listing);
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server);
    client.GetMsgID(2);
    client.GetMsgID(2);
    client.Close();

    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("UIDL\r\n"));
    server.say(listing);
    // Asked again each time: the listing is not asked for twice.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(server.hearLine(), QByteArray("UIDL 2\r\n"));
        server.say("+OK 2 000000fa5a9e2b01\r\n");
    }
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"connected", "id 2 000000fa5a9e2b01",
                                       "id 2 000000fa5a9e2b01", "closed"}));
}

void TestPop3Client::answersListedIdsInCommandOrder()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server);
    client.GetMsgID(1);
    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("UIDL\r\n"));
    server.say("+OK\r\n1 a1\r\n2 b2\r\n3 c3\r\n.\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.seen.contains(QStringLiteral("id 1 a1")); }));

    // Idle: the listing answers, and still not inside the call.
    client.GetMsgID(3);
    QCOMPARE(events.seen.size(), 2);
    // Behind a command under way: answered after it.
    client.DeleteMsg(2);
    client.GetMsgID(3);
    QCOMPARE(server.hearLine(), QByteArray("DELE 2\r\n"));
    server.say("+OK\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.seen.count() == 5; }));
    // A deleted message has no id any more: the server is asked.
    client.GetMsgID(2);
    QCOMPARE(server.hearLine(), QByteArray("UIDL 2\r\n"));
    server.say("-ERR no such message\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"connected", "id 1 a1", "id 3 c3", "deleted 2", "id 3 c3",
                                       "error 5", "closed"}));
}

void TestPop3Client::readsTheNextMessageAhead()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(startWalk(client, server, 3, 5));
    server.say("+OK\r\none\r\n.\r\n");
    // Asked for before the caller does, while it handles message 1.
    QCOMPARE(server.hearLine(), QByteArray("RETR 2\r\n"));
    server.say("+OK\r\ntwo\r\n.\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));

    // Another command first: the answer read ahead is kept, not asked again.
    client.DeleteMsg(1);
    client.Retrieve(2);
    QCOMPARE(server.hearLine(), QByteArray("DELE 1\r\n"));
    server.say("+OK\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 3\r\n"));
    // A refusal of what was read ahead counts only once it is asked for.
    server.say("-ERR gone\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 2; }));
    QCOMPARE(events.seen.count(), 7);
    client.Retrieve(3);
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen,
             (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1", "deleted 1",
                          "retrieving 2", "retrieved 2", "error 5", "closed"}));
    QCOMPARE(events.data, (QList<QByteArray>{"one\r\n", "two\r\n"}));
    QVERIFY(events.errors.last().contains(QStringLiteral("-ERR gone")));
}

void TestPop3Client::aLinkLostWhileReadingAheadIsToldByTheNextCommand()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(startWalk(client, server, 2, 5));
    server.say("+OK\r\none\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 2\r\n"));
    server.say("+OK\r\nSubject: half\r\n");
    server.hangUp();
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));
    // The caller, still handling message 1, hears nothing of it yet.
    QTest::qWait(300);
    QCOMPARE(events.seen, (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1"}));
    client.DeleteMsg(1);
    QVERIFY(events.waitForClosed());
    QTest::qWait(100);
    QCOMPARE(events.seen,
             (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1",
                          QStringLiteral("error %1").arg(Pop3Error::ConnectionLost), "closed"}));
}

void TestPop3Client::asksAheadAsManyAsTheRoomHolds_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("last"); // the last message asked for ahead; 1: none
    QTest::newRow("small messages, 32 at once") << 10 << 33;
    QTest::newRow("large ones, as many as 1 MB holds") << 300000 << 4;
    QTest::newRow("one over 1 MB, none") << 2000000 << 1;
}

void TestPop3Client::asksAheadAsManyAsTheRoomHolds()
{
    QFETCH(int, size);
    QFETCH(int, last);
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(startWalk(client, server, 40, size, kPipelining));
    QVERIFY(asksAheadUpTo(last, client, server, events));
}

void TestPop3Client::handsOutWhatWasAskedAheadInOrder()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(walkWithAllAnsweredAhead(client, server, events));

    // Handed out without being asked for again; the next ones are asked for
    // together once half of those asked are taken.
    for (int i = 2; i <= 16; ++i)
        client.Retrieve(i);
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 16; }));
    QVERIFY(server.heardNothing(200));
    client.Retrieve(17);
    QCOMPARE(server.hear(retrLines(34, 40).size()), retrLines(34, 40));

    // A DELE waits for the answers asked before it; the deleted message is
    // not handed out from what was read ahead, and 18 is passed over.
    client.DeleteMsg(20);
    server.say(answers(34, 40));
    QCOMPARE(server.hearLine(), QByteArray("DELE 20\r\n"));
    server.say("+OK\r\n");
    client.Retrieve(19);
    client.Retrieve(20);
    QCOMPARE(server.hearLine(), QByteArray("RETR 20\r\n"));
    server.say("-ERR no such message\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());

    QStringList expected{"connected", "id 1 a"};
    for (int i = 1; i <= 17; ++i)
        expected << QStringLiteral("retrieving %1").arg(i) << QStringLiteral("retrieved %1").arg(i);
    expected << "deleted 20"
             << "retrieving 19"
             << "retrieved 19"
             << "error 5"
             << "closed";
    QCOMPARE(events.seen, expected);
    QCOMPARE(events.data, contents(1, 17) << contents(19, 19));
}

void TestPop3Client::keepsWhatCameWholeBeforeALostLink()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(walkAskingAhead(client, server, 5, 5));
    server.say(answers(2, 3) + "+OK\r\nm4 cut");
    server.hangUp();
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));

    client.Retrieve(2);
    client.Retrieve(3);
    client.Retrieve(4);
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen,
             (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1", "retrieving 2",
                          "retrieved 2", "retrieving 3", "retrieved 3",
                          QStringLiteral("error %1").arg(Pop3Error::ConnectionLost), "closed"}));
    QCOMPARE(events.data, contents(1, 3));
}

void TestPop3Client::goesBackToAMessagePassedOverInStep()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(walkWithAllAnsweredAhead(client, server, events));

    // 3 was passed over and let go: asked for again, behind nothing else,
    // and what is still read ahead is handed out as it was.
    client.Retrieve(5);
    client.Retrieve(3);
    QCOMPARE(server.hearLine(), QByteArray("RETR 3\r\n"));
    server.say(answers(3, 3));
    client.Retrieve(6);
    client.Retrieve(7);
    client.Close();
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.data, contents(1, 1) << contents(5, 5) << contents(3, 3) << contents(6, 7));
}

void TestPop3Client::keepsNoAnswerFarPastItsListedSize()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(walkAskingAhead(client, server, 40, 33));
    // Listed as 10 bytes, it comes as 144 KB.
    const QByteArray text = QByteArray("0123456789abcdef\r\n").repeated(8000);
    server.say(answers(2, 2) + "+OK\r\n" + text + ".\r\n" + answers(4, 33));
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));

    // It is asked for again when wanted; the rest is handed out as read, and
    // nothing more is asked for ahead.
    client.Retrieve(2);
    client.Retrieve(3);
    QCOMPARE(server.hearLine(), QByteArray("RETR 3\r\n"));
    server.say("+OK\r\n" + text + ".\r\n");
    for (int i = 4; i <= 17; ++i)
        client.Retrieve(i);
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 17; }));
    QVERIFY(server.heardNothing(300));
    client.Close();
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.data.value(2), text);
    QCOMPARE(events.data.mid(3), contents(4, 17));
}

void TestPop3Client::readsTheAnswersOnTheirWayBeforeQuit()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QVERIFY(walkAskingAhead(client, server, 5, 5));
    server.say(answers(2, 2) + "-ERR gone\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));
    client.Retrieve(2);
    client.Retrieve(3);
    // The POP3 thread may be reading the answer to 4 already: the commands
    // wait for it (a server sends it, having been asked).
    server.say(answers(4, 4));
    QVERIFY(QTest::qWaitFor([&] { return events.seen.contains(QStringLiteral("error 5")); }));

    // QUIT commits what the session deleted: its answer is not to be taken
    // from the answer to 5 still on its way.
    QVERIFY(server.heardNothing(300));
    server.say(answers(5, 5));
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK bye\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1",
                                       "retrieving 2", "retrieved 2", "error 5", "closed"}));
    QCOMPARE(events.responses.last(), QStringLiteral("+OK bye\r\n"));
}

void TestPop3Client::pipelinesOnlyWhenTheServerSaysSoOverTls_data()
{
    QTest::addColumn<QByteArray>("clearCapabilities");
    QTest::addColumn<QByteArray>("tlsCapabilities");
    QTest::addColumn<bool>("pipelines");
    QTest::newRow("said in clear text only") << QByteArray("+OK\r\nSTLS\r\nPIPELINING\r\n.\r\n")
                                             << QByteArray("+OK\r\nUSER\r\n.\r\n") << false;
    QTest::newRow("said over TLS") << QByteArray("+OK\r\nSTLS\r\n.\r\n") << kPipelining << true;
}

void TestPop3Client::pipelinesOnlyWhenTheServerSaysSoOverTls()
{
    QFETCH(QByteArray, clearCapabilities);
    QFETCH(QByteArray, tlsCapabilities);
    QFETCH(bool, pipelines);
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    TestCertificates certificates;
    QVERIFY(certificates.make(openssl));
    TrustTestAuthority trust(certificates);
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server);
    client.GetMsgID(1);
    client.Retrieve(1);
    QVERIFY(server.accept());
    server.say("+OK ready\r\n");
    QCOMPARE(server.hearLine(), QByteArray("CAPA\r\n"));
    server.say(clearCapabilities);
    QCOMPARE(server.hearLine(), QByteArray("STLS\r\n"));
    server.say("+OK Begin TLS negotiation\r\n");
    QVERIFY(server.startTls(certificates.certFile(), certificates.keyFile()));
    // What the server offers is asked again over TLS.
    QVERIFY(answerCapaAndLogOn(server, tlsCapabilities));
    QVERIFY(listWalk(server, 3, 10));
    QVERIFY(asksAheadUpTo(pipelines ? 3 : 2, client, server, events));
}

void TestPop3Client::leavesAMessageListedAsTooLarge()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setMessageSizeLimit(100);
    Pop3Events events(client);
    connectTo(client, server);
    client.GetMsgID(1);
    client.Retrieve(1);
    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("UIDL\r\n"));
    server.say("+OK\r\n1 a\r\n2 b\r\n3 c\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 40\r\n2 101\r\n3 60\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 1\r\n"));
    server.say("+OK\r\none\r\n.\r\n");
    QVERIFY(QTest::qWaitFor([&] { return events.data.size() == 1; }));

    // Message 2 is asked for neither ahead nor when the caller asks; the
    // session goes on with message 3.
    client.Retrieve(2);
    client.Retrieve(3);
    client.Close();
    QCOMPARE(server.hearLine(), QByteArray("RETR 3\r\n"));
    server.say("+OK\r\nthree\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen,
             (QStringList{"connected", "id 1 a", "retrieving 1", "retrieved 1", "error 9",
                          "not retrieved 2", "retrieving 3", "retrieved 3", "closed"}));
    QVERIFY(events.errors.first().contains(QLatin1String("101 bytes")));
}

void TestPop3Client::stopsReadingPastTheLimit_data()
{
    QTest::addColumn<QByteArray>("answer");
    // The server said 40 bytes; 100 are taken.
    QTest::newRow("longer than announced")
        << ("+OK\r\n" + QByteArray("0123456789\r\n").repeated(30) + ".\r\n");
    QTest::newRow("a line that never ends") << ("+OK\r\n" + QByteArray(300, 'x'));
}

void TestPop3Client::stopsReadingPastTheLimit()
{
    QFETCH(QByteArray, answer);
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setMessageSizeLimit(100);
    Pop3Events events(client);
    connectTo(client, server);
    client.Retrieve(1);
    client.Close();
    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 40\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 1\r\n"));
    server.say(answer);
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"connected", "retrieving 1", "error 9", "closed"}));
    QVERIFY(events.errors.first().contains(QLatin1String("RETR 1")));
    // No QUIT: the server would read it only after the rest of the message.
    QVERIFY(server.clientClosed());
    QCOMPARE(server.hearLine(), QByteArray());
}

void TestPop3Client::aTrickleCannotOutlastTheAnswerTime_data()
{
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("small") << QByteArray("20") << QStringLiteral("1");
    // A large message gets a second more for each 32 KiB announced, so a
    // slow link can still bring it.
    QTest::newRow("announced as 96 KiB") << QByteArray::number(96 * 1024) << QStringLiteral("4");
}

void TestPop3Client::aTrickleCannotOutlastTheAnswerTime()
{
    QFETCH(QByteArray, listed);
    QFETCH(QString, seconds);
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setAnswerTimeLimit(1);
    Pop3Events events(client);
    // Each wait for the server may take far longer than the test.
    connectTo(client, server, 600);
    client.Retrieve(1);
    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 " + listed + "\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RETR 1\r\n"));
    server.say("+OK\r\nSubject: slow\r\n");
    // A byte at a time, never the end.
    for (int i = 0; i < 1200 && !events.seen.contains(QStringLiteral("closed")); ++i) {
        server.say("x");
        QTest::qWait(25);
    }
    QCOMPARE(events.seen, (QStringList{"connected", "retrieving 1", "error 3", "closed"}));
    QVERIFY2(events.errors.first().contains(
                 QStringLiteral("whole answer to RETR 1 within %1 ").arg(seconds)),
             qPrintable(events.errors.first()));
}

void TestPop3Client::tellsApartMessagesSharingAnId()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server);
    for (qint32 n = 1; n <= 4; ++n)
        client.GetMsgID(n);
    client.Close();
    QVERIFY(logOn(server));
    QCOMPARE(server.hearLine(), QByteArray("UIDL\r\n"));
    server.say("+OK\r\n1 same\r\n2 other\r\n3 same\r\n4 same\r\n.\r\n");
    // Each told apart by its header, or its size when the server gives none.
    QCOMPARE(server.hearLine(), QByteArray("TOP 1 0\r\n"));
    server.say("+OK\r\nSubject: one\r\n\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("TOP 3 0\r\n"));
    server.say("-ERR not now\r\n");
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 30\r\n2 40\r\n3 50\r\n4 60\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("TOP 4 0\r\n"));
    server.say("+OK\r\nSubject: four\r\n\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    // The same header gives the same id in every session.
    const auto digest = [](const QByteArray &header) {
        return QString::fromLatin1(
            QCryptographicHash::hash(header, QCryptographicHash::Sha256).toHex().left(16));
    };
    QCOMPARE(events.seen,
             (QStringList{"connected", "id 1 same h:" + digest("Subject: one\r\n\r\n"),
                          "id 2 other", "id 3 same s:50",
                          "id 4 same h:" + digest("Subject: four\r\n\r\n"), "closed"}));
}

void TestPop3Client::tagsAMessageAskedForWithoutEndingOnARefusal()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server);
    for (qint32 n = 1; n <= 3; ++n)
        client.GetMsgTag(n);
    client.Close();
    QVERIFY(logOn(server));
    // By its header; by its size when the server gives no header; nothing
    // when it gives neither, and the session goes on.
    QCOMPARE(server.hearLine(), QByteArray("TOP 1 0\r\n"));
    server.say("+OK\r\nSubject: one\r\n\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("TOP 2 0\r\n"));
    server.say("-ERR not now\r\n");
    QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
    server.say("+OK\r\n1 30\r\n2 40\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("TOP 3 0\r\n"));
    server.say("-ERR not now\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen,
             (QStringList{"connected", "tag 1 " + Pop3HeaderTag("Subject: one\r\n\r\n"),
                          "tag 2 s:40", "tag 3 ", "closed"}));
}

void TestPop3Client::endsTheSessionOnceAfterAFailure_data()
{
    QTest::addColumn<QByteArray>("case_");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<bool>("quits");
    QTest::newRow("wrong password") << QByteArray("password") << qint32(8) << true;
    QTest::newRow("-ERR to a command") << QByteArray("err") << qint32(5) << true;
    QTest::newRow("drop mid-RETR") << QByteArray("drop") << qint32(2) << false;
    QTest::newRow("stalled server") << QByteArray("stall") << qint32(3) << false;
}

void TestPop3Client::endsTheSessionOnceAfterAFailure()
{
    QFETCH(QByteArray, case_);
    QFETCH(qint32, code);
    QFETCH(bool, quits);
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    connectTo(client, server, 1);
    client.Retrieve(1);
    client.Close();

    QVERIFY(server.accept());
    server.say("+OK ready\r\n");
    QCOMPARE(server.hearLine(), QByteArray("CAPA\r\n"));
    server.say("+OK\r\nUSER\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("USER anna\r\n"));
    server.say("+OK\r\n");
    QCOMPARE(server.hearLine(), QByteArray("PASS pa55 word\r\n"));
    if (case_ == "password") {
        server.say("-ERR [AUTH] Authentication failed.\r\n");
    } else {
        server.say("+OK\r\n");
        QCOMPARE(server.hearLine(), QByteArray("LIST\r\n"));
        server.say("+OK\r\n1 20\r\n.\r\n");
        QCOMPARE(server.hearLine(), QByteArray("RETR 1\r\n"));
        if (case_ == "err")
            server.say("-ERR no such message\r\n");
        else if (case_ == "drop") {
            server.say("+OK\r\nSubject: half\r\n");
            server.hangUp();
        }
        // "stall": the server says nothing more.
    }
    if (quits) {
        QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
        server.say("+OK\r\n");
    }
    QVERIFY(events.waitForClosed());
    // Close, queued behind the failed command, finds the session over.
    QTest::qWait(300);
    QCOMPARE(events.seen.count(QStringLiteral("closed")), 1);
    const QString error = QStringLiteral("error %1").arg(code);
    QVERIFY2(events.seen.contains(error), qPrintable(events.seen.join(u',')));
    QVERIFY(events.seen.indexOf(error) < events.seen.indexOf(QStringLiteral("closed")));
    QCOMPARE(events.seen.contains(QStringLiteral("connected")), case_ != "password");
    QVERIFY(!events.seen.contains(QStringLiteral("retrieved 1")));
    QVERIFY(!client.IsConnected());
}

void TestPop3Client::neverLogsOnInClearWhenTlsIsRequired()
{
    ScriptedSmtpServer server;
    Pop3Client client;
    Pop3Events events(client);
    QCOMPARE(client.StartSSL(), 0);
    connectTo(client, server);

    QVERIFY(server.accept());
    server.say("+OK ready\r\n");
    QCOMPARE(server.hearLine(), QByteArray("CAPA\r\n"));
    server.say("+OK\r\nUSER\r\nUIDL\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"error 4", "closed"}));
    QVERIFY(events.errors.first().contains(QLatin1String("STLS")));
}

void TestPop3Client::neverLogsOnWhenOfferedStlsFails_data()
{
    TlsLetDown::addRows(QStringLiteral("The server refused STLS: -ERR no"));
}

void TestPop3Client::neverLogsOnWhenOfferedStlsFails()
{
    // An account without the SSL tick: the server offers STLS, so it is
    // taken, and it must hold.
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    TlsLetDown letDown;
    QVERIFY(letDown.prepare(openssl));
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setEnableLog(1);
    Pop3Events events(client);
    connectTo(client, server);
    QVERIFY(server.accept());
    server.say("+OK ready\r\n");
    QCOMPARE(server.hearLine(), QByteArray("CAPA\r\n"));
    server.say("+OK\r\nUSER\r\nSTLS\r\n.\r\n");
    QCOMPARE(server.hearLine(), QByteArray("STLS\r\n"));
    const QByteArray heard =
        letDown.answer(server, "+OK Begin TLS negotiation\r\n", "-ERR no\r\n", "+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"error 4", "closed"}));
    QVERIFY2(letDown.explains(events.errors.first()), qPrintable(events.errors.first()));
    QVERIFY(!heard.contains("USER"));
    QVERIFY(!heard.contains("pa55 word"));
    QCOMPARE(events.passwordsInClear, 0);
    // No second try in clear text.
    QVERIFY(!server.connectedAgain());
    const QByteArray log =
        TestDataFolder::readFile(m_folder->path(QStringLiteral("Logs/popmail.log")));
    QVERIFY(!log.contains("C: USER"));
}

void TestPop3Client::neverLogsOnInClearWhereTlsWasUsed_data()
{
    QTest::addColumn<QByteArray>("capabilities");
    QTest::newRow("no CAPA") << kNoCapabilities;
    QTest::newRow("STLS taken out of CAPA") << QByteArray("+OK\r\nUSER\r\nUIDL\r\n.\r\n");
}

void TestPop3Client::neverLogsOnInClearWhereTlsWasUsed()
{
    // An account without the SSL tick that logged on to this server through
    // TLS before.
    QFETCH(QByteArray, capabilities);
    ScriptedSmtpServer server;
    Pop3Client client;
    client.setEnableLog(1);
    client.setTlsUsedBefore(true);
    Pop3Events events(client);
    connectTo(client, server);

    QVERIFY(server.accept());
    server.say("+OK ready\r\n");
    QCOMPARE(server.hearLine(), QByteArray("CAPA\r\n"));
    server.say(capabilities);
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("+OK\r\n");
    QVERIFY(events.waitForClosed());
    QCOMPARE(events.seen, (QStringList{"error 4", "closed"}));
    QCOMPARE(events.errors.first(),
             MailTls::refusal(MailTls::Need::UsedBefore, QStringLiteral("STLS")));
    QCOMPARE(events.passwordsInClear, 0);
    const QByteArray log =
        TestDataFolder::readFile(m_folder->path(QStringLiteral("Logs/popmail.log")));
    QVERIFY(!log.contains("C: USER"));
}

void TestPop3Client::choosesTlsByTheSecureFlagAndPort_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("mode");
    QTest::newRow("plain, 110") << false << 110 << int(Pop3Tls::Opportunistic);
    QTest::newRow("plain, 995") << false << 995 << int(Pop3Tls::Opportunistic);
    QTest::newRow("secure, 995") << true << 995 << int(Pop3Tls::Implicit);
    QTest::newRow("secure, 110") << true << 110 << int(Pop3Tls::StartTls);
    QTest::newRow("secure, other") << true << 1110 << int(Pop3Tls::StartTls);
}

void TestPop3Client::choosesTlsByTheSecureFlagAndPort()
{
    QFETCH(bool, secure);
    QFETCH(int, port);
    QFETCH(int, mode);
    QCOMPARE(int(Pop3TlsFor(secure, quint16(port))), mode);
}

void TestPop3Client::readsThePortOfAnAccount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port"); // -1: no port
    QTest::newRow("empty") << QString() << 110;
    QTest::newRow("blanks") << QStringLiteral("  ") << 110;
    QTest::newRow("995") << QStringLiteral("995") << 995;
    QTest::newRow("rounded") << QStringLiteral("110.4") << 110;
    QTest::newRow("letters") << QStringLiteral("pop") << -1;
    QTest::newRow("zero") << QStringLiteral("0") << -1;
    QTest::newRow("too big") << QStringLiteral("70000") << -1;
}

void TestPop3Client::readsThePortOfAnAccount()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    const std::optional<quint16> read = Pop3PortFromText(text);
    QCOMPARE(read ? int(*read) : -1, port);
}

QTEST_GUILESS_MAIN(TestPop3Client)
#include "tst_pop3client.moc"
