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
// A first argument sets the number of messages (10,000 when absent).
//
// Prints one line: "receive session: A msg/s, python poplib: B msg/s, ratio R".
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

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The default; a first argument gives another count (a quick check).
int g_messages = 10000;
constexpr int kRounds = 3;

class NoListHost final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &, const QString &) override {}
    void RemoveAddress(const QString &, const QString &) override {}
    void SubscribeToDB(const QString &, const QString &, qint16) override {}
};

double sessionRate(quint16 port)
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
    QElapsedTimer timer;
    timer.start();
    session.StartTask();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int stored = mailStore.MessageCount(QStringLiteral("Inbox"));
    if (stored != g_messages) {
        std::fprintf(stderr, "the session stored %d of %d messages\n", stored, g_messages);
        return 0;
    }
    return g_messages / seconds;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        g_messages = QByteArray(argv[1]).toInt();
    const QString dovecot = BenchPeers::program(QStringLiteral("dovecot"));
    const QString openssl = BenchPeers::program(QStringLiteral("openssl"));
    const QString python = BenchPeers::program(QStringLiteral("python3"));
    if (dovecot.isEmpty() || openssl.isEmpty() || python.isEmpty()) {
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
    for (int n = 1; n <= g_messages; ++n) {
        if (!server.addMessage(BenchPeers::receivedMessage(n))) {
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
    QList<double> ours;
    QList<double> theirs;
    for (int round = 0; round < kRounds; ++round) {
        ours << sessionRate(server.port());
        theirs << pythonRate(python, server.port(), certificates.caFile());
    }
    const double a = BenchPeers::median(ours);
    const double b = BenchPeers::median(theirs);
    std::printf("receive session: %.0f msg/s, python poplib: %.0f msg/s, ratio %.2f\n", a, b,
                b > 0 ? a / b : 0.0);
    return a > 0 && b > 0 ? 0 : 1;
}
