// Fibers sharing one thread: each resumed when what it waits for comes, in
// that order, and none held up by another's wait; sessions on such threads
// waiting for jobs.
#include "Fiber.h"
#include "SessionThread.h"
#include "SmtpJobQueue.h"

#include <cfenv>

#include <QMutex>
#include <QtTest>

#include <poll.h>
#include <unistd.h>

namespace {

// The steps the fibers took, in order, from whichever thread.
class Journal
{
public:
    void add(const QString &step)
    {
        QMutexLocker lock(&m_mutex);
        m_steps << step;
    }
    QStringList steps() const
    {
        QMutexLocker lock(&m_mutex);
        return m_steps;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_steps;
};

class Pipe
{
public:
    Pipe() { QVERIFY(::pipe(m_ends) == 0); }
    ~Pipe()
    {
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }
    int readEnd() const { return m_ends[0]; }
    void put(char byte) { QCOMPARE(::write(m_ends[1], &byte, 1), 1); }
    char take()
    {
        char byte = 0;
        return ::read(m_ends[0], &byte, 1) == 1 ? byte : char(0);
    }

private:
    int m_ends[2] = {-1, -1};
};

} // namespace

class TestSessionThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEachSidesValuesAndRoundingAcrossSwitches();
    void resumesEachFiberWhenItsDescriptorIsReady();
    void wakesTheFibersWaitingForWork();
    void handsEachJobToASessionStillWaiting();
};

void TestSessionThread::keepsEachSidesValuesAndRoundingAcrossSwitches()
{
    // A third, rounded the way the running side has set.
    const auto third = [] {
        volatile double one = 1.0;
        return one / 3.0;
    };
    const double nearest = third();
    QStringList wrong;
    const auto expect = [&](bool ok, const QString &what) {
        if (!ok)
            wrong << what;
    };
    // Each fiber sets a rounding of its own and keeps a running sum in its
    // locals while it switches back and forth; the inner one is resumed from
    // inside the outer one.
    Fiber inner([&] {
        std::fesetround(FE_DOWNWARD);
        const double down = third();
        quint64 sum = 0;
        for (quint64 i = 1; i <= 50; ++i) {
            sum += i * i;
            Fiber::suspend();
            expect(std::fegetround() == FE_DOWNWARD && third() == down, "inner rounding");
        }
        expect(sum == 42925, "inner sum");
    });
    Fiber outer([&] {
        std::fesetround(FE_UPWARD);
        const double up = third();
        quint64 sum = 0;
        for (quint64 i = 1; i <= 50; ++i) {
            inner.resume();
            expect(std::fegetround() == FE_UPWARD && third() == up, "outer rounding");
            sum += i * 3;
            Fiber::suspend();
        }
        inner.resume();
        expect(sum == 3825, "outer sum");
    });
    for (int round = 0; round < 51 && !outer.finished(); ++round) {
        outer.resume();
        expect(std::fegetround() == FE_TONEAREST && third() == nearest, "caller rounding");
    }
    QVERIFY(outer.finished());
    QVERIFY(inner.finished());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", ")));
    // The three roundings really differ, so the checks above could fail.
    std::fesetround(FE_UPWARD);
    const double up = third();
    std::fesetround(FE_TONEAREST);
    QVERIFY(up != nearest);
}

void TestSessionThread::resumesEachFiberWhenItsDescriptorIsReady()
{
    Pipe first, second;
    Journal journal;
    SessionThread thread;
    thread.start();
    const auto reader = [&](const QString &name, Pipe &pipe) {
        return [&, name] {
            journal.add(name + " waits");
            const short events = SessionThread::current()->waitFor(pipe.readEnd(), POLLIN, 10000);
            journal.add(QStringLiteral("%1 read %2 (%3)")
                            .arg(name, QChar::fromLatin1(pipe.take()))
                            .arg(events & POLLIN ? "ready" : "timed out"));
        };
    };
    thread.spawn(reader(QStringLiteral("first"), first));
    thread.spawn(reader(QStringLiteral("second"), second));
    // A fiber whose time runs out wakes without holding up the others.
    thread.spawn([&] {
        const short events = SessionThread::current()->waitFor(first.readEnd(), POLLOUT, 50);
        journal.add(QStringLiteral("timer %1").arg(events == 0 ? "ran out" : "saw events"));
    });
    QTRY_COMPARE(journal.steps().size(), 3);
    // The second's descriptor comes first: it goes on, the first still waits.
    second.put('b');
    QTRY_COMPARE(journal.steps().size(), 4);
    first.put('a');
    QTRY_COMPARE(journal.steps().size(), 5);
    thread.finish();
    QVERIFY(thread.wait(5000));
    QCOMPARE(journal.steps(), QStringList({"first waits", "second waits", "timer ran out",
                                           "second read b (ready)", "first read a (ready)"}));
    QCOMPARE(SessionThread::current(), nullptr);
}

void TestSessionThread::wakesTheFibersWaitingForWork()
{
    Journal journal;
    SessionThread thread;
    thread.start();
    std::atomic_int work{0};
    for (const QString &name : {QStringLiteral("one"), QStringLiteral("two")}) {
        thread.spawn([&, name] {
            while (work.load() == 0)
                SessionThread::current()->waitForWake();
            journal.add(name + QStringLiteral(" works"));
        });
    }
    // Not finished while a fiber waits.
    thread.finish();
    QVERIFY(!thread.wait(200));
    QVERIFY(journal.steps().isEmpty());
    work = 1;
    thread.wake();
    QVERIFY(thread.wait(5000));
    QCOMPARE(journal.steps(), QStringList({"one works", "two works"}));
}

void TestSessionThread::handsEachJobToASessionStillWaiting()
{
    SmtpJobQueue queue;
    queue.setWorkerLimit(2);
    Journal journal;
    const auto takeOnce = [&](int index) {
        return [&, index] {
            const std::optional<SmtpJob> job = queue.take(index);
            journal.add(QStringLiteral("%1 took %2").arg(index).arg(job ? job->key : 0));
        };
    };
    SessionThread first, second;
    first.start();
    second.start();
    second.spawn(takeOnce(1));
    QTest::qWait(100);
    first.spawn(takeOnce(0));
    QTest::qWait(100);
    // The second thread is busy when the first job comes, so the session
    // of the first, woken for some other reason meanwhile, takes it.
    std::atomic_bool busy{true};
    second.spawn([&] {
        while (busy.load()) {
        }
    });
    QTest::qWait(50);
    SmtpJob job;
    job.key = 1;
    queue.push(job);
    first.wake();
    QTRY_COMPARE(journal.steps(), QStringList({"0 took 1"}));
    busy = false;
    QTest::qWait(100);
    // The next job reaches the session that still waits.
    job.key = 2;
    queue.push(job);
    QTRY_COMPARE(journal.steps(), QStringList({"0 took 1", "1 took 2"}));
    queue.shutDown();
    first.finish();
    second.finish();
}

QTEST_GUILESS_MAIN(TestSessionThread)
#include "tst_sessionthread.moc"
