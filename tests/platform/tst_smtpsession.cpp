// The SMTP client against scripted servers: the test plays the server from
// its own thread and checks the exact bytes the client writes.
#include "MailTls.h"
#include "PeerProcess.h"
#include "ScriptedSmtpServer.h"
#include "SmtpSession.h"
#include "TestDataFolder.h"
#include "TlsLetDown.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Runs one client session on a thread of its own while the test plays the server.
class ClientThread
{
public:
    // Builds the thread body from copies of `work`, `cancel` and `observer`, then starts it at
    // once, so the client is already connecting while the test goes on to play the server's side.
    // Tests pass a cancel flag only when they mean to stop the session from outside.
    explicit ClientThread(std::function<void(SmtpSession &)> work,
                          const std::atomic_bool *cancel = nullptr,
                          SmtpObserver *observer = nullptr)
        : m_thread(QThread::create([work, cancel, observer] {
            // The session is built, used and destroyed on the worker thread. `cancel` is set from
            // the test thread, which is why it is an atomic flag.
            SmtpSession session(observer, cancel);
            work(session);
        }))
    {
        m_thread->start();
    }
    // Waits with no time limit, so any locals the work captured by reference stay alive until the
    // work has returned, provided they were declared before this ClientThread.
    ~ClientThread() { m_thread->wait(); }
    // Gives the session up to 10 seconds and returns false if the thread is still running, so a
    // stuck client fails the test instead of hanging it; the destructor still waits afterwards.
    bool finished() { return m_thread->wait(10000); }

private:
    // Owns the thread made by QThread::create; the destructor's wait runs before the thread object
    // is deleted.
    std::unique_ptr<QThread> m_thread;
};

// Loopback, the scripted server's port and a 5-second time-out. Tests change fields on the
// returned copy, such as credentials, TLS mode or a shorter time-out.
SmtpServer serverAt(quint16 port)
{
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.timeoutSeconds = 5;
    return server;
}

// One sender and a single recipient. Tests pass another recipient to tell two messages apart on
// one connection, or to smuggle commands into an address.
SmtpEnvelope envelope(const QString &to = QStringLiteral("bob@example.test"))
{
    SmtpEnvelope e;
    e.sender = QStringLiteral("alice@example.test");
    e.recipients = QStringList{to};
    return e;
}

// The content ends with CR LF and no line starts with a dot, so its DATA form is kContent plus
// ".\r\n". That is why tests hear kContent.size() + 3 bytes: 13 + 2 + 6 = 21 bytes, plus 3 is 24.
const QByteArray kContent = "Subject: hi\r\n\r\nbody\r\n";

// A client that sends kContent to `server` once and quits.
std::unique_ptr<ClientThread> sendOnceAndQuit(const ScriptedSmtpServer &server, SmtpResult &result)
{
    // Captures `server` and `result` by reference, so the caller must keep both alive until the
    // returned thread has been waited for.
    return std::make_unique<ClientThread>([&server, &result](SmtpSession &session) {
        result = session.send(serverAt(server.port()), envelope(), kContent, {},
                              SmtpSession::After::Quit);
    });
}

// Counts what the session says about a password that goes out unencrypted.
class ClearTextWatch final : public SmtpObserver
{
public:
    // Called on the client thread; the test reads the count only after the client has finished.
    void passwordSentInClear() override { ++told; }
    // Atomic because the client thread writes it and the test thread reads it.
    std::atomic_int told{0};
};

// The same, logging on as "tester" with "s3cret" and telling `observer`.
std::unique_ptr<ClientThread> sendWithLogOnAndQuit(const ScriptedSmtpServer &server,
                                                   SmtpResult &result, SmtpObserver *observer)
{
    // No cancel flag; `observer` goes to the session so a clear-text log-on can be counted.
    return std::make_unique<ClientThread>(
        [&server, &result](SmtpSession &session) {
            SmtpServer at = serverAt(server.port());
            at.userName = QStringLiteral("tester");
            at.password = QStringLiteral("s3cret");
            result = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
        },
        nullptr, observer);
}

} // namespace

// Each test plays the server one reply at a time and compares the exact bytes the client wrote. A
// _data slot supplies rows to the test slot of the same name.
class TestSmtpSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pipelinesTheEnvelopeAndStuffsDots_data();
    void pipelinesTheEnvelopeAndStuffsDots();
    void waitsForEachReplyWithoutPipelining();
    void asksForXverpOnlyWhenOfferedAndAsked_data();
    void asksForXverpOnlyWhenOfferedAndAsked();
    void refusesEightBitContentWithoutASevenBitForm();
    void resetsAfterARefusedRecipientAndKeepsTheConnection();
    void writesTheNextEnvelopeBehindTheContent_data();
    void writesTheNextEnvelopeBehindTheContent();
    void writesALargeMessageBeforeComposingTheNext_data();
    void writesALargeMessageBeforeComposingTheNext();
    void endsAnAcceptedDataWithoutRecipientsEmpty();
    void logsOnWithEachMechanism_data();
    void logsOnWithEachMechanism();
    void reportsARefusedLogOnAndMasksTheLog();
    void refusesToLogOnWithoutAMechanism();
    void timesOutOnAStalledServer();
    void waitsLongerForTheReplyToTheEndOfData_data();
    void waitsLongerForTheReplyToTheEndOfData();
    void keepsWritingWhileASlowServerTakesTheMessage();
    void givesUpConnectingOnCancel_data();
    void givesUpConnectingOnCancel();
    void reportsAConnectionDroppedMidMessage();
    void readsRepliesHoweverTheyArrive_data();
    void readsRepliesHoweverTheyArrive();
    void reconnectsWhenTheKeptConnectionWasClosed();
    void requiresStartTlsWhenAsked();
    void neverLogsOnWhenOfferedTlsFails_data();
    void neverLogsOnWhenOfferedTlsFails();
    void neverLogsOnInClearWhereTlsWasUsed_data();
    void neverLogsOnInClearWhereTlsWasUsed();
    void refusesAddressesThatWouldAddCommands();
    void fallsBackToHeloWithoutExtensions();
};

