#pragma once

#include "SmtpJob.h"

#include <atomic>
#include <functional>
#include <optional>

class SmtpJobQueue;

// One session of a mass sender: takes jobs from the queue one after another
// and sends them over its own SMTP connection, which it keeps open between
// messages and ends with QUIT when it stops. While the server takes in one
// message, the worker takes and composes its next one and, with PIPELINING,
// sends that one's envelope right behind it. Once a connection it opened to a
// server timed out, the messages waiting for that server fail at once with
// the same error instead of each waiting out its own time-out.
class SmtpWorker
{
public:
    // Called with each job's outcome, on the thread that runs the worker.
    using Report = std::function<void(const SmtpJobReport &)>;

    SmtpWorker(SmtpJobQueue &queue, int index, Report report);

    // Sends jobs until the queue has none for this worker any more. Inside a
    // fiber of a session thread; when it returns the worker is finished().
    void run();
    // Drops the message under way (its outcome is not reported).
    void cancel() { m_cancel = true; }
    bool finished() const { return m_finished; }

private:
    void sendJobs();
    // Composes the job's message into `prepared`.
    void prepare(SmtpJob job, std::optional<PreparedJob> &prepared);
    // Reports every job waiting for `server`, and `next` when it is for that
    // server, with the outcome of `failed`.
    void failWaitingJobs(const SmtpJobReport &failed, const SmtpServer &server,
                         std::optional<PreparedJob> &next);

    SmtpJobQueue &m_queue;
    const int m_index;
    const Report m_report;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_finished{false};
};
