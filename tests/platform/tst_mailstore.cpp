// The local mail store: names that must stay apart and inside the store,
// messages added, read, moved and deleted, what a reopened store lists, and
// an index rebuilt from the message files.
#include "ChildRole.h"
#include "MailStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// The folder name that most checks use. On disk, its directory is MailStore::EncodeName of it.
const QString kInbox = QStringLiteral("Inbox");

// Tests that check a subject or status after a rebuild depend on this: a summarized entry has the
// body as its subject and an empty status, while an entry read back from the index keeps what was
// stored.
MailStoreEntry summarize(const QByteArray &raw)
{
    // The test's stand-in for the message parser: the subject is the body.
    return MailStoreEntry{
        QString(), QStringLiteral("from"), QString(), QString::fromUtf8(raw), QString(), QString()};
}

// Lists every file, hidden ones included, in all subfolders, as paths relative to the store root.
// Checks use it to show that no temporary or extra file is left behind.
QStringList storeFiles(const QString &path)
{
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(path).relativeFilePath(it.next());
    return files;
}

// Odd rounds give Read and even rounds give Unread. readStatus(0) is the status the kill check
// gives its messages when it adds them.
QString readStatus(int round)
{
    return round % 2 ? QStringLiteral("Read") : QStringLiteral("Unread");
}

// A program marking messages read and unread without end, until it is
// killed. Argument: the store's folder.
int markWithoutEnd(const QStringList &arguments)
{
    MailStore store;
    // Any failure ends the process with 1, so the parent finds it no longer running and its check
    // of the running state fails.
    if (store.Open(arguments.at(0), summarize) != MailStore::Ok)
        return 1;
    QList<MailStoreEntry> entries = store.Entries(kInbox);
    // With no entries there would be nothing to mark, and the loop would spin without writing.
    if (entries.isEmpty())
        return 1;
    // Pairs with the parent's waitUntilReady and go. The parent's timer starts only once the store
    // is open and the entries are loaded.
    ChildRole::readyThenWaitForGo();
    // Rounds start at 1, so the first pass writes Read, a change from the Unread the messages were
    // added with. Only the parent's kill ends the loop.
    for (int round = 1;; ++round) {
        for (MailStoreEntry &entry : entries) {
            // Every entry is rewritten each round, so a kill can land in the middle of any write
            // to the index.
            entry.status = readStatus(round);
            if (store.UpdateEntry(kInbox, entry) != MailStore::Ok)
                return 1;
        }
    }
}

// Maps the role name to its function. The main macro gets this table so the test binary can be
// started again as a child that runs the role.
const ChildRole::Roles ChildRoles = {{QStringLiteral("mark-without-end"), markWithoutEnd}};

} // namespace

class TestMailStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void namesStayApartAndInside_data();
    void namesStayApartAndInside();
    void keepsMessagesInOrderAcrossReopening();
    void addsNoIdTwiceAndReadsTheStoredFile();
    void movesAndDeletes();
    void keepsAddingAfterRewritesAndLostFolders();
    void marksAppendAndSurviveReopening();
    void dropsACutChangeRecord();
    void aKillDuringMarksLeavesAReadableIndex();
    void readsTheNewestSliceFirst();
    void anIndexChangedUnderItsSlicesIsReadAgain_data();
    void anIndexChangedUnderItsSlicesIsReadAgain();
    void rebuildsAMissingOrDamagedIndex_data();
    void rebuildsAMissingOrDamagedIndex();
    void aRebuiltIndexKeepsTheOrderWithinATick_data();
    void aRebuiltIndexKeepsTheOrderWithinATick();
    void findsTheFolderOfAnId();
    void knowsIdsToldApartByTheirHeaders_data();
    void knowsIdsToldApartByTheirHeaders();
    void sharesOneStorePerFolder();
    void idsOfAnyLengthAreStored_data();
    void idsOfAnyLengthAreStored();
    void keepsTreatmentsAcrossReopening();

