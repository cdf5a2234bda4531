// The check-mail scheduler: which accounts a pass takes, the interval
// between passes, the receives one after another in hidden receive
// windows, and the last check written for each account.
#include "CheckMailScheduler.h"
#include "FakeClock.h"
#include "MainWindowFixture.h"
#include "StoredDateTime.h"

#include <QtTest>

namespace {

// Arming time, thirty seconds into a minute, so a tick twenty seconds later still falls in the
// same minute, and a tick sixty seconds later falls in the next one.
const QDateTime kArmed(QDate(2024, 6, 5), QTime(10, 0, 30));

// Stands in for the receive window: records each load and unload, and the
// test raises ReceiveMailDone.
struct ReceiveWindows
{
    // Ordered record of "load X" and "unload X" for each receive window, plus "no catalog"
    // whenever the factory is called with a null catalog.
    QStringList events;
    // Completion callback from the latest ScheduleReceiveMail call; each load replaces it.
    std::function<void()> done;

    // The current window raises ReceiveMailDone (which loads the next).
    void finish()
    {
        // Raising done can load the next window, which assigns a new callback to done while the
        // old one is still running; calling through this local copy keeps the running function
        // alive until it returns.
        const std::function<void()> raise = done;
        raise();
    }

    // The lambdas capture this, so the ReceiveWindows object must outlive every scheduler built on
    // the returned factory; cleanup resets the scheduler before the windows for that reason.
    WindowFactory factory()
    {
        WindowFactory made;
        made.ScheduleReceiveMail = [this](const clsCatalogPtr &catalog,
                                          const clsAccountPtr &account,
                                          std::function<void()> onDone) -> std::function<void()> {
            if (!catalog)
                events << QStringLiteral("no catalog");
            const QString name = account->Name;
            events << QStringLiteral("load ") + name;
            done = std::move(onDone);
            // The returned closure is the window's unload handle; the tests expect the scheduler
            // to call it before the next load, giving "unload A" ahead of "load B".
            return std::function<void()>(
                [this, name] { events << QStringLiteral("unload ") + name; });
        };
        return made;
    }
};

} // namespace

// Each test drives the scheduler only through tickAt and ReceiveWindows::finish, and reads the
// results back from the scheduler, the catalog, the event record and the fixture's error log.
class TestCheckMailScheduler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstTickAfterArmingRunsAPass();
    void accountsAreDue_data();
    void accountsAreDue();
    void intervalIsTheSmallestCheckTime();
    void dueAccountsAreReceivedOneAfterAnother();
    void lastCheckAloneIsWritten();
    void unreadableLastCheckIsLoggedOnce();
    void busyFlagsHoldThePass();
    void silentReceiveWindowIsLeftAfterTheBound();
    void withoutReceivingThePassEnds();

private:
    clsAccountPtr addAccount(const QString &name, qint32 checkTime, const QString &lastCheck);
    // Moves the clock and ticks.
    void tickAt(CheckMailScheduler &scheduler, const QDateTime &when);
    QString storedLastCheck(const clsAccountPtr &account) const;

    std::unique_ptr<MainWindowFixture> m_fixture;
    // tickAt sets this clock's time before each tick, and LastCheckPass and LastCheck values are
    // compared against the times it was given.
    std::unique_ptr<FakeClock> m_clock;
    clsCatalogPtr m_catalog;
    // A scheduler armed at kArmed over the stand-in receive windows.
    std::unique_ptr<ReceiveWindows> m_windows;
    WindowFactory m_factory;
    std::unique_ptr<CheckMailScheduler> m_scheduler;
};

// The clock starts at kArmed before the scheduler is built, so Armed records kArmed as the last
// pass; firstTickAfterArmingRunsAPass depends on that.
void TestCheckMailScheduler::init()
{
    m_fixture = std::make_unique<MainWindowFixture>();
    m_clock = std::make_unique<FakeClock>(kArmed);
    m_catalog = m_fixture->openDatabase();
    m_windows = std::make_unique<ReceiveWindows>();
    // The factory is taken from m_windows after it exists, because its lambdas point into that
    // object.
    m_factory = m_windows->factory();
    m_scheduler = std::make_unique<CheckMailScheduler>(m_factory);
    m_scheduler->Armed();
}

