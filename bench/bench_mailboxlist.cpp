// The mailbox window's list on a large folder: a store made here with
// 10,000 and with 100,000 messages of about 4 KB in "Inbox", the receive
// window offscreen with no session. Timed: the store's first read of the
// folder's index; the window's load with the index in memory (the list
// filled and its first screen painted); loadMails("Inbox") again, to the
// first screen of rows. Memory: the growth from showing the folder, less
// the index, per message. Medians of three rounds.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVV_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_mailboxlist && build-bench/bench/bench_mailboxlist
//
// The stores are written under the folder given as the first argument
// (/dev/shm when absent: 100,000 files would fill a small disk).
//
// Prints one line: "mailbox list: index read ...; window load 10k A ms, 100k B ms
// (ratio R); loadMails 10k C ms, 100k D ms (ratio S); E bytes a message".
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
    double indexMs = 0;
    double loadMs = 0;
    double reloadMs = 0;
    double bytesPerMessage = 0;
};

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

    // The index first, in the store the window will share: what follows
    // is the list's own time and memory.
    QElapsedTimer timer;
    timer.start();
    const QSharedPointer<MailStore> store =
        MailStore::ForFolder(mailbox, &ReceivedMailValues::SummarizeMessage);
    if (store->Entries(QStringLiteral("Inbox")).size() != count)
        std::fprintf(stderr, "the index holds another count\n");
    figures.indexMs = timer.nsecsElapsed() / 1e6;

    const qint64 before = residentBytes();
    timer.restart();
    auto *window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setAction(0);
    window->Form_Load();
    window->lvwMailList->viewport()->repaint();
    figures.loadMs = timer.nsecsElapsed() / 1e6;
    figures.bytesPerMessage = double(residentBytes() - before) / count;
    if (window->MailList()->rowCount() != count)
        std::fprintf(stderr, "the list shows %d of %d rows\n", window->MailList()->rowCount(),
                     count);

    timer.restart();
    window->loadMails(QStringLiteral("Inbox"));
    window->lvwMailList->viewport()->repaint();
    figures.reloadMs = timer.nsecsElapsed() / 1e6;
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
        QList<double> index, load, reload, bytes;
        for (int round = 0; round < kRounds; ++round) {
            const Figures figures = measure(catalog, mailbox, count);
            index << figures.indexMs;
            load << figures.loadMs;
            reload << figures.reloadMs;
            bytes << figures.bytesPerMessage;
        }
        results << Figures{BenchPeers::median(index), BenchPeers::median(load),
                           BenchPeers::median(reload), BenchPeers::median(bytes)};
    }
    QDir(mailbox).removeRecursively();
    const auto ratio = [&](double Figures::*figure) {
        return results.at(1).*figure / results.at(0).*figure;
    };
    std::printf("mailbox list: index read 10k %.1f ms, 100k %.1f ms; window load 10k %.1f ms, "
                "100k %.1f ms (ratio %.2f); loadMails 10k %.2f ms, 100k %.2f ms (ratio %.2f); "
                "%.0f bytes a message\n",
                results.at(0).indexMs, results.at(1).indexMs, results.at(0).loadMs,
                results.at(1).loadMs, ratio(&Figures::loadMs), results.at(0).reloadMs,
                results.at(1).reloadMs, ratio(&Figures::reloadMs), results.at(1).bytesPerMessage);
    return 0;
}