// `content` is what the client is given and `data` is the exact DATA stream expected, terminator
// included. Row one: the bare LF after "middle" becomes CR LF, "..two" becomes "...two", and the
// open "last" gets a line end before ".\r\n".
void TestSmtpSession::pipelinesTheEnvelopeAndStuffsDots_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("mixed line ends, last line open")
        << QByteArray("Subject: dots\r\n\r\n.first\r\nmiddle\n..two\r\nlast")
        << QByteArray("Subject: dots\r\n\r\n..first\r\nmiddle\r\n...two\r\nlast\r\n.\r\n");
    // The content already ends with a line holding one dot. The client must stuff it to ".."
    // rather than take it as the end, then add its own terminator.
    QTest::newRow("CR LF lines")
        << QByteArray("Subject: dots\r\n\r\n.first\r\nmiddle\r\n..two\r\nlast.\r\n.\r\n")
        << QByteArray("Subject: dots\r\n\r\n..first\r\nmiddle\r\n...two\r\nlast.\r\n..\r\n.\r\n");
    // A dot at the very start of the content counts as the start of a line and is stuffed too.
    QTest::newRow("a dot first") << QByteArray(".Subject: dots\r\n\r\nbody\r\n")
                                 << QByteArray("..Subject: dots\r\n\r\nbody\r\n.\r\n");
}

// With PIPELINING offered, MAIL, RCPT and DATA must go out in one group before any reply. The
// server then answers all three in a single write, which the client has to split back into three
// replies.
void TestSmtpSession::pipelinesTheEnvelopeAndStuffsDots()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, data);
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        result = session.send(serverAt(server.port()), envelope(), content, QString(),
                              SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"PIPELINING", "8BITMIME"}));
    const QByteArray group =
        "MAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\nDATA\r\n";
    // A single read of the whole group shows the client did not wait for the reply to MAIL before
    // writing RCPT.
    QCOMPARE(server.hear(group.size()), group);
    server.say("250 2.1.0 Ok\r\n250 2.1.5 Ok\r\n354 End data with <CR><LF>.<CR><LF>\r\n");
    QCOMPARE(server.hear(data.size()), data);
    server.say("250 2.0.0 Ok: queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 2.0.0 Bye\r\n");
    // After the 221 reply to QUIT, the client must also close its side of the socket.
    QVERIFY(server.clientClosed());
    QVERIFY(client.finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// No PIPELINING here, so each command is heard and answered before the next one is expected.
void TestSmtpSession::waitsForEachReplyWithoutPipelining()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        result = session.send(serverAt(server.port()), envelope(), kContent, QString(),
                              SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"8BITMIME"}));
    QCOMPARE(server.hearLine(), QByteArray("MAIL FROM:<alice@example.test>\r\n"));
    server.say("250 Ok\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RCPT TO:<bob@example.test>\r\n"));
    server.say("250 Ok\r\n");
    QCOMPARE(server.hearLine(), QByteArray("DATA\r\n"));
    server.say("354 go\r\n");
    // Plain content: no stuffing, just the terminating dot line (3 bytes).
    QCOMPARE(server.hear(kContent.size() + 3), kContent + ".\r\n");
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// XVERP is added to MAIL FROM only when the server offers it and the envelope asks for it; the
// other two rows must give a bare MAIL FROM.
void TestSmtpSession::asksForXverpOnlyWhenOfferedAndAsked_data()
{
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("mailFrom");
    QTest::newRow("offered and asked")
        << true << true << QByteArray("MAIL FROM:<alice@example.test> XVERP\r\n");
    QTest::newRow("asked, not offered")
        << false << true << QByteArray("MAIL FROM:<alice@example.test>\r\n");
    QTest::newRow("offered, not asked")
        << true << false << QByteArray("MAIL FROM:<alice@example.test>\r\n");
}

void TestSmtpSession::asksForXverpOnlyWhenOfferedAndAsked()
{
    QFETCH(bool, offered);
    QFETCH(bool, asked);
    QFETCH(QByteArray, mailFrom);
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpEnvelope e = envelope();
        // `asked` is read on the client thread. That works because QFETCH put it in a local that
        // outlives the ClientThread.
        e.xverp = asked;
        result =
            session.send(serverAt(server.port()), e, kContent, QString(), SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    // When XVERP is not offered, an unrelated extension is offered instead, so the EHLO reply
    // still lists something.
    QVERIFY(server.greet(offered ? QByteArrayList{"XVERP"} : QByteArrayList{"SIZE 1000000"}));
    QCOMPARE(server.hearLine(), mailFrom);
    server.say("250 Ok\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RCPT TO:<bob@example.test>\r\n"));
    server.say("250 Ok\r\n");
    QCOMPARE(server.hearLine(), QByteArray("DATA\r\n"));
    server.say("354 go\r\n");
    // The content is not compared here; it is only read, so the replies that follow line up.
    server.hear(kContent.size() + 3);
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// The envelope marks the content 8-bit and the content holds non-ASCII bytes. The server offers
// only PIPELINING, so the send has to fail with BadMessage.
void TestSmtpSession::refusesEightBitContentWithoutASevenBitForm()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpEnvelope e = envelope();
        e.eightBit = true;
        result = session.send(serverAt(server.port()), e,
                              "Subject: hi\r\n\r\nGr\xC3\xBC\xC3\x9F"
                              "e\r\n",
                              QString(), SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"PIPELINING"}));
    // Nothing of the message goes to a server that does not offer 8BITMIME.
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::BadMessage));
}

