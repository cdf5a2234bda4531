// Receive sessions through the real POP3 client against a server the test
// plays on 127.0.0.1, broken or hostile: a message count no mailbox holds,
// ids longer than a file name, one id for several messages, a link dropped
// before the deletions were made, and a session killed in a second process
// in the middle of a message's rules or right after storing it.
#include "AppPaths.h"
#include "ChildRole.h"
#include "ListSubscriptions.h"
#include "LogLines.h"
#include "Pop3TestServer.h"
#include "ReceiveClient.h"
#include "ReceiveFixture.h"
#include "clsRule.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstdlib>

namespace {

constexpr int kKilled = 9;
const QString kInbox = QStringLiteral("Inbox");

QByteArray message(const QString &subject)
{
    return ReceiveFixture::message(subject);
}

// Anna's messages whose subject says so are added to the list and deleted
// on the server.
void addDeleteRule(clsAccount &account, const QString &list)
{
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("list and delete");
    rule->Condition = QStringLiteral("(Contains(<SUBJECT>,\"delete me\"))");
    rule->Action =
        QStringLiteral("AddMailingList(%1|#|)\r\nDelete(|#|)").arg(QDir::toNativeSeparators(list));
    account.Rules->append(rule);
}

void pointAt(clsAccount &account, quint16 port)
{
    account.POPServer = QStringLiteral("127.0.0.1");
    account.POPPort = QString::number(port);
    account.Timeout = QStringLiteral("30");
}

// The list additions of the rules, made as the receive window makes them,
// counted.
class ListHost : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &list, const QString &text, bool unlessListed) override
    {
        ListSubscriptions::SubscribeToList(list, text, unlessListed);
        ++added;
    }
    void RemoveAddress(const QString &, const QString &) override {}
    void SubscribeToDB(const QString &, const QString &, qint16, bool) override {}

    int added = 0;
};

// A session in a second process, ended as a kill ends it: inside a rule's
// list edit, or once the message is stored (before its deletion).
class DyingHost final : public ListHost
{
public:
    explicit DyingHost(bool inRule)
        : m_inRule(inRule)
    {}
    void SubscribeToList(const QString &list, const QString &text, bool unlessListed) override
    {
        ListHost::SubscribeToList(list, text, unlessListed);
        if (m_inRule)
            std::_Exit(kKilled);
    }

private:
    bool m_inRule;
};

class DyingView final : public ReceiveView
{
public:
    bool AddRow(const ReceivedRow &) override { std::_Exit(kKilled); }
};

// Arguments: base folder, server port, "rule" or "stored", list file.
int receiveUntilKilled(const QStringList &arguments)
{
    AppPaths::setBaseFolder(arguments.at(0));
    auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("Sales");
    account->POPUserName = QStringLiteral("tester");
    account->POPPassword = QStringLiteral("secret");
    pointAt(*account, arguments.at(1).toUShort());
    addDeleteRule(*account, arguments.at(3));
    auto store = QSharedPointer<MailStore>::create();
    store->Open(AppPaths::inProgramFolder(QStringLiteral("MailBox/Sales")),
                &ReceivedMailValues::SummarizeMessage);
    Pop3ReceiveClient client;
    DyingView view;
    DyingHost host(arguments.at(2) == QLatin1String("rule"));
    ReceiveSession session(client, view, host);
    session.setAccount(account);
    session.setMailStore(store);
    session.setSchedule(true);
    session.setDoneDelay(0);
    QEventLoop loop;
    QObject::connect(&session, &ReceiveSession::ReceiveMailDone, &loop, &QEventLoop::quit);
    session.StartTask();
    loop.exec();
    return 0; // never killed: the test sees it
}

const ChildRole::Roles ChildRoles = {{QStringLiteral("receive-until-killed"), receiveUntilKilled}};

// The fixture's account and store, received through the real client.
struct HostileFixture
{
    HostileFixture()
    {
        pointAt(*f.account, server.port());
        newSession();
    }

