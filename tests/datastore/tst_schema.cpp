#include "ApplicationDatabase.h"
#include "CatalogConnectionString.h"
#include "DatabaseSchema.h"
#include "FileSizeLimit.h"
#include "tst_catalog_support.h"

#include <QDir>
#include <QtTest>

namespace {

// Every tblMail column in the order a created or upgraded table must list them. Tests slice it by
// position: the first ten entries are the previous layout, and entries 10 to 16 (smPriority to
// smAutoSubmitted) are the seven an upgrade adds.
const QStringList MailColumns = {QStringLiteral("smID"),
                                 QStringLiteral("smType"),
                                 QStringLiteral("smMailto"),
                                 QStringLiteral("smSubject"),
                                 QStringLiteral("smSent"),
                                 QStringLiteral("smaccount"),
                                 QStringLiteral("smattach"),
                                 QStringLiteral("smNumberEmailSent"),
                                 QStringLiteral("smEmailToSend"),
                                 QStringLiteral("smStatus"),
                                 QStringLiteral("smPriority"),
                                 QStringLiteral("smRequestRead"),
                                 QStringLiteral("smFilter"),
                                 QStringLiteral("smBCC"),
                                 QStringLiteral("smBCCDisplayAddr"),
                                 QStringLiteral("smTrackingEmail"),
                                 QStringLiteral("smAutoSubmitted")};

// SQLite's schema_version counter changes with every schema change. An equal value before and
// after a reopen therefore shows that no ALTER statement ran in between.
qint64 schemaVersion(FrameCatalog &catalog)
{
    return catalog.Query(QStringLiteral("PRAGMA schema_version"))->record(0).value(0).toLongLong();
}

// Opens the database at path as the application catalog, which upgrades it.
void openAsApplication(FrameCatalog &catalog, const QString &path)
{
    // Set before OpenCatalog so that the open treats this file as the application catalog.
    catalog.setApplicationCatalog(true);
    catalog.OpenCatalog(CatalogConnectionString::forFile(path));
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies rows to the slot of the same
// name, which QtTest runs once per row.
class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesFolderAndDatabase();
    void existingFolderIsLeftAlone();
    void failedFirstStartIsFinishedNextTime();
    void folderWithoutDatabase_data();
    void folderWithoutDatabase();
    void upgradesPreviousLayout();
    void upgradeAddsOnlyMissingColumns_data();
    void upgradeAddsOnlyMissingColumns();
    void upgradeKeepsStoredPriorities();
    void failedUpgradeIsReportedAndCatalogStaysOpen_data();
    void failedUpgradeIsReportedAndCatalogStaysOpen();
};

// With the program folder gone, a first start must report that it created the database. Only the
// database file may be left in the folder, and the tables and their columns must come out in a
// fixed order. Afterwards, a second first start must report false, and Create must refuse the
// existing path.
void TestSchema::firstStartCreatesFolderAndDatabase()
{
    TestDataFolder folder;
    // Removing the folder is what makes this a first start; with the folder present,
    // CreateOnFirstStart creates nothing, as existingFolderIsLeftAlone checks.
    QVERIFY(QDir(folder.programFolder()).removeRecursively());

    // The result holds either an error or a bool telling whether a database was made; QVERIFY2
    // prints the error's description if the call failed.
    const auto created = ApplicationDatabase::CreateOnFirstStart();
    QVERIFY2(created, qPrintable(created.error().description));
    QVERIFY(*created);
    const QString path = folder.path(QStringLiteral("Vevivade.db"));
    QCOMPARE(ApplicationDatabase::Path(), path);
    QVERIFY(QFileInfo(path).isFile());
    // Nothing is left of the building: only the database is there.
    QCOMPARE(QDir(folder.programFolder()).entryList(QDir::Files),
             QStringList{QStringLiteral("Vevivade.db")});

    FrameCatalog catalog;
    openAsApplication(catalog, path);
    // Only the success line is logged on opening, so the upgrade that runs on open found nothing
    // to report on a freshly created database.
    QCOMPARE(errorLog(folder), QStringLiteral("Connected to database successfull.\r\n"));
    const QList<QPair<QString, QStringList>> tables = {
        {QStringLiteral("tblMail"), MailColumns},
        {QStringLiteral("tblMessage"),
         {QStringLiteral("smID"), QStringLiteral("msgType"), QStringLiteral("msgMessageHTML"),
          QStringLiteral("msgMessageText")}},
        {QStringLiteral("tblMailRule"), {QStringLiteral("smID"), QStringLiteral("rlID")}},
        {QStringLiteral("tblRule"),
         {QStringLiteral("rlID"), QStringLiteral("rlName"), QStringLiteral("rlCondition"),
          QStringLiteral("rlAction"), QStringLiteral("rlType")}},
        {QStringLiteral("tblAccountRule"), {QStringLiteral("acID"), QStringLiteral("rlID")}},
        {QStringLiteral("tblAccount"),
         {QStringLiteral("acID"),
          QStringLiteral("acType"),
          QStringLiteral("acName"),
          QStringLiteral("acUserName"),
          QStringLiteral("acUserOrganization"),
          QStringLiteral("acUserEmail"),
          QStringLiteral("acReplyEmail"),
          QStringLiteral("acPOPserver"),
          QStringLiteral("acPOPPort"),
          QStringLiteral("acPOPUserName"),
          QStringLiteral("acPOPPassword"),
          QStringLiteral("acSMTPServer"),
          QStringLiteral("acSMTPPort"),
          QStringLiteral("acAuthenticate"),
          QStringLiteral("acAuthUsername"),
          QStringLiteral("acAuthPassword"),
          QStringLiteral("acTimeOut"),
          QStringLiteral("acSubscribeList"),
          QStringLiteral("acCheckTime"),
          QStringLiteral("acLastCheck"),
          QStringLiteral("acMsgPerTime"),
          QStringLiteral("acIdleTime"),
          QStringLiteral("acSendGroup"),
          QStringLiteral("acExtraString1"),
          QStringLiteral("acExtraString2"),
          QStringLiteral("acExtraInteger1"),
          QStringLiteral("acExtraInteger2")}},
        {QStringLiteral("tblMailingList"),
         {QStringLiteral("mlID"), QStringLiteral("mlName"), QStringLiteral("mlDescription"),
          QStringLiteral("mlFileLocation")}},
        {QStringLiteral("tblTemplate"),
         {QStringLiteral("tpID"), QStringLiteral("tpName"), QStringLiteral("tpDescription"),
          QStringLiteral("tpFileLocation")}},
    };
    // columnNames is compared as an ordered list, so a table whose columns were declared in
    // another order fails here as well.
    for (const auto &[table, columns] : tables)
        QCOMPARE(columnNames(catalog, table), columns);
    // The table list must match exactly and in order, so any extra table or a changed creation
    // order fails.
    QCOMPARE(*catalog.TableNames(CatalogTableKind::Table),
             (QStringList{QStringLiteral("tblMail"), QStringLiteral("tblMessage"),
                          QStringLiteral("tblMailRule"), QStringLiteral("tblRule"),
                          QStringLiteral("tblAccountRule"), QStringLiteral("tblAccount"),
                          QStringLiteral("tblMailingList"), QStringLiteral("tblTemplate")}));

    // A campaign given by position lands in the columns of the table order;
    // a new row's priority is normal and its flags No.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMail (smID) VALUES (1)")));
    // Only smID was given in the insert, so every other column of this single row shows the
    // table's default.
    const CatalogRecord fresh = catalog.Read(QStringLiteral("SELECT * FROM tblMail"))->record(0);
    // 2 is the default priority; the flag columns default to 0.
    QCOMPARE(fresh.number(QStringLiteral("smPriority")), 2);
    QCOMPARE(fresh.number(QStringLiteral("smTrackingEmail")), 0);
    QCOMPARE(fresh.number(QStringLiteral("smBCC")), 0);

    // The folder now exists, so a repeat first start succeeds but creates nothing, giving false
    // inside a good result.
    QVERIFY(!*ApplicationDatabase::CreateOnFirstStart());
    QVERIFY(!ApplicationDatabase::Create(path)); // never replaces a database
}

// TestDataFolder leaves the program folder in place, and that alone makes CreateOnFirstStart a
// successful no-op: it returns false and no database file appears.
void TestSchema::existingFolderIsLeftAlone()
{
    TestDataFolder folder;
    const auto created = ApplicationDatabase::CreateOnFirstStart();
    QVERIFY(created);
    QVERIFY(!*created);
    QVERIFY(!QFile::exists(ApplicationDatabase::Path()));
}

// A first start that fails part-way must leave no database behind. The next start must then finish
// the job and keep the log written in between.
void TestSchema::failedFirstStartIsFinishedNextTime()
{
    TestDataFolder folder;
    QVERIFY(QDir(folder.programFolder()).removeRecursively());
    {
        // The FileSizeLimit of 0 lives only inside this block, and CreateOnFirstStart must fail
        // while it does. The retry below runs after the limit is destroyed.
        FileSizeLimit fullDisk(0);
        QVERIFY(!ApplicationDatabase::CreateOnFirstStart());
    }
    QVERIFY(!QFile::exists(ApplicationDatabase::Path()));
    // Error.log alone does not mark an unfinished start (see the "error log alone" row). The
    // retry's true result therefore rests on what the failed call left behind. The final listing
    // shows that only the log survives beside the database.
    folder.writeFile(QStringLiteral("Error.log"), "the failure of that start\r\n");

    const auto created = ApplicationDatabase::CreateOnFirstStart();
    QVERIFY2(created, qPrintable(created.error().description));
    QVERIFY(*created);
    QCOMPARE(QDir(folder.programFolder()).entryList(QDir::Files),
             (QStringList{QStringLiteral("Error.log"), QStringLiteral("Vevivade.db")}));
}

// What a folder without its database holds, and whether that shows a first
// start that did not finish.
void TestSchema::folderWithoutDatabase_data()
{
    // Each row gives the files written into an existing folder that has no database, and whether
    // first start should treat them as an unfinished start and create the database.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("created");
    // A temporary database and its journal are cleared away, and the real database is created.
    QTest::newRow("start ended while building")
        << QStringList{"Vevivade.a1B2c3.tmp", "Vevivade.a1B2c3.tmp-journal"} << true;
    QTest::newRow("start failed, error logged")
        << QStringList{"FirstStart.unfinished", "Error.log"} << true;
    // A log with no marker and no temporary file is not enough, so nothing is created.
    QTest::newRow("error log alone") << QStringList{"Error.log"} << false;
    // A marker next to a file of any other kind does not count, so nothing is created and both
    // files stay.
    QTest::newRow("marker beside a list file")
        << QStringList{"FirstStart.unfinished", "customers.txt"} << false;
    // Likewise, a temporary database next to a file under Logs does not count.
    QTest::newRow("half-built database beside the logs")
        << QStringList{"Vevivade.a1B2c3.tmp", "Logs/Mail.log"} << false;
}

// Writes each listed entry, runs first start, and then checks one of two outcomes: a folder
// holding the database (plus any log), or every entry left untouched.
void TestSchema::folderWithoutDatabase()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, created);
    TestDataFolder folder;
    for (const QString &entry : entries)
        folder.writeFile(entry, "x");

    const auto result = ApplicationDatabase::CreateOnFirstStart();
    QVERIFY2(result, qPrintable(result.error().description));
    QCOMPARE(*result, created);
    QCOMPARE(QFileInfo(ApplicationDatabase::Path()).isFile(), created);
    if (created) {
        // Nothing of the unfinished start is left but its log.
        QStringList left = QDir(folder.programFolder()).entryList(QDir::Files);
        // removeOne drops the log only when present, so rows with and without Error.log both
        // reduce to the database alone.
        left.removeOne(QStringLiteral("Error.log"));
        QCOMPARE(left, QStringList{QStringLiteral("Vevivade.db")});
    } else {
        // Nothing was created, so every written entry must still exist; QVERIFY2 names any entry
        // that vanished.
        for (const QString &entry : entries)
            QVERIFY2(QFile::exists(folder.path(entry)), qPrintable(entry));
    }
}

