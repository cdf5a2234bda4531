// Receive sessions against Dovecot started by the test, in clear and over a
// required STLS: what a second session skips, the per-session limit,
// deleting queued messages, headers before messages, a stop mid-walk and a
// refused log-on.
#include "DovecotServer.h"
#include "MailboxCommands.h"
#include "ReceiveClient.h"
#include "ReceiveFixture.h"
#include "ScriptedDialogs.h"
#include "TestCertificates.h"

#include <QSslConfiguration>
#include <QtTest>

class TestReceivePeers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void secondSessionSkipsWhatTheFirstStored_data();
    void secondSessionSkipsWhatTheFirstStored();
    void msgPerTimeFiveOfEight();
    void deletesMessagesTwoAndFiveOfNine();
    void headersThenMessages();
    void stopMidWalk();
    void wrongPasswordEndsOnce();
    void deleteCommandEmptiesTheServer();

private:
    // Starts Dovecot with `count` messages and points the fixture's account
    // at it.
    void startServer(ReceiveFixture &f, int count);

    QString m_dovecot;
    QString m_openssl;
    QSslConfiguration m_systemTls;
    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<DovecotServer> m_server;
    std::unique_ptr<Pop3ReceiveClient> m_client;
    std::unique_ptr<ReceiveSession> m_session;
};

// Captured once, before any test has widened the process-wide default TLS configuration, so that
// cleanup can put the same one back after every test.
void TestReceivePeers::initTestCase()
{
    m_systemTls = QSslConfiguration::defaultConfiguration();
}

// The session was built on m_client and on the server's account settings, so it is reset before
// either of them.
void TestReceivePeers::cleanup()
{
    m_session.reset();
    m_client.reset();
    m_server.reset();
    m_certificates.reset();
    // startServer adds the test CA to the default TLS configuration, and this line keeps that CA
    // out of the next test.
    QSslConfiguration::setDefaultConfiguration(m_systemTls);
}

// Any QVERIFY that fails here returns only from this method, so every caller checks
// QTest::currentTestFailed() before it goes on.
void TestReceivePeers::startServer(ReceiveFixture &f, int count)
{
    VV_REQUIRE_PROGRAM(dovecot, QStringLiteral("dovecot"));
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    m_certificates = std::make_unique<TestCertificates>();
    QVERIFY(m_certificates->make(openssl));
    m_server = std::make_unique<DovecotServer>();
    // Messages are numbered from 1 in the order they are added, so the subjects run from "message
    // 1" to "message count" in server order, and the tests compare against that order.
    for (int i = 1; i <= count; ++i)
        QVERIFY(m_server->addMessage(ReceiveFixture::message(QStringLiteral("message %1").arg(i))));
    QVERIFY2(m_server->start(dovecot, *m_certificates), qPrintable(m_server->errorText()));
    // With the CA file added to the default configuration, a TLS connection that uses the default
    // accepts the certificate Dovecot was started with, both in clear mode and after STLS.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_certificates->caFile());
    QSslConfiguration::setDefaultConfiguration(tls);

    f.account->POPServer = QStringLiteral("127.0.0.1");
    f.account->POPPort = QString::number(m_server->port());
    f.account->POPUserName = DovecotServer::userName();
    f.account->POPPassword = DovecotServer::password();
    f.account->Timeout = QStringLiteral("10");
    // The fixture's session talks to the scripted client; these talk to
    // the server.
    m_client = std::make_unique<Pop3ReceiveClient>();
    // This session records into the fixture's view and host, so f.view and f.host still see what
    // it does. The fixture's own session is dropped, which leaves this one the only session of the
    // account.
    m_session = std::make_unique<ReceiveSession>(*m_client, *f.view, f.host);
    m_session->setAccount(f.account);
    m_session->setMailStore(f.store);
    m_session->setDoneDelay(0);
    f.session.reset();
}

