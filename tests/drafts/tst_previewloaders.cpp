/*
 * Tests the preview list loaders, which turn a list file, a single address, an ODBC or .mdb table,
 * or a folder of an OutlookFixture store into PreviewRecords. Each PreviewRecords holds field
 * names wrapped as [Field:...] and one string per record; database, contact and mail-folder values
 * are joined by |#|. init gives every test function and every data row a fresh TestDataFolder and
 * empties the SqliteDataSource, which initTestCase creates once inside a temporary folder.
 * Data-driven tests pair a _data method that fills rows with a body that fetches them. Failures
 * are checked through the error log file that errorLog reads back.
 */
#include "LogFiles.h"
#include "MdbFixtures.h"
#include "OutlookFixture.h"
#include "PreviewListLoaders.h"
#include "SqliteDataSource.h"
#include "TestDataFolder.h"

#include <QtTest>

using PreviewListLoaders::LoadDatabaseMailList;
using PreviewListLoaders::LoadFileMailList;
using PreviewListLoaders::LoadOutlookMailList;

namespace {

// Reads the whole error log file as bytes; tests compare it with empty, search it for a fragment,
// or split it into lines.
QByteArray errorLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
}

// Builds the location string the Outlook loaders parse from the fixture's entry id for folder; a
// non-empty selector adds a Field part that chooses which addresses to list, e.g. selector "TO"
// gives OutLook-x(ID:<id>;Field:TO).
QString outlookLocation(const QString &folder, const QString &selector = {})
{
    const QString id = OutlookFixture::entryId(folder);
    return selector.isEmpty() ? QStringLiteral("OutLook-x(ID:%1)").arg(id)
                              : QStringLiteral("OutLook-x(ID:%1;Field:%2)").arg(id, selector);
}

} // namespace

class TestPreviewLoaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listFiles_data();
    void listFiles();
    void singleAddressOrNothing_data();
    void singleAddressOrNothing();
    void recordKeys_data();
    void recordKeys();
    void outsideTableThroughOdbc();
    void unreadableTablesLoadNothing_data();
    void unreadableTablesLoadNothing();
    void accessTable();
    void outlookContactFolder();
    void outlookMailFolder_data();
    void outlookMailFolder();
    void outlookFolderMissing();
    void replaceFieldName();

private:
    // Recreated in init and dropped in cleanup, so each test function and each data row writes
    // into a folder of its own.
    std::unique_ptr<TestDataFolder> m_folder;
    // The data source lives as long as the program (see SqliteDataSource).
    QTemporaryDir m_odbcFolder;
    // Built once in initTestCase; init clears it, so the CREATE TABLE statements that several rows
    // repeat do not meet a table left behind by an earlier row.
    std::unique_ptr<SqliteDataSource> m_source;
};

void TestPreviewLoaders::initTestCase()
{
    // The temporary folder must exist before the data source is created in it; a failure here
    // stops every test in the class.
    QVERIFY(m_odbcFolder.isValid());
    m_source =
        std::make_unique<SqliteDataSource>(m_odbcFolder.path(), QStringLiteral("vvtest_preview"));
}

void TestPreviewLoaders::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_source->clear();
}

void TestPreviewLoaders::cleanup()
{
    m_folder.reset();
}