// A file in the previous layout holds two rows, one of them with a NULL status. After opening it
// as the application catalog, the table must have all MailColumns in order, and the old rows must
// keep their data while taking the new columns' defaults.
void TestSchema::upgradesPreviousLayout()
{
    TestDataFolder folder;
    const QString path = ApplicationDatabase::Path();
    QVERIFY(makeSqliteFile(path, {previousMailTable(),
                                  QStringLiteral("INSERT INTO tblMail (smID, smSubject, smStatus) "
                                                 "VALUES (1, 'first', 2), (2, 'second', NULL)")}));

    FrameCatalog catalog;
    openAsApplication(catalog, path);
    QCOMPARE(errorLog(folder), QStringLiteral("Connected to database successfull.\r\n"));
    QCOMPARE(columnNames(catalog, QStringLiteral("tblMail")), MailColumns);
    const auto rows = catalog.Read(QStringLiteral("SELECT * FROM tblMail ORDER BY smID"));
    QCOMPARE(rows->recordCount(), qsizetype(2));
    // Rows that existed before the upgrade read the same values a new row gets in
    // firstStartCreatesFolderAndDatabase: priority 2 and the flags off. smFilter and
    // smAutoSubmitted stay NULL.
    for (const CatalogRecord row : *rows) {
        QCOMPARE(row.number(QStringLiteral("smPriority")), 2);
        QVERIFY(!row.flag(QStringLiteral("smTrackingEmail")));
        QVERIFY(!row.flag(QStringLiteral("smRequestRead")));
        QVERIFY(!row.flag(QStringLiteral("smBCC")));
        QVERIFY(row.isNull(QStringLiteral("smFilter")));
        QVERIFY(row.isNull(QStringLiteral("smAutoSubmitted")));
    }
    // ORDER BY smID makes record(1) the row with smID 2, whose subject shows the old data
    // survived.
    QCOMPARE(rows->record(1).text(QStringLiteral("smSubject")), QStringLiteral("second"));

    // An upgraded database counts as current: opening it again alters nothing.
    const qint64 version = schemaVersion(catalog);
    // OpenCatalog() without a connection string reopens the current file; an unchanged
    // schema_version shows that the second pass altered nothing.
    catalog.OpenCatalog();
    QCOMPARE(schemaVersion(catalog), version);
}