// Two sends on one session. The first leaves out the After argument, and the test expects no QUIT
// after it, so the connection stays open for the second.
void TestSmtpSession::resetsAfterARefusedRecipientAndKeepsTheConnection()
{
    ScriptedSmtpServer server;
    SmtpResult refused, accepted;
    ClientThread client([&](SmtpSession &session) {
        const SmtpServer at = serverAt(server.port());
        refused = session.send(at, envelope(QStringLiteral("nobody@example.test")), kContent, {});
        accepted = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"PIPELINING"}));
    const QByteArray first =
        "MAIL FROM:<alice@example.test>\r\nRCPT TO:<nobody@example.test>\r\nDATA\r\n";
    QCOMPARE(server.hear(first.size()), first);
    // MAIL is accepted, RCPT is refused with 550, and DATA is refused because no recipient is
    // left. The client must then send RSET before anything else.
    server.say("250 Ok\r\n550 5.1.1 <nobody@example.test>: Recipient address rejected\r\n"
               "554 5.5.1 Error: no valid recipients\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RSET\r\n"));
    server.say("250 Ok\r\n");
    // The second message uses the same connection: no new greeting.
    const QByteArray second =
        "MAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\nDATA\r\n";
    QCOMPARE(server.hear(second.size()), second);
    server.say("250 Ok\r\n250 Ok\r\n354 go\r\n");
    QCOMPARE(server.hear(kContent.size() + 3), kContent + ".\r\n");
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    // The result carries the recipient's 550, not the later 554 for DATA, and its text is the
    // whole reply line without CR LF.
    QCOMPARE(refused.code, 550);
    QCOMPARE(refused.text,
             QStringLiteral("550 5.1.1 <nobody@example.test>: Recipient address rejected"));
    QVERIFY2(accepted.ok(), qPrintable(accepted.text));
}

// The verdict on the first message comes back in the same write as the replies to the next
// envelope.
void TestSmtpSession::writesTheNextEnvelopeBehindTheContent_data()
{
    QTest::addColumn<QByteArray>("firstVerdict");
    QTest::newRow("first accepted") << QByteArray("250 2.0.0 queued\r\n");
    // A refusal of the content ends that transaction: no RSET, which the
    // server would now take for the next message's content.
    QTest::newRow("first refused") << QByteArray("554 5.7.1 Spam\r\n");
}

// The callback given to the first send returns the next envelope. With pipelining, the client
// writes that envelope right behind the first message's end-of-data dot, before the verdict on the
// first message arrives.
void TestSmtpSession::writesTheNextEnvelopeBehindTheContent()
{
    QFETCH(QByteArray, firstVerdict);
    ScriptedSmtpServer server;
    SmtpResult first, second;
    // `next` is declared before the client thread, so the pointer the callback returns is still
    // valid while the second send uses it.
    const SmtpEnvelope next = envelope(QStringLiteral("carol@example.test"));
    ClientThread client([&](SmtpSession &session) {
        const SmtpServer at = serverAt(server.port());
        first = session.send(at, envelope(), kContent, {}, SmtpSession::After::KeepOpen,
                             [&] { return &next; });
        second = session.send(at, next, kContent, {}, SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"PIPELINING"}));
    server.hear(
        QByteArray("MAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\nDATA\r\n")
            .size());
    server.say("250 Ok\r\n250 Ok\r\n354 go\r\n");
    // One read covers the content, its terminator and the whole next envelope, proving they were
    // written without waiting for a reply.
    const QByteArray ahead = kContent
                             + ".\r\nMAIL FROM:<alice@example.test>\r\n"
                               "RCPT TO:<carol@example.test>\r\nDATA\r\n";
    QCOMPARE(server.hear(ahead.size()), ahead);
    // Four replies in one write, in order: the verdict on the first message, then 250 for MAIL,
    // 250 for RCPT and 354 for DATA of the second.
    server.say(firstVerdict + "250 Ok\r\n250 Ok\r\n354 go\r\n");
    QCOMPARE(server.hear(kContent.size() + 3), kContent + ".\r\n");
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    // An accepted message leaves code 0; a refused one keeps the server's 554.
    QCOMPARE(first.code, firstVerdict.startsWith("250") ? 0 : 554);
    QVERIFY2(second.ok(), qPrintable(second.text));
}

// Every combination of pipelining and stuffing, so both ways of writing a large message are
// covered.
void TestSmtpSession::writesALargeMessageBeforeComposingTheNext_data()
{
    QTest::addColumn<bool>("pipelining");
    // A last line starting with a dot and without its line end, or a content
    // that goes as it stands.
    QTest::addColumn<bool>("stuffing");
    QTest::newRow("pipelining, stuffed") << true << true;
    QTest::newRow("pipelining, as it stands") << true << false;
    QTest::newRow("no pipelining, stuffed") << false << true;
    QTest::newRow("no pipelining, as it stands") << false << false;
}

