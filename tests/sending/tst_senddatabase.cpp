// A campaign sent to a table of an outside database by the whole sending
// engine, through the capture server on 127.0.0.1: the campaign filter in
// the query, the start position, the endings of a table that cannot be
// sent, and the send rule's moves and deletions while the server refuses a
// recipient. The table is an SQLite file reached as an ODBC data source.
#include "CaptureServer.h"
#include "DatabaseSource.h"
#include "EngineEvents.h"
#include "FakeClock.h"
#include "LogLines.h"
#include "MdbFixtures.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "SendRuleFixture.h"
#include "SqliteDataSource.h"
#include "TestDataFolder.h"
#include "clsSendMailX.h"

#include <QtTest>

#include <memory>

namespace {

// Runs clsSendMailX end to end against SQLite tables reached as an ODBC data source. Each test
// fills its tables, builds an engine aimed at a table location and calls SendMail. It then checks
// the recorded events, the capture server's messages, the log files and the rows left in the
// table. One SqliteDataSource is made in initTestCase and cleared before every test, while a fresh
// data folder, fake clock and scripted dialogs are made in init and dropped in cleanup after the
// engine. Row dates are counted back from kToday, the date the fake clock starts on, so each row's
// age in days is fixed when a send rule judges it. The last test calls the record-line formatter
// directly, without an engine.
const QDate kToday(2024, 3, 10);

// Gives the ISO date (YYYY-MM-DD) lying the given number of days before kToday; for example
// daysAgo(3) is 2024-03-07.
QString daysAgo(int days)
{
    return kToday.addDays(-days).toString(Qt::ISODate);
}

const QString kPeople = QStringLiteral(
    "CREATE TABLE People (ID INTEGER PRIMARY KEY, Name TEXT, Email TEXT, Country TEXT)");

// Builds one INSERT for People with the three text values wrapped in single quotes; the id fills
// %1 first, then the three strings fill %2 to %4 in a single multi-arg pass.
QString insertPerson(int id, const QString &name, const QString &email, const QString &country)
{
    return QStringLiteral("INSERT INTO People VALUES (%1, '%2', '%3', '%4')")
        .arg(id)
        .arg(name, email, country);
}

} // namespace

class TestSendDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sendsTheFilteredRowsFromTheStart();
    void endsATableThatCannotBeSent_data();
    void endsATableThatCannotBeSent();
    void endsAnAccessTableWithoutAddresses();
    void sendRuleMovesRemovesAndSendsWhileOneIsRefused();
    void deletesOneOfTwoIdenticalRows();
    void recordLineShowsNullsAndEmptyFields();

private:
    // Stores a fresh engine in m_engine, replacing any earlier one, gives it a subject and body
    // with placeholders, and hands back a pointer that m_engine still owns.
    clsSendMailX *newEngine(quint16 port, const QString &location);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The data source lives as long as the program (see SqliteDataSource).
    QTemporaryDir m_odbcFolder;
    std::unique_ptr<SqliteDataSource> m_source;
    // Owns the engine built by newEngine, so cleanup can destroy it before the other fixtures.
    std::unique_ptr<clsSendMailX> m_engine;
};

void TestSendDatabase::initTestCase()
{
    // The temporary directory is handed to SqliteDataSource as its folder; if it could not be
    // made, the whole case stops here.
    QVERIFY(m_odbcFolder.isValid());
    m_source =
        std::make_unique<SqliteDataSource>(m_odbcFolder.path(), QStringLiteral("vvtest_send"));
}

void TestSendDatabase::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_clock = std::make_unique<FakeClock>(QDateTime(kToday, QTime(9, 0)));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Each test issues CREATE TABLE for its own tables, which SQLite refuses if a table of that
    // name is left from an earlier test, so the shared source is cleared first.
    m_source->clear();
}

void TestSendDatabase::cleanup()
{
    // Destroys the fixtures in reverse order of creation, starting with the engine, which is the
    // last thing a test makes.
    m_engine.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
}

clsSendMailX *TestSendDatabase::newEngine(quint16 port, const QString &location)
{
    m_engine = localEngine(port, location);
    // [Name] takes the name column or, when that is empty, the name in the address field, and
    // [Field:Country] takes the Country column, as the checks on Bob's and Gus's messages show.
    m_engine->setSubject(QStringLiteral("Hi [Name] from [Field:Country]"));
    m_engine->setBodyText(QStringLiteral("Dear [Name]"));
    return m_engine.get();
}