// Members are released in the reverse order of init, the scheduler first because its factory still
// refers to m_windows.
void TestCheckMailScheduler::cleanup()
{
    m_scheduler.reset();
    m_windows.reset();
    m_catalog.reset();
    m_clock.reset();
    m_fixture.reset();
    // The busy flags are globals, so they are cleared here; otherwise a flag left set could hold
    // every later pass.
    Globals::g_bSendingMail = 0;
    Globals::g_bMailingListBusy = 0;
}

// Adds an account of type 1 to the catalog with the given interval in minutes and the stored
// last-check text, which may be empty or unreadable.
clsAccountPtr TestCheckMailScheduler::addAccount(const QString &name, qint32 checkTime,
                                                 const QString &lastCheck)
{
    auto account = clsAccountPtr::create();
    account->AccountType = 1;
    account->Name = name;
    account->CheckTime = checkTime;
    account->LastCheck = lastCheck;
    // A failed insert aborts the whole run, since every later expectation assumes the account
    // exists.
    if (!m_catalog->AddAccount(account))
        qFatal("cannot add an account");
    return account;
}

// Takes the scheduler as a parameter so that withoutReceivingThePassEnds can tick its own local
// scheduler instead of m_scheduler.
void TestCheckMailScheduler::tickAt(CheckMailScheduler &scheduler, const QDateTime &when)
{
    m_clock->setNow(when);
    scheduler.tmrCheckMail_Timer(m_catalog);
}

// Reads the account again from the catalog rather than using the in-memory copy, because the
// scheduler writes LastCheck to the database; an empty string is returned when the account is
// gone.
QString TestCheckMailScheduler::storedLastCheck(const clsAccountPtr &account) const
{
    const clsAccountPtr stored = m_catalog->GetAllTypeAccount(account->id);
    return stored ? stored->LastCheck : QString();
}

void TestCheckMailScheduler::firstTickAfterArmingRunsAPass()
{
    CheckMailScheduler &scheduler = *m_scheduler;
    tickAt(scheduler, kArmed.addSecs(20)); // same minute: no pass yet
    QCOMPARE(scheduler.LastCheckPass(), kArmed);
    // At 10:01:30 a new minute has begun, so the first pass after arming runs.
    tickAt(scheduler, kArmed.addSecs(60));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(60));
    // No account at all: a pass every sixth minute.
    QCOMPARE(scheduler.CheckInterval(), 5);
    // The previous pass was at 10:01; at 10:06:30 only five minute boundaries lie behind it, which
    // is not more than the interval of 5, so no pass runs; at 10:07:30 six boundaries lie behind
    // it and the pass runs.
    tickAt(scheduler, kArmed.addSecs(60 * 6));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(60));
    tickAt(scheduler, kArmed.addSecs(60 * 7));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(60 * 7));
}

void TestCheckMailScheduler::accountsAreDue_data()
{
    QTest::addColumn<qint32>("checkTime");
    QTest::addColumn<QDateTime>("lastCheck");
    QTest::addColumn<bool>("due");

    // The tick is at now = 10:01:30, and minute drops the seconds to 10:01:00.
    const QDateTime now = kArmed.addSecs(60);
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    // Adding 59 seconds shows that seconds are ignored: 09:52:59 is 9 boundaries before 10:01, one
    // short of 10 and so not due, while 09:51:59 is 10 boundaries before and is due.
    QTest::newRow("9 boundaries of 10") << 10 << minute.addSecs(-9 * 60 + 59) << false;
    QTest::newRow("10 boundaries of 10") << 10 << minute.addSecs(-10 * 60 + 59) << true;
    // A check time of 0 is never due, however old the last check is.
    QTest::newRow("never checked automatically") << 0 << minute.addDays(-5) << false;
    // 5000 minutes is more than three days, yet a last check two calendar days back is due while
    // 2880 minutes have passed; one day back is not.
    QTest::newRow("two calendar days ago") << 5000 << now.addDays(-2) << true;
    QTest::newRow("yesterday, longer interval") << 5000 << now.addDays(-1) << false;
}

void TestCheckMailScheduler::accountsAreDue()
{
    QFETCH(qint32, checkTime);
    QFETCH(QDateTime, lastCheck);
    QFETCH(bool, due);

    addAccount(QStringLiteral("Shop"), checkTime, StoredDateTime::ToText(lastCheck));
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    tickAt(scheduler, kArmed.addSecs(60));
    QCOMPARE(windows.events, due ? QStringList{QStringLiteral("load Shop")} : QStringList{});
    QCOMPARE(scheduler.Scheduling(), due);
    // A check time of 0 leaves the interval at its default of 5 instead of lowering it.
    QCOMPARE(scheduler.CheckInterval(), checkTime == 0 ? 5 : checkTime);
}

