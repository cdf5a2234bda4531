// The list utility's sort against GNU sort.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_listsort && build-bench/bench/bench_listsort [rounds]
//
// Lists of lower-case addresses, one a line with CR LF, 10% of the lines
// repeating an earlier address, are written to a temporary folder.
// (1) 1,000,000 lines: the sort tool as Start runs it (join, both passes,
//     20,000 records in memory) against `LC_ALL=C sort -u -S <bytes>`, where
//     the bytes are what our sort holds for 20,000 records (at least 1 MB);
//     rounds interleave the two, medians are compared (target <= 2x).
// (2) 10,000,000 lines, once: the same sort, in a child process whose peak
//     resident memory growth must stay within 64 MB; it spills past 255 run
//     files, and its output must be byte-identical to `LC_ALL=C sort -u`'s.
// Each sort of ours runs in a child process (this program with --sort).
#include "AppPaths.h"
#include "BenchPeers.h"
#include "ListSort.h"
#include "ListToolReport.h"
#include "clsDSort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <optional>

using BenchPeers::median;
using BenchPeers::statusKb;

namespace {

constexpr int kMillion = 1000000;
constexpr int kTenMillion = 10000000;
constexpr double kTimeTarget = 2.0;
constexpr double kMemoryTargetMb = 64.0;

// Reports nothing but a failure's message box.
class QuietReport final : public ListToolReport
{
public:
    void status(int, const QString &) override {}
    void simpleStatus(const QString &) override {}
    void progressVisible(bool) override {}
    void progressRange(qint64) override {}
    void progressValue(qint64) override {}
    void pointer(Pointer) override {}
    void message(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        if (icon != QMessageBox::Information)
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
    void clearOutputList() override {}
    void addOutputListEntry(const QString &) override {}
};

QByteArray address(quint64 n)
{
    static const char *const domains[] = {"example.com", "mail.example.org", "post.example.net",
                                          "example.co.uk", "inbox.example.de"};
    const quint64 mixed = n * 0x9E3779B97F4A7C15ull;
    return "user." + QByteArray::number(mixed >> 20, 36) + '@' + domains[mixed % 5];
}

bool writeList(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QRandomGenerator random(42);
    QByteArray chunk;
    for (int i = 0; i < lines; ++i) {
        const bool repeat = i > 0 && random.bounded(10) == 0;
        chunk += address(repeat ? random.bounded(quint32(i)) : quint32(i)) + "\r\n";
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

// The heap our sort holds for a full buffer of the list's first records.
qint64 heldBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const size_t before = mallinfo2().uordblks;
    auto sort = std::make_unique<clsDSort>();
    sort->setSortSize(ListSort::SortSize);
    sort->setSortKeyLen(ListSort::KeyLength);
    sort->setTieBreak(&ListSort::AppendTieKey);
    for (int i = 0; i < ListSort::SortSize && !file.atEnd(); ++i)
        sort->sReleaseUtf8(ListSort::SortRecord(file.readLine().chopped(2)));
    return qint64(mallinfo2().uordblks - before);
}

// The child: sorts the list as Start does and prints its figures.
int sortChild(const QString &input, const QString &output, const QString &work)
{
    AppPaths::setBaseFolder(work);
    qputenv("TMPDIR", QFile::encodeName(work));
    QuietReport report;
    const qint64 rssBefore = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    ListSort(report).StartSort({input}, output);
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("seconds %.3f growth_kb %lld\n", seconds,
                qlonglong(statusKb("VmHWM:") - rssBefore));
    return 0;
}

struct Figures
{
    double seconds = 0;
    double growthMb = 0;
};

std::optional<Figures> runOurs(const QString &input, const QString &output, const QString &work)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--sort"), input, output, work});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
    const auto value = [&](const char *name) {
        const qsizetype at = words.indexOf(name);
        return at >= 0 ? words.value(at + 1).toDouble() : 0.0;
    };
    return Figures{value("seconds"), value("growth_kb") / 1024.0};
}

std::optional<double> runGnuSort(const QString &input, const QString &output, const QString &work,
                                 qint64 memoryBytes)
{
    QProcess sort;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    sort.setProcessEnvironment(environment);
    QStringList arguments{QStringLiteral("-u"), QStringLiteral("-T"), work};
    if (memoryBytes > 0)
        arguments << QStringLiteral("-S") << QString::number(memoryBytes) + u'b';
    arguments << QStringLiteral("-o") << output << input;
    QElapsedTimer clock;
    clock.start();
    sort.start(QStringLiteral("sort"), arguments);
    if (!sort.waitForFinished(-1) || sort.exitCode() != 0)
        return std::nullopt;
    return clock.nsecsElapsed() / 1e9;
}

bool sameBytes(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    return cmp.waitForFinished(-1) && cmp.exitStatus() == QProcess::NormalExit
           && cmp.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--sort"))
        return sortChild(arguments[2], arguments[3], arguments[4]);
    const int rounds = arguments.size() > 1 ? qMax(1, arguments[1].toInt()) : 3;

    QTemporaryDir folder;
    const QString work = folder.path();
    const QString million = folder.filePath(QStringLiteral("million.txt"));
    if (!writeList(million, kMillion)) {
        std::fprintf(stderr, "cannot write the list\n");
        return 1;
    }
    const qint64 memory = std::max<qint64>(heldBytes(million), 1 << 20);
    const QString ours = folder.filePath(QStringLiteral("ours.txt"));
    const QString theirs = folder.filePath(QStringLiteral("theirs.txt"));

    QList<double> oursTimes, gnuTimes;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<Figures> mine = runOurs(million, ours, work);
        const std::optional<double> gnu = runGnuSort(million, theirs, work, memory);
        if (!mine || !gnu || !sameBytes(ours, theirs)) {
            std::fprintf(stderr, "round %d failed or the outputs differ\n", round);
            return 1;
        }
        oursTimes << mine->seconds;
        gnuTimes << *gnu;
        std::printf("  round %d: ours %.2f s, sort -u -S %lldb %.2f s\n", round, mine->seconds,
                    qlonglong(memory), *gnu);
    }

    const QString tenMillion = folder.filePath(QStringLiteral("ten-million.txt"));
    if (!writeList(tenMillion, kTenMillion)) {
        std::fprintf(stderr, "cannot write the long list\n");
        return 1;
    }
    QFile::remove(million);
    const std::optional<Figures> large = runOurs(tenMillion, ours, work);
    const std::optional<double> largeGnu = runGnuSort(tenMillion, theirs, work, 0);
    if (!large || !largeGnu) {
        std::fprintf(stderr, "the 10M sort failed\n");
        return 1;
    }
    const bool identical = sameBytes(ours, theirs);

    const double ratio = median(oursTimes) / median(gnuTimes);
    std::printf("list sort: 1M lines %.2f s vs sort -u -S %lldb %.2f s = %.2fx (target <= %.1f); "
                "10M lines %.1f s (sort -u %.1f s), growth %.1f MB (target <= %.0f), output "
                "%s\n",
                median(oursTimes), qlonglong(memory), median(gnuTimes), ratio, kTimeTarget,
                large->seconds, *largeGnu, large->growthMb, kMemoryTargetMb,
                identical ? "identical" : "DIFFERS");
    return identical ? 0 : 1;
}
