// The mass sender against smtp-sink and scripted servers: every message
// reported once, one connection per worker, whole-command failures, stop, the
// counts, and no log-on in clear once one connection logged on through TLS.
#include "MailObject.h"
#include "MailTls.h"
#include "MassSender.h"
#include "PeerProcess.h"
#include "ScriptedSmtpServer.h"
#include "SmtpTypes.h"
#include "TestCertificates.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// smtp-sink on a port of its own, with its running session and message counts.
class Sink
{
public:
    bool start(const QString &sink, const QStringList &options)
    {
        m_port = PeerProcess::freePort();
        const QString name = QStringLiteral("sink-%1").arg(m_port);
        const QString stdbuf = PeerProcess::findProgram(QStringLiteral("stdbuf"));
        QStringList arguments = {QStringLiteral("-o0"),
                                 sink,
                                 QStringLiteral("-u"),
                                 QStringLiteral("nobody"),
                                 QStringLiteral("-c"),
                                 QStringLiteral("-h"),
                                 name};
        arguments << options << QStringLiteral("127.0.0.1:%1").arg(m_port) << QStringLiteral("64");
        if (m_peer.start(stdbuf, arguments, m_port, "220 " + name.toLatin1()))
            return true;
        qWarning("%s", qPrintable(m_peer.errorText()));
        return false;
    }

    quint16 port() const { return m_port; }

    // The last "sess=N quit=N mesg=N" the sink printed, once it counted at
    // least `sessions` ended sessions and nothing changed for a moment. The
    // check of its greeting at start-up is not counted.
    QVariantMap counts(int sessions)
    {
        QString seen;
        auto current = [&] {
            static const QRegularExpression line(
                QStringLiteral("sess=(\\d+) quit=(\\d+) mesg=(\\d+)\\s*$"));
            const auto match = line.match(QString::fromLatin1(m_peer.output()));
            return match.hasMatch() ? match : QRegularExpressionMatch();
        };
        [[maybe_unused]] const bool reached =
            QTest::qWaitFor([&] { return current().captured(1).toInt() - 1 >= sessions; }, 5000);
        do {
            seen = current().captured(0);
            QTest::qWait(150);
        } while (current().captured(0) != seen);
        const auto match = current();
        return {{QStringLiteral("sess"), match.captured(1).toInt() - 1},
                {QStringLiteral("quit"), match.captured(2).toInt()},
                {QStringLiteral("mesg"), match.captured(3).toInt()}};
    }

private:
    PeerProcess m_peer;
    quint16 m_port = 0;
};

struct Outcome
{
    qint32 code;
    QString text;
    qint32 key;
    QString param;
    QString sender;
    QString recipients;
};

class Results
{
public:
    explicit Results(MassSender &sender)
    {
        QObject::connect(&sender, &MassSender::OnSent,
                         [this](qint32 lRet, const QString &desc, qint32 key, const QString &param,
                                const QString &from, const QString &recipients) {
                             m_outcomes.append({lRet, desc, key, param, from, recipients});
                         });
        QObject::connect(&sender, &MassSender::OnFinished, [this] { ++m_finished; });
    }
    bool waitForFinished()
    {
        return QTest::qWaitFor([this] { return m_finished > 0; }, 20000);
    }
    const QList<Outcome> &outcomes() const { return m_outcomes; }
    int finished() const { return m_finished; }

private:
    QList<Outcome> m_outcomes;
    int m_finished = 0;
};

// Messages to reader1@ ... reader<count>@; with a log folder, message i
// writes its dialogue to "smtp<i>.log" there. A body line `padding` times
// over makes a large message. With a user name each logs on, password "s3cret".
void submitMessages(MassSender &sender, quint16 port, int count, int timeoutSeconds = 10,
                    const QString &logFolder = QString(), int firstReader = 1, int padding = 0,
                    const QString &userName = QString())
{
    MailObject mail;
    for (int i = 1; i <= count; ++i) {
        const int reader = firstReader + i - 1;
        mail.Clear();
        mail.ResetDelivery();
        mail.setServer(QStringLiteral("127.0.0.1"));
        mail.setPort(port);
        mail.setTimeout(timeoutSeconds);
        mail.setFromAddress(QStringLiteral("news@example.test"));
        mail.AddRecipient(QStringLiteral("Reader %1").arg(reader),
                          QStringLiteral("reader%1@example.test").arg(reader));
        mail.setSubject(QStringLiteral("Issue %1").arg(reader));
        mail.setBody(QStringLiteral("Dear reader %1,\r\n.\r\nbye\r\n").arg(reader)
                     + QStringLiteral("News of the week.\r\n").repeated(padding));
        if (!logFolder.isEmpty())
            mail.setLogFile(QStringLiteral("%1/smtp%2.log").arg(logFolder).arg(i));
        if (!userName.isEmpty()) {
            mail.setUserName(userName);
            mail.setPassword(QStringLiteral("s3cret"));
        }
        QVERIFY(sender.Submit(mail, reader, QStringLiteral("127.0.0.1")));
    }
}

} // namespace