// Composing the next message must wait until the whole first message and its terminator have been
// written. If the client asked first, the callback would spin for its full 3 seconds and
// heardBeforeAsked would stay false.
void TestSmtpSession::writesALargeMessageBeforeComposingTheNext()
{
    QFETCH(bool, pipelining);
    QFETCH(bool, stuffing);
    // Over 64 KB of lines.
    QByteArray content = "Subject: large\r\n\r\n";
    while (content.size() < 64 * 1024)
        content += QByteArray(70, 'x') + "\r\n";
    // `stuffed` is the expected wire form. With stuffing, the content gets an open ".last" and the
    // wire must carry "..last\r\n".
    QByteArray stuffed = content;
    if (stuffing) {
        stuffed += "..last\r\n";
        content += ".last";
    }

    ScriptedSmtpServer server;
    std::atomic_bool contentHeard{false};
    std::atomic_bool nextAsked{false};
    // A plain bool is enough: the client thread writes it, and the test reads it only after
    // client.finished() has joined that thread.
    bool heardBeforeAsked = false;
    SmtpResult first, second;
    const SmtpEnvelope next = envelope(QStringLiteral("carol@example.test"));
    ClientThread client([&](SmtpSession &session) {
        const SmtpServer at = serverAt(server.port());
        first = session.send(at, envelope(), content, {}, SmtpSession::After::KeepOpen, [&] {
            // Composing the next message must not hold this one back.
            const QDeadlineTimer patience(3000);
            while (!contentHeard && !patience.hasExpired())
                QThread::msleep(5);
            heardBeforeAsked = contentHeard;
            nextAsked = true;
            return &next;
        });
        second = session.send(at, next, kContent, {}, SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet(pipelining ? QByteArrayList{"PIPELINING"} : QByteArrayList{}));
    if (pipelining) {
        const QByteArray group =
            "MAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\nDATA\r\n";
        QCOMPARE(server.hear(group.size()), group);
        server.say("250 Ok\r\n250 Ok\r\n354 go\r\n");
        // The end of data comes before the next message is composed, its
        // envelope after.
        QCOMPARE(server.hear(stuffed.size() + 3), stuffed + ".\r\n");
        // Set only after the full content and dot have arrived, which is what the callback is
        // waiting for.
        contentHeard = true;
        const QByteArray ahead =
            "MAIL FROM:<alice@example.test>\r\nRCPT TO:<carol@example.test>\r\nDATA\r\n";
        QCOMPARE(server.hear(ahead.size()), ahead);
        // The verdict on the first message and the three replies to the second envelope arrive
        // together, as a pipelining server would send them.
        server.say("250 queued\r\n250 Ok\r\n250 Ok\r\n354 go\r\n");
    } else {
        // Without pipelining, the envelope is heard and answered one command at a time before the
        // content.
        QVERIFY(server.takeEnvelope());
        QCOMPARE(server.hear(stuffed.size() + 3), stuffed + ".\r\n");
        contentHeard = true;
        // The next message is composed while the server takes this one in.
        QTRY_VERIFY(nextAsked.load());
        server.say("250 queued\r\n");
        // The second envelope is sent only after the verdict, since nothing is pipelined.
        QVERIFY(server.takeEnvelope("MAIL FROM:<alice@example.test>\r\n",
                                    "RCPT TO:<carol@example.test>\r\n"));
    }
    QCOMPARE(server.hear(kContent.size() + 3), kContent + ".\r\n");
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QVERIFY(heardBeforeAsked);
    QVERIFY2(first.ok(), qPrintable(first.text));
    QVERIFY2(second.ok(), qPrintable(second.text));
}

// MAIL is accepted, the only RCPT is deferred with 450, yet DATA gets 354. The client answers with
// a bare dot, then RSET after the 554.
void TestSmtpSession::endsAnAcceptedDataWithoutRecipientsEmpty()
{
    // A server that wrongly takes DATA after refusing every recipient gets
    // an empty message, never the content.
    ScriptedSmtpServer server;
    SmtpResult result;
    const auto client = sendOnceAndQuit(server, result);
    QVERIFY(server.accept());
    QVERIFY(server.greet({"PIPELINING"}));
    server.hear(
        QByteArray("MAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\nDATA\r\n")
            .size());
    server.say("250 Ok\r\n450 4.2.0 try later\r\n354 go\r\n");
    QCOMPARE(server.hearLine(), QByteArray(".\r\n"));
    server.say("554 no recipients\r\n");
    QCOMPARE(server.hearLine(), QByteArray("RSET\r\n"));
    server.say("250 Ok\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client->finished());
    // The result keeps the recipient's 450 rather than the 554 for the empty data.
    QCOMPARE(result.code, 450);
}

// Each mechanism alone, then all three with CRAM-MD5 listed last. The test expects CRAM-MD5
// whenever it is offered, whatever its place in the list.
void TestSmtpSession::logsOnWithEachMechanism_data()
{
    QTest::addColumn<QByteArray>("offered");
    QTest::newRow("PLAIN") << QByteArray("AUTH PLAIN");
    QTest::newRow("LOGIN") << QByteArray("AUTH LOGIN");
    QTest::newRow("CRAM-MD5") << QByteArray("AUTH CRAM-MD5");
    QTest::newRow("CRAM-MD5 first in clear") << QByteArray("AUTH LOGIN PLAIN CRAM-MD5");
}

// The server offers no STARTTLS, so every log-on here goes out in clear text and the observer must
// hear about it once.
void TestSmtpSession::logsOnWithEachMechanism()
{
    QFETCH(QByteArray, offered);
    ScriptedSmtpServer server;
    SmtpResult result;
    ClearTextWatch watch;
    const auto client = sendWithLogOnAndQuit(server, result, &watch);
    QVERIFY(server.accept());
    QVERIFY(server.greet({offered}));
    const QByteArray b64User = QByteArray("tester").toBase64();
    const QByteArray b64Password = QByteArray("s3cret").toBase64();
    // The client answers the base64 challenge with base64 of the user name, a space, and the hex
    // HMAC-MD5 of the challenge keyed with the password.
    if (offered.contains("CRAM-MD5")) {
        QCOMPARE(server.hearLine(), QByteArray("AUTH CRAM-MD5\r\n"));
        const QByteArray challenge = "<1896.697170952@scripted>";
        server.say("334 " + challenge.toBase64() + "\r\n");
        const QByteArray digest =
            QMessageAuthenticationCode::hash(challenge, "s3cret", QCryptographicHash::Md5).toHex();
        QCOMPARE(server.hearLine(), QByteArray("tester " + digest).toBase64() + "\r\n");
    } else if (offered.contains("PLAIN")) {
        // PLAIN sends its response on the AUTH line itself: base64 of NUL, user, NUL, password.
        // The length 14 (1 + 6 + 1 + 6) is given explicitly because the bytes contain NULs.
        QCOMPARE(server.hearLine(),
                 "AUTH PLAIN " + QByteArray("\0tester\0s3cret", 14).toBase64() + "\r\n");
    } else {
        // LOGIN takes two 334 prompts; the client answers the first with the base64 user name and
        // the second with the base64 password.
        QCOMPARE(server.hearLine(), QByteArray("AUTH LOGIN\r\n"));
        server.say("334 VXNlcm5hbWU6\r\n");
        QCOMPARE(server.hearLine(), b64User + "\r\n");
        server.say("334 UGFzc3dvcmQ6\r\n");
        QCOMPARE(server.hearLine(), b64Password + "\r\n");
    }
    server.say("235 2.7.0 Authentication successful\r\n");
    // The rest of the transaction, with the content of kContent.size() bytes, follows the
    // successful log-on.
    QVERIFY(server.takeMessage(kContent.size()));
    QVERIFY(client->finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
    // The server offers no TLS: the log-on that went readable is told, once,
    // and the result says so too.
    QCOMPARE(watch.told.load(), 1);
    QCOMPARE(int(result.logOn), int(SmtpResult::LogOn::InClear));
}

// The fourth argument of send is a log file. The test checks that commands are written with "C: "
// and replies with "S: ", and that credentials appear only as "****".
void TestSmtpSession::reportsARefusedLogOnAndMasksTheLog()
{
    TestDataFolder folder;
    const QString logFile = folder.path(QStringLiteral("smtp1.log"));
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        at.userName = QStringLiteral("tester");
        at.password = QStringLiteral("wrong-password");
        result = session.send(at, envelope(), kContent, logFile);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"AUTH LOGIN"}));
    QCOMPARE(server.hearLine(), QByteArray("AUTH LOGIN\r\n"));
    server.say("334 VXNlcm5hbWU6\r\n");
    // The credential lines are not compared here; the log checks below cover what they contained.
    server.hearLine();
    server.say("334 UGFzc3dvcmQ6\r\n");
    server.hearLine();
    // After the refused log-on the client sends QUIT without any part of the message, even though
    // this send asked for no QUIT.
    server.say("535 5.7.8 Authentication credentials invalid\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    // The code is the server's 535; the text adds a "Log-on failed: " prefix to the reply line.
    QCOMPARE(result.code, 535);
    QCOMPARE(result.text,
             QStringLiteral("Log-on failed: 535 5.7.8 Authentication credentials invalid"));

    const QByteArray log = TestDataFolder::readFile(logFile);
    QVERIFY(log.contains("C: AUTH LOGIN\r\n"));
    QVERIFY(log.contains("S: 535 5.7.8"));
    QVERIFY(log.contains("C: ****\r\n"));
    QVERIFY(!log.contains("wrong-password"));
    // Neither the raw password nor the base64 forms of the password or user name, as sent under
    // LOGIN, may appear in the log.
    QVERIFY(!log.contains(QByteArray("wrong-password").toBase64()));
    QVERIFY(!log.contains(QByteArray("tester").toBase64()));
}

// Credentials are set but only GSSAPI is offered, which the client does not choose. It must quit
// before any part of the message and report AuthUnavailable.
void TestSmtpSession::refusesToLogOnWithoutAMechanism()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        at.userName = QStringLiteral("tester");
        at.password = QStringLiteral("s3cret");
        result = session.send(at, envelope(), kContent, {});
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"AUTH GSSAPI"}));
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::AuthUnavailable));
}