private:
    // The store lives two levels down in the temporary directory, and the tests never create those
    // folders. Open is expected to succeed on this path anyway.
    QString root() const { return m_dir->filePath(QStringLiteral("MailBox/acct")); }
    // The inbox as a store opened afresh reads it from its index.
    QList<MailStoreEntry> inboxReadAgain() const
    {
        // If the open fails, an empty list comes back, so the caller's size check fails instead of
        // indexing into nothing.
        MailStore store;
        return store.Open(root(), summarize) == MailStore::Ok ? store.Entries(kInbox)
                                                              : QList<MailStoreEntry>();
    }
    // Replaced by init before every test function and every data row, so each one starts from an
    // empty store.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMailStore::init()
{
    // Assigning a new object deletes the old QTemporaryDir, and that removes its directory with
    // the files of the last test.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestMailStore::namesStayApartAndInside_data()
{
    // Each row pairs two ids that a plain file naming could send to one file or out of the folder.
    // The pairs differ by case, are parent or current directory names, reserved device names or
    // path separators, or would be cut by dropping a trailing dot and blank.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("other");
    QTest::newRow("case") << "AbC"
                          << "abc";
    QTest::newRow("parent path") << "../x"
                                 << "..";
    // 0x2E is the ASCII code of the dot. An id spelled like the escaped form of "." must still get
    // a file of its own.
    QTest::newRow("dot") << "."
                         << "_2E";
    QTest::newRow("device") << "CON"
                            << "con";
    QTest::newRow("separators") << "a/b\\c"
                                << "a:b*c";
    QTest::newRow("non-ascii") << QStringLiteral("m\u00e9l") << QStringLiteral("m\u00c9l");
    QTest::newRow("trailing dot and blank") << "x. "
                                            << "x";
}

void TestMailStore::namesStayApartAndInside()
{
    QFETCH(QString, id);
    QFETCH(QString, other);
    MailStore store;
    // Opened without a summarizer, since only names and bodies are checked here.
    QCOMPARE(store.Open(root()), MailStore::Ok);
    QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
    QCOMPARE(store.AddMessage(kInbox, "one", id), MailStore::Ok);
    QCOMPARE(store.AddMessage(kInbox, "two", other), MailStore::Ok);

    const QString path = store.MessagePath(kInbox, id);
    const QString otherPath = store.MessagePath(kInbox, other);
    QVERIFY(path != otherPath);
    // For both files: they lie directly in the encoded folder directory, are not hidden, do not
    // end in .dat, and have base names of lower-case letters, digits, hyphens and _XX upper-hex
    // escapes. Capitals must therefore be escaped, which keeps AbC apart from abc.
    for (const QString &file : {path, otherPath}) {
        const QFileInfo info(file);
        QCOMPARE(info.absolutePath(), QDir(root()).absoluteFilePath(MailStore::EncodeName(kInbox)));
        QVERIFY(!info.fileName().startsWith(u'.'));
        QVERIFY(!info.fileName().endsWith(QStringLiteral(".dat")));
        const QString base = info.completeBaseName();
        QVERIFY2(base.contains(QRegularExpression(QStringLiteral("^([a-z0-9-]|_[0-9A-F]{2})+$"))),
                 qPrintable(base));
    }
    QCOMPARE(store.ReadMessage(kInbox, id).value(), QByteArray("one"));
    QCOMPARE(store.ReadMessage(kInbox, other).value(), QByteArray("two"));
    // The encoding can be undone: decoding the encoded id gives back the id itself.
    QCOMPARE(MailStore::DecodeName(MailStore::EncodeName(id)).value(), id);
}

void TestMailStore::keepsMessagesInOrderAcrossReopening()
{
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        // A folder that was never created is NotFound, not Failed.
        QCOMPARE(store.CheckFolder(kInbox), MailStore::NotFound);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        // A folder name with a tab must come back as it was, in the folder list, after reopening.
        QCOMPARE(store.CreateFolder(QStringLiteral("Old\tmail")), MailStore::Ok);
        // Fields that hold tabs, quotes, a semicolon, CR LF and a percent sign must all come back
        // unchanged through the index. Field two is from, field four the subject and field six the
        // status.
        const MailStoreEntry entry{QStringLiteral("id2"),        QStringLiteral("Anna\t\"A\""),
                                   QStringLiteral("b@x;c@x"),    QStringLiteral("Line\r\nbreak %"),
                                   QStringLiteral("13/12/2026"), QStringLiteral("Delete")};
        // Added by id alone, this message gets its entry from summarize; the next one is added
        // with a full entry.
        QCOMPARE(store.AddMessage(kInbox, "raw 1", QStringLiteral("zz1")), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "raw 2", entry), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "raw 3", QStringLiteral("aa3")), MailStore::Ok);
    }
    MailStore reopened;
    QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
    QCOMPARE(reopened.Folders(), QStringList({kInbox, QStringLiteral("Old\tmail")}));
    QCOMPARE(reopened.MessageCount(kInbox), 3);
    // Messages keep the order they were added in, not the order of their ids: zz1 comes before
    // aa3.
    QCOMPARE(reopened.MessageID(kInbox, 0), QStringLiteral("zz1"));
    QCOMPARE(reopened.MessageID(kInbox, 1), QStringLiteral("id2"));
    QCOMPARE(reopened.MessageID(kInbox, 2), QStringLiteral("aa3"));
    // An index past the end gives an empty id.
    QCOMPARE(reopened.MessageID(kInbox, 3), QString());
    const MailStoreEntry kept = reopened.Entries(kInbox).at(1);
    QCOMPARE(kept.from, QStringLiteral("Anna\t\"A\""));
    QCOMPARE(kept.subject, QStringLiteral("Line\r\nbreak %"));
    QCOMPARE(kept.status, QStringLiteral("Delete"));
    // The message added by id alone got the body as its subject from summarize.
    QCOMPARE(reopened.Entries(kInbox).at(0).subject, QStringLiteral("raw 1"));
    QCOMPARE(reopened.MessageCount(QStringLiteral("Old\tmail")), 0);
    // An unknown folder counts as empty instead of failing.
    QCOMPARE(reopened.MessageCount(QStringLiteral("no such folder")), 0);
}

void TestMailStore::addsNoIdTwiceAndReadsTheStoredFile()
{
    MailStore store;
    QCOMPARE(store.Open(root()), MailStore::Ok);
    // Adding to a folder that does not exist fails. It does not create the folder.
    QCOMPARE(store.AddMessage(kInbox, "x", QStringLiteral("a")), MailStore::Failed); // no folder
    QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
    QCOMPARE(store.FindMessage(kInbox, QStringLiteral("a")), MailStore::NotFound);
    MailStoreEntry first;
    first.id = QStringLiteral("a");
    QCOMPARE(store.AddMessage(kInbox, "first", first, true), MailStore::Ok);
    // A second message with an id already stored is refused, whatever its body, so the count stays
    // 1.
    QCOMPARE(store.AddMessage(kInbox, "second", QStringLiteral("a")), MailStore::Failed);
    QCOMPARE(store.FindMessage(kInbox, QStringLiteral("a")), MailStore::Ok);
    QCOMPARE(store.MessageCount(kInbox), 1);

    // The path is the stored message itself: a rewrite there is what is read.
    QFile file(store.MessagePath(kInbox, QStringLiteral("a")));
    // The returned path is written to directly, with no call to the store.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("X-Mail-Status: Read\r\n\r\nfirst");
    file.close();
    QCOMPARE(store.ReadMessage(kInbox, QStringLiteral("a")).value(),
             QByteArray("X-Mail-Status: Read\r\n\r\nfirst"));
    // For an unknown id, ReadMessage gives an empty optional and MessagePath an empty string.
    QVERIFY(!store.ReadMessage(kInbox, QStringLiteral("b")));
    QCOMPARE(store.MessagePath(kInbox, QStringLiteral("b")), QString());
    // No temporary file is left beside the message.
    QCOMPARE(storeFiles(root()).size(), 2);
}