class TestSmtpMass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsEveryMessageOnceOverOneConnectionPerWorker();
    void reportsWholeCommandFailures_data();
    void reportsWholeCommandFailures();
    void stopDropsTheQueueWithoutReports();
    void reportsAServerThatIsNotThere();
    void releaseAbandonsAMessageStuckOnTheServer();
    void releaseWaitsBrieflyForTheServersGoodbye();
    void writesEachMessagesDialogueToTheLogOfItsPosition();
    void sessionsWaitingForTheServerDoNotHoldEachOtherUp();
    void neverLogsOnInClearOnceAConnectionLoggedOnThroughTls();
};

void TestSmtpMass::sendsEveryMessageOnceOverOneConnectionPerWorker()
{
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    QVERIFY(sink.start(sinkProgram, {}));
    const int total = 200;
    MassSender sender;
    sender.setThreadCount(4);
    Results results(sender);
    // The batch counts as done exactly when its last report has been raised.
    int doneTooEarly = 0;
    connect(&sender, &MassSender::OnSent, this, [&] {
        const bool looksDone =
            sender.QueuedCount() == 0 && sender.IdleThreadCount() == sender.ThreadCount();
        if (looksDone != (results.outcomes().size() == total))
            ++doneTooEarly;
    });
    submitMessages(sender, sink.port(), total);
    QCOMPARE(sender.QueuedCount() + sender.ThreadCount() - sender.IdleThreadCount() > 0, true);
    QVERIFY(results.waitForFinished());
    QCOMPARE(results.finished(), 1);
    QCOMPARE(doneTooEarly, 0);
    QCOMPARE(results.outcomes().size(), total);
    QSet<qint32> keys;
    for (const Outcome &outcome : results.outcomes()) {
        QVERIFY2(outcome.code == 0, qPrintable(outcome.text));
        QCOMPARE(outcome.param, QStringLiteral("127.0.0.1"));
        QCOMPARE(outcome.sender, QStringLiteral("news@example.test"));
        QCOMPARE(outcome.recipients, QStringLiteral("reader%1@example.test").arg(outcome.key));
        keys.insert(outcome.key);
    }
    QCOMPARE(keys.size(), total);
    QCOMPARE(sender.QueuedCount(), 0);
    QCOMPARE(sender.IdleThreadCount(), 4);

    // The workers kept their connections until released, then said QUIT.
    sender.Release();
    const QVariantMap counts = sink.counts(1);
    QCOMPARE(counts.value(QStringLiteral("mesg")).toInt(), total);
    const int sessions = counts.value(QStringLiteral("sess")).toInt();
    QVERIFY2(sessions >= 1 && sessions <= 4, qPrintable(QString::number(sessions)));
    QCOMPARE(counts.value(QStringLiteral("quit")).toInt(), sessions);
    QVERIFY(!sender.Submit(MailObject(), 1, QString()));
}

void TestSmtpMass::reportsWholeCommandFailures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The sessions the server saw; 0: one kept by each worker that sent.
    QTest::addColumn<int>("sessions");
    QTest::newRow("recipient refused") << QStringList{"-f", "RCPT", "-B", "550 5.1.1 User unknown"}
                                       << 10 << 550 << "550 5.1.1 User unknown" << 0;
    QTest::newRow("recipient deferred")
        << QStringList{"-r", "RCPT", "-b", "450 4.2.0 Try again later"} << 10 << 450
        << "450 4.2.0 Try again later" << 0;
    QTest::newRow("message refused after its data")
        << QStringList{"-f", ".", "-B", "554 5.7.1 Spam"} << 10 << 554 << "554 5.7.1 Spam" << 0;
    QTest::newRow("421 and hang-up") << QStringList{"-Q", "RCPT"} << 10 << 421 << "" << 6;
    QTest::newRow("hang-up without a word")
        << QStringList{"-q", "RCPT"} << 10 << int(SmtpError::ConnectionLost) << "" << 6;
    // Each worker's fresh connection times out; the messages queued behind
    // them fail at once with the same error, without a session of their own.
    QTest::newRow("stalls before its DATA reply")
        << QStringList{"-w", "3"} << 1 << int(SmtpError::Timeout)
        << "The server did not answer within 1 seconds." << 2;
}