// A receives nothing because its last check is recent, B because its check time is 0, and C
// because its last check cannot be read.
void TestCheckMailScheduler::intervalIsTheSmallestCheckTime()
{
    const QString recent = StoredDateTime::ToText(kArmed);
    addAccount(QStringLiteral("A"), 30, recent);
    addAccount(QStringLiteral("B"), 0, recent);
    addAccount(QStringLiteral("C"), 10, QString()); // unreadable still counts
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    tickAt(scheduler, kArmed.addSecs(60));
    // The interval is 10, the smallest nonzero check time; B's 0 is skipped, and C's value counts
    // even though C can never be due.
    QCOMPARE(scheduler.CheckInterval(), 10);
    QVERIFY(windows.events.isEmpty());
    // The next pass runs once more than 10 boundaries lie behind the last.
    tickAt(scheduler, kArmed.addSecs(11 * 60));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(60));
    // From 10:01 to 10:11:30 there are 10 boundaries, not more than 10, so no pass runs; at
    // 10:12:30 there are 11 and the pass runs.
    tickAt(scheduler, kArmed.addSecs(12 * 60));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(12 * 60));
}

void TestCheckMailScheduler::dueAccountsAreReceivedOneAfterAnother()
{
    const QString old = StoredDateTime::ToText(kArmed.addDays(-3));
    const clsAccountPtr a = addAccount(QStringLiteral("A"), 10, old);
    const clsAccountPtr b = addAccount(QStringLiteral("B"), 10, old);
    const clsAccountPtr c = addAccount(QStringLiteral("C"), 10, old);
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    const QDateTime start = kArmed.addSecs(60);
    tickAt(scheduler, start);
    // Only one receive window exists at a time: the pass loads A alone and writes A's LastCheck as
    // ToText of the load time, leaving B and C unchanged until their own loads.
    QCOMPARE(windows.events, QStringList{QStringLiteral("load A")});
    QCOMPARE(storedLastCheck(a), StoredDateTime::ToText(start));
    QCOMPARE(storedLastCheck(b), old);

    // Further ticks wait for the receive.
    tickAt(scheduler, start.addSecs(600));
    QCOMPARE(windows.events.size(), 1);

    const QDateTime doneA = start.addSecs(700);
    m_clock->setNow(doneA);
    windows.finish();
    // On ReceiveMailDone, A's LastCheck is written again in ToGeneralText form with the completion
    // time; that same event unloads A and loads B, writing B's load time in ToText form.
    QCOMPARE(storedLastCheck(a), StoredDateTime::ToGeneralText(doneA));
    QCOMPARE(storedLastCheck(b), StoredDateTime::ToText(doneA));
    windows.finish();
    windows.finish();
    QCOMPARE(windows.events, QStringList({QStringLiteral("load A"), QStringLiteral("unload A"),
                                          QStringLiteral("load B"), QStringLiteral("unload B"),
                                          QStringLiteral("load C"), QStringLiteral("unload C")}));
    // Scheduling drops to false only after the third completion, and C's value equals doneA
    // because the clock did not move.
    QVERIFY(!scheduler.Scheduling());
    QCOMPARE(storedLastCheck(c), StoredDateTime::ToGeneralText(doneA));
    // The log holds one start line, then one load line and one done line per account, and ends
    // with the CRLF-terminated m_bSchedule line.
    const QString log = m_fixture->errorLog();
    QVERIFY(log.contains(QStringLiteral("============== start ScheduleCheckMail at : ")
                         + StoredDateTime::ToGeneralText(start) + QStringLiteral(" ===========")));
    QCOMPARE(log.count(QStringLiteral("ScheduleCheckMail - Load m_frmReceiveMail")), 3);
    QCOMPARE(log.count(QStringLiteral("=========== ReceiveMailDone at ")), 3);
    QVERIFY(log.endsWith(QStringLiteral("ScheduleCheckMail - m_bSchedule = False\r\n")));
}

