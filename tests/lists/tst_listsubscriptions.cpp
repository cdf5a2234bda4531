/*
 * Tests the list-file edits: finding an address in a comma-separated line, naming the side file
 * for removed lines, appending a record with SubscribeToList and removing lines with
 * RemoveAddress. Each test writes a members file into a fresh TestDataFolder made in init and
 * dropped in cleanup, runs an edit, then compares the file bytes. Write failures are forced with
 * FileSizeLimit and checked through the last error log line. The ListWriteGuard tests show that
 * while a list is held, edits queue on disk and are applied in order when the guard goes or when
 * ApplyPending runs. Two child-process roles drive the crash and kill cases.
 */
#include "AppPaths.h"
#include "ChildRole.h"
#include "FileSizeLimit.h"
#include "ListFileEdits.h"
#include "ListSubscriptions.h"
#include "ListWriteGuard.h"
#include "LogLines.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstdlib>

using namespace ListSubscriptions;

namespace {

// Header line ended with CR LF, used as the start of most lists here.
const QByteArray Header = QByteArrayLiteral("[Name],[Email]\r\n");

// A crash while a send holds the list: the edits stay queued on disk.
int queueThenCrash(const QStringList &arguments)
{
    // The child uses the parent's base folder, so its queued edits land in the queue folder that
    // the parent's ApplyPending later reads and empties.
    AppPaths::setBaseFolder(arguments.at(0));
    const QString list = arguments.at(1);
    // The guard is never freed, so the list stays held up to the exit and both edits below are
    // only queued, not written.
    auto *guard = new ListWriteGuard(list);
    Q_UNUSED(guard);
    SubscribeToList(list, QStringLiteral("New,new@example.com"));
    RemoveAddress(list, QStringLiteral("ann@example.com"));
    // std::_Exit ends the process at once without destructors or atexit handlers, so nothing
    // releases the guard or applies the queue; the parent checks for exit code 3.
    std::_Exit(3);
}

// Adds and removes one record over and over until killed.
int editUntilKilled(const QStringList &arguments)
{
    AppPaths::setBaseFolder(arguments.at(0));
    const QString list = arguments.at(1);
    // Blocks until the parent sends go, so the parent has seen the child ready before the loop
    // starts.
    ChildRole::readyThenWaitForGo();
    // Each pass ends with the list as it began, while the removal appends the Toggle line to the
    // side file, which grows by one line per pass.
    for (;;) {
        SubscribeToList(list, QStringLiteral("Toggle,toggle@example.com"));
        RemoveAddress(list, QStringLiteral("toggle@example.com"));
    }
}

// Maps role names given to a child process to the function it runs; the main macro at the end
// dispatches on them.
const ChildRole::Roles ChildRoles = {{QStringLiteral("queue-then-crash"), queueThenCrash},
                                     {QStringLiteral("edit-until-killed"), editUntilKilled}};

} // namespace

class TestListSubscriptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new folder per test function, so no list, side file or queue carries over between tests.
    void init() { m_folder = std::make_unique<TestDataFolder>(); }
    void cleanup() { m_folder.reset(); }

    void findEmailAddress_data();
    void findEmailAddress();
    void removedLinesPath_data();
    void removedLinesPath();
    void subscribeToList_data();
    void subscribeToList();
    void subscribeToListLeavesMissingFile();
    void removeAddress_data();
    void removeAddress();
    void removeAddressLeavesMissingFile();
    void removeAddressKeepsListOnFailedWrite();
    void appendCutBackOnPartialWrite();
    void heldListQueuesEditsInOrder();
    void queuedEditsSurviveCrash();
    void killedEditLeavesListWhole();

private:
    // Writes the bytes as the list file, in a folder whose name holds dots, and returns its full
    // path; calling it again replaces the contents at the same path.
    QString list(const QByteArray &bytes) const
    {
        return m_folder->writeFile(QStringLiteral("lists/my.list.dir/members.txt"), bytes);
    }
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestListSubscriptions::findEmailAddress_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("found");
    QTest::newRow("second field") << "Ann,ann@example.com"
                                  << "ann@example.com" << true;
    // Blanks around the field and the trailing CR are ignored, and case does not matter.
    QTest::newRow("blanks and case") << "Ann,  ANN@Example.com \r"
                                     << "ann@example.com" << true;
    // The address must fill the whole field, so a longer address that merely ends with it does not
    // match.
    QTest::newRow("end of a longer address") << "Jo,joann@example.com"
                                             << "ann@example.com" << false;
    QTest::newRow("inside a field") << "Ann,ann@example.com.au"
                                    << "ann@example.com" << false;
    QTest::newRow("fields run across LF") << "a,ann@example.com\nb,c"
                                          << "ann@example.com" << false;
}

