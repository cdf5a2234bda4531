// The list wizard's importers without the wizard: the text sample and
// copy, the Access copy over the shared Access files, the Outlook contact
// and mail copies over the Outlook stand-in, and the XML outlines and copy.
#include "AccessListImport.h"
#include "FileSizeLimit.h"
#include "LogLines.h"
#include "MdbFixtures.h"
#include "OutlookFixture.h"
#include "OutlookListImport.h"
#include "TestDataFolder.h"
#include "TextListImport.h"
#include "XmlListImport.h"
#include "clsOutLookIO.h"

#include <QtTest>

namespace {

// QTest data columns need the exact type QList<qsizetype>; this turns a braced list into one.
QList<qsizetype> positions(std::initializer_list<qsizetype> list)
{
    return QList<qsizetype>(list);
}

// "level name|type|sample|path[|x]" for each row of an outline.
QStringList describe(const QList<XmlListDocument::Row> &rows)
{
    QStringList lines;
    for (const XmlListDocument::Row &row : rows)
        lines << QString::number(row.level) + QLatin1Char(' ') + row.name + QLatin1Char('|')
                     + row.typeText() + QLatin1Char('|') + row.sample + QLatin1Char('|') + row.path
                     + (row.checked ? QStringLiteral("|x") : QString());
    return lines;
}

// Returns the outline rows whose path matches, in the order of paths rather than outline order, so
// Copy writes its columns in that order; a path with no row adds nothing.
QList<XmlListDocument::Row> ticked(const QList<XmlListDocument::Row> &rows,
                                   const QStringList &paths)
{
    QList<XmlListDocument::Row> chosen;
    for (const QString &path : paths) {
        for (const XmlListDocument::Row &row : rows) {
            if (row.path == path)
                chosen << row;
        }
    }
    return chosen;
}

// Two contacts: the first has a name, a typed email and vip; the second has no name, an untyped
// email, a phone and vip. The DOCTYPE names an outside DTD on a local port, and loading must work
// without fetching it.
const QByteArray kContacts = "<?xml version=\"1.0\"?>\r\n"
                             "<!DOCTYPE contacts SYSTEM \"http://127.0.0.1:9/never.dtd\">\r\n"
                             "<contacts>\r\n"
                             "  <contact id=\"1\">\r\n"
                             "    <name>Doe, Jane</name>\r\n"
                             "    <email type=\"home\">jane@host.test</email>\r\n"
                             "    <vip/>\r\n"
                             "  </contact>\r\n"
                             "  <contact id=\"2\">\r\n"
                             "    <email>bob@host.test</email>\r\n"
                             "    <phone>555</phone>\r\n"
                             "    <vip/>\r\n"
                             "  </contact>\r\n"
                             "</contacts>\r\n";

} // namespace

class TestListImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void delimiterWords_data();
    void delimiterWords();
    void sampleNamesColumnsAndSkipsLines_data();
    void sampleNamesColumnsAndSkipsLines();
    void sampleOfEmptyFileAndOfBlankLines();
    void sampleRefusesTwoColumnsOfOneName();
    void textCopyWritesChosenColumns_data();
    void textCopyWritesChosenColumns();
    void textCopyOverItsImportFile();
    void failedTextCopyLeavesTargetIntact();
    void binaryFileIsRefused();
    void textCopyDropsControlCharacters();

    void accessCopyReadsTableForward();
    void accessListsTablesAndRefusesOtherFiles();

    void contactCopyWritesFieldsAndGenderWords();
    void mailCopyTakesEachAddressOncePerMessage_data();
    void mailCopyTakesEachAddressOncePerMessage();

    void xmlDocumentOutlineListsEachPathOnce();
    void xmlRecordChoices_data();
    void xmlRecordChoices();
    void xmlCopyWritesEveryRecord();
    void xmlManyRecordsOfferFirstStructure();
    void xmlRefusesBadDocuments();
    void xmlNestingDepth_data();
    void xmlNestingDepth();
};

