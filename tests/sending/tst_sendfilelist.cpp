// A campaign sent to a list file by the whole sending engine, through the
// capture server on 127.0.0.1: the range of the job, refused lines and their
// reasons, the endings of a list that cannot be sent, and the list rebuilt
// after a send rule, also when the server refuses some recipients or the
// process dies in the middle of the job.
#include "CaptureServer.h"
#include "EngineEvents.h"
#include "FakeClock.h"
#include "FileRecipients.h"
#include "LogLines.h"
#include "RecipientFilters.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "SendRuleFixture.h"
#include "TestDataFolder.h"
#include "clsSendMailX.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs clsSendMailX end to end against a list file. Each test writes the file under MailingList,
// builds an engine for it and calls SendMail. It then checks the recorded events, the capture
// server's messages, the Error and Skip logs, the engine's counters and the bytes left in the list
// and in the move target. The first line of a list names its columns in brackets, records follow
// one per line, and blank lines are not counted as records. A fresh data folder, fake clock on
// kToday and scripted dialogs are made in init and destroyed after the engine in cleanup, so dates
// from daysAgo have a fixed age. The last test forks a child that runs a job and is killed
// part-way, then checks that the list is unchanged.
const QDate kToday(2024, 3, 10);

// Gives the date string as UTF-8 bytes so it can be appended to QByteArray records; for example
// daysAgo(5) is 2024-03-05.
QByteArray daysAgo(int days)
{
    return kToday.addDays(-days).toString(Qt::ISODate).toUtf8();
}

// The lines of a list file's bytes, as the list stores them.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    // Splits on LF only and removes one trailing CR from each line, so "a\r\nb\r\n" gives a and b.
    // An empty line inside the bytes stays as an empty entry; only the single empty piece after
    // the final newline is dropped.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestSendFileList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sendsFromTheStartAndReportsRefusedLines();
    void sendsTheRangeOfTheJob_data();
    void sendsTheRangeOfTheJob();
    void endsAListThatCannotBeSent_data();
    void endsAListThatCannotBeSent();
    void sendRuleMovesAndRemovesWhileTheServerRefusesSome();
    void removeOnlyRuleRemovesWithoutSending();
    void killedJobLeavesTheListIntact();

private:
    QString writeList(const QByteArray &bytes) const
    {
        // Every test writes its list to the same path, MailingList/list.txt, and the returned path
        // is what the engine is given.
        return m_folder->writeFile(QStringLiteral("MailingList/list.txt"), bytes);
    }
    clsSendMailX *newEngine(quint16 port, const QString &list);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owns the engine built by newEngine, so cleanup destroys it first.
    std::unique_ptr<clsSendMailX> m_engine;
};

void TestSendFileList::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_clock = std::make_unique<FakeClock>(QDateTime(kToday, QTime(9, 0)));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestSendFileList::cleanup()
{
    m_engine.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
}

clsSendMailX *TestSendFileList::newEngine(quint16 port, const QString &list)
{
    m_engine = localEngine(port, list);
    // [Field:Name] and [City] are filled from the Name and City columns of the record being sent.
    m_engine->setSubject(QStringLiteral("Hi [Field:Name] in [City]"));
    m_engine->setBodyText(QStringLiteral("Dear [Name]"));
    return m_engine.get();
}

