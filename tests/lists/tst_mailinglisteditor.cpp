/*
 * Drives the mailing list editor through MailingListForm and its model in Qt Test slots: it loads
 * list files into the grid, edits, sorts, deduplicates and searches them, and saves them back to
 * disk and to a catalog. Each test writes its input into a TestDataFolder and answers the form's
 * dialogs through ScriptedDialogs. Both are rebuilt by init and dropped by cleanup, which also
 * zero the two global flags so no case sees another's state. The load helper writes the bytes,
 * opens the list and waits for loadFinished, so most checks run on a fully read grid. The save
 * tests compare the written bytes exactly, including header, line ends and encoding, and check
 * that a failed save leaves the old file as it was.
 */
#include "ApplicationDatabase.h"
#include "CatalogConnectionString.h"
#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "MailingListEditing.h"
#include "MailingListFile.h"
#include "MailingListForm.h"
#include "MailingListModel.h"
#include "ModelGrid.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "frmMailingList.h"
#include "globals.h"

#include <QApplication>
#include <QDirIterator>
#include <QPointer>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

// The grid as the user sees it, the number first.
QStringList grid(const MailingListModel &model)
{
    return modelGrid(model);
}

// Returns whatever setData on that index accepts, so a test can assert a refused edit.
// editsCellsAndKeepsABlankRow relies on a false result for the number column 0.
bool setCell(MailingListModel &model, int row, int column, const QString &text)
{
    return model.setData(model.index(row, column), text);
}

// A catalog on a new, empty application database holding one list.
struct CatalogWithList
{
    clsCatalogPtr catalog = clsCatalogPtr::create();
    clsMailingListPtr list = clsMailingListPtr::create();

    // Creates a new application database and ends the whole run with qFatal if that fails, since
    // no catalog test can work without one.
    explicit CatalogWithList(const QString &location)
    {
        const QString path = ApplicationDatabase::Path();
        if (!ApplicationDatabase::Create(path))
            qFatal("cannot create the test database");
        catalog->setConnectionString(CatalogConnectionString::forFile(path));
        catalog->setApplicationCatalog(true);
        list->Name = QStringLiteral("Customers");
        list->Description = QStringLiteral("All of them");
        list->FileLocation = location;
        // From here on, list is whatever AddMailingList returned, not the object built above.
        // Callers check it is non-null and use its id to look the entry up again in the catalog.
        list = catalog->AddMailingList(list);
    }
};

// Record lines "Person n,personn@example.com,City n" with CR LF, enough of
// them that a save copies them from the old file rather than buffering them.
QByteArray records(int first, int count = 10000)
{
    // Numbers lines from first to first + count - 1. For example, records(2, 19999) gives Person 2
    // to Person 20000, which is records(1, 20000) without its first line; the save tests build
    // their expected output with one line replaced this way.
    QByteArray lines;
    for (int i = first; i < first + count; ++i) {
        const QByteArray n = QByteArray::number(i);
        lines += "Person " + n + ",person" + n + "@example.com,City " + n + "\r\n";
    }
    return lines;
}

// Status change time from stat, in nanoseconds, or -1 when stat fails. Writes move it, so the
// rewrite case loops until it differs from the value taken after loading.
qint64 changeTimeNs(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}

// Whether this process still holds a file that was deleted or replaced.
bool holdsADeletedFile(const QString &name)
{
    // Each entry under /proc/self/fd links to an open file. The kernel adds " (deleted)" to the
    // target of a file that was unlinked or renamed over, so a match means a descriptor still
    // holds a replaced list.
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files);
    while (fds.hasNext()) {
        const QString target = QFile::symLinkTarget(fds.next());
        if (target.contains(name) && target.endsWith(QLatin1String(" (deleted)")))
            return true;
    }
    return false;
}

} // namespace

// Each private slot is one Qt Test case, run between init and cleanup; a _data slot supplies the
// rows for the slot of the same name.
class TestMailingListEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loadsListFiles_data();
    void loadsListFiles();
    void takesNamesFromTheCatalogsLists();
    void reportsAMissingFile();
    void showsRowsWhileALargeListLoads();
    void refusesToCloseWhileLoading();
    void leavesDatabaseListsToTheirOwnReader();

    void editsCellsAndKeepsABlankRow();
    void deletesRowsButNotTheBlankOne();
    void movesTheEditWithEnter();
    void sortsColumns_data();
    void sortsColumns();
    void sortsAMovedColumnAndSavesTheShownOrder();

    void removesDuplicateAddresses();
    void deduplicationNeedsAnEmailColumn();
    void findsText_data();
    void findsText();

    void savesTheListAndTheCatalog();
    void openerUsesTheListsAndRefreshItIsGiven();
    void savesAListWithoutHeaderUnderTheFieldNames();
    void keepsTheOldFileWhenASaveFails();
    void closingWithoutSavingWritesNothing();
    void savesUnderANewName();
    void savesUnchangedLinesAsTheFileHoldsThem_data();
    void savesUnchangedLinesAsTheFileHoldsThem();
    void savesFromMemoryWhenTheFileChangedSinceLoading_data();
    void savesFromMemoryWhenTheFileChangedSinceLoading();
    void keepsTheOldFileWhenACopyIsCutShort();
    void keepsALineTooLongToStoreAsItsFields();

