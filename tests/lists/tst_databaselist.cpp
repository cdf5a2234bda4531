// The list editor on a list kept in an outside table: the table read into
// the grid and written back over it in one transaction, through an SQLite
// data source (a quote, a null, a moved column, a refused cell rolling
// back) and a read-only Access file (the save fails, the file unchanged,
// its backup beside it).
#include "LogLines.h"
#include "MailingListForm.h"
#include "MailingListModel.h"
#include "MdbFixtures.h"
#include "ModelGrid.h"
#include "ScriptedDialogs.h"
#include "SqliteDataSource.h"
#include "TestDataFolder.h"
#include "globals.h"

#include <QtTest>

#include <memory>

// Each test opens a MailingListForm on a table, then checks the grid, the table's rows, and the
// message requests collected by ScriptedDialogs.
class TestDatabaseList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsAndSavesATable();
    void refusedCellsRollTheSaveBack_data();
    void refusedCellsRollTheSaveBack();
    void failedAccessSaveLeavesTheFile();
    void reportsATableThatCannotBeRead_data();
    void reportsATableThatCannotBeRead();

private:
    void open(MailingListForm &form, const QString &location);
    void setCell(MailingListForm &form, int row, int column, const QString &text);
    QStringList tableRows() const;

    std::unique_ptr<TestDataFolder> m_folder;
    // Collects the message requests the form makes; tests read them through messages() and
    // lastMessageText().
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The data source lives as long as the program (see SqliteDataSource).
    QTemporaryDir m_odbcFolder;
    std::unique_ptr<SqliteDataSource> m_source;
};

// The data source is made once for the whole run; init() only empties and refills it.
void TestDatabaseList::initTestCase()
{
    QVERIFY(m_odbcFolder.isValid());
    m_source =
        std::make_unique<SqliteDataSource>(m_odbcFolder.path(), QStringLiteral("vvtest_editor"));
}

void TestDatabaseList::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // People is rebuilt for each test. Row 1 needs a doubled quote in SQL for O'Brien and has a
    // null Score, and row 2 has a null Name. Visits is NOT NULL, which the emptied-cell case
    // relies on.
    m_source->clear();
    QVERIFY(m_source->exec({
        QStringLiteral("CREATE TABLE People (ID INTEGER PRIMARY KEY, Name TEXT, Email TEXT, "
                       "Visits INTEGER NOT NULL, Score REAL)"),
        QStringLiteral("INSERT INTO People VALUES (1, 'O''Brien', 'ob@x.test', 3, NULL)"),
        QStringLiteral("INSERT INTO People VALUES (2, NULL, 'nn@x.test', 5, 1.5)"),
    }));
    // Starting at -1 means the later checks for 0 show that loading reset the flag, whether the
    // load worked or failed.
    Globals::g_bMailingListBusy = -1;
}

void TestDatabaseList::cleanup()
{
    m_dialogs.reset();
    m_folder.reset();
}

// The list is attached, the form loaded, and only then the list opened; every test goes through
// this order.
void TestDatabaseList::open(MailingListForm &form, const QString &location)
{
    auto list = clsMailingListPtr::create();
    list->FileLocation = location;
    form.setMailingList(list);
    form.Form_Load();
    form.OpenList();
}

// StartEditing comes before setData and setChanged after it, so the form holds the cell as an edit
// still to be saved.
void TestDatabaseList::setCell(MailingListForm &form, int row, int column, const QString &text)
{
    MailingListModel &model = *form.model();
    form.StartEditing(row);
    QVERIFY(model.setData(model.index(row, column), text));
    form.setChanged();
}

// Rows in ID order, fields joined by '|' and nulls written as NULL, as the expected lists show.
QStringList TestDatabaseList::tableRows() const
{
    return m_source->rows(QStringLiteral("SELECT * FROM People ORDER BY ID"));
}

void TestDatabaseList::loadsAndSavesATable()
{
    MailingListForm form;
    open(form, m_source->location(QStringLiteral("People")));
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessageText()));
    // Column 0 of the grid is the row number, and the third row is the blank row for new records,
    // which the status count of 2 leaves out.
    QCOMPARE(modelGrid(*form.model()),
             QStringList({"#|ID|Name|Email|Visits|Score", "1|1|O'Brien|ob@x.test|3|",
                          "2|2||nn@x.test|5|1.5", "3|||||"}));
    QCOMPARE(form.statusText(), QStringLiteral("2 addresses"));
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
    QVERIFY(!form.isChanged());

    // The columns shown in another order keep their values; a record typed
    // into the blank row is added, and the new blank row is left out.
    form.ColumnsMoved({4, 3, 2, 1, 0});
    setCell(form, 2, 1, QStringLiteral("7"));
    setCell(form, 2, 3, QStringLiteral("new@x.test"));
    setCell(form, 2, 4, QStringLiteral("0"));
    setCell(form, 0, 2, QStringLiteral("O'Brien-Smith"));
    QVERIFY(form.Save());
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessageText()));
    QVERIFY(!form.isChanged());
    // The null number stays null, the null text comes back empty.
    QCOMPARE(tableRows(), QStringList({"1|O'Brien-Smith|ob@x.test|3|NULL", "2||nn@x.test|5|1.5",
                                       "7||new@x.test|0|NULL"}));
    // Not an Access file: no backup.
    QCOMPARE(QDir(m_folder->baseFolder()).entryList({"*bak*"}, QDir::Files), QStringList());
}

