#include "SmtpJobQueue.h"

#include "SessionThread.h"

#include <algorithm>

void SmtpJobQueue::push(SmtpJob job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.push_back(std::move(job));
    wakeWaiting(false);
}

std::optional<SmtpJob> SmtpJobQueue::take(int index)
{
    SessionThread *thread = SessionThread::current();
    Q_ASSERT(thread);
    QMutexLocker lock(&m_mutex);
    while (!m_shutDown && index < m_workerLimit && m_jobs.empty()) {
        if (std::find(m_waiting.cbegin(), m_waiting.cend(), thread) == m_waiting.cend())
            m_waiting.push_back(thread);
        lock.unlock();
        thread->waitForWake(-1);
        lock.relock();
    }
    if (m_shutDown || index >= m_workerLimit)
        return std::nullopt;
    SmtpJob job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return job;
}

std::optional<SmtpJob> SmtpJobQueue::tryTake(int index)
{
    QMutexLocker lock(&m_mutex);
    if (m_shutDown || index >= m_workerLimit || m_jobs.empty())
        return std::nullopt;
    SmtpJob job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return job;
}

qsizetype SmtpJobQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return qsizetype(m_jobs.size());
}

qsizetype SmtpJobQueue::clear()
{
    QMutexLocker lock(&m_mutex);
    const qsizetype dropped = qsizetype(m_jobs.size());
    m_jobs.clear();
    return dropped;
}

std::deque<SmtpJob> SmtpJobQueue::takeAllFor(const SmtpServer &server)
{
    QMutexLocker lock(&m_mutex);
    std::deque<SmtpJob> taken;
    std::deque<SmtpJob> kept;
    for (SmtpJob &job : m_jobs) {
        (job.server.sameMachine(server) ? taken : kept).push_back(std::move(job));
    }
    m_jobs = std::move(kept);
    return taken;
}

void SmtpJobQueue::setWorkerLimit(int limit)
{
    QMutexLocker lock(&m_mutex);
    // The sending engine sets the limit before every batch: waking every
    // waiting worker for an unchanged limit would only cost them a turn.
    if (limit == m_workerLimit)
        return;
    m_workerLimit = limit;
    wakeWaiting(true);
}

void SmtpJobQueue::shutDown()
{
    QMutexLocker lock(&m_mutex);
    m_shutDown = true;
    wakeWaiting(true);
}

void SmtpJobQueue::wakeWaiting(bool all)
{
    // A woken thread lets all its waiting sessions look: one of them takes
    // the job, the others wait again.
    if (m_waiting.empty())
        return;
    const auto end = all ? m_waiting.end() : m_waiting.begin() + 1;
    for (auto thread = m_waiting.begin(); thread != end; ++thread)
        (*thread)->wake();
    m_waiting.erase(m_waiting.begin(), end);
}