private:
    // Loads the bytes as the list's file and waits for the end of the load.
    QString load(MailingListForm &form, const QByteArray &bytes);

    // Rebuilt in init and reset in cleanup; every path a test reads or writes comes from it.
    std::unique_ptr<TestDataFolder> m_folder;
    // Supplies scripted message box answers, input text and file names to the form's dialogs, and
    // records each message shown so tests can check titles and texts.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestMailingListEditor::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // The editor reports through these globals: busy is -1 while a load runs, and changed reads -1
    // after Unload of a list with unsaved edits. Zeroing them keeps one case's values out of the
    // next.
    Globals::g_bMailingListBusy = 0;
    Globals::g_bMailingListChanged = 0;
}

void TestMailingListEditor::cleanup()
{
    m_dialogs.reset();
    m_folder.reset();
}

QString TestMailingListEditor::load(MailingListForm &form, const QByteArray &bytes)
{
    // Creates a list only when the form has none. A list the test set beforehand, e.g. one from a
    // catalog, keeps its name and id and only gets the new FileLocation.
    const QString path = m_folder->writeFile(QStringLiteral("MailingList/list.txt"), bytes);
    if (!form.MailingList())
        form.setMailingList(clsMailingListPtr::create());
    form.MailingList()->FileLocation = path;
    form.Form_Load();
    // The spy is created before OpenList so a loadFinished emitted during that call is not missed.
    // The wait only happens if a load is still running afterwards. A load that outlasts 60 seconds
    // only warns, and the test's own checks then fail on the partial grid.
    QSignalSpy finished(&form, &MailingListForm::loadFinished);
    form.OpenList();
    if (form.isLoading() && !finished.wait(60000))
        qWarning("the list did not finish loading");
    return path;
}

void TestMailingListEditor::loadsListFiles_data()
{
    // Each row gives the file bytes, the grid expected after loading, and the status text. Every
    // expected grid ends with an empty row numbered one past the last record.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("status");

    QTest::newRow("header, lines trimmed")
        << QByteArray("[Name],[Email]\r\nAl,al@x.com\r\n  Bo , bo@x.com  \r\n")
        << QStringList{"#|[Name]|[Email]", "1|Al|al@x.com", "2|Bo | bo@x.com", "3||"}
        << "2 addresses";
    QTest::newRow("no header: line 1 is a record, as it stands")
        << QByteArray(" al@x.com , Al \r\nbo@x.com\r\n")
        << QStringList{"#|[Field1]|[Field2]", "1| al@x.com | Al ", "2|bo@x.com|", "3||"}
        << "2 addresses";
    // Fully empty lines are dropped, but a line of spaces becomes an empty record. The status
    // therefore counts three, the empty record among them, and the last line counts even without a
    // line end.
    QTest::newRow("empty lines skipped, blank line kept")
        << QByteArray("[Email]\r\n\r\na@x\r\n\r\n   \r\nb@x")
        << QStringList{"#|[Email]", "1|a@x", "2|", "3|b@x", "4|"} << "3 addresses";
    // Only CR LF ends a record here, so a bare LF stays inside the cell value.
    QTest::newRow("lone LF inside a value")
        << QByteArray("[Email]\r\na\nb@x\r\n") << QStringList{"#|[Email]", "1|a\nb@x", "2|"}
        << "1 addresses";
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBF[Email]\r\na@x\r\n") << QStringList{"#|[Email]", "1|a@x", "2|"}
        << "1 addresses";
    // The extra field is kept off the grid; sortsAMovedColumnAndSavesTheShownOrder shows that such
    // fields are still written back on save.
    QTest::newRow("fields beyond the columns not shown")
        << QByteArray("[Email]\r\na@x,extra\r\n") << QStringList{"#|[Email]", "1|a@x", "2|"}
        << "1 addresses";
    QTest::newRow("a header line alone") << QByteArray("[Name],[Email]\r\n")
                                         << QStringList{"#|[Name]|[Email]", "1||"} << "0 addresses";
    // An empty first line is still the header. The list gets one column with no name, and a@x is
    // its only record.
    QTest::newRow("empty line 1: one unnamed column")
        << QByteArray("\r\na@x\r\n") << QStringList{"#|", "1|a@x", "2|"} << "1 addresses";
    // This file is read as windows-1252, so byte 0xE9 becomes U+00E9 in the grid.
    QTest::newRow("windows-1252 bytes")
        << QByteArray("[Name]\r\nJos\xE9\r\n") << QStringList{"#|[Name]", "1|Jos\u00E9", "2|"}
        << "1 addresses";
    QTest::newRow("header only bracketed in its first field")
        << QByteArray(" [Email] ,Name\r\na@x,A\r\n")
        << QStringList{"#| [Email] |Name", "1|a@x|A", "2||"} << "1 addresses";
}

void TestMailingListEditor::loadsListFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(QString, status);

    MailingListForm form;
    load(form, bytes);
    QCOMPARE(grid(*form.model()), expected);
    QCOMPARE(form.statusText(), status);
    // After a finished load nothing counts as changed, no load is running, and the busy flag is
    // back at 0.
    QVERIFY(!form.isChanged());
    QVERIFY(!form.isLoading());
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
}

void TestMailingListEditor::takesNamesFromTheCatalogsLists()
{
    MailingListForm form;
    auto list = clsMailingListPtr::create();
    list->Name = QStringLiteral("Old name");
    form.setMailingList(list);
    auto stored = clsMailingListPtr::create();
    stored->Name = QStringLiteral("Stored name");
    stored->Description = QStringLiteral("Stored description");
    // The stored path differs from the loaded one only in letter case. The form still takes this
    // entry's name and description over "Old name", so matching against the setcolMailingList
    // entries ignores case.
    stored->FileLocation = m_folder->path(QStringLiteral("MAILINGLIST/LIST.TXT"));
    form.setcolMailingList({stored});
    load(form, "[Email]\r\na@x\r\n");
    QCOMPARE(form.texts().name, QStringLiteral("Stored name"));
    QCOMPARE(form.texts().description, QStringLiteral("Stored description"));
}