void TestSmtpMass::reportsWholeCommandFailures()
{
    QFETCH(QStringList, options);
    QFETCH(int, timeout);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, sessions);
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    QVERIFY(sink.start(sinkProgram, options));
    const int total = 6;
    MassSender sender;
    sender.setThreadCount(2);
    Results results(sender);
    submitMessages(sender, sink.port(), total, timeout);
    QVERIFY(results.waitForFinished());
    QCOMPARE(results.outcomes().size(), total);
    for (const Outcome &outcome : results.outcomes()) {
        QCOMPARE(outcome.code, code);
        if (!text.isEmpty())
            QCOMPARE(outcome.text, text);
    }
    sender.Release();
    // A refusal ends with RSET and the connection goes on (a worker that
    // found nothing left to send never connected); a lost one is made again
    // for the next message.
    const int seen = sink.counts(qMax(sessions, 1)).value(QStringLiteral("sess")).toInt();
    if (sessions == 0)
        QVERIFY2(seen >= 1 && seen <= 2, qPrintable(QString::number(seen)));
    else
        QCOMPARE(seen, sessions);
}

void TestSmtpMass::stopDropsTheQueueWithoutReports()
{
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    // Each DATA reply waits a second, so the queue is still full at Stop.
    QVERIFY(sink.start(sinkProgram, {QStringLiteral("-w"), QStringLiteral("1")}));
    MassSender sender;
    sender.setThreadCount(2);
    Results results(sender);
    submitMessages(sender, sink.port(), 40);
    QTRY_COMPARE(sender.QueuedCount(), 38);
    sender.Stop();
    QCOMPARE(sender.QueuedCount(), 0);
    QCOMPARE(sender.IdleThreadCount(), 0);
    QVERIFY(results.waitForFinished());
    // Only the two messages under way were sent and reported.
    QCOMPARE(results.outcomes().size(), 2);
    for (const Outcome &outcome : results.outcomes())
        QCOMPARE(outcome.code, 0);
    QCOMPARE(sender.IdleThreadCount(), 2);
    sender.Release();
    QCOMPARE(sink.counts(2).value(QStringLiteral("mesg")).toInt(), 2);
}

void TestSmtpMass::reportsAServerThatIsNotThere()
{
    MassSender sender;
    sender.setThreadCount(3);
    Results results(sender);
    submitMessages(sender, PeerProcess::freePort(), 5);
    QVERIFY(results.waitForFinished());
    QCOMPARE(results.outcomes().size(), 5);
    for (const Outcome &outcome : results.outcomes()) {
        QCOMPARE(outcome.code, qint32(SmtpError::ConnectFailed));
        QVERIFY2(outcome.text.startsWith(QLatin1String("Cannot connect to 127.0.0.1:")),
                 qPrintable(outcome.text));
    }
}

void TestSmtpMass::releaseAbandonsAMessageStuckOnTheServer()
{
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    QVERIFY(sink.start(sinkProgram, {QStringLiteral("-w"), QStringLiteral("30")}));
    MassSender sender;
    Results results(sender);
    submitMessages(sender, sink.port(), 3, 60);
    QTRY_COMPARE(sender.QueuedCount(), 2);
    QElapsedTimer timer;
    timer.start();
    sender.Release();
    // Neither the 30 seconds of the server nor the 60 of the time-out.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCoreApplication::processEvents();
    QCOMPARE(results.outcomes().size(), 0);
    QCOMPARE(sender.QueuedCount(), 0);
}

void TestSmtpMass::releaseWaitsBrieflyForTheServersGoodbye()
{
    ScriptedSmtpServer server;
    MassSender sender;
    Results results(sender);
    submitMessages(sender, server.port(), 1, 30);
    QVERIFY(server.accept());
    QVERIFY(server.greet());
    QVERIFY(server.takeEnvelope());
    QVERIFY(!server.hearData().isEmpty());
    server.say("250 queued\r\n");
    QVERIFY(results.waitForFinished());
    // The worker keeps its connection; the server never answers its QUIT.
    QElapsedTimer timer;
    timer.start();
    sender.Release();
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
    QCOMPARE(results.outcomes().size(), 1);
    QCOMPARE(results.outcomes().first().code, 0);
}

void TestSmtpMass::writesEachMessagesDialogueToTheLogOfItsPosition()
{
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    QVERIFY(sink.start(sinkProgram, {}));
    TestDataFolder folder;
    const QString logs = folder.path(QStringLiteral("Logs"));
    QVERIFY(QDir().mkpath(logs));
    MassSender sender;
    sender.setThreadCount(1);
    Results results(sender);
    // Two batches of three: the second writes the same three files again.
    submitMessages(sender, sink.port(), 3, 10, logs, 1);
    QVERIFY(results.waitForFinished());
    submitMessages(sender, sink.port(), 3, 10, logs, 4);
    QTRY_COMPARE(results.outcomes().size(), 6);
    for (int position = 1; position <= 3; ++position) {
        const QByteArray log =
            TestDataFolder::readFile(QStringLiteral("%1/smtp%2.log").arg(logs).arg(position));
        for (int reader = 1; reader <= 6; ++reader) {
            const QByteArray rcpt = QStringLiteral("C: RCPT TO:<reader%1@").arg(reader).toLatin1();
            QCOMPARE(log.contains(rcpt), reader == position + 3);
        }
        QVERIFY(log.contains("S: 250 2.0.0 Ok"));
    }
}

