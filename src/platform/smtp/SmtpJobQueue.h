#pragma once

#include "SmtpJob.h"

#include <QMutex>

#include <deque>
#include <optional>

class SessionThread;

// The jobs waiting for a worker, shared by a mass sender and its workers.
class SmtpJobQueue
{
public:
    void push(SmtpJob job);
    // The next job for worker `index`, waiting for one to come; nothing once
    // the queue is shut down or the worker is beyond the worker limit. Inside
    // a fiber of a session thread: the thread's other sessions go on meanwhile.
    std::optional<SmtpJob> take(int index);
    // The same without waiting: nothing when no job is waiting.
    std::optional<SmtpJob> tryTake(int index);
    qsizetype size() const;
    // Drops every waiting job; returns how many.
    qsizetype clear();
    // Takes every waiting job for that server (SmtpServer::sameMachine), in
    // their order.
    std::deque<SmtpJob> takeAllFor(const SmtpServer &server);
    void setWorkerLimit(int limit);
    void shutDown();

private:
    // A session waiting in take().
    struct Waiter
    {
        SessionThread *thread;
    };
    // Wakes the first waiting session, or all of them.
    void wakeWaiting(bool all);

    mutable QMutex m_mutex;
    std::deque<SmtpJob> m_jobs;
    // From a session's wait until it is woken for a job; one that wakes for
    // another reason takes itself off.
    std::deque<Waiter *> m_waiting;
    int m_workerLimit = 1;
    bool m_shutDown = false;
};
