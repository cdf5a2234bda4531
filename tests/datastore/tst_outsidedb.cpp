/*
 * Checks that OutsideDatabase opens Access files, the ODBC data source vvtest_lists and SQL Server
 * locations through unixODBC, reads and writes through bound values, and refuses unusable kinds,
 * names and connection settings. The test binary defines SQLGetInfo and SQLGetData itself, so the
 * program's calls reach them first. Each one forwards to the next definition, found with
 * dlsym(RTLD_NEXT), unless the flag unreadableColumn or noIdentifierQuote tells it to fake a
 * failure or a blank quote character. Tests set those flags around a single call and clear them
 * before any check can return early. initTestCase builds two SQLite files and an odbc.ini, which
 * it exports through ODBCINI, so every data-source test depends on it running first.
 */
#include "MdbFixtures.h"
#include "OdbcConnection.h"
#include "OutsideDatabase.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sql.h>

#include <dlfcn.h>

namespace {

// The column whose values the driver cannot give, as a driver that cannot
// convert a value fails; 0 for none.
SQLUSMALLINT unreadableColumn = 0;

// Makes unixODBC answer as a driver without an identifier quote character,
// which reports a blank.
bool noIdentifierQuote = false;

} // namespace

// Stands between the program and unixODBC, which serves every other call.
extern "C" SQLRETURN SQL_API SQLGetInfo(SQLHDBC connection, SQLUSMALLINT type, SQLPOINTER value,
                                        SQLSMALLINT bufferLength, SQLSMALLINT *length)
{
    using GetInfo =
        SQLRETURN(SQL_API *)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT *);
    // A static local, so the lookup runs once, on the first call. RTLD_NEXT skips this definition
    // and finds the one unixODBC exports; calling SQLGetInfo by name here would recurse.
    static const auto unixOdbc = reinterpret_cast<GetInfo>(dlsym(RTLD_NEXT, "SQLGetInfo"));
    // Only the quote-character query is faked, and only while the flag is set.
    if (!noIdentifierQuote || type != SQL_IDENTIFIER_QUOTE_CHAR)
        return unixOdbc(connection, type, value, bufferLength, length);
    // The blank needs two bytes, one for the character and one for the terminating null, so a
    // smaller buffer is left untouched.
    if (value && bufferLength >= 2)
        qstrcpy(static_cast<char *>(value), " ");
    // The length excludes the terminator, so a one-character answer reports 1.
    if (length)
        *length = 1;
    return SQL_SUCCESS;
}

// Stands between the program and unixODBC, which serves every other call.
extern "C" SQLRETURN SQL_API SQLGetData(SQLHSTMT statement, SQLUSMALLINT column,
                                        SQLSMALLINT targetType, SQLPOINTER target,
                                        SQLLEN bufferLength, SQLLEN *indicator)
{
    using GetData =
        SQLRETURN(SQL_API *)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN *);
    // Looked up once, as in SQLGetInfo, for the same reason.
    static const auto unixOdbc = reinterpret_cast<GetData>(dlsym(RTLD_NEXT, "SQLGetData"));
    // While unreadableColumn is 0, no ordinary data column matches it, because ODBC numbers data
    // columns from 1.
    if (column == unreadableColumn)
        return SQL_ERROR;
    return unixOdbc(statement, column, targetType, target, bufferLength, indicator);
}

// Outside databases through unixODBC: Access files with the MDB Tools driver,
// an SQLite file through a data source of the SQLite ODBC driver standing in
// for any ODBC source, and FreeTDS for SQL Server.
class TestOutsideDb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before all other slots, and builds the files and the data source they share.
    void initTestCase();
    void readsAccessTablesAndViews();
    void readsAccessRowsForwardAndBack();
    void readsAccessDates();
    void failsOnMissingAccessFile();
    void readsDataSourceWithBoundValues();
    void writesThroughDataSourceWithBoundValues();
    void unreadableValueFailsTheQuery();
    void reopenedDatabaseRefusesOldStatements();
    void hostilePasswordStaysOnItsDataSource();
    void hostilePasswordStaysOnItsSqlServer();
    void refusesUnusableKinds_data();
    void refusesUnusableKinds();
    void withoutQuoteCharacterOnlyPlainNames_data();
    void withoutQuoteCharacterOnlyPlainNames();

