#pragma once

#include "SmtpJob.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

class SmtpJobQueue;

// One worker thread of a mass sender: takes jobs from the queue one after
// another and sends them over its own SMTP connection, which it keeps open
// between messages and ends with QUIT when it stops. While the server takes
// in one message, the worker takes and composes its next one and, with
// PIPELINING, sends that one's envelope right behind it. Once a connection it
// opened to a server timed out, the messages waiting for that server fail at
// once with the same error instead of each waiting out its own time-out.
class SmtpWorker : public QThread
{
public:
    // Called on the worker's thread with each job's outcome.
    using Report = std::function<void(const SmtpJobReport &)>;

    SmtpWorker(SmtpJobQueue &queue, int index, Report report);

    // Drops the message under way (its outcome is not reported).
    void cancel() { m_cancel = true; }

protected:
    void run() override;

private:
    // Reports every job waiting for `server`, and `next` when it is for that
    // server, with the outcome of `failed`.
    void failWaitingJobs(const SmtpJobReport &failed, const SmtpServer &server,
                         std::optional<PreparedJob> &next);

    SmtpJobQueue &m_queue;
    const int m_index;
    const Report m_report;
    std::atomic_bool m_cancel{false};
};
