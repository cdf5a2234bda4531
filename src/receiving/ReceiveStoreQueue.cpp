#include "ReceiveStoreQueue.h"

#include <QMetaObject>

ReceiveStoreQueue::ReceiveStoreQueue(QObject *parent)
    : QObject(parent)
{
    // One thread takes the work in the order it was queued, and its results
    // are posted to this thread in that order.
    m_pool.setMaxThreadCount(1);
}

ReceiveStoreQueue::~ReceiveStoreQueue()
{
    m_pool.waitForDone();
}

void ReceiveStoreQueue::Run(std::function<bool()> work, std::function<void(bool)> done)
{
    ++m_pending;
    m_pool.start([this, work = std::move(work), done = std::move(done)]() mutable {
        const bool result = work ? work() : true;
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), result] {
                --m_pending;
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