void TestPreviewLoaders::listFiles_data()
{
    // Each row gives the raw bytes of a list file, the field names expected back and the record
    // lines expected back.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fieldNames");
    QTest::addColumn<QStringList>("records");

    // A first line of bracketed entries becomes the field names, and a tab inside a name turns
    // into a space, so [First\tName] gives [Field:First Name]; record lines keep their spaces
    // after commas.
    QTest::newRow("header") << QByteArray(
        "[Email], [First\tName]\r\na@x.test, Ann\r\nb@x.test,Bob\r\n")
                            << QStringList{"[Field:Email]", "[Field:First Name]"}
                            << QStringList{"a@x.test, Ann", "b@x.test,Bob"};
    // Without a header the first line is a record and the fields are numbered from its entry
    // count, three here; spaces around a whole line are trimmed.
    QTest::newRow("no header: line 1 is a record")
        << QByteArray("  a@x.test,Ann,1  \r\nb@x.test,Bob,2")
        << QStringList{"[Field:Field1]", "[Field:Field2]", "[Field:Field3]"}
        << QStringList{"a@x.test,Ann,1", "b@x.test,Bob,2"};
    // One bracketed entry is not enough: the first line stays a record and the fields are
    // numbered.
    QTest::newRow("bracketed entries without a bracketed line")
        << QByteArray("[Email],Name\r\na@x.test,Ann\r\n")
        << QStringList{"[Field:Field1]", "[Field:Field2]"}
        << QStringList{"[Email],Name", "a@x.test,Ann"};
    // A line that starts with [ and ends with ] counts as a header even when the brackets span all
    // entries; the split leaves [Field:Email without a closing bracket and drops the N of Name.
    QTest::newRow("header entry without brackets loses its first letter")
        << QByteArray("[Email,Name]\r\na@x.test,Ann\r\n")
        << QStringList{"[Field:Email", "[Field:ame]"} << QStringList{"a@x.test,Ann"};
    // Empty and whitespace-only lines are skipped and take no number, and the lone CR in front of
    // the second address is dropped, so only the two addresses remain.
    QTest::newRow("blank lines take no number")
        << QByteArray("[Email]\r\n\r\na@x.test\r\n   \r\n\rb@x.test\r\n\r\n")
        << QStringList{"[Field:Email]"} << QStringList{"a@x.test", "b@x.test"};
    // The mark is dropped and the bytes after it are decoded as UTF-8, giving the single character
    // in the expected record.
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Email],[Name]\r\na@x.test,Z\xC3\xBC\r\n")
        << QStringList{"[Field:Email]", "[Field:Name]"}
        << QStringList{QStringLiteral("a@x.test,Z\u00FC")};
    // Without a mark, a byte that is not valid UTF-8 is read as Windows-1252, as the row name
    // says.
    QTest::newRow("windows-1252 bytes")
        << QByteArray("[Name]\r\nM\xFCller\r\n") << QStringList{"[Field:Name]"}
        << QStringList{QStringLiteral("M\u00FCller")};
    // Only CRLF separates lines; a bare LF stays inside the record text.
    QTest::newRow("lone LF stays in the line")
        << QByteArray("[A]\r\none\ntwo\r\n") << QStringList{"[Field:A]"} << QStringList{"one\ntwo"};
    // An empty file yields no field names and no records.
    QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
}

void TestPreviewLoaders::listFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fieldNames);
    QFETCH(QStringList, records);

    PreviewRecords loaded;
    // writeFile returns the path of the file it wrote, which the loader then reads.
    LoadFileMailList(m_folder->writeFile(QStringLiteral("MailingList/list.txt"), bytes), loaded);
    QCOMPARE(loaded.FieldNames, fieldNames);
    QCOMPARE(loaded.Records, records);
    // A list file never sets SingleMail, and none of these inputs may write anything to the error
    // log.
    QVERIFY(!loaded.SingleMail);
    QVERIFY(errorLog().isEmpty());
}

void TestPreviewLoaders::singleAddressOrNothing_data()
{
    QTest::addColumn<QString>("mailTo");
    QTest::addColumn<bool>("singleMail");

    // With FileOrAddress, only a valid address sets SingleMail; a missing file, an address without
    // a dot in its domain part and an empty string set nothing, and every row loads no fields and
    // no records.
    QTest::newRow("an address") << "ann@example.test" << true;
    QTest::newRow("a missing file") << "/no/such/list.txt" << false;
    QTest::newRow("an invalid address") << "ann@example" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPreviewLoaders::singleAddressOrNothing()
{
    QFETCH(QString, mailTo);
    QFETCH(bool, singleMail);

    PreviewRecords loaded;
    PreviewListLoaders::Load(PreviewListType::FileOrAddress, mailTo, loaded);
    QCOMPARE(loaded.SingleMail, singleMail);
    QVERIFY(loaded.FieldNames.isEmpty());
    QVERIFY(loaded.Records.isEmpty());
    // With no records loaded, key 1 does not exist.
    QVERIFY(!loaded.ExistsInCollection(QStringLiteral("1")));
}

void TestPreviewLoaders::recordKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("exists");

    // Keys are 1-based record numbers in plain decimal: with three records only 1, 2 and 3 exist,
    // while 0, -1, 4, a leading zero, letters and an empty key do not.
    QTest::newRow("first") << "1" << true;
    QTest::newRow("last") << "3" << true;
    QTest::newRow("past the last") << "4" << false;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("leading zero") << "02" << false;
    QTest::newRow("not a number") << "a" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPreviewLoaders::recordKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, exists);

    PreviewRecords records;
    // An empty collection has no key at all, not even 1.
    QVERIFY(!records.ExistsInCollection(QStringLiteral("1")));
    records.Records = {"a", "b", "c"};
    QCOMPARE(records.ExistsInCollection(key), exists);
}

