// The location of a list kept in an outside table and the picker that
// builds it: the location texts of each kind and the values they cannot
// hold, the checks of OK with their tabs and focus, and the table list read
// once per change (tables before views) from a real Access file and an
// SQLite data source, with the window offscreen.
#include "DatabaseListLocation.h"
#include "LogLines.h"
#include "MdbFixtures.h"
#include "ScriptedDialogs.h"
#include "SqliteDataSource.h"
#include "TestDataFolder.h"
#include "frmSelectDataBase.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Looks up a control by object name and type among all descendants. A missing or differently typed
// control stops the whole run with qFatal instead of failing one check, so a renamed control shows
// at once.
template<typename T> T *control(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Sends a real left mouse click, so the button emits clicked and the window's handlers run as they
// would for a user.
void click(const QWidget &window, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

// setText emits textChanged but not textEdited, so only what the window does on textChanged sees
// this entry.
void type(const QWidget &window, const char *name, const QString &text)
{
    control<QLineEdit>(window, name)->setText(text);
}

// Item texts in the box's own order, so a test can check that tables come before views.
QStringList items(const QComboBox &box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

} // namespace

// Each test slot runs with a fresh data folder and scripted dialogs, made by init and dropped by
// cleanup, so files and recorded messages do not carry over between slots.
class TestSelectDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void locationTexts_data();
    void locationTexts();
    void okChecksTheEntriesInOrder_data();
    void okChecksTheEntriesInOrder();
    void okOnTheFirstTabAsksForTheDatabase();
    void listsAccessTablesBeforeViews();
    void listsADataSourceOncePerChange();
    void refusesAValueTheLocationCannotHold();
    void showsAFailedConnectionWithoutItsPassword();
    void browsesForTheAccessFile();
    void cancelAndTheCloseBoxCancel();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestSelectDatabase::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestSelectDatabase::cleanup()
{
    m_dialogs.reset();
    m_folder.reset();
}

// Each row builds a location from six fields and expects its text in the form
// SN:server(DB:kind;DN:database;UN:user;PW:password;TB:table). notKept names the one field the
// text cannot give back unchanged, and is empty when every field survives. For example, the
// password a;b yields PW:a;b;TB:People; the inner ; looks like the end of the password, so notKept
// is password.
void TestSelectDatabase::locationTexts_data()
{
    QTest::addColumn<QStringList>("fields"); // server, kind, database, user, password, table
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notKept");

    QTest::newRow("Access") << QStringList{"C:\\Lists\\club.mdb", "Access", "", "", "", "Members"}
                            << "SN:C:\\Lists\\club.mdb(DB:Access;DN:;UN:;PW:;TB:Members)"
                            << QString();
    QTest::newRow("SQL Server, Windows logon")
        << QStringList{"SALES01", "SQL Server", "Crm", "", "", "Customers"}
        << "SN:SALES01(DB:SQL Server;DN:Crm;UN:;PW:;TB:Customers)" << QString();
    QTest::newRow("data source with a user")
        << QStringList{"lists", "SQL Server6.5", "main", "ann", "pa ss", "People"}
        << "SN:lists(DB:SQL Server6.5;DN:main;UN:ann;PW:pa ss;TB:People)" << QString();
    // Brackets in a password are written as typed and do not stop the text from reading back.
    QTest::newRow("a password holding a placeholder")
        << QStringList{"lists", "SQL Server6.5", "main", "ann", "a[TB]b[dn]", "People"}
        << "SN:lists(DB:SQL Server6.5;DN:main;UN:ann;PW:a[TB]b[dn];TB:People)" << QString();
    QTest::newRow("a password holding ;")
        << QStringList{"lists", "SQL Server6.5", "main", "ann", "a;b", "People"}
        << "SN:lists(DB:SQL Server6.5;DN:main;UN:ann;PW:a;b;TB:People)"
        << "password";
    // An opening bracket in an Access path is where the field list starts, so the server name is
    // the field reported.
    QTest::newRow("a path holding (")
        << QStringList{"/home/ann/lists (old)/club.mdb", "Access", "", "", "", "Members"}
        << "SN:/home/ann/lists (old)/club.mdb(DB:Access;DN:;UN:;PW:;TB:Members)"
        << "server name";
    QTest::newRow("a database holding ;")
        << QStringList{"SALES01", "SQL Server", "C;rm", "", "", "T"}
        << "SN:SALES01(DB:SQL Server;DN:C;rm;UN:;PW:;TB:T)"
        << "database name";
    QTest::newRow("a user holding ;") << QStringList{"s", "SQL Server", "d", "a;n", "p", "T"}
                                      << "SN:s(DB:SQL Server;DN:d;UN:a;n;PW:p;TB:T)"
                                      << "user name";
    QTest::newRow("a table holding )") << QStringList{"s", "SQL Server", "d", "", "", "T(1)"}
                                       << "SN:s(DB:SQL Server;DN:d;UN:;PW:;TB:T(1))"
                                       << "table name";
    // The user name xpw:y is kept, yet the row expects the password to be reported, because the
    // text now holds a pw: marker inside the user field.
    QTest::newRow("a marker inside a value")
        << QStringList{"s", "SQL Server", "d", "xpw:y", "secret", "T"}
        << "SN:s(DB:SQL Server;DN:d;UN:xpw:y;PW:secret;TB:T)"
        << "password";
    // A trailing blank on the password is enough to have it reported.
    QTest::newRow("a blank around a password")
        << QStringList{"s", "SQL Server", "d", "u", "p ", "T"}
        << "SN:s(DB:SQL Server;DN:d;UN:u;PW:p ;TB:T)"
        << "password";
}

// Compares the written text and the reported field. Only for rows with every field kept, it then
// checks that Read on the text gives back an equal location.
void TestSelectDatabase::locationTexts()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, text);
    QFETCH(QString, notKept);
    const DatabaseListLocation location{fields[0], fields[1], fields[2],
                                        fields[3], fields[4], fields[5]};
    QCOMPARE(location.Text(), text);
    QCOMPARE(location.FieldNotKept().value_or(QString()), notKept);
    if (notKept.isEmpty())
        QCOMPARE(DatabaseListLocation::Read(text), std::optional(location));
}