void TestMailingListEditor::reportsAMissingFile()
{
    MailingListForm form;
    auto list = clsMailingListPtr::create();
    list->FileLocation = m_folder->path(QStringLiteral("gone.txt"));
    form.setMailingList(list);
    form.Form_Load();
    // Opening a missing path shows exactly one message with the file name and starts no load. It
    // leaves the model with no rows at all, not even the blank one, and the busy flag at 0.
    form.OpenList();
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Open Mailing List File"));
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("File Not Found: ") + list->FileLocation);
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(!form.isLoading());
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
}

void TestMailingListEditor::showsRowsWhileALargeListLoads()
{
    QByteArray bytes("[Email],[Name],[City]\r\n");
    // 200000 lines, enough that the load is still running when OpenList returns; the test asserts
    // that right away.
    constexpr int kLines = 200000;
    for (int i = 1; i <= kLines; ++i)
        bytes += "user" + QByteArray::number(i) + "@example.com,Name " + QByteArray::number(i)
                 + ",City\r\n";
    const QString path = m_folder->writeFile(QStringLiteral("big.txt"), bytes);

    MailingListForm form;
    auto list = clsMailingListPtr::create();
    list->FileLocation = path;
    form.setMailingList(list);
    // All spies exist before Form_Load and OpenList, so no early chunk or progress signal is lost.
    QSignalSpy inserted(form.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy progress(&form, &MailingListForm::progressChanged);
    QSignalSpy finished(&form, &MailingListForm::loadFinished);
    form.Form_Load();
    form.OpenList();

    QVERIFY(form.isLoading());
    // Busy reads -1 for as long as the load runs and 0 once loadFinished has come.
    QCOMPARE(Globals::g_bMailingListBusy, qint16(-1));
    QVERIFY(finished.wait(60000));
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
    // Rows came in several chunks, and progress followed the bytes read.
    QVERIFY2(inserted.size() > 2, qPrintable(QString::number(inserted.size())));
    QCOMPARE(progress.size() >= 2, true);
    qint64 last = -1;
    // Each progressChanged carries bytes read, then total bytes. Steps with a total of 0 are
    // skipped. Every other step must give the file size as total and never go backwards, and the
    // last one must reach the full size.
    for (const QList<QVariant> &step : progress) {
        if (step.at(1).toLongLong() == 0)
            continue;
        QCOMPARE(step.at(1).toLongLong(), qint64(bytes.size()));
        QVERIFY(step.at(0).toLongLong() >= last);
        last = step.at(0).toLongLong();
    }
    QCOMPARE(last, qint64(bytes.size()));
    // kLines records plus the blank row. The last record is row kLines - 1, and its Email is
    // column 1 because column 0 holds the row number.
    QCOMPARE(form.model()->rowCount(), kLines + 1);
    QCOMPARE(form.model()->index(kLines - 1, 1).data().toString(),
             QStringLiteral("user200000@example.com"));
    QCOMPARE(form.statusText(), QStringLiteral("200000 addresses"));
}

void TestMailingListEditor::refusesToCloseWhileLoading()
{
    QByteArray bytes("[Email]\r\n");
    for (int i = 0; i < 200000; ++i)
        bytes += "someone@example.com\r\n";
    MailingListForm form;
    auto list = clsMailingListPtr::create();
    list->FileLocation = m_folder->writeFile(QStringLiteral("big.txt"), bytes);
    form.setMailingList(list);
    form.Form_Load();
    form.OpenList();
    QVERIFY(form.isLoading());

    // MayCloseWindow refuses during a load and explains why, while CloseEditor just returns false
    // and shows nothing.
    QVERIFY(!form.MayCloseWindow());
    QCOMPARE(
        m_dialogs->lastMessageText(),
        QStringLiteral("Please wait while still loading mailing list. Please try again later."));
    // The Close command does nothing at all.
    m_dialogs->clear();
    QVERIFY(!form.CloseEditor());
    QVERIFY(m_dialogs->messages().isEmpty());
    // Nothing half read is saved.
    form.setChanged();
    QVERIFY(!form.Save());

    // The load was asserted running above, so loadFinished is still to come when this spy starts
    // listening.
    QSignalSpy finished(&form, &MailingListForm::loadFinished);
    QVERIFY(finished.wait(60000));
    QVERIFY(form.MayCloseWindow());
}

void TestMailingListEditor::leavesDatabaseListsToTheirOwnReader()
{
    MailingListForm form;
    auto list = clsMailingListPtr::create();
    // isDatabaseList recognises a location of this form. OpenList then shows one message, starts
    // no load, and leaves the grid empty and the busy flag at 0.
    list->FileLocation = QStringLiteral("sn:server(DB:Access;DN:;UN:;PW:;TB:T)");
    form.setMailingList(list);
    form.Form_Load();
    QVERIFY(form.isDatabaseList());
    form.OpenList();
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(form.model()->rowCount(), 0);
    QVERIFY(!form.isLoading());
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
}

void TestMailingListEditor::editsCellsAndKeepsABlankRow()
{
    MailingListForm form;
    load(form, "[Name],[Email]\r\nAl,al@x.com\r\n");
    MailingListModel &model = *form.model();

    // Starting to edit a record adds nothing; the blank row gets a successor.
    form.StartEditing(0);
    QCOMPARE(model.rowCount(), 2);
    form.StartEditing(1);
    // Writing into the former blank row turns it into record 2, with a new blank row 3 after it.
    // Column 0 holds the row number and refuses edits.
    QVERIFY(setCell(model, 1, 2, QStringLiteral("new@x.com")));
    QVERIFY(setCell(model, 0, 1, QStringLiteral("Alan")));
    QVERIFY(!setCell(model, 0, 0, QStringLiteral("7")));
    QCOMPARE(grid(model),
             (QStringList{"#|[Name]|[Email]", "1|Alan|al@x.com", "2||new@x.com", "3||"}));
    // Both records count now, the edited one and the one typed into the blank row.
    QCOMPARE(form.statusText(), QStringLiteral("2 addresses"));
}

void TestMailingListEditor::deletesRowsButNotTheBlankOne()
{
    MailingListForm form;
    load(form, "[Email]\r\na@x\r\nb@x\r\nc@x\r\n");
    // Row 3 is the blank row after three records, so deleting it fails and marks nothing changed.
    // Deleting row 0 succeeds and renumbers the rest from 1.
    QVERIFY(!form.DeleteRow(3));
    QVERIFY(!form.isChanged());
    QVERIFY(form.DeleteRow(0));
    QVERIFY(form.isChanged());
    QCOMPARE(grid(*form.model()), (QStringList{"#|[Email]", "1|b@x", "2|c@x", "3|"}));
    QCOMPARE(form.statusText(), QStringLiteral("2 addresses"));
}

void TestMailingListEditor::movesTheEditWithEnter()
{
    MailingListForm form;
    load(form, "[A],[B]\r\na@x,b\r\n");
    // NextCell moves right across the data columns. From the last one it wraps to column 1 of the
    // next row, never landing on the number column.
    QCOMPARE(form.NextCell(0, 1), std::make_pair(0, 2));
    QCOMPARE(form.NextCell(0, 2), std::make_pair(1, 1));
}

void TestMailingListEditor::sortsColumns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");

    // The Date header makes the column sort by date, not text. The empty date goes first ascending
    // and last descending, and the blank row stays at the end either way.
    const QByteArray dates("[Email],[Date]\r\na@x,05/June/2009\r\nb@x,01/January/2010\r\n"
                           "c@x,12/March/2008\r\nd@x,\r\n");
    QTest::newRow("a date column by its name")
        << dates << 2 << Qt::AscendingOrder << QStringList{"d@x", "c@x", "a@x", "b@x", ""};
    QTest::newRow("dates descending")
        << dates << 2 << Qt::DescendingOrder << QStringList{"b@x", "a@x", "c@x", "d@x", ""};
    // With a header that does not name a date, the second record's value decides. 01/January/2010
    // reads as a date, so the column sorts as dates, and "notes", which is no date, comes first.
    QTest::newRow("a date column by its second record")
        << QByteArray("[Email],[When]\r\na@x,notes\r\nb@x,01/January/2010\r\nc@x,12/March/2008\r\n")
        << 2 << Qt::AscendingOrder << QStringList{"a@x", "c@x", "b@x", ""};
    // Numbers compare by value, so 9, 10, 100, and come before texts. Texts compare without case,
    // so Alpha comes before beta.
    QTest::newRow("numbers by value, before texts, texts without case")
        << QByteArray("[Email],[N]\r\na@x,10\r\nb@x,9\r\nc@x,beta\r\nd@x,Alpha\r\ne@x,100\r\n") << 2
        << Qt::AscendingOrder << QStringList{"b@x", "a@x", "e@x", "d@x", "c@x", ""};
    // Column 0 sorts by row number, so descending order reverses the records while the blank row
    // stays last.
    QTest::newRow("the numbers column reverses")
        << QByteArray("[Email]\r\na@x\r\nb@x\r\nc@x\r\n") << 0 << Qt::DescendingOrder
        << QStringList{"c@x", "b@x", "a@x", ""};
}

