// A scheduled mail check from end to end: the check-mail scheduler loads
// the real hidden receive window of each due account, one after the other,
// against Dovecot. Each window ends its session with ReceiveMailDone, and
// the scheduler unloads it from inside that signal before it loads the
// next; the address sanitizer watches that hand-over.
#include "CheckMailScheduler.h"
#include "DovecotServer.h"
#include "FakeClock.h"
#include "MailStore.h"
#include "ReceiveFixture.h"
#include "ReceiveWindowFixture.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "StoredDateTime.h"
#include "TestCertificates.h"
#include "WebEngineTest.h"
#include "frmReceiveMail.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {

const QDateTime kArmed(QDate(2026, 12, 13), QTime(10, 0, 30));

QList<QPointer<frmReceiveMail>> receiveWindows()
{
    QList<QPointer<frmReceiveMail>> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<frmReceiveMail *>(widget))
            found << window;
    return found;
}

} // namespace

class TestScheduledReceive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueAccountsAreReceivedInTheirOwnWindows();
};

void TestScheduledReceive::dueAccountsAreReceivedInTheirOwnWindows()
{
    VV_REQUIRE_PROGRAM(dovecot, QStringLiteral("dovecot"));
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    TestCertificates certificates;
    QVERIFY(certificates.make(openssl));
    DovecotServer server;
    for (int i = 1; i <= 2; ++i)
        QVERIFY(server.addMessage(ReceiveFixture::message(QStringLiteral("message %1").arg(i))));
    QVERIFY2(server.start(dovecot, certificates), qPrintable(server.errorText()));
    // Dovecot offers STLS, which a session always takes.
    const TrustTestAuthority trust(certificates);

    ReceiveWindowFixture f;
    QVERIFY(f.catalog);
    FakeClock clock(kArmed);
    const QString lastWeek = StoredDateTime::ToText(kArmed.addDays(-7));
    QList<clsAccountPtr> accounts;
    for (const char *name : {"Sales", "Support"}) {
        auto account = clsAccountPtr::create();
        account->AccountType = 1;
        account->Name = QLatin1String(name);
        account->CheckTime = 10;
        account->LastCheck = lastWeek;
        account->POPServer = QStringLiteral("127.0.0.1");
        account->POPPort = QString::number(server.port());
        account->POPUserName = DovecotServer::userName();
        account->POPPassword = DovecotServer::password();
        account->Timeout = QStringLiteral("10");
        QVERIFY(f.catalog->AddAccount(account));
        accounts << account;
    }

    WindowFactory factory;
    factory.ScheduleReceiveMail = &frmReceiveMail::ScheduleReceiveMail;
    CheckMailScheduler scheduler(factory);
    scheduler.Armed();
    // Each window waits a while after its session before it says it is
    // done; the test does not wait that long.
    QList<QPointer<frmReceiveMail>> seen;
    QTimer shorten;
    connect(&shorten, &QTimer::timeout, this, [&seen] {
        for (const QPointer<frmReceiveMail> &window : receiveWindows()) {
            if (!seen.contains(window)) {
                window->Session().setDoneDelay(0);
                seen << window;
            }
        }
    });
    shorten.start(5);

    clock.setNow(kArmed.addSecs(60));
    scheduler.tmrCheckMail_Timer(f.catalog);
    QVERIFY(scheduler.Scheduling());
    QTRY_VERIFY_WITH_TIMEOUT(!scheduler.Scheduling(), 30000);
    shorten.stop();

    // One window for each account, each unloaded once its check ended.
    QCOMPARE(seen.size(), 2);
    QTRY_VERIFY(receiveWindows().isEmpty());
    for (const QPointer<frmReceiveMail> &window : std::as_const(seen))
        QVERIFY(window.isNull());
    // Each account's mailbox holds the server's two messages, and its last
    // check is the end of its receive.
    for (const clsAccountPtr &account : std::as_const(accounts)) {
        const auto store = MailStore::ForFolder(ReceivedTextFiles::MailBoxPath(account->Name),
                                                &ReceivedMailValues::SummarizeMessage);
        QCOMPARE(store->Entries(QStringLiteral("Inbox")).size(), 2);
        const clsAccountPtr stored = f.catalog->GetAllTypeAccount(account->id);
        QVERIFY(stored);
        QCOMPARE(stored->LastCheck, StoredDateTime::ToGeneralText(kArmed.addSecs(60)));
    }
    QCOMPARE(server.messageCount(), 2);
}

// The receive window holds a web control for the message view.
VV_WEBENGINE_TEST_MAIN(TestScheduledReceive)
#include "tst_scheduledreceive.moc"
