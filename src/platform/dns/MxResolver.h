#pragma once

#include <QHash>
#include <QHostAddress>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <atomic>

// What a mail-exchanger lookup of one domain found.
struct MxAnswer
{
    enum class Status {
        Found,            // exchanger and address hold the best exchanger
        NoSuchDomain,     // the name server says the domain does not exist
        NoExchanger,      // no MX and no address record, or a null MX ("MX 0 .")
        TemporaryFailure, // no usable answer now (server failure, refusal, time-out)
    };

    Status status = Status::TemporaryFailure;
    QString exchanger;    // host name of the best exchanger
    QHostAddress address; // its address, from the same name server
    QString errorText;    // why the lookup failed, for the log and the result text
};
Q_DECLARE_METATYPE(MxAnswer)

// Looks up the mail exchanger of a domain without blocking its caller: the
// answer arrives later as the signal answered, on the thread that owns the
// resolver, once per lookup that was not cancelled.
class MxResolver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts a lookup; the number returned names it in answered and cancel.
    virtual quint64 lookup(const QString &domain) = 0;
    // Drops the answer of a lookup still pending.
    virtual void cancel(quint64 id) = 0;

Q_SIGNALS:
    void answered(quint64 id, const MxAnswer &answer);
};

// The lookup on a worker thread, asking the system's name servers (or the
// one set) over UDP, and over TCP for an answer cut short, with the
// resolver library's parser. A domain with an address record but no MX is
// its own exchanger (RFC 5321, 5.1); the exchanger's address is asked of
// the same servers. The whole lookup, every transport included, ends at its
// time-out, and closing the resolver ends the lookups under way.
class ResolvMxResolver final : public MxResolver
{
    Q_OBJECT

public:
    explicit ResolvMxResolver(QObject *parent = nullptr);
    ~ResolvMxResolver() override;

    // A server of our choosing in place of the system's (tests, benchmarks).
    void setNameServer(const QHostAddress &address, quint16 port);
    // Seconds a lookup may take before it counts as a temporary failure.
    void setQueryTimeout(int seconds) { m_timeoutSeconds = qMax(1, seconds); }

    quint64 lookup(const QString &domain) override;
    void cancel(quint64 id) override;

    struct Settings
    {
        QHostAddress server; // null: the system's name servers
        quint16 port = 53;
        int timeoutSeconds = 5;
        const std::atomic<bool> *stopping = nullptr; // set: end the lookup now
    };
    // The blocking lookup that lookup() runs on a worker thread.
    static MxAnswer resolve(const QString &domain, const Settings &settings);

private:
    void deliver(quint64 id, const MxAnswer &answer);

    QThreadPool m_pool;
    QHostAddress m_server;
    quint16 m_port = 53;
    int m_timeoutSeconds = 5;
    std::atomic<bool> m_stopping = false;
    quint64 m_nextId = 0;
    QSet<quint64> m_pending;
};

// A resolver that answers from a table, for tests: each lookup is answered
// on the next turn of the event loop, a domain not in the table as no such
// domain; a domain set silent is never answered.
class FakeMxResolver final : public MxResolver
{
    Q_OBJECT

public:
    using MxResolver::MxResolver;

    void setAnswer(const QString &domain, const MxAnswer &answer);
    void setSilent(const QString &domain);
    // Every domain asked for, in order.
    const QStringList &lookups() const { return m_lookups; }

    quint64 lookup(const QString &domain) override;
    void cancel(quint64 id) override { m_pending.remove(id); }

private:
    QHash<QString, MxAnswer> m_answers;
    QSet<QString> m_silent;
    QStringList m_lookups;
    QSet<quint64> m_pending;
    quint64 m_nextId = 0;
};