    void newSession()
    {
        session = std::make_unique<ReceiveSession>(client, *f.view, host);
        session->setAccount(f.account);
        session->setMailStore(f.store);
        session->setMailBoxPath(f.folder.path(QStringLiteral("MailBox/Sales")));
        session->setRemovedFile(f.folder.path(QStringLiteral("MailingList/Removed.dat")));
        session->setDoneDelay(0);
    }

    // One session to its one ReceiveMailDone, the server's commands heard
    // afresh.
    bool run(qint16 action = ReceiveSession::RetrieveNew)
    {
        server.clearCommands();
        QSignalSpy done(session.get(), &ReceiveSession::ReceiveMailDone);
        session->setAction(action);
        session->StartTask();
        if (!QTest::qWaitFor([&] { return done.size() > 0; }, 60000))
            return false;
        QTest::qWait(50);
        return done.size() == 1 && !session->Busy();
    }

    QStringList heard(const QString &verb) const
    {
        return server.commands().filter(QRegularExpression(u'^' + verb + QStringLiteral("( |$)")));
    }

    ReceiveFixture f;
    Pop3TestServer server;
    Pop3ReceiveClient client;
    ListHost host;
    std::unique_ptr<ReceiveSession> session;
};

} // namespace

class TestReceiveHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMessageCountIsNotTrusted_data();
    void aMessageCountIsNotTrusted();
    void deletionsCutOffAreMadeByTheNextSession();
    void idsLongerThanAFileNameAreStoredOnce();
    void messagesSharingAnIdAreEachStoredOnce();
    void aMessageLeftAloneUnderASharedIdIsKnownByItsHeader();
    void aRefusedHeaderLeavesTheSessionGoing();
    void aMessageLeftAloneUnderASharedIdIsStillDeleted_data();
    void aMessageLeftAloneUnderASharedIdIsStillDeleted();
    void aKilledSessionNeitherRepeatsNorForgets_data();
    void aKilledSessionNeitherRepeatsNorForgets();
};

void TestReceiveHostile::aMessageCountIsNotTrusted_data()
{
    QTest::addColumn<qint64>("count");
    QTest::newRow("two thousand million") << qint64(2000000000);
    QTest::newRow("the largest number") << qint64(2147483647);
}

void TestReceiveHostile::aMessageCountIsNotTrusted()
{
    QFETCH(qint64, count);
    HostileFixture h;
    QVERIFY(h.server.port());
    h.server.addMessage("a1", message(QStringLiteral("one")));
    h.server.addMessage("a2", message(QStringLiteral("two")));
    h.server.setStatCount(count);
    QVERIFY(h.run());
    QCOMPARE(h.f.storedIds(), QStringList({"a1", "a2"}));
    QCOMPARE(h.f.view->shown.filter(QStringLiteral("total")),
             QStringList({QStringLiteral("total %1").arg(count)}));
    // The third message the count promised is asked for and refused: the
    // session ends there with the error shown.
    QCOMPARE(h.heard(QStringLiteral("UIDL")), QStringList({"UIDL", "UIDL 3"}));
    QCOMPARE(h.f.view->errors.size(), 1);
    QVERIFY2(h.f.view->errors.first().contains(QLatin1String("UIDL")),
             qPrintable(h.f.view->errors.first()));
}

