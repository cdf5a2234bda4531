// The receive session's walk over a scripted mailbox: what it asks the
// server in which order, what it skips, stores and deletes, where a stop
// takes effect, and that every way a session ends gives one ReceiveMailDone.
#include "FileSizeLimit.h"
#include "LogLines.h"
#include "ReceiveFixture.h"
#include "clsRule.h"

#include <QtTest>

namespace {

// Every scripted session begins with a connect as tester to pop.example.test and a stat, and the
// given commands are appended after those two. For example, walk({"quit"}) is three entries long.
QStringList walk(std::initializer_list<const char *> commands)
{
    QStringList list{QStringLiteral("connect pop.example.test tester"), QStringLiteral("stat")};
    for (const char *command : commands)
        list << QString::fromLatin1(command);
    return list;
}

} // namespace

class TestReceiveSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondSessionSkipsWhatTheFirstStored();
    void mailMovedToAnotherFolderIsNotReceivedAgain();
    void msgPerTimeLeavesTheRestForTheNextSession();
    void deletesTheQueuedMessagesAndStopsWhenTheListIsEmpty();
    void headerSessionListsWithoutStoring();
    void emptyServerClosesAfterTheCount();
    void stopTakesEffectAtTheNextCheckpoint_data();
    void stopTakesEffectAtTheNextCheckpoint();
    void everyEndGivesOneReceiveMailDone_data();
    void everyEndGivesOneReceiveMailDone();
    void missingPasswordIsAskedInAShownSession();
    void aSecondSessionOfTheAccountIsRefused();
    void theShownTextsOfASession();
    void aNormalRunKeepsTheNewestOfItsLog();
    void aStoreFailureKeepsTheMessageOnTheServer();
    void aMessageIsDeletedOnlyOnceStoredInTheOrderReceived();
    void anEndMidWayLosesAndRepeatsNothing_data();
    void anEndMidWayLosesAndRepeatsNothing();
    void aMessageTooLargeIsLeftOnTheServer();
    void aSendersOwnMailStatusIsDropped();
    void headerTexts_data();
    void headerTexts();
    void mailDates();
};

void TestReceiveSession::secondSessionSkipsWhatTheFirstStored()
{
    ReceiveFixture f;
    f.addMessages(2);
    QVERIFY(f.run());
    QCOMPARE(f.storedIds(), QStringList({"id1", "id2"}));
    // The first session asks each id and retrieves it, one message at a time, and then quits.
    QCOMPARE(f.client.commands, walk({"uidl 1", "retr 1", "uidl 2", "retr 2", "quit"}));

    f.client.addMessage(QStringLiteral("id3"), ReceiveFixture::message(QStringLiteral("third")));
    f.client.commands.clear();
    f.newSession();
    QVERIFY(f.run());
    // The second session asks all three ids but retrieves only id3, the one not yet stored.
    QCOMPARE(f.client.commands, walk({"uidl 1", "uidl 2", "uidl 3", "retr 3", "quit"}));
    QCOMPARE(f.storedIds(), QStringList({"id1", "id2", "id3"}));
    QCOMPARE(f.view->rows.size(), 1);
    QCOMPARE(f.view->rows.first().subject, QStringLiteral("third"));
    // A retrieved row shows the sender as "Anna()", while a header row at 882 shows "Anna".
    QCOMPARE(f.view->rows.first().from, QStringLiteral("Anna()"));
    QCOMPARE(f.view->rows.first().recipients, QStringLiteral("bob@example.test;carl@example.test"));
    QVERIFY(!f.view->rows.first().date.isEmpty());
    QCOMPARE(f.client.ids().size(), 3); // nothing deleted on the server
}

