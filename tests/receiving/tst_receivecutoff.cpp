// A message's treatment cut off by a kill: a receive session in a second
// process, against Dovecot, is ended inside a list rewrite or a list append
// (the kernel ends a process that writes past its file-size limit, and the
// big lists are larger than that), between the treatment's "started" and
// "done" records. The next session finds the treatment begun and not done:
// what is safe to repeat runs again, checking first what the cut-off run
// did, so that the treatment ends as an uncut one would; a reply, a forward
// or a program started is left out, and the logs say so.
#include "AppPaths.h"
#include "ApplicationDatabase.h"
#include "ChildRole.h"
#include "DovecotServer.h"
#include "LogLines.h"
#include "MailStore.h"
#include "ReceiveClient.h"
#include "ReceiveRuleHost.h"
#include "ReceiveSession.h"
#include "ReceivedMailValues.h"
#include "RecordingReceiveView.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "clsRule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kKilled = 9;
// No file a child writes may pass this size: the big lists are larger,
// everything else a session writes (the database, the logs, the store)
// smaller.
constexpr rlim_t kFileLimit = 256 * 1024;

const QString kUnsubscribe = QStringLiteral("unsubscribe");
const QString kBounce = QStringLiteral("bounce");

QString programFile(const QString &relative)
{
    return AppPaths::inProgramFolder(relative);
}

// Files of the program folder.
const QString kNews = QStringLiteral("MailingList/news.txt");
const QString kLeavers = QStringLiteral("MailingList/leavers.txt");
const QString kBounces = QStringLiteral("MailingList/bounces.txt");
const QString kRemoved = QStringLiteral("MailingList/Removed.dat");
const QString kBounceMemory = QStringLiteral("MailingList/Removed_bak.dat");
const QString kStarted = QStringLiteral("started.txt");

QByteArray readFile(const QString &relative)
{
    return TestDataFolder::readFile(programFile(relative));
}

// A list larger than any file a child may write, holding `line` among its
// records: rewriting it or appending to it ends the child.
QByteArray bigList(const QByteArray &line)
{
    QByteArray text = "[Name],[Email]\r\n";
    for (int i = 0; i < 12000; ++i) {
        text +=
            "Person " + QByteArray::number(i) + ",p" + QByteArray::number(i) + "@example.test\r\n";
        if (i == 6000)
            text += line;
    }
    return text;
}

void addRule(clsAccount &account, const QString &name, const QString &condition,
             const QStringList &actions)
{
    auto rule = clsRulePtr::create();
    rule->Name = name;
    rule->Condition = condition;
    rule->Action = actions.join(QStringLiteral("\r\n"));
    account.Rules->append(rule);
}

QString action(const QString &name, const QString &file1 = QString())
{
    return name + u'(' + QDir::toNativeSeparators(file1) + QStringLiteral("|#|)");
}

// One process's receiving of the account, set up alike in the test and in
// its children on the shared program folder.
struct Receiver
{
    Receiver(quint16 port, const QString &scenario)
    {
        catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
        account->Name = QStringLiteral("Sales");
        account->POPServer = QStringLiteral("127.0.0.1");
        account->POPPort = QString::number(port);
        account->POPUserName = DovecotServer::userName();
        account->POPPassword = DovecotServer::password();
        account->Timeout = QStringLiteral("30");
        if (scenario == kUnsubscribe) {
            // A reader who asks to leave gets a reply, moves to the
            // leavers, is told to the staff, is counted by a program and
            // goes from the news; the request is deleted.
            addRule(
                *account, QStringLiteral("leave"),
                QStringLiteral("(Contains(<SUBJECT>,\"unsubscribe\"))"),
                {action(QStringLiteral("Reply"), programFile(QStringLiteral("thanks.txt"))),
                 action(QStringLiteral("AddMailingList"), programFile(kLeavers)),
                 action(QStringLiteral("Forward"),
                        programFile(QStringLiteral("MailingList/staff.txt"))),
                 action(QStringLiteral("StartProgram"), programFile(QStringLiteral("count.sh"))),
                 action(QStringLiteral("RemoveMailingList"), programFile(kNews)),
                 action(QStringLiteral("Delete"))});
        } else {
            // A returned address goes from the news at its second bounce;
            // the daemon's address is kept.
            account->ExtraInteger2 = 1;
            account->SubscribeList = programFile(kNews);
            addRule(*account, QStringLiteral("bounces"),
                    QStringLiteral("(Contains(<FROM>,\"Delivery\"))"),
                    {action(QStringLiteral("AddMailingList"), programFile(kBounces))});
        }
        store->Open(programFile(QStringLiteral("MailBox/Sales")),
                    &ReceivedMailValues::SummarizeMessage);
        session = std::make_unique<ReceiveSession>(client, view, host);
        session->setAccount(account);
        session->setCatalog(catalog);
        session->setMailStore(store);
        session->setMailBoxPath(programFile(QStringLiteral("MailBox/Sales")));
        session->setRemovedFile(programFile(kRemoved));
        session->setSchedule(true);
        session->setDoneDelay(0);
        session->Preference().setAddRemove(1);
        session->Preference().setDeleteUndeliverableMsg(1);
    }

