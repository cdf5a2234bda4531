#include "MxResolver.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// How often a wait looks whether the resolver is closing.
constexpr int kWaitSliceMs = 100;
// Any answer fits: a TCP answer gives its length in 16 bits.
constexpr int kAnswerSize = 65535;

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct NameServer
{
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The deadline of a lookup, and the flag that ends it early when the
// resolver closes.
struct Limit
{
    QDeadlineTimer deadline;
    const std::atomic<bool> *stopping = nullptr;

    bool stopped() const { return stopping && stopping->load(); }
};

// What one query gave.
struct Query
{
    enum class Outcome {
        Answer,       // the server answered with records
        NoSuchDomain, // NXDOMAIN
        NoData,       // the name exists, without records of the type
        Failed,       // no usable answer: errorText says why
    };
    Outcome outcome = Outcome::Failed;
    QString errorText;
    std::vector<unsigned char> answer;
};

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

const QString kTimedOut = QStringLiteral("The name server did not answer in time");
const QString kUnreadable = QStringLiteral("The name server's answer could not be read");

// Waits until the socket is ready for events (or has failed); false when the
// deadline passes or the resolver closes first.
bool waitFor(int fd, short events, const Limit &limit, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (limit.stopped())
            return false;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd wanted{fd, events, 0};
        const int slice = int(left < 0 ? kWaitSliceMs : std::min<qint64>(left, kWaitSliceMs));
        const int ready = ::poll(&wanted, 1, slice);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// The header and question of a query for name; empty when name cannot be
// asked for (an empty or too long label, a name of more than 255 bytes).
QByteArray makeQuery(const QByteArray &name, int type)
{
    const quint16 id = quint16(QRandomGenerator::system()->generate());
    QByteArray query;
    query.append(char(id >> 8)).append(char(id & 0xFF));
    query.append("\x01\x00", 2);                         // a standard query, recursion desired
    query.append("\x00\x01\x00\x00\x00\x00\x00\x00", 8); // one question
    QByteArray labels = name;
    if (labels.endsWith('.'))
        labels.chop(1);
    if (labels.isEmpty() || labels.size() > 253)
        return {};
    for (const QByteArray &label : labels.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return {};
        query.append(char(label.size())).append(label);
    }
    query.append('\0');
    query.append(char(type >> 8)).append(char(type & 0xFF));
    query.append("\x00\x01", 2); // class IN
    return query;
}

// Whether a reply answers the query: same id, a response, same question
// (names compared without regard to case).
bool answers(const std::vector<unsigned char> &reply, const QByteArray &query)
{
    if (reply.size() < std::size_t(query.size()) || reply[0] != quint8(query[0])
        || reply[1] != quint8(query[1]) || !(reply[2] & 0x80))
        return false;
    for (qsizetype i = 12; i < query.size(); ++i) {
        if (std::tolower(reply[std::size_t(i)]) != std::tolower(quint8(query[i])))
            return false;
    }
    return true;
}

// One exchange over UDP; empty when no answer came before the deadline.
std::vector<unsigned char> overUdp(const NameServer &server, const QByteArray &query,
                                   const Limit &limit, const QDeadlineTimer &deadline, QString &why)
{
    const Descriptor socket(
        ::socket(server.address.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0
        || ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&server.address),
                     server.length)
               != 0
        || ::send(socket.get(), query.constData(), std::size_t(query.size()), MSG_NOSIGNAL)
               != query.size()) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    std::vector<unsigned char> reply(kAnswerSize);
    while (waitFor(socket.get(), POLLIN, limit, deadline)) {
        const ssize_t got = ::recv(socket.get(), reply.data(), reply.size(), 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            why = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        std::vector<unsigned char> answer(reply.begin(), reply.begin() + got);
        if (answers(answer, query))
            return answer;
        // A stray or forged datagram: wait on for the answer.
    }
    why = kTimedOut;
    return {};
}

// Sends or receives the whole buffer over a stream socket by the deadline.
bool transfer(int fd, unsigned char *data, std::size_t size, bool sending, const Limit &limit,
              const QDeadlineTimer &deadline, QString &why)
{
    std::size_t done = 0;
    while (done < size) {
        if (!waitFor(fd, sending ? POLLOUT : POLLIN, limit, deadline)) {
            why = kTimedOut;
            return false;
        }
        const ssize_t moved = sending ? ::send(fd, data + done, size - done, MSG_NOSIGNAL)
                                      : ::recv(fd, data + done, size - done, 0);
        if (moved > 0) {
            done += std::size_t(moved);
        } else if (moved == 0) {
            why = QStringLiteral("The name server closed the connection");
            return false;
        } else if (errno != EAGAIN && errno != EINTR) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    return true;
}

// One exchange over TCP, for an answer too large for UDP; every step of it
// (connecting, sending, each read) is bounded by the same deadline.
std::vector<unsigned char> overTcp(const NameServer &server, const QByteArray &query,
                                   const Limit &limit, QString &why)
{
    const Descriptor socket(
        ::socket(server.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&server.address), server.length)
            != 0
        && errno != EINPROGRESS) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (!waitFor(socket.get(), POLLOUT, limit, limit.deadline)) {
        why = kTimedOut;
        return {};
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        why = QString::fromLocal8Bit(std::strerror(error ? error : errno));
        return {};
    }
    std::vector<unsigned char> out;
    out.push_back(quint8(query.size() >> 8));
    out.push_back(quint8(query.size() & 0xFF));
    out.insert(out.end(), query.cbegin(), query.cend());
    if (!transfer(socket.get(), out.data(), out.size(), true, limit, limit.deadline, why))
        return {};
    unsigned char prefix[2];
    if (!transfer(socket.get(), prefix, 2, false, limit, limit.deadline, why))
        return {};
    std::vector<unsigned char> answer((std::size_t(prefix[0]) << 8) | prefix[1]);
    if (!transfer(socket.get(), answer.data(), answer.size(), false, limit, limit.deadline, why))
        return {};
    if (!answers(answer, query)) {
        why = kUnreadable;
        return {};
    }
    return answer;
}

// Asks the servers in turn, each over UDP for its share of the time left and
// over TCP when its answer was cut short, until one answers for the name.
Query ask(const std::vector<NameServer> &servers, const QByteArray &name, int type,
          const Limit &limit)
{
    Query query;
    const QByteArray question = makeQuery(name, type);
    if (question.isEmpty()) {
        query.errorText = QStringLiteral("Not a domain name: ") + QString::fromLatin1(name);
        return query;
    }
    query.errorText = kTimedOut;
    for (std::size_t i = 0; i < servers.size() && !limit.stopped(); ++i) {
        const qint64 left = limit.deadline.remainingTime();
        if (left == 0)
            break;
        const QDeadlineTimer share(left / qint64(servers.size() - i));
        std::vector<unsigned char> reply =
            overUdp(servers[i], question, limit, share, query.errorText);
        if (!reply.empty() && (reply[2] & 0x02)) // truncated
            reply = overTcp(servers[i], question, limit, query.errorText);
        if (reply.size() < 12)
            continue;
        const int code = reply[3] & 0x0F;
        const int answerCount = (reply[6] << 8) | reply[7];
        if (code == ns_r_nxdomain) {
            query.outcome = Query::Outcome::NoSuchDomain;
            query.errorText = hostErrorText(HOST_NOT_FOUND);
            return query;
        }
        if (code == ns_r_noerror) {
            query.outcome = answerCount == 0 ? Query::Outcome::NoData : Query::Outcome::Answer;
            query.errorText.clear();
            query.answer = std::move(reply);
            return query;
        }
        // A server failure or refusal: the next server may know.
        query.errorText =
            code == ns_r_servfail ? hostErrorText(TRY_AGAIN) : hostErrorText(NO_RECOVERY);
    }
    return query;
}

// The name servers to ask: the one set, else the system's.
std::vector<NameServer> nameServers(const ResolvMxResolver::Settings &settings, QString &why)
{
    std::vector<NameServer> servers;
    if (!settings.server.isNull()) {
        NameServer server;
        if (settings.server.protocol() == QAbstractSocket::IPv6Protocol) {
            auto *address = reinterpret_cast<sockaddr_in6 *>(&server.address);
            address->sin6_family = AF_INET6;
            address->sin6_port = htons(settings.port);
            const Q_IPV6ADDR bytes = settings.server.toIPv6Address();
            std::memcpy(&address->sin6_addr, bytes.c, sizeof bytes.c);
            server.length = sizeof(sockaddr_in6);
        } else {
            auto *address = reinterpret_cast<sockaddr_in *>(&server.address);
            address->sin_family = AF_INET;
            address->sin_port = htons(settings.port);
            address->sin_addr.s_addr = htonl(settings.server.toIPv4Address());
            server.length = sizeof(sockaddr_in);
        }
        servers.push_back(server);
        return servers;
    }
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) {
        why = QStringLiteral("The resolver could not be initialised");
        return servers;
    }
    for (int i = 0; i < state.nscount && i < MAXNS; ++i) {
        NameServer server;
        if (state.nsaddr_list[i].sin_family == AF_INET) {
            std::memcpy(&server.address, &state.nsaddr_list[i], sizeof(sockaddr_in));
            server.length = sizeof(sockaddr_in);
        } else if (const sockaddr_in6 *six = state._u._ext.nsaddrs[i];
                   six && six->sin6_family == AF_INET6) {
            std::memcpy(&server.address, six, sizeof(sockaddr_in6));
            server.length = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        servers.push_back(server);
    }
    res_nclose(&state);
    if (servers.empty())
        why = QStringLiteral("No name server is configured");
    return servers;
}

struct Exchanger
{
    quint16 preference = 0;
    QString name;
};

// What a look at one record of an answer says: read on, stop here, or the
// answer cannot be read.
enum class Visit { Next, Done, Unreadable };

// Shows visit(message, record) each record of the answer section in turn,
// until it says Done; false when the answer cannot be read (a name that
// points into itself, records that run past the end): the server's failure,
// not the domain's.
template<typename Visitor> bool readAnswers(const Query &query, Visitor visit)
{
    ns_msg message;
    if (ns_initparse(query.answer.data(), int(query.answer.size()), &message) < 0)
        return false;
    const int count = ns_msg_count(message, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) < 0)
            return false;
        switch (visit(message, record)) {
        case Visit::Next:
            break;
        case Visit::Done:
            return true;
        case Visit::Unreadable:
            return false;
        }
    }
    return true;
}

