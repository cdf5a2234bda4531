// Throughput of a receive session: 10,000 messages of about 4 KB in the
// maildir of a Dovecot started on 127.0.0.1, received by the session (no
// window, action 0, no rules, no protocol log) into an empty mail store each
// round, against a Python poplib loop writing each RETR to a file of its
// own. Both sides take STLS when the server offers it, as the session does,
// and both verify the certificate against the test authority. One connection
// each; three interleaved rounds; medians.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_receive && build-bench/bench/bench_receive
//
// A first argument sets the number of messages (10,000 when absent), a
// second the number of rounds (3 when absent).
//
// Prints a line a round ("round N: receive session A msg/s hold H ms, python
// poplib B msg/s") and then one line: "receive session: A msg/s, python
// poplib: B msg/s, ratio R; longest event-loop hold H ms", medians, H being
// the longest time in any round that the session kept the event loop from a
// timer asking for a turn every 5 ms.
//
// With "--large [MB]" it measures memory instead: one plain-text message of
// MB megabytes (200 when absent) received once without rules and once with a
// rule that deletes it on the server (its delete mark has the message parsed
// again). Each run is a process of its own and reports its peak memory
// (VmHWM) less its memory before the session, as a multiple of the message's
// size: "<run>: growth G MB for a message of S MB (xR), T s".
#include "AppPaths.h"
#include "BenchPeers.h"
#include "DovecotServer.h"
#include "MailStore.h"
#include "ReceiveClient.h"
#include "ReceiveSession.h"
#include "ReceiveView.h"
#include "ReceivedMailValues.h"
#include "TestCertificates.h"
#include "clsAccount.h"
#include "clsRule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The default; a first argument gives another count (a quick check).
int g_messages = 10000;
int g_rounds = 3;

class NoListHost final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &, const QString &, bool) override {}
    void RemoveAddress(const QString &, const QString &) override {}
    void SubscribeToDB(const QString &, const QString &, qint16, bool) override {}
};

struct SessionRun
{
    double seconds = 0;
    int stored = 0;
    qint64 growthKb = 0;      // peak memory less the memory before
    double longestHoldMs = 0; // the longest the event loop went without a turn
};

// Measures how long the event loop is held: a timer asks for a turn every
// few milliseconds, and the longest gap between two turns, less the
// interval, is the longest time the loop was kept from its other events.
class HoldMeter
{
public:
    HoldMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return qMax(0.0, m_longest / 1e6 - kIntervalMs); }

private:
    static constexpr int kIntervalMs = 5;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// One session into an empty store; with deleteRule every message is deleted
// on the server by a rule.
SessionRun runSession(quint16 port, bool deleteRule = false)
{
    QTemporaryDir store;
    MailStore mailStore;
    mailStore.Open(store.filePath(QStringLiteral("MailBox/bench")),
                   &ReceivedMailValues::SummarizeMessage);
    auto shared = QSharedPointer<MailStore>(&mailStore, [](MailStore *) {});
    auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("bench");
    account->POPServer = QStringLiteral("127.0.0.1");
    account->POPPort = QString::number(port);
    account->POPUserName = DovecotServer::userName();
    account->POPPassword = DovecotServer::password();
    if (deleteRule) {
        auto rule = clsRulePtr::create();
        rule->Name = QStringLiteral("delete");
        rule->Condition = QStringLiteral("(Contains(<FROM>,\"@\"))");
        rule->Action = QStringLiteral("Delete(|#|)");
        account->Rules->append(rule);
    }
    Pop3ReceiveClient client;
    ReceiveView view;
    NoListHost host;
    ReceiveSession session(client, view, host);
    session.setAccount(account);
    session.setMailStore(shared);
    session.setSchedule(true);
    session.setDoneDelay(0);
    QEventLoop loop;
    QObject::connect(&session, &ReceiveSession::ReceiveMailDone, &loop, &QEventLoop::quit);
    const qint64 before = BenchPeers::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    HoldMeter hold;
    session.StartTask();
    loop.exec();
    return {timer.nsecsElapsed() / 1e9, mailStore.MessageCount(QStringLiteral("Inbox")),
            BenchPeers::statusKb("VmHWM:") - before, hold.longestMs()};
}

// The rate; the longest hold of the event loop goes into `holdMs`.
double sessionRate(quint16 port, double &holdMs)
{
    const SessionRun run = runSession(port);
    holdMs = run.longestHoldMs;
    if (run.stored != g_messages) {
        std::fprintf(stderr, "the session stored %d of %d messages\n", run.stored, g_messages);
        return 0;
    }
    return g_messages / run.seconds;
}

double pythonRate(const QString &python, quint16 port, const QString &caFile)
{
    QTemporaryDir out;
    const QString script =
        QStringLiteral("import poplib, ssl, sys, time, os\n"
                       "out = sys.argv[3]\n"
                       "start = time.perf_counter()\n"
                       "pop = poplib.POP3('127.0.0.1', int(sys.argv[1]))\n"
                       "if 'STLS' in pop.capa():\n"
                       "    pop.stls(ssl.create_default_context(cafile=sys.argv[5]))\n"
                       "pop.user(sys.argv[2]); pop.pass_(sys.argv[4])\n"
                       "count = pop.stat()[0]\n"
                       "for i in range(1, count + 1):\n"
                       "    lines = pop.retr(i)[1]\n"
                       "    with open(os.path.join(out, '%d.eml' % i), 'wb') as f:\n"
                       "        f.write(b'\\r\\n'.join(lines))\n"
                       "pop.quit()\n"
                       "print(count / (time.perf_counter() - start))\n");
    QProcess process;
    process.start(python,
                  {QStringLiteral("-c"), script, QString::number(port), DovecotServer::userName(),
                   out.path(), DovecotServer::password(), caFile});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "python: %s\n", process.readAllStandardError().constData());
        return 0;
    }
    return process.readAllStandardOutput().trimmed().toDouble();
}