private:
    // Writes the file through Qt's own SQLite driver rather than through ODBC, so the fixture does
    // not depend on the code under test.
    void makeSqliteFile(const QString &path, const QString &table);

    // Removed together with the test object; it holds the SQLite files, odbc.ini and the copied
    // Access fixtures.
    QTemporaryDir m_dir;
    // Stays empty when no fixtures folder is configured.
    QString m_nwind;
    // The file behind the data source vvtest_lists; tests that write to it restore it to its
    // single fixture row.
    QString m_listFile;
    // Holds only the table Other, so any table list that includes Other shows that a connection
    // reached the wrong file.
    QString m_otherFile;
};

void TestOutsideDb::makeSqliteFile(const QString &path, const QString &table)
{
    {
        // The connection is named after the path, so the two files get separate connections. The
        // inner block destroys db and query before removeDatabase, which Qt warns about while they
        // are still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), path);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE %1 (Email TEXT, \"First Name\" TEXT, "
                                          "Visits INTEGER, Joined TEXT)")
                               .arg(table)));
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(table)));
        query.addBindValue(QStringLiteral("ann@host.test"));
        query.addBindValue(QStringLiteral("Änne 日本"));
        // This value does not fit in 32 bits, so reading it back unchanged shows that 64-bit
        // integers survive the round trip.
        query.addBindValue(Q_INT64_C(9999000000000));
        query.addBindValue(QStringLiteral("2024-01-31"));
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(path);
}

void TestOutsideDb::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_listFile = m_dir.filePath(QStringLiteral("lists.db"));
    m_otherFile = m_dir.filePath(QStringLiteral("other.db"));
    makeSqliteFile(m_listFile, QStringLiteral("People"));
    makeSqliteFile(m_otherFile, QStringLiteral("Other"));
    // A data source of the SQLite ODBC driver; BigInt=1 keeps 64-bit integers whole.
    QFile ini(m_dir.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The section name becomes the data source name, and Database points the SQLite ODBC driver at
    // m_listFile.
    ini.write(QStringLiteral("[vvtest_lists]\nDriver=SQLite3\nDatabase=%1\nBigInt=1\n")
                  .arg(m_listFile)
                  .toUtf8());
    ini.close();
    // Must be set before any data source is opened; unixODBC reads user data sources from the file
    // this variable names.
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    // Only the copy is guarded here; the Access tests each check VV_REQUIRE_MDB_FIXTURES
    // themselves.
    if (!MdbFixtures::folder().isEmpty())
        m_nwind = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), m_dir.path());
}