// greet() with no extensions means no pipelining, so MAIL goes alone and the silent server stalls
// the session on its first reply.
void TestSmtpSession::timesOutOnAStalledServer()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    qint64 elapsed = 0;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        // A 1-second time-out keeps the test short; the elapsed window of 900 to 4000 ms leaves
        // room for scheduling.
        at.timeoutSeconds = 1;
        QElapsedTimer timer;
        timer.start();
        result = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
        elapsed = timer.elapsed();
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    QCOMPARE(server.hearLine(), QByteArray("MAIL FROM:<alice@example.test>\r\n"));
    // No answer: the client gives up after its time-out and drops the connection.
    QVERIFY(server.clientClosed());
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::Timeout));
    // The text gives the time-out in seconds as configured, here 1.
    QCOMPARE(result.text, QStringLiteral("The server did not answer within 1 seconds."));
    QVERIFY2(elapsed >= 900 && elapsed < 4000, qPrintable(QString::number(elapsed)));
}

// The wait for the reply to the end of data is the larger of the two settings. Row one waits 4 s
// and gets the reply at 2 s; row two waits 4 s because of the account; row three waits 2 s and
// gives up.
void TestSmtpSession::waitsLongerForTheReplyToTheEndOfData_data()
{
    QTest::addColumn<int>("timeout");    // the account's, seconds
    QTest::addColumn<int>("dataReply");  // the least wait for the end of data
    QTest::addColumn<int>("replyAfter"); // ms; -1: never
    QTest::addColumn<QString>("error");  // empty: accepted

    QTest::newRow("slow confirmation within the data wait") << 1 << 4 << 2000 << QString();
    QTest::newRow("account time-out longer than the data wait") << 4 << 1 << 2000 << QString();
    QTest::newRow("no confirmation")
        << 1 << 2 << -1 << QStringLiteral("The server did not answer within 2 seconds.");
}