void TestListSubscriptions::findEmailAddress()
{
    QFETCH(QString, line);
    QFETCH(QString, address);
    QTEST(ListFileEdits::FindEmailAddress(line, address), "found");
}

void TestListSubscriptions::removedLinesPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sideFile");
    // "_removed" goes before the extension of the file name.
    QTest::newRow("extension") << "/l/members.txt"
                               << "/l/members_removed.txt";
    QTest::newRow("none") << "/l/members"
                          << "/l/members_removed";
    // A dot in a folder name is not taken as an extension.
    QTest::newRow("dot in folder") << "/l/my.lists/members"
                                   << "/l/my.lists/members_removed";
    // Backslashes count as folder separators, so the dot in "my.lists" is skipped here too.
    QTest::newRow("backslashes") << "C:\\my.lists\\members"
                                 << "C:\\my.lists\\members_removed";
    QTest::newRow("no folder") << "members.csv"
                               << "members_removed.csv";
}

void TestListSubscriptions::removedLinesPath()
{
    QFETCH(QString, path);
    QTEST(ListFileEdits::RemovedLinesPath(path), "sideFile");
}

void TestListSubscriptions::subscribeToList_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unlessListed");
    QTest::addColumn<QByteArray>("after");
    // The record is written after the existing text and given its own CR LF.
    QTest::newRow("ended list") << Header << "ann@example.com" << false
                                << Header + "ann@example.com\r\n";
    QTest::newRow("no final CR LF")
        << QByteArray("[Email]\r\nbob@example.com") << "ann@example.com" << false
        << QByteArray("[Email]\r\nbob@example.com\r\nann@example.com\r\n");
    // After a lone LF a CR LF is still put in before the record, but after a lone CR (next row)
    // the record follows straight on.
    QTest::newRow("LF-only end") << QByteArray("bob@example.com\n") << "ann@example.com" << false
                                 << QByteArray("bob@example.com\n\r\nann@example.com\r\n");
    QTest::newRow("lone CR end") << QByteArray("bob@example.com\r") << "ann@example.com" << false
                                 << QByteArray("bob@example.com\rann@example.com\r\n");
    QTest::newRow("empty file") << QByteArray() << "ann@example.com" << false
                                << QByteArray("ann@example.com\r\n");
    // Line breaks and control characters such as tab and 0x01 are dropped from the text, which
    // joins "exa" and "mple.com" into one address.
    QTest::newRow("line breaks and controls dropped")
        << Header << "Ann,\r\nann@exa\rmple.com\n\t\x01" << false
        << Header + "Ann,ann@example.com\r\n";
    // Text that is empty once controls are dropped appends nothing at all, not even a line end.
    QTest::newRow("only control characters") << Header << "\r\n\r\n" << false << Header;
    // Without unlessListed no check is made, so a second identical line is added.
    QTest::newRow("duplicate added again")
        << Header + "ann@example.com\r\n"
        << "ann@example.com" << false << Header + "ann@example.com\r\nann@example.com\r\n";
    // Made again (a treatment cut off and run again): a list that has the
    // record as a line already is left as it is.
    QTest::newRow("unless listed: listed")
        << Header + "ann@example.com\r\nbob@example.com\r\n"
        << "ann@example.com" << true << Header + "ann@example.com\r\nbob@example.com\r\n";
    // The check uses the cleaned text, and a last line without CR LF still counts as listed.
    QTest::newRow("unless listed: listed as the last line without its end")
        << QByteArray("[Email]\r\nAnn,ann@example.com") << "Ann,\r\nann@example.com" << true
        << QByteArray("[Email]\r\nAnn,ann@example.com");
    // Only a whole line equal to the record stops the append; the address inside another record
    // does not.
    QTest::newRow("unless listed: the address in another record")
        << Header + "Ann,ann@example.com\r\n"
        << "ann@example.com" << true << Header + "Ann,ann@example.com\r\nann@example.com\r\n";
}

void TestListSubscriptions::subscribeToList()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, text);
    QFETCH(bool, unlessListed);
    const QString path = list(before);
    SubscribeToList(path, text, unlessListed);
    QTEST(TestDataFolder::readFile(path), "after");
}

void TestListSubscriptions::subscribeToListLeavesMissingFile()
{
    // Appending to a missing list does not create the file.
    const QString path = m_folder->path(QStringLiteral("missing.txt"));
    SubscribeToList(path, QStringLiteral("ann@example.com"));
    QVERIFY(!QFileInfo::exists(path));
}