void TestReceiveSession::mailMovedToAnotherFolderIsNotReceivedAgain()
{
    ReceiveFixture f;
    f.addMessages(1);
    QVERIFY(f.run());
    QCOMPARE(f.store->CreateFolder(QStringLiteral("Kept")), MailStore::Ok);
    QCOMPARE(f.store->MoveMessage(QStringLiteral("Inbox"), QStringLiteral("Kept"),
                                  QStringLiteral("id1")),
             MailStore::Ok);
    f.client.commands.clear();
    f.newSession();
    QVERIFY(f.run());
    // Moved to "Kept", the message is still known by its id, so the session only asks the id and
    // quits.
    QCOMPARE(f.client.commands, walk({"uidl 1", "quit"}));

    // Deleted locally while still on the server: received again.
    QCOMPARE(f.store->DeleteMessage(QStringLiteral("Kept"), QStringLiteral("id1")), MailStore::Ok);
    f.client.commands.clear();
    QVERIFY(f.run());
    QCOMPARE(f.client.commands, walk({"uidl 1", "retr 1", "quit"}));
}

void TestReceiveSession::msgPerTimeLeavesTheRestForTheNextSession()
{
    ReceiveFixture f;
    f.account->MsgPerTime = 5;
    f.addMessages(8);
    QVERIFY(f.run());
    // Five retrieves end the session with a quit, and id 6 is never asked.
    QCOMPARE(f.storedIds().size(), 5);
    QCOMPARE(f.client.commands.last(), QStringLiteral("quit"));
    QCOMPARE(f.client.commands.filter(QStringLiteral("retr")).size(), 5);
    QVERIFY(!f.client.commands.contains(QStringLiteral("uidl 6")));

    f.newSession();
    QVERIFY(f.run());
    QCOMPARE(f.storedIds().size(), 8);
    QCOMPARE(f.storedIds().mid(5), QStringList({"id6", "id7", "id8"}));
}

void TestReceiveSession::deletesTheQueuedMessagesAndStopsWhenTheListIsEmpty()
{
    ReceiveFixture f;
    f.account->MsgPerTime = 1; // a delete session is never cut short
    f.addMessages(9);
    f.session->QueueDelete(QStringLiteral("Key=id2"), QStringLiteral("Anna"));
    f.session->QueueDelete(QStringLiteral("Key=id5"), QStringLiteral("Bert"));
    QVERIFY(f.run(ReceiveSession::DeleteListed));
    // Ids are asked until both queued messages are deleted. After dele 5 the session still asks
    // uidl 6, finds the queue empty and quits.
    QCOMPARE(f.client.commands, walk({"uidl 1", "uidl 2", "dele 2", "uidl 3", "uidl 4", "uidl 5",
                                      "dele 5", "uidl 6", "quit"}));
    QCOMPARE(f.client.ids(), QStringList({"id1", "id3", "id4", "id6", "id7", "id8", "id9"}));
    // The status line names the sender given to QueueDelete for the message being deleted.
    QVERIFY(f.view->shown.contains(
        QStringLiteral("status: Deleting message 'Bert' from the server ...")));
    QVERIFY(f.storedIds().isEmpty());
}

void TestReceiveSession::headerSessionListsWithoutStoring()
{
    ReceiveFixture f;
    f.addMessages(2);
    QVERIFY(f.run(ReceiveSession::HeadersOnly));
    // A header session sends top instead of retr for each id. The rows are newest first, so id2
    // comes first.
    QCOMPARE(f.client.commands, walk({"uidl 1", "top 1", "uidl 2", "top 2", "quit"}));
    QCOMPARE(f.view->rows.size(), 2);
    QCOMPARE(f.view->rows.first().key, QStringLiteral("Key=id2"));
    QCOMPARE(f.view->rows.first().icon, QStringLiteral("Unread"));
    QCOMPARE(f.view->rows.first().from, QStringLiteral("Anna"));
    QVERIFY(f.storedIds().isEmpty());
    QCOMPARE(f.session->ProcessedCount(), 2);

    // Run again in the same window: the rows are there, each add is logged.
    QVERIFY(f.run(ReceiveSession::HeadersOnly));
    QCOMPARE(f.view->rows.size(), 2);
    // In the same window the two rows already listed are not counted again.
    QCOMPARE(f.session->ProcessedCount(), 0);
    QCOMPARE(logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("OnGetMsgHeader_ListItems.Add_Error: "))
                 .size(),
             2);

    // Then the messages themselves.
    QVERIFY(f.run(ReceiveSession::RetrieveNew));
    QCOMPARE(f.storedIds(), QStringList({"id1", "id2"}));
}