// Rows give the kind as a list index (0 Access, 1 SQL Server, 2 data source, going by the row
// names), and logon 1 for a user logon or 0 for the Windows logon. They also give the refusal
// expected from OK: its message, the tab it returns to and the Control to focus. The complete row
// expects no refusal, so its tab and focus of 0 are not compared.
void TestSelectDatabase::okChecksTheEntriesInOrder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("entries"); // file or server, user, database, table
    QTest::addColumn<int>("logon");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("focus");

    using Control = SelectDataBaseForm::Control;
    // A path the test machine is not expected to have, so the file check fails after the name
    // check has passed.
    const QString missing = QStringLiteral("/nowhere/club.mdb");
    QTest::newRow("Access, nothing")
        << 0 << QStringList{"", "", "", "T"} << 1 << "Please select a database name." << 1
        << int(Control::txtAccessDatabase);
    QTest::newRow("Access, a missing file")
        << 0 << QStringList{missing, "", "", "T"} << 1 << "File '" + missing + "' not found." << 1
        << int(Control::txtAccessDatabase);
    QTest::newRow("SQL Server, no server")
        << 1 << QStringList{"", "", "", ""} << 1 << "Please select a server name." << 1
        << int(Control::txtServer);
    QTest::newRow("SQL Server, no user")
        << 1 << QStringList{"s", "", "", ""} << 1 << "Please enter your user name." << 1
        << int(Control::txtUserName);
    // With logon 0 no user name is asked for, so the empty database is the first gap found.
    QTest::newRow("SQL Server, Windows logon, no database")
        << 1 << QStringList{"s", "", "", ""} << 0 << "Please select a database name." << 1
        << int(Control::txtDatabase);
    QTest::newRow("data source, no table")
        << 2 << QStringList{"s", "u", "d", ""} << 1 << "Please select or enter a table name." << 2
        << int(Control::cboTable);
    QTest::newRow("data source, complete")
        << 2 << QStringList{"s", "u", "d", "T"} << 1 << QString() << 0 << 0;
}