void TestSendFileList::sendsFromTheStartAndReportsRefusedLines()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    // The filter spam; catches Eve, and a nonzero CheckRemoveList makes the engine check addresses
    // against Removed.dat.
    savePreferences([](clsPreference &preference) {
        preference.setFilter(QStringLiteral("spam;"));
        preference.setCheckRemoveList(1);
    });
    m_folder->writeFile(QStringLiteral("MailingList/Removed.dat"), "FINN@example.test\r\n");
    const QByteArray list = "[Name],[Email],[City]\r\n"
                            "Zed,zed@example.test,Oslo\r\n"
                            "\r\n"
                            "Yan,yan@example.test,Rome\r\n"
                            "Ann,ann@example.test,Rome\r\n"
                            "No address at all\r\n"
                            "Short@line\r\n"
                            ",Carl Lee <carl@example.test>,Bonn\r\n"
                            "Dora,dora@example,Lima\r\n"
                            "Eve,eve@spam.test,Kiev\r\n"
                            "Finn,finn@example.test,Cork\r\n"
                            "Gus,gus@example.test,Pisa\r\n";
    const QString path = writeList(list);
    clsSendMailX *engine = newEngine(server.port(), path);
    // "3-" starts at the third record. Blank lines do not count, so Zed and Yan are records 1 and
    // 2 and Ann is the first record handled.
    engine->setEmailToSend(QStringLiteral("3-"));
    engine->setSendGroup(2);
    EngineEvents events(*engine);
    engine->SendMail();

    // Prepare carries the size of the list file in bytes, and Connected comes next.
    QCOMPARE(events.lines.mid(0, 2),
             QStringList({QStringLiteral("Prepare %1 1 Please wait while loading mailing list ...")
                              .arg(list.size()),
                          QStringLiteral("Connected 15 10")}));
    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(),
             QStringList({QStringLiteral("ann@example.test"), QStringLiteral("carl@example.test"),
                          QStringLiteral("gus@example.test")}));
    const QList<QJsonObject> saved = server.messages();
    const QJsonObject ann = CaptureServer::messageTo(saved, QStringLiteral("ann@example.test"));
    QCOMPARE(CaptureServer::header(ann, "Subject"), QStringLiteral("Hi Ann in Rome"));
    QCOMPARE(CaptureServer::header(ann, "To"), QStringLiteral("Ann <ann@example.test>"));
    // Without a name in its column, the name comes from the address field.
    const QJsonObject carl = CaptureServer::messageTo(saved, QStringLiteral("carl@example.test"));
    QCOMPARE(CaptureServer::header(carl, "To"), QStringLiteral("Carl Lee <carl@example.test>"));
    // With an empty Name column, [Field:Name] is empty, leaving two spaces in the subject, even
    // though the To header takes Carl Lee from the address field.
    QCOMPARE(CaptureServer::header(carl, "Subject"), QStringLiteral("Hi  in Bonn"));

    // Each refusal reports the position before its batch; the checks that
    // log their own line send no text of their own.
    QCOMPARE(
        events.of(QStringLiteral("Progress Skip")),
        QStringList({
            QStringLiteral("Progress Skip 1 No address at all, Reason: invalid email address 2"),
            QStringLiteral("Progress Skip 2 Short@line, Reason: email field not found 2"),
            QStringLiteral("Progress Skip 3 Dora,dora@example,Lima, Reason: invalid email "
                           "address 6"),
            QStringLiteral("Progress Skip 4  6"),
            QStringLiteral("Progress Skip 5  6"),
        }));
    QCOMPARE(
        logLines(modUtility::LogFile::Skip),
        QStringList({QStringLiteral("eve@spam.test, Reason: email found in filter"),
                     QStringLiteral("finn@example.test, Reason: email found in removed list")}));
    // Ann, Carl and Gus are sent and five records are skipped; Zed and Yan, who lie before the
    // start, count in neither.
    QCOMPARE(engine->AddressesSent(), 3);
    QCOMPARE(engine->AddressesSkip(), 5);

    QStringList trace = logLines(modUtility::LogFile::Error);
    // Only the section and idle markers are kept from the Error log. Each wait is 0 seconds, and
    // each section starts at the count where the previous one ended.
    trace = trace.filter(QRegularExpression(QStringLiteral("^(Section|start Idle|end Idle)")));
    QCOMPARE(trace, QStringList({
                        QStringLiteral("Section start...m_lNumberAddressCount=0"),
                        QStringLiteral("start Idle 0 second"),
                        QStringLiteral("end Idle 0 second"),
                        QStringLiteral("Section end...m_lNumberAddressCount=4"),
                        QStringLiteral("Section start...m_lNumberAddressCount=4"),
                        QStringLiteral("start Idle 0 second"),
                        QStringLiteral("end Idle 0 second"),
                        QStringLiteral("Section end...m_lNumberAddressCount=8"),
                        QStringLiteral("Section start...m_lNumberAddressCount=8"),
                    }));
    // Without a send rule the list stays as it was.
    QCOMPARE(TestDataFolder::readFile(path), list);
    // The job's work file must be gone after a normal finish.
    QVERIFY(!QFileInfo::exists(ListWorkFile::FilePath()));
}