void TestSendDatabase::sendsTheFilteredRowsFromTheStart()
{
    // Tests that send need the capture server, and they require python3 at this path before
    // anything starts.
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    QVERIFY(m_source->exec({
        kPeople,
        insertPerson(1, QStringLiteral("Ann"), QStringLiteral("ann@example.test"), "de"),
        insertPerson(2, QStringLiteral("Bob"), QStringLiteral("bob@example.test"), "at"),
        insertPerson(3, QStringLiteral("Carl"), QStringLiteral("carl@example.test"), "fr"),
        // Compared by the database: SQLite's "=" tells the case apart.
        insertPerson(4, QStringLiteral("Dora"), QStringLiteral("dora@example.test"), "DE"),
        insertPerson(5, QStringLiteral("Eve"), QStringLiteral("eve@example"), "de"),
        // "at" inside a longer value is not a match.
        insertPerson(6, QStringLiteral("Finn"), QStringLiteral("finn@example.test"), "austria"),
        insertPerson(7, QStringLiteral(""), QStringLiteral("Gus Lee <gus@example.test>"), "at"),
    }));
    clsSendMailX *engine = newEngine(server.port(), m_source->location(QStringLiteral("People")));
    // The bracketed column is compared with each comma-separated value. Ann 1 and Eve 5 match de,
    // and Bob 2 and Gus 7 match at. Dora (DE), Carl (fr) and Finn (austria) do not match.
    engine->setFilter(QStringLiteral("[country]=de, at"));
    // "2-" starts at the second matched row and runs to the end, so Ann is passed over and Bob,
    // Eve and Gus remain; Eve is reported as a skip, which leaves two sends.
    engine->setEmailToSend(QStringLiteral("2-"));
    // Recipients are handled in batches of two.
    engine->setSendGroup(2);
    // Records the engine's signals as text lines from here on, so it must be attached before
    // SendMail.
    EngineEvents events(*engine);
    engine->SendMail();

    // Four rows pass the filter; the first is passed over.
    QCOMPARE(events.lines.first(), QStringLiteral("Connected 6 4"));
    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(),
             QStringList({QStringLiteral("bob@example.test"), QStringLiteral("gus@example.test")}));
    const QList<QJsonObject> saved = server.messages();
    const QJsonObject bob = CaptureServer::messageTo(saved, QStringLiteral("bob@example.test"));
    QCOMPARE(CaptureServer::header(bob, "Subject"), QStringLiteral("Hi Bob from at"));
    QCOMPARE(CaptureServer::header(bob, "To"), QStringLiteral("Bob <bob@example.test>"));
    // An empty name column leaves the name to the address field.
    const QJsonObject gus = CaptureServer::messageTo(saved, QStringLiteral("gus@example.test"));
    QCOMPARE(CaptureServer::header(gus, "To"), QStringLiteral("Gus Lee <gus@example.test>"));
    // Exactly one skip event, for Eve, whose text is her address and the reason joined by a
    // semicolon.
    QCOMPARE(events.of(QStringLiteral("Progress Skip")),
             QStringList{QStringLiteral(
                 "Progress Skip 1 eve@example;Email address is matched to the filter  1")});
    // Bob and Gus are sent and Eve is skipped; Ann, who lies before the start, is counted in
    // neither.
    QCOMPARE(engine->AddressesSent(), 2);
    QCOMPARE(engine->AddressesSkip(), 1);
    // Without a send rule the table stays as it was.
    QCOMPARE(m_source->rows(QStringLiteral("SELECT COUNT(*) FROM People")), QStringList{"7"});
}

