// The mailbox window's list on a large folder: a store made here with
// 10,000 and with 100,000 messages of about 4 KB in "Inbox", the receive
// window offscreen with no session. Timed from the moment of opening, with
// no part of the folder's index read before (the store is made afresh, as
// in a program just started): the window's load to its first screen of rows
// painted, and on to the whole list; loadMails("Inbox") again with the index
// in memory, to the first screen; marking one message read in the open
// folder (MailStore::UpdateEntry, the median of 21 marks spread over the
// folder). Memory: the growth from opening the folder to its whole list
// (index and list), per message. Medians of three rounds.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_mailboxlist && build-bench/bench/bench_mailboxlist
//
// The stores are written under the folder given as the first argument
// (/dev/shm when absent: 100,000 files would fill a small disk).
//
// Measured 2026-12-14, Release builds on the shared 8-core build machine
// (never quiet: load average 14 to 27 from other builds), each run holding
// the timing lock on cores 0 and 1, medians of three rounds:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
//     flock /tmp/timing.lock taskset -c 0,1 build-bench/bench/bench_mailboxlist
// "whole read" is this bench built on the store and list that read the
// whole index on opening and wrote it whole for every mark; "slices" read the index a slice at a
// time but copied and walked the whole file first; "mapped" maps the index
// and reads back from its end only as far as the slices ask. Run in turn
// in one hold of the lock (load 20 to 27):
//   first screen 100k: whole read 1119.0 ms, slices 104.0 and 126.9 ms,
//     mapped 65.0 and 63.6 ms (10k: 118.3; 29.8 and 62.5; 26.3 and 44.4 ms);
//     two earlier holds (load 14 to 19): whole read 939.0 and 1992.0 ms,
//     slices 157.4 ms, mapped 72.9 ms
//   the whole list follows in 1058 to 1308 ms (all three), the window
//     answering between slices of 20 ms
//   mark read 100k: whole read 94.6 ms (126.4 and 156.7 in the earlier
//     holds), with change records 0.004 to 0.007 ms (10k: 8.9 ms and
//     0.005 ms); every 1024 + count / 2 marks the index is written whole
//     once, about one whole-read mark's time
//
// Prints one line: "mailbox list: first screen 10k A ms, 100k B ms; whole
// list 10k C ms, 100k D ms; loadMails ...; mark read 10k E ms, 100k F ms;
// G bytes a message".
#include "AppPaths.h"
#include "ApplicationDatabase.h"
#include "BenchPeers.h"
#include "MailListModel.h"
#include "MailListView.h"
#include "MailStore.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "clsCatalog.h"
#include "frmReceiveMail.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRounds = 3;

// The resident set, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

struct Figures
{
    double firstScreenMs = 0;
    double wholeMs = 0;
    double reloadMs = 0;
    double markMs = 0;
    double bytesPerMessage = 0;
};

// Turns the event loop until the list shows every row.
void waitForRows(frmReceiveMail &window, int count)
{
    while (window.MailList()->rowCount() < count)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool fillStore(const QString &path, int count)
{
    MailStore store;
    if (store.Open(path) != MailStore::Ok || store.CreateFolder(QStringLiteral("Inbox")))
        return false;
    const QByteArray raw = BenchPeers::receivedMessage(0);
    const MailStoreEntry entry = ReceivedMailValues::SummarizeMessage(raw);
    for (int n = 1; n <= count; ++n) {
        MailStoreEntry numbered = entry;
        numbered.id = QStringLiteral("bench-%1").arg(n);
        numbered.subject = QStringLiteral("bench message %1").arg(n);
        if (store.AddMessage(QStringLiteral("Inbox"), BenchPeers::receivedMessage(n), numbered)
            != MailStore::Ok)
            return false;
    }
    return true;
}

Figures measure(const QSharedPointer<clsCatalog> &catalog, const QString &mailbox, int count)
{
    Figures figures;
    auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("bench");
    account->POPServer = QStringLiteral("127.0.0.1");
    ScriptedDialogs dialogs;
    dialogs.setNextAnswer(QMessageBox::No); // receive now? no: no session

    // From the moment of opening: no store of the folder is left from the
    // round before, so the window's load reads the index itself.
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    auto *window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setAction(0);
    window->Form_Load();
    window->lvwMailList->viewport()->repaint();
    figures.firstScreenMs = timer.nsecsElapsed() / 1e6;
    waitForRows(*window, count);
    figures.wholeMs = timer.nsecsElapsed() / 1e6;
    figures.bytesPerMessage = double(residentBytes() - before) / count;

    timer.restart();
    window->loadMails(QStringLiteral("Inbox"));
    window->lvwMailList->viewport()->repaint();
    figures.reloadMs = timer.nsecsElapsed() / 1e6;
    waitForRows(*window, count);

    const QSharedPointer<MailStore> store =
        MailStore::ForFolder(mailbox, &ReceivedMailValues::SummarizeMessage);
    const QList<MailStoreEntry> entries = store->Entries(QStringLiteral("Inbox"));
    QList<double> marks;
    for (int n = 0; n < 21; ++n) {
        MailStoreEntry entry = entries.at(n * (count - 1) / 20);
        entry.status = QStringLiteral("Read");
        timer.restart();
        if (store->UpdateEntry(QStringLiteral("Inbox"), entry) != MailStore::Ok)
            std::fprintf(stderr, "a mark failed\n");
        marks << timer.nsecsElapsed() / 1e6;
    }
    figures.markMs = BenchPeers::median(marks);
    delete window;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/dev/shm");
    QTemporaryDir data(base + QStringLiteral("/bench_mailboxlist-XXXXXX"));
    if (!data.isValid()) {
        std::fprintf(stderr, "cannot make a folder under %s\n", qPrintable(base));
        return 1;
    }
    AppPaths::setBaseFolder(data.path());
    QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Logs")));
    if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
        return 1;
    const QSharedPointer<clsCatalog> catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    savePreferences([](clsPreference &p) { p.setConfirmRetrieve(1); });
    const QString mailbox = ReceivedTextFiles::MailBoxPath(QStringLiteral("bench"));

    QList<Figures> results;
    for (const int count : {10000, 100000}) {
        QDir(mailbox).removeRecursively();
        if (!fillStore(mailbox, count)) {
            std::fprintf(stderr, "cannot write the store\n");
            return 1;
        }
        QList<double> first, whole, reload, mark, bytes;
        for (int round = 0; round < kRounds; ++round) {
            const Figures figures = measure(catalog, mailbox, count);
            first << figures.firstScreenMs;
            whole << figures.wholeMs;
            reload << figures.reloadMs;
            mark << figures.markMs;
            bytes << figures.bytesPerMessage;
        }
        results << Figures{BenchPeers::median(first), BenchPeers::median(whole),
                           BenchPeers::median(reload), BenchPeers::median(mark),
                           BenchPeers::median(bytes)};
    }
    QDir(mailbox).removeRecursively();
    std::printf("mailbox list: first screen 10k %.1f ms, 100k %.1f ms; whole list 10k %.1f ms, "
                "100k %.1f ms; loadMails 10k %.2f ms, 100k %.2f ms; mark read 10k %.3f ms, "
                "100k %.3f ms; %.0f bytes a message\n",
                results.at(0).firstScreenMs, results.at(1).firstScreenMs, results.at(0).wholeMs,
                results.at(1).wholeMs, results.at(0).reloadMs, results.at(1).reloadMs,
                results.at(0).markMs, results.at(1).markMs, results.at(1).bytesPerMessage);
    return 0;
}