void TestReceiveHostile::deletionsCutOffAreMadeByTheNextSession()
{
    HostileFixture h;
    const QString list = h.f.folder.writeFile(QStringLiteral("MailingList/news.txt"), {});
    addDeleteRule(*h.f.account, list);
    h.server.addMessage("d1", message(QStringLiteral("delete me 1")));
    h.server.addMessage("k2", message(QStringLiteral("keep me")));
    h.server.addMessage("d3", message(QStringLiteral("delete me 3")));
    // The link is lost at the QUIT that would have made the deletions.
    h.server.setDropAt("QUIT");
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 1", "DELE 3"}));
    QCOMPARE(h.server.uids(), QList<QByteArray>({"d1", "k2", "d3"}));
    QCOMPARE(h.f.storedIds(), QStringList({"d1", "k2", "d3"}));
    QCOMPARE(h.host.added, 2);

    // The next session deletes them without retrieving them or running the
    // rules again; the message kept stays.
    h.server.setDropAt({});
    h.newSession();
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 1", "DELE 3"}));
    QCOMPARE(h.server.uids(), QList<QByteArray>({"k2"}));
    QCOMPARE(h.host.added, 2);
    QCOMPARE(TestDataFolder::readFile(list).count("anna@example.test"), 2);

    // Once a session finds them gone, nothing of them is kept.
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("DELE")).isEmpty());
    for (const QString &id : QStringList({"d1", "k2", "d3"}))
        QVERIFY2(!h.f.store->Treatment(id), qPrintable(id));
    QCOMPARE(h.f.storedIds(), QStringList({"d1", "k2", "d3"}));
}

void TestReceiveHostile::idsLongerThanAFileNameAreStoredOnce()
{
    HostileFixture h;
    // Every capital letter takes three characters in a plain file name.
    const QByteArray capitals = QByteArray("ABCDEFGHIJ").repeated(10);
    const QByteArray veryLong = QByteArray("Xy0-").repeated(1000);
    h.server.addMessage(capitals, message(QStringLiteral("capitals")));
    h.server.addMessage(veryLong, message(QStringLiteral("very long")));
    QVERIFY(h.run());
    QCOMPARE(h.f.storedIds(),
             QStringList({QString::fromLatin1(capitals), QString::fromLatin1(veryLong)}));
    for (const QString &id : h.f.storedIds()) {
        const QString path = h.f.store->MessagePath(kInbox, id);
        QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 255);
        QVERIFY(h.f.store->ReadMessage(kInbox, id)->contains("Subject: "));
    }
    QVERIFY(h.f.view->errors.isEmpty());

    h.newSession();
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    QCOMPARE(h.f.storedIds().size(), 2);
}

void TestReceiveHostile::messagesSharingAnIdAreEachStoredOnce()
{
    HostileFixture h;
    // Alone on the server at first, it is stored under the id alone.
    h.server.addMessage("same", message(QStringLiteral("first")));
    QVERIFY(h.run());
    QCOMPARE(h.f.storedIds(), QStringList({"same"}));
    // Once others share its id, it is still known as stored.
    h.server.addMessage("same", message(QStringLiteral("second")));
    h.server.addMessage("other", message(QStringLiteral("other")));
    h.server.addMessage("same", message(QStringLiteral("third")));
    h.newSession();
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("RETR")), QStringList({"RETR 2", "RETR 3", "RETR 4"}));
    QCOMPARE(h.f.storedIds().size(), 4);
    QStringList subjects;
    for (const MailStoreEntry &entry : h.f.store->Entries(kInbox))
        subjects << entry.subject;
    QCOMPARE(subjects, QStringList({"first", "second", "other", "third"}));

    // Neither again, nor when the first of them is gone and the others
    // move up a number: deleted by the mailbox's Delete of its row, which
    // is queued under the id it was stored by.
    h.newSession();
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    h.session->QueueDelete(QStringLiteral("Key=same"), QStringLiteral("Anna"));
    QVERIFY(h.run(ReceiveSession::DeleteListed));
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 1"}));
    QCOMPARE(h.server.uids(), QList<QByteArray>({"same", "other", "same"}));
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    QCOMPARE(h.f.storedIds().size(), 4);
}