// After::KeepOpen, so nothing follows the data. Once the reply comes, the send returns at once.
void TestSmtpSession::waitsLongerForTheReplyToTheEndOfData()
{
    QFETCH(int, timeout);
    QFETCH(int, dataReply);
    QFETCH(int, replyAfter);
    QFETCH(QString, error);

    ScriptedSmtpServer server;
    SmtpResult result;
    qint64 elapsed = 0;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        at.timeoutSeconds = timeout;
        at.dataReplySeconds = dataReply;
        QElapsedTimer timer;
        timer.start();
        result = session.send(at, envelope(), kContent, {}, SmtpSession::After::KeepOpen);
        elapsed = timer.elapsed();
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    QVERIFY(server.takeEnvelope());
    // hearData reads up to the end-of-data marker; only its ending is checked here.
    QVERIFY(server.hearData().endsWith("\r\n.\r\n"));
    if (replyAfter >= 0) {
        QThread::msleep(replyAfter);
        server.say("250 2.0.0 queued\r\n");
    } else {
        // With no reply, the client must drop the connection once its wait runs out.
        QVERIFY(server.clientClosed());
    }
    QVERIFY(client.finished());
    QCOMPARE(result.text, error);
    QCOMPARE(result.ok(), error.isEmpty());
    if (error.isEmpty())
        return;
    QCOMPARE(result.code, qint32(SmtpError::Timeout));
    // With 100 ms of slack, the client may not give up before its data wait: at least 1900 ms for
    // the 2-second row.
    QVERIFY2(elapsed >= dataReply * 1000 - 100, qPrintable(QString::number(elapsed)));
}

// The 2-second time-out must count pauses between progress, not the whole write.
void TestSmtpSession::keepsWritingWhileASlowServerTakesTheMessage()
{
    // Far more than the socket buffers hold, taken in pieces: the whole takes
    // longer than the time-out, but no pause does.
    QByteArray content = "Subject: big\r\n\r\n";
    const QByteArray line = QByteArray(76, 'x') + "\r\n";
    // Lines of 78 bytes are appended until the content reaches 24 MiB.
    while (content.size() < 24 * 1024 * 1024)
        content += line;
    // Read as 256 KiB steps, 20 MiB is 80 steps; at 50 ms each that is at least 4 s, twice the
    // 2-second time-out.
    const qsizetype slowPart = 20 * 1024 * 1024;
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        at.timeoutSeconds = 2;
        result = session.send(at, envelope(), content, {}, SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    QVERIFY(server.takeEnvelope());
    const QByteArray first = server.hearSlowly(slowPart, 256 * 1024, 50);
    QCOMPARE(first.size(), slowPart);
    // The remaining bytes are the rest of the content plus the 3-byte terminator, read in one go.
    const QByteArray rest = server.hear(content.size() + 3 - slowPart);
    QCOMPARE(rest.size(), content.size() + 3 - slowPart);
    // What the system took at once and what waited in the socket's buffer
    // arrive whole and in order.
    QVERIFY(first + rest == content + ".\r\n");
    server.say("250 queued\r\n");
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// TlsMode is stored as an int column and cast back in the test.
void TestSmtpSession::givesUpConnectingOnCancel_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<bool>("serverAccepts");
    // A listener whose queue is full never completes the connection.
    QTest::newRow("connecting") << int(TlsMode::Opportunistic) << false;
    QTest::newRow("TLS from the start") << int(TlsMode::Implicit) << true;
    QTest::newRow("STARTTLS") << int(TlsMode::StartTls) << true;
}

// Each row leaves the client stuck in one phase: connecting to a full listener, a TLS handshake
// from the start, or a handshake after STARTTLS. Setting the cancel flag must end the session well
// before its 20-second time-out.
void TestSmtpSession::givesUpConnectingOnCancel()
{
    QFETCH(int, tls);
    QFETCH(bool, serverAccepts);
    QTcpServer listener;
    // A zero backlog lets a few connection attempts fill the queue quickly.
    listener.setListenBacklogSize(0);
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    std::vector<std::unique_ptr<QTcpSocket>> queued;
    // Connects until one attempt does not complete within 300 ms. The sockets are kept in `queued`
    // so the queue stays full while the client tries.
    if (!serverAccepts) {
        for (;;) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, listener.serverPort());
            if (!socket->waitForConnected(300))
                break;
            queued.push_back(std::move(socket));
            // Bounds the loop at 64 sockets in case the queue never seems to fill.
            QVERIFY(queued.size() < 64);
        }
    }
    std::atomic_bool cancel{false};
    SmtpResult result;
    qint64 elapsed = 0;
    ClientThread client(
        [&](SmtpSession &session) {
            SmtpServer at = serverAt(listener.serverPort());
            at.tls = TlsMode(tls);
            at.timeoutSeconds = 20;
            QElapsedTimer timer;
            timer.start();
            result = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
            elapsed = timer.elapsed();
        },
        &cancel);
    // For Implicit TLS the accepted socket simply stays silent, so the client waits in its
    // handshake.
    std::unique_ptr<QTcpSocket> server;
    if (serverAccepts) {
        QVERIFY(listener.waitForNewConnection(5000));
        server.reset(listener.nextPendingConnection());
        // A plain greeting and an EHLO reply that offers STARTTLS, then 220 and silence, so the
        // client is left starting TLS.
        if (TlsMode(tls) == TlsMode::StartTls) {
            // The server agrees to TLS and then says nothing.
            server->write("220 scripted ESMTP\r\n");
            QVERIFY(server->waitForReadyRead(5000));
            server->readAll();
            server->write("250-scripted\r\n250 STARTTLS\r\n");
            QVERIFY(server->waitForReadyRead(5000));
            QCOMPARE(server->readAll(), QByteArray("STARTTLS\r\n"));
            server->write("220 Go ahead\r\n");
            server->waitForBytesWritten(2000);
        }
    }
    // No event loop here: the listener must not take the queued connections.
    QThread::msleep(300);
    // The atomic flag the ClientThread handed to the session; it has to end send() within 3
    // seconds.
    cancel = true;
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::Cancelled));
    QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
}

