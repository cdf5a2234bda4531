#include "SmtpWorker.h"

#include "SmtpJobQueue.h"
#include "SmtpSession.h"

SmtpWorker::SmtpWorker(SmtpJobQueue &queue, int index, Report report)
    : m_queue(queue)
    , m_index(index)
    , m_report(std::move(report))
{}

void SmtpWorker::run()
{
    SmtpSession session(nullptr, &m_cancel);
    std::optional<PreparedJob> next;
    for (;;) {
        if (!next) {
            std::optional<SmtpJob> job = m_queue.take(m_index);
            if (!job)
                break;
            next.emplace(std::move(*job));
        }
        const PreparedJob current = std::move(*next);
        next.reset();
        // While the server takes this message in, the next one is composed,
        // and its envelope may go out right behind it.
        const SmtpJobReport report =
            current.send(session, SmtpSession::After::KeepOpen, [&]() -> const SmtpEnvelope * {
                if (std::optional<SmtpJob> job = m_queue.tryTake(m_index))
                    next.emplace(std::move(*job));
                return next && next->canFollow(current) ? &next->envelope() : nullptr;
            });
        if (m_cancel)
            continue;
        m_report(report);
        if (report.result.timedOut && session.openedForLastMessage())
            failWaitingJobs(report, current.job().server, next);
    }
    session.quit();
}

void SmtpWorker::failWaitingJobs(const SmtpJobReport &failed, const SmtpServer &server,
                                 std::optional<PreparedJob> &next)
{
    if (next && next->job().server.sameMachine(server)) {
        m_report(reportOf(next->job(), failed.result));
        next.reset();
    }
    for (const SmtpJob &job : m_queue.takeAllFor(server))
        m_report(reportOf(job, failed.result));
}