void TestListSubscriptions::removeAddress_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("after"); // empty: the list is not rewritten
    QTest::addColumn<QByteArray>("removed");
    // Every line whose field matches is taken out and written as it was to the side file; the list
    // keeps the rest.
    QTest::newRow("header and two records")
        << Header + "Ann,ann@example.com\r\nAnnie,ann@example.com\r\n"
        << "ann@example.com" << Header
        << QByteArray("Ann,ann@example.com\r\nAnnie,ann@example.com\r\n");
    // Kept lines stay byte for byte, blank lines are dropped and the last line gains a CR LF when
    // the list is rewritten.
    QTest::newRow("blanks, case, other lines byte for byte")
        << QByteArray("Bob, bob@example.com ;x\r\nAnn, ANN@example.com \r\n\r\nCy,cy@example.com")
        << "ann@example.com" << QByteArray("Bob, bob@example.com ;x\r\nCy,cy@example.com\r\n")
        << QByteArray("Ann, ANN@example.com \r\n");
    QTest::newRow("longer address only") << Header + "Jo,joann@example.com\r\n"
                                         << "ann@example.com" << QByteArray() << QByteArray();
    // With LF-only lines the whole text is one line whose field never equals the address, so
    // nothing is removed.
    QTest::newRow("LF-only lines") << QByteArray("Ann,ann@example.com\nBob,bob@example.com\n")
                                   << "ann@example.com" << QByteArray() << QByteArray();
    // Blank lines alone do not cause a rewrite; with no match the file is left untouched and no
    // side file is made.
    QTest::newRow("nothing matches, blank lines stay")
        << QByteArray("\r\nBob,bob@example.com\r\n\r\n") << "ann@example.com" << QByteArray()
        << QByteArray();
    QTest::newRow("two addresses")
        << QByteArray("a@x.com\r\nb@x.com\r\nc@x.com\r\n") << "a@x.com\r\nc@x.com\r\nA@X.com"
        << QByteArray("b@x.com\r\n") << QByteArray("a@x.com\r\nc@x.com\r\n");
}

void TestListSubscriptions::removeAddress()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, address);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, removed);
    const QString path = list(before);
    RemoveAddress(path, address);
    // An empty expected value stands for the list left byte for byte.
    QCOMPARE(TestDataFolder::readFile(path), after.isEmpty() ? before : after);
    const QString side = ListFileEdits::RemovedLinesPath(path);
    // The side file exists only when some line was removed.
    QCOMPARE(QFileInfo::exists(side), !removed.isEmpty());
    QCOMPARE(TestDataFolder::readFile(side), removed);
    // The side file sits beside the list in the same folder.
    QVERIFY(side.endsWith(QLatin1String("my.list.dir/members_removed.txt")));
}

void TestListSubscriptions::removeAddressLeavesMissingFile()
{
    // Removing from a missing list creates neither the list nor its side file.
    const QString path = m_folder->path(QStringLiteral("missing"));
    RemoveAddress(path, QStringLiteral("ann@example.com"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(ListFileEdits::RemovedLinesPath(path)));
}

void TestListSubscriptions::removeAddressKeepsListOnFailedWrite()
{
    QByteArray before = Header;
    // 2000 records make the list large enough that half its size cuts the rewrite off part way.
    for (int i = 0; i < 2000; ++i)
        before += QStringLiteral("Person %1,p%1@example.com\r\n").arg(i).toLatin1();
    before += "Ann,ann@example.com\r\n";
    const QString path = list(before);
    {
        // Writes are capped for this scope only; the list must still hold its old bytes
        // afterwards, so a failed rewrite leaves no partial list in place.
        const FileSizeLimit limit(before.size() / 2);
        RemoveAddress(path, QStringLiteral("ann@example.com"));
    }
    QCOMPARE(TestDataFolder::readFile(path), before);
    // The failure shows as the last error log line, with this prefix.
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("frmReceivedMail_RemoveAddress error: ")));
}

void TestListSubscriptions::appendCutBackOnPartialWrite()
{
    const QByteArray before = Header + "Bob,bob@example.com\r\n";
    const QString path = list(before);
    {
        // Ten bytes of room lets only part of the 36-byte record and its CR LF be written; the
        // partial append must be cut back to the old size.
        const FileSizeLimit limit(before.size() + 10);
        SubscribeToList(path, QStringLiteral("A rather long name,ann@example.com"));
    }
    QCOMPARE(TestDataFolder::readFile(path), before);
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("SubscribeToList_Error: ")));
}