void TestMailStore::movesAndDeletes()
{
    MailStore store;
    QCOMPARE(store.Open(root()), MailStore::Ok);
    QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
    QCOMPARE(store.CreateFolder(QStringLiteral("Kept")), MailStore::Ok);
    for (const char *id : {"1", "2", "3"})
        QCOMPARE(store.AddMessage(kInbox, QByteArray("m") + id, QString::fromLatin1(id)),
                 MailStore::Ok);
    // The second move of the same id fails, because it is no longer in the inbox.
    QCOMPARE(store.MoveMessage(kInbox, QStringLiteral("Kept"), QStringLiteral("2")), MailStore::Ok);
    QCOMPARE(store.MoveMessage(kInbox, QStringLiteral("Kept"), QStringLiteral("2")),
             MailStore::Failed);
    QCOMPARE(store.DeleteMessage(kInbox, QStringLiteral("1")), MailStore::Ok);
    // Deleting an id that is already gone gives NotFound, which is not the same as Failed.
    QCOMPARE(store.DeleteMessage(kInbox, QStringLiteral("1")), MailStore::NotFound);

    // A fresh store shows that the move and the delete both reached the disk.
    MailStore reopened;
    QCOMPARE(reopened.Open(root()), MailStore::Ok);
    QCOMPARE(reopened.MessageCount(kInbox), 1);
    QCOMPARE(reopened.MessageID(kInbox, 0), QStringLiteral("3"));
    QCOMPARE(reopened.ReadMessage(QStringLiteral("Kept"), QStringLiteral("2")).value(),
             QByteArray("m2"));
    QCOMPARE(reopened.FindMessage(kInbox, QStringLiteral("2")), MailStore::NotFound);
}

void TestMailStore::keepsAddingAfterRewritesAndLostFolders()
{
    const QString kept = QStringLiteral("Kept");
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kept), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "raw a", QStringLiteral("a")), MailStore::Ok);
        // The index is rewritten here; what is added next must reach the new one.
        MailStoreEntry read = store.Entries(kInbox).first();
        read.status = QStringLiteral("Read");
        // Per the comment above, the index is rewritten by this update, which is what the next add
        // has to cope with.
        QCOMPARE(store.UpdateEntry(kInbox, read), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "raw b", QStringLiteral("b")), MailStore::Ok);

        // A folder removed behind the store's back fails once, then is made again.
        QCOMPARE(store.AddMessage(kept, "raw c", QStringLiteral("c")), MailStore::Ok);
        // The folder's directory is deleted directly, so the open store still believes it exists.
        QVERIFY(QDir(root() + u'/' + MailStore::EncodeName(kept)).removeRecursively());
        // The first add into the lost folder fails. After that, CheckFolder reports it missing,
        // and it can be created again.
        QCOMPARE(store.AddMessage(kept, "raw d", QStringLiteral("d")), MailStore::Failed);
        QCOMPARE(store.CheckFolder(kept), MailStore::NotFound);
        QCOMPARE(store.CreateFolder(kept), MailStore::Ok);
        QCOMPARE(store.AddMessage(kept, "raw d", QStringLiteral("d")), MailStore::Ok);
    }
    MailStore reopened;
    QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
    const QList<MailStoreEntry> inbox = reopened.Entries(kInbox);
    QCOMPARE(inbox.size(), 2);
    QCOMPARE(inbox.at(0).id, QStringLiteral("a"));
    // Kept from the index, not summarized again from the message.
    QCOMPARE(inbox.at(0).status, QStringLiteral("Read"));
    QCOMPARE(inbox.at(1).id, QStringLiteral("b"));
    // Only d is left in Kept, because c went with the deleted directory.
    QCOMPARE(reopened.MessageCount(kept), 1);
    QCOMPARE(reopened.MessageID(kept, 0), QStringLiteral("d"));
}

void TestMailStore::marksAppendAndSurviveReopening()
{
    // Each folder keeps its index as messages.idx inside its encoded directory.
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        for (const QString id : {"a", "b", "c"})
            QCOMPARE(store.AddMessage(kInbox, "raw " + id.toUtf8(), id), MailStore::Ok);
        // A copy of the index before the mark, or empty if it cannot be read, to compare against
        // afterwards.
        const QByteArray before = [&] {
            QFile index(indexPath);
            return index.open(QIODevice::ReadOnly) ? index.readAll() : QByteArray();
        }();
        MailStoreEntry read = store.Entries(kInbox).at(1);
        read.status = QStringLiteral("Read");
        QCOMPARE(store.UpdateEntry(kInbox, read), MailStore::Ok);
        QCOMPARE(store.Entries(kInbox).at(1).status, QStringLiteral("Read"));
        // The lines before stay as they were: one record is added at the end.
        QFile index(indexPath);
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray after = index.readAll();
        // A mark only appends: the old bytes are an unchanged prefix, and exactly one new line
        // follows them.
        QVERIFY(after.startsWith(before));
        QCOMPARE(after.mid(before.size()).count('\n'), 1);
    }
    {
        MailStore reopened;
        QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
        const QList<MailStoreEntry> entries = reopened.Entries(kInbox);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).id, QStringLiteral("a"));
        QCOMPARE(entries.at(1).id, QStringLiteral("b"));
        QCOMPARE(entries.at(1).status, QStringLiteral("Read"));
        // c was never marked, so it keeps the empty status summarize gave it.
        QCOMPARE(entries.at(2).status, QString());

        // Many marks: the records are folded into the entries now and then,
        // and the last mark of each message holds.
        for (int round = 0; round < 1500; ++round) {
            MailStoreEntry entry = entries.at(round % 3);
            entry.status = QStringLiteral("mark %1").arg(round);
            QCOMPARE(reopened.UpdateEntry(kInbox, entry), MailStore::Ok);
        }
        QFile index(indexPath);
        QVERIFY(index.open(QIODevice::ReadOnly));
        // One appended line per mark would give more than 1500 lines. Fewer lines show the records
        // were folded into the entries along the way.
        QVERIFY(index.readAll().count('\n') < 1500);
    }
    const QList<MailStoreEntry> entries = inboxReadAgain();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).status, QStringLiteral("mark 1497"));
    QCOMPARE(entries.at(1).status, QStringLiteral("mark 1498"));
    QCOMPARE(entries.at(2).status, QStringLiteral("mark 1499"));
}