void TestSendFileList::sendsTheRangeOfTheJob_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("connected");
    // The list below holds five records, a to e. The blank line is ignored, and the lone CR
    // between c and d still splits them into two records, so ALL sends five.
    QTest::newRow("all") << QStringLiteral("ALL")
                         << QStringList{"a@x.test", "b@x.test", "c@x.test", "d@x.test", "e@x.test"}
                         << QStringLiteral("Connected 8 5");
    // "2-4" covers positions 2 through 4, both included.
    QTest::newRow("positions 2 to 4")
        << QStringLiteral("2-4") << QStringList{"b@x.test", "c@x.test", "d@x.test"}
        << QStringLiteral("Connected 5 3");
    // A single number n means the first n records, not position n.
    QTest::newRow("the first two") << QStringLiteral("2") << QStringList{"a@x.test", "b@x.test"}
                                   << QStringLiteral("Connected 3 2");
    // "4-" runs from position 4 to the last record.
    QTest::newRow("from 4") << QStringLiteral("4-") << QStringList{"d@x.test", "e@x.test"}
                            << QStringLiteral("Connected 8 5");
}

void TestSendFileList::sendsTheRangeOfTheJob()
{
    QFETCH(QString, range);
    QFETCH(QStringList, sent);
    QFETCH(QString, connected);
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    const QString path = writeList("[Email]\r\na@x.test\r\nb@x.test\r\n\r\nc@x.test\rd@x.test\r\n"
                                   "e@x.test\r\n");
    clsSendMailX *engine = newEngine(server.port(), path);
    engine->setEmailToSend(range);
    engine->setSendGroup(2);
    EngineEvents events(*engine);
    engine->SendMail();
    // The test compares only the Connected event, the normal completion and the addresses
    // received, in order.
    QCOMPARE(events.of(QStringLiteral("Connected")), QStringList{connected});
    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(), sent);
}

void TestSendFileList::endsAListThatCannotBeSent_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QStringList>("ending"); // the events after Prepare; %1 is the path
    QTest::addColumn<QString>("errorLine");

    // Five records with no final line break, so the last record ends at the end of the file.
    const QByteArray five = "[Email]\r\na@x.test\r\nb@x.test\r\nc@x.test\r\nd@x.test\r\ne@x.test";
    // No file is written for this row; the missing file ends with 30014, and no error line is
    // compared.
    QTest::newRow("no file") << QByteArray() << QString() << false
                             << QStringList{"Completed 30014 Mailing list file not found %1"}
                             << QString();
    // A file of only blank lines is reported as empty with 30015, not as missing its e-mail
    // column.
    QTest::newRow("empty lines only")
        << QByteArray("\r\n\r\n") << QString() << false
        << QStringList{"Completed 30015 %1 is empty."} << "GetFileAddressNumber: %1 is empty.";
    QTest::newRow("no e-mail column")
        << QByteArray("[Name],[Mail]\r\nAnn,none\r\n") << QString() << false
        << QStringList{"Completed 30001 Invalid mailling list format: can not find the email "
                       "address field in file: %1"}
        << "GetFileAddressNumber: Invalid mailling list format: can not find the email address "
           "field in file: %1";
    QTest::newRow("send rule without a date column")
        << QByteArray("[Email]\r\nann@x.test\r\n") << QString() << true
        << QStringList{"Completed 30001 Invalid mailling list format: can not find the Date "
                       "field for Rule."}
        << "GetFileAddressNumber: Invalid mailling list format: can not find the Date field for "
           "Rule.";
    QTest::newRow("start 0") << five << QStringLiteral("0-") << false
                             << QStringList{"Completed 30009 Start position or number of email "
                                            "to be sent is invalid - TotalEmails: 5, "
                                            "EmailToSend: 0-"}
                             << "SendFileMailingList: Start position or number of email to be "
                                "sent is invalid - TotalEmails: 5, EmailToSend: 0-";
    // Start 6 with five records connects and then stops with 30009, without an error line.
    QTest::newRow("start beyond the records")
        << five << QStringLiteral("6-") << false
        << QStringList{"Connected 6 5", "Completed 30009 Start position is over the number of "
                                        "emails in the mailing list."}
        << QString();
    // A header with no records still connects and completes with code 0.
    QTest::newRow("a header only")
        << QByteArray("[Email]\r\n") << QString() << false
        << QStringList{"Connected 2 1", "Completed 0 Send mail completed"} << QString();
}

