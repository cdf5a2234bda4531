#include "SmtpWorker.h"

#include "SessionThread.h"
#include "SmtpJobQueue.h"
#include "SmtpSession.h"
#include "TextTemplate.h"

#include <QThreadPool>

namespace {

// A message with at least this much text and files to encode is composed on
// the thread pool when the worker's thread carries other sessions, which go
// on meanwhile. A smaller one is composed in well under a millisecond (a
// megabyte of a template's text in about 0.2 ms), less than handing it over
// costs: waking a pool thread and being woken back took 40 us and more a
// message where the threads may spread over idle cores, and the message's
// bytes were then sent from another core's cache.
constexpr qsizetype kComposeAsideBytes = 4 * 1024 * 1024;

qsizetype bytesToEncode(const MailContent &content)
{
    qsizetype chars = content.body.size() + content.altBody.size();
    for (const TextTemplate *text : {content.bodyTemplate.get(), content.altBodyTemplate.get()})
        chars += text ? text->textSize() : 0;
    qsizetype bytes = chars * qsizetype(sizeof(QChar));
    for (const QList<MailFile> *files : {&content.inlineParts, &content.attachments}) {
        for (const MailFile &file : *files)
            bytes += file.bytes.size();
    }
    return bytes;
}

} // namespace

SmtpWorker::SmtpWorker(SmtpJobQueue &queue, int index, Report report)
    : m_queue(queue)
    , m_index(index)
    , m_report(std::move(report))
{}

void SmtpWorker::run()
{
    sendJobs();
    // Last: the owner may destroy a finished worker at once.
    m_finished = true;
}

void SmtpWorker::sendJobs()
{
    SmtpSession session(nullptr, &m_cancel);
    std::optional<PreparedJob> next;
    for (;;) {
        if (!next) {
            std::optional<SmtpJob> job = m_queue.take(m_index);
            if (!job)
                break;
            prepare(std::move(*job), next);
        }
        const PreparedJob current = std::move(*next);
        next.reset();
        // While the server takes this message in, the next one is composed,
        // and its envelope may go out right behind it.
        const SmtpJobReport report =
            current.send(session, SmtpSession::After::KeepOpen, [&]() -> const SmtpEnvelope * {
                if (std::optional<SmtpJob> job = m_queue.tryTake(m_index))
                    prepare(std::move(*job), next);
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

void SmtpWorker::prepare(SmtpJob job, std::optional<PreparedJob> &prepared)
{
    SessionThread *thread = SessionThread::current();
    const bool aside =
        thread && thread->fiberCount() > 1 && bytesToEncode(job.content) >= kComposeAsideBytes;
    if (!aside) {
        prepared.emplace(std::move(job));
        return;
    }
    std::atomic_bool done{false};
    QThreadPool::globalInstance()->start([&job, &prepared, &done, thread] {
        prepared.emplace(std::move(job));
        thread->complete(done);
    });
    while (!done.load(std::memory_order_acquire))
        thread->waitForWake();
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