void TestSendDatabase::endsATableThatCannotBeSent_data()
{
    QTest::addColumn<QString>("location"); // %1 is the data source
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QStringList>("events"); // every event of the job
    QTest::addColumn<QString>("errorLine");  // the error log, begins with

    // A working location of People, for the rows that fail for reasons other than the location
    // itself; the test body fills %1 with the data source name.
    const QString people = QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:People)");
    // The location has no TB: part. The event and the log repeat it with the password shown as
    // ***, and the test body checks that the password text appears in no error line.
    QTest::newRow("a location without its table")
        << QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:ann;PW:secret)") << QString() << QString()
        << false
        << QStringList{"Completed 30008 Bad address format: SN:%1(DB:SQL Server6.5;DN:;UN:ann;"
                       "PW:***"}
        << "SendDbMailingList: Bad address format: SN:%1(DB:SQL Server6.5;DN:;UN:ann;PW:***";
    // Appending _none names a data source that does not exist, so only the start of the event and
    // of the log line is fixed.
    QTest::newRow("no such data source")
        << QStringLiteral("SN:%1_none(DB:SQL Server6.5;DN:;UN:;PW:;TB:People)") << QString()
        << QString() << false << QStringList{"Completed 30011 "}
        << "clsSendMailX_SendDbMailingList error: ";
    QTest::newRow("an unknown kind")
        << QStringLiteral("SN:%1(DB:Oracle;DN:;UN:;PW:;TB:People)") << QString() << QString()
        << false << QStringList{"Completed 30011 Unknown database kind: Oracle"}
        << "clsSendMailX_SendDbMailingList error: Unknown database kind: Oracle";
    QTest::newRow("no such table")
        << QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:Nobody)") << QString() << QString()
        << false << QStringList{"Completed 30001 can not find any column in table-Nobody"}
        << "SendDbMailingList: can not find any column in table-Nobody";
    // Names has a Name column but no e-mail column; note that the event and the log word the same
    // failure differently.
    QTest::newRow("no e-mail column")
        << QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:Names)") << QString() << QString()
        << false
        << QStringList{"Completed 30001 Invalid mailling list database: can not find the email "
                       "address field."}
        << "OpenMailingListDB(): Invalid mailing list format: can not find the email address "
           "field.";
    // A send rule needs a Date column, which People lacks.
    QTest::newRow("a send rule without a Date column")
        << people << QString() << QString() << true
        << QStringList{"Completed 30001 Invalid mailing list format: can not find the Date field "
                       "for Rule."}
        << "SendDbMailingList: Invalid mailing list format: can not find the Date field for Rule.";
    const QStringList noFilterColumn{"Completed 30001 Invalid mailing list format: can not find "
                                     "column name of filter in the database table"};
    // mid(16) drops the 16 characters of "Completed 30001 " (9 + 1 + 5 + 1), so the log line is
    // the event text after the code, with its own prefix.
    QTest::newRow("a filter on a missing column")
        << people << QStringLiteral("[Region]=north") << QString() << false << noFilterColumn
        << "SendDbMailingList: " + noFilterColumn.first().mid(16);
    QTest::newRow("a filter without values")
        << people << QStringLiteral("[Country]=") << QString() << false << noFilterColumn
        << "SendDbMailingList: " + noFilterColumn.first().mid(16);
    QTest::newRow("an empty table")
        << QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:Empty)") << QString() << QString()
        << false << QStringList{"Completed 30007 table: Empty is empty."}
        << "SendDbMailingList: table: Empty is empty.";
    // A filter that leaves no row ends with the same code 30007 and wording as a table that has no
    // rows.
    QTest::newRow("a filter that matches no row")
        << people << QStringLiteral("[Country]=se") << QString() << false
        << QStringList{"Completed 30007 table: People is empty."}
        << "SendDbMailingList: table: People is empty.";
    // Start 0 is refused before connecting; the message reports the two rows of People and the
    // range as it was given.
    QTest::newRow("start 0")
        << people << QString() << QStringLiteral("0-") << false
        << QStringList{"Completed 30009 Start position or number of email to be sent is invalid "
                       "- TotalEmails: 2, EmailToSend: 0-"}
        << "SendDbMailingList: Start position or number of email to be sent is invalid - "
           "TotalEmails: 2, EmailToSend: 0-";
    // Start 3 with only two rows gets as far as Connected and then stops with 30009; the empty
    // errorLine makes the test require that no error line is logged.
    QTest::newRow("start beyond the rows")
        << people << QString() << QStringLiteral("3-") << false
        << QStringList{"Connected 3 2", "Completed 30009 Start position is over the number of "
                                        "emails in the database table."}
        << QString();
}

