// What the treatment of a retrieved message does, from the message's bytes:
// the row's status and icon, the remove list and the subscribe list, the
// stored copy and whether the message is deleted on the server.
#include "ReceiveFixture.h"
#include "clsRule.h"

#include <QtTest>

namespace {

// The sender line every bounce here begins with; treatsEachKindOfMessage counts any message whose
// raw bytes start with it as returned mail, even when a rule's status takes the row.
const QByteArray kDaemon = "From: Mail Delivery Subsystem <mailer-daemon@example.test>\r\n";

// Builds a complete bounce with CRLF line ends: the daemon's sender line, fixed To and Subject
// headers, the blank line, then the body exactly as given.
QByteArray bounce(const QByteArray &body)
{
    return kDaemon
           + "To: sales@example.test\r\nSubject: Undelivered Mail Returned to Sender\r\n\r\n"
           + body;
}

// A message from Jo Reader in which only the subject changes; its body "please\r\n" is what
// savesTheTextBodyWhenAsked expects to find in the saved file.
QByteArray request(const QByteArray &subject)
{
    return "From: Jo Reader <jo@example.test>\r\nTo: sales@example.test\r\nSubject: " + subject
           + "\r\n\r\nplease\r\n";
}

// Names one address in angle brackets before the 550 reply; the rows expect that address in the
// status, in the From column and in Removed.dat.
const QByteArray kFailedBody = "This is the mail system.\r\n\r\n<failed@example.test>: host said: "
                               "550 unknown user\r\n";

} // namespace

class TestReceiveTreatment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treatsEachKindOfMessage_data();
    void treatsEachKindOfMessage();
    void secondBounceRemovesTheAddress();
    void ruleTestRunReportsTheSession();
    void savesTheTextBodyWhenAsked();
};

// Each row gives the raw message, an optional rule action and what should follow: the row's status
// and From column, deletion on the server, the header mark, Removed.dat's text and which addresses
// stay in the list.
void TestReceiveTreatment::treatsEachKindOfMessage_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("rule"); // a rule action run for every message
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<bool>("headerMark"); // the stored copy has X-Mail-Status: Delete
    QTest::addColumn<QString>("removed"); // Removed.dat's text
    QTest::addColumn<QStringList>("listAddresses");

    // The two addresses the list file starts with; a row expecting both means the list was left
    // alone.
    const QStringList both = {"failed@example.test", "kept@example.test"};
    QTest::newRow("bounce with address")
        << bounce(kFailedBody) << QString() << "Returned mail(failed@example.test)"
        << "Mail Delivery Subsystem(failed@example.test)" << true << true
        << "failed@example.test\r\n"
        << QStringList({"kept@example.test"});
    // With no address to find, the status has no parentheses and the From column ends in empty
    // ones; nothing is removed, yet the bounce is still deleted.
    QTest::newRow("bounce without address")
        << bounce("no address here\r\n") << QString() << "Returned mail"
        << "Mail Delivery Subsystem()" << true << true << "" << both;
    // The body's capitals still give Mailbox full, and the address in it is neither shown nor put
    // into Removed.dat.
    QTest::newRow("mailbox full")
        << (kDaemon
            + "Subject: Undeliverable\r\n\r\nThe MAILBOX IS FULL, <failed@example.test>\r\n")
        << QString() << "Mailbox full"
        << "Mail Delivery Subsystem()" << true << true << "" << both;
    // An unsubscribe puts the sender into Removed.dat but leaves the list file unchanged.
    QTest::newRow("unsubscribe in capitals")
        << request("UNSUBSCRIBE") << QString() << "Unsubscribe"
        << "Jo Reader(jo@example.test)" << true << true << "jo@example.test\r\n"
        << both;
    QTest::newRow("subscribe") << request("Subscribe me") << QString() << "Subscribe"
                               << "Jo Reader(jo@example.test)" << true << true << ""
                               << QStringList({"failed@example.test", "kept@example.test",
                                               "jo@example.test"});
    QTest::newRow("ordinary message") << request("Hello") << QString() << ""
                                      << "Jo Reader()" << false << false << "" << both;
    // A rule deletes the message on the server without the X-Mail-Status mark in the stored copy.
    QTest::newRow("rule deletes") << request("Hello") << "Delete(|#|)"
                                  << "Message Rule Apply"
                                  << "Jo Reader()" << true << false << "" << both;
    // The rule's status takes the row, while the bounce treatment still writes the mark and
    // removes the failed address.
    QTest::newRow("bounce a rule also applies to") << bounce(kFailedBody) << "Delete(|#|)"
                                                   << "Message Rule Apply"
                                                   << "Mail Delivery Subsystem(failed@example.test)"
                                                   << true << true << "failed@example.test\r\n"
                                                   << QStringList({"kept@example.test"});
}

