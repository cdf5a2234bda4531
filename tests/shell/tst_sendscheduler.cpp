// The send scheduler: which Outbox campaigns a run hands to the send
// window, the next send time it leaves, and when the send timer runs it.
#include "FakeClock.h"
#include "LogLines.h"
#include "MainWindowFixture.h"
#include "SendScheduler.h"
#include "StoredDateTime.h"
#include "clsPreference.h"

#include <QtTest>

namespace {

// The fixed time each case starts from. It sits 20 seconds into its minute, so adding 20 seconds
// stays in that minute (10:15:40) and adding 40 reaches the next one (10:16:00), the boundary that
// the due rows check.
const QDateTime kNow(QDate(2024, 6, 5), QTime(10, 15, 20));

// What the scheduler hands out in one run: the campaigns it queues, in order, and one entry for
// each send-window start.
struct Handed
{
    QList<clsMailPtr> queued;
    QList<bool> starts; // the hide flag of each start
};

// Builds a factory whose two hooks only record into handed. The lambdas hold handed by reference,
// so handed must outlive the factory and any scheduler built from it, which each case arranges by
// declaring handed first.
WindowFactory factoryFor(Handed &handed)
{
    WindowFactory factory;
    factory.QueueSendMail = [&handed](const clsMailPtr &mail) {
        handed.queued << mail;
    };
    // A start without a catalog fails the case at once; otherwise only the hide flag is kept.
    factory.StartSendWindow = [&handed](const clsCatalogPtr &catalog, bool hidden) {
        QVERIFY(catalog);
        handed.starts << hidden;
    };
    return factory;
}

// Stores one Outbox campaign with a sent count of 7, so a later check can tell a reset count (0)
// from the stored one. A failed store ends the whole run through qFatal rather than leaving a case
// without its data.
clsMailPtr addCampaign(const clsCatalogPtr &catalog, const QString &mailTo, qint32 status,
                       const QString &sent, qint32 sendRuleId = 0)
{
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Outbox;
    mail->MailTo = mailTo;
    mail->Subject = QStringLiteral("Offer");
    mail->Status = status;
    mail->Sent = sent;
    mail->NumberofEmailSent = 7;
    mail->EmailToSend = QStringLiteral("1-");
    mail->SendRuleID = sendRuleId;
    if (!catalog->AddMail(mail))
        qFatal("cannot add a campaign");
    return mail;
}

// The stored text of a time, the form the Sent column takes and the form a later waiting campaign
// leaves as the next send time.
QString at(const QDateTime &when)
{
    return StoredDateTime::ToText(when);
}

// The next send time a run leaves when no later campaign waits: one day past kNow, in the general
// text form, not the form at() gives.
QString oneDayAhead()
{
    return StoredDateTime::ToGeneralText(kNow.addDays(1));
}

} // namespace

class TestSendScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyOutboxQueuesNothing();
    void queuesDueCandidates_data();
    void queuesDueCandidates();
    void earliestLaterCampaignBecomesNextSendTime();
    void sendRuleCampaignStartsAgainFromItsFirstAddress();
    void unreadableSendTimeIsLoggedAndQueued();
    void hiddenRunLoadsWithoutShowing();
    void timerRunsWhenDue_data();
    void timerRunsWhenDue();

private:
    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<FakeClock> m_clock;
    clsCatalogPtr m_catalog;
    std::unique_ptr<clsPreference> m_preference;
};

// Raises the outbox-changed flag so each SentMail case can show that a run lowers it back to 0.
void TestSendScheduler::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    m_clock = std::make_unique<FakeClock>(kNow);
    m_catalog = m_fixture->openDatabase();
    m_preference = std::make_unique<clsPreference>();
    Globals::g_bOutboxChanged = -1;
}

// The globals outlive a case, so they are set back here. The catalog is dropped before the fixture
// that opened it.
void TestSendScheduler::cleanup()
{
    m_catalog.reset();
    m_clock.reset();
    m_fixture.reset();
    Globals::g_bOutboxChanged = 0;
    Globals::g_bSendingMail = 0;
    Globals::g_bMailingListBusy = 0;
}