// Fills a SelectDataBaseForm without a window, then asks ValidForm for the first refusal in
// checking order. When there is none, the remaining columns are not checked.
void TestSelectDatabase::okChecksTheEntriesInOrder()
{
    QFETCH(int, kind);
    QFETCH(QStringList, entries);
    QFETCH(int, logon);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(int, focus);
    SelectDataBaseForm form;
    form.setKind(kind);
    form.setLogon(logon);
    // The first entry goes to the Access file field for kind 0 and to the server field for the
    // other kinds, chosen by pointer to member.
    form.setConnectionEntry(kind == 0 ? &SelectDataBaseState::accessDatabase
                                      : &SelectDataBaseState::server,
                            entries[0]);
    form.setConnectionEntry(&SelectDataBaseState::userName, entries[1]);
    form.setConnectionEntry(&SelectDataBaseState::database, entries[2]);
    form.setTable(entries[3]);
    const std::optional<SelectDataBaseForm::Refusal> refusal = form.ValidForm();
    QCOMPARE(refusal.has_value(), !message.isEmpty());
    if (!refusal)
        return;
    QCOMPARE(refusal->message, message);
    QCOMPARE(int(refusal->tab), tab);
    QCOMPARE(int(refusal->focus), focus);
}

// With nothing entered, OK on the opening tab shows one information message titled like the
// window. It moves to tab 1 with the Access frame shown and the file box focused. The picker stays
// open, still counts as cancelled and has no location text.
void TestSelectDatabase::okOnTheFirstTabAsksForTheDatabase()
{
    frmSelectDataBase picker;
    picker.show();
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select Database"));
    QCOMPARE(control<QListWidget>(picker, "lstDBMS")->currentItem()->text(),
             QStringLiteral("MS Access"));
    click(picker, "cmdOK");
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Select Database"));
    QCOMPARE(m_dialogs->messages().first().icon, QMessageBox::Information);
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Please select a database name."));
    QCOMPARE(control<QTabWidget>(picker, "SSTab1")->currentIndex(), 1);
    QVERIFY(control<QGroupBox>(picker, "fraAccess")->isVisible());
    QVERIFY(!control<QGroupBox>(picker, "fraSQLServer")->isVisible());
    QCOMPARE(picker.focusWidget(), control<QLineEdit>(picker, "txtAccessDatabase"));
    QVERIFY(picker.isVisible());
    QVERIFY(picker.Cancelled());
    QVERIFY(picker.DataBaseString().isEmpty());
}

void TestSelectDatabase::listsAccessTablesBeforeViews()
{
    VV_REQUIRE_MDB_FIXTURES();
    // Works on a copy inside the test folder, and the picker opens that copy.
    const QString nwind = MdbFixtures::copyTo(QStringLiteral("nwind.mdb"), m_folder->baseFolder());
    frmSelectDataBase picker;
    picker.show();
    // The first Next leaves the kind page for tab 1. After the second Next, which reads the
    // tables, Next is disabled.
    click(picker, "cmdNext");
    type(picker, "txtAccessDatabase", nwind);
    click(picker, "cmdNext");
    QVERIFY(!control<QPushButton>(picker, "cmdNext")->isEnabled());
    const QStringList tables = items(*control<QComboBox>(picker, "cboTable"));
    // nwind's nine tables, then its views.
    QVERIFY2(tables.indexOf("Shippers") < 9 && tables.indexOf("Umsätze") < 9
                 && tables.indexOf("Invoices") >= 9,
             qPrintable(tables.join(',')));
    // Choosing a table and pressing OK closes the picker with no message and not cancelled. The
    // location names the copied file as server, with empty database, user and password.
    control<QComboBox>(picker, "cboTable")->setCurrentText(QStringLiteral("Shippers"));
    click(picker, "cmdOK");
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(!picker.isVisible());
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.DataBaseString(),
             QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:;TB:Shippers)").arg(nwind));
}