void TestReceiveSession::emptyServerClosesAfterTheCount()
{
    ReceiveFixture f;
    QVERIFY(f.run());
    // With no messages on the server, quit follows the stat directly.
    QCOMPARE(f.client.commands, walk({"quit"}));
    QCOMPARE(f.view->panels[0], QStringLiteral("No Message"));
    QVERIFY(f.session->SessionLog().endsWith(QStringLiteral("No Message Received\r\n")));
}

void TestReceiveSession::stopTakesEffectAtTheNextCheckpoint_data()
{
    QTest::addColumn<qint16>("action");
    QTest::addColumn<QString>("pressedAt");
    QTest::addColumn<QString>("lastBeforeQuit");
    QTest::newRow("before the count") << qint16(0) << "connect pop.example.test tester"
                                      << "connect pop.example.test tester";
    QTest::newRow("before the first id") << qint16(0) << "stat"
                                         << "stat";
    QTest::newRow("before a retrieve") << qint16(0) << "uidl 2"
                                       << "uidl 2";
    QTest::newRow("before the next id") << qint16(0) << "retr 1"
                                        << "retr 1";
    QTest::newRow("before a header") << qint16(3) << "uidl 1"
                                     << "uidl 1";
    // A header row has no checkpoint after it: the walk asks the next id.
    QTest::newRow("after a header") << qint16(3) << "top 1"
                                    << "uidl 2";
    QTest::newRow("before a delete") << qint16(1) << "uidl 2"
                                     << "uidl 2";
    QTest::newRow("after a delete") << qint16(1) << "dele 2"
                                    << "dele 2";
}

// Ids 2 and 3 are queued in every row so that the delete rows have work to do. Stop is pressed
// when the scripted client sees pressedAt. For example, in "before a retrieve" Stop is pressed at
// uidl 2, retr 2 is never sent, and uidl 2 is the last command before quit.
void TestReceiveSession::stopTakesEffectAtTheNextCheckpoint()
{
    QFETCH(qint16, action);
    QFETCH(QString, pressedAt);
    QFETCH(QString, lastBeforeQuit);
    ReceiveFixture f;
    f.addMessages(3);
    f.session->QueueDelete(QStringLiteral("Key=id2"), QString());
    f.session->QueueDelete(QStringLiteral("Key=id3"), QString());
    f.client.onCommand = [&](const QString &command) {
        if (command == pressedAt)
            f.session->m_frmMailBox_StopProcess();
    };
    QVERIFY(f.run(action));
    QCOMPARE(f.client.commands.last(), QStringLiteral("quit"));
    QCOMPARE(f.client.commands.at(f.client.commands.size() - 2), lastBeforeQuit);
}

void TestReceiveSession::everyEndGivesOneReceiveMailDone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("wrong password") << "password";
    QTest::newRow("dropped link") << "drop";
    QTest::newRow("refused retrieve") << "refuse";
    QTest::newRow("no password, scheduled") << "credentials";
    QTest::newRow("port is no number") << "port";
    QTest::newRow("TLS cannot start, scheduled") << "tls";
}