void TestSendDatabase::endsATableThatCannotBeSent()
{
    QFETCH(QString, location);
    QFETCH(QString, filter);
    QFETCH(QString, range);
    QFETCH(bool, withRule);
    QFETCH(QStringList, events);
    QFETCH(QString, errorLine);
    // People gets two rows and no Date column, Names has no e-mail column and Empty has no rows,
    // so each data row finds the table it needs.
    QVERIFY(m_source->exec({
        kPeople,
        QStringLiteral("CREATE TABLE Names (Name TEXT)"),
        QStringLiteral("CREATE TABLE Empty (Email TEXT)"),
        insertPerson(1, QStringLiteral("Ann"), QStringLiteral("ann@example.test"), "de"),
        insertPerson(2, QStringLiteral("Bob"), QStringLiteral("bob@example.test"), "at"),
    }));
    const QString dataSource = m_source->dataSource();
    // Nothing is sent, so nothing listens.
    clsSendMailX *engine = newEngine(PeerProcess::freePort(), location.arg(dataSource));
    engine->setFilter(filter);
    engine->setEmailToSend(range);
    if (withRule)
        engine->setRule(sendRule(QStringLiteral("3"), {SendRuleActions::SendOnDay}));
    EngineEvents recorded(*engine);
    engine->SendMail();

    // The event counts must agree, and each event must then begin with its expected text once %1
    // is replaced by the data source name; text after that may differ.
    QCOMPARE(recorded.lines.size(), events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QString expected = QString(events.at(i)).replace(QStringLiteral("%1"), dataSource);
        QVERIFY2(recorded.lines.at(i).startsWith(expected),
                 qPrintable(recorded.lines.at(i) + QStringLiteral(" <> ") + expected));
    }
    const QStringList errors = logLines(modUtility::LogFile::Error);
    // Either no error line at all, or exactly one that begins with the expected text.
    if (errorLine.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QString(errorLine).replace("%1", dataSource)),
                 qPrintable(errors.first()));
    }
    // No error line may contain the password given in the first row's location.
    QVERIFY(!errors.join('\n').contains(QStringLiteral("secret")));
}

void TestSendDatabase::endsAnAccessTableWithoutAddresses()
{
    // Runs only when the Access fixtures are available; the Shippers table of the copied file
    // yields the missing-address ending.
    VV_REQUIRE_MDB_FIXTURES();
    const QString nwind =
        MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), m_folder->programFolder());
    clsSendMailX *engine =
        newEngine(PeerProcess::freePort(),
                  QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:;TB:Shippers)").arg(nwind));
    EngineEvents recorded(*engine);
    engine->SendMail();
    QCOMPARE(recorded.lines,
             QStringList{"Completed 30001 Invalid mailling list database: can not find the email "
                         "address field."});
}