void TestMailingListEditor::sortsColumns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);

    MailingListForm form;
    load(form, bytes);
    form.Sort(column, order);
    QStringList emails;
    // Column 0 is rewritten after every sort to run 1, 2, 3 and so on, and sorting alone never
    // marks the list changed.
    for (int row = 0; row < form.model()->rowCount(); ++row) {
        emails << form.model()->index(row, 1).data().toString();
        QCOMPARE(form.model()->index(row, 0).data().toString(), QString::number(row + 1));
    }
    QCOMPARE(emails, expected);
    QVERIFY(!form.isChanged());
}

void TestMailingListEditor::sortsAMovedColumnAndSavesTheShownOrder()
{
    MailingListForm form;
    const QString path =
        load(form, "[Name],[Email],[City]\r\nBo,b@x,Rome\r\nAl,a@x,Oslo,extra\r\n");
    // {2, 0, 1} shows City first, then Name and Email, as the saved header confirms, and the move
    // itself counts as a change.
    form.ColumnsMoved({2, 0, 1});
    QVERIFY(form.isChanged());
    form.Sort(1, Qt::AscendingOrder); // the Name column, wherever it is shown
    QCOMPARE(form.model()->index(0, 1).data().toString(), QStringLiteral("Al"));
    // The save writes columns in the shown order and rows in the sorted order. The fourth field of
    // Al's line, never shown, stays at the end of that line.
    QVERIFY(form.SaveMailingList());
    QCOMPARE(TestDataFolder::readFile(path),
             QByteArray("[City],[Name],[Email]\r\nOslo,Al,a@x,extra\r\nRome,Bo,b@x\r\n"));
}