void TestMailStore::dropsACutChangeRecord()
{
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "body a", QStringLiteral("a")), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "body b", QStringLiteral("b")), MailStore::Ok);
    }
    // Subjects the messages do not give: a rebuilt index would lose them.
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    {
        QFile index(indexPath);
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Fields are separated by tabs, in the order id, from, field three, subject, field five,
        // status. A line starting with = is a change record that carries a whole entry. The last
        // record has no newline, and its status is cut short at Re.
        index.write("a\tf\t\tkept a\t\t\nb\tf\t\tkept b\t\t\n=\ta\tf\t\tkept a\t\tRead\n"
                    "=\tb\tf\t\tkept b\t\tRe");
    }
    {
        MailStore reopened;
        QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
        const QList<MailStoreEntry> entries = reopened.Entries(kInbox);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).subject, QStringLiteral("kept a"));
        // The complete record for a is applied.
        QCOMPARE(entries.at(0).status, QStringLiteral("Read"));
        QCOMPARE(entries.at(1).subject, QStringLiteral("kept b"));
        // The cut record is dropped in full: b keeps its original empty status, not the Re
        // fragment.
        QCOMPARE(entries.at(1).status, QString());
        // A mark after it is a record of its own, not the end of the cut one.
        MailStoreEntry read = entries.at(1);
        read.status = QStringLiteral("Read");
        QCOMPARE(reopened.UpdateEntry(kInbox, read), MailStore::Ok);
    }
    const QList<MailStoreEntry> entries = inboxReadAgain();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(1).subject, QStringLiteral("kept b"));
    // The new mark reads back after reopening, so it was written on a line of its own after the
    // cut one.
    QCOMPARE(entries.at(1).status, QStringLiteral("Read"));
}

void TestMailStore::aKillDuringMarksLeavesAReadableIndex()
{
    constexpr int kMessages = 40;
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        for (int n = 0; n < kMessages; ++n) {
            const QString id = QStringLiteral("m%1").arg(n);
            // Each subject is the id and each status Unread, so a summarized entry with no status
            // would fail the check below.
            MailStoreEntry entry{id, QString(), QString(), id, QString(), readStatus(0)};
            QCOMPARE(store.AddMessage(kInbox, id.toUtf8(), entry), MailStore::Ok);
        }
    }
    // Killed at moments that differ from round to round: amid an appended
    // record, or amid the index written whole.
    for (int round = 0; round < 4; ++round) {
        QProcess marker;
        // Starts this test binary again as a child running the mark-without-end role on the same
        // store.
        ChildRole::start(marker, QStringLiteral("mark-without-end"), {root()});
        QVERIFY(ChildRole::waitUntilReady(marker));
        ChildRole::go(marker);
        // The wait grows from 30 to 70, 110 and 150 ms, so each kill lands at a different point in
        // the child's writes.
        QTest::qWait(30 + 40 * round);
        QCOMPARE(marker.state(), QProcess::Running); // still marking, not failed
        marker.kill();
        QVERIFY(marker.waitForFinished());

        // After every kill, a fresh open must still list all 40 messages in the order they were
        // added.
        const QList<MailStoreEntry> entries = inboxReadAgain();
        QCOMPARE(entries.size(), kMessages);
        for (int n = 0; n < kMessages; ++n) {
            QCOMPARE(entries.at(n).id, QStringLiteral("m%1").arg(n));
            // Read from the index, not summarized again (that gives no status).
            QVERIFY2(entries.at(n).status == readStatus(0) || entries.at(n).status == readStatus(1),
                     qPrintable(entries.at(n).status));
        }
    }
}

