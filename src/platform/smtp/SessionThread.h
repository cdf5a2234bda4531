#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Fiber;

// A thread that carries several sessions at once, each in a fiber of its own:
// a session that waits for its server gives the thread to the others, and the
// thread waits for all their sockets in one poll. A thread per session would
// sleep and be woken for every reply, which costs the client and the server
// more than the sending itself.
class SessionThread : public QThread
{
public:
    SessionThread();
    // Waits for the fibers to end.
    ~SessionThread() override;

    // Runs `body` in a fiber of its own on this thread. From any thread.
    void spawn(std::function<void()> body);
    // Lets the thread end once all its fibers have ended. From any thread.
    void finish();
    // Wakes the fibers waiting in waitForWake(). From any thread.
    void wake();
    // Sets `done` and wakes the fibers waiting in waitForWake(). From any
    // thread; the thread does not end before this returns, so the caller may
    // go on using it to the end even when a fiber sees `done` at once.
    void complete(std::atomic_bool &done);

    // The session thread whose fiber calls, or nullptr outside such a fiber.
    static SessionThread *current();
    // Inside one of its fibers: waits up to `timeoutMs` (negative: no limit)
    // for poll `events` on the descriptor while the other fibers go on. The
    // events that came, or 0 when the time ran out.
    short waitFor(int descriptor, short events, int timeoutMs);
    // Inside one of its fibers: waits for wake() (or complete(), spawn(),
    // finish()).
    void waitForWake();
    // On the thread: how many fibers it carries.
    int fiberCount() const { return int(m_tasks.size()); }
    // Inside one of its fibers that let the thread's Qt events run: the
    // other fibers waiting for a descriptor look again, as a socket of theirs
    // may have taken in what they wait for.
    void recheckOthers();

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;
    struct Task
    {
        std::unique_ptr<Fiber> fiber;
        bool ready = true;
        // What the suspended fiber waits for.
        int descriptor = -1;
        short events = 0;
        short revents = 0;
        bool forWake = false;
        Clock::time_point deadline = Clock::time_point::max();
    };

    void suspendRunning(int timeoutMs);
    void startSpawned();
    void resumeReady();
    // Polls the waiting fibers' descriptors and marks those whose wait ended.
    void pollWaiting();
    bool finished();

    Task *m_running = nullptr;
    std::vector<std::unique_ptr<Task>> m_tasks;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;

    QMutex m_mutex;
    std::vector<std::function<void()>> m_spawned;
    bool m_finishing = false;
};