void TestReceiveSession::everyEndGivesOneReceiveMailDone()
{
    QFETCH(QString, how);
    ReceiveFixture f;
    f.addMessages(3);
    if (how == "password")
        f.account->POPPassword = QStringLiteral("wrong");
    else if (how == "drop")
        f.client.drop = QStringLiteral("retr 2");
    else if (how == "refuse")
        f.client.refuse = QStringLiteral("retr 1");
    else if (how == "credentials")
        f.account->POPPassword.clear();
    else if (how == "port")
        f.account->POPPort = QStringLiteral("11x");
    else if (how == "tls")
        f.account->ExtraString1 = QStringLiteral("ssl"), f.client.sslResult = 1;
    // Only the credentials and TLS rows run as scheduled sessions.
    f.session->setSchedule(how == "credentials" || how == "tls");
    QVERIFY(f.run());
    // However the session ended, the toolbar's last state is false, the main status is empty and
    // no main picture is left.
    QCOMPARE(f.view->toolbar.last(), false);
    QVERIFY(f.view->mainStatus.isEmpty());
    QVERIFY(!f.view->mainPicture);
    if (how == "drop")
        QCOMPARE(f.storedIds(), QStringList({"id1"}));
    if (how == "credentials" || how == "port" || how == "tls") {
        // These three rows end before any connect or log-on prompt.
        QVERIFY(f.client.commands.filter(QStringLiteral("connect")).isEmpty());
        QVERIFY(f.view->shown.filter(QStringLiteral("logon")).isEmpty());
    }
    // The account is free again for the next session.
    f.client.drop.clear();
    f.client.refuse.clear();
    f.account->POPPassword = QStringLiteral("secret");
    f.account->POPPort = QStringLiteral("110");
    f.client.sslResult = 0;
    // With the faults undone, the same session stores all three messages, so the failed run left
    // the account free.
    QVERIFY(f.run());
    QCOMPARE(f.storedIds().size(), 3);
}

void TestReceiveSession::missingPasswordIsAskedInAShownSession()
{
    ReceiveFixture f;
    f.account->POPPassword.clear();
    QVERIFY(f.run());
    // Nothing was typed at the log-on prompt, so the session ends without sending a single
    // command.
    QCOMPARE(f.view->shown, QStringList({"logon pop.example.test"}));
    QVERIFY(f.client.commands.isEmpty());

    f.view->typedUser = QStringLiteral("tester");
    f.view->typedPassword = QStringLiteral("secret");
    f.addMessages(1);
    // With a user and password typed in, the same kind of run connects and stores the message.
    QVERIFY(f.run());
    QCOMPARE(f.storedIds(), QStringList({"id1"}));
    QCOMPARE(f.account->POPPassword, QStringLiteral("secret")); // in memory only
}

void TestReceiveSession::aSecondSessionOfTheAccountIsRefused()
{
    ReceiveFixture f;
    f.addMessages(2);
    FakeReceiveClient otherClient;
    RecordingReceiveView otherView;
    ReceiveSession other(otherClient, otherView, f.host);
    other.setAccount(f.account);
    other.setMailStore(f.store);
    other.setDoneDelay(0);
    f.session->setAction(ReceiveSession::RetrieveNew);
    f.session->StartTask();
    // The other session shares the account, the store and the host, and it is started while the
    // first is busy. It is refused once, is not busy afterwards and sends nothing.
    other.StartTask();
    QCOMPARE(otherView.refusals.size(), 1);
    QVERIFY(!other.Busy());
    QVERIFY(QTest::qWaitFor([&] { return !f.session->Busy(); }, 10000));
    QCOMPARE(f.storedIds(), QStringList({"id1", "id2"}));
    QCOMPARE(f.client.commands.filter(QStringLiteral("connect")).size(), 1);
    QVERIFY(otherClient.commands.isEmpty());
}

void TestReceiveSession::theShownTextsOfASession()
{
    ReceiveFixture f;
    f.addMessages(1);
    QVERIFY(f.run());
    // The full sequence of texts shown for a single message, from opening the progress display to
    // closing it.
    QCOMPARE(
        f.view->shown,
        QStringList({"progress open", "connect: Connecting to 'pop.example.test'",
                     "status: Please wait while connecting to your mail server ...",
                     "status: Connected to the mail server sucessfully ", "total 1",
                     "connect: Retrieving new message on 'pop.example.test'",
                     "status: Total 1 messages in mail server", "progress 1", "progress close"}));
    QCOMPARE(f.view->panels[0], QStringLiteral("1 Message(s)"));
    QCOMPARE(f.view->toolbar, QList<bool>({true, false}));
    const QStringList log = f.session->SessionLog().split(QStringLiteral("\r\n"));
    QVERIFY(log.at(0).startsWith(QStringLiteral("connect to server: pop.example.test ")));
    QCOMPARE(log.at(1), QStringLiteral("Connected to the mail server sucessfully "));
    QCOMPARE(log.at(2), QStringLiteral("OnReceived message: message 1"));
    // The session log ends with a line of 60 dashes followed by CRLF.
    QVERIFY(f.session->SessionLog().endsWith(QString(60, u'-') + QStringLiteral("\r\n")));
}