// MAIL is answered, RCPT is read, then the server hangs up with the transaction open. The result
// must be ConnectionLost.
void TestSmtpSession::reportsAConnectionDroppedMidMessage()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        result = session.send(serverAt(server.port()), envelope(), kContent, {});
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    server.hearLine();
    server.say("250 Ok\r\n");
    server.hearLine();
    server.hangUp();
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::ConnectionLost));
}

// `code` 0 and an empty `text` mean the send must succeed. Otherwise `text` is the expected start
// of the error text.
void TestSmtpSession::readsRepliesHoweverTheyArrive_data()
{
    // The answer to EHLO, written piece by piece with pauses between.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("split in the code and between CR and LF")
        << QByteArrayList{"25", "0-scripted\r", "\n250-PIPE", "LINING\r\n250 8BITMIME\r\n"} << 0
        << QString();
    QTest::newRow("not a reply") << QByteArrayList{"hello", " there\r\n"}
                                 << int(SmtpError::ProtocolError)
                                 << QStringLiteral("Unreadable reply from the server: hello there");
    QTest::newRow("cut off by a close")
        << QByteArrayList{"250-scripted\r\n", "250-PIPE"} << int(SmtpError::ConnectionLost)
        << QStringLiteral("Connection to the server lost: ");
}

// The server writes the EHLO reply in pieces 30 ms apart. The client must build whole replies
// across reads, including a code split in two and a CR and LF in separate writes.
void TestSmtpSession::readsRepliesHoweverTheyArrive()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(int, code);
    QFETCH(QString, text);
    ScriptedSmtpServer server;
    SmtpResult result;
    const auto client = sendOnceAndQuit(server, result);
    QVERIFY(server.accept());
    QVERIFY(server.hearEhlo());
    const auto sayInPieces = [&](const QByteArrayList &parts) {
        for (const QByteArray &part : parts) {
            server.say(part);
            QThread::msleep(30);
        }
    };
    sayInPieces(pieces);
    // For the error rows the server hangs up after its pieces, and the result must carry the row's
    // code and begin with its text.
    if (code != 0) {
        server.hangUp();
        QVERIFY(client->finished());
        QCOMPARE(result.code, qint32(code));
        QVERIFY2(result.text.startsWith(text), qPrintable(result.text));
        return;
    }
    // PIPELINING was read from the pieces: the envelope comes before any answer.
    QVERIFY(server.hearLine().startsWith("MAIL FROM:"));
    QVERIFY(server.hearLine().startsWith("RCPT TO:"));
    QCOMPARE(server.hearLine(), QByteArray("DATA\r\n"));
    // Replies to the pipelined group arrive with one code split after its first digit and a CR
    // split from its LF.
    sayInPieces({"250 Ok\r\n2", "50 Ok\r\n354 Go on\r", "\n"});
    QCOMPARE(server.hearData(), kContent + ".\r\n");
    // A multi-line reply to the end of data; only its last line ends it.
    sayInPieces({"250-queued\r\n", "250 as 42\r\n"});
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client->finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// Two sends on one session, with the server closing the kept connection in between. The second
// send must notice, reconnect and greet again.
void TestSmtpSession::reconnectsWhenTheKeptConnectionWasClosed()
{
    ScriptedSmtpServer server;
    SmtpResult first, second;
    // firstDone tells the test the first send has returned; serverHungUp holds the second send
    // until the server has spoken and closed.
    QSemaphore firstDone;
    QSemaphore serverHungUp;
    ClientThread client([&](SmtpSession &session) {
        const SmtpServer at = serverAt(server.port());
        first = session.send(at, envelope(), kContent, {});
        firstDone.release();
        serverHungUp.acquire();
        second = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    // The second argument differs from the later call; the connection stays up after this message.
    QVERIFY(server.takeMessage(kContent.size(), false));
    QVERIFY(firstDone.tryAcquire(1, 5000));
    // The server gives up on the idle connection with a last word.
    server.say("421 4.4.2 Timeout exceeded\r\n");
    server.hangUp();
    serverHungUp.release();
    // The second send opens a new connection, so there is a second accept and a second greeting.
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    QVERIFY(server.takeMessage(kContent.size()));
    QVERIFY(client.finished());
    QVERIFY2(first.ok(), qPrintable(first.text));
    QVERIFY2(second.ok(), qPrintable(second.text));
}

// STARTTLS is required but not offered. The client must quit before any log-on or message data.
void TestSmtpSession::requiresStartTlsWhenAsked()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        SmtpServer at = serverAt(server.port());
        at.tls = TlsMode::StartTls;
        at.userName = QStringLiteral("tester");
        at.password = QStringLiteral("s3cret");
        result = session.send(at, envelope(), kContent, {});
    });
    QVERIFY(server.accept());
    QVERIFY(server.greet({"AUTH PLAIN"}));
    // Neither the password nor the message goes out in clear text.
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    server.say("221 Bye\r\n");
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::TlsFailed));
    QCOMPARE(result.text, QStringLiteral("The server does not offer STARTTLS."));
}