// Each row gives the columns tblMail already has and the columns the upgrade must add, in the
// order the ALTER statements must come.
void TestSchema::upgradeAddsOnlyMissingColumns_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("added");
    const QStringList previous = MailColumns.mid(0, 10);
    QTest::newRow("previous layout") << previous << MailColumns.mid(10);
    QTest::newRow("current layout") << MailColumns << QStringList();
    QTest::newRow("only tracking and Auto-Submitted missing")
        << MailColumns.mid(0, 15)
        << QStringList{QStringLiteral("smTrackingEmail"), QStringLiteral("smAutoSubmitted")};
    QTest::newRow("only Auto-Submitted missing")
        << MailColumns.mid(0, 16) << QStringList{QStringLiteral("smAutoSubmitted")};
    // SMPRIORITY and smbcc already exist under another case, so smPriority and smBCC get no
    // statement. The other five new columns are added in MailColumns order.
    QTest::newRow("names compared without case")
        << previous + QStringList{QStringLiteral("SMPRIORITY"), QStringLiteral("smbcc")}
        << QStringList{QStringLiteral("smRequestRead"), QStringLiteral("smFilter"),
                       QStringLiteral("smBCCDisplayAddr"), QStringLiteral("smTrackingEmail"),
                       QStringLiteral("smAutoSubmitted")};
}