void TestReceiveSession::aNormalRunKeepsTheNewestOfItsLog()
{
    // Each message logs its subject twice: five of these make 3.5 million
    // characters of log.
    const QString filler(350000, u'x');
    // The same five messages are received once as a normal run and once as a test run.
    for (const bool testRun : {false, true}) {
        ReceiveFixture f;
        for (int i = 1; i <= 5; ++i)
            f.client.addMessage(
                QStringLiteral("id%1").arg(i),
                ReceiveFixture::message(QStringLiteral("message %1 ").arg(i) + filler));
        f.session->setTestRule(testRun);
        QVERIFY(f.run());
        QCOMPARE(f.storedIds().size(), 5);
        const QString log = f.session->SessionLog();
        QVERIFY(log.contains(QStringLiteral("OnReceived message: message 5 ")));
        if (testRun) {
            // The report keeps every line.
            QVERIFY(log.contains(QStringLiteral("OnReceived message: message 1 ")));
            QVERIFY(log.size() > 3500000);
        } else {
            QVERIFY(!log.contains(QStringLiteral("OnReceived message: message 1 ")));
            // A normal run keeps at most 2 × 2^20 = 2,097,152 characters of the newest log, so the
            // 3.5 million characters lose message 1's lines.
            QVERIFY2(log.size() <= 2 * (1 << 20), qPrintable(QString::number(log.size())));
            // Cut back at a line's start, not inside a subject.
            QVERIFY(!log.startsWith(u'x'));
        }
        QVERIFY(log.endsWith(QString(60, u'-') + QStringLiteral("\r\n")));
    }
}

void TestReceiveSession::aStoreFailureKeepsTheMessageOnTheServer()
{
    ReceiveFixture f;
    // Undeliverable messages are to be deleted, and the bounce below is one of them, with an
    // 8192-byte body.
    f.session->Preference().setDeleteUndeliverableMsg(1);
    QCOMPARE(f.store->CreateFolder(QStringLiteral("Inbox")), MailStore::Ok);
    const QByteArray bounce = "From: Mail Delivery Subsystem <mailer-daemon@example.test>\r\n"
                              "Subject: Undeliverable: offer\r\n\r\n"
                              + QByteArray(8192, 'x') + "\r\n";
    f.client.addMessage(QStringLiteral("b1"), bounce);
    {
        // The limit holds only for this block, and a file larger than 4096 bytes cannot be stored
        // while it does.
        FileSizeLimit limit(4096);
        QVERIFY(f.run());
    }
    // The message is retrieved, but since it was not stored no dele is sent, and the error is
    // logged.
    QCOMPARE(f.client.commands, walk({"uidl 1", "retr 1", "quit"}));
    QCOMPARE(f.client.ids(), QStringList({"b1"}));
    QVERIFY(f.storedIds().isEmpty());
    QVERIFY(!logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("m_oPop3_OnRetrieved_Error: "))
                 .isEmpty());

    // Without the limit the same message is stored, then deleted.
    f.client.commands.clear();
    QVERIFY(f.run());
    QCOMPARE(f.client.commands, walk({"uidl 1", "retr 1", "dele 1", "quit"}));
    QVERIFY(f.client.ids().isEmpty());
    QCOMPARE(f.storedIds(), QStringList({"b1"}));
}

