#pragma once

#include <QObject>
#include <QThreadPool>

#include <functional>

// The work of storing received messages, done on a thread of its own so
// that the window's thread stays free while a session receives: each piece
// of work runs there, one after another in the order given, and its result
// comes back on the queue's own thread in that same order.
class ReceiveStoreQueue : public QObject
{
    Q_OBJECT

public:
    explicit ReceiveStoreQueue(QObject *parent = nullptr);
    // Waits for the work under way; results not yet delivered are dropped.
    ~ReceiveStoreQueue() override;

    // Runs `work` on the queue's thread (none: nothing to do, true), then
    // `done` with its result on this object's thread, after the `done` of
    // everything queued before.
    void Run(std::function<bool()> work, std::function<void(bool)> done);
    // Pieces of work queued whose `done` has not run yet.
    int Pending() const { return m_pending; }

private:
    QThreadPool m_pool;
    int m_pending = 0;
};