void TestOutsideDb::readsAccessTablesAndViews()
{
    VV_REQUIRE_MDB_FIXTURES();
    OutsideDatabase outside;
    // The kind is given in lower case here and as Access elsewhere, so the kind name is matched
    // without regard to case.
    QVERIFY2(outside.open(QStringLiteral("access"), m_nwind, QString(), QString(), QString()),
             qPrintable(outside.errorText()));
    const QStringList tables = outside.database().tables(QSql::Tables);
    QCOMPARE(tables.size(), 9);
    for (const QString &name :
         {QStringLiteral("Order Details"), QStringLiteral("Umsätze"), QStringLiteral("Customers")})
        QVERIFY2(tables.contains(name), qPrintable(name));
    // System tables must stay out of the table list.
    QVERIFY(!tables.contains(QStringLiteral("MSysObjects")));
    const QStringList views = outside.database().tables(QSql::Views);
    QVERIFY(views.contains(QStringLiteral("Invoices")));
    // Orders is expected among the tables, not the views, so the two lists must be kept apart.
    QVERIFY(!views.contains(QStringLiteral("Orders")));

    QSqlQuery query(outside.database());
    query.setForwardOnly(true);
    const QSqlDriver *driver = outside.database().driver();
    // Every name goes through the driver's escapeIdentifier, so the blank-free ASCII names and the
    // non-ASCII Umsätze are quoted the same way.
    QVERIFY2(
        query.exec(
            QStringLiteral("SELECT %1, %2 FROM %3")
                .arg(driver->escapeIdentifier(QStringLiteral("OrderID"), QSqlDriver::FieldName),
                     driver->escapeIdentifier(QStringLiteral("ShipCity"), QSqlDriver::FieldName),
                     driver->escapeIdentifier(QStringLiteral("Umsätze"), QSqlDriver::TableName))),
        qPrintable(query.lastError().text()));
    // The record reports the bare field name, without the quoting used in the statement.
    QCOMPARE(query.record().fieldName(1), QStringLiteral("ShipCity"));
    int rows = 0;
    while (query.next())
        ++rows;
    QCOMPARE(rows, 830);
}

void TestOutsideDb::readsAccessRowsForwardAndBack()
{
    VV_REQUIRE_MDB_FIXTURES();
    OutsideDatabase outside;
    QVERIFY(outside.open(QStringLiteral("Access"), m_nwind, QString(), QString(), QString()));
    QSqlQuery query(outside.database());
    // Left scrollable on purpose, because last, first and seek below need to move backward.
    QVERIFY(query.exec(QStringLiteral("SELECT * FROM \"Order Details\"")));
    QCOMPARE(query.record().count(), 5);
    QVERIFY(query.last());
    // at() counts from zero, so the last row at 2154 means the table has 2155 rows.
    QCOMPARE(query.at(), 2154);
    const QVariant lastOrder = query.value(0);
    QVERIFY(query.first());
    QCOMPARE(query.value(0).toLongLong(), 10248);
    QVERIFY(query.seek(2154));
    QCOMPARE(query.value(0), lastOrder);
    // After seeking back to the last row, next must report the end instead of wrapping around.
    QVERIFY(!query.next());
}