void TestReceiveSession::aMessageIsDeletedOnlyOnceStoredInTheOrderReceived()
{
    // Every third message is deleted by a rule; the others stay.
    ReceiveFixture f;
    constexpr int kCount = 30;
    QStringList expected;
    QStringList kept;
    QStringList walked;
    // expected lists every id, kept lists ids that are not multiples of 3, and walked is uidl and
    // retr for each message plus dele for every third. For example, i = 3 adds "uidl 3", "retr 3"
    // and "dele 3".
    for (int i = 1; i <= kCount; ++i) {
        const bool gone = i % 3 == 0;
        const QString id = QStringLiteral("id%1").arg(i);
        f.client.addMessage(id, ReceiveFixture::message(
                                    QStringLiteral("%1 %2").arg(gone ? "drop" : "keep").arg(i)));
        expected << id;
        if (!gone)
            kept << id;
        walked << QStringLiteral("uidl %1").arg(i) << QStringLiteral("retr %1").arg(i);
        if (gone)
            walked << QStringLiteral("dele %1").arg(i);
    }
    walked << QStringLiteral("quit");
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("drop");
    rule->Condition = QStringLiteral("(Contains(<SUBJECT>,\"drop\"))");
    rule->Action = QStringLiteral("Delete(|#|)");
    f.account->Rules->append(rule);

    // When a delete is asked for, the message is stored and listed, with
    // every message before it, and its treatment says it is to go.
    QStringList faults;
    // Each dele is checked at the moment it is sent. The stored ids must be exactly the first n,
    // the message file must exist, the treatment must be Done with deleteOnServer set, and there
    // must be n rows.
    f.client.onCommand = [&](const QString &command) {
        if (!command.startsWith(QStringLiteral("dele ")))
            return;
        // "dele 12".mid(5) is "12".
        const int n = command.mid(5).toInt();
        const QString id = QStringLiteral("id%1").arg(n);
        const std::optional<MailStoreTreatment> treated = f.store->Treatment(id);
        if (f.storedIds() != expected.mid(0, n))
            faults << command + QStringLiteral(": stored ") + f.storedIds().join(u',');
        if (f.store->MessagePath(QStringLiteral("Inbox"), id).isEmpty())
            faults << command + QStringLiteral(": no message file");
        if (!treated || treated->state != MailStoreTreatment::Done || !treated->deleteOnServer)
            faults << command + QStringLiteral(": treatment not recorded");
        if (f.view->rows.size() != n)
            faults << command + QStringLiteral(": %1 rows").arg(f.view->rows.size());
    };
    QVERIFY(f.run());
    QCOMPARE(faults, QStringList());
    QCOMPARE(f.client.commands, walk({}) + walked);
    QCOMPARE(f.storedIds(), expected);
    QCOMPARE(f.client.ids(), kept);
    // The rows in the order stored, the newest first.
    QStringList rows;
    // mid(4) drops "Key=", and prepending reverses the newest-first rows.
    for (const ReceivedRow &row : std::as_const(f.view->rows))
        rows.prepend(row.key.mid(4));
    QCOMPARE(rows, expected);
}

void TestReceiveSession::anEndMidWayLosesAndRepeatsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("at");
    QTest::newRow("stopped while a message is stored") << "stop"
                                                       << "retr 5";
    QTest::newRow("link lost at a delete") << "drop"
                                           << "dele 3";
    QTest::newRow("link lost at a retrieve") << "drop"
                                             << "retr 5";
}