void TestMailStore::readsTheNewestSliceFirst()
{
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        for (const QString id : {"a", "b", "c", "d", "e"})
            QCOMPARE(store.AddMessage(kInbox, "raw " + id.toUtf8(), id), MailStore::Ok);
        // e is marked Read. Then c is marked Old, which leaves an older record for c in the index.
        MailStoreEntry read = store.Entries(kInbox).at(4);
        read.status = QStringLiteral("Read");
        QCOMPARE(store.UpdateEntry(kInbox, read), MailStore::Ok);
        // An older mark of c that the one made while reading must outlast.
        MailStoreEntry old = store.Entries(kInbox).at(2);
        old.status = QStringLiteral("Old");
        QCOMPARE(store.UpdateEntry(kInbox, old), MailStore::Ok);
    }
    const auto ids = [](const MailStore::Slice &slice) {
        QStringList ids;
        for (const MailStoreEntry &entry : slice.entries)
            ids << entry.id;
        return ids;
    };
    {
        // Slices from the newest back, each ending before the last one began.
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        // -1 starts from the newest end. Two entries come back, newest first: e and d. first is
        // the position of the oldest of them, 3, and total counts the whole folder.
        MailStore::Slice slice = store.EntriesBefore(kInbox, -1, 2);
        QVERIFY(slice.ok);
        QCOMPARE(slice.total, 5);
        QCOMPARE(ids(slice), (QStringList{"e", "d"}));
        QCOMPARE(slice.entries.first().status, QStringLiteral("Read"));
        QCOMPARE(slice.first, 3);
        // moves is kept so later slices can show that no entry changed place.
        const quint64 moves = slice.moves;
        // Finding and marking a message while the rest is unread yet.
        QCOMPARE(store.FindMessage(kInbox, QStringLiteral("b")), MailStore::Ok);
        QCOMPARE(store.FindMessage(kInbox, QStringLiteral("x")), MailStore::NotFound);
        // c is marked Read while the older part of the index, which holds its Old record, has not
        // been read yet. The later slice must show this newer mark.
        MailStoreEntry marked{QStringLiteral("c"), "from", {}, "raw c", {}, "Read"};
        QCOMPARE(store.UpdateEntry(kInbox, marked), MailStore::Ok);
        marked.id = QStringLiteral("x");
        // Marking an id the folder does not have gives NotFound.
        QCOMPARE(store.UpdateEntry(kInbox, marked), MailStore::NotFound);
        // Starting before position 3 gives positions 2 and 1, which are c and b. The next slice,
        // before 1, holds only a, at position 0.
        slice = store.EntriesBefore(kInbox, slice.first, 2);
        QCOMPARE(ids(slice), (QStringList{"c", "b"}));
        QCOMPARE(slice.entries.first().status, QStringLiteral("Read"));
        slice = store.EntriesBefore(kInbox, slice.first, 2);
        QCOMPARE(ids(slice), (QStringList{"a"}));
        QCOMPARE(slice.first, 0);
        // An unchanged moves value means nothing shifted between the slices.
        QCOMPARE(slice.moves, moves);
        // A folder that does not exist gives a slice with ok false.
        QCOMPARE(store.EntriesBefore(QStringLiteral("Missing"), -1, 2).ok, false);
    }
    // After reopening, c reads Read: the mark made during reading outlasts the older Old record.
    QCOMPARE(inboxReadAgain().value(2).status, QStringLiteral("Read"));
    // The oldest line damaged: the newest slice is shown before the damage
    // is met; the slice that meets it has the rebuilt folder, and says the
    // places moved.
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    QFile index(indexPath);
    QVERIFY(index.open(QIODevice::ReadOnly));
    QByteArray bytes = index.readAll();
    index.close();
    // Replaces the bytes of the first line but keeps its newline, so only the oldest entry is
    // damaged.
    bytes.replace(0, bytes.indexOf('\n'), "not an entry");
    QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(bytes);
    index.close();
    MailStore store;
    QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
    // The newest slice is read from the intact tail, before the damage is reached.
    const MailStore::Slice newest = store.EntriesBefore(kInbox, -1, 2);
    QCOMPARE(ids(newest), (QStringList{"e", "d"}));
    MailStore::Slice rest = store.EntriesBefore(kInbox, newest.first, 10);
    // The slice that reaches the damage rebuilds the folder and reports it through a changed moves
    // value.
    QVERIFY(rest.moves != newest.moves);
    QCOMPARE(store.MessageCount(kInbox), 5);
    // Starting again from -1 after the rebuild lists all 5 at once.
    rest = store.EntriesBefore(kInbox, -1, 10);
    QCOMPARE(rest.total, 5);
    QCOMPARE(rest.first, 0);
    QCOMPARE(rest.entries.size(), 5);
}

void TestMailStore::anIndexChangedUnderItsSlicesIsReadAgain_data()
{
    // How another program (a restore, a copy of an older index) changes the
    // index between two slices of a list.
    QTest::addColumn<QString>("change");
    QTest::newRow("older copy written over it") << "older copy";
    QTest::newRow("cut mid-line") << "cut";
    QTest::newRow("emptied") << "emptied";
    QTest::newRow("rewritten, same size") << "same size";
    QTest::newRow("replaced") << "replaced";
}

void TestMailStore::anIndexChangedUnderItsSlicesIsReadAgain()
{
    QFETCH(QString, change);
    // An index of many pages, so that the older slices lie well past the
    // end of a shortened file.
    constexpr int kMessages = 2000;
    // Ids are zero-padded to four digits, from m0000 to m1999.
    const auto idOf = [](int n) {
        return QStringLiteral("m%1").arg(n, 4, 10, QChar(u'0'));
    };
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        for (int n = 0; n < kMessages; ++n)
            QCOMPARE(store.AddMessage(kInbox, QByteArray(100, 'x') + idOf(n).toUtf8(), idOf(n)),
                     MailStore::Ok);
    }
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    QFile index(indexPath);
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QByteArray whole = index.readAll();
    index.close();

    MailStore store;
    QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
    // The newest ten run from m1999 down to m1990, so newest.first is 1990.
    const MailStore::Slice newest = store.EntriesBefore(kInbox, -1, 10);
    QCOMPARE(newest.total, kMessages);
    QCOMPARE(newest.entries.first().id, idOf(kMessages - 1));

    const auto rewrite = [&](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(bytes) == bytes.size();
    };
    // Used below only for the checks on the slice that starts again.
    qsizetype listed = kMessages; // what the changed index lists
    // The first 500 lines: an older copy of the index.
    const QByteArray older = [&] {
        qsizetype end = 0;
        for (int line = 0; line < 500; ++line)
            end = whole.indexOf('\n', end) + 1;
        return whole.left(end);
    }();
    if (change == "older copy") {
        listed = 500;
        QVERIFY(rewrite(indexPath, older));
    } else if (change == "cut") {
        // Cut at a third of the bytes, likely in the middle of a line. The lines it lists are the
        // newlines that remain.
        QVERIFY(QFile::resize(indexPath, whole.size() / 3));
        listed = whole.left(whole.size() / 3).count('\n');
    } else if (change == "emptied") {
        QVERIFY(QFile::resize(indexPath, 0));
        listed = 0;
    } else if (change == "same size") {
        // The two oldest lines swapped, with a time of its own: a file
        // system tick may hold both writes.
        const qsizetype second = whole.indexOf('\n') + 1;
        const qsizetype third = whole.indexOf('\n', second) + 1;
        const QByteArray swapped =
            whole.mid(second, third - second) + whole.left(second) + whole.mid(third);
        QVERIFY(rewrite(indexPath, swapped));
        QFile file(indexPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The modification time is moved 5 s ahead.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                 QFileDevice::FileModificationTime));
    } else {
        // A new file is renamed over the index, so the index is another file with the older 500
        // lines.
        listed = 500;
        QVERIFY(rewrite(indexPath + ".new", older));
        QVERIFY(std::rename(QFile::encodeName(indexPath + ".new").constData(),
                            QFile::encodeName(indexPath).constData())
                == 0);
    }

    // The next slice survives the change and tells the list to start again.
    const MailStore::Slice next = store.EntriesBefore(kInbox, newest.first, 10);
    QVERIFY(next.ok);
    QVERIFY(next.moves != newest.moves);
    // Started again, the list reads the index as it stands now.
    const MailStore::Slice again = store.EntriesBefore(kInbox, -1, 10);
    QVERIFY(again.ok);
    // Skipped for the emptied index, which lists 0. The other rows list 500, about a third of the
    // lines, or all 2000.
    if (listed > 10) {
        QCOMPARE(again.moves, next.moves);
        QCOMPARE(again.total, listed);
    }
    // Read to its end, what the index lacks is found in the message files.
    QCOMPARE(store.MessageCount(kInbox), kMessages);
    QCOMPARE(inboxReadAgain().size(), kMessages);
}