    // One session to its ReceiveMailDone.
    bool run()
    {
        QSignalSpy done(session.get(), &ReceiveSession::ReceiveMailDone);
        session->setAction(ReceiveSession::RetrieveNew);
        session->StartTask();
        return QTest::qWaitFor([&] { return done.size() > 0; }, 60000) && !session->Busy();
    }

    QStringList storedIds() const
    {
        QStringList ids;
        for (const MailStoreEntry &entry : store->Entries(QStringLiteral("Inbox")))
            ids << entry.id;
        return ids;
    }

    clsAccountPtr account = clsAccountPtr::create();
    QSharedPointer<clsCatalog> catalog;
    QSharedPointer<MailStore> store = QSharedPointer<MailStore>::create();
    Pop3ReceiveClient client;
    RecordingReceiveView view;
    ReceiveRuleHost host;
    std::unique_ptr<ReceiveSession> session;
};

// Arguments: base folder, server port, scenario.
int receiveUntilKilled(const QStringList &arguments)
{
    AppPaths::setBaseFolder(arguments.at(0));
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFileLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, [](int) { std::_Exit(kKilled); });
    Receiver receiver(arguments.at(1).toUShort(), arguments.at(2));
    receiver.run();
    return 0; // never killed: the test sees it
}

const ChildRole::Roles ChildRoles = {{QStringLiteral("receive-until-killed"), receiveUntilKilled}};

// The program folder with its database and lists, and Dovecot holding one
// message.
struct CutOffFixture
{
    bool start(const QByteArray &message)
    {
        if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
            return false;
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        const QString dovecot = PeerProcess::findProgram(QStringLiteral("dovecot"));
        return !dovecot.isEmpty() && server.addMessage(message) && server.startWithoutTls(dovecot);
    }