// The MX records of an answer, best (lowest preference) first; nothing when
// the answer cannot be read.
std::optional<std::vector<Exchanger>> exchangers(const Query &query)
{
    std::vector<Exchanger> found;
    const bool read = readAnswers(query, [&found](const ns_msg &message, const ns_rr &record) {
        if (ns_rr_type(record) != ns_t_mx)
            return Visit::Next;
        char name[NS_MAXDNAME];
        if (ns_rr_rdlen(record) < 3
            || dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(record) + 2, name,
                         sizeof name)
                   < 0)
            return Visit::Unreadable;
        found.push_back({quint16(ns_get16(ns_rr_rdata(record))), QString::fromLatin1(name)});
        return Visit::Next;
    });
    if (!read)
        return std::nullopt;
    std::stable_sort(found.begin(), found.end(), [](const Exchanger &a, const Exchanger &b) {
        return a.preference < b.preference;
    });
    return found;
}

// The first IPv4 address of an answer: a null address when it has none,
// nothing when the answer cannot be read.
std::optional<QHostAddress> firstAddress(const Query &query)
{
    QHostAddress address;
    const bool read = readAnswers(query, [&address](const ns_msg &, const ns_rr &record) {
        if (ns_rr_type(record) != ns_t_a || ns_rr_rdlen(record) != 4)
            return Visit::Next;
        quint32 raw;
        std::memcpy(&raw, ns_rr_rdata(record), 4);
        address = QHostAddress(ntohl(raw));
        return Visit::Done;
    });
    if (!read)
        return std::nullopt;
    return address;
}