// TlsLetDown supplies the rows and is told the refusal text expected when the server answers
// STARTTLS with 454.
void TestSmtpSession::neverLogsOnWhenOfferedTlsFails_data()
{
    TlsLetDown::addRows(QStringLiteral("The server refused STARTTLS: 454 4.7.0 no"));
}

void TestSmtpSession::neverLogsOnWhenOfferedTlsFails()
{
    // An account without the SSL tick: the server offers STARTTLS, so it is
    // taken, and it must hold.
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    // `letDown` needs the openssl program found above for prepare().
    TlsLetDown letDown;
    QVERIFY(letDown.prepare(openssl));
    ScriptedSmtpServer server;
    SmtpResult result;
    ClearTextWatch watch;
    const auto client = sendWithLogOnAndQuit(server, result, &watch);
    QVERIFY(server.accept());
    QVERIFY(server.greet({"STARTTLS", "AUTH PLAIN LOGIN"}));
    QCOMPARE(server.hearLine(), QByteArray("STARTTLS\r\n"));
    // The helper plays the server's side of the failed TLS step from these replies and returns
    // every byte it heard from the client.
    const QByteArray heard = letDown.answer(server, "220 2.0.0 Ready to start TLS\r\n",
                                            "454 4.7.0 no\r\n", "221 2.0.0 Bye\r\n");
    QVERIFY(client->finished());
    QCOMPARE(result.code, qint32(SmtpError::TlsFailed));
    QVERIFY2(letDown.explains(result.text), qPrintable(result.text));
    // None of the heard bytes may carry an AUTH command or either encoded credential.
    QVERIFY(!heard.contains("AUTH"));
    QVERIFY(!heard.contains(QByteArray("s3cret").toBase64()));
    QVERIFY(!heard.contains(QByteArray("\0tester\0s3cret", 14).toBase64()));
    QCOMPARE(watch.told.load(), 0);
    // No second try in clear text.
    QVERIFY(!server.connectedAgain());
}

// The case with a log-on must refuse; the case without one may send in clear text.
void TestSmtpSession::neverLogsOnInClearWhereTlsWasUsed_data()
{
    QTest::addColumn<bool>("logOn");
    QTest::newRow("with a log-on") << true;
    QTest::newRow("without a log-on") << false;
}

// tlsUsedBefore is set but the greeting offers only AUTH, so the client cannot use TLS this time.
void TestSmtpSession::neverLogsOnInClearWhereTlsWasUsed()
{
    // An account without the SSL tick that logged on to this server through
    // TLS before; the server's offer of STARTTLS has gone.
    QFETCH(bool, logOn);
    ScriptedSmtpServer server;
    SmtpResult result;
    ClearTextWatch watch;
    ClientThread client(
        [&](SmtpSession &session) {
            SmtpServer at = serverAt(server.port());
            at.tlsUsedBefore = true;
            if (logOn) {
                at.userName = QStringLiteral("tester");
                at.password = QStringLiteral("s3cret");
            }
            result = session.send(at, envelope(), kContent, {}, SmtpSession::After::Quit);
        },
        nullptr, &watch);
    QVERIFY(server.accept());
    QVERIFY(server.greet({"AUTH PLAIN LOGIN"}));
    if (logOn) {
        // Neither the password nor the message goes out.
        QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
        server.say("221 Bye\r\n");
        QVERIFY(client.finished());
        QCOMPARE(result.code, qint32(SmtpError::TlsFailed));
        // The refusal text comes from MailTls::refusal for the UsedBefore case, so the test and
        // the session share its wording.
        QCOMPARE(result.text,
                 MailTls::refusal(MailTls::Need::UsedBefore, QStringLiteral("STARTTLS")));
    } else {
        // No password to keep from the path: the message goes as before.
        QVERIFY(server.takeMessage(kContent.size()));
        QVERIFY(client.finished());
        QVERIFY2(result.ok(), qPrintable(result.text));
    }
    // No log-on was attempted in either case, so nothing went out in clear text to report.
    QCOMPARE(int(result.logOn), int(SmtpResult::LogOn::None));
    QCOMPARE(watch.told.load(), 0);
}

// The recipient contains CR LF and a second RCPT command. The send must fail with BadMessage
// before any connection is made.
void TestSmtpSession::refusesAddressesThatWouldAddCommands()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    ClientThread client([&](SmtpSession &session) {
        result = session.send(
            serverAt(server.port()),
            envelope(QStringLiteral("bob@example.test>\r\nRCPT TO:<eve@evil.test")), kContent, {});
    });
    // The client is waited for first; accept(200) then checks that no connection arrives within
    // 200 ms.
    QVERIFY(client.finished());
    QCOMPARE(result.code, qint32(SmtpError::BadMessage));
    // Nothing was even connected.
    QVERIFY(!server.accept(200));
}

// EHLO is refused with 502, so the client must retry with HELO and send the message without any
// extensions.
void TestSmtpSession::fallsBackToHeloWithoutExtensions()
{
    ScriptedSmtpServer server;
    SmtpResult result;
    const auto client = sendOnceAndQuit(server, result);
    QVERIFY(server.accept());
    QVERIFY(server.hearEhlo("220 old server\r\n"));
    server.say("502 5.5.2 Command not recognised\r\n");
    QVERIFY(server.hearLine().startsWith("HELO "));
    server.say("250 old server\r\n");
    QVERIFY(server.takeMessage(kContent.size()));
    QVERIFY(client->finished());
    QVERIFY2(result.ok(), qPrintable(result.text));
}

// Runs the tests with a QCoreApplication and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSmtpSession)
#include "tst_smtpsession.moc"