void TestPreviewLoaders::outsideTableThroughOdbc()
{
    // The table and column names contain spaces, so they are quoted; the rows cover a NULL text, a
    // NULL real and an integer larger than 32 bits.
    QVERIFY(m_source->exec({
        QStringLiteral("CREATE TABLE \"Spring Sale\" (ID INTEGER, \"First Name\" TEXT, Email TEXT, "
                       "Score REAL)"),
        QStringLiteral("INSERT INTO \"Spring Sale\" VALUES (1, 'Ann', 'ann@x.test', NULL)"),
        QStringLiteral("INSERT INTO \"Spring Sale\" VALUES (2, NULL, 'bob@x.test', 7)"),
        QStringLiteral("INSERT INTO \"Spring Sale\" VALUES (9000000000, 'A|B, C', 'c@x.test', "
                       "NULL)"),
    }));
    PreviewRecords loaded;
    // location builds the data source's location string for the table, and Load with
    // PreviewListType::Database hands it to the database loader.
    PreviewListLoaders::Load(PreviewListType::Database,
                             m_source->location(QStringLiteral("Spring Sale")), loaded);
    // The log text is printed when this check fails.
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
    QCOMPARE(loaded.FieldNames,
             (QStringList{"[Field:ID]", "[Field:First Name]", "[Field:Email]", "[Field:Score]"}));
    // Values are joined by |#| in column order: NULL becomes an empty value, the real 7 prints as
    // 7, the large integer keeps all its digits, and a | or a comma inside a value is left as it
    // is.
    QCOMPARE(loaded.Records, (QStringList{"1|#|Ann|#|ann@x.test|#|", "2|#||#|bob@x.test|#|7",
                                          "9000000000|#|A|B, C|#|c@x.test|#|"}));
}

void TestPreviewLoaders::unreadableTablesLoadNothing_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("logged");

    // Each row is a location that cannot be read, paired with a fragment the error log must
    // contain; an empty fragment only asks that nothing be required of the log text, as in the
    // last two rows.
    QTest::newRow("unknown kind") << "SN:x(DB:Oracle;DN:;UN:u;PW:secret;TB:People)"
                                  << QByteArray("Oracle");
    QTest::newRow("no such data source")
        << "SN:vvtest_nothing_here(DB:SQL Server6.5;DN:;UN:;PW:secret;TB:People)"
        << QByteArray("Data source name not found");
    QTest::newRow("no such table")
        << "SN:vvtest_preview(DB:SQL Server6.5;DN:;UN:;PW:;TB:Nobody)" << QByteArray();
    QTest::newRow("not a location") << "SN:x(DB:Access;TB:People)" << QByteArray();
}

void TestPreviewLoaders::unreadableTablesLoadNothing()
{
    QFETCH(QString, location);
    QFETCH(QByteArray, logged);

    // People exists in the data source, so the no-such-table row fails only on its table name.
    QVERIFY(m_source->exec({QStringLiteral("CREATE TABLE People (Email TEXT)"),
                            QStringLiteral("INSERT INTO People VALUES ('a@x.test')")}));
    PreviewRecords loaded;
    LoadDatabaseMailList(location, loaded);
    QVERIFY(loaded.Records.isEmpty());
    const QByteArray log = errorLog();
    QVERIFY2(log.contains(logged), log.constData());
    // Whenever a message is expected, the log must end with CRLF.
    QVERIFY(logged.isEmpty() || log.endsWith("\r\n"));
    // The password part of a location must never reach the log.
    QVERIFY2(!log.contains("secret"), log.constData());
}

void TestPreviewLoaders::accessTable()
{
    VV_REQUIRE_MDB_FIXTURES();
    // copyTo returns the copy's path, or empty on failure; the location names that file directly
    // after SN: and asks for the Shippers table.
    const QString nwind = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), m_folder->baseFolder());
    QVERIFY(!nwind.isEmpty());
    PreviewRecords loaded;
    LoadDatabaseMailList(QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:;TB:Shippers)").arg(nwind),
                         loaded);
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
    QCOMPARE(loaded.FieldNames,
             (QStringList{"[Field:ShipperID]", "[Field:CompanyName]", "[Field:Phone]"}));
    // Three values per record, joined by |#|, in row order.
    QCOMPARE(loaded.Records, (QStringList{"1|#|Speedy Express|#|(503) 555-9831",
                                          "2|#|United Package|#|(503) 555-3199",
                                          "3|#|Federal Shipping|#|(503) 555-9931"}));
}

