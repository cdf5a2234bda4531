#include "Pop3Client.h"

#include "Pop3Session.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMutex>
#include <QQueue>
#include <QSslSocket>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// The client's thread: runs the queued commands on one session, one after
// another, without an event loop in between.
class Pop3Worker : public QThread
{
public:
    using Command = std::function<void(Pop3Session &)>;

    Pop3Worker(Pop3Client &client, std::atomic_bool &connected)
        : m_client(client)
        , m_connected(connected)
    {}

    ~Pop3Worker() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_cancel = true;
            m_wake.wakeAll();
        }
        wait();
    }

    void post(Command command)
    {
        QMutexLocker lock(&m_mutex);
        m_pending.fetch_add(1);
        m_commands.enqueue(std::move(command));
        m_wake.wakeAll();
    }

    // No command is waiting or running: every event of the commands given so
    // far has been sent.
    bool idle() const { return m_pending.load() == 0; }

    // The caller took `message` from what was read ahead; the session learns
    // of it before its next command, and no event answers it.
    void handOut(qint32 message)
    {
        QMutexLocker lock(&m_mutex);
        m_handedOut.append(message);
        m_wake.wakeAll();
    }

protected:
    void run() override
    {
        Pop3Session session(m_connected, m_cancel);
        wire(session);
        bool reading = false;
        for (;;) {
            Command command;
            QList<qint32> handedOut;
            {
                QMutexLocker lock(&m_mutex);
                while (!reading && m_commands.isEmpty() && m_handedOut.isEmpty() && !m_stopping)
                    m_wake.wait(&m_mutex);
                if (m_stopping)
                    return;
                handedOut.swap(m_handedOut);
                if (!m_commands.isEmpty())
                    command = m_commands.dequeue();
            }
            for (const qint32 message : std::as_const(handedOut))
                session.handedOut(message);
            if (command) {
                command(session);
                // The socket queues calls to itself that only an event loop
                // would run; without one they would pile up for the session.
                QCoreApplication::sendPostedEvents();
                m_pending.fetch_sub(1);
            }
            // With nothing else to do, the messages asked for ahead are read
            // now, one answer at a time, while the caller handles the ones
            // before.
            reading = nothingQueued() && session.readAhead();
            QCoreApplication::sendPostedEvents();
        }
    }

private:
    bool nothingQueued()
    {
        QMutexLocker lock(&m_mutex);
        return m_commands.isEmpty() && !m_stopping;
    }

    // Every event goes to the client's thread queued.
    void wire(Pop3Session &session)
    {
        Pop3Client *client = &m_client;
        const auto queued = Qt::QueuedConnection;
        QObject::connect(&session, &Pop3Session::connected, client, &Pop3Client::OnConnected,
                         queued);
        QObject::connect(&session, &Pop3Session::passwordSentInClear, client,
                         &Pop3Client::OnPasswordSentInClear, queued);
        QObject::connect(&session, &Pop3Session::counted, client, &Pop3Client::OnGetTotalOfMails,
                         queued);
        QObject::connect(&session, &Pop3Session::messageIdRead, client, &Pop3Client::OnGetMsgID,
                         queued);
        QObject::connect(
            &session, &Pop3Session::idsListed, client,
            [client](const QHash<qint32, QString> &ids) { client->m_ids = ids; }, queued);
        QObject::connect(&session, &Pop3Session::retrieving, &session, [client](qint32 message) {
            if (client->m_retrieveWatched)
                QMetaObject::invokeMethod(
                    client, [client, message] { Q_EMIT client->OnRetrieve(message); },
                    Qt::QueuedConnection);
        });
        QObject::connect(&session, &Pop3Session::retrieved, client, &Pop3Client::OnRetrieved,
                         queued);
        QObject::connect(
            &session, &Pop3Session::readAheadDone, client,
            [client](const QByteArray &data, qint32 message) {
                if (!client->m_deleteAsked.contains(message))
                    client->m_readAhead.insert(message, data);
            },
            queued);
        QObject::connect(
            &session, &Pop3Session::skipped, client,
            [client](qint32 message, qint32 code, const QString &description) {
                Q_EMIT client->OnError(code, description);
                Q_EMIT client->OnNotRetrieved(message);
            },
            queued);
        QObject::connect(&session, &Pop3Session::headerRead, client, &Pop3Client::OnGetMsgHeader,
                         queued);
        QObject::connect(&session, &Pop3Session::tagRead, client, &Pop3Client::OnGetMsgTag, queued);
        QObject::connect(&session, &Pop3Session::removed, client, &Pop3Client::OnDeleted, queued);
        QObject::connect(
            &session, &Pop3Session::serverResponded, &session, [client](const QString &line) {
                if (client->m_responseWatched)
                    QMetaObject::invokeMethod(
                        client, [client, line] { Q_EMIT client->OnServerRespond(line); },
                        Qt::QueuedConnection);
            });
        QObject::connect(&session, &Pop3Session::failed, client, &Pop3Client::OnError, queued);
        QObject::connect(&session, &Pop3Session::closed, client, &Pop3Client::OnClosed, queued);
    }

    Pop3Client &m_client;
    std::atomic_bool &m_connected;
    std::atomic_bool m_cancel{false};
    QMutex m_mutex;
    QWaitCondition m_wake;
    QQueue<Command> m_commands;
    QList<qint32> m_handedOut;
    std::atomic_int m_pending{0};
    bool m_stopping = false;
};

