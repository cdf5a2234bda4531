/*
 * Runs Postfix's smtp-sink and smtp-source on loopback as benchmark peers, and gathers the shared
 * helpers the benchmarks use: option parsing, medians, CPU and memory readings, a sample message
 * and re-running this program as a child. Sinks::start picks a free port, launches the sinks and
 * waits for a greeting. The caller then hands port() to runSource, and stop or the destructor
 * kills every sink. runSource reads the time and the CPU of reaped children around one smtp-source
 * run and turns them into per-message figures.
 */
#include "BenchPeers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace BenchPeers {
namespace {

quint16 freePort()
{
    // Listening on port 0 lets the kernel choose a port, which is released when probe goes out of
    // scope on return; 0 when listen fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool greets(quint16 port, const QByteArray &banner)
{
    // Retries up to 100 times, sleeping 50 ms after each failed attempt, so a sink that is still
    // binding gets time to come up; only the first chunk read is compared with the banner.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200) && socket.waitForReadyRead(2000))
            return socket.readAll().startsWith(banner);
        QThread::msleep(50);
    }
    return false;
}

} // namespace

QString program(const QString &name)
{
    // With paths given, findExecutable searches only these two folders, not PATH, and returns an
    // empty string when the name is in neither.
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

Sinks::~Sinks()
{
    stop();
}

bool Sinks::start(const QString &sinkProgram, int count, bool pipelining)
{
    // Stopping first means a second start never leaves sinks from an earlier one running.
    stop();
    m_port = freePort();
    // Putting the port in the banner ties the greeting to this start: port 40123 gives
    // "bench-40123", and greets expects "220 bench-40123".
    const QString banner = QStringLiteral("bench-%1").arg(m_port);
    QStringList arguments;
    if (geteuid() == 0)
        arguments << QStringLiteral("-u") << QStringLiteral("nobody");
    arguments << QStringLiteral("-a");
    if (!pipelining)
        arguments << QStringLiteral("-p");
    arguments << QStringLiteral("-h") << banner << QStringLiteral("127.0.0.1:%1").arg(m_port)
              << QStringLiteral("256");
    // Every sink gets identical arguments and port. A failed start ends the loop, but its process
    // stays in m_processes, so the all_of check below sees it as not running.
    for (int i = 0; i < count; ++i) {
        auto &sink = m_processes.emplace_back(std::make_unique<QProcess>());
        sink->start(sinkProgram, arguments);
        if (!sink->waitForStarted())
            break;
    }
    const bool allRunning = std::all_of(m_processes.cbegin(), m_processes.cend(),
                                        [](auto &p) { return p->state() == QProcess::Running; });
    // A single connection is checked, answered by whichever sink the kernel hands it to.
    if (!allRunning || !greets(m_port, "220 " + banner.toLatin1())) {
        std::fprintf(stderr, "smtp-sink did not come up on port %u\n", m_port);
        stop();
        return false;
    }
    return true;
}

void Sinks::stop()
{
    for (const auto &sink : m_processes) {
        // Each kill is followed by a wait so the process is reaped before its QProcess is
        // destroyed by clear.
        sink->kill();
        sink->waitForFinished();
    }
    m_processes.clear();
}

std::optional<SendFigures> runSource(const QString &sourceProgram, quint16 port, int sessions,
                                     int messages, int messageBytes, const QStringList &extra)
{
    QProcess process;
    QElapsedTimer timer;
    // RUSAGE_CHILDREN only grows when a child is reaped, so the difference taken after
    // waitForFinished covers smtp-source once it has exited.
    const double cpuBefore = childrenCpuMicros();
    timer.start();
    process.start(sourceProgram,
                  QStringList{QStringLiteral("-d"), QStringLiteral("-s"), QString::number(sessions),
                              QStringLiteral("-m"), QString::number(messages), QStringLiteral("-l"),
                              QString::number(messageBytes)}
                      + extra + QStringList{QStringLiteral("127.0.0.1:%1").arg(port)});
    // No timeout; a crash or a nonzero exit prints the tool's stderr and yields nothing.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "smtp-source failed: %s\n",
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // For example 10,000 messages in 2.5 s give 4,000 messages per second.
    return SendFigures{messages / seconds, (childrenCpuMicros() - cpuBefore) / messages};
}

namespace {

double cpuMicros(int who)
{
    // Zero-initialised, so if getrusage fails the result is 0 rather than garbage.
    rusage usage{};
    getrusage(who, &usage);
    const auto micros = [](const timeval &t) {
        return t.tv_sec * 1e6 + t.tv_usec;
    };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

} // namespace

double selfCpuMicros()
{
    return cpuMicros(RUSAGE_SELF);
}

double childrenCpuMicros()
{
    return cpuMicros(RUSAGE_CHILDREN);
}

std::optional<SendOptions> parseSendOptions(const QStringList &arguments,
                                            const SendOptions &defaults)
{
    QCommandLineParser parser;
    const QCommandLineOption messages(QStringLiteral("messages"),
                                      QStringLiteral("Messages each run sends."),
                                      QStringLiteral("count"));
    const QCommandLineOption body(QStringLiteral("body"),
                                  QStringLiteral("Body size of each message as sent."),
                                  QStringLiteral("bytes"));
    const QCommandLineOption sessions(QStringLiteral("sessions"),
                                      QStringLiteral("Session counts, comma-separated."),
                                      QStringLiteral("list"));
    const QCommandLineOption pipelining(QStringLiteral("pipelining"),
                                        QStringLiteral("Whether the sink offers PIPELINING: "
                                                       "on, off or both."),
                                        QStringLiteral("on|off|both"));
    const QCommandLineOption sinks(QStringLiteral("sinks"),
                                   QStringLiteral("smtp-sink processes sharing the port."),
                                   QStringLiteral("count"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
                                    QStringLiteral("Interleaved rounds (at least 3)."),
                                    QStringLiteral("count"));
    parser.addOptions({messages, body, sessions, pipelining, sinks, rounds});
    parser.addPositionalArgument(QStringLiteral("rounds"), QStringLiteral("As --rounds."));
    SendOptions options = defaults;
    bool ok = parser.parse(arguments);
    // Stores only a valid positive number and otherwise turns ok false, so "0" or "abc" leaves the
    // field as it was, and every later step is skipped by its ok test.
    const auto number = [&](const QString &text, int *value) {
        bool valid = false;
        const int read = text.toInt(&valid);
        if (valid && read > 0)
            *value = read;
        ok = ok && valid && read > 0;
    };
    if (ok && parser.isSet(messages))
        number(parser.value(messages), &options.messages);
    if (ok && parser.isSet(body))
        number(parser.value(body), &options.bodyBytes);
    if (ok && parser.isSet(sinks))
        number(parser.value(sinks), &options.sinks);
    if (ok && parser.isSet(rounds))
        number(parser.value(rounds), &options.rounds);
    // Read after --rounds, so a lone positional number wins over --rounds when both are given.
    if (ok && parser.positionalArguments().size() == 1)
        number(parser.positionalArguments().first(), &options.rounds);
    if (ok && parser.isSet(sessions)) {
        options.sessions.clear();
        // The list replaces the default. Each piece appends a 0 that number then overwrites, so
        // "4,,8" fails on its empty piece.
        for (const QString &count : parser.value(sessions).split(QLatin1Char(',')))
            number(count, &options.sessions.emplace_back());
    }
    if (ok && parser.isSet(pipelining)) {
        const QString value = parser.value(pipelining);
        if (value == QLatin1String("on"))
            options.pipelining = {true};
        else if (value == QLatin1String("off"))
            options.pipelining = {false};
        else if (value == QLatin1String("both"))
            options.pipelining = {true, false};
        else
            ok = false;
    }
    // More than one positional argument is rejected here, after all values were read.
    if (!ok || parser.positionalArguments().size() > 1) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        return std::nullopt;
    }
    // Enforces the minimum of three rounds, so 1 becomes 3.
    options.rounds = qMax(3, options.rounds);
    return options;
}

double median(QList<double> values)
{
    // The list is taken by value, so sorting leaves the caller's copy alone. {3,1,2} gives 2, and
    // {4,1,3,2} gives (2+3)/2 = 2.5.
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QByteArray receivedMessage(int n)
{
    QByteArray body;
    // Each line carries the body's byte length so far. Lines are added until the body reaches at
    // least 3800 bytes, which keeps the message near 4 KB with its headers.
    while (body.size() < 3800)
        body += "Dear reader, this is line " + QByteArray::number(body.size())
                + " of a bench message with some ordinary text in it.\r\n";
    return "From: Bench Sender <sender@example.test>\r\nTo: reader@example.test\r\n"
           "Date: Sun, 13 Dec 2026 10:00:00 +0000\r\nSubject: bench message "
           + QByteArray::number(n) + "\r\nMessage-ID: <" + QByteArray::number(n)
           + "@bench.test>\r\n\r\n" + body;
}

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

std::optional<QHash<QByteArray, double>> runSelf(const QStringList &arguments)
{
    QProcess child;
    // The child's stderr goes straight to ours, and only stdout is captured for parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets a GUI child run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    // simplified joins lines and runs of spaces, so "a 1\nb 2" reads as a=1 and b=2. A trailing
    // unpaired word is dropped, a repeated name keeps its last value, and text that is not a
    // number reads as 0.
    const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
    QHash<QByteArray, double> values;
    for (qsizetype at = 0; at + 1 < words.size(); at += 2)
        values.insert(words[at], words[at + 1].toDouble());
    return values;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The first field of /proc/loadavg is the one-minute average; 0 when the file cannot be
    // opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').first().toDouble() : 0;
}

QProcessEnvironment cLocale()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

} // namespace BenchPeers