void TestSendFileList::endsAListThatCannotBeSent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, range);
    QFETCH(bool, withRule);
    QFETCH(QStringList, ending);
    QFETCH(QString, errorLine);

    // A null bytes value means the path names a file that is never written.
    const QString path =
        bytes.isNull() ? m_folder->path(QStringLiteral("MailingList/none.txt")) : writeList(bytes);
    // Nothing is sent, so nothing listens.
    clsSendMailX *engine = newEngine(PeerProcess::freePort(), path);
    engine->setEmailToSend(range);
    if (withRule)
        engine->setRule(sendRule(QStringLiteral("3"), {SendRuleActions::SendOnDay}));
    EngineEvents events(*engine);
    engine->SendMail();

    QStringList expected;
    for (const QString &line : std::as_const(ending))
        expected << QString(line).replace(QStringLiteral("%1"), path);
    // Prepare events are dropped with a negative lookahead; the remaining events must equal the
    // expected list exactly and in order.
    QCOMPARE(events.lines.filter(QRegularExpression(QStringLiteral("^(?!Prepare )"))), expected);
    const QStringList errors = logLines(modUtility::LogFile::Error);
    if (!errorLine.isEmpty())
        QCOMPARE(errors, QStringList{QString(errorLine).replace(QStringLiteral("%1"), path)});
    QVERIFY(errors.filter(QStringLiteral("sending...")).isEmpty());
    // A list that could not be sent is left byte for byte as it was written.
    if (!bytes.isNull())
        QCOMPARE(TestDataFolder::readFile(path), bytes);
}

void TestSendFileList::sendRuleMovesAndRemovesWhileTheServerRefusesSome()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    const QString target = m_folder->path(QStringLiteral("MailingList/past.txt"));
    // Sent on the day: a3, reject1, reject2, d3 (the server refuses the
    // rejects). Older: b5, e7. Younger: c1. Refused before the rule: "bad".
    const QList<QByteArray> records = {
        "a3@example.test," + daysAgo(3),      "reject1@example.test," + daysAgo(3),
        "b5@example.test," + daysAgo(5),      "c1@example.test," + daysAgo(1),
        "reject2@example.test," + daysAgo(3), "d3@example.test," + daysAgo(3),
        "bad address," + daysAgo(3),          "e7@example.test," + daysAgo(7),
    };
    QByteArray list = "[Email],[Date]\r\n";
    for (const QByteArray &record : records)
        list += record + "\r\n" + (record.startsWith("d3") ? "\r\n" : "");
    const QString path = writeList(list);

    clsSendMailX *engine = newEngine(server.port(), path);
    // Rule 3 sends the records dated three days back. The older b5 and e7 are moved without being
    // sent, and the younger c1 is skipped and stays.
    engine->setRule(sendRule(
        QStringLiteral("3"),
        {SendRuleActions::SendOnDay, SendRuleActions::RemoveFromList, SendRuleActions::MoveToList},
        target));
    // Records are handled in batches of two.
    engine->setSendGroup(2);
    EngineEvents events(*engine);
    engine->SendMail();

    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    const QStringList accepted = server.receivedBy();
    QCOMPARE(accepted,
             QStringList({QStringLiteral("a3@example.test"), QStringLiteral("d3@example.test")}));
    // reject1 and reject2 are the two recipients the server refuses.
    QCOMPARE(engine->AddressUnSent(), 2);
    // Four skips remain once the two sent and two refused are counted: b5, e7, c1 and the bad
    // address. Only c1 is written to the Skip log, with its reason.
    QCOMPARE(engine->AddressesSkip(), 4);
    QCOMPARE(logLines(modUtility::LogFile::Skip),
             QStringList{QString::fromUtf8(records[3]) + ", Reason: do not match send rules"});

    // The refused recipients stay, and so do the younger record and the one
    // refused before the rule; the empty line inside the range is dropped.
    const QList<QByteArray> kept = linesOf(TestDataFolder::readFile(path));
    // Kept are the header, reject1, c1, reject2 and the bad address, in their original order.
    QCOMPARE(kept,
             QList<QByteArray>({"[Email],[Date]", records[1], records[3], records[4], records[6]}));
    // Every record the rule matched reached the target, sent or not.
    const QList<QByteArray> moved = linesOf(TestDataFolder::readFile(target));
    // Moved are a3, reject1, b5, reject2, d3 and e7, in list order; the two refused records are
    // both kept and moved.
    QCOMPARE(moved, QList<QByteArray>(
                        {records[0], records[1], records[2], records[4], records[5], records[7]}));
    // Nothing is lost: a record that left the list was accepted or moved.
    for (const QByteArray &record : records) {
        const QString address = QString::fromUtf8(record.split(',').first());
        QVERIFY2(kept.contains(record) || moved.contains(record), record.constData());
        // A three-day record that is no longer in the list must have been accepted by the server.
        if (!kept.contains(record) && record.endsWith(daysAgo(3)))
            QVERIFY2(accepted.contains(address), record.constData());
    }
    // The work file must be gone after the rebuild.
    QVERIFY(!QFileInfo::exists(ListWorkFile::FilePath()));
}

