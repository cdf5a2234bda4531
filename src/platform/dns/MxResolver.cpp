#include "MxResolver.h"

#include <QTimer>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Enough for any answer over UDP, and for most over TCP.
constexpr int kAnswerSize = 65536;

struct Query
{
    int length = -1;   // bytes of the answer, -1 when the query failed
    int hostError = 0; // the resolver's h_errno for a failed query
    std::vector<unsigned char> answer = std::vector<unsigned char>(kAnswerSize);
};

Query ask(res_state state, const QByteArray &name, int type)
{
    Query query;
    query.length = res_nquery(state, name.constData(), ns_c_in, type, query.answer.data(),
                              int(query.answer.size()));
    if (query.length < 0)
        query.hostError = state->res_h_errno;
    return query;
}

MxAnswer failure(MxAnswer::Status status, const QString &text)
{
    MxAnswer answer;
    answer.status = status;
    answer.errorText = text;
    return answer;
}

QString hostErrorText(int error)
{
    return QString::fromLatin1(hstrerror(error));
}

struct Exchanger
{
    quint16 preference = 0;
    QString name;
};

// The MX records of an answer, best (lowest preference) first.
std::vector<Exchanger> exchangers(const Query &query)
{
    std::vector<Exchanger> found;
    ns_msg message;
    if (ns_initparse(query.answer.data(), query.length, &message) < 0)
        return found;
    const int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) < 0 || ns_rr_type(record) != ns_t_mx
            || ns_rr_rdlen(record) < 3)
            continue;
        char name[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(record) + 2, name,
                      sizeof name)
            < 0)
            continue;
        found.push_back({quint16(ns_get16(ns_rr_rdata(record))), QString::fromLatin1(name)});
    }
    std::stable_sort(found.begin(), found.end(), [](const Exchanger &a, const Exchanger &b) {
        return a.preference < b.preference;
    });
    return found;
}

// The first IPv4 address of an answer; a null address when it has none.
QHostAddress firstAddress(const Query &query)
{
    ns_msg message;
    if (ns_initparse(query.answer.data(), query.length, &message) < 0)
        return {};
    const int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) == 0 && ns_rr_type(record) == ns_t_a
            && ns_rr_rdlen(record) == 4) {
            quint32 raw;
            std::memcpy(&raw, ns_rr_rdata(record), 4);
            return QHostAddress(ntohl(raw));
        }
    }
    return {};
}

bool isNullExchanger(const QString &name)
{
    return name.isEmpty() || name == QLatin1String(".");
}

} // namespace

ResolvMxResolver::ResolvMxResolver(QObject *parent)
    : MxResolver(parent)
{
    qRegisterMetaType<MxAnswer>();
    m_pool.setMaxThreadCount(32);
}

ResolvMxResolver::~ResolvMxResolver()
{
    m_pool.waitForDone();
}

void ResolvMxResolver::setNameServer(const QHostAddress &address, quint16 port)
{
    m_server = address;
    m_port = port;
}

quint64 ResolvMxResolver::lookup(const QString &domain)
{
    const quint64 id = ++m_nextId;
    m_pending.insert(id);
    const Settings settings{m_server, m_port, m_timeoutSeconds};
    m_pool.start([this, id, domain, settings] {
        const MxAnswer answer = resolve(domain, settings);
        QMetaObject::invokeMethod(
            this, [this, id, answer] { deliver(id, answer); }, Qt::QueuedConnection);
    });
    return id;
}

void ResolvMxResolver::cancel(quint64 id)
{
    m_pending.remove(id);
}

void ResolvMxResolver::deliver(quint64 id, const MxAnswer &answer)
{
    if (m_pending.remove(id))
        Q_EMIT answered(id, answer);
}

MxAnswer ResolvMxResolver::resolve(const QString &domain, const Settings &settings)
{
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0)
        return failure(MxAnswer::Status::TemporaryFailure,
                       QStringLiteral("The resolver could not be initialised"));
    if (!settings.server.isNull()) {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(settings.port);
        server.sin_addr.s_addr = htonl(settings.server.toIPv4Address());
        state.nscount = 1;
        state.nsaddr_list[0] = server;
    }
    state.retrans = settings.timeoutSeconds;
    state.retry = 1;

    const QByteArray name = domain.toLatin1();
    MxAnswer answer;
    const Query mx = ask(&state, name, ns_t_mx);
    if (mx.length < 0) {
        if (mx.hostError == HOST_NOT_FOUND) {
            answer = failure(MxAnswer::Status::NoSuchDomain, hostErrorText(mx.hostError));
        } else if (mx.hostError == NO_DATA) {
            // No MX: the domain's own address record makes it its exchanger.
            const Query a = ask(&state, name, ns_t_a);
            const QHostAddress address = a.length < 0 ? QHostAddress() : firstAddress(a);
            if (!address.isNull()) {
                answer.status = MxAnswer::Status::Found;
                answer.exchanger = domain;
                answer.address = address;
            } else if (a.length < 0 && a.hostError == TRY_AGAIN) {
                answer = failure(MxAnswer::Status::TemporaryFailure, hostErrorText(a.hostError));
            } else {
                answer = failure(MxAnswer::Status::NoExchanger,
                                 QStringLiteral("No mail exchanger for ") + domain);
            }
        } else {
            answer = failure(MxAnswer::Status::TemporaryFailure, hostErrorText(mx.hostError));
        }
        res_nclose(&state);
        return answer;
    }

    const std::vector<Exchanger> list = exchangers(mx);
    answer =
        failure(MxAnswer::Status::NoExchanger, QStringLiteral("No mail exchanger for ") + domain);
    for (const Exchanger &exchanger : list) {
        if (isNullExchanger(exchanger.name))
            continue;
        const Query a = ask(&state, exchanger.name.toLatin1(), ns_t_a);
        const QHostAddress address = a.length < 0 ? QHostAddress() : firstAddress(a);
        if (!address.isNull()) {
            answer.status = MxAnswer::Status::Found;
            answer.exchanger = exchanger.name;
            answer.address = address;
            answer.errorText.clear();
            break;
        }
        if (a.length < 0 && a.hostError == TRY_AGAIN)
            answer = failure(MxAnswer::Status::TemporaryFailure,
                             hostErrorText(a.hostError) + QStringLiteral(": ") + exchanger.name);
    }
    res_nclose(&state);
    return answer;
}

void FakeMxResolver::setAnswer(const QString &domain, const MxAnswer &answer)
{
    m_answers.insert(domain.toLower(), answer);
}

void FakeMxResolver::setSilent(const QString &domain)
{
    m_silent.insert(domain.toLower());
}

quint64 FakeMxResolver::lookup(const QString &domain)
{
    const quint64 id = ++m_nextId;
    m_lookups.append(domain);
    const QString key = domain.toLower();
    if (m_silent.contains(key))
        return id;
    m_pending.insert(id);
    const MxAnswer answer = m_answers.value(
        key, failure(MxAnswer::Status::NoSuchDomain, QStringLiteral("Unknown host")));
    QTimer::singleShot(0, this, [this, id, answer] {
        if (m_pending.remove(id))
            Q_EMIT answered(id, answer);
    });
    return id;
}
