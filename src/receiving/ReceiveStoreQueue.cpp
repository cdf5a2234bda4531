#include "ReceiveStoreQueue.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <iterator>

namespace {

// The results handed over in one turn of the event loop at most: a store
// running far ahead must not hold the window while its rows are listed.
constexpr int kDeliveredPerTurn = 32;

} // namespace

ReceiveStoreQueue::ReceiveStoreQueue(QObject *parent)
    : QObject(parent)
{
    m_thread.reset(QThread::create([this] { work(); }));
    m_thread->start();
}

ReceiveStoreQueue::~ReceiveStoreQueue()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeOne();
    }
    m_thread->wait();
}

void ReceiveStoreQueue::Run(std::function<bool()> work, std::function<void(bool)> done)
{
    ++m_pending;
    QMutexLocker lock(&m_mutex);
    m_queued.push_back({std::move(work), std::move(done)});
    // A worker that is busy finds the piece on its own: waking it each time
    // costs a system call a message.
    if (m_idle)
        m_wake.wakeOne();
}

void ReceiveStoreQueue::work()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        if (m_queued.empty()) {
            if (m_stopping)
                return;
            m_idle = true;
            m_wake.wait(&m_mutex);
            m_idle = false;
            continue;
        }
        Piece piece = std::move(m_queued.front());
        m_queued.pop_front();
        lock.unlock();
        if (piece.work)
            piece.result = piece.work();
        lock.relock();
        if (m_stopping)
            continue; // its result is dropped, the rest still written
        m_finished.push_back(std::move(piece));
        // One posted call takes every result finished before it runs.
        if (!m_delivering) {
            m_delivering = true;
            QMetaObject::invokeMethod(this, &ReceiveStoreQueue::deliver, Qt::QueuedConnection);
        }
    }
}

void ReceiveStoreQueue::deliver()
{
    std::deque<Piece> taken;
    {
        QMutexLocker lock(&m_mutex);
        const auto count = std::min<std::size_t>(m_finished.size(), kDeliveredPerTurn);
        std::move(m_finished.begin(), m_finished.begin() + count, std::back_inserter(taken));
        m_finished.erase(m_finished.begin(), m_finished.begin() + count);
        // What is left, or finishes from now on, comes in a later turn.
        m_delivering = !m_finished.empty();
        if (m_delivering)
            QMetaObject::invokeMethod(this, &ReceiveStoreQueue::deliver, Qt::QueuedConnection);
    }
    // A `done` may end the session, and the queue with it.
    const QPointer<ReceiveStoreQueue> alive(this);
    for (Piece &piece : taken) {
        if (!alive)
            return;
        --m_pending;
        if (piece.done)
            piece.done(piece.result);
    }
}