void TestSmtpMass::sessionsWaitingForTheServerDoNotHoldEachOtherUp()
{
    VV_REQUIRE_PROGRAM(sinkProgram, QStringLiteral("smtp-sink"));
    Sink sink;
    // Each DATA reply waits a second.
    QVERIFY(sink.start(sinkProgram, {QStringLiteral("-w"), QStringLiteral("1")}));
    MassSender sender;
    sender.setThreadCount(10);
    Results results(sender);
    QElapsedTimer timer;
    timer.start();
    // Small messages, and large ones (of 2.3 MB) that are composed aside.
    submitMessages(sender, sink.port(), 5);
    submitMessages(sender, sink.port(), 5, 10, QString(), 6, 120000);
    QVERIFY(results.waitForFinished());
    // Were the sessions that share a thread (five of them) to wait one after
    // the other, that would take five seconds.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(results.outcomes().size(), 10);
    QSet<qint32> keys;
    for (const Outcome &outcome : results.outcomes()) {
        QVERIFY2(outcome.code == 0, qPrintable(outcome.text));
        keys.insert(outcome.key);
    }
    QCOMPARE(keys.size(), 10);
    sender.Release();
    QCOMPARE(sink.counts(10).value(QStringLiteral("mesg")).toInt(), 10);
}

void TestSmtpMass::neverLogsOnInClearOnceAConnectionLoggedOnThroughTls()
{
    // An account without the SSL tick, at its first run: nothing is known of
    // the server yet. Its first connection starts TLS and logs on; then
    // someone on the path takes STARTTLS out of every later connection's
    // offer: those the other workers opened meanwhile, and the one made again
    // after the server's limit of one message a connection.
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    TestCertificates certificates;
    QVERIFY(certificates.make(openssl));
    const TrustTestAuthority trust(certificates);
    ScriptedSmtpServer server;
    MassSender sender;
    sender.setThreadCount(3);
    Results results(sender);
    QSignalSpy inClear(&sender, &MassSender::OnPasswordSentInClear);
    QSignalSpy throughTls(&sender, &MassSender::OnLoggedOnThroughTls);
    const int total = 5;
    submitMessages(sender, server.port(), total, 10, QString(), 1, 0, QStringLiteral("tester"));

    QVERIFY(server.accept());
    QVERIFY(server.greet({"STARTTLS", "AUTH PLAIN"}));
    QCOMPARE(server.hearLine(), QByteArray("STARTTLS\r\n"));
    server.say("220 2.0.0 Ready to start TLS\r\n");
    QVERIFY(server.startTls(certificates.certFile(), certificates.keyFile()));
    QVERIFY(server.hearLine().startsWith("EHLO "));
    server.say("250-scripted\r\n250 AUTH PLAIN\r\n");
    QVERIFY(server.hearLine().startsWith("AUTH PLAIN "));
    server.say("235 2.7.0 Authentication successful\r\n");
    QVERIFY(server.takeEnvelope());
    QVERIFY(!server.hearData().isEmpty());
    server.say("250 2.0.0 queued\r\n");
    server.hangUp();

    // Every later connection ends before a log-on.
    for (int connection = 2; connection <= total; ++connection) {
        QVERIFY(server.accept());
        QVERIFY(server.greet({"AUTH PLAIN"}));
        QCOMPARE(server.hearLine(), QByteArray("QUIT\r\n"));
        server.say("221 2.0.0 Bye\r\n");
    }
    QVERIFY(results.waitForFinished());
    QCOMPARE(results.outcomes().size(), total);
    int sent = 0;
    for (const Outcome &outcome : results.outcomes()) {
        if (outcome.code == 0) {
            ++sent;
            continue;
        }
        QCOMPARE(outcome.code, qint32(SmtpError::TlsFailed));
        QCOMPARE(outcome.text,
                 MailTls::refusal(MailTls::Need::UsedBefore, QStringLiteral("STARTTLS")));
    }
    QCOMPARE(sent, 1);
    QCOMPARE(throughTls.count(), 1);
    // No password went out in clear, so nothing says one did.
    QCOMPARE(inClear.count(), 0);
    sender.Release();
    QVERIFY(!server.accept(200));
}

QTEST_GUILESS_MAIN(TestSmtpMass)
#include "tst_smtpmass.moc"