// An edit saved to the catalog while a receive runs must survive completion; writing back the
// whole account record read at load time would undo the edit.
void TestCheckMailScheduler::lastCheckAloneIsWritten()
{
    const clsAccountPtr shop =
        addAccount(QStringLiteral("Shop"), 10, StoredDateTime::ToText(kArmed.addDays(-3)));
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    tickAt(scheduler, kArmed.addSecs(60));
    // The account editor saves a change while the mail is received.
    const clsAccountPtr edited = m_catalog->GetAllTypeAccount(shop->id);
    edited->SMTPServer = QStringLiteral("smtp.edited.test");
    QVERIFY(m_catalog->UpdateAccount(edited));
    windows.finish();
    const clsAccountPtr stored = m_catalog->GetAllTypeAccount(shop->id);
    QCOMPARE(stored->SMTPServer, QStringLiteral("smtp.edited.test"));
    QCOMPARE(stored->LastCheck, StoredDateTime::ToGeneralText(kArmed.addSecs(60)));
}

// With a check time of 1, the ticks at 10:01:30 and 10:03:30 both run passes, yet the empty last
// check is logged once and never loads a window.
void TestCheckMailScheduler::unreadableLastCheckIsLoggedOnce()
{
    addAccount(QStringLiteral("Shop"), 1, QString());
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    tickAt(scheduler, kArmed.addSecs(60));
    tickAt(scheduler, kArmed.addSecs(180));
    QCOMPARE(scheduler.LastCheckPass(), kArmed.addSecs(180));
    QVERIFY(windows.events.isEmpty());
    QCOMPARE(m_fixture->errorLog().count(
                 QStringLiteral("tmrCheckMail: the last check '' of account 'Shop' is not a date")),
             1);
}

// Each flag is set to -1 in turn for one tick; neither tick runs a pass, so LastCheckPass stays at
// kArmed and no window is loaded.
void TestCheckMailScheduler::busyFlagsHoldThePass()
{
    addAccount(QStringLiteral("Shop"), 10, StoredDateTime::ToText(kArmed.addDays(-3)));
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    for (qint16 *flag : {&Globals::g_bSendingMail, &Globals::g_bMailingListBusy}) {
        *flag = -1;
        tickAt(scheduler, kArmed.addSecs(120));
        *flag = 0;
    }
    QCOMPARE(scheduler.LastCheckPass(), kArmed);
    QVERIFY(windows.events.isEmpty());
}

void TestCheckMailScheduler::silentReceiveWindowIsLeftAfterTheBound()
{
    const QString old = StoredDateTime::ToText(kArmed.addDays(-3));
    addAccount(QStringLiteral("A"), 10, old);
    addAccount(QStringLiteral("B"), 10, old);
    ReceiveWindows &windows = *m_windows;
    CheckMailScheduler &scheduler = *m_scheduler;
    const QDateTime start = kArmed.addSecs(60);
    tickAt(scheduler, start);
    // The bound is measured from the tick that loaded A; one second short of it, A is still
    // waiting.
    tickAt(scheduler, start.addSecs(CheckMailScheduler::ReceiveBoundSecs - 1));
    QCOMPARE(windows.events, QStringList{QStringLiteral("load A")});
    // When the bound is reached, A's window is unloaded and the pass moves on to B, as it would
    // after a ReceiveMailDone, and the silence is logged.
    tickAt(scheduler, start.addSecs(CheckMailScheduler::ReceiveBoundSecs));
    QCOMPARE(windows.events, QStringList({QStringLiteral("load A"), QStringLiteral("unload A"),
                                          QStringLiteral("load B")}));
    QVERIFY(m_fixture->errorLog().contains(
        QStringLiteral("ScheduleCheckMail - no ReceiveMailDone for account 'A' after 60 minutes")));
}

void TestCheckMailScheduler::withoutReceivingThePassEnds()
{
    const clsAccountPtr shop =
        addAccount(QStringLiteral("Shop"), 10, StoredDateTime::ToText(kArmed.addDays(-3)));
    // A default WindowFactory offers no ScheduleReceiveMail, so the pass ends at once and
    // m_scheduler, which is never ticked here, plays no part.
    const WindowFactory factory;
    CheckMailScheduler scheduler(factory);
    scheduler.Armed();
    tickAt(scheduler, kArmed.addSecs(60));
    QVERIFY(!scheduler.Scheduling());
    QVERIFY(m_fixture->errorLog().contains(
        QStringLiteral("ScheduleCheckMail - receiving mail is not available")));
    // Nothing was received, so the account stays due.
    QCOMPARE(storedLastCheck(shop), StoredDateTime::ToText(kArmed.addDays(-3)));
}

QTEST_MAIN(TestCheckMailScheduler)
#include "tst_checkmailscheduler.moc"