void TestSelectDatabase::listsADataSourceOncePerChange()
{
    QTemporaryDir folder;
    SqliteDataSource source(folder.path(), QStringLiteral("vvtest_picker"));
    // The view Adults sorts before both tables by name, so its last place in the expected list
    // shows that tables are listed first.
    QVERIFY(source.exec({QStringLiteral("CREATE TABLE People (Email TEXT)"),
                         QStringLiteral("CREATE VIEW Adults AS SELECT * FROM People"),
                         QStringLiteral("CREATE TABLE Zoo (Email TEXT)")}));
    frmSelectDataBase picker;
    int listings = 0;
    // Counts each listing the form asks for and passes it on to the real ListTables.
    picker.form().setLister([&listings](const DatabaseListLocation &connection) {
        ++listings;
        return SelectDataBaseForm::ListTables(connection);
    });
    picker.show();
    // Row 2 of the kind list is the data source kind: its server label asks for a data source
    // name, and the Windows logon option is disabled.
    control<QListWidget>(picker, "lstDBMS")->setCurrentRow(2);
    click(picker, "cmdNext");
    QVERIFY(control<QGroupBox>(picker, "fraSQLServer")->isVisible());
    QCOMPARE(control<QLabel>(picker, "lblServerName")->text(),
             QStringLiteral("1. Use data source name:"));
    QVERIFY(!control<QRadioButton>(picker, "OptLogon_0")->isEnabled());
    QVERIFY(control<QRadioButton>(picker, "OptLogon_1")->isChecked());
    type(picker, "txtServer", source.dataSource());
    type(picker, "txtDatabase", QStringLiteral("lists"));
    // A data source needs a user name: without one the tables are not read.
    click(picker, "cmdNext");
    QCOMPARE(listings, 0);
    QCOMPARE(control<QComboBox>(picker, "cboTable")->count(), 0);
    click(picker, "cmdOK");
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Please enter your user name."));
    QCOMPARE(control<QTabWidget>(picker, "SSTab1")->currentIndex(), 1);

    type(picker, "txtUserName", QStringLiteral("ann"));
    click(picker, "cmdNext");
    QCOMPARE(listings, 1);
    // The one message is the earlier user-name refusal, so the listing itself reported nothing; if
    // the check fails, the last message text is printed.
    QVERIFY2(m_dialogs->messages().size() == 1, qPrintable(m_dialogs->lastMessageText()));
    QCOMPARE(items(*control<QComboBox>(picker, "cboTable")),
             QStringList({"People", "Zoo", "Adults"}));
    // Entering the tab again without a change, also after choosing another
    // kind, reads nothing.
    control<QTabWidget>(picker, "SSTab1")->setCurrentIndex(0);
    control<QListWidget>(picker, "lstDBMS")->setCurrentRow(1);
    control<QListWidget>(picker, "lstDBMS")->setCurrentRow(2);
    control<QTabWidget>(picker, "SSTab1")->setCurrentIndex(2);
    QCOMPARE(listings, 1);
    QCOMPARE(control<QComboBox>(picker, "cboTable")->count(), 3);
    // A change reads the list anew, each table once.
    source.exec({QStringLiteral("DROP TABLE Zoo")});
    // Editing only the password changes the location, and that is enough for tab 2 to read the
    // list again.
    control<QTabWidget>(picker, "SSTab1")->setCurrentIndex(1);
    type(picker, "txtPassword", QStringLiteral("x"));
    control<QTabWidget>(picker, "SSTab1")->setCurrentIndex(2);
    QCOMPARE(listings, 2);
    QCOMPARE(items(*control<QComboBox>(picker, "cboTable")), QStringList({"People", "Adults"}));

    // OK takes the current table, People, and writes the data source kind as SQL Server6.5 with
    // the typed password.
    click(picker, "cmdOK");
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.DataBaseString(),
             QStringLiteral("SN:%1(DB:SQL Server6.5;DN:lists;UN:ann;PW:x;TB:People)")
                 .arg(source.dataSource()));
}