namespace {

// The spy is made before StartTask so that a ReceiveMailDone emitted at once is still counted.
// After the first signal the extra 50 ms lets a second emission show up. The run passes only with
// exactly one signal and an idle session, and it is false after 30 s without one.
bool runOnce(ReceiveSession &session, qint16 action = ReceiveSession::RetrieveNew)
{
    session.setAction(action);
    QSignalSpy done(&session, &ReceiveSession::ReceiveMailDone);
    session.StartTask();
    if (!QTest::qWaitFor([&] { return done.size() > 0; }, 30000))
        return false;
    QTest::qWait(50);
    return done.size() == 1 && !session.Busy();
}

// The view holds its rows newest first, and prepending turns them back into arrival order. For
// example, rows "message 2", "message 1" give "message 1", "message 2".
QStringList subjects(const QList<ReceivedRow> &rows)
{
    QStringList list;
    for (const ReceivedRow &row : rows)
        list.prepend(row.subject);
    return list;
}

} // namespace

void TestReceivePeers::secondSessionSkipsWhatTheFirstStored_data()
{
    QTest::addColumn<QString>("security");
    // The empty string and "SSL" go into the account's ExtraString1, giving a clear session and a
    // session that requires STLS.
    QTest::newRow("clear") << "";
    QTest::newRow("required STLS") << "SSL";
}

void TestReceivePeers::secondSessionSkipsWhatTheFirstStored()
{
    QFETCH(QString, security);
    ReceiveFixture f;
    startServer(f, 2);
    // startServer's QVERIFY returns only from startServer, so the failure is caught here.
    if (QTest::currentTestFailed())
        return;
    f.account->ExtraString1 = security;
    QVERIFY(runOnce(*m_session));
    QCOMPARE(f.storedIds().size(), 2);
    // The first stored id holds message 1, so messages are stored in server order.
    QVERIFY(f.store->ReadMessage(QStringLiteral("Inbox"), f.storedIds().first())
                ->contains("Subject: message 1\r\n"));

    QVERIFY(m_server->addMessage(ReceiveFixture::message(QStringLiteral("message 3"))));
    f.view->rows.clear();
    QVERIFY(runOnce(*m_session));
    // Retrieving does not delete, so the second session lists only the added message while the
    // server still holds all three.
    QCOMPARE(subjects(f.view->rows), QStringList({"message 3"}));
    QCOMPARE(f.storedIds().size(), 3);
    QCOMPARE(m_server->messageCount(), 3);
    QVERIFY(f.view->errors.isEmpty());
}

void TestReceivePeers::msgPerTimeFiveOfEight()
{
    ReceiveFixture f;
    startServer(f, 8);
    if (QTest::currentTestFailed())
        return;
    // With at most five messages a session, the first run takes messages 1 to 5 and the second
    // takes the three left.
    f.account->MsgPerTime = 5;
    QVERIFY(runOnce(*m_session));
    QCOMPARE(subjects(f.view->rows),
             QStringList({"message 1", "message 2", "message 3", "message 4", "message 5"}));
    f.view->rows.clear();
    QVERIFY(runOnce(*m_session));
    QCOMPARE(subjects(f.view->rows), QStringList({"message 6", "message 7", "message 8"}));
    QCOMPARE(f.storedIds().size(), 8);
}

void TestReceivePeers::deletesMessagesTwoAndFiveOfNine()
{
    ReceiveFixture f;
    startServer(f, 9);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(runOnce(*m_session, ReceiveSession::HeadersOnly));
    QCOMPARE(f.view->rows.size(), 9);
    // Rows are newest first, so with nine rows index i holds message 9 − i. Index 7 is therefore
    // message 2 and index 4 is message 5.
    const QString second = f.view->rows.at(7).key;
    const QString fifth = f.view->rows.at(4).key;
    m_session->QueueDelete(second, f.view->rows.at(7).from);
    m_session->QueueDelete(fifth, f.view->rows.at(4).from);
    // The queued keys and senders are used by the DeleteListed run, which leaves seven messages on
    // the server.
    QVERIFY(runOnce(*m_session, ReceiveSession::DeleteListed));
    QCOMPARE(m_server->messageCount(), 7);

    // What is left is every message but those two.
    f.view->rows.clear();
    // The header session stored nothing, so this retrieve takes all seven remaining messages.
    QVERIFY(runOnce(*m_session));
    QCOMPARE(subjects(f.view->rows),
             QStringList({"message 1", "message 3", "message 4", "message 6", "message 7",
                          "message 8", "message 9"}));
}