void TestOutsideDb::readsAccessDates()
{
    VV_REQUIRE_MDB_FIXTURES();
    // Copies a second fixture into the temporary folder, next to nwind.mdb.
    const QString path = MdbFixtures::copyTo(QStringLiteral("DateTestDatabase.mdb"), m_dir.path());
    OutsideDatabase outside;
    QVERIFY(outside.open(QStringLiteral("Access"), path, QString(), QString(), QString()));
    QCOMPARE(outside.database().tables(QSql::Tables), QStringList{QStringLiteral("DateTest")});
    QSqlQuery query(outside.database());
    query.setForwardOnly(true);
    QVERIFY(query.exec(QStringLiteral("SELECT IDCol, DateTimeCol, ShortTextCol FROM DateTest")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toLongLong(), 1);
    // Only the date part is compared, so whatever time of day the driver supplies does not matter.
    QCOMPARE(query.value(1).toDateTime().date(), QDate(2021, 12, 2));
    QCOMPARE(query.value(2).toString(), QStringLiteral("Hello"));
}

void TestOutsideDb::failsOnMissingAccessFile()
{
    OutsideDatabase outside;
    // Needs no fixtures; the path names a file that was never created.
    QVERIFY(!outside.open(QStringLiteral("Access"), m_dir.filePath(QStringLiteral("none.mdb")),
                          QString(), QString(), QString()));
    QVERIFY(!outside.errorText().isEmpty());
    QVERIFY(!outside.isOpen());
}

void TestOutsideDb::readsDataSourceWithBoundValues()
{
    OutsideDatabase outside;
    // A location text: the kind after DB: is SQL Server6.5, which opens the name after SN: as a
    // data source, here vvtest_lists.
    QVERIFY2(outside.openLocation(
                 QStringLiteral("SN:vvtest_lists(DB:SQL Server6.5;DN:;UN:;PW:;TB:People)")),
             qPrintable(outside.errorText()));
    QCOMPARE(outside.database().tables(QSql::Tables), QStringList{QStringLiteral("People")});
    QSqlQuery query(outside.database());
    QVERIFY(query.prepare(
        QStringLiteral("SELECT \"First Name\", Visits FROM People WHERE Email = :email")));
    // A named placeholder, bound by name rather than by position.
    query.bindValue(QStringLiteral(":email"), QStringLiteral("ann@host.test"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("Änne 日本"));
    QCOMPARE(query.value(1).toLongLong(), Q_INT64_C(9999000000000));
    QVERIFY(!query.next());
}

void TestOutsideDb::writesThroughDataSourceWithBoundValues()
{
    OutsideDatabase outside;
    QVERIFY(outside.open(QStringLiteral("SQL Server6.5"), QStringLiteral("vvtest_lists"), QString(),
                         QString(), QString()));
    // Bound as a value, so it is stored verbatim and the DELETE inside it never runs; the later
    // checks read it back as data.
    const QString hostile = QStringLiteral("x'); DELETE FROM People; --");
    QSqlQuery query(outside.database());
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO People VALUES (?, ?, ?, ?)")));
    query.addBindValue(hostile);
    query.addBindValue(QString(5000, QChar(0xE9)));
    // A typed null, which must be read back as null at column 2.
    query.addBindValue(QVariant(QMetaType(QMetaType::LongLong)));
    query.addBindValue(QStringLiteral("2024-02-01"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QCOMPARE(query.numRowsAffected(), 1);

    // Joined holds ISO dates as text, so the fixture row from 2024-01-31 sorts before the new row
    // from 2024-02-01.
    QVERIFY(query.exec(QStringLiteral("SELECT Email, \"First Name\", Visits FROM People "
                                      "ORDER BY Joined")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("ann@host.test"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), hostile);
    QCOMPARE(query.value(1).toString(), QString(5000, QChar(0xE9)));
    QVERIFY(query.isNull(2));
    // Deleting the new row leaves the data source with only its fixture row, which
    // withoutQuoteCharacterOnlyPlainNames counts as 1.
    QVERIFY(query.prepare(QStringLiteral("DELETE FROM People WHERE Email = ?")));
    query.addBindValue(hostile);
    QVERIFY(query.exec());
    QCOMPARE(query.numRowsAffected(), 1);
}

void TestOutsideDb::unreadableValueFailsTheQuery()
{
    // Talks to OdbcConnection directly with a driver connection text, bypassing both
    // OutsideDatabase and the data source.
    const auto connection = OdbcConnection::open(
        QStringLiteral("Driver=SQLite3;Database=") + m_listFile, QStringLiteral("the lists"));
    QVERIFY(connection);
    const QString select = QStringLiteral("SELECT Email, \"First Name\" FROM People");
    // The same statement first succeeds, so the failure below can only come from the faked read.
    QVERIFY((*connection)->query(select, {}));

    // Column 2 is "First Name". The flag is cleared before any check, because a failing QVERIFY
    // returns early and would otherwise leave every later read broken.
    unreadableColumn = 2;
    const auto rows = (*connection)->query(select, {});
    unreadableColumn = 0;
    QVERIFY(!rows);
    // The error names the column by its name, not by its number.
    QCOMPARE(rows.error().description, QStringLiteral("Unable to read column \"First Name\""));
}

void TestOutsideDb::reopenedDatabaseRefusesOldStatements()
{
    OutsideDatabase outside;
    QVERIFY(outside.open(QStringLiteral("SQL Server6.5"), QStringLiteral("vvtest_lists"), QString(),
                         QString(), QString()));
    QSqlDatabase db = outside.database();
    QSqlQuery prepared(db);
    QVERIFY(prepared.prepare(QStringLiteral("SELECT Email FROM People")));
    QSqlQuery reading(db);
    reading.setForwardOnly(true);
    QVERIFY(reading.exec(QStringLiteral("SELECT Email FROM People")));

    // Closing and reopening the same database gives the old queries a connection that is open
    // again.
    db.close();
    QVERIFY(db.open());
    // Made on the new connection, it may be given a freed statement's handle.
    QSqlQuery other(db);
    QVERIFY(other.prepare(QStringLiteral("SELECT 'other statement'")));

    // Both statements made before the close fail with the same text, while the statement made
    // after the reopen still works.
    QVERIFY(!prepared.exec());
    QCOMPARE(prepared.lastError().driverText(), QStringLiteral("The database is not open"));
    QVERIFY(!reading.next());
    QCOMPARE(reading.lastError().driverText(), QStringLiteral("The database is not open"));
    QVERIFY(other.exec());
    QVERIFY(other.next());
    QCOMPARE(other.value(0).toString(), QStringLiteral("other statement"));
}

void TestOutsideDb::hostilePasswordStaysOnItsDataSource()
{
    // A password that would switch the driver to another file if it were
    // spliced into a connection text.
    OutsideDatabase outside;
    // The user name is ann, and the password carries a Database key that points at m_otherFile.
    QVERIFY2(outside.open(QStringLiteral("SQL Server6.5"), QStringLiteral("vvtest_lists"),
                          QString(), QStringLiteral("ann"),
                          QStringLiteral("x;Database=%1;").arg(m_otherFile)),
             qPrintable(outside.errorText()));
    // Seeing only People proves that the connection still reached m_listFile.
    QCOMPARE(outside.database().tables(QSql::Tables), QStringList{QStringLiteral("People")});
}

void TestOutsideDb::hostilePasswordStaysOnItsSqlServer()
{
    // Two listeners stand in for SQL Servers: the location names the first,
    // the password names the second. FreeTDS must only knock on the first.
    QTcpServer named, injected;
    // Each listener takes any free port on the loopback address.
    QVERIFY(named.listen(QHostAddress::LocalHost));
    QVERIFY(injected.listen(QHostAddress::LocalHost));
    int namedCalls = 0, injectedCalls = 0;
    // Counts every connection and aborts it at once, so no login can ever complete.
    const auto refuse = [](QTcpServer &server, int &calls) {
        connect(&server, &QTcpServer::newConnection, &server, [&server, &calls] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++calls;
                socket->abort();
                socket->deleteLater();
            }
        });
    };
    refuse(named, namedCalls);
    refuse(injected, injectedCalls);

    bool opened = true;
    QString error;
    // The host,port form selects the first listener.
    const QString server = QStringLiteral("127.0.0.1,%1").arg(named.serverPort());
    // The closing brace and the semicolons try to end the password value and add Server and Port
    // keys that name the second listener.
    const QString password =
        QStringLiteral("p}w;Server=127.0.0.1,%1;Port=%1").arg(injected.serverPort());
    // open runs on a worker thread because both listeners accept connections through this thread's
    // event loop, which a blocking open here would stall.
    QThread *worker = QThread::create([&] {
        OutsideDatabase outside;
        // Bounds how long open waits on a listener that never answers.
        outside.setLoginTimeout(5);
        opened = outside.open(QStringLiteral("SQL Server"), server, QStringLiteral("crm"),
                              QStringLiteral("sa"), password);
        error = outside.errorText();
    });
    // Spins this thread's event loop, which serves the listeners, until the worker finishes.
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    delete worker;

    QVERIFY(!opened);
    QVERIFY(!error.isEmpty());
    // The error text must not echo the password back.
    QVERIFY(!error.contains(QLatin1String("p}w")));
    QVERIFY(namedCalls > 0);
    QCOMPARE(injectedCalls, 0);
}

void TestOutsideDb::refusesUnusableKinds_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("error");
    // A kind that is not known is refused by its name.
    QTest::newRow("unknown kind") << "SN:srv(DB:Oracle;DN:crm;UN:;PW:;TB:People)"
                                  << "Unknown database kind: Oracle";
    // A data source name that looks like a connection text is refused.
    QTest::newRow("connection text as data source name")
        << "SN:Driver=SQLite3(DB:SQL Server6.5;DN:;UN:;PW:;TB:People)"
        << "Invalid data source name: Driver=SQLite3";
    QTest::newRow("empty data source name") << "SN:(DB:SQL Server6.5;DN:;UN:;PW:;TB:People)"
                                            << "Invalid data source name: ";
    // The location lacks the DN: part, so it is no location at all; the error repeats it with the
    // password replaced by ***.
    QTest::newRow("not a location, password masked")
        << "SN:srv(DB:Access;UN:;PW:secret;TB:People)"
        << "Not a database location: SN:srv(DB:Access;UN:;PW:***;TB:People)";
}

void TestOutsideDb::refusesUnusableKinds()
{
    QFETCH(QString, location);
    OutsideDatabase outside;
    // Each row must fail with exactly its expected text and leave nothing open.
    QVERIFY(!outside.openLocation(location));
    QTEST(outside.errorText(), "error");
    QVERIFY(!outside.isOpen());
}

void TestOutsideDb::withoutQuoteCharacterOnlyPlainNames_data()
{
    QTest::addColumn<QString>("table");
    // Each row holds a name that is not plain: a clause, a second statement, quotes, a blank, a
    // leading digit, or nothing.
    QTest::newRow("condition") << "People WHERE 0 = 1";
    QTest::newRow("second statement") << "People; DELETE FROM People";
    QTest::newRow("quoted already") << "\"People\"";
    QTest::newRow("blank inside") << "First Name";
    QTest::newRow("starts with a digit") << "1People";
    QTest::newRow("empty") << "";
}

void TestOutsideDb::withoutQuoteCharacterOnlyPlainNames()
{
    QFETCH(QString, table);
    // The flag is set only while open runs and is cleared before any check. quoted() still behaves
    // as if there were no quote character, so the answer is read during open.
    noIdentifierQuote = true;
    OutsideDatabase outside;
    const bool opened =
        outside.open(QStringLiteral("SQL Server6.5"), QStringLiteral("vvtest_lists"), QString(),
                     QString(), QString());
    noIdentifierQuote = false;
    QVERIFY2(opened, qPrintable(outside.errorText()));

    // A plain name stands bare, and runs.
    QCOMPARE(outside.quoted(QStringLiteral("People")), QStringLiteral("People"));
    QSqlQuery query(outside.database());
    QVERIFY(query.prepare(QStringLiteral("SELECT Email FROM ")
                          + outside.quoted(QStringLiteral("People"))
                          + QStringLiteral(" WHERE Email = ?")));
    query.addBindValue(QStringLiteral("ann@host.test"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());

    // Any other is refused, by name, before the driver sees the statement,
    // whether it is run at once or prepared.
    const QString expected =
        QStringLiteral("The name '%1' cannot be used in a statement").arg(table);
    // The refusal text repeats the rejected name.
    QVERIFY(!query.exec(QStringLiteral("DELETE FROM ") + outside.quoted(table)));
    QCOMPARE(query.lastError().driverText(), expected);
    QVERIFY(!query.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + outside.quoted(table)));
    QCOMPARE(query.lastError().driverText(), expected);
    // The People row is still there, so the refused DELETE never ran.
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM People")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

// Supplies a QCoreApplication without a GUI; the event loop in hostilePasswordStaysOnItsSqlServer
// depends on it.
QTEST_GUILESS_MAIN(TestOutsideDb)
#include "tst_outsidedb.moc"