void TestMailStore::rebuildsAMissingOrDamagedIndex_data()
{
    QTest::addColumn<QByteArray>("index"); // empty: the index file is removed
    QTest::newRow("missing") << QByteArray();
    // The second line is cut off after its from field.
    QTest::newRow("cut mid-line") << QByteArray("a\tf\t\ts\t\t\nb\tf");
    QTest::newRow("garbage") << QByteArray("not an index\n");
    // The file lists a but not b.
    QTest::newRow("one file unlisted") << QByteArray("a\tf\t\tkept subject\t\t\n");
    // a is listed twice, and the lines have empty subjects.
    QTest::newRow("id listed twice") << QByteArray("a\t\t\t\t\t\na\t\t\t\t\t\nb\t\t\t\t\t\n");
}

void TestMailStore::rebuildsAMissingOrDamagedIndex()
{
    QFETCH(QByteArray, index);
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "body a", QStringLiteral("a")), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "body b", QStringLiteral("b")), MailStore::Ok);
    }
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    // The index is removed first, so the missing row leaves no index at all.
    QFile::remove(indexPath);
    if (!index.isEmpty()) {
        QFile file(indexPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(index);
    }
    MailStore reopened;
    QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
    QCOMPARE(reopened.MessageCount(kInbox), 2);
    QCOMPARE(reopened.FindMessage(kInbox, QStringLiteral("a")), MailStore::Ok);
    QCOMPARE(reopened.FindMessage(kInbox, QStringLiteral("b")), MailStore::Ok);
    QCOMPARE(reopened.Entries(kInbox).size(), 2);
    // No subject can be empty. Lines from the index with empty subjects, as in the twice-listed
    // row, must be replaced by summarized ones.
    for (const MailStoreEntry &entry : reopened.Entries(kInbox))
        QVERIFY(!entry.subject.isEmpty());

    // The rebuilt index is written back, so a third open reads it as sound.
    MailStore third;
    // Opened without a summarizer, yet both messages are counted, so the count comes from the
    // written-back index.
    QCOMPARE(third.Open(root()), MailStore::Ok);
    QCOMPARE(third.MessageCount(kInbox), 2);
}

void TestMailStore::aRebuiltIndexKeepsTheOrderWithinATick_data()
{
    // The messages c, a, d and b, added in that order, their files all
    // written within one tick of the file times unless a later one is
    // given; the index damaged as the row says.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("later"); // a message whose file is a tick later
    QTest::addColumn<QStringList>("order");
    // A bad first line in front of the full index: the index order c, a, d, b still holds.
    QTest::newRow("a damaged line first") << "garbage"
                                          << "" << QStringList{"c", "a", "d", "b"};
    // With no index and equal file times, the expected order is by id.
    QTest::newRow("missing") << "missing"
                             << "" << QStringList{"a", "b", "c", "d"};
    // The index keeps only the lines for d and b. They come first, and the unlisted a and c follow
    // by id.
    QTest::newRow("listed in part") << "part"
                                    << "" << QStringList{"d", "b", "a", "c"};
    // c's file is a tick later, so c goes last. The others keep the index order a, d, b.
    QTest::newRow("a later tick") << "garbage"
                                  << "c" << QStringList{"a", "d", "b", "c"};
}

void TestMailStore::aRebuiltIndexKeepsTheOrderWithinATick()
{
    QFETCH(QString, damage);
    QFETCH(QString, later);
    QFETCH(QStringList, order);
    const QString indexPath = root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx";
    QList<QByteArray> lines;
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        // All files get one time 60 s in the past. The later row adds 1 s for its message.
        const QDateTime tick = QDateTime::currentDateTime().addSecs(-60);
        for (const QString id : {"c", "a", "d", "b"}) {
            QCOMPARE(store.AddMessage(kInbox, "body " + id.toUtf8(), id), MailStore::Ok);
            QFile file(store.MessagePath(kInbox, id));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(id == later ? tick.addSecs(1) : tick,
                                     QFileDevice::FileModificationTime));
        }
        QFile index(indexPath);
        QVERIFY(index.open(QIODevice::ReadOnly));
        // split leaves an empty last element after the final newline. Elements 2 and 3 are the
        // lines for d and b.
        lines = index.readAll().split('\n');
    }
    QFile index(indexPath);
    if (damage == "missing") {
        QVERIFY(index.remove());
    } else {
        QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (damage == "garbage")
            index.write("not an entry\n" + lines.join('\n'));
        else
            index.write(lines.at(2) + '\n' + lines.at(3) + "\nbroken");
        index.close();
    }
    QStringList ids;
    for (const MailStoreEntry &entry : inboxReadAgain())
        ids << entry.id;
    QCOMPARE(ids, order);
}

