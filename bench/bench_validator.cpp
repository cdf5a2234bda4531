// Throughput of the address validator's run: 10,000 addresses over 1,000
// domains, each domain's MX served by dnsmasq with its exchanger at
// 127.0.0.1, every exchanger being one smtp-sink (AUTH off). The run with 50
// probes over all 10,000 addresses is compared with 1 probe over the first
// 1,000; both keep the 200 ms rest between a probe's addresses.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_validator && build-bench/bench/bench_validator
//
// Prints one line: "validator 50 probes: A addresses/s, 1 probe: B addresses/s, ratio R".
#include "BenchPeers.h"
#include "MxResolver.h"
#include "ValidationRun.h"
#include "smtp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kDomains = 1000;
constexpr int kAddresses = 10000;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString domain(int i)
{
    return QStringLiteral("d%1.bench.test").arg(i);
}

// dnsmasq with one MX a domain, every exchanger at 127.0.0.1.
quint16 startDns(QProcess &dns, const QString &program, const QTemporaryDir &dir)
{
    const quint16 port = freePort();
    QStringList config = {
        QStringLiteral("port=%1").arg(port), QStringLiteral("listen-address=127.0.0.1"),
        QStringLiteral("bind-interfaces"),   QStringLiteral("no-resolv"),
        QStringLiteral("no-hosts"),          QStringLiteral("no-poll"),
        QStringLiteral("pid-file="),         QStringLiteral("local=/bench.test/")};
    for (int i = 0; i < kDomains; ++i) {
        config << QStringLiteral("mx-host=%1,mx.%1,10").arg(domain(i))
               << QStringLiteral("host-record=mx.%1,127.0.0.1").arg(domain(i));
    }
    QFile file(dir.filePath(QStringLiteral("dnsmasq.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(config.join(u'\n').toUtf8() + '\n');
    file.close();
    dns.start(program, {QStringLiteral("-d"), QStringLiteral("-C"), file.fileName()});
    return dns.waitForStarted() && accepts(port) ? port : 0;
}

double runOnce(int probes, int addresses, quint16 dnsPort, quint16 sinkPort)
{
    ResolvMxResolver resolver;
    resolver.setNameServer(QHostAddress(QHostAddress::LocalHost), dnsPort);
    ValidatorList list;
    list.reset({QStringLiteral("[Email]")}, QString());
    for (int i = 0; i < addresses; ++i)
        list.appendFields({QStringLiteral("user%1@%2").arg(i).arg(domain(i % kDomains))});
    ValidationRun run(&list, [&](QObject *parent) {
        auto *verifier = new smtp(&resolver, parent);
        verifier->setPort(sinkPort);
        return verifier;
    });
    QEventLoop loop;
    QObject::connect(&run, &ValidationRun::finishedNormally, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    run.start(1, probes);
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (run.ValidCount() != addresses)
        std::fprintf(stderr, "only %lld of %d addresses were rated valid\n",
                     static_cast<long long>(run.ValidCount()), addresses);
    return addresses / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dnsmasq = BenchPeers::program(QStringLiteral("dnsmasq"));
    const QString sinkProgram = BenchPeers::program(QStringLiteral("smtp-sink"));
    if (dnsmasq.isEmpty() || sinkProgram.isEmpty()) {
        std::fprintf(stderr, "dnsmasq and smtp-sink are needed\n");
        return 1;
    }
    QTemporaryDir dir;
    QProcess dns;
    BenchPeers::Sinks sink;
    const quint16 dnsPort = startDns(dns, dnsmasq, dir);
    if (dnsPort == 0 || !sink.start(sinkProgram, 1, true))
        return 1;
    const quint16 sinkPort = sink.port();

    const double parallel = runOnce(50, kAddresses, dnsPort, sinkPort);
    const double single = runOnce(1, kAddresses / 10, dnsPort, sinkPort);
    std::printf("validator 50 probes: %.1f addresses/s, 1 probe: %.1f addresses/s, ratio %.1f\n",
                parallel, single, parallel / single);
    dns.kill();
    dns.waitForFinished();
    return 0;
}