void TestSendScheduler::emptyOutboxQueuesNothing()
{
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    QCOMPARE(scheduler.SentMail(m_catalog, m_preference.get(), false), 0);
    QVERIFY(handed.queued.isEmpty());
    QVERIFY(handed.starts.isEmpty());
    QCOMPARE(scheduler.NextSendTime(), oneDayAhead());
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
}

// The row names give each status number its meaning, and continueSend is the preference that lets
// a stopped campaign go on. A waiting campaign is due anywhere in the current minute: +20 s
// (10:15:40) is queued, +40 s (10:16:00) is not.
void TestSendScheduler::queuesDueCandidates_data()
{
    QTest::addColumn<qint32>("status");
    QTest::addColumn<qint16>("continueSend");
    QTest::addColumn<QDateTime>("sent");
    QTest::addColumn<bool>("queued");

    const QDateTime past = kNow.addSecs(-3600);
    QTest::newRow("waiting, later in this minute") << 4 << qint16(0) << kNow.addSecs(20) << true;
    QTest::newRow("waiting, past") << 4 << qint16(0) << past << true;
    QTest::newRow("waiting, next minute") << 4 << qint16(0) << kNow.addSecs(40) << false;
    QTest::newRow("stopped, continue on") << 1 << qint16(1) << past << true;
    QTest::newRow("stopped, continue off") << 1 << qint16(0) << past << false;
    QTest::newRow("sent") << 2 << qint16(1) << past << false;
    QTest::newRow("failed") << 3 << qint16(1) << past << false;
}

void TestSendScheduler::queuesDueCandidates()
{
    QFETCH(qint32, status);
    QFETCH(qint16, continueSend);
    QFETCH(QDateTime, sent);
    QFETCH(bool, queued);

    // The preference must be set before the run, since SentMail reads it through the pointer
    // passed in.
    m_preference->setContinueSend(continueSend);
    const clsMailPtr stored =
        addCampaign(m_catalog, QStringLiteral("a@example.test"), status, at(sent));
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    // SentMail returns how many campaigns it queued; the one queued campaign here also gives
    // exactly one shown start, with the hide flag false.
    QCOMPARE(scheduler.SentMail(m_catalog, m_preference.get(), false), queued ? 1 : 0);
    QCOMPARE(handed.queued.size(), queued ? 1 : 0);
    QCOMPARE(handed.starts, queued ? QList<bool>{false} : QList<bool>{});
    if (queued)
        QCOMPARE(handed.queued.first()->id, stored->id);
    // Only a waiting candidate that is not due moves the next send time.
    const bool laterCandidate = !queued && (status == 4 || (status == 1 && continueSend));
    // Example: the next-minute row leaves at(sent), 10:16:00, as the next send time. A stopped row
    // with continue off is no candidate, so it leaves the default day ahead.
    QCOMPARE(scheduler.NextSendTime(), laterCandidate ? at(sent) : oneDayAhead());
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
}

void TestSendScheduler::earliestLaterCampaignBecomesNextSendTime()
{
    const QString twoHours = at(kNow.addSecs(2 * 3600));
    const QString oneHour = at(kNow.addSecs(3600));
    // Added out of time order, so the result cannot come from insertion order. None is due yet, so
    // nothing is queued and the one-hour campaign sets the next send time.
    addCampaign(m_catalog, QStringLiteral("a@example.test"), 4, twoHours);
    addCampaign(m_catalog, QStringLiteral("b@example.test"), 4, oneHour);
    addCampaign(m_catalog, QStringLiteral("c@example.test"), 4, at(kNow.addDays(3)));
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    QCOMPARE(scheduler.SentMail(m_catalog, m_preference.get(), false), 0);
    QCOMPARE(scheduler.NextSendTime(), oneHour);
}

void TestSendScheduler::sendRuleCampaignStartsAgainFromItsFirstAddress()
{
    // Status 3 is the status the failed row never queues with, but a send rule of 4 makes this
    // campaign a candidate again.
    addCampaign(m_catalog, QStringLiteral("a@example.test"), 3, at(kNow.addDays(-1)), 4);
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    QCOMPARE(scheduler.SentMail(m_catalog, m_preference.get(), false), 1);
    QCOMPARE(handed.queued.first()->Status, 4);
    // The copy handed over is set back to waiting with a zero count, while the stored record below
    // keeps 3 and 7.
    QCOMPARE(handed.queued.first()->NumberofEmailSent, 0);
    // Only the record of this run changed.
    const auto stored = m_catalog->GetMails(clsMail::Outbox);
    QVERIFY(stored.ok());
    QCOMPARE(stored->first()->Status, 3);
    QCOMPARE(stored->first()->NumberofEmailSent, 7);
}