void TestPreviewLoaders::outlookContactFolder()
{
    // The fixture writes its standard store into the test folder; loading the contacts folder
    // gives 36 contact fields, starting with Email1Address and ending with OtherFaxNumber.
    const OutlookFixture outlook(*m_folder);
    outlook.writeStandardStore();
    PreviewRecords loaded;
    PreviewListLoaders::Load(PreviewListType::Outlook,
                             outlookLocation(QStringLiteral("Personal Folders/Contacts")), loaded);
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
    QCOMPARE(loaded.FieldNames.size(), 36);
    QCOMPARE(loaded.FieldNames.first(), QStringLiteral("[Field:Email1Address]"));
    QCOMPARE(loaded.FieldNames.last(), QStringLiteral("[Field:OtherFaxNumber]"));
    // The contact without any e-mail entry is passed over and takes no
    // number; the one whose first entry is not an Internet address counts.
    QStringList firstAddresses;
    // Each record must split into all 36 fields; values 0, 1 and 5 are collected to check the
    // order of the contacts and their addresses.
    for (const QString &record : std::as_const(loaded.Records)) {
        const QStringList values = record.split(QStringLiteral("|#|"));
        QCOMPARE(values.size(), 36);
        firstAddresses << values.at(0) + QLatin1Char('/') + values.at(1) + QLatin1Char('/')
                              + values.at(5);
    }
    QCOMPARE(firstAddresses,
             (QStringList{QStringLiteral("ann@example.test//Ann M\u00FCller Senior"),
                          "bob@example.test//Bob Stone", "cara@example.test//Cara Diaz",
                          "c=US;a= ;p=Corp;s=Wu/dan@example.test/Dan Wu"}));
    // Four contacts are loaded, so key 4 exists.
    QVERIFY(loaded.ExistsInCollection(QStringLiteral("4")));
}

void TestPreviewLoaders::outlookMailFolder_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("records");

    // 01: from eve, to Ann Lee, cc Zoe; 02: from eve to lee; 04: from "Bob
    // Stone" (found in the contacts), cc Zoe and Max; 05: from a name that
    // no address book knows.
    QTest::newRow("From, TO and CC")
        << "From+TO+CC"
        << QStringList{"eve|#|eve@example.test",      "Ann Lee|#|ann.lee@example.test",
                       "Zoe Hill|#|zoe@example.test", "eve|#|eve@example.test",
                       "lee|#|lee@example.test",      "Bob Stone|#|bob@example.test",
                       "Zoe Hill|#|zoe@example.test", "Max Roe|#|max@example.test"};
    // Only recipients in the TO field are listed, in message order.
    QTest::newRow("TO only") << "TO"
                             << QStringList{"Ann Lee|#|ann.lee@example.test",
                                            "lee|#|lee@example.test"};
    // The selector matches regardless of case.
    QTest::newRow("cc in any case")
        << "cc"
        << QStringList{"Zoe Hill|#|zoe@example.test", "Zoe Hill|#|zoe@example.test",
                       "Max Roe|#|max@example.test"};
}

void TestPreviewLoaders::outlookMailFolder()
{
    // A mail folder list always has just Name and Email columns, with one record for each address
    // found.
    QFETCH(QString, selector);
    QFETCH(QStringList, records);

    const OutlookFixture outlook(*m_folder);
    outlook.writeStandardStore();
    PreviewRecords loaded;
    LoadOutlookMailList(outlookLocation(QStringLiteral("Personal Folders/Inbox"), selector),
                        loaded);
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
    QCOMPARE(loaded.FieldNames, (QStringList{"[Field:Name]", "[Field:Email]"}));
    QCOMPARE(loaded.Records, records);
}

void TestPreviewLoaders::outlookFolderMissing()
{
    const OutlookFixture outlook(*m_folder);
    outlook.writeStandardStore();
    PreviewRecords loaded;
    // None of these four calls loads anything; loaded is reused, so it must still be empty at the
    // end.
    LoadOutlookMailList(outlookLocation(QStringLiteral("Personal Folders/Gone")), loaded);
    LoadOutlookMailList(outlookLocation(QStringLiteral("Personal Folders/Gone"), "From"), loaded);
    // A contact folder read as a mail folder gives nothing, and no id nothing.
    LoadOutlookMailList(outlookLocation(QStringLiteral("Personal Folders/Contacts"), "From"),
                        loaded);
    LoadOutlookMailList(QStringLiteral("OutLook-x"), loaded);
    QVERIFY(loaded.Records.isEmpty());
    // Splitting at LF gives three pieces: the first two start with the contact-folder and
    // mail-folder error prefixes.
    const QList<QByteArray> lines = errorLog().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith("frmPreview_SendOLContactFolder_Error:  "));
    QVERIFY(lines.at(1).startsWith("frmPreview_SendOLMailFolder_Error:  "));
}

void TestPreviewLoaders::replaceFieldName()
{
    // Each name is trimmed and wrapped as [Field:...], with brackets, inner spaces, tabs and the
    // &nbsp; entity removed; unlike a list header, a tab here leaves no space, so [Job\tTitle
    // gives [Field:JobTitle].
    QCOMPARE(PreviewListLoaders::ReplaceFieldName(
                 {"Email1Address", " [First Name] ", "[Job\tTitle", "Web&nbsp;Page]"}),
             (QStringList{"[Field:Email1Address]", "[Field:FirstName]", "[Field:JobTitle]",
                          "[Field:WebPage]"}));
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestPreviewLoaders)
#include "tst_previewloaders.moc"