void TestMailingListEditor::removesDuplicateAddresses()
{
    MailingListForm form;
    load(form, "[Name],[Email]\r\nA,Ann@x.com\r\nB,bob@x.com\r\nC,ann@X.COM\r\nD,\r\n"
               "E, bob@x.com\r\nF,cy@x.com\r\nG,BOB@x.com\r\n");
    // Answering No to the confirmation leaves all seven records and the blank row.
    m_dialogs->setNextAnswer(QMessageBox::No);
    form.Deduplicate();
    QCOMPARE(form.model()->rowCount(), 8);

    m_dialogs->setNextAnswer(QMessageBox::Yes);
    form.Deduplicate();
    QCOMPARE(
        m_dialogs->messages().last().text,
        QStringLiteral("Are you sure you want to remove all the duplicate email address rows? "));
    // The first of each address stays; a leading blank makes another
    // address; rows without one go, the blank last row too.
    QCOMPARE(grid(*form.model()), (QStringList{"#|[Name]|[Email]", "1|A|Ann@x.com", "2|B|bob@x.com",
                                               "3|E| bob@x.com", "4|F|cy@x.com"}));
    QVERIFY(form.isChanged());
    QCOMPARE(form.statusText(), QStringLiteral("4 addresses"));
}

void TestMailingListEditor::deduplicationNeedsAnEmailColumn()
{
    MailingListForm form;
    load(form, "[Name],[City]\r\nAl,Oslo\r\nAl,Oslo\r\n");
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    form.Deduplicate();
    // A list without an Email column gets an error under the De-duplicate title, even with Yes
    // scripted. Both identical rows and the blank row stay, and nothing is marked changed.
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("De-duplicate Mailing List"));
    QVERIFY(m_dialogs->lastMessageText().startsWith(QStringLiteral("Can not find email field.")));
    QCOMPARE(form.model()->rowCount(), 3);
    QVERIFY(!form.isChanged());
}

void TestMailingListEditor::findsText_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("results");

    // "find:word" answers the input box, "next" is Find Next; a result is
    // the grid row found or the message shown.
    QTest::newRow("find, then next to the end and round again")
        << QStringList{"find:AL@", "next", "next", "next"}
        << QStringList{"1", "3", "Search completed", "1"};
    QTest::newRow("not found") << QStringList{"find:zzz", "next"}
                               << QStringList{"Not Found!", "Not Found!"};
    // The header is row 0 and can match too.
    QTest::newRow("the header row") << QStringList{"find:[email"} << QStringList{"0"};
    // "3," is found at row 3, so a row's number followed by a comma counts as matching text.
    QTest::newRow("a row number alone") << QStringList{"find:3,"} << QStringList{"3"};
    // An empty answer searches nothing and shows no message, recorded as "-".
    QTest::newRow("an empty answer does nothing") << QStringList{"find:"} << QStringList{"-"};
    // Find Next with no earlier search asks for the word through the same input box.
    QTest::newRow("next before find asks for the word")
        << QStringList{"next:bo@"} << QStringList{"2"};
}

void TestMailingListEditor::findsText()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);

    MailingListForm form;
    load(form, "[Name],[Email]\r\nAl,al@x.com\r\nBo,bo@y.com\r\nCy,al@z.com\r\n");
    qsizetype found = -1;
    // rowFound reports the grid row of a match. Each step resets found, so a step with no signal
    // records the last message shown, or "-" if there was none.
    connect(&form, &MailingListForm::rowFound, this, [&](qsizetype row) { found = row; });
    QStringList seen;
    for (const QString &step : steps) {
        m_dialogs->clear();
        // Text after the colon becomes the scripted input; a step with no colon scripts none.
        const qsizetype colon = step.indexOf(u':');
        if (colon >= 0)
            m_dialogs->setNextInput(step.mid(colon + 1));
        found = -1;
        if (step.startsWith(QLatin1String("find")))
            form.Find();
        else
            form.FindNext();
        if (found >= 0)
            seen << QString::number(found);
        else if (!m_dialogs->messages().isEmpty())
            seen << m_dialogs->lastMessageText();
        else
            seen << QStringLiteral("-");
    }
    QCOMPARE(seen, results);
}