QByteArray largeMessage(qint64 bytes)
{
    QByteArray message = "From: Bench Sender <sender@example.test>\r\nTo: reader@example.test\r\n"
                         "Date: Sun, 13 Dec 2026 10:00:00 +0000\r\nSubject: large message\r\n"
                         "Message-ID: <large@bench.test>\r\n\r\n";
    const QByteArray line = "Dear reader, this is an ordinary line of a very large message.\r\n";
    message.reserve(bytes + line.size());
    while (message.size() < bytes)
        message += line;
    return message;
}

// The child of the memory runs: one session, one line of figures.
int largeRun(quint16 port, bool deleteRule)
{
    QTemporaryDir data;
    AppPaths::setBaseFolder(data.path());
    QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Logs")));
    const SessionRun run = runSession(port, deleteRule);
    std::printf("growth_kb %lld seconds %.2f stored %d\n", qlonglong(run.growthKb), run.seconds,
                run.stored);
    return 0;
}

int measureLarge(quint16 port, double sizeMb)
{
    // The plain run first: the rule's run deletes the message.
    for (const QString run : {QStringLiteral("plain"), QStringLiteral("delete")}) {
        const auto values =
            BenchPeers::runSelf({QStringLiteral("--large-run"), QString::number(port), run});
        if (!values || values->value("stored") != 1) {
            std::fprintf(stderr, "the %s run failed\n", qPrintable(run));
            return 1;
        }
        const double growthMb = values->value("growth_kb") / 1024.0;
        std::printf("%s: growth %.0f MB for a message of %.0f MB (x%.1f), %.1f s\n",
                    qPrintable(run), growthMb, sizeMb, growthMb / sizeMb, values->value("seconds"));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--large-run"))
        return largeRun(arguments[2].toUShort(), arguments[3] == QLatin1String("delete"));
    const bool large = arguments.size() > 1 && arguments[1] == QLatin1String("--large");
    const qint64 largeMb = large && arguments.size() > 2 ? qMax(1, arguments[2].toInt()) : 200;
    if (!large && argc > 1 && QByteArray(argv[1]).toInt() > 0)
        g_messages = QByteArray(argv[1]).toInt();
    if (!large && argc > 2 && QByteArray(argv[2]).toInt() > 0)
        g_rounds = QByteArray(argv[2]).toInt();
    const QString dovecot = BenchPeers::program(QStringLiteral("dovecot"));
    const QString openssl = BenchPeers::program(QStringLiteral("openssl"));
    const QString python = BenchPeers::program(QStringLiteral("python3"));
    if (dovecot.isEmpty() || openssl.isEmpty() || (python.isEmpty() && !large)) {
        std::fprintf(stderr, "dovecot, openssl and python3 are needed\n");
        return 1;
    }
    QTemporaryDir data;
    AppPaths::setBaseFolder(data.path());
    QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Logs")));
    TestCertificates certificates;
    DovecotServer server;
    if (!certificates.make(openssl)) {
        std::fprintf(stderr, "cannot make the certificates\n");
        return 1;
    }
    double largeSizeMb = 0;
    for (int n = 1; n <= (large ? 1 : g_messages); ++n) {
        const QByteArray message =
            large ? largeMessage(largeMb * 1024 * 1024) : BenchPeers::receivedMessage(n);
        largeSizeMb = message.size() / (1024.0 * 1024.0);
        if (!server.addMessage(message)) {
            std::fprintf(stderr, "cannot write the maildir\n");
            return 1;
        }
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(certificates.caFile());
    QSslConfiguration::setDefaultConfiguration(tls);
    if (!server.start(dovecot, certificates)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorText()));
        return 1;
    }
    if (large)
        return measureLarge(server.port(), largeSizeMb);
    QList<double> ours;
    QList<double> theirs;
    double longestHoldMs = 0;
    for (int round = 0; round < g_rounds; ++round) {
        double holdMs = 0;
        ours << sessionRate(server.port(), holdMs);
        longestHoldMs = qMax(longestHoldMs, holdMs);
        theirs << pythonRate(python, server.port(), certificates.caFile());
        std::printf("round %d: receive session %.0f msg/s hold %.1f ms, python poplib %.0f msg/s\n",
                    round + 1, ours.last(), holdMs, theirs.last());
        std::fflush(stdout);
    }
    const double a = BenchPeers::median(ours);
    const double b = BenchPeers::median(theirs);
    std::printf("receive session: %.0f msg/s, python poplib: %.0f msg/s, ratio %.2f; "
                "longest event-loop hold %.1f ms\n",
                a, b, b > 0 ? a / b : 0.0, longestHoldMs);
    return a > 0 && b > 0 ? 0 : 1;
}
