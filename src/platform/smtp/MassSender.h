#pragma once

#include "SmtpJobQueue.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <vector>

class MailObject;
class SessionThread;
class SmtpWorker;

// Sends submitted messages through a number of workers, each keeping one SMTP
// connection open across its messages (a few threads carry them all), and
// reports every message once with
// OnSent on the thread that owns the sender. The counts read on that thread
// follow the reports: a message counts as busy until its OnSent has been
// raised, so once QueuedCount() is 0 and IdleThreadCount() equals
// ThreadCount() every result has been handled. A server that does not answer
// a fresh connection in time fails the messages queued for it at once, with
// the same error, rather than each after its own time-out.
class MassSender : public QObject
{
    Q_OBJECT

public:
    explicit MassSender(QObject *parent = nullptr);
    ~MassSender() override;

    qint32 ThreadCount() const { return m_threadCount; }
    // Values below 1 count as 1. Workers are started as messages come; when
    // the count goes down, the workers beyond it stop after their message.
    void setThreadCount(qint32 count);
    // Messages waiting for a worker.
    qint32 QueuedCount() const;
    // ThreadCount() less the messages taken by a worker and not yet reported.
    qint32 IdleThreadCount() const;

    // Queues a copy of the message; OnSent follows once for it. False, and
    // nothing queued, after Release.
    bool Submit(const MailObject &mail, qint32 key, const QString &param);
    // Empties the queue: the dropped messages get no OnSent. Messages a
    // worker already took (the one under way, and the next one it composes
    // meanwhile) finish and are reported.
    void Stop();
    // Empties the queue, closes every connection and ends the workers; a
    // message still under way is abandoned, and a server's answer to QUIT
    // is awaited two seconds at most. Nothing is reported any more.
    void Release();

Q_SIGNALS:
    // lRet 0: the server accepted the message; otherwise an SmtpError code
    // or the server's reply code, with ErrDesc saying why.
    void OnSent(qint32 lRet, const QString &ErrDesc, qint32 nKey, const QString &tParam,
                const QString &SenderAddr, const QString &Recipients);
    // How a connection a message opened logged on, told just before that
    // message's OnSent: the password went out unencrypted (the server offers
    // no TLS and the account does not ask for it), or through TLS and the
    // server took it.
    void OnPasswordSentInClear();
    void OnLoggedOnThroughTls();
    // No message is waiting or under way any more: the last one was reported
    // or Stop dropped the rest. Lets a caller wait on the event loop.
    void OnFinished();

private:
    // On a worker's thread: hands the report to the owner's thread.
    void post(const SmtpJobReport &report);
    // On the owner's thread: delivers the posted reports in their order.
    void deliverPosted();
    // On the owner's thread: delivers the reports held for the next batch now.
    void deliverHeldReports();
    void deliver(const SmtpJobReport &report);
    void startWorkers();
    // The thread that is to carry worker `index`, started when needed.
    SessionThread &threadFor(qint32 index);
    void settle(qint32 count);

    SmtpJobQueue m_queue;
    std::vector<std::unique_ptr<SmtpWorker>> m_workers;
    // Declared after the workers, so destroyed first: a thread waits for
    // its workers' fibers to end.
    std::vector<std::unique_ptr<SessionThread>> m_threads;
    qint32 m_threadCount = 1;
    qint32 m_outstanding = 0; // submitted, not yet reported or dropped
    bool m_released = false;

    // Reports wait here for the owner's thread, which is woken once for all
    // that come in before it takes them rather than once for each, and
    // while they keep coming takes them in batches (m_batchTimer).
    QMutex m_postedMutex;
    std::deque<SmtpJobReport> m_posted;
    bool m_deliveryPosted = false;
    QTimer m_batchTimer;
};
