#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

// The work of storing received messages, done on a thread of its own so
// that the window's thread stays free while a session receives: each piece
// of work runs there, one after another in the order given, and its result
// comes back on the queue's own thread in that same order.
class ReceiveStoreQueue : public QObject
{
    Q_OBJECT

public:
    explicit ReceiveStoreQueue(QObject *parent = nullptr);
    // Waits for the work queued; results not yet delivered are dropped.
    ~ReceiveStoreQueue() override;

    // Runs `work` on the queue's thread (none: nothing to do, true), then
    // `done` with its result on this object's thread, after the `done` of
    // everything queued before.
    void Run(std::function<bool()> work, std::function<void(bool)> done);
    // Pieces of work queued whose `done` has not run yet.
    int Pending() const { return m_pending; }

private:
    struct Piece
    {
        std::function<bool()> work;
        std::function<void(bool)> done;
        bool result = true;
    };

    void work();
    void deliver();

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Piece> m_queued;   // waiting for the worker
    std::deque<Piece> m_finished; // waiting for deliver()
    bool m_idle = false;          // the worker sleeps on m_wake
    bool m_delivering = false;    // a deliver() is posted and not yet begun
    bool m_stopping = false;
    int m_pending = 0;
    std::unique_ptr<QThread> m_thread;
};