void TestSendFileList::removeOnlyRuleRemovesWithoutSending()
{
    // The three records are aged 30, 0 and 10 days.
    const QByteArray list = "[Email],[Date]\r\nold@example.test," + daysAgo(30)
                            + "\r\nnew@example.test," + daysAgo(0) + "\r\nten@example.test,"
                            + daysAgo(10) + "\r\n";
    const QString path = writeList(list);
    // Nothing is sent, so nothing listens.
    clsSendMailX *engine = newEngine(PeerProcess::freePort(), path);
    // With only RemoveFromList, the 10-day rule removes old (30 days) and ten (10 days) and keeps
    // new; nothing is submitted.
    engine->setRule(sendRule(QStringLiteral("10"), {SendRuleActions::RemoveFromList}));
    EngineEvents events(*engine);
    engine->SendMail();

    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QVERIFY(events.of(QStringLiteral("Submit")).isEmpty());
    // All three records count as skipped, because none is sent.
    QCOMPARE(engine->AddressesSkip(), 3);
    QCOMPARE(TestDataFolder::readFile(path),
             "[Email],[Date]\r\nnew@example.test," + daysAgo(0) + "\r\n");
    QCOMPARE(logLines(modUtility::LogFile::Skip),
             QStringList{"new@example.test," + QString::fromUtf8(daysAgo(0))
                         + ", Reason: do not match send rules"});
}

void TestSendFileList::killedJobLeavesTheListIntact()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    // Every record is sent and then removed, and the job dies after the
    // first batch was accepted.
    QByteArray list = "[Email],[Date]\r\n";
    for (int i = 0; i < 40; ++i)
        list += "user" + QByteArray::number(i) + "@example.test," + daysAgo(5) + "\r\n";
    const QString path = writeList(list);

    int ready[2];
    // The pipe lets the child tell the parent once the 12th message has been reported sent.
    QCOMPARE(pipe(ready), 0);
    // The child inherits the test's folder, clock and server port; it runs the job and must never
    // return into the test framework.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(ready[0]);
        clsSendMailX *engine = newEngine(server.port(), path);
        engine->setRule(sendRule(QStringLiteral("5"),
                                 {SendRuleActions::SendOnDay, SendRuleActions::RemoveFromList}));
        engine->setSendGroup(10);
        // After the 12th Sent progress, the child writes one byte and then sleeps in pause() until
        // the parent kills it, so the job stops part-way through the list.
        QObject::connect(engine, &clsSendMailX::Progress, [&](const QString &type, qint32 n) {
            if (type == QLatin1String("Sent") && n == 12) {
                const char sent = 1;
                if (write(ready[1], &sent, 1) == 1)
                    pause();
            }
        });
        engine->SendMail();
        // _exit skips destructors and atexit handlers, so the child cannot run the parent's
        // cleanup or report results; the child only gets here if the signal never came.
        _exit(1);
    }
    // With its own write end closed, the parent's read sees end of file instead of blocking
    // forever if the child ends without writing.
    close(ready[1]);
    char sent = 0;
    // Blocks until the child's byte arrives; got is 0 if the child ended first.
    const ssize_t got = read(ready[0], &sent, 1);
    // SIGKILL gives the engine no chance to tidy up, and waitpid reaps the child before the checks
    // run.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    QCOMPARE(got, ssize_t(1));

    // At least twelve messages had reached the server before the kill.
    QVERIFY(server.messages().size() >= 12);
    // Records were sent under a remove rule, yet the list is byte-identical to what was written.
    QCOMPARE(TestDataFolder::readFile(path), list);
    // Nothing but list.txt is left in the folder, so no work file or partial list survives the
    // kill.
    QCOMPARE(QDir(m_folder->path(QStringLiteral("MailingList"))).entryList(QDir::Files),
             QStringList{QStringLiteral("list.txt")});
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSendFileList)
#include "tst_sendfilelist.moc"
