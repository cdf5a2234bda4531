// Subscriptions and removals that arrive while the sending engine sends the
// same list with a send rule that rebuilds it: the rebuild must not lose
// them, and they land on the rebuilt list.
#include "CaptureServer.h"
#include "EngineEvents.h"
#include "FakeClock.h"
#include "ListFileEdits.h"
#include "ListSubscriptions.h"
#include "ListWriteGuard.h"
#include "ScriptedDialogs.h"
#include "SendRuleActions.h"
#include "SendRuleFixture.h"
#include "TestDataFolder.h"
#include "clsSendMailX.h"

#include <QDir>
#include <QtTest>

namespace {

const QDate kToday(2009, 5, 29);

QByteArray daysAgo(int days)
{
    return kToday.addDays(-days).toString(Qt::ISODate).toUtf8();
}

} // namespace

class TestSubscribeWhileSending : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsDuringARebuildingSendAreKept();
};

void TestSubscribeWhileSending::editsDuringARebuildingSendAreKept()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    TestDataFolder folder;
    QDir().mkpath(folder.path(QStringLiteral("Logs")));
    FakeClock clock(QDateTime(kToday, QTime(9, 0)));
    ScriptedDialogs dialogs;
    CaptureServer server;
    QVERIFY(server.start());

    // Sent today and so removed by the rule: a3 and b3. Kept: c1 and d1.
    const QByteArray list = "[Email],[Date]\r\na3@example.test," + daysAgo(3)
                            + "\r\nc1@example.test," + daysAgo(1) + "\r\nb3@example.test,"
                            + daysAgo(3) + "\r\nd1@example.test," + daysAgo(1) + "\r\n";
    const QString path = folder.writeFile(QStringLiteral("MailingList/list.txt"), list);
    const std::unique_ptr<clsSendMailX> engine = localEngine(server.port(), path);
    engine->setSubject(QStringLiteral("Hello"));
    engine->setBodyText(QStringLiteral("Dear reader"));
    engine->setSendGroup(1);
    engine->setRule(sendRule(QStringLiteral("3"),
                             {SendRuleActions::SendOnDay, SendRuleActions::RemoveFromList}));

    // A received subscribe request and an unsubscribe request, while the
    // first message is out.
    bool edited = false;
    QObject::connect(engine.get(), &clsSendMailX::Submit, engine.get(), [&] {
        if (edited)
            return;
        edited = true;
        QVERIFY(ListWriteGuard::IsHeld(path));
        ListSubscriptions::SubscribeToList(path,
                                           QString::fromLatin1("new@example.test," + daysAgo(0)));
        ListSubscriptions::RemoveAddress(path, QStringLiteral("d1@example.test"));
        QCOMPARE(TestDataFolder::readFile(path), list);
    });
    EngineEvents events(*engine);
    engine->SendMail();

    QVERIFY(edited);
    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(),
             QStringList({QStringLiteral("a3@example.test"), QStringLiteral("b3@example.test")}));
    QVERIFY(!ListWriteGuard::IsHeld(path));
    QCOMPARE(TestDataFolder::readFile(path), "[Email],[Date]\r\nc1@example.test," + daysAgo(1)
                                                 + "\r\nnew@example.test," + daysAgo(0) + "\r\n");
    QCOMPARE(TestDataFolder::readFile(ListFileEdits::RemovedLinesPath(path)),
             "d1@example.test," + daysAgo(1) + "\r\n");
    QVERIFY(QDir(ListWriteGuard::QueueFolder()).isEmpty());
}

QTEST_GUILESS_MAIN(TestSubscribeWhileSending)
#include "tst_subscribewhilesending.moc"