// Only the exact words Space and Tab become characters; any other text, lower-case space or
// several characters included, is the delimiter as written.
void TestListImport::delimiterWords_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("Space") << "Space"
                           << " ";
    QTest::newRow("Tab") << "Tab"
                         << "\t";
    QTest::newRow("small space is itself") << "space"
                                           << "space";
    QTest::newRow("two characters") << "::"
                                    << "::";
}

void TestListImport::delimiterWords()
{
    QFETCH(QString, box);
    QFETCH(QString, delimiter);
    QCOMPARE(TextListImport::Delimiter(box), delimiter);
}

// The sample holds the first five non-empty lines: with a header that is the header and four
// records, and without one it is five records.
void TestListImport::sampleNamesColumnsAndSkipsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("firstFields"); // first field of each sample row
    QTest::addColumn<int>("fieldCount");

    QByteArray tenRecords = "[Email],[Name]\r\n";
    for (int i = 1; i <= 10; ++i)
        tenRecords +=
            "u" + QByteArray::number(i) + "@host.test,User " + QByteArray::number(i) + "\r\n";
    QTest::newRow("header then records")
        << tenRecords << "," << QStringList{"Email", "Name"}
        << QStringList{"u1@host.test", "u2@host.test", "u3@host.test", "u4@host.test"} << 2;
    // No bracketed first line, so the columns are named Field1 and Field2 and the first line is a
    // record.
    QTest::newRow("no header") << QByteArray("a@host.test;Ann\r\nb@host.test;Bob\r\n") << ";"
                               << QStringList{"Field1", "Field2"}
                               << QStringList{"a@host.test", "b@host.test"} << 2;
    // A first line starting with '[' is the header; its unbracketed field is named by its
    // position, Field2.
    QTest::newRow("half bracketed first line")
        << QByteArray("[Email],Name\r\na@host.test,Ann\r\n") << ","
        << QStringList{"Email", "Field2"} << QStringList{"a@host.test"} << 2;
    // Blank lines are skipped and not counted toward the five, so a to e appear and f does not.
    QTest::newRow("empty lines not counted")
        << QByteArray("\r\na\r\n\r\n\r\nb\r\nc\r\n\r\nd\r\ne\r\nf\r\n") << ","
        << QStringList{"Field1"} << QStringList{"a", "b", "c", "d", "e"} << 1;
    QTest::newRow("tab") << QByteArray("a@host.test\tAnn\tX\r\n") << "\t"
                         << QStringList{"Field1", "Field2", "Field3"} << QStringList{"a@host.test"}
                         << 3;
    QTest::newRow("two-character delimiter")
        << QByteArray("a@host.test::Ann:x\r\n") << "::" << QStringList{"Field1", "Field2"}
        << QStringList{"a@host.test"} << 2;
    // A record longer than the header adds Field3 and Field4 after the named columns, so
    // fieldCount is 4.
    QTest::newRow("longer record adds columns")
        << QByteArray("[Email],[Name]\r\na@host.test,Ann,Extra,More\r\n") << ","
        << QStringList{"Email", "Name", "Field3", "Field4"} << QStringList{"a@host.test"} << 4;
    // A trailing ']' alone does not make the line a header.
    QTest::newRow("last character ] is shown")
        << QByteArray("a@host.test,vip]\r\n") << "," << QStringList{"Field1", "Field2"}
        << QStringList{"a@host.test"} << 2;
}

void TestListImport::sampleNamesColumnsAndSkipsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, firstFields);
    QFETCH(int, fieldCount);
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("in.txt"), bytes);
    TextListImport::Sample sample;
    QString error;
    QCOMPARE(TextListImport::ReadSample(path, delimiter, sample, error),
             TextListImport::SampleResult::Read);
    QCOMPARE(sample.columns, columns);
    QStringList firsts;
    for (const QStringList &row : sample.rows)
        firsts << row.constFirst();
    QCOMPARE(firsts, firstFields);
    QCOMPARE(sample.fieldCount, qsizetype(fieldCount));
}