void TestMailingListEditor::savesTheListAndTheCatalog()
{
    const QString path = m_folder->path(QStringLiteral("MailingList/list.txt"));
    CatalogWithList stored(path);
    QVERIFY(stored.list);
    MailingListForm form;
    form.setCatalog(stored.catalog);
    form.setMailingList(stored.list);
    QList<QStringList> refreshed;
    // Records each call of the refresh callback, so the test can check that Save asks for exactly
    // one refresh of this list's node.
    form.setRefreshListView([&](const QString &node, const QString &key) {
        refreshed << QStringList{node, key};
    });
    // Al's line has a third field beyond the columns, José is in windows-1252, and "No address"
    // has an empty Email.
    load(form, "[Name],[Email]\r\nAl,al@x.com,kept\r\nJos\xE9,jo@x.com\r\nNo address,\r\n"
               "Bo,bo@x.com\r\n");
    MailingListModel &model = *form.model();
    // Row 4 is the blank row after four records; filling it adds Cy as a fifth.
    form.StartEditing(4);
    QVERIFY(setCell(model, 4, 1, QStringLiteral("Cy")));
    QVERIFY(setCell(model, 4, 2, QStringLiteral("cy@x.com")));
    QVERIFY(setCell(model, 3, 1, QStringLiteral("Bob")));
    form.setName(QStringLiteral("Renamed"));
    QVERIFY(form.isChanged());

    // Save drops the row with no address, keeps Al's extra field, writes é as UTF-8, renames the
    // list in the catalog, and calls the refresh callback once with the list's node and key.
    QVERIFY(form.Save());
    QVERIFY(!form.isChanged());
    QCOMPARE(TestDataFolder::readFile(path),
             QByteArray("[Name],[Email]\r\nAl,al@x.com,kept\r\nJos\xC3\xA9,jo@x.com\r\n"
                        "Bob,bo@x.com\r\nCy,cy@x.com\r\n"));
    QCOMPARE(stored.catalog->GetMailingList(stored.list->id)->Name, QStringLiteral("Renamed"));
    QCOMPARE(refreshed,
             (QList<QStringList>{
                 {"mailingList", "Mailinglist_ID=" + QString::number(stored.list->id)}}));
}

void TestMailingListEditor::openerUsesTheListsAndRefreshItIsGiven()
{
    const QString path =
        m_folder->writeFile(QStringLiteral("MailingList/list.txt"), "[Email]\r\nal@x.com\r\n");
    CatalogWithList stored(path);
    QVERIFY(stored.list);
    // The caller's collection, not the catalog's: the opener reads nothing again.
    auto given = clsMailingListPtr::create();
    given->Name = QStringLiteral("Given by the main window");
    QList<QStringList> refreshed;
    // ShowModeless opens a top-level window with no parent that deletes itself on close. The test
    // then finds it among the application's top-level widgets.
    frmMailingList::ShowModeless(stored.catalog, stored.list, {given},
                                 [&](const QString &node, const QString &key) {
                                     refreshed << QStringList{node, key};
                                 });
    QPointer<frmMailingList> editor;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<frmMailingList *>(window))
            editor = found;
    }
    QVERIFY(editor);
    // Deletes the window at the end of the test even when a check fails. QPointer turns null if
    // the window was already deleted, so the guard then deletes nothing.
    const auto closeEditor = qScopeGuard([&editor] { delete editor.data(); });
    QVERIFY(!editor->parentWidget());
    QVERIFY(editor->testAttribute(Qt::WA_DeleteOnClose));
    // The load runs while the event loop turns, so the test polls until it ends, for up to 60
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->form()->isLoading(), 60000);
    QCOMPARE(editor->form()->colMailingList()->size(), 1);
    QCOMPARE(editor->form()->colMailingList()->first()->Name, given->Name);

    editor->form()->setName(QStringLiteral("Renamed"));
    QVERIFY(editor->form()->Save());
    QCOMPARE(refreshed,
             (QList<QStringList>{
                 {"mailingList", "Mailinglist_ID=" + QString::number(stored.list->id)}}));
}

void TestMailingListEditor::savesAListWithoutHeaderUnderTheFieldNames()
{
    MailingListForm form;
    // The saved file gains a header line made of the generated names [Field1] and [Field2].
    const QString path = load(form, "al@x.com,Al\r\nbo@x.com\r\n");
    QVERIFY(form.SaveMailingList());
    QCOMPARE(TestDataFolder::readFile(path),
             QByteArray("[Field1],[Field2]\r\nal@x.com,Al\r\nbo@x.com\r\n"));
}

void TestMailingListEditor::keepsTheOldFileWhenASaveFails()
{
    // 2000 records, so half the file's size falls well short of what the save has to write.
    QByteArray bytes("[Email],[Name]\r\n");
    for (int i = 0; i < 2000; ++i)
        bytes += "someone" + QByteArray::number(i) + "@example.com,Someone\r\n";
    const QString path = m_folder->path(QStringLiteral("MailingList/list.txt"));
    CatalogWithList stored(path);
    MailingListForm form;
    form.setCatalog(stored.catalog);
    form.setMailingList(stored.list);
    load(form, bytes);
    QVERIFY(setCell(*form.model(), 0, 2, QStringLiteral("Changed")));
    form.setChanged();
    form.setName(QStringLiteral("Renamed"));

    {
        // FileSizeLimit is in scope only for this block, so the save fails partway and the later
        // file reads are unaffected.
        FileSizeLimit limit(bytes.size() / 2);
        QVERIFY(!form.Save());
    }
    // A failed save leaves the file's bytes, the catalog's name and the list's own Name as they
    // were. It also keeps the changed mark and shows an error starting with "Error: ".
    QCOMPARE(TestDataFolder::readFile(path), bytes);
    QCOMPARE(stored.catalog->GetMailingList(stored.list->id)->Name, QStringLiteral("Customers"));
    QCOMPARE(stored.list->Name, QStringLiteral("Customers"));
    QVERIFY(form.isChanged());
    QVERIFY(m_dialogs->lastMessageText().startsWith(QStringLiteral("Error: ")));

    // Closing asks again; a save that fails again keeps the window open.
    m_dialogs->clear();
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    {
        FileSizeLimit limit(bytes.size() / 2);
        QVERIFY(!form.CloseEditor());
    }
    // The first message is the save question. The file is still unchanged, and no other file is
    // left beside it.
    QCOMPARE(m_dialogs->messages().first().text,
             QStringLiteral("Do you want to save changes to this Mailing List ?"));
    QCOMPARE(TestDataFolder::readFile(path), bytes);
    const QDir folder(QFileInfo(path).path());
    QCOMPARE(folder.entryList(QDir::Files), QStringList{QStringLiteral("list.txt")});
}

