// The list editor on long list files: how soon the first rows show, how much
// memory a list of a million lines takes, and how long saving takes against
// `cp` of the same file.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_listeditor && build-bench/bench/bench_listeditor
//   [rounds]
//
// Lists of 10,000 and 1,000,000 lines in three columns with a header are
// written to a temporary folder. Each run opens one list in the editor's
// window (offscreen) in a child process of its own (this program with
// --open), which reports the time from the start of the load to the first
// rows in the model, the whole load, the growth of its peak resident memory
// over the load (VmHWM less VmRSS before it), and the time to save the list
// after one edited row next to `cp` of the same file, and next to `cp`
// followed by `sync -d` of the copy (the save makes its new file durable
// before it replaces the list; cp alone leaves it to the kernel). Rounds
// interleave the two lengths; medians are compared.
#include "BenchPeers.h"
#include "MailingListForm.h"
#include "MailingListModel.h"
#include "frmMailingList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using BenchPeers::median;
using BenchPeers::statusKb;

namespace {

constexpr int kShortList = 10000;
constexpr int kLongList = 1000000;
constexpr double kFirstRowsTarget = 2.0;
constexpr double kMemoryTarget = 1.5;
constexpr double kSaveTarget = 3.0;

bool writeList(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk = "[Name],[Email],[City]\r\n";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        chunk += "Person " + n + ",person" + n + "@example.com,City " + QByteArray::number(i % 97)
                 + "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size() && file.flush();
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
}

// cp of the file, and with syncToo the copy's data synced after it.
double cpSeconds(const QString &from, const QString &to, bool syncToo)
{
    QElapsedTimer clock;
    clock.start();
    run(QStringLiteral("cp"), {from, to});
    if (syncToo)
        run(QStringLiteral("sync"), {QStringLiteral("-d"), to});
    const double seconds = clock.nsecsElapsed() / 1e9;
    QFile::remove(to);
    return seconds;
}

// The child: opens the list in the window and prints one line of figures.
int open(const QString &path)
{
    frmMailingList editor;
    auto list = clsMailingListPtr::create();
    list->FileLocation = path;
    editor.setMailingList(list);
    MailingListForm *form = editor.form();
    QElapsedTimer clock;
    double firstRows = -1;
    qint64 rssBefore = 0;
    QObject::connect(form, &MailingListForm::stateChanged, [&] {
        if (form->isLoading() && !clock.isValid()) {
            rssBefore = statusKb("VmRSS:");
            clock.start();
        }
    });
    QObject::connect(form->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (firstRows < 0)
            firstRows = clock.nsecsElapsed() / 1e9;
    });
    QEventLoop loop;
    QObject::connect(form, &MailingListForm::loadFinished, &loop, &QEventLoop::quit);
    editor.show();
    loop.exec();
    const double loaded = clock.nsecsElapsed() / 1e9;
    const qint64 peakKb = statusKb("VmHWM:");

    form->model()->setData(form->model()->index(0, 1), QStringLiteral("Edited Person"));
    QElapsedTimer saving;
    saving.start();
    const bool saved = form->SaveMailingList();
    const double save = saving.nsecsElapsed() / 1e9;
    const double cp = cpSeconds(path, path + QStringLiteral(".copy"), false);
    const double cpSync = cpSeconds(path, path + QStringLiteral(".copy"), true);

    std::printf("first %.4f load %.3f growth_kb %lld rows %d save %.4f cp %.4f cpsync %.4f ok %d\n",
                firstRows, loaded, qlonglong(peakKb - rssBefore), form->model()->rowCount(), save,
                cp, cpSync, int(saved));
    return saved ? 0 : 1;
}

struct Run
{
    double first = 0;
    double load = 0;
    double growthMb = 0;
    double save = 0;
    double cp = 0;
    double cpSync = 0;
};

std::optional<Run> runChild(const QString &path)
{
    const auto values = BenchPeers::runSelf({QStringLiteral("--open"), path});
    if (!values)
        return std::nullopt;
    return Run{values->value("first"), values->value("load"), values->value("growth_kb") / 1024.0,
               values->value("save"),  values->value("cp"),   values->value("cpsync")};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--open"))
        return open(arguments[2]);
    const int rounds = arguments.size() > 1 ? qMax(1, arguments[1].toInt()) : 3;

    QTemporaryDir folder;
    const QString shortList = folder.filePath(QStringLiteral("short.txt"));
    const QString longList = folder.filePath(QStringLiteral("long.txt"));
    if (!writeList(shortList, kShortList) || !writeList(longList, kLongList)) {
        std::fprintf(stderr, "cannot write the lists\n");
        return 1;
    }
    const double longMb = QFileInfo(longList).size() / (1024.0 * 1024.0);

    QList<double> firstShort, firstLong, loadLong, growth, save, cp, cpSync;
    for (int round = 1; round <= rounds; ++round) {
        const std::optional<Run> small = runChild(shortList);
        const std::optional<Run> large = runChild(longList);
        if (!small || !large) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        firstShort << small->first;
        firstLong << large->first;
        loadLong << large->load;
        growth << large->growthMb;
        save << large->save;
        cp << large->cp;
        cpSync << large->cpSync;
        std::printf("  round %d: first rows %.1f ms / %.1f ms, load %.2f s, growth %.1f MB, save "
                    "%.0f ms, cp %.0f ms, cp + sync -d %.0f ms\n",
                    round, small->first * 1e3, large->first * 1e3, large->load, large->growthMb,
                    large->save * 1e3, large->cp * 1e3, large->cpSync * 1e3);
    }
    const double firstRatio = median(firstLong) / median(firstShort);
    const double memoryRatio = median(growth) / longMb;
    const double saveRatio = median(save) / median(cp);
    std::printf("list editor: first rows 1M/10k %.2f (target <= %.1f), peak growth %.1f MB for a "
                "%.1f MB file = %.2fx (target <= %.1f), save %.0f ms vs cp %.0f ms = %.2fx (target "
                "<= %.1f), vs cp + sync -d %.0f ms = %.2fx, whole 1M load %.2f s\n",
                firstRatio, kFirstRowsTarget, median(growth), longMb, memoryRatio, kMemoryTarget,
                median(save) * 1e3, median(cp) * 1e3, saveRatio, kSaveTarget, median(cpSync) * 1e3,
                median(save) / median(cpSync), median(loadLong));
    return 0;
}