// An empty file gives EmptyFile, while a file of blank lines is Read with no columns and no rows.
// A missing file is Failed with an error text. The same sample is reused across all three calls.
void TestListImport::sampleOfEmptyFileAndOfBlankLines()
{
    TestDataFolder folder;
    TextListImport::Sample sample;
    QString error;
    QCOMPARE(TextListImport::ReadSample(folder.writeFile(QStringLiteral("empty.txt"), {}),
                                        QStringLiteral(","), sample, error),
             TextListImport::SampleResult::EmptyFile);
    QCOMPARE(TextListImport::ReadSample(folder.writeFile(QStringLiteral("blank.txt"), "\r\n\r\n"),
                                        QStringLiteral(","), sample, error),
             TextListImport::SampleResult::Read);
    QVERIFY(sample.columns.isEmpty());
    QVERIFY(sample.rows.isEmpty());
    QCOMPARE(TextListImport::ReadSample(folder.path(QStringLiteral("missing.txt")),
                                        QStringLiteral(","), sample, error),
             TextListImport::SampleResult::Failed);
    QVERIFY(!error.isEmpty());
}

// Column names are compared without case, so [Email] and [email] clash; the error names the
// lower-case one.
void TestListImport::sampleRefusesTwoColumnsOfOneName()
{
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("in.txt"), "[Email],[email]\r\n");
    TextListImport::Sample sample;
    QString error;
    QCOMPARE(TextListImport::ReadSample(path, QStringLiteral(","), sample, error),
             TextListImport::SampleResult::Failed);
    QVERIFY2(error.contains(QLatin1String("email")), qPrintable(error));
}

// chosen holds 1-based field positions in output order, and -1 adds a column with no source. The
// output always uses commas and ends each line in CR LF.
void TestListImport::textCopyWritesChosenColumns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qsizetype>>("chosen");
    QTest::addColumn<QByteArray>("expected");

    // Positions {2, 1} swap the fields; the input's header line and its blank line are not copied.
    QTest::newRow("reordered, header and blank lines left out")
        << QByteArray("[Email],[Name]\r\na@host.test,Ann\r\n\r\nb@host.test,Bob\r\n") << ","
        << QStringList{"Name", "Email"} << positions({2, 1})
        << QByteArray("[Name],[Email]\r\nAnn,a@host.test\r\nBob,b@host.test\r\n");
    // A lone CR ends a record, and so does the end of the file without a line break.
    QTest::newRow("no header: first line is a record, lone CR ends a line")
        << QByteArray("a@host.test;Ann\rb@host.test;Bob") << ";" << QStringList{"Field1"}
        << positions({1}) << QByteArray("[Field1]\r\na@host.test\r\nb@host.test\r\n");
    // b has one field, so positions 3 and -1 both give empty values and its line ends in two
    // commas.
    QTest::newRow("short record gives empty values, added column is empty")
        << QByteArray("a@host.test,Ann,X\r\nb@host.test\r\n") << ","
        << QStringList{"Field1", "Field3", "Mine"} << positions({1, 3, -1})
        << QByteArray("[Field1],[Field3],[Mine]\r\na@host.test,X,\r\nb@host.test,,\r\n");
    // A lone LF does not end the record. Inside a value a comma becomes ';' and the LF a space, so
    // Doe, Jane and Smith are written as Doe; Jane Smith.
    QTest::newRow("comma and line feed inside a value")
        << QByteArray("a@host.test;Doe, Jane\nSmith\r\n") << ";" << QStringList{"Email", "Name"}
        << positions({1, 2}) << QByteArray("[Email],[Name]\r\na@host.test,Doe; Jane Smith\r\n");
    QTest::newRow("bracket tests on the whole line")
        << QByteArray("a@host.test,[vip]\r\n[b@host.test],x\r\nc@host.test,y\r\n") << ","
        << QStringList{"Email"} << positions({1}) << QByteArray("[Email]\r\nc@host.test\r\n");
    QTest::newRow("tab") << QByteArray("a@host.test\tAnn\r\n") << "\t" << QStringList{"B", "A"}
                         << positions({2, 1}) << QByteArray("[B],[A]\r\nAnn,a@host.test\r\n");
}