// The address of a host: found, or the failure that stands in its way
// (temporary when the answer could not be had or read, else no address).
MxAnswer addressOf(const std::vector<NameServer> &servers, const QString &host, const Limit &limit)
{
    const Query a = ask(servers, host.toLatin1(), ns_t_a, limit);
    if (a.outcome == Query::Outcome::Failed)
        return failure(MxAnswer::Status::TemporaryFailure, a.errorText);
    if (a.outcome == Query::Outcome::Answer) {
        const std::optional<QHostAddress> address = firstAddress(a);
        if (!address)
            return failure(MxAnswer::Status::TemporaryFailure, kUnreadable);
        if (!address->isNull()) {
            MxAnswer answer;
            answer.status = MxAnswer::Status::Found;
            answer.exchanger = host;
            answer.address = *address;
            return answer;
        }
    }
    return failure(MxAnswer::Status::NoExchanger, QString());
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
    // Lookups under way end at their next look at the flag.
    m_stopping = true;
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
    const Settings settings{m_server, m_port, m_timeoutSeconds, &m_stopping};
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
    const Limit limit{QDeadlineTimer(std::chrono::seconds(settings.timeoutSeconds)),
                      settings.stopping};
    QString why;
    const std::vector<NameServer> servers = nameServers(settings, why);
    if (servers.empty())
        return failure(MxAnswer::Status::TemporaryFailure, why);
    const QString noExchanger = QStringLiteral("No mail exchanger for ") + domain;

    const Query mx = ask(servers, domain.toLatin1(), ns_t_mx, limit);
    switch (mx.outcome) {
    case Query::Outcome::NoSuchDomain:
        return failure(MxAnswer::Status::NoSuchDomain, mx.errorText);
    case Query::Outcome::Failed:
        return failure(MxAnswer::Status::TemporaryFailure, mx.errorText);
    case Query::Outcome::NoData: {
        // No MX: the domain's own address record makes it its exchanger.
        MxAnswer answer = addressOf(servers, domain, limit);
        if (answer.status == MxAnswer::Status::NoExchanger)
            answer.errorText = noExchanger;
        return answer;
    }
    case Query::Outcome::Answer:
        break;
    }

    const std::optional<std::vector<Exchanger>> list = exchangers(mx);
    if (!list)
        return failure(MxAnswer::Status::TemporaryFailure, kUnreadable);
    MxAnswer answer = failure(MxAnswer::Status::NoExchanger, noExchanger);
    for (const Exchanger &exchanger : *list) {
        if (isNullExchanger(exchanger.name))
            continue;
        const MxAnswer found = addressOf(servers, exchanger.name, limit);
        if (found.status == MxAnswer::Status::Found)
            return found;
        if (found.status == MxAnswer::Status::TemporaryFailure)
            answer = failure(MxAnswer::Status::TemporaryFailure,
                             found.errorText + QStringLiteral(": ") + exchanger.name);
    }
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