void TestReceiveHostile::aMessageLeftAloneUnderASharedIdIsKnownByItsHeader()
{
    HostileFixture h;
    const QString list = h.f.folder.writeFile(QStringLiteral("MailingList/news.txt"), {});
    addDeleteRule(*h.f.account, list);
    // Two messages under one id are stored told apart.
    h.server.addMessage("other", message(QStringLiteral("other")));
    h.server.addMessage("twin", message(QStringLiteral("first twin")));
    h.server.addMessage("twin", message(QStringLiteral("second twin")));
    QVERIFY(h.run());
    QCOMPARE(h.f.storedIds().size(), 3);
    QVERIFY(h.f.storedIds().at(1).startsWith(QStringLiteral("twin h:")));
    // Another program deletes the first: the second is listed alone under
    // the id. Its header, asked for it alone, says it is stored: it is not
    // retrieved, treated or stored again.
    h.server.removeMessageAt(1);
    for (int session = 0; session < 2; ++session) {
        h.newSession();
        h.f.view->rows.clear();
        QVERIFY(h.run());
        QCOMPARE(h.heard(QStringLiteral("TOP")), QStringList({"TOP 2 0"}));
        QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
        QCOMPARE(h.f.storedIds().size(), 3);
        QVERIFY(h.f.view->rows.isEmpty());
    }
    // Nor is it listed by a header session.
    h.newSession();
    QVERIFY(h.run(ReceiveSession::HeadersOnly));
    QCOMPARE(h.heard(QStringLiteral("TOP")), QStringList({"TOP 2 0"}));
    QVERIFY(h.f.view->rows.isEmpty());
    // The mailbox's Delete of its row deletes it on the server.
    h.newSession();
    h.session->QueueDelete(QStringLiteral("Key=") + h.f.storedIds().at(2), QStringLiteral("Anna"));
    QVERIFY(h.run(ReceiveSession::DeleteListed));
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 2"}));
    QCOMPARE(h.server.uids(), QList<QByteArray>({"other"}));

    // A new message under the id, with a header of its own, is received.
    h.server.addMessage("twin", message(QStringLiteral("third twin")));
    h.newSession();
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("RETR")), QStringList({"RETR 2"}));
    QCOMPARE(h.f.storedIds().size(), 4);
    QCOMPARE(h.f.storedIds().last(), QStringLiteral("twin"));
    // Ids no stored message shares cost no header.
    h.newSession();
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("TOP")).isEmpty());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    QCOMPARE(h.host.added, 0);
}

void TestReceiveHostile::aRefusedHeaderLeavesTheSessionGoing()
{
    HostileFixture h;
    h.server.addMessage("twin", message(QStringLiteral("first twin")));
    h.server.addMessage("twin", message(QStringLiteral("second twin")));
    QVERIFY(h.run());
    QCOMPARE(h.f.storedIds().size(), 2);
    // One is deleted by another program, and the server gives no headers
    // any more: the one listed alone cannot be known by its header. It is
    // received as any new message would be, and so are the messages after it.
    h.server.removeMessageAt(0);
    h.server.addMessage("later", message(QStringLiteral("later")));
    h.server.setRefused("TOP");
    h.newSession();
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("TOP")), QStringList({"TOP 1 0"}));
    QCOMPARE(h.heard(QStringLiteral("RETR")), QStringList({"RETR 1", "RETR 2"}));
    QCOMPARE(h.heard(QStringLiteral("QUIT")).size(), 1);
    QVERIFY2(h.f.view->errors.isEmpty(), qPrintable(h.f.view->errors.join(u'\n')));
    QCOMPARE(h.f.storedIds().mid(2), QStringList({"twin", "later"}));
    // Stored under the id alone now, it costs the next session nothing.
    h.newSession();
    QVERIFY(h.run());
    QVERIFY(h.heard(QStringLiteral("TOP")).isEmpty());
    QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
    QCOMPARE(h.f.storedIds().size(), 4);
}

void TestReceiveHostile::aMessageLeftAloneUnderASharedIdIsStillDeleted_data()
{
    // Its stored copy deleted in the mailbox: only its treatment knows it.
    QTest::addColumn<bool>("deletedHere");
    QTest::newRow("stored") << false;
    QTest::newRow("deleted in the mailbox") << true;
}

