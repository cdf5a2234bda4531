#include "BenchPeers.h"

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
#include <unistd.h>

namespace BenchPeers {
namespace {

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool greets(quint16 port, const QByteArray &banner)
{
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
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

quint16 startSink(QProcess &sink, const QString &sinkProgram)
{
    const quint16 port = freePort();
    const QString banner = QStringLiteral("bench-%1").arg(port);
    QStringList arguments;
    if (geteuid() == 0)
        arguments << QStringLiteral("-u") << QStringLiteral("nobody");
    arguments << QStringLiteral("-a") << QStringLiteral("-h") << banner
              << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("256");
    sink.start(sinkProgram, arguments);
    if (!sink.waitForStarted() || !greets(port, "220 " + banner.toLatin1())) {
        std::fprintf(stderr, "smtp-sink did not come up on port %u\n", port);
        return 0;
    }
    return port;
}

double runSource(const QString &sourceProgram, quint16 port, int sessions, int messages,
                 int messageBytes, const QStringList &extra)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(sourceProgram,
                  QStringList{QStringLiteral("-d"), QStringLiteral("-s"), QString::number(sessions),
                              QStringLiteral("-m"), QString::number(messages), QStringLiteral("-l"),
                              QString::number(messageBytes)}
                      + extra + QStringList{QStringLiteral("127.0.0.1:%1").arg(port)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "smtp-source failed: %s\n",
                     process.readAllStandardError().constData());
        return 0;
    }
    return messages / (double(timer.nsecsElapsed()) / 1e9);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
    QHash<QByteArray, double> values;
    for (qsizetype at = 0; at + 1 < words.size(); at += 2)
        values.insert(words[at], words[at + 1].toDouble());
    return values;
}

} // namespace BenchPeers