void TestMailingListEditor::closingWithoutSavingWritesNothing()
{
    MailingListForm form;
    const QByteArray bytes("[Email]\r\na@x\r\n");
    const QString path = load(form, bytes);
    QVERIFY(setCell(*form.model(), 0, 1, QStringLiteral("b@x")));
    form.setChanged();
    // Answering No closes without writing, and Unload afterwards leaves the global changed flag at
    // -1.
    m_dialogs->setNextAnswer(QMessageBox::No);
    QVERIFY(form.CloseEditor());
    QCOMPARE(TestDataFolder::readFile(path), bytes);
    form.Unload();
    QCOMPARE(Globals::g_bMailingListChanged, qint16(-1));
}

void TestMailingListEditor::savesUnderANewName()
{
    const QString path = m_folder->path(QStringLiteral("MailingList/list.txt"));
    CatalogWithList stored(path);
    MailingListForm form;
    form.setCatalog(stored.catalog);
    form.setMailingList(stored.list);
    load(form, "[Email]\r\na@x\r\n");
    const qint32 oldId = stored.list->id;

    // The chosen name has no extension, and the saved file gets .txt added.
    const QString copy = m_folder->path(QStringLiteral("copy"));
    m_dialogs->setNextFileName(copy);
    form.SaveAs();
    QCOMPARE(m_dialogs->fileDialogs().first().caption, QStringLiteral("Save mailing list as ..."));
    QCOMPARE(TestDataFolder::readFile(copy + QStringLiteral(".txt")),
             QByteArray("[Email]\r\na@x\r\n"));
    // SaveAs adds a catalog entry with a new id pointing at the copy, while the old entry keeps
    // the old path. The form then works on and shows the new list.
    QVERIFY(form.MailingList()->id != oldId);
    QCOMPARE(stored.catalog->GetMailingList(form.MailingList()->id)->FileLocation,
             copy + QStringLiteral(".txt"));
    QCOMPARE(stored.catalog->GetMailingList(oldId)->FileLocation, path);
    QCOMPARE(form.texts().fileLocation, copy + QStringLiteral(".txt"));
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Mailing list save to ") + copy + QStringLiteral(".txt successfully."));
}

void TestMailingListEditor::savesUnchangedLinesAsTheFileHoldsThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("editedRow"); // -1 for none
    QTest::addColumn<QByteArray>("saved");

    // Each row gives the file, the record to overwrite with the edited line, and the exact bytes
    // expected after saving.
    const QByteArray header = "[Name],[Email],[City]\r\n";
    const QByteArray edited = "Edited,edited@x.com,Here\r\n";
    QTest::newRow("first row edited")
        << header + records(1, 20000) << 0 << header + edited + records(2, 19999);
    QTest::newRow("last row edited")
        << header + records(1, 20000) << 19999 << header + records(1, 19999) + edited;
    // A lone CR also ends a record, and the save writes it back with CR LF.
    QTest::newRow("first record ends in a lone CR")
        << header + "First,first@x.com\r" + records(1) << -1
        << header + "First,first@x.com\r\n" + records(1);
    // The unterminated last line gets a CR LF on save.
    QTest::newRow("last line without a line end") << header + records(1) + "Last,last@x.com" << -1
                                                  << header + records(1) + "Last,last@x.com\r\n";
    // The byte-order mark is not written back.
    QTest::newRow("byte-order mark")
        << "\xEF\xBB\xBF" + header + records(1) << -1 << header + records(1);
    // The padded line comes back trimmed, and the empty line and "No address" are dropped. Row
    // 10003 is the last line of records(20001, 3), which follows 10000 records and the padded line
    // at 10000.
    QTest::newRow("trimmed, skipped and re-encoded lines between runs")
        << header + records(1) + "  Padded,padded@x.com  \r\n" + records(20001, 3) + "\r\n"
               + "No address\r\n" + "Jos\xE9,jose@x.com\r\n" + records(30001)
        << 10003 // the last of a short run between lines not kept as stored
        // A line written from its fields has every column.
        << header + records(1) + "Padded,padded@x.com\r\n" + records(20001, 2) + edited
               + "Jos\xC3\xA9,jose@x.com,\r\n" + records(30001);
}

void TestMailingListEditor::savesUnchangedLinesAsTheFileHoldsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(int, editedRow);
    QFETCH(QByteArray, saved);
    // A list file written long enough ago that a later change would show.
    FakeClock clock(QDateTime::currentDateTime().addSecs(60));
    MailingListForm form;
    const QString path = load(form, file);
    MailingListModel &model = *form.model();
    // Loading must leave the rows marked as matching their source file, the condition every case
    // here is about.
    QVERIFY(model.rows().unchangedSourceFile());
    if (editedRow >= 0) {
        // Overwrites all three data columns of the chosen row with the edited line's values.
        for (const auto &[column, text] :
             {std::pair{1, "Edited"}, {2, "edited@x.com"}, {3, "Here"}})
            QVERIFY(setCell(model, editedRow, column, QString::fromLatin1(text)));
    }

    QVERIFY(form.SaveMailingList());
    QCOMPARE(TestDataFolder::readFile(path), saved);
    // Only list.txt remains, so the save left no temporary or backup file beside it.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("list.txt")});
    // The old file, replaced, is let go.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!holdsADeletedFile(QStringLiteral("list.txt")));
    // A second save, with nothing left to copy from, writes the same.
    QVERIFY(form.SaveMailingList());
    QCOMPARE(TestDataFolder::readFile(path), saved);
}