void TestListImport::textCopyWritesChosenColumns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, names);
    QFETCH(QList<qsizetype>, chosen);
    QFETCH(QByteArray, expected);
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("in.txt"), bytes);
    const QString target = folder.path(QStringLiteral("out.txt"));
    QString error;
    // Starting at -1 shows that Copy sets cleaned; 0 means no character was removed.
    qsizetype cleaned = -1;
    QVERIFY2(TextListImport::Copy(path, delimiter, names, chosen, target, cleaned, error),
             qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(target), expected);
    QCOMPARE(cleaned, 0);
}

// The target is the input file itself; afterwards it holds only the header and the second field of
// each record.
void TestListImport::textCopyOverItsImportFile()
{
    TestDataFolder folder;
    const QString path =
        folder.writeFile(QStringLiteral("in.txt"), "x;a@host.test\r\ny;b@host.test\r\n");
    QString error;
    qsizetype cleaned = 0;
    QVERIFY(TextListImport::Copy(path, QStringLiteral(";"), {QStringLiteral("Email")},
                                 positions({2}), path, cleaned, error));
    QCOMPARE(TestDataFolder::readFile(path),
             QByteArray("[Email]\r\na@host.test\r\nb@host.test\r\n"));
}

// 20000 lines of 24 to 32 bytes, hundreds of KB, against a 64 KB FileSizeLimit that lasts only
// until the closing brace.
void TestListImport::failedTextCopyLeavesTargetIntact()
{
    TestDataFolder folder;
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "user" + QByteArray::number(i) + "@host.test,Name " + QByteArray::number(i) + "\r\n";
    const QString path = folder.writeFile(QStringLiteral("in.txt"), big);
    const QString target =
        folder.writeFile(QStringLiteral("list.txt"), "[Email]\r\nold@host.test\r\n");
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        qsizetype cleaned = 0;
        QVERIFY(!TextListImport::Copy(path, QStringLiteral(","), {QStringLiteral("Email")},
                                      positions({1}), target, cleaned, error));
    }
    QVERIFY(!error.isEmpty());
    // The failed copy leaves the old target unchanged, and the program folder holds two files
    // afterwards.
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("[Email]\r\nold@host.test\r\n"));
    QCOMPARE(QDir(folder.programFolder()).entryList(QDir::Files).size(), 2);
}

void TestListImport::binaryFileIsRefused()
{
    // Random bytes: lines end wherever a CR falls, and NULs stand in them.
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run; size / 4 words fill all 256 KB.
    QRandomGenerator random(55);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    TestDataFolder folder;
    TextListImport::Sample sample;
    QString error;
    QCOMPARE(TextListImport::ReadSample(folder.writeFile(QStringLiteral("random.bin"), bytes),
                                        QStringLiteral(","), sample, error),
             TextListImport::SampleResult::Failed);
    QCOMPARE(error, QStringLiteral("The import file is not a text file: it holds NUL characters."));
}

void TestListImport::textCopyDropsControlCharacters()
{
    // Tab stays; a bracketed name loses its control character like a value.
    const QByteArray bytes = QByteArrayLiteral("[Email],[Na\x1Bme]\r\n"
                                               "a@host.test,An\x01n\x7F\r\n"
                                               "b@host.test,Bob\tX\r\n"
                                               "c@host.test\x0B,Cy\r\n"
                                               "d@host.test,Dan\r\n"
                                               "e@host.test,E\0d\r\n");
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("in.txt"), bytes);
    TextListImport::Sample sample;
    QString error;
    // The NUL is on the sixth line, past the five that the sample reads, so the sample is
    // accepted; Copy then drops the NUL like the other control characters.
    QCOMPARE(TextListImport::ReadSample(path, QStringLiteral(","), sample, error),
             TextListImport::SampleResult::Read);
    // The header loses its ESC and reads Name; Ann's value loses \x01 and \x7F.
    QCOMPARE(sample.columns, (QStringList{"Email", "Name"}));
    QCOMPARE(sample.rows.first(), (QStringList{"a@host.test", "Ann"}));

    const QString target = folder.path(QStringLiteral("out.txt"));
    qsizetype cleaned = 0;
    QVERIFY2(TextListImport::Copy(path, QStringLiteral(","), sample.columns, positions({1, 2}),
                                  target, cleaned, error),
             qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(target),
             QByteArray("[Email],[Name]\r\na@host.test,Ann\r\nb@host.test,Bob\tX\r\n"
                        "c@host.test,Cy\r\nd@host.test,Dan\r\ne@host.test,Ed\r\n"));
    // cleaned is 3, one for each of records a, c and e, which lost characters. It counts neither
    // the header nor the five characters removed in all.
    QCOMPARE(cleaned, 3);
}