void TestReceiveHostile::aMessageLeftAloneUnderASharedIdIsStillDeleted()
{
    QFETCH(bool, deletedHere);
    HostileFixture h;
    const QString list = h.f.folder.writeFile(QStringLiteral("MailingList/news.txt"), {});
    addDeleteRule(*h.f.account, list);
    // Two messages under one id, the second to be deleted by its rule; the
    // link is lost at the QUIT that would have made the deletion.
    h.server.addMessage("twin", message(QStringLiteral("keep me")));
    h.server.addMessage("twin", message(QStringLiteral("delete me")));
    h.server.setDropAt("QUIT");
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 2"}));
    QCOMPARE(h.f.storedIds().size(), 2);
    QCOMPARE(h.host.added, 1);
    if (deletedHere)
        QCOMPARE(h.f.store->DeleteMessage(kInbox, h.f.storedIds().at(1)), MailStore::Ok);
    // Another program deletes the first: the one to be deleted is listed
    // alone under the id. Its deletion is made without its rules run again.
    h.server.setDropAt({});
    h.server.removeMessageAt(0);
    h.newSession();
    QVERIFY(h.run());
    QCOMPARE(h.heard(QStringLiteral("TOP")), QStringList({"TOP 1 0"}));
    // Received again when deleted here, as any such message is.
    QCOMPARE(h.heard(QStringLiteral("RETR")),
             deletedHere ? QStringList({"RETR 1"}) : QStringList());
    QCOMPARE(h.heard(QStringLiteral("DELE")), QStringList({"DELE 1"}));
    QVERIFY(h.server.uids().isEmpty());
    QCOMPARE(h.host.added, 1);
    QCOMPARE(TestDataFolder::readFile(list).count("anna@example.test"), 1);
    QCOMPARE(h.f.storedIds().size(), 2);
}

void TestReceiveHostile::aKilledSessionNeitherRepeatsNorForgets_data()
{
    QTest::addColumn<QString>("killed");
    QTest::newRow("inside a rule") << "rule";
    QTest::newRow("once stored") << "stored";
}

void TestReceiveHostile::aKilledSessionNeitherRepeatsNorForgets()
{
    QFETCH(QString, killed);
    HostileFixture h;
    const QString list = h.f.folder.writeFile(QStringLiteral("MailingList/news.txt"), {});
    h.server.addMessage("m1", message(QStringLiteral("delete me")));
    QProcess child;
    ChildRole::start(child, QStringLiteral("receive-until-killed"),
                     {h.f.folder.baseFolder(), QString::number(h.server.port()), killed, list});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), kKilled);
    QCOMPARE(TestDataFolder::readFile(list), QByteArray("anna@example.test\r\n"));
    QCOMPARE(h.server.uids(), QList<QByteArray>({"m1"}));

    // The next session, in this process, on what the killed one left.
    addDeleteRule(*h.f.account, list);
    h.f.store->Open(h.f.folder.path(QStringLiteral("MailBox/Sales")),
                    &ReceivedMailValues::SummarizeMessage);
    QVERIFY(h.run());
    QCOMPARE(TestDataFolder::readFile(list), QByteArray("anna@example.test\r\n"));
    QCOMPARE(h.f.storedIds(), QStringList({"m1"}));
    const QStringList cutOff = logLines(modUtility::LogFile::Error)
                                   .filter(QStringLiteral("cut off in an earlier session"));
    if (killed == "rule") {
        // Its treatment runs again: the addition, made already, is not made
        // twice, and the deletion asked for after it is made.
        QCOMPARE(h.heard(QStringLiteral("RETR")), QStringList({"RETR 1"}));
        QCOMPARE(h.host.added, 1);
        QCOMPARE(cutOff.size(), 1);
        QVERIFY(cutOff.first().endsWith(QStringLiteral("MsgID=m1")));
    } else {
        // Its rules finished and asked for its deletion: made now.
        QVERIFY(h.heard(QStringLiteral("RETR")).isEmpty());
        QCOMPARE(h.host.added, 0);
        QVERIFY(cutOff.isEmpty());
    }
    QVERIFY(h.server.uids().isEmpty());
}

VV_TEST_GUILESS_MAIN_WITH_ROLES(TestReceiveHostile, ChildRoles)
#include "tst_receivehostile.moc"