void TestSelectDatabase::refusesAValueTheLocationCannotHold()
{
    // The file exists but holds no database. The stubbed lister answers with one table and an
    // empty second field, so no real connection is tried.
    const QString file = m_folder->writeFile(QStringLiteral("club.mdb"), "not really");
    frmSelectDataBase picker;
    picker.form().setLister([](const DatabaseListLocation &) {
        return SelectDataBaseForm::Listing{{QStringLiteral("Members")}, QString()};
    });
    picker.show();
    click(picker, "cmdNext");
    type(picker, "txtAccessDatabase", file);
    type(picker, "txtAccessPW", QStringLiteral("a;b"));
    click(picker, "cmdNext");
    // OK refuses the password a;b, which the location text cannot keep. It returns to tab 1 with
    // the password box focused and makes no location.
    click(picker, "cmdOK");
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        QStringLiteral("The password cannot be kept in the list's location")));
    QCOMPARE(control<QTabWidget>(picker, "SSTab1")->currentIndex(), 1);
    QCOMPARE(picker.focusWidget(), control<QLineEdit>(picker, "txtAccessPW"));
    QVERIFY(picker.isVisible());
    QVERIFY(picker.DataBaseString().isEmpty());
    // A password holding a placeholder is kept as typed.
    type(picker, "txtAccessPW", QStringLiteral("a[TB]"));
    click(picker, "cmdOK");
    QCOMPARE(picker.DataBaseString(),
             QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:a[TB];TB:Members)").arg(file));
}

void TestSelectDatabase::showsAFailedConnectionWithoutItsPassword()
{
    // Without a stubbed lister, Next tries to open the fake file and fails.
    const QString file = m_folder->writeFile(QStringLiteral("club.mdb"), "not really");
    frmSelectDataBase picker;
    picker.show();
    click(picker, "cmdNext");
    type(picker, "txtAccessDatabase", file);
    type(picker, "txtAccessPW", QStringLiteral("secret"));
    click(picker, "cmdNext");
    // Exactly one message appears: the failure text, then after CR LF the connection string with
    // the password shown as ***.
    QCOMPARE(m_dialogs->messages().size(), 1);
    const QString shown = m_dialogs->lastMessageText();
    QVERIFY2(shown.startsWith(QStringLiteral("Connection to Database Failed: ")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("\r\nProvider=Microsoft.Jet.OLEDB.4.0;Data Source=")
                            + file
                            + QStringLiteral(";Persist Security Info=False;User "
                                             "Id=;Password=***")),
             qPrintable(shown));
    // The error log gets lines, the first starting with the form's listing routine, and none of
    // them holds the password.
    const QStringList errors = logLines(modUtility::LogFile::Error);
    QVERIFY(!errors.isEmpty());
    QVERIFY(errors.first().startsWith(QStringLiteral("frmSelectDataBase_PopulateTable error: ")));
    QVERIFY(!errors.join('\n').contains(QStringLiteral("secret")));
    QCOMPARE(control<QComboBox>(picker, "cboTable")->count(), 0);
}

void TestSelectDatabase::browsesForTheAccessFile()
{
    frmSelectDataBase picker;
    picker.show();
    click(picker, "cmdNext");
    // The scripted dialog returns this name once. The box takes it as chosen, and the dialog is
    // recorded with a filter for .mdb files.
    m_dialogs->setNextFileName(QStringLiteral("/data/club.mdb"));
    click(picker, "cmdBrowse");
    QCOMPARE(control<QLineEdit>(picker, "txtAccessDatabase")->text(),
             QStringLiteral("/data/club.mdb"));
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    QVERIFY(m_dialogs->fileDialogs().first().filter.contains(QStringLiteral("*.mdb")));
    // A cancelled dialog empties the box.
    click(picker, "cmdBrowse");
    QVERIFY(control<QLineEdit>(picker, "txtAccessDatabase")->text().isEmpty());
}

// Cancel hides the picker and marks it cancelled. The flag is cleared by hand before the picker is
// shown again, so the close box is seen to set it on its own.
void TestSelectDatabase::cancelAndTheCloseBoxCancel()
{
    frmSelectDataBase picker;
    picker.show();
    click(picker, "cmdCancel");
    QVERIFY(!picker.isVisible());
    QVERIFY(picker.Cancelled());
    picker.setCancelled(false);
    picker.show();
    picker.close();
    QVERIFY(!picker.isVisible());
    QVERIFY(picker.Cancelled());
}

QTEST_MAIN(TestSelectDatabase)
#include "tst_selectdatabase.moc"
