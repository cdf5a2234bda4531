/*
 * Runs a tool's job on a worker thread created for each start. A SignalReport turns each report
 * call into one of the runner's signals, emitted from that thread. The finished handler clears the
 * thread pointer, and only then does start accept the next job.
 */
#include "ListToolRunner.h"

#include <QThread>

namespace {

// Passes what a tool reports on as the runner's signals.
class SignalReport final : public ListToolReport
{
public:
    explicit SignalReport(ListToolRunner *runner)
        : m_runner(runner)
    {}
    // Emitted on the worker thread, so receivers living on another thread get these signals
    // queued.
    void status(int panel, const QString &text) override { Q_EMIT m_runner->status(panel, text); }
    void simpleStatus(const QString &text) override { Q_EMIT m_runner->simpleStatus(text); }
    void progressVisible(bool visible) override { Q_EMIT m_runner->progressVisible(visible); }
    void progressRange(qint64 maximum) override { Q_EMIT m_runner->progressRange(maximum); }
    void progressValue(qint64 value) override { Q_EMIT m_runner->progressValue(value); }
    void pointer(Pointer pointer) override { Q_EMIT m_runner->pointer(pointer); }
    void message(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        Q_EMIT m_runner->message(icon, title, text);
    }
    void clearOutputList() override { Q_EMIT m_runner->clearOutputList(); }
    void addOutputListEntry(const QString &text) override
    {
        Q_EMIT m_runner->addOutputListEntry(text);
    }

private:
    ListToolRunner *m_runner;
};

} // namespace

ListToolRunner::ListToolRunner(QObject *parent)
    : QObject(parent)
{
    // Queued signals copy their arguments, which needs these enum types registered.
    qRegisterMetaType<ListToolReport::Pointer>();
    qRegisterMetaType<QMessageBox::Icon>();
}

ListToolRunner::~ListToolRunner()
{
    // Blocks until a running tool ends before the thread object is deleted.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool ListToolRunner::start(Job job)
{
    if (m_thread)
        return false;
    m_thread = QThread::create([this, job = std::move(job)] {
        // The report lives on the worker's stack only while job runs, and it reaches the runner
        // through this.
        SignalReport report(this);
        job(report);
    });
    // Queued behind every signal the tool sent.
    connect(m_thread, &QThread::finished, this, [this] {
        // deleteLater rather than delete, since this handler runs in response to the thread
        // object's own signal.
        m_thread->deleteLater();
        m_thread = nullptr;
        Q_EMIT finished();
    });
    m_thread->start();
    return true;
}
