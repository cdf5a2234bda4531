#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// What the benchmarks share: Postfix's smtp-sink as the receiving server and
// smtp-source as the reference sender, both on 127.0.0.1.
namespace BenchPeers {

// The program's path, or an empty text when it is not installed.
QString program(const QString &name);

// Starts smtp-sink (AUTH off) on a free port and waits for its greeting.
// Returns the port, or 0 when it did not come up.
quint16 startSink(QProcess &sink, const QString &sinkProgram);

// Runs `smtp-source -d -s sessions -m messages -l bytes [extra...]` against
// the port and returns its rate in messages a second (0 when it failed).
double runSource(const QString &sourceProgram, quint16 port, int sessions, int messages,
                 int messageBytes, const QStringList &extra = {});

double median(QList<double> values);

// A figure of /proc/self/status in kB, such as "VmRSS:" or "VmHWM:"; 0 when
// it cannot be read.
qint64 statusKb(const char *field);

// Runs this benchmark again with arguments, on the offscreen platform, and
// reads the "name value" pairs it prints; nothing when it failed.
std::optional<QHash<QByteArray, double>> runSelf(const QStringList &arguments);

} // namespace BenchPeers