// Output names and source columns are parallel lists, so CustomerID is written as Id. There are 93
// pieces: the header, 91 records and the empty piece after the last CR LF.
void TestListImport::accessCopyReadsTableForward()
{
    VV_REQUIRE_MDB_FIXTURES();
    TestDataFolder folder;
    const QString path = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), folder.programFolder());
    const QString target = folder.path(QStringLiteral("customers.txt"));
    QString error;
    QVERIFY2(AccessListImport::Copy(path, QStringLiteral("Customers"), {"Id", "Company", "Fax"},
                                    {"CustomerID", "CompanyName", "Fax"}, target, error),
             qPrintable(error));
    const QStringList lines =
        QString::fromUtf8(TestDataFolder::readFile(target)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 1 + 91 + 1);
    QCOMPARE(lines[0], QStringLiteral("[Id],[Company],[Fax]"));
    QCOMPARE(lines[1], QStringLiteral("ALFKI,Alfreds Futterkiste,030-0076545"));
    // A Null last field: no final empty field.
    QCOMPARE(lines[3], QStringLiteral("ANTON,Antonio Moreno Taquería"));
    QVERIFY(lines.last().isEmpty());
}

void TestListImport::accessListsTablesAndRefusesOtherFiles()
{
    VV_REQUIRE_MDB_FIXTURES();
    TestDataFolder folder;
    const QString path = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), folder.programFolder());
    // Tables and Columns give a false result for a file that is not a database, as the plain-text
    // no.mdb shows below.
    const auto tables = AccessListImport::Tables(path);
    QVERIFY(tables);
    QVERIFY(tables->contains(QStringLiteral("Customers")));
    const auto columns = AccessListImport::Columns(path, QStringLiteral("Shippers"));
    QVERIFY(columns);
    QCOMPARE(columns->size(), 3);
    // ConnectionString only puts the path into the provider string; the file need not exist.
    QCOMPARE(AccessListImport::ConnectionString(QStringLiteral("/x/a.mdb")),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/a.mdb;Mode=Share Deny "
                            "None;"));
    const QString notDatabase = folder.writeFile(QStringLiteral("no.mdb"), "plain text");
    QVERIFY(!AccessListImport::Tables(notDatabase));
    QString error;
    const QString target = folder.writeFile(QStringLiteral("keep.txt"), "[Email]\r\n");
    // A copy from an unknown table fails and leaves the existing target unchanged.
    QVERIFY(!AccessListImport::Copy(path, QStringLiteral("NoSuchTable"), {"Email"}, {"Email"},
                                    target, error));
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("[Email]\r\n"));
}

// The folder has three items: two contacts and a text item. Progress is reported for all three,
// each time with count 3, but only the contacts are written.
void TestListImport::contactCopyWritesFieldsAndGenderWords()
{
    TestDataFolder folder;
    OutlookFixture store(folder);
    store.write(QStringLiteral("Personal Folders/People/01-jane.vcf"),
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Doe\\, Jane\r\nN:Doe;Jane;;;\r\n"
                "EMAIL;TYPE=INTERNET:jane@host.test\r\nGENDER:F\r\nEND:VCARD\r\n");
    store.write(QStringLiteral("Personal Folders/People/02-list.txt"), "a distribution list\r\n");
    store.write(QStringLiteral("Personal Folders/People/03-sam.vcf"),
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sam\r\nN:;Sam;;;\r\nEND:VCARD\r\n");
    OutlookNameSpace outlook(store.root());
    const auto contacts =
        outlook.GetFolderFromID(OutlookFixture::entryId("Personal Folders/People"));
    QVERIFY(contacts);
    const QString target = folder.path(QStringLiteral("contacts.txt"));
    QList<qint32> steps;
    QString error;
    QVERIFY2(OutlookListImport::CopyContacts(
                 *contacts, {"FullName", "Gender", "Email1Address"},
                 {"FullName", "Gender", "Email1Address"}, target,
                 [&steps](qint32 position, qint32 count) {
                     steps << position;
                     QCOMPARE(count, 3);
                 },
                 error),
             qPrintable(error));
    QCOMPARE(steps, (QList<qint32>{1, 2, 3}));
    // The vCard's escaped comma gives Doe, Jane, which is written as Doe; Jane. GENDER F becomes
    // Female and no gender becomes Unspecified. Sam has no address, so his line stops after the
    // gender.
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("[FullName],[Gender],[Email1Address]\r\n"
                                                          "Doe; Jane,Female,jane@host.test\r\n"
                                                          "Sam,Unspecified\r\n"));
}