void TestReceivePeers::headersThenMessages()
{
    ReceiveFixture f;
    startServer(f, 2);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(runOnce(*m_session, ReceiveSession::HeadersOnly));
    QCOMPARE(subjects(f.view->rows), QStringList({"message 1", "message 2"}));
    QVERIFY(f.storedIds().isEmpty());
    f.view->rows.clear();
    QVERIFY(runOnce(*m_session));
    QCOMPARE(subjects(f.view->rows), QStringList({"message 1", "message 2"}));
    QCOMPARE(f.storedIds().size(), 2);
}

void TestReceivePeers::stopMidWalk()
{
    ReceiveFixture f;
    startServer(f, 3);
    if (QTest::currentTestFailed())
        return;
    // Pressed while the first message is asked for: the walk ends before
    // the next id.
    connect(m_client.get(), &ReceiveClient::OnGetMsgID, m_session.get(),
            [this](const QString &, qint32 n) {
                // Only the first message's id presses Stop. One message is stored, and because
                // nothing is deleted the server keeps all three.
                if (n == 1)
                    m_session->m_frmMailBox_StopProcess();
            });
    QVERIFY(runOnce(*m_session));
    QCOMPARE(f.storedIds().size(), 1);
    QCOMPARE(m_server->messageCount(), 3);
}

void TestReceivePeers::wrongPasswordEndsOnce()
{
    ReceiveFixture f;
    startServer(f, 1);
    if (QTest::currentTestFailed())
        return;
    f.account->POPPassword = QStringLiteral("wrong");
    // A refused log-on shows exactly one error, stores nothing, and leaves the toolbar's last
    // state false.
    QVERIFY(runOnce(*m_session));
    QCOMPARE(f.view->errors.size(), 1);
    QVERIFY(f.storedIds().isEmpty());
    QCOMPARE(f.view->toolbar.last(), false);
}

void TestReceivePeers::deleteCommandEmptiesTheServer()
{
    ReceiveFixture f;
    startServer(f, 3);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(runOnce(*m_session));
    QCOMPARE(f.storedIds().size(), 3);

    // The mailbox's Delete on messages 1 and 3, ticked in its list.
    QList<MailboxRow> rows;
    // key.mid(4) drops the four-character "Key=" prefix to leave the id. Every row is ticked
    // except message 2, and prepending restores arrival order.
    for (const ReceivedRow &row : std::as_const(f.view->rows))
        rows.prepend({row.key.mid(4), row.from, row.subject, row.icon,
                      row.subject != QLatin1String("message 2")});
    // The commands read the rows through the first callback and, through the third, drop the rows
    // whose ids they are given. The remaining callbacks are left empty.
    MailboxCommands commands(nullptr, *m_session,
                             {[&] { return rows; },
                              [] { return QString(); },
                              [&](const QStringList &ids) {
                                  rows.removeIf(
                                      [&](const MailboxRow &row) { return ids.contains(row.id); });
                              },
                              {},
                              {},
                              {},
                              {}});
    commands.setStore(f.store);
    ScriptedDialogs dialogs;
    // The next dialog DeleteMail raises is answered Yes.
    dialogs.setNextAnswer(QMessageBox::Yes);
    QSignalSpy done(m_session.get(), &ReceiveSession::ReceiveMailDone);
    commands.DeleteMail();
    QVERIFY(QTest::qWaitFor([&] { return done.size() > 0; }, 30000));
    // DeleteMail ran the shared session as DeleteListed. Messages 1 and 3 are then gone from the
    // server, from the store and from the rows, and only message 2 is left.
    QCOMPARE(m_session->Action(), ReceiveSession::DeleteListed);
    QCOMPARE(m_server->messageCount(), 1);
    QCOMPARE(f.storedIds().size(), 1);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().subject, QStringLiteral("message 2"));
}

QTEST_GUILESS_MAIN(TestReceivePeers)
#include "tst_receivepeers.moc"