// First checks the generated statements on their own, then applies them by opening a real table
// with that layout.
void TestSchema::upgradeAddsOnlyMissingColumns()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, added);

    const QStringList statements = DatabaseSchema::MailUpgradeStatements(existing);
    QCOMPARE(statements.size(), added.size());
    // Each statement must start with the exact ADD COLUMN prefix, the name and a space, in the
    // same order as added.
    for (qsizetype i = 0; i < added.size(); ++i)
        QVERIFY2(statements.at(i).startsWith(QStringLiteral("ALTER TABLE tblMail ADD COLUMN ")
                                             + added.at(i) + QLatin1Char(' ')),
                 qPrintable(statements.at(i)));

    // On a real table of that layout the upgrade gives all seventeen columns.
    TestDataFolder folder;
    const QString path = ApplicationDatabase::Path();
    QStringList definitions;
    // Every existing column is declared INTEGER; columnNames compares names only, so the type does
    // not affect the result.
    for (const QString &column : existing)
        definitions << column + QStringLiteral(" INTEGER");
    QVERIFY(makeSqliteFile(path, {QStringLiteral("CREATE TABLE tblMail (") + definitions.join(u',')
                                  + QLatin1Char(')')}));
    FrameCatalog catalog;
    openAsApplication(catalog, path);
    // The result is the existing columns as stored, including the differently cased names,
    // followed by the added ones.
    QCOMPARE(columnNames(catalog, QStringLiteral("tblMail")), existing + added);
}

