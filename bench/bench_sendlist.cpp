// The whole sending engine sending a campaign to a list file, against
// Postfix's smtp-source, both sending to smtp-sink on 127.0.0.1 (AUTH off);
// and the peak memory of the sending process for two list lengths.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_sendlist
//   build-bench/bench/bench_sendlist [--messages N] [--body BYTES] [--sessions 10]
//                                    [--pipelining on|off|both] [--sinks N] [--rounds R]
//                                    [--no-memory]
//
// For each configuration each round runs smtp-source ("-d -s S -m N -l B")
// and then the engine on a list of N recipients in three columns: a
// personalised subject and a plain-text body of about B bytes, S workers,
// batches of 100, no idle time, no SMTP log. The engine runs in a child
// process of its own (this program with --send), which times SendMail from
// the start of the counting pass to Completed and reports its peak resident
// memory (VmHWM). The rounds interleave the two; the medians are compared,
// with each side's CPU time (user and system, from rusage) per message.
// Several sinks share the port with --sinks, so one sink's core does not set
// the result. Last (unless --no-memory), one run on a list ten times as long
// gives the peak memory for ten times the list.
#include "AppPaths.h"
#include "BenchPeers.h"
#include "clsPreference.h"
#include "clsSendMailX.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

using namespace BenchPeers;

