// The skipped-address viewer on a long "Skip.log": how long it takes until
// the jobs and the first job's addresses show, against GNU awk counting the
// log's address lines, and how much memory the load takes.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_unsentskiplog
//   build-bench/bench/bench_unsentskiplog [rounds]
//
// A log of 1,000 jobs of 1,000 address lines each, in the sending side's
// format, is written to a temporary program folder. Each round opens the
// viewer (offscreen) in a child process of its own (this program with
// --open), which reports the time from the opening to the first job's
// addresses in the grid and the growth of its peak resident memory over it
// (VmHWM less VmRSS before), and runs `gawk` counting the lines that are
// neither empty nor begin with "#" (the fastest equivalent script: C locale,
// lines split at LF). Medians of the rounds are compared.
#include "AddressLogModels.h"
#include "AppPaths.h"
#include "BenchPeers.h"
#include "SendLogs.h"
#include "frmUnsentSkipLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using BenchPeers::median;
using BenchPeers::statusKb;

namespace {

constexpr int kJobs = 1000;
constexpr int kLinesPerJob = 1000;
constexpr double kTimeTarget = 5.0;
constexpr double kMemoryTarget = 2.0;

bool writeLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray equals(65, '=');
    const QByteArray dashes(65, '-');
    QByteArray chunk;
    QDateTime when(QDate(2026, 1, 1), QTime(8, 0));
    qint64 address = 0;
    for (int job = 1; job <= kJobs; ++job) {
        chunk += "\r\n\r\n# " + equals + "\r\n# Date        : "
                 + SendLogs::DateTimeText(when.addSecs(job * 600)).toLatin1()
                 + "\r\n# Account     : Office\r\n# Description : Campaign "
                 + QByteArray::number(job) + "\r\n# Mailing List: C:\\lists\\list"
                 + QByteArray::number(job) + ".txt\r\n# " + dashes + "\r\n";
        for (int line = 0; line < kLinesPerJob; ++line) {
            const QByteArray n = QByteArray::number(++address);
            chunk += "Person " + n + ",person" + n + "@example.com,City, Reason: "
                     + (line % 2 ? "email found in removed list" : "invalid email address")
                     + "\r\n";
        }
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

// The child: opens the viewer on the log and prints one line of figures.
int open(const QString &base)
{
    AppPaths::setBaseFolder(base);
    const qint64 rssBefore = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    frmUnsentSkipLog *viewer = frmUnsentSkipLog::Open(true);
    const double shown = clock.nsecsElapsed() / 1e9;
    const qint64 peakKb = statusKb("VmHWM:");
    const int jobs = viewer->findChild<QTableView *>(QStringLiteral("grdLog"))->model()->rowCount();
    const int addresses =
        viewer->findChild<QTableView *>(QStringLiteral("grdErrLog"))->model()->rowCount();
    std::printf("shown %.4f growth_kb %lld jobs %d addresses %d\n", shown,
                qlonglong(peakKb - rssBefore), jobs, addresses);
    delete viewer;
    return jobs == kJobs && addresses > 0 ? 0 : 1;
}

std::optional<QPair<double, double>> runChild(const QString &base)
{
    const auto values = BenchPeers::runSelf({QStringLiteral("--open"), base});
    if (!values)
        return std::nullopt;
    return QPair<double, double>(values->value("shown"), values->value("growth_kb") / 1024.0);
}

// gawk's time to count the address lines; negative when it failed.
double awkSeconds(const QString &awk, const QString &log)
{
    QElapsedTimer clock;
    clock.start();
    // The fastest equivalent script: lines split at LF alone (a RS of two
    // characters is a regular expression, which gawk matches far more
    // slowly), so an empty line is a lone CR; C locale, so no character is
    // read as more than one byte.
    QProcess process;
    process.setProcessEnvironment(BenchPeers::cLocale());
    process.start(awk, {QStringLiteral("/^[^#\\r]/ { n++ } END { print n }"), log});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    const qint64 counted = process.readAllStandardOutput().trimmed().toLongLong();
    return counted == qint64(kJobs) * kLinesPerJob ? seconds : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--open"))
        return open(arguments[2]);
    const int rounds = arguments.size() > 1 ? qMax(1, arguments[1].toInt()) : 3;
    const QString awk = BenchPeers::program(QStringLiteral("gawk"));
    if (awk.isEmpty()) {
        std::fprintf(stderr, "gawk is not installed\n");
        return 1;
    }

    QTemporaryDir base;
    AppPaths::setBaseFolder(base.path());
    const QString log = AppPaths::inProgramFolder(QStringLiteral("Logs/Skip.log"));
    if (!QDir().mkpath(QFileInfo(log).path()) || !writeLog(log)) {
        std::fprintf(stderr, "cannot write the log\n");
        return 1;
    }
    const double logMb = QFileInfo(log).size() / (1024.0 * 1024.0);

    QList<double> viewer, awkTimes, growth;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<QPair<double, double>> run = runChild(base.path());
        const double awkTime = awkSeconds(awk, log);
        if (!run || awkTime < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        viewer << run->first;
        growth << run->second;
        awkTimes << awkTime;
        std::printf("  round %d: viewer %.0f ms, gawk %.0f ms, growth %.1f MB\n", round,
                    run->first * 1e3, awkTime * 1e3, run->second);
    }
    const double timeRatio = median(viewer) / median(awkTimes);
    const double memoryRatio = median(growth) / logMb;
    std::printf("skipped-address viewer: %d jobs, %d address lines (%.1f MB) shown in %.0f ms vs "
                "gawk %.0f ms = %.2fx (target <= %.1f), peak growth %.1f MB = %.2fx the file "
                "(target <= %.1f)\n",
                kJobs, kJobs * kLinesPerJob, logMb, median(viewer) * 1e3, median(awkTimes) * 1e3,
                timeRatio, kTimeTarget, median(growth), memoryRatio, kMemoryTarget);
    return 0;
}