void TestMailingListEditor::savesFromMemoryWhenTheFileChangedSinceLoading_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a record appended") << "append";
    QTest::newRow("rewritten in place, same length") << "rewrite";
    QTest::newRow("replaced by another file") << "replace";
}

void TestMailingListEditor::savesFromMemoryWhenTheFileChangedSinceLoading()
{
    QFETCH(QString, change);
    const QByteArray header = "[Name],[Email],[City]\r\n";
    FakeClock clock(QDateTime::currentDateTime().addSecs(60));
    MailingListForm form;
    const QString path = load(form, header + records(1, 20000));
    // Taken after loading; the rewrite case keeps writing until this time moves.
    const qint64 changedBefore = changeTimeNs(path);
    QVERIFY(form.model()->rows().unchangedSourceFile());
    QVERIFY(setCell(*form.model(), 0, 1, QStringLiteral("Edited")));

    if (change == QLatin1String("append")) {
        // Adds a record after loading, so the file's size no longer matches.
        QVERIFY(MailingListFile::AppendRecordLine(path, QStringLiteral("New,new@x.com"), nullptr));
    } else if (change == QLatin1String("rewrite")) {
        // Until the file system's clock has moved on, so the change shows.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Writes four bytes 100000 bytes past the header, inside the records, keeping the length.
        // It tries up to 5000 times, with 1 ms sleeps, until the change time differs from the one
        // after loading.
        for (int tries = 0; changeTimeNs(path) == changedBefore && tries < 5000; ++tries) {
            QVERIFY(file.seek(header.size() + 100000));
            QCOMPARE(file.write("XXXX"), qint64(4));
            QVERIFY(file.flush());
            if (changeTimeNs(path) == changedBefore)
                QTest::qSleep(1);
        }
        QVERIFY(changeTimeNs(path) != changedBefore);
    } else {
        // rename puts another file at the same path, replacing the loaded one.
        const QString other =
            m_folder->writeFile(QStringLiteral("other.txt"), header + records(7, 20000));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData())
                == 0);
    }

    QVERIFY(form.SaveMailingList());
    // In every case the save writes the loaded records with the edit, not the changed file. The
    // result has no appended line, no XXXX and none of records(7, 20000).
    QCOMPARE(TestDataFolder::readFile(path),
             header + "Edited,person1@example.com,City 1\r\n" + records(2, 19999));
}

void TestMailingListEditor::keepsTheOldFileWhenACopyIsCutShort()
{
    const QByteArray bytes = "[Name],[Email],[City]\r\n" + records(1, 20000);
    FakeClock clock(QDateTime::currentDateTime().addSecs(60));
    MailingListForm form;
    const QString path = load(form, bytes);
    QVERIFY(form.model()->rows().unchangedSourceFile());
    QVERIFY(setCell(*form.model(), 0, 1, QStringLiteral("Edited")));
    {
        // The disk fills in the middle of the copied lines.
        FileSizeLimit limit(bytes.size() / 2);
        QVERIFY(!form.SaveMailingList());
    }
    // The cut-short copy shows an error, leaves the old bytes, and leaves no other file beside it.
    QVERIFY(m_dialogs->lastMessageText().startsWith(QStringLiteral("Error: ")));
    QCOMPARE(TestDataFolder::readFile(path), bytes);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("list.txt")});
    // The old file is still the one to copy from.
    QVERIFY(form.SaveMailingList());
    // Without the limit, the second save writes the edited first line and the remaining 19999
    // records.
    QCOMPARE(TestDataFolder::readFile(path),
             "[Name],[Email],[City]\r\nEdited,person1@example.com,City 1\r\n" + records(2, 19999));
}

void TestMailingListEditor::keepsALineTooLongToStoreAsItsFields()
{
    // A line longer than the row store keeps as bytes (16 MB).
    const QByteArray longLine = "long@x.com," + QByteArray(17 * 1024 * 1024, 'x') + ",\xE9";
    MailingListRows rows;
    // reset sets the column names; each appendStored takes one line's bytes as a file would hold
    // them.
    rows.reset({QStringLiteral("[Email]"), QStringLiteral("[Note]")});
    rows.appendStored("a@x.com,A");
    rows.appendStored(longLine);
    rows.appendStored("b@x.com,B");
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.cell(1, 0), QStringLiteral("long@x.com"));
    // The long row still yields three fields, one more than the two columns, and the next row
    // reads normally.
    QCOMPARE(rows.fields(1).size(), 3);
    QCOMPARE(rows.cell(2, 1), QStringLiteral("B"));

    const QString path = m_folder->path(QStringLiteral("long.txt"));
    QString error;
    // Write gets NaturalOrder(2) for the two columns and reports any failure through error, which
    // QVERIFY2 prints. The long line's last field comes back in UTF-8.
    QVERIFY2(MailingListEditing::Write(rows, MailingListEditing::NaturalOrder(2), path, &error),
             qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(path), "[Email],[Note]\r\na@x.com,A\r\nlong@x.com,"
                                                 + QByteArray(17 * 1024 * 1024, 'x')
                                                 + ",\xC3\xA9\r\nb@x.com,B\r\n");
}

// QTEST_MAIN creates the application object the widget tests need and runs each test slot. The moc
// include supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestMailingListEditor)
#include "tst_mailinglisteditor.moc"