void TestListImport::mailCopyTakesEachAddressOncePerMessage_data()
{
    QTest::addColumn<bool>("from");
    QTest::addColumn<bool>("to");
    QTest::addColumn<bool>("cc");
    QTest::addColumn<QByteArray>("expected");
    // In message 01 BOB in the Cc repeats Bob's address and is not written again. Cara Lee gets
    // the address of the contact of that name, and Nobody is left out.
    QTest::newRow("all sources")
        << true << true << true
        << QByteArray("[Name],[Email]\r\n\r\n"
                      "sam,sam@host.test\r\nBob,bob@host.test\r\nob,ob@host.test\r\n"
                      "Cara Lee,cara@host.test\r\n\r\n"
                      "sam,sam@host.test\r\n\r\n"
                      "\r\n");
    // The blank lines match those of the first row; only the To and Cc addresses are gone.
    QTest::newRow("from only") << true << false << false
                               << QByteArray("[Name],[Email]\r\n\r\nsam,sam@host.test\r\n\r\n"
                                             "sam,sam@host.test\r\n\r\n\r\n");
}

void TestListImport::mailCopyTakesEachAddressOncePerMessage()
{
    QFETCH(bool, from);
    QFETCH(bool, to);
    QFETCH(bool, cc);
    QFETCH(QByteArray, expected);
    TestDataFolder folder;
    OutlookFixture store(folder);
    store.write(QStringLiteral("Personal Folders/Contacts/01-cara.vcf"),
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cara Lee\r\nN:Lee;Cara;;;\r\n"
                "EMAIL;TYPE=INTERNET:cara@host.test\r\nEND:VCARD\r\n");
    // Bob twice (To, and Cc in capitals); "ob@host.test" lies inside Bob's
    // address; Cara by a display name the address lists resolve; Nobody
    // resolves to nothing.
    store.writeMail(QStringLiteral("Personal Folders/Mail/01.eml"), "sam@host.test",
                    "Bob <bob@host.test>, ob@host.test, Cara Lee <not-an-address>",
                    "BOB@HOST.TEST, Nobody <nobody>");
    store.writeMail(QStringLiteral("Personal Folders/Mail/02.eml"), "sam@host.test", "");
    store.write(QStringLiteral("Personal Folders/Mail/03-meeting.ics"),
                "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    clsOutLookIO outlook(nullptr, store.root());
    const auto mail = outlook.GetSelectFolder(OutlookFixture::entryId("Personal Folders/Mail"));
    QVERIFY(mail);
    const QString target = folder.path(QStringLiteral("mail.txt"));
    QString error;
    QVERIFY2(OutlookListImport::CopyMail(
                 *mail, outlook, {from, to, cc}, target, [](qint32, qint32) {}, error),
             qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(target), expected);
}

void TestListImport::xmlDocumentOutlineListsEachPathOnce()
{
    XmlListDocument document;
    QString error;
    // A fetched text may begin with CR LF before its declaration; the
    // document type's outside address is never fetched.
    QVERIFY2(document.loadText(QString::fromUtf8("\r\n" + kContacts), error), qPrintable(error));
    // Each path is listed once although there are two contacts, with samples from the first;
    // phone, which only the second has, is absent. Attributes follow the element's children, and
    // their paths join Attr: to the element's path.
    QCOMPARE(describe(document.DocumentOutline()),
             (QStringList{"0 contacts|||/contacts", "1 contact|||/contacts/contact",
                          "2 name|Element|Doe, Jane|/contacts/contact/name",
                          "2 email|Element|jane@host.test|/contacts/contact/email",
                          "3 type|Attribute|home|/contacts/contact/emailAttr:type",
                          "2 vip|Element||/contacts/contact/vip",
                          "2 id|Attribute|1|/contacts/contactAttr:id"}));
}

// Picking the record element, an empty element or an attribute makes /contacts/contact the record,
// and the last two tick the picked field. A leaf with text is its own one-field record. The
// returned paths start at the record.
void TestListImport::xmlRecordChoices_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("recordPath");
    QTest::addColumn<QStringList>("outline");

    const QStringList contact = {"0 contact|||/contact",
                                 "1 name|Element|Doe, Jane|/contact/name",
                                 "1 email|Element|jane@host.test|/contact/email",
                                 "2 type|Attribute|home|/contact/emailAttr:type",
                                 "1 vip|Element||/contact/vip",
                                 "1 id|Attribute|1|/contactAttr:id"};
    QTest::newRow("record element") << "/contacts/contact"
                                    << "contact"
                                    << "/contacts/contact" << contact;
    QStringList withVip = contact;
    // In contact, row 4 is vip and row 5 is id.
    withVip[4] += "|x";
    QTest::newRow("empty element: its parent, it pre-ticked") << "/contacts/contact/vip"
                                                              << "vip"
                                                              << "/contacts/contact" << withVip;
    QStringList withId = contact;
    withId[5] += "|x";
    QTest::newRow("attribute: its element, it pre-ticked") << "/contacts/contactAttr:id"
                                                           << "id"
                                                           << "/contacts/contact" << withId;
    QTest::newRow("leaf with text")
        << "/contacts/contact/name"
        << "name"
        << "/contacts/contact/name" << QStringList{"0 name|Element|Doe, Jane|/name"};
}