void TestListSubscriptions::heldListQueuesEditsInOrder()
{
    const QByteArray before = Header + "Ann,ann@example.com\r\n";
    const QString path = list(before);
    {
        // While this guard lives, edits to the list are queued instead of written.
        const ListWriteGuard guard(path);
        // IsHeld is checked with a path spelled through "..", and must still see the held list.
        QVERIFY(ListWriteGuard::IsHeld(
            m_folder->path(QStringLiteral("lists/../lists/my.list.dir/members.txt"))));
        RemoveAddress(path, QStringLiteral("ann@example.com"));
        SubscribeToList(path, QStringLiteral("Ann again,ann@example.com"));
        // Checked when it is made, after the one before it.
        SubscribeToList(path, QStringLiteral("Ann again,ann@example.com"), true);
        // Bob is added and then removed, so queue order decides that his line ends up only in the
        // side file.
        SubscribeToList(path, QStringLiteral("Bob,bob@example.com"));
        RemoveAddress(path, QStringLiteral("bob@example.com"));
        // The send replaces the list meanwhile, as a rebuild does.
        QFile::remove(path);
        list(before + "Cy,cy@example.com\r\n");
        // None of the queued edits has touched the file yet.
        QCOMPARE(TestDataFolder::readFile(path), before + "Cy,cy@example.com\r\n");
    }
    // Leaving the scope releases the hold and applies the queue to the replaced list.
    QVERIFY(!ListWriteGuard::IsHeld(path));
    // Traced in order: Ann leaves the rebuilt list for the side file, "Ann again" is appended, the
    // unlessListed copy is skipped as that line is now there, Bob is appended and then removed to
    // the side file, and Cy stays.
    QCOMPARE(TestDataFolder::readFile(path),
             Header + "Cy,cy@example.com\r\nAnn again,ann@example.com\r\n");
    QCOMPARE(TestDataFolder::readFile(ListFileEdits::RemovedLinesPath(path)),
             QByteArray("Ann,ann@example.com\r\nBob,bob@example.com\r\n"));
    // Each queued edit is deleted once applied.
    QVERIFY(QDir(ListWriteGuard::QueueFolder()).isEmpty());
}

void TestListSubscriptions::queuedEditsSurviveCrash()
{
    const QByteArray before = Header + "Ann,ann@example.com\r\n";
    const QString path = list(before);
    QProcess child;
    ChildRole::start(child, QStringLiteral("queue-then-crash"), {m_folder->baseFolder(), path});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 3);
    // The crash left the list as it was, since both edits only went into the queue.
    QCOMPARE(TestDataFolder::readFile(path), before);

    // The next start applies them, in the order they came.
    ListWriteGuard::ApplyPending();
    // The queued removal of Ann and then the append of New, applied in that order, leave the
    // header plus New.
    QCOMPARE(TestDataFolder::readFile(path), Header + "New,new@example.com\r\n");
    QVERIFY(QDir(ListWriteGuard::QueueFolder()).isEmpty());
    // Applied once only.
    ListWriteGuard::ApplyPending();
    // A second run finds an empty queue and leaves the list unchanged.
    QCOMPARE(TestDataFolder::readFile(path), Header + "New,new@example.com\r\n");
}

void TestListSubscriptions::killedEditLeavesListWhole()
{
    QByteArray before = Header;
    // 100000 records make each rewrite large, so the kill can land while one is under way.
    for (int i = 0; i < 100000; ++i)
        before += QStringLiteral("Person %1,p%1@example.com\r\n").arg(i).toLatin1();
    const QString path = list(before);
    const QByteArray added = before + "Toggle,toggle@example.com\r\n";
    QProcess child;
    ChildRole::start(child, QStringLiteral("edit-until-killed"), {m_folder->baseFolder(), path});
    QVERIFY(ChildRole::waitUntilReady(child));
    ChildRole::go(child);
    // Until the child has made a few rewrites (of 3 MB each, slow on a busy
    // machine under the sanitizers).
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(ListFileEdits::RemovedLinesPath(path)).size() > 200, 80000);
    // The kill can stop the child in the middle of an append or a rewrite.
    child.kill();
    QVERIFY(child.waitForFinished(30000));
    const QByteArray after = TestDataFolder::readFile(path);
    // The list must be whole, either as it began or with exactly one Toggle line at its end; on
    // failure its size is printed.
    QVERIFY2(after == before || after == added, qPrintable(QString::number(after.size())));
}

// Builds main for the test class, with ChildRoles serving runs started as a child role.
VV_TEST_GUILESS_MAIN_WITH_ROLES(TestListSubscriptions, ChildRoles)
#include "tst_listsubscriptions.moc"
