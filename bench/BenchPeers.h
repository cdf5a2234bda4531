#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// What the benchmarks share: Postfix's smtp-sink as the receiving server and
// smtp-source as the reference sender, both on 127.0.0.1.
namespace BenchPeers {

// The program's path, or an empty text when it is not installed.
QString program(const QString &name);

// One or more smtp-sink processes (AUTH off) listening on one free port.
// smtp-sink binds its socket with SO_REUSEPORT, so the kernel spreads the
// connections over the processes and one sink's single core no longer
// bounds a benchmark.
class Sinks
{
public:
    Sinks() = default;
    ~Sinks();
    Sinks(const Sinks &) = delete;
    Sinks &operator=(const Sinks &) = delete;

    // Starts `count` sinks, offering PIPELINING or not, and waits until each
    // greets. False when one did not come up.
    bool start(const QString &sinkProgram, int count, bool pipelining);
    void stop();
    quint16 port() const { return m_port; }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    quint16 m_port = 0;
};

// What one run of a sender measured.
struct SendFigures
{
    double messagesPerSecond = 0;
    // The sending process's own CPU time (user and system) per message.
    double cpuMicrosPerMessage = 0;
};

// Runs `smtp-source -d -s sessions -m messages -l bytes [extra...]` against
// the port; nothing when it failed.
std::optional<SendFigures> runSource(const QString &sourceProgram, quint16 port, int sessions,
                                     int messages, int messageBytes, const QStringList &extra = {});

// CPU time (user and system) in microseconds of this process, or of the
// child processes waited for so far.
double selfCpuMicros();
double childrenCpuMicros();

// The settings the sending benchmarks take from their command line.
struct SendOptions
{
    int messages = 0;
    int bodyBytes = 4096;
    QList<int> sessions;
    QList<bool> pipelining{true};
    int sinks = 1;
    int rounds = 3;
};

// Reads --messages, --body, --sessions (a comma list), --pipelining
// (on, off or both), --sinks and --rounds over `defaults`; a lone number is
// the rounds, as before. Prints the usage and returns nothing on a bad value.
std::optional<SendOptions> parseSendOptions(const QStringList &arguments,
                                            const SendOptions &defaults);

double median(QList<double> values);

// The machine's load average over the last minute.
double loadAverage();

// The environment with the C locale, for a reference tool that would
// otherwise read multi-byte characters.
QProcessEnvironment cLocale();

// A received message of about 4 KB, numbered in its subject and id.
QByteArray receivedMessage(int n);

// A figure of /proc/self/status in kB, such as "VmRSS:" or "VmHWM:"; 0 when
// it cannot be read.
qint64 statusKb(const char *field);

// Runs this benchmark again with arguments, on the offscreen platform, and
// reads the "name value" pairs it prints; nothing when it failed.
std::optional<QHash<QByteArray, double>> runSelf(const QStringList &arguments);

} // namespace BenchPeers