void TestMailStore::findsTheFolderOfAnId()
{
    MailStore store;
    QCOMPARE(store.Open(root()), MailStore::Ok);
    QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
    QCOMPARE(store.CreateFolder(QStringLiteral("Archive")), MailStore::Ok);
    QCOMPARE(store.AddMessage(kInbox, "x", QStringLiteral("moved")), MailStore::Ok);
    QCOMPARE(store.MoveMessage(kInbox, QStringLiteral("Archive"), QStringLiteral("moved")),
             MailStore::Ok);
    // FolderOf finds the folder the id was moved to. Ids are matched by exact case, so MOVED is
    // not found.
    QCOMPARE(store.FolderOf(QStringLiteral("moved")).value(), QStringLiteral("Archive"));
    QVERIFY(!store.FolderOf(QStringLiteral("MOVED")));
}

void TestMailStore::knowsIdsToldApartByTheirHeaders_data()
{
    QTest::addColumn<bool>("slices");
    QTest::newRow("folder read whole") << false;
    QTest::newRow("while a list reads it by slices") << true;
}

void TestMailStore::knowsIdsToldApartByTheirHeaders()
{
    QFETCH(bool, slices);
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        // The ids first h:1 and last h:3 have the " h:" form. KnowsToldApart must find first and
        // last below.
        QCOMPARE(store.AddMessage(kInbox, "one", QStringLiteral("first h:1")), MailStore::Ok);
        // Only an id counts, not a subject holding the mark, even 200,000
        // times on one line of the index.
        QCOMPARE(
            store.AddMessage(kInbox, QByteArray(" h:").repeated(200000), QStringLiteral("hostile")),
            MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "spoof h:2", QStringLiteral("plain")), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "two", QStringLiteral("last h:3")), MailStore::Ok);
        // Marking last h:3 also puts its id on a change record line in the index.
        MailStoreEntry marked = store.Entries(kInbox).at(3);
        marked.status = QStringLiteral("Read");
        QCOMPARE(store.UpdateEntry(kInbox, marked), MailStore::Ok);
    }
    MailStore store;
    QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
    if (slices)
        QCOMPARE(store.EntriesBefore(kInbox, -1, 1).entries.size(), 1);
    QVERIFY(store.KnowsToldApart(QStringLiteral("first")));
    QVERIFY(store.KnowsToldApart(QStringLiteral("last")));
    // Each of these is refused. plain and hostile are stored without the suffix, spoof is only in
    // a subject, and the empty id and the full id first h:1 are not bare ids of a suffixed entry.
    for (const QString id : {"hostile", "plain", "spoof", "", "first h:1"})
        QVERIFY2(!store.KnowsToldApart(id), qPrintable(id));
}

void TestMailStore::sharesOneStorePerFolder()
{
    // Paths that differ only by a trailing slash give the same shared store. A different folder
    // gives another one.
    const QSharedPointer<MailStore> first = MailStore::ForFolder(root(), {});
    const QSharedPointer<MailStore> second = MailStore::ForFolder(root() + "/", {});
    QCOMPARE(first.data(), second.data());
    QCOMPARE(first->CreateFolder(kInbox), MailStore::Ok);
    QVERIFY(MailStore::ForFolder(m_dir->filePath(QStringLiteral("other")), {}) != first);
}

void TestMailStore::idsOfAnyLengthAreStored_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("plain"); // named as stores have always named it
    // Every capital letter takes three characters of the plain name.
    QTest::newRow("longest plain name") << QString(82, u'Q') << true;
    QTest::newRow("one letter more") << QString(83, u'Q') << false;
    QTest::newRow("non-ascii") << QString(100, QChar(0x20AC)) << false;
    QTest::newRow("64 KB") << QString(65536, u'z') << false;
}

void TestMailStore::idsOfAnyLengthAreStored()
{
    QFETCH(QString, id);
    QFETCH(bool, plain);
    const QString kept = QStringLiteral("Kept");
    {
        MailStore store;
        QCOMPARE(store.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kInbox), MailStore::Ok);
        QCOMPARE(store.CreateFolder(kept), MailStore::Ok);
        QCOMPARE(store.AddMessage(kInbox, "body", id), MailStore::Ok);
        // Its neighbour differs only in the last letter.
        QCOMPARE(store.AddMessage(kInbox, "other", id.chopped(1) + u'x'), MailStore::Ok);
        const QString name = QFileInfo(store.MessagePath(kInbox, id)).fileName();
        QVERIFY(name.toUtf8().size() <= 255 - 5); // ".part" while it is written
        // A plain name is the encoded id plus .eml.
        QCOMPARE(name == MailStore::EncodeName(id) + ".eml", plain);
        QCOMPARE(store.ReadMessage(kInbox, id).value(), QByteArray("body"));
        QCOMPARE(store.MoveMessage(kInbox, kept, id), MailStore::Ok);
        QCOMPARE(store.MoveMessage(kept, kInbox, id), MailStore::Ok);
    }
    // The index read, then rebuilt from the files alone.
    for (const bool rebuild : {false, true}) {
        if (rebuild)
            QVERIFY(QFile::remove(root() + u'/' + MailStore::EncodeName(kInbox) + "/messages.idx"));
        MailStore reopened;
        QCOMPARE(reopened.Open(root(), summarize), MailStore::Ok);
        QCOMPARE(reopened.FindMessage(kInbox, id), MailStore::Ok);
        QCOMPARE(reopened.ReadMessage(kInbox, id).value(), QByteArray("body"));
        QCOMPARE(reopened.MessageCount(kInbox), 2);
        // After moving back, the id is in the inbox only.
        QCOMPARE(reopened.FindMessage(kept, id), MailStore::NotFound);
    }
    MailStore store;
    QCOMPARE(store.Open(root()), MailStore::Ok);
    // Deleting must also remove any file that holds a long id, as the check below requires.
    QCOMPARE(store.DeleteMessage(kInbox, id), MailStore::Ok);
    QCOMPARE(store.DeleteMessage(kInbox, id.chopped(1) + u'x'), MailStore::Ok);
    // Nothing is left of them: no message and no id file.
    QStringList left = storeFiles(root());
    left.sort();
    QCOMPARE(left, QStringList({MailStore::EncodeName(kInbox) + "/messages.idx",
                                MailStore::EncodeName(kept) + "/messages.idx"}));
}