void TestSendDatabase::sendRuleMovesRemovesAndSendsWhileOneIsRefused()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    savePreferences(
        [](clsPreference &preference) { preference.setFilter(QStringLiteral("spam;")); });
    // No primary key: a row is found again by all its values.
    const QStringList rows = {
        "1|a3@example.test|" + daysAgo(3), "2|reject1@example.test|" + daysAgo(3),
        "3|b2@example.test|" + daysAgo(2), "4|c4@example.test|" + daysAgo(4),
        "5|bad address|" + daysAgo(3),     "6|e3@spam.test|" + daysAgo(3),
        "7|nodate@example.test|NULL",      "8|d3@example.test|" + daysAgo(3),
    };
    QStringList statements{
        QStringLiteral("CREATE TABLE Members (No INTEGER, Email TEXT, Date TEXT)")};
    // Each row is No|Email|Date. The date is quoted as text, except the literal NULL, which goes
    // in unquoted so that the column holds SQL NULL.
    for (const QString &row : rows) {
        const QStringList values = row.split('|');
        statements << QStringLiteral("INSERT INTO Members VALUES (%1, '%2', %3)")
                          .arg(values[0], values[1],
                               values[2] == "NULL" ? values[2] : "'" + values[2] + "'");
    }
    QVERIFY(m_source->exec(statements));
    const QString target = m_folder->path(QStringLiteral("MailingList/past.txt"));
    // The move target's folder must exist before the job writes to it.
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));

    clsSendMailX *engine = newEngine(server.port(), m_source->location(QStringLiteral("Members")));
    // Rows 1, 2, 5, 6 and 8 are dated three days back; rows 3, 4 and 7 are not, and they land in
    // the Skip log by address alone.
    engine->setRule(sendRule(
        QStringLiteral("3"),
        {SendRuleActions::SendOnDay, SendRuleActions::RemoveFromList, SendRuleActions::MoveToList},
        target));
    // Recipients are handled in batches of three.
    engine->setSendGroup(3);
    EngineEvents events(*engine);
    engine->SendMail();

    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(),
             QStringList({QStringLiteral("a3@example.test"), QStringLiteral("d3@example.test")}));
    // reject1 is the one recipient the server refuses.
    QCOMPARE(engine->AddressUnSent(), 1);
    // Five skips make up the eight rows with the two sent and the one refused: b2, c4, bad
    // address, e3 and nodate.
    QCOMPARE(engine->AddressesSkip(), 5);
    // Rows not sent under the rule leave their address alone in the log.
    QVERIFY(logLines(modUtility::LogFile::Error).filter(QStringLiteral(" error: ")).isEmpty());
    QCOMPARE(logLines(modUtility::LogFile::Skip),
             QStringList({"b2@example.test", "c4@example.test",
                          "e3@spam.test, Reason: email found in filter", "nodate@example.test"}));
    // Accepted rows and the matched row that was never sent left the table;
    // the refused recipient stays.
    QCOMPARE(m_source->rows(QStringLiteral("SELECT No, Email, Date FROM Members ORDER BY No")),
             QStringList({rows[1], rows[2], rows[3], rows[4], rows[6]}));
    // Every matched row reached the move target, sent or not.
    QCOMPARE(QString::fromUtf8(TestDataFolder::readFile(target)).split("\r\n", Qt::SkipEmptyParts),
             QStringList({QString(rows[0]).replace('|', ','), QString(rows[1]).replace('|', ','),
                          QString(rows[5]).replace('|', ','), QString(rows[7]).replace('|', ',')}));
}

void TestSendDatabase::deletesOneOfTwoIdenticalRows()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    // Both rows hold the same address and the same date five days back, so no column tells them
    // apart.
    const QString row = QStringLiteral("'twin@example.test', '%1'").arg(daysAgo(5));
    QVERIFY(m_source->exec({QStringLiteral("CREATE TABLE Twins (Email TEXT, Date TEXT)"),
                            "INSERT INTO Twins VALUES (" + row + ")",
                            "INSERT INTO Twins VALUES (" + row + ")"}));
    clsSendMailX *engine = newEngine(server.port(), m_source->location(QStringLiteral("Twins")));
    // Rule 5 matches both rows, and RemoveFromList deletes each row that is handled.
    engine->setRule(sendRule(QStringLiteral("5"),
                             {SendRuleActions::SendOnDay, SendRuleActions::RemoveFromList}));
    // Only the first of the two is in the range.
    engine->setEmailToSend(QStringLiteral("1"));
    EngineEvents events(*engine);
    engine->SendMail();
    QCOMPARE(events.lines.last(), QStringLiteral("Completed 0 Send mail completed"));
    QCOMPARE(server.receivedBy(), QStringList{QStringLiteral("twin@example.test")});
    // One row remains, so the delete removed only the row that was sent and not every row with the
    // same values.
    QCOMPARE(m_source->rows(QStringLiteral("SELECT Email, Date FROM Twins")),
             QStringList{"twin@example.test|" + daysAgo(5)});
}

void TestSendDatabase::recordLineShowsNullsAndEmptyFields()
{
    // A null QString gives an empty field and a QString-typed variant built from its meta type
    // gives Can't display. The integer prints as 7 and the trailing space of "x " is kept. The
    // fields are joined by commas without quotes.
    QCOMPARE(DatabaseSource::GetRecordLine({QString(), QVariant(QMetaType(QMetaType::QString)),
                                            qlonglong(7), QStringLiteral("x ")}),
             QStringLiteral(",Can't display,7,x "));
}

// QTEST_MAIN supplies main() and the application object; the moc include supplies the Q_OBJECT
// code for the class declared in this .cpp.
QTEST_MAIN(TestSendDatabase)
#include "tst_senddatabase.moc"