void TestListImport::xmlRecordChoices()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, recordPath);
    QFETCH(QStringList, outline);
    TestDataFolder folder;
    XmlListDocument document;
    QString error;
    QVERIFY(document.loadFile(folder.writeFile(QStringLiteral("c.xml"), kContacts), error));
    QString chosen;
    QCOMPARE(describe(document.RecordOutline(path, name, chosen)), outline);
    QCOMPARE(chosen, recordPath);
}

void TestListImport::xmlCopyWritesEveryRecord()
{
    TestDataFolder folder;
    XmlListDocument document;
    QString error;
    QVERIFY(document.loadFile(folder.writeFile(QStringLiteral("c.xml"), kContacts), error));
    QString recordPath;
    const auto fields = document.RecordOutline(QStringLiteral("/contacts/contact"),
                                               QStringLiteral("contact"), recordPath);
    const QString target = folder.path(QStringLiteral("out.txt"));
    // ticked lists id first, so id is the first column although the outline puts it last.
    QVERIFY2(document.Copy(recordPath,
                           ticked(fields, {"/contactAttr:id", "/contact/name", "/contact/email",
                                           "/contact/emailAttr:type"}),
                           target, error),
             qPrintable(error));
    // The second record has no name and no type: empty values in their
    // place, each logged; its last value empty, so no final comma.
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("[id],[name],[email],[type]\r\n"
                                                          "1,Doe; Jane,jane@host.test,home\r\n"
                                                          "2,,bob@host.test\r\n"));
    const QStringList logged =
        logLines(modUtility::LogFile::Error)
            .filter(QStringLiteral("frmMailingListWizard_CopyMailingListFromXML "
                                   "error can not find the node for: "));
    // One line is logged for each value not found: the second contact's name and its email type.
    QCOMPARE(logged.size(), 2);
}