// Counting the '#' column as 0, column 4 is Visits and 5 is Score. The refused cell is in model
// row 1, which the message calls Row 2.
void TestDatabaseList::refusedCellsRollTheSaveBack_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // the message after its first line begins with

    QTest::newRow("an emptied number cell") << 4 << QString() << "Row 2: ";
    QTest::newRow("a word in a number column")
        << 4 << QStringLiteral("many") << "Row 2, column Visits: 'many' is not a whole number.";
    QTest::newRow("a word in a real column")
        << 5 << QStringLiteral("high") << "Row 2, column Score: 'high' is not a number.";
}

void TestDatabaseList::refusedCellsRollTheSaveBack()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, error);
    // The rows are read before the form opens, so the final comparison also covers the valid edit
    // to row 1: the whole save must roll back.
    const QStringList before = tableRows();
    MailingListForm form;
    open(form, m_source->location(QStringLiteral("People")));
    setCell(form, 0, 2, QStringLiteral("changed"));
    setCell(form, 1, column, text);
    QVERIFY(!form.Save());
    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest message = m_dialogs->messages().first();
    QCOMPARE(message.title, QStringLiteral("Load Datbase Mailing List"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    const QString prefix = QStringLiteral("Save Database mailing list error: \r\n");
    QVERIFY2(message.text.startsWith(prefix + error), qPrintable(message.text));
    // The error log holds exactly one line, made of the message text without its prefix.
    QCOMPARE(logLines(modUtility::LogFile::Error),
             QStringList{"SaveDatabaseList_Error: " + message.text.mid(prefix.size())});
    QCOMPARE(tableRows(), before);
    // The edits stay, still to be saved.
    QVERIFY(form.isChanged());
}

void TestDatabaseList::failedAccessSaveLeavesTheFile()
{
    VV_REQUIRE_MDB_FIXTURES();
    // The copy's bytes are read before the form touches it. After the failed save, both the file
    // and the backup beside it must hold exactly those bytes.
    const QString nwind = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), m_folder->baseFolder());
    const QByteArray bytes = TestDataFolder::readFile(nwind);
    MailingListForm form;
    open(form, QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:;TB:Shippers)").arg(nwind));
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->lastMessageText()));
    const QStringList shown = modelGrid(*form.model());
    QCOMPARE(shown.first(), QStringLiteral("#|ShipperID|CompanyName|Phone"));
    // Five grid lines: the header, three records and the blank row.
    QCOMPARE(shown.size(), 5);
    QVERIFY2(shown.at(1).startsWith(QStringLiteral("1|1|Speedy Express|")),
             qPrintable(shown.at(1)));

    setCell(form, 0, 2, QStringLiteral("Slow Express"));
    QVERIFY(!form.Save());
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        QStringLiteral("Save Database mailing list error: \r\n")));
    QCOMPARE(TestDataFolder::readFile(nwind), bytes);
    // The backup name is the file name with _bak before the extension, e.g. nwind.mdb gives
    // nwind_bak.mdb.
    const QString backup =
        QString(nwind).replace(QStringLiteral(".mdb"), QStringLiteral("_bak.mdb"));
    QCOMPARE(TestDataFolder::readFile(backup), bytes);
    QVERIFY(form.isChanged());
}

void TestDatabaseList::reportsATableThatCannotBeRead_data()
{
    // %1 is filled with the SQLite data source's name; an empty errorLine means nothing may be
    // logged.
    QTest::addColumn<QString>("location"); // %1 the data source
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message"); // begins with
    QTest::addColumn<QString>("errorLine");

    // Without TB and the other fields the string is refused under its own title, and nothing is
    // logged.
    QTest::newRow("no location") << QStringLiteral("SN:%1(DB:SQL Server6.5)")
                                 << "Open database mailing list"
                                 << "Invalid database connection string." << QString();
    QTest::newRow("no such table")
        << QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:Nobody)")
        << "Load Datbase Mailing List"
        << "Load mailing list error: \r\n"
        << "PopulateDatabaseList_Error: ";
    QTest::newRow("an unknown kind")
        << QStringLiteral("SN:%1(DB:Oracle;DN:;UN:;PW:;TB:People)") << "Load Datbase Mailing List"
        << "Load mailing list error: \r\nUnknown database kind: Oracle"
        << "PopulateDatabaseList_Error: Unknown database kind: Oracle";
}

void TestDatabaseList::reportsATableThatCannotBeRead()
{
    QFETCH(QString, location);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, errorLine);
    MailingListForm form;
    open(form, location.arg(m_source->dataSource()));
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, title);
    QVERIFY2(m_dialogs->lastMessageText().startsWith(message),
             qPrintable(m_dialogs->lastMessageText()));
    const QStringList errors = logLines(modUtility::LogFile::Error);
    if (errorLine.isEmpty())
        QVERIFY(errors.isEmpty());
    else
        QVERIFY(errors.size() == 1 && errors.first().startsWith(errorLine));
    // A failed load still resets the busy flag.
    QCOMPARE(Globals::g_bMailingListBusy, qint16(0));
    // A table that was not read whole is not saved over.
    if (!errorLine.isEmpty()) {
        form.setChanged();
        QVERIFY(!form.Save());
        QCOMPARE(m_source->rows(QStringLiteral("SELECT COUNT(*) FROM People")), QStringList{"2"});
    }
}

QTEST_MAIN(TestDatabaseList)
#include "tst_databaselist.moc"