void TestReceiveSession::anEndMidWayLosesAndRepeatsNothing()
{
    QFETCH(QString, how);
    QFETCH(QString, at);
    // Messages 3 and 6 are deleted by a rule; the session ends part of the
    // way, and a second one takes up the rest.
    ReceiveFixture f;
    QStringList all;
    for (int i = 1; i <= 6; ++i) {
        const QString subject = QStringLiteral("%1 %2").arg(i % 3 == 0 ? "drop" : "keep").arg(i);
        f.client.addMessage(QStringLiteral("id%1").arg(i), ReceiveFixture::message(subject));
        all << QStringLiteral("id%1").arg(i);
    }
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("drop");
    rule->Condition = QStringLiteral("(Contains(<SUBJECT>,\"drop\"))");
    rule->Action = QStringLiteral("Delete(|#|)");
    f.account->Rules->append(rule);
    // The link is dropped at the given command, or Stop is pressed when that command is sent.
    if (how == "drop")
        f.client.drop = at;
    else
        f.client.onCommand = [&](const QString &command) {
            if (command == at)
                f.session->m_frmMailBox_StopProcess();
        };
    QVERIFY(f.run());
    // The first session ends before all six messages are stored.
    QVERIFY(f.store->MessageCount(QStringLiteral("Inbox")) < 6);

    // The hooks are cleared so the second session runs to its end.
    f.client.drop.clear();
    f.client.onCommand = {};
    f.newSession();
    QVERIFY(f.run());
    QCOMPARE(f.storedIds(), all);
    // Everything is stored once, and only the rule's messages, 3 and 6, are gone from the server.
    QCOMPARE(f.client.ids(), (QStringList{"id1", "id2", "id4", "id5"}));
}

void TestReceiveSession::aMessageTooLargeIsLeftOnTheServer()
{
    ReceiveFixture f;
    f.addMessages(3);
    // Message 2 is retrieved and then refused as too large. Nothing is deleted, and the one error
    // is shown.
    f.client.tooLarge.insert(2);
    QVERIFY(f.run());
    QCOMPARE(f.client.commands,
             walk({"uidl 1", "retr 1", "uidl 2", "retr 2", "uidl 3", "retr 3", "quit"}));
    QCOMPARE(f.storedIds(), QStringList({"id1", "id3"}));
    QCOMPARE(f.client.ids().size(), 3);
    QCOMPARE(f.view->errors, QStringList({"9 too large"}));
    // Only the two stored messages are counted.
    QCOMPARE(f.session->ProcessedCount(), 2);
}

void TestReceiveSession::aSendersOwnMailStatusIsDropped()
{
    ReceiveFixture f;
    // The sender's X-Mail-Status header is not kept. The row stays Unread, the stored copy lacks
    // the header, and the message is not deleted on the server.
    f.client.addMessage(QStringLiteral("s1"),
                        ReceiveFixture::message(QStringLiteral("hi"), "X-Mail-Status: Delete\r\n"));
    QVERIFY(f.run());
    QCOMPARE(f.view->rows.first().icon, QStringLiteral("Unread"));
    QVERIFY(!f.store->ReadMessage(QStringLiteral("Inbox"), QStringLiteral("s1"))
                 ->contains("X-Mail-Status"));
    QCOMPARE(f.client.ids(), QStringList({"s1"}));
}

void TestReceiveSession::headerTexts_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("encoded word") << "=?utf-8?Q?caf=C3=A9?= menu"
                                  << QStringLiteral("caf\u00e9 menu");
    QTest::newRow("plain") << "plain text"
                           << "plain text";
    // A "?=" end marker without an encoded word's start leaves the text unchanged.
    QTest::newRow("end marker only") << "a ?= b"
                                     << "a ?= b";
}

void TestReceiveSession::headerTexts()
{
    QFETCH(QString, header);
    QFETCH(QString, decoded);
    QCOMPARE(ReceivedMailValues::DecodeIfEncoded(header), decoded);
}

void TestReceiveSession::mailDates()
{
    // A mail date gives a non-empty text, while text with no date in it and an empty string give
    // an empty one.
    QVERIFY(!ReceivedMailValues::ConvertMailDate(QStringLiteral("Sun, 13 Dec 2026 10:00:00 +0000"))
                 .isEmpty());
    QCOMPARE(ReceivedMailValues::ConvertMailDate(QStringLiteral("no date here")), QString());
    QCOMPARE(ReceivedMailValues::ConvertMailDate(QString()), QString());
}

QTEST_GUILESS_MAIN(TestReceiveSession)
#include "tst_receivesession.moc"