void TestSendScheduler::unreadableSendTimeIsLoggedAndQueued()
{
    // "soon" is no time. The run logs it and still queues the campaign rather than skipping it, so
    // the count is 1.
    addCampaign(m_catalog, QStringLiteral("a@example.test"), 4, QStringLiteral("soon"));
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    QCOMPARE(scheduler.SentMail(m_catalog, m_preference.get(), false), 1);
    QVERIFY(m_fixture->errorLog().contains(
        QStringLiteral("frmMain_SentMail error: the send time 'soon' of campaign")));
}

void TestSendScheduler::hiddenRunLoadsWithoutShowing()
{
    // One minute past, so due; the hide flag true must reach the start hook unchanged.
    addCampaign(m_catalog, QStringLiteral("a@example.test"), 4, at(kNow.addSecs(-60)));
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    scheduler.SentMail(m_catalog, m_preference.get(), true);
    QCOMPARE(handed.starts, QList<bool>{true});
}

void TestSendScheduler::timerRunsWhenDue_data()
{
    QTest::addColumn<QString>("nextSendTime");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint16>("outboxChanged");
    QTest::addColumn<qint16>("sending");
    QTest::addColumn<qint16>("listBusy");
    QTest::addColumn<bool>("runs");

    // Before is 14:29:50, in the minute before the send time, and after is 14:30:50, inside its
    // minute. An empty or unreadable next send time, or a changed Outbox, makes the timer run
    // whatever the minute. Sending or a busy list stops it even when the Outbox changed and the
    // minute is due.
    const QDateTime at1430(kNow.date(), QTime(14, 30));
    const QString next = at(at1430);
    const QDateTime before = at1430.addSecs(-10);
    const QDateTime after = at1430.addSecs(50);
    QTest::newRow("first tick") << QString() << before << qint16(0) << qint16(0) << qint16(0)
                                << true;
    QTest::newRow("outbox changed")
        << next << before << qint16(-1) << qint16(0) << qint16(0) << true;
    QTest::newRow("minute before")
        << next << before << qint16(0) << qint16(0) << qint16(0) << false;
    QTest::newRow("its minute") << next << after << qint16(0) << qint16(0) << qint16(0) << true;
    QTest::newRow("sending") << next << after << qint16(-1) << qint16(-1) << qint16(0) << false;
    QTest::newRow("list busy") << next << after << qint16(-1) << qint16(0) << qint16(-1) << false;
    QTest::newRow("unreadable") << QStringLiteral("later") << before << qint16(0) << qint16(0)
                                << qint16(0) << true;
}

void TestSendScheduler::timerRunsWhenDue()
{
    QFETCH(QString, nextSendTime);
    QFETCH(QDateTime, now);
    QFETCH(qint16, outboxChanged);
    QFETCH(qint16, sending);
    QFETCH(qint16, listBusy);
    QFETCH(bool, runs);

    // The fake clock and the three globals are all the timer judges by, so they are set before it
    // fires.
    m_clock->setNow(now);
    Globals::g_bOutboxChanged = outboxChanged;
    Globals::g_bSendingMail = sending;
    Globals::g_bMailingListBusy = listBusy;
    Handed handed;
    const WindowFactory factory = factoryFor(handed);
    SendScheduler scheduler(factory);
    // Set directly, so the case does not depend on a SentMail run.
    scheduler.setNextSendTime(nextSendTime);
    scheduler.tmrSentMail_Timer(m_catalog, m_preference.get());
    // A run always leaves the next send time a day ahead of an empty Outbox.
    QCOMPARE(scheduler.NextSendTime(),
             runs ? StoredDateTime::ToGeneralText(now.addDays(1)) : nextSendTime);
    // Only the unreadable row must log; the others leave no such line.
    if (nextSendTime == QLatin1String("later")) {
        QVERIFY(m_fixture->errorLog().contains(
            QStringLiteral("tmrSendMail_Error: the next send time 'later' is not a date")));
    }
}

QTEST_MAIN(TestSendScheduler)
#include "tst_sendscheduler.moc"
