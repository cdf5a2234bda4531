// The list utility's sort against GNU sort.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_listsort && build-bench/bench/bench_listsort [rounds]
//
// Lists of lower-case addresses, one a line with CR LF, 10% of the lines
// repeating an earlier address, are written to a temporary folder.
// (1) 1,000,000 lines: the sort tool as Start runs it (join, both passes,
//     20,000 records in memory) against `LC_ALL=C sort -u -S <bytes>`, where
//     the bytes are what our sort holds for 20,000 records (at least 1 MB).
// (2) 10,000,000 lines: the same sort, whose peak resident memory growth
//     must stay within 64 MB (it spills past 255 run files), against
//     `LC_ALL=C sort -u -S 64M`.
// Rounds interleave ours and GNU sort; medians are compared (target <= 1.5x
// at each length), and every output of ours must be byte-identical to GNU
// sort's. Each sort of ours runs in a child process (this program with
// --sort).
#include "AppPaths.h"
#include "BenchPeers.h"
#include "ListSort.h"
#include "ListToolReport.h"
#include "clsDSort.h"

#include <QCoreApplication>
#include <QDir>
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
constexpr double kTimeTarget = 1.5;
constexpr double kMemoryTargetMb = 64.0;
// GNU sort's buffer for the long list: what ours may take.
constexpr qint64 kLargeGnuMemory = 64 * 1024 * 1024;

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
    sort.setProcessEnvironment(BenchPeers::cLocale());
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

// Sorts the list with ours and GNU sort, interleaved, and prints the medians;
// ours must match GNU sort's output byte for byte.
struct Comparison
{
    double ours = 0;
    double gnu = 0;
    double growthMb = 0; // ours, the largest of the rounds
    bool identical = true;
};

std::optional<Comparison> compare(const QString &list, const QString &work, qint64 gnuMemory,
                                  int rounds, const char *name)
{
    const QString ours = QDir(work).filePath(QStringLiteral("ours.txt"));
    const QString theirs = QDir(work).filePath(QStringLiteral("theirs.txt"));
    QList<double> oursTimes, gnuTimes;
    Comparison result;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<Figures> mine = runOurs(list, ours, work);
        const std::optional<double> gnu = runGnuSort(list, theirs, work, gnuMemory);
        if (!mine || !gnu) {
            std::fprintf(stderr, "%s, round %d: a sort failed\n", name, round);
            return std::nullopt;
        }
        result.identical = result.identical && sameBytes(ours, theirs);
        result.growthMb = std::max(result.growthMb, mine->growthMb);
        oursTimes << mine->seconds;
        gnuTimes << *gnu;
        std::printf("  %s, round %d: ours %.2f s (growth %.1f MB), sort -u -S %lldb %.2f s\n", name,
                    round, mine->seconds, mine->growthMb, qlonglong(gnuMemory), *gnu);
        std::fflush(stdout);
    }
    result.ours = median(oursTimes);
    result.gnu = median(gnuTimes);
    return result;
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
    const std::optional<Comparison> small = compare(million, work, memory, rounds, "1M lines");
    if (!small)
        return 1;
    QFile::remove(million);

    const QString tenMillion = folder.filePath(QStringLiteral("ten-million.txt"));
    if (!writeList(tenMillion, kTenMillion)) {
        std::fprintf(stderr, "cannot write the long list\n");
        return 1;
    }
    const std::optional<Comparison> large =
        compare(tenMillion, work, kLargeGnuMemory, rounds, "10M lines");
    if (!large)
        return 1;

    const bool identical = small->identical && large->identical;
    const double smallRatio = small->ours / small->gnu;
    const double largeRatio = large->ours / large->gnu;
    std::printf(
        "list sort: 1M lines %.2f s vs sort -u -S %lldb %.2f s = %.2fx; 10M lines %.2f s vs "
        "sort -u -S 64M %.2f s = %.2fx (target <= %.1f each); 10M growth %.1f MB (target "
        "<= %.0f); output %s (medians of %d, load %.1f)\n",
        small->ours, qlonglong(memory), small->gnu, smallRatio, large->ours, large->gnu, largeRatio,
        kTimeTarget, large->growthMb, kMemoryTargetMb, identical ? "identical" : "DIFFERS", rounds,
        BenchPeers::loadAverage());
    return identical ? 0 : 1;
}
