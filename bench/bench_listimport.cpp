// The list wizard's text import against GNU awk.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_listimport && build-bench/bench/bench_listimport
//   [rounds]
//
// A generated file of 1,000,000 records of 5 fields split by ";" with CR LF,
// a bracketed header line and an empty line every 1,000 records, is copied
// as Finish copies it: 3 columns ticked in another order (4, 1, 2). gawk
// writes the same columns and skips the same lines (the fastest equivalent
// script: C locale, lines split at LF); both outputs must be byte-identical.
// Rounds interleave the two and medians are compared (target <= 3x). Each
// copy of ours runs in a child process (this program with --copy), which
// reports its peak resident memory; the peak for 1,000,000 records must stay
// within 1.5x that for 100,000.
#include "BenchPeers.h"
#include "TextListImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using BenchPeers::median;

namespace {

constexpr double kTimeTarget = 3.0;
constexpr double kMemoryTarget = 1.5;
const QStringList kNames = {QStringLiteral("Col4"), QStringLiteral("Col1"), QStringLiteral("Col2")};

bool writeInput(const QString &path, int records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = "[Col1];[Col2];[Col3];[Col4];[Col5]\r\n";
    for (int i = 1; i <= records; ++i) {
        const QByteArray n = QByteArray::number(i);
        chunk += "user" + n + "@host" + QByteArray::number(i % 97) + ".test;First " + n + ";Last "
                 + n + ";Company " + QByteArray::number(i % 1000) + ";City " + n + "\r\n";
        if (i % 1000 == 0)
            chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

// The copy in a child process: seconds and peak resident kB.
std::optional<std::pair<double, double>> runCopy(const QString &input, const QString &output)
{
    const auto figures = BenchPeers::runSelf({QStringLiteral("--copy"), input, output});
    if (!figures)
        return std::nullopt;
    return std::make_pair(figures->value("seconds"), figures->value("peak_kb"));
}

double runGawk(const QString &gawk, const QString &input, const QString &output)
{
    // The same lines left out: empty ones, and those beginning with "[" or
    // ending with "]". The fastest equivalent script: lines split at LF
    // alone (a RS of two characters is a regular expression, which gawk
    // matches far more slowly), so each line keeps its CR, which the fifth
    // field holds and no printed field does; C locale, so no character is
    // read as more than one byte.
    const QString script = QStringLiteral("BEGIN { ORS = \"\\r\\n\"; FS = \";\"; OFS = \",\"; "
                                          "print \"[Col4],[Col1],[Col2]\" } "
                                          "$0 == \"\\r\" || /^\\[/ || /\\]\\r$/ { next } "
                                          "{ print $4, $1, $2 }");
    QProcess process;
    process.setProcessEnvironment(BenchPeers::cLocale());
    process.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    process.start(gawk, {script, input});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return -1;
    return timer.elapsed() / 1000.0;
}

int copyChild(const QString &input, const QString &output)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    qsizetype cleanedLines = 0;
    if (!TextListImport::Copy(input, QStringLiteral(";"), kNames, {4, 1, 2}, output, cleanedLines,
                              error)) {
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("seconds %f\npeak_kb %lld\n", timer.elapsed() / 1000.0,
                static_cast<long long>(BenchPeers::statusKb("VmHWM:")));
    return 0;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--copy"))
        return copyChild(args[2], args[3]);
    const int rounds = args.size() > 1 ? qMax(1, args[1].toInt()) : 3;

    const QString gawk = BenchPeers::program(QStringLiteral("gawk"));
    if (gawk.isEmpty()) {
        std::fprintf(stderr, "gawk is not installed (tools/install-deps)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("million.txt"));
    const QString small = dir.filePath(QStringLiteral("hundred-thousand.txt"));
    if (!writeInput(big, 1000000) || !writeInput(small, 100000)) {
        std::fprintf(stderr, "cannot write the input files\n");
        return 1;
    }
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QString theirs = dir.filePath(QStringLiteral("gawk.txt"));

    QList<double> ourTimes;
    QList<double> gawkTimes;
    double bigPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto copy = runCopy(big, ours);
        const double reference = runGawk(gawk, big, theirs);
        if (!copy || reference < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        ourTimes << copy->first;
        bigPeak = qMax(bigPeak, copy->second);
        gawkTimes << reference;
    }
    if (fileBytes(ours) != fileBytes(theirs)) {
        std::fprintf(stderr, "the outputs differ\n");
        return 1;
    }
    const auto smallCopy = runCopy(small, ours);
    if (!smallCopy)
        return 1;

    const double ratio = median(ourTimes) / median(gawkTimes);
    const double memory = bigPeak / smallCopy->second;
    std::printf("list import 1,000,000 records: %.2f s, gawk %.2f s, ratio %.2f (target <= %.1f); "
                "peak memory %.0f kB vs %.0f kB for 100,000, ratio %.2f (target <= %.1f) %s\n",
                median(ourTimes), median(gawkTimes), ratio, kTimeTarget, bigPeak, smallCopy->second,
                memory, kMemoryTarget,
                ratio <= kTimeTarget && memory <= kMemoryTarget ? "PASS" : "FAIL");
    return ratio <= kTimeTarget && memory <= kMemoryTarget ? 0 : 1;
}