namespace {

constexpr double kRateTarget = 0.6;
constexpr double kMemoryTarget = 1.5;

const QString kCities[] = {QStringLiteral("Berlin"), QStringLiteral("Hamburg"),
                           QStringLiteral("Köln"), QStringLiteral("München"),
                           QStringLiteral("Leipzig")};

// A list of `count` recipients: name, address and city.
bool writeList(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk = "[Name],[Email],[City]\r\n";
    for (int i = 1; i <= count; ++i) {
        chunk += "Leser Nummer " + QByteArray::number(i) + ",leser" + QByteArray::number(i)
                 + "@example.test," + kCities[i % 5].toUtf8() + "\r\n";
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

// Paragraphs with the reader's fields in them, in lines of at most 72
// characters as plain-text mail is written, about `bytes` once the fields are
// filled in.
QString bodyTemplate(int bytes)
{
    const QString paragraph =
        QStringLiteral("Dear [Field:Name],\r\n"
                       "spring has come to [City] and so have our new offers: this week\r\n"
                       "every order from [City] ships free, and readers like you get twenty\r\n"
                       "percent off everything in the shop. Just reply to this message with\r\n"
                       "any question you have, [Field:Name(1)].\r\n\r\n");
    return paragraph.repeated(qMax(1, int((bytes - 200) / paragraph.size())));
}

// The child: sends the campaign to the list through the sink and prints
// what it measured.
int sendList(const QString &base, const QString &list, const QString &port, int bodyBytes)
{
    AppPaths::setBaseFolder(base);
    clsSendMailX engine;
    engine.setHost(QStringLiteral("127.0.0.1"));
    engine.setPort(port);
    engine.setFrom(QStringLiteral("laden@example.test"));
    engine.setFromName(QStringLiteral("Der Laden"));
    engine.setToRecipient(list);
    engine.setSubject(QStringLiteral("Frühlingsangebot für [Field:Name] in [City]"));
    engine.setMsgFormat(QStringLiteral("text"));
    engine.setBodyText(bodyTemplate(bodyBytes));
    engine.setSendGroup(100);
    engine.setIdleTime(0);
    qint32 code = -1;
    QString text;
    QObject::connect(&engine, &clsSendMailX::Completed, [&](qint32 c, const QString &t) {
        code = c;
        text = t;
    });
    QElapsedTimer timer;
    timer.start();
    engine.SendMail();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    qint64 peakKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKb = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    std::printf("sent %d unsent %d skipped %d seconds %.3f peak_kb %lld code %d %s\n",
                engine.AddressesSent(), engine.AddressUnSent(), engine.AddressesSkip(), seconds,
                qlonglong(peakKb), code, qPrintable(text));
    return code == 0 ? 0 : 1;
}

struct EngineRun
{
    int sent = 0;
    double seconds = 0;
    double peakMb = 0;
    double cpuMicros = 0;
};

std::optional<EngineRun> runEngine(const QString &base, const QString &list, quint16 port,
                                   int bodyBytes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = childrenCpuMicros();
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--send"), base, list, QString::number(port), QString::number(bodyBytes)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the sending process failed\n");
        return std::nullopt;
    }
    const QByteArray report = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> words = report.split(' ');
    if (child.exitCode() != 0 || words.size() < 10) {
        std::fprintf(stderr, "the sending process reported: %s\n", report.constData());
        return std::nullopt;
    }
    return EngineRun{words[1].toInt(), words[7].toDouble(), words[9].toDouble() / 1024,
                     childrenCpuMicros() - cpuBefore};
}

void saveWorkers(int workers)
{
    clsPreference preference;
    preference.GetSettings();
    preference.setMaxThread(workers);
    preference.setWriteSMTPLog(0);
    preference.SaveSettings();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    if (arguments.size() == 6 && arguments[1] == QLatin1String("--send"))
        return sendList(arguments[2], arguments[3], arguments[4], arguments[5].toInt());

    const bool memory = arguments.removeAll(QStringLiteral("--no-memory")) == 0;
    SendOptions defaults;
    defaults.messages = 100000;
    defaults.sessions = {10};
    const std::optional<SendOptions> options = parseSendOptions(arguments, defaults);
    if (!options)
        return 2;
    const QString sink = program(QStringLiteral("smtp-sink"));
    const QString source = program(QStringLiteral("smtp-source"));
    if (sink.isEmpty() || source.isEmpty()) {
        std::fprintf(stderr, "bench_sendlist needs smtp-sink and smtp-source (package postfix)\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("vevivade"));
    AppPaths::setBaseFolder(base);
    QDir().mkpath(AppPaths::programFolder());
    QDir().mkpath(AppPaths::configFolder());
    const QString list = dir.filePath(QStringLiteral("readers.txt"));
    const QString longList = dir.filePath(QStringLiteral("readers-long.txt"));
    if (!writeList(list, options->messages)
        || (memory && !writeList(longList, options->messages * 10))) {
        std::fprintf(stderr, "cannot write the lists in %s\n", qPrintable(dir.path()));
        return 2;
    }

    std::printf("bench_sendlist: %d recipients, bodies of about %d bytes, batches of 100, %d "
                "sinks, %d rounds, %d cores\n",
                options->messages, options->bodyBytes, options->sinks, options->rounds,
                QThread::idealThreadCount());
    QList<double> peaks; // of the first session count, beside the long list's
    for (const bool pipelining : options->pipelining) {
        Sinks sinks;
        if (!sinks.start(sink, options->sinks, pipelining))
            return 2;
        for (const int sessions : options->sessions) {
            saveWorkers(sessions);
            QList<double> ours, theirs, ourCpu, theirCpu, load;
            for (int round = 1; round <= options->rounds; ++round) {
                load << loadAverage();
                const std::optional<SendFigures> reference = runSource(
                    source, sinks.port(), sessions, options->messages, options->bodyBytes);
                const std::optional<EngineRun> run =
                    runEngine(base, list, sinks.port(), options->bodyBytes);
                if (!reference || !run)
                    return 1;
                theirs << reference->messagesPerSecond;
                theirCpu << reference->cpuMicrosPerMessage;
                ours << run->sent / run->seconds;
                ourCpu << run->cpuMicros / qMax(1, run->sent);
                if (sessions == options->sessions.first())
                    peaks << run->peakMb;
                std::fprintf(stderr,
                             "  %2d sessions, round %d: smtp-source %6.0f msg/s %5.0f us/msg, "
                             "engine %6.0f msg/s %5.0f us/msg (%d sent), peak %.1f MB\n",
                             sessions, round, theirs.last(), theirCpu.last(), ours.last(),
                             ourCpu.last(), run->sent, run->peakMb);
            }
            const double rate = median(ours) / median(theirs);
            std::printf("bench_sendlist sessions=%d body=%d pipelining=%s sinks=%d messages=%d: "
                        "engine %.0f msg/s %.0f us/msg, smtp-source %.0f msg/s %.0f us/msg, rate "
                        "%.2f (target %.1f %s), cpu %.2f (medians of %d, load %.1f)\n",
                        sessions, options->bodyBytes, pipelining ? "on" : "off", options->sinks,
                        options->messages, median(ours), median(ourCpu), median(theirs),
                        median(theirCpu), rate, kRateTarget,
                        rate >= kRateTarget ? "reached" : "NOT reached",
                        median(ourCpu) / median(theirCpu), options->rounds, median(load));
            std::fflush(stdout);
        }
        if (memory && pipelining == options->pipelining.first()) {
            saveWorkers(options->sessions.first());
            const std::optional<EngineRun> longRun =
                runEngine(base, longList, sinks.port(), options->bodyBytes);
            if (!longRun)
                return 1;
            const double ratio = longRun->peakMb / median(peaks);
            std::printf("bench_sendlist memory sessions=%d: engine %.0f msg/s (%d sent), peak "
                        "%.1f MB for %d, %.1f MB for %d (%.2f, target %.1f %s)\n",
                        options->sessions.first(), longRun->sent / longRun->seconds, longRun->sent,
                        median(peaks), options->messages, longRun->peakMb, options->messages * 10,
                        ratio, kMemoryTarget, ratio <= kMemoryTarget ? "reached" : "NOT reached");
        }
    }
    return 0;
}
