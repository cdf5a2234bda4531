// The queue that stores received messages off the window's thread: its work
// runs on another thread in the order given, the results come back on the
// queue's thread in that order, the event loop runs meanwhile, and a queue
// that goes away waits for the work under way.
#include "ReceiveStoreQueue.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>

class TestReceiveStoreQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void worksOffThisThreadAndAnswersInOrder();
    void theEventLoopRunsWhileWorkIsUnderWay();
    void goingAwayWaitsForTheWorkAndDropsItsResults();
};

void TestReceiveStoreQueue::worksOffThisThreadAndAnswersInOrder()
{
    ReceiveStoreQueue queue;
    QThread *const here = QThread::currentThread();
    QMutex mutex;
    QList<int> worked;
    QList<int> answered;
    QList<bool> results;
    bool wrongThread = false;
    constexpr int kCount = 50;
    for (int i = 0; i < kCount; ++i) {
        // Every third piece has nothing to do; every other one fails.
        std::function<bool()> work;
        if (i % 3 != 0)
            work = [&, i] {
                QMutexLocker lock(&mutex);
                wrongThread = wrongThread || QThread::currentThread() == here;
                worked << i;
                return i % 2 == 0;
            };
        queue.Run(work, [&, i](bool result) {
            wrongThread = wrongThread || QThread::currentThread() != here;
            answered << i;
            results << result;
        });
    }
    QCOMPARE(queue.Pending(), kCount);
    QVERIFY(QTest::qWaitFor([&] { return queue.Pending() == 0; }, 30000));
    QVERIFY(!wrongThread);
    QList<int> expectedWork;
    QList<int> expectedAnswers;
    QList<bool> expectedResults;
    for (int i = 0; i < kCount; ++i) {
        if (i % 3 != 0)
            expectedWork << i;
        expectedAnswers << i;
        expectedResults << (i % 3 == 0 || i % 2 == 0);
    }
    QCOMPARE(worked, expectedWork);
    QCOMPARE(answered, expectedAnswers);
    QCOMPARE(results, expectedResults);
}

void TestReceiveStoreQueue::theEventLoopRunsWhileWorkIsUnderWay()
{
    // The work can only finish after this thread has handled an event that
    // comes after it was queued: work done on this thread would wait in
    // vain and fail.
    ReceiveStoreQueue queue;
    QSemaphore handled;
    std::optional<bool> result;
    queue.Run([&] { return handled.tryAcquire(1, 30000); }, [&](bool ok) { result = ok; });
    QTimer::singleShot(0, [&] { handled.release(); });
    QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 60000));
    QVERIFY(*result);
}

void TestReceiveStoreQueue::goingAwayWaitsForTheWorkAndDropsItsResults()
{
    auto queue = std::make_unique<ReceiveStoreQueue>();
    QSemaphore started;
    std::atomic_bool finished{false};
    bool answered = false;
    queue->Run(
        [&] {
            started.release();
            QThread::msleep(50);
            finished = true;
            return true;
        },
        [&](bool) { answered = true; });
    started.acquire();
    queue.reset();
    QVERIFY(finished);
    QCoreApplication::processEvents();
    QVERIFY(!answered);
}

QTEST_GUILESS_MAIN(TestReceiveStoreQueue)
#include "tst_receivestorequeue.moc"