void TestReceiveTreatment::treatsEachKindOfMessage()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, rule);
    QFETCH(QString, status);
    QFETCH(QString, from);
    QFETCH(bool, deleted);
    QFETCH(bool, headerMark);
    QFETCH(QString, removed);
    QFETCH(QStringList, listAddresses);

    ReceiveFixture f;
    const QString list =
        f.folder.writeFile(QStringLiteral("MailingList/news.txt"),
                           "[Name],[Email]\r\nF,failed@example.test\r\nK,kept@example.test\r\n");
    f.account->SubscribeList = list;
    f.account->ExtraInteger1 = 1;
    f.session->Preference().setDeleteUndeliverableMsg(1);
    f.session->Preference().setAddRemove(1);
    // The condition matches both the Reader and the Delivery senders, so the rule applies to every
    // row's message.
    if (!rule.isEmpty()) {
        auto added = clsRulePtr::create();
        added->Name = QStringLiteral("every message");
        added->Condition =
            QStringLiteral("((Contains(<FROM>,\"Reader\")) Or (Contains(<FROM>,\"Delivery\")))");
        added->Action = rule;
        f.account->Rules->append(added);
    }
    f.client.addMessage(QStringLiteral("m1"), raw);
    QVERIFY(f.run());

    QCOMPARE(f.view->rows.size(), 1);
    const ReceivedRow row = f.view->rows.first();
    QCOMPARE(row.status, status);
    QCOMPARE(row.from, from);
    QCOMPARE(row.icon, deleted ? QStringLiteral("Delete") : QStringLiteral("Unread"));
    // An empty id list on the client means the message was deleted on the server.
    QCOMPARE(f.client.ids().isEmpty(), deleted);
    // value_or gives an empty array when nothing was stored, so the check below fails instead of
    // reading a missing value.
    const QByteArray stored =
        f.store->ReadMessage(QStringLiteral("Inbox"), QStringLiteral("m1")).value_or(QByteArray());
    QVERIFY(stored.contains("\r\n\r\n"));
    QCOMPARE(stored.contains("X-Mail-Status: Delete"), headerMark);
    QCOMPARE(QString::fromUtf8(TestDataFolder::readFile(
                 f.folder.path(QStringLiteral("MailingList/Removed.dat")))),
             removed);
    const QString listText = QString::fromUtf8(TestDataFolder::readFile(list));
    // Each address must appear in the list file exactly when the row expects it; the failure
    // message prints the address and the whole file.
    for (const QString &address :
         {QStringLiteral("failed@example.test"), QStringLiteral("kept@example.test"),
          QStringLiteral("jo@example.test")}) {
        QVERIFY2(listText.contains(address) == listAddresses.contains(address),
                 qPrintable(address + QStringLiteral(" in ") + listText));
    }
    // The raw-bytes test covers the bounce a rule applies to: its status is Message Rule Apply,
    // yet it starts with kDaemon, so ReturnedCount must be 1.
    const bool returned = status.startsWith(QStringLiteral("Returned"))
                          || status == QStringLiteral("Mailbox full") || raw.startsWith(kDaemon);
    QCOMPARE(f.session->ReturnedCount(), returned ? 1 : 0);
}

void TestReceiveTreatment::secondBounceRemovesTheAddress()
{
    ReceiveFixture f;
    f.account->ExtraInteger2 = 1;
    f.session->Preference().setAddRemove(1);
    f.client.addMessage(QStringLiteral("b1"), bounce(kFailedBody));
    f.client.addMessage(QStringLiteral("b2"), bounce(kFailedBody));
    QVERIFY(f.run());
    // The row at index 1 reports the first bounce and the row at index 0 the second, which counts
    // the same address twice.
    QCOMPARE(f.view->rows.at(1).status,
             QStringLiteral("Returned mail(failed@example.test) - once"));
    QCOMPARE(f.view->rows.at(0).status,
             QStringLiteral("Returned mail(failed@example.test) - twice"));
    // The address is written to Removed.dat once, although two bounces named it.
    QCOMPARE(TestDataFolder::readFile(f.folder.path(QStringLiteral("MailingList/Removed.dat"))),
             QByteArray("failed@example.test\r\n"));
    // Without the preference the messages stay on the server.
    QCOMPARE(f.client.ids().size(), 2);
    QCOMPARE(f.session->ReturnedCount(), 2);
}

// In a rule test run the report must name the rule before the line about connecting to the server,
// and it must be the same text as the session log.
void TestReceiveTreatment::ruleTestRunReportsTheSession()
{
    ReceiveFixture f;
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("hello rule");
    rule->Condition = QStringLiteral("((Contains(<SUBJECT>,\"hello\")))");
    rule->Action = QStringLiteral("Delete(|#|)");
    f.account->Rules->append(rule);
    f.session->setTestRule(true);
    f.client.addMessage(QStringLiteral("r1"), request("hello there"));
    QVERIFY(f.run());
    QCOMPARE(f.view->reports.size(), 1);
    const QString report = f.view->reports.first();
    QVERIFY(report.contains(QStringLiteral("hello rule")));
    QVERIFY(report.contains(QStringLiteral("Received Message ID 'r1\r\n")));
    QVERIFY(report.contains(QStringLiteral("OnReceived message: hello there\r\n")));
    QVERIFY(report.contains(QStringLiteral("Completed message rule: ")));
    QVERIFY(report.indexOf(QStringLiteral("connect to server: "))
            > report.indexOf(QStringLiteral("hello rule")));
    QCOMPARE(f.session->SessionLog(), report);
}

// The subject becomes the file name: "Offer: 50% off?" is saved as "Offer_ 50% off_.dat", with the
// colon and question mark turned into underscores and the percent sign kept.
void TestReceiveTreatment::savesTheTextBodyWhenAsked()
{
    ReceiveFixture f;
    f.session->Preference().setSaveMail(1);
    f.client.addMessage(QStringLiteral("t1"), request("Offer: 50% off?"));
    QVERIFY(f.run());
    QCOMPARE(TestDataFolder::readFile(
                 f.folder.path(QStringLiteral("MailBox/Sales/Offer_ 50% off_.dat"))),
             QByteArray("please\r\n"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReceiveTreatment)
#include "tst_receivetreatment.moc"