    // A session in a child process; its exit code.
    int receiveInChild(const QString &scenario)
    {
        QProcess child;
        ChildRole::start(child, QStringLiteral("receive-until-killed"),
                         {folder.baseFolder(), QString::number(server.port()), scenario});
        if (!child.waitForFinished(120000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

    TestDataFolder folder;
    DovecotServer server;
};

// How many messages in the Outbox have the subject.
qsizetype outboxCount(clsCatalog &catalog, const QString &subject)
{
    const auto mails = catalog.GetMails(clsMail::Outbox);
    qsizetype count = 0;
    for (const clsMailPtr &mail : mails ? *mails : MailCollection()) {
        if (mail->Subject == subject)
            ++count;
    }
    return count;
}

} // namespace

class TestReceiveCutOff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anUnsubscribeCutOffEndsAsAnUncutOne_data();
    void anUnsubscribeCutOffEndsAsAnUncutOne();
    void bounceBookkeepingCutOffEndsAsAnUncutOne_data();
    void bounceBookkeepingCutOffEndsAsAnUncutOne();
};

void TestReceiveCutOff::anUnsubscribeCutOffEndsAsAnUncutOne_data()
{
    QTest::addColumn<int>("kills");
    QTest::newRow("cut off once") << 1;
    QTest::newRow("cut off again while run again") << 2;
}

void TestReceiveCutOff::anUnsubscribeCutOffEndsAsAnUncutOne()
{
    QFETCH(int, kills);
    VV_REQUIRE_PROGRAM(dovecot, QStringLiteral("dovecot"));
    CutOffFixture t;
    QVERIFY(t.start("From: Anna <anna@example.test>\r\nTo: news@example.test\r\n"
                    "Subject: Please unsubscribe me\r\n\r\nNo more news, thanks.\r\n"));
    const QByteArray annasLine = "Anna,anna@example.test\r\n";
    t.folder.writeFile(kNews, bigList(annasLine));
    t.folder.writeFile(kLeavers, {});
    t.folder.writeFile(QStringLiteral("MailingList/staff.txt"), "[Email]\r\nboss@example.test\r\n");
    t.folder.writeFile(QStringLiteral("thanks.txt"), "Sorry to see you go.\r\n");
    const QString script =
        t.folder.writeFile(QStringLiteral("count.sh"),
                           "#!/bin/sh\necho started >> '" + programFile(kStarted).toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Killed inside the rewrite of the news: the request's address stands
    // in the remove list, not yet in the news' side file, and still in the
    // news; the message is still on the server.
    QCOMPARE(t.receiveInChild(kUnsubscribe), kKilled);
    QCOMPARE(readFile(kRemoved), QByteArray("anna@example.test\r\n"));
    QVERIFY(readFile(kNews).contains(annasLine));
    QCOMPARE(t.server.messageCount(), 1);
    // Run again and killed at the same place: nothing that ran is repeated.
    if (kills == 2)
        QCOMPARE(t.receiveInChild(kUnsubscribe), kKilled);
    QCOMPARE(readFile(kLeavers), QByteArray("anna@example.test\r\n"));

    Receiver r(t.server.port(), kUnsubscribe);
    QVERIFY(r.run());
    QVERIFY(!readFile(kNews).contains("anna@example.test"));
    QCOMPARE(readFile(QStringLiteral("MailingList/news_removed.txt")), annasLine);
    QCOMPARE(readFile(kRemoved), QByteArray("anna@example.test\r\n"));
    QCOMPARE(readFile(kLeavers), QByteArray("anna@example.test\r\n"));
    QCOMPARE(t.server.messageCount(), 0);
    QCOMPARE(r.storedIds().size(), 1);
    QCOMPARE(r.view.rows.size(), 1);
    QCOMPARE(r.view.rows.first().status, QStringLiteral("Message Rule Apply"));
    QCOMPARE(r.view.rows.first().icon, QStringLiteral("Delete"));

    // The reply, the forward and the program ran once, in the first run.
    QCOMPARE(outboxCount(*r.catalog, QStringLiteral("Re: Please unsubscribe me")), 1);
    QCOMPARE(outboxCount(*r.catalog, QStringLiteral("Fw: Please unsubscribe me")), 1);
    QTRY_COMPARE(readFile(kStarted), QByteArray("started\n"));
    const QStringList leftOut =
        logLines(modUtility::LogFile::Error).filter(QStringLiteral("left out"));
    QCOMPARE(leftOut.size(), 3 * kills);
    for (const QString &name :
         {QStringLiteral("Reply"), QStringLiteral("Forward"), QStringLiteral("StartProgram")}) {
        QCOMPARE(leftOut.filter(QStringLiteral("rule 'leave': ") + name + u'(').size(), kills);
        QVERIFY2(r.session->SessionLog().contains(QStringLiteral("rule 'leave': ") + name + u'('),
                 qPrintable(r.session->SessionLog()));
    }
}

void TestReceiveCutOff::bounceBookkeepingCutOffEndsAsAnUncutOne_data()
{
    QTest::addColumn<bool>("bouncedBefore");
    QTest::addColumn<QByteArray>("removed"); // the remove list afterwards
    // Killed in the rule's append to the bounces, after the bounce memory
    // noted the first bounce: still the first, and the address stays.
    QTest::newRow("first bounce") << false << QByteArray();
    // Killed inside the rewrite of the news that takes the address out,
    // after the remove list got it.
    QTest::newRow("second bounce") << true << QByteArray("failed@example.test\r\n");
}

void TestReceiveCutOff::bounceBookkeepingCutOffEndsAsAnUncutOne()
{
    QFETCH(bool, bouncedBefore);
    QFETCH(QByteArray, removed);
    VV_REQUIRE_PROGRAM(dovecot, QStringLiteral("dovecot"));
    CutOffFixture t;
    QVERIFY(t.start("From: Mail Delivery Subsystem <mailer-daemon@example.test>\r\n"
                    "To: news@example.test\r\nSubject: Undelivered Mail Returned to Sender\r\n\r\n"
                    "<failed@example.test>: host said: 550 unknown user\r\n"));
    const QByteArray failedLine = "Failed,failed@example.test\r\n";
    t.folder.writeFile(kNews, bigList(failedLine));
    t.folder.writeFile(kBounces, bigList({}));
    if (bouncedBefore)
        t.folder.writeFile(kBounceMemory, "failed@example.test\r\n");

    // Killed after the bounce memory had the address, with the news and the
    // remove list as they then stood.
    QCOMPARE(t.receiveInChild(kBounce), kKilled);
    QCOMPARE(readFile(kBounceMemory), QByteArray("failed@example.test\r\n"));
    QCOMPARE(readFile(kRemoved), removed);
    QVERIFY(readFile(kNews).contains(failedLine));
    QCOMPARE(t.server.messageCount(), 1);

    Receiver r(t.server.port(), kBounce);
    QVERIFY(r.run());
    QCOMPARE(r.view.rows.size(), 1);
    QCOMPARE(r.view.rows.first().status, QStringLiteral("Message Rule Apply"));
    QCOMPARE(r.view.rows.first().from,
             QStringLiteral("Mail Delivery Subsystem(failed@example.test)"));
    QCOMPARE(readFile(kNews).contains(failedLine), !bouncedBefore);
    QCOMPARE(readFile(kRemoved), removed);
    QCOMPARE(readFile(kBounceMemory), QByteArray("failed@example.test\r\n"));
    QCOMPARE(readFile(kBounces).count("mailer-daemon@example.test"), 1);
    // Deleted as returned mail, and counted for the tracking service once:
    // the killed session never reached its end, where it would have told it.
    QCOMPARE(t.server.messageCount(), 0);
    QCOMPARE(r.session->ReturnedCount(), 1);
    const std::optional<MailStoreTreatment> treated = r.store->Treatment(r.storedIds().value(0));
    QVERIFY(treated);
    QCOMPARE(treated->state, MailStoreTreatment::Done);
    QCOMPARE(treated->bounce,
             bouncedBefore ? MailStoreTreatment::BouncedBefore : MailStoreTreatment::FirstBounce);
}

VV_TEST_GUILESS_MAIN_WITH_ROLES(TestReceiveCutOff, ChildRoles)
#include "tst_receivecutoff.moc"