void TestListImport::xmlManyRecordsOfferFirstStructure()
{
    // Item 500 alone has late, and every item has Mail beside mail; the outline shows neither late
    // nor Mail.
    QByteArray bytes = "<list>";
    for (int i = 1; i <= 1000; ++i) {
        bytes += "<item><mail>m" + QByteArray::number(i) + "@host.test</mail>";
        if (i == 500)
            bytes += "<late>only here</late>";
        bytes += "<Mail>case twin</Mail></item>";
    }
    bytes += "</list>";
    TestDataFolder folder;
    XmlListDocument document;
    QString error;
    QVERIFY(document.loadFile(folder.writeFile(QStringLiteral("many.xml"), bytes), error));
    QCOMPARE(describe(document.DocumentOutline()),
             (QStringList{"0 list|||/list", "1 item|||/list/item",
                          "2 mail|Element|m1@host.test|/list/item/mail"}));
    QString recordPath;
    const auto fields =
        document.RecordOutline(QStringLiteral("/list/item"), QStringLiteral("item"), recordPath);
    const QString target = folder.path(QStringLiteral("out.txt"));
    QVERIFY(document.Copy(recordPath, ticked(fields, {"/item/mail"}), target, error));
    // Split on LF, the header, 1000 records and the empty piece after the last line make 1002.
    // Each piece but the last keeps its CR, so record 1000, at index 1000, ends in \r.
    const QList<QByteArray> lines = TestDataFolder::readFile(target).split('\n');
    QCOMPARE(lines.size(), 1002);
    QCOMPARE(lines[1000], QByteArray("m1000@host.test\r"));
}

void TestListImport::xmlRefusesBadDocuments()
{
    XmlListDocument document;
    QString error;
    // Mismatched tags fail the load and leave the document not loaded.
    QVERIFY(!document.loadText(QStringLiteral("<a><b></a>"), error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!document.isLoaded());
    // An entity of the document's own type is not expanded from outside.
    QVERIFY(
        document.loadText(QStringLiteral("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                         "<a><b>&x;</b></a>"),
                          error));
    const auto rows = document.DocumentOutline();
    QCOMPARE(rows.size(), 1);
    // The sample would hold the named file's text had the entity been read from it.
    QVERIFY(!rows[0].sample.contains(QLatin1String("root:")));
}

void TestListImport::xmlNestingDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("loads");
    QTest::newRow("at the limit") << XmlListDocument::MaximumDepth << true;
    QTest::newRow("one past it") << XmlListDocument::MaximumDepth + 1 << false;
    // 700 KB that once overflowed the stack while the outline was built.
    QTest::newRow("100,000 levels") << 100000 << false;
}

void TestListImport::xmlNestingDepth()
{
    QFETCH(int, depth);
    QFETCH(bool, loads);
    // Each level holds a text and the next one, so every level but the last
    // is a branch of the outline.
    QByteArray bytes;
    for (int i = 1; i < depth; ++i)
        bytes += "<a>y";
    bytes += "<a>x@host.test";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("deep.xml"), bytes);
    XmlListDocument document;
    QString error;
    // Both loaders must give the same answer; isTooDeep reflects the second load.
    QCOMPARE(document.loadFile(path, error), loads);
    QCOMPARE(document.loadText(QString::fromLatin1(bytes), error), loads);
    QCOMPARE(document.isTooDeep(), !loads);
    if (!loads) {
        QCOMPARE(error, QStringLiteral("The elements are nested more than 256 levels deep."));
        QVERIFY(document.DocumentOutline().isEmpty());
        return;
    }
    const QList<XmlListDocument::Row> outline = document.DocumentOutline();
    // One outline row per level, with levels counted from 0, so the innermost row is at depth - 1.
    QCOMPARE(outline.size(), depth);
    QCOMPARE(outline.last().level, depth - 1);
    QCOMPARE(outline.last().sample, QStringLiteral("x@host.test"));
    QString recordPath;
    // The innermost element is a leaf with text, so it is its own record and the copy has one
    // column, named a.
    const auto fields =
        document.RecordOutline(outline.last().path, outline.last().name, recordPath);
    const QString target = folder.path(QStringLiteral("out.txt"));
    QVERIFY2(document.Copy(recordPath, fields, target, error), qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("[a]\r\nx@host.test\r\n"));
}

QTEST_GUILESS_MAIN(TestListImport)
#include "tst_listimport.moc"