void TestMailStore::keepsTreatmentsAcrossReopening()
{
    // Every field is set, and the status holds a tab, CR LF and a percent sign, so the stored
    // record must escape them.
    MailStoreTreatment done;
    done.state = MailStoreTreatment::Done;
    done.deleteOnServer = true;
    done.marked = true;
    done.status = QStringLiteral("Returned mail(a@x)\t - once\r\n%");
    done.address = QStringLiteral("a@x");
    done.bounce = MailStoreTreatment::FirstBounce;
    {
        MailStore store;
        QCOMPARE(store.Open(root()), MailStore::Ok);
        QVERIFY(!store.Treatment(QStringLiteral("a")));
        // A default treatment reads back as Started with bounce NotAsked.
        QCOMPARE(store.SetTreatment(QStringLiteral("a"), MailStoreTreatment()), MailStore::Ok);
        QCOMPARE(store.SetTreatment(QStringLiteral("b c"), MailStoreTreatment()), MailStore::Ok);
        // The later treatment for b c is the one read back.
        QCOMPARE(store.SetTreatment(QStringLiteral("b c"), done, true), MailStore::Ok);
    }
    // A record written before bounces were noted still reads. A line a
    // crash cut short is no record, and the next is not written onto it.
    {
        QFile file(root() + "/treatment.idx");
        QVERIFY(file.open(QIODevice::Append));
        // An older record with no bounce field: state, id, two flags, status and address, using
        // %XX escapes. The read-back below expects %20 to give a space and %40 to give @.
        file.write("D\told\t1\t0\tReturned%20mail\tb%40x\n");
        // A line with no newline, which must be ignored.
        file.write("D\tc\t1");
    }
    {
        MailStore store;
        QCOMPARE(store.Open(root()), MailStore::Ok);
        QCOMPARE(store.Treatment(QStringLiteral("a"))->state, MailStoreTreatment::Started);
        QCOMPARE(store.Treatment(QStringLiteral("a"))->bounce, MailStoreTreatment::NotAsked);
        const MailStoreTreatment read = store.Treatment(QStringLiteral("b c")).value();
        QCOMPARE(read.state, MailStoreTreatment::Done);
        QVERIFY(read.deleteOnServer && read.marked);
        QCOMPARE(read.status, done.status);
        QCOMPARE(read.address, done.address);
        QCOMPARE(read.bounce, MailStoreTreatment::FirstBounce);
        const MailStoreTreatment old = store.Treatment(QStringLiteral("old")).value();
        QCOMPARE(old.state, MailStoreTreatment::Done);
        QVERIFY(old.deleteOnServer && !old.marked);
        QCOMPARE(old.status, QStringLiteral("Returned mail"));
        QCOMPARE(old.address, QStringLiteral("b@x"));
        QCOMPARE(old.bounce, MailStoreTreatment::NotAsked);
        // The cut line for c gives no treatment.
        QVERIFY(!store.Treatment(QStringLiteral("c")));
        QCOMPARE(store.SetTreatment(QStringLiteral("d"), MailStoreTreatment()), MailStore::Ok);
    }
    {
        MailStore store;
        QCOMPARE(store.Open(root()), MailStore::Ok);
        // d was set after the cut line, yet it is found, so it began a line of its own.
        QVERIFY(store.Treatment(QStringLiteral("d")));
        QVERIFY(!store.Treatment(QStringLiteral("c")));
        // Keeps only the treatments the predicate accepts. a is dropped by its id and d because it
        // is still Started, while b c and old are kept.
        QCOMPARE(store.KeepTreatments([](const QString &id, const MailStoreTreatment &treatment) {
            return id != QLatin1String("a") && treatment.state == MailStoreTreatment::Done;
        }),
                 MailStore::Ok);
        // A treatment set after the pruning must still be written and found.
        QCOMPARE(store.SetTreatment(QStringLiteral("e"), MailStoreTreatment()), MailStore::Ok);
    }
    MailStore store;
    QCOMPARE(store.Open(root()), MailStore::Ok);
    QVERIFY(store.Treatment(QStringLiteral("b c")));
    QVERIFY(store.Treatment(QStringLiteral("e")));
    QVERIFY(!store.Treatment(QStringLiteral("a")));
    QVERIFY(!store.Treatment(QStringLiteral("d")));
    // Not a folder of the store.
    QVERIFY(store.Folders().isEmpty());
}

// Gives the test binary both its test main and the child roles from ChildRoles.
VV_TEST_GUILESS_MAIN_WITH_ROLES(TestMailStore, ChildRoles)
#include "tst_mailstore.moc"