Pop3Client::Pop3Client(QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<Pop3Worker>(*this, m_connected))
{
    // The copied listing follows the session: a deleted message has no id
    // any more, and an ended session has none at all. Anything the session
    // read ahead of a deleted message came before its deletion was told.
    connect(this, &Pop3Client::OnDeleted, this, [this](qint32 message) {
        m_ids.remove(message);
        m_deleteAsked.remove(message);
    });
    connect(this, &Pop3Client::OnClosed, this, [this] {
        m_ids.clear();
        m_readAhead.clear();
        m_deleteAsked.clear();
    });
    m_worker->start();
}

Pop3Client::~Pop3Client() = default;

void Pop3Client::connectNotify(const QMetaMethod &signal)
{
    watch(signal);
}

void Pop3Client::disconnectNotify(const QMetaMethod &signal)
{
    watch(signal);
}

void Pop3Client::watch(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Pop3Client::OnRetrieve))
        m_retrieveWatched = isSignalConnected(signal);
    else if (signal == QMetaMethod::fromSignal(&Pop3Client::OnServerRespond))
        m_responseWatched = isSignalConnected(signal);
}

qint32 Pop3Client::StartSSL()
{
    if (!QSslSocket::supportsSsl())
        return 1;
    m_ssl = true;
    return 0;
}

void Pop3Client::EndSSL()
{
    m_ssl = false;
}

void Pop3Client::Connect(const QString &server, const QString &user, const QString &password)
{
    Pop3Server target;
    target.host = server;
    target.port = quint16(m_port);
    target.tls = Pop3TlsFor(m_ssl, target.port);
    target.tlsUsedBefore = m_tlsUsedBefore;
    target.user = user;
    target.password = password;
    target.timeoutSeconds = m_timeout > 0 ? m_timeout : 60;
    if (m_sizeLimit > 0)
        target.maxAnswerBytes = m_sizeLimit;
    if (m_answerTime > 0)
        target.answerSeconds = m_answerTime;
    target.log = m_enableLog == 1;
    if (m_port < 1 || m_port > 65535) {
        // Reported like any failed connection, so the caller's end of the
        // session comes as usual.
        const qint32 port = m_port;
        QMetaObject::invokeMethod(
            this,
            [this, port] {
                Q_EMIT OnError(Pop3Error::ConnectFailed,
                               QStringLiteral("%1 is not a port number.").arg(port));
                Q_EMIT OnClosed();
            },
            Qt::QueuedConnection);
        return;
    }
    m_ids.clear();
    m_worker->post([target](Pop3Session &session) { session.open(target); });
}

void Pop3Client::GetTotalOfMails()
{
    m_worker->post([](Pop3Session &session) { session.count(); });
}

void Pop3Client::GetMsgID(qint32 lMsg)
{
    // Answered here only while no command is under way, so the events keep
    // the order of the commands.
    const auto listed = m_ids.constFind(lMsg);
    if (listed != m_ids.cend() && m_connected && m_worker->idle()) {
        QMetaObject::invokeMethod(
            this, [this, id = listed.value(), lMsg] { Q_EMIT OnGetMsgID(id, lMsg); },
            Qt::QueuedConnection);
        return;
    }
    m_worker->post([lMsg](Pop3Session &session) { session.messageId(lMsg); });
}

void Pop3Client::Retrieve(qint32 lMsg)
{
    // What was read ahead of messages passed over is not asked for again.
    m_readAhead.erase(m_readAhead.begin(), m_readAhead.lowerBound(lMsg));
    const bool readAhead = m_readAhead.contains(lMsg);
    const QByteArray data = m_readAhead.take(lMsg);
    // Answered here, like an id, only while no command is under way.
    if (readAhead && m_connected && m_worker->idle()) {
        m_worker->handOut(lMsg);
        QMetaObject::invokeMethod(
            this,
            [this, data, lMsg] {
                if (m_retrieveWatched)
                    Q_EMIT OnRetrieve(lMsg);
                Q_EMIT OnRetrieved(data, lMsg);
            },
            Qt::QueuedConnection);
        return;
    }
    m_worker->post([lMsg](Pop3Session &session) { session.retrieve(lMsg); });
}

void Pop3Client::GetMsgHeader(qint32 lMsg)
{
    m_worker->post([lMsg](Pop3Session &session) { session.header(lMsg); });
}

void Pop3Client::GetMsgTag(qint32 lMsg)
{
    m_worker->post([lMsg](Pop3Session &session) { session.tag(lMsg); });
}

void Pop3Client::DeleteMsg(qint32 lMsg)
{
    // A message to be deleted is never handed out from what was read ahead,
    // even from an answer still on its way here.
    m_readAhead.remove(lMsg);
    m_deleteAsked.insert(lMsg);
    m_worker->post([lMsg](Pop3Session &session) { session.remove(lMsg); });
}

void Pop3Client::Close()
{
    m_worker->post([](Pop3Session &session) { session.close(); });
}