void TestSchema::upgradeKeepsStoredPriorities()
{
    // Adding smTrackingEmail alone must not reset the priorities already
    // chosen for the campaigns.
    TestDataFolder folder;
    const QString path = ApplicationDatabase::Path();
    QStringList definitions;
    // The first fifteen columns run up to smBCCDisplayAddr, so only smTrackingEmail and
    // smAutoSubmitted are missing. Priorities 1 and 3 differ from the default 2, so any reset
    // would show.
    for (const QString &column : MailColumns.mid(0, 15))
        definitions << column + QStringLiteral(" INTEGER");
    QVERIFY(makeSqliteFile(
        path, {QStringLiteral("CREATE TABLE tblMail (") + definitions.join(u',') + QLatin1Char(')'),
               QStringLiteral("INSERT INTO tblMail (smID, smPriority) VALUES "
                              "(1, 1), (2, 3)")}));

    FrameCatalog catalog;
    openAsApplication(catalog, path);
    const auto rows = catalog.Read(QStringLiteral("SELECT * FROM tblMail ORDER BY smID"));
    // 17 fields confirms that both missing columns were added.
    QCOMPARE(rows->fieldCount(), qsizetype(17));
    QCOMPARE(rows->record(0).number(QStringLiteral("smPriority")), 1);
    QCOMPARE(rows->record(1).number(QStringLiteral("smPriority")), 3);
    QVERIFY(!rows->record(0).flag(QStringLiteral("smTrackingEmail")));
}

// Two ways for the upgrade to fail: there is no tblMail at all, or tblMail is a view, which SQLite
// will not add a column to. Each row carries the error text the failure must report.
void TestSchema::failedUpgradeIsReportedAndCatalogStaysOpen_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("description");
    QTest::newRow("no tblMail") << QStringList{QStringLiteral("CREATE TABLE other (x INTEGER)")}
                                << QStringLiteral("no such table: tblMail");
    // The previous table is renamed to other so the view can select from it. Both rows thus create
    // a table named other, which the test body reads.
    QTest::newRow("tblMail cannot take columns")
        << QStringList{previousMailTable().replace(QStringLiteral("tblMail"),
                                                   QStringLiteral("other")),
                       QStringLiteral("CREATE VIEW tblMail AS SELECT * FROM other")}
        << QStringLiteral("Cannot add a column to a view");
}

// A failing upgrade during OpenCatalog must be logged while the catalog stays connected. Running
// UpdateDataBase by hand must then return the same error.
void TestSchema::failedUpgradeIsReportedAndCatalogStaysOpen()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, description);

    TestDataFolder folder;
    const QString path = ApplicationDatabase::Path();
    QVERIFY(makeSqliteFile(path, statements));
    FrameCatalog catalog;
    openAsApplication(catalog, path);

    QVERIFY(catalog.IsConnected());
    // A successful read of table other shows that queries still work after the failed upgrade.
    QVERIFY(catalog.Read(QStringLiteral("SELECT * FROM other")));

    // Run again by hand, the upgrade passes the same failure on.
    const auto again = catalog.UpdateDataBase();
    QVERIFY(!again);
    QCOMPARE(again.error().description, description);
    // The source text is the same in both rows.
    QCOMPARE(again.error().source, QStringLiteral("UpdateDataBase(): PRAGMA table_info(tblMail)"));
    // The log holds the success line, then the error number and description, then a Source line
    // naming OpenCatalog. A failure at open time is therefore logged under OpenCatalog rather than
    // under UpdateDataBase.
    QCOMPARE(errorLog(folder), QStringLiteral("Connected to database successfull.\r\nRaiseError: ")
                                   + QString::number(again.error().number)
                                   + QStringLiteral(" - description: ") + description
                                   + QStringLiteral("\r\nSource: OpenCatalog(): \r\n"));
}

// QTEST_GUILESS_MAIN creates only a core application, as these tests open no windows.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
