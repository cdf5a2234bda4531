/*
 * Checks the program's start-up: the version and error-log banner, trimming of a large log, and
 * each way the start refuses and closes. Those ways are a missing, damaged or unwritable database
 * and a program folder that cannot be written. It also covers a first start that creates private
 * files, and the splash window. Every case builds its own MainWindowFixture, which provides the
 * temporary folders, recorded dialogs and error log. The helpers work together so that a refused
 * start can be shown to leave every file below the program folder byte for byte as it was. cleanup
 * resets the splash and the pointer, which live for the whole process.
 */
#include "AppPaths.h"
#include "FakeClock.h"
#include "HelpPages.h"
#include "LogReports.h"
#include "MainWindowFixture.h"
#include "ObeyFilePermissions.h"
#include "ProgramInfo.h"
#include "RegistryAPI.h"
#include "ScreenPointer.h"
#include "SettingsKeys.h"
#include "SqliteConnection.h"
#include "frmSplash.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Notes every splash window that is shown while it lives.
class SplashWatch : public QObject
{
public:
    // The filter is installed on the application, so it sees the Show event of every object,
    // including a splash created later. It is removed again when the watcher ends.
    SplashWatch() { qApp->installEventFilter(this); }
    ~SplashWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    bool hourglassWhenShown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The pointer state is read at the moment of showing, so a case can tell that the
        // hourglass was already on when the splash appeared.
        if (event->type() == QEvent::Show && qobject_cast<frmSplash *>(watched)) {
            ++shown;
            hourglassWhenShown = ScreenPointer::isHourglass();
        }
        // Returning false lets every event continue to its object; the watcher only counts.
        return false;
    }
};

QString nativeDatabasePath()
{
    return QDir::toNativeSeparators(ApplicationDatabase::Path());
}

// Writes the dealer section with CRLF line ends into the settings folder; settings must be
// reloaded afterwards for the code to take effect.
void writeDealerCode(const TestDataFolder &folder, const QByteArray &code)
{
    QFile ini(folder.configFolder() + QStringLiteral("/vevivade.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write vevivade.ini");
    ini.write("[Dealer]\r\nName=Some Dealer\r\nWebSite=https://dealer.example/\r\nCode=" + code
              + "\r\n");
}

// The kinds of damaged database file that a start must refuse. Each one gives a different reason
// in the message.
enum class Damage { ZeroBytes, RandomBytes, CutShort, PageOverwritten, ForeignTables, TableGone };

void runOn(const QString &databasePath, const QString &statement)
{
    // A failed open or statement ends the whole run, because a case built on a half-made file
    // would prove nothing.
    auto opened = SqliteConnection::open(databasePath);
    if (!opened || !(*opened)->execute(statement, {}))
        qFatal("cannot run %s", qPrintable(statement));
}

// The program's database, damaged so.
void writeDamagedDatabase(const TestDataFolder &folder, Damage damage)
{
    const QString path = ApplicationDatabase::Path();
    // Creates a proper database and returns its bytes, so the damaging cases start from a real
    // file.
    const auto create = [&] {
        if (!ApplicationDatabase::Create(path))
            qFatal("cannot create the test database");
        return TestDataFolder::readFile(path);
    };
    switch (damage) {
    case Damage::ZeroBytes:
        folder.writeFile(ApplicationDatabase::FileName(), {});
        break;
    case Damage::RandomBytes: {
        QByteArray bytes(64 * 1024, Qt::Uninitialized);
        // A fixed seed gives the same 64 KiB on every run: 16384 words of four bytes fill the
        // array exactly.
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        folder.writeFile(ApplicationDatabase::FileName(), bytes);
        break;
    }
    case Damage::CutShort: {
        const QByteArray whole = create();
        // Half of a valid file keeps the header but loses pages, so it is refused as malformed
        // rather than as not a database.
        folder.writeFile(ApplicationDatabase::FileName(), whole.left(whole.size() / 2));
        break;
    }
    case Damage::PageOverwritten: {
        // The second page is the root of the first table.
        QByteArray bytes = create();
        // Bytes 4096 to 8191 become one repeated fill byte; the header page stays intact.
        bytes.replace(4096, 4096, QByteArray(4096, '\xA5'));
        folder.writeFile(ApplicationDatabase::FileName(), bytes);
        break;
    }
    case Damage::ForeignTables:
        // An empty file, which the statement then turns into a valid database holding only a table
        // the program does not use, so every program table is reported missing.
        folder.writeFile(ApplicationDatabase::FileName(), {});
        runOn(path, QStringLiteral("CREATE TABLE notes (line TEXT)"));
        break;
    case Damage::TableGone:
        create();
        runOn(path, QStringLiteral("DROP TABLE tblRule"));
        break;
    }
}

// Every file below the folder but the error log, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // The start writes its banner to the error log even when it refuses, so the log is left out of
    // the comparison.
    const QString errorLog = modUtility::LogFilePath(modUtility::LogFile::Error);
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keyed by path, so comparing two maps checks both the set of files and each file's bytes.
        if (path != errorLog)
            files.insert(path, TestDataFolder::readFile(path));
    }
    return files;
}

// The folder and every folder and file below it that another user may
// enter, read or write.
QStringList openToOthers(const QString &folder)
{
    // All group and other bits. Any one of them on a path counts as open.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                            | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QStringList open;
    // The folder itself is checked too, not only what lies below it.
    if (QFile::permissions(folder) & others)
        open << folder;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFile::permissions(path) & others)
            open << path;
    }
    return open;
}

// Runs the start-up that must refuse and close: one critical message, no
// main window, the splash gone. Gives the message's text.
QString refusedStart(MainWindowFixture &fixture)
{
    bool splashGoneAtMessage = false;
    // Runs when the message is raised, so it records whether the splash was already unloaded and
    // the pointer restored by then.
    fixture.dialogs.onMessage = [&](const UserDialogs::MessageRequest &) {
        splashGoneAtMessage = !frmSplash::Instance() && !ScreenPointer::isHourglass();
    };
    // An empty factory. A returned window is itself a failure.
    if (modStartUp::Main({}))
        return QStringLiteral("a main window was shown");
    // Each early return describes what went wrong instead of the message text, so the caller's
    // text checks fail and print that description.
    if (fixture.dialogs.messages.size() != 1)
        return QStringLiteral("%1 messages").arg(fixture.dialogs.messages.size());
    const UserDialogs::MessageRequest &message = fixture.dialogs.messages.first();
    if (message.icon != QMessageBox::Critical || message.title != ProgramInfo::Title
        || !splashGoneAtMessage)
        return QStringLiteral("not told as the missing database is");
    return message.text;
}

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void writesVersion_data();
    void writesVersion();
    void writesStartBanner();
    void trimsLargeErrorLog_data();
    void trimsLargeErrorLog();
    void endsWithoutWindowWhenDatabaseIsMissing();
    void takesNoFolderForTheDatabase();
    void createsProgramFolderOnFirstStart();
    void refusesDamagedDatabase_data();
    void refusesDamagedDatabase();
    void refusesWhatCannotBeWritten_data();
    void refusesWhatCannotBeWritten();
    void logsOnlyWhetherTrackingAccountIsSet();
    void splashShowsAboveAllAndHidesMakerLogo_data();
    void splashShowsAboveAllAndHidesMakerLogo();
    void splashUnloadsItselfByItsTimer();
};

void TestStartUp::cleanup()
{
    frmSplash::Unload();
    ScreenPointer::setDefault();
}

void TestStartUp::writesVersion_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("text");
    // The revision is padded to two digits: 5 gives "05", while 36 and 123 stay as they are.
    QTest::newRow("two-digit revision") << 2 << 2 << 36 << "2.2.36";
    QTest::newRow("one-digit revision") << 2 << 2 << 5 << "2.2.05";
    QTest::newRow("three-digit revision") << 10 << 0 << 123 << "10.0.123";
}

void TestStartUp::writesVersion()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, text);
    QCOMPARE(ProgramInfo::VersionText(major, minor, revision), text);
}

void TestStartUp::writesStartBanner()
{
    const QDateTime time(QDate(2009, 5, 29), QTime(15, 4, 5));
    const QStringList lines =
        modStartUp::ErrorLogStartBanner(time, QStringLiteral("/data/Vevivade V2"))
            .split(QStringLiteral("\r\n"));
    // The banner begins with a line break and has no break after the path. Splitting it gives an
    // empty first part and then four lines.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("Vevivade - Version: ") + ProgramInfo::VersionText());
    QCOMPARE(lines.at(2), QStringLiteral(" Time: ") + modStartUp::GeneralDateText(time));
    QCOMPARE(lines.at(3), QString(36, QLatin1Char('-')));
    QCOMPARE(lines.at(4), QStringLiteral("Path: ")
                              + QDir::toNativeSeparators(QStringLiteral("/data/Vevivade V2")));

    // The general date carries the date and the time to the second.
    const QString general = modStartUp::GeneralDateText(time);
    // These checks are loose: "05" must appear, and the year may be written with two or four
    // digits.
    QVERIFY2(general.contains(QLatin1String("05")), qPrintable(general));
    QVERIFY2(general.contains(QLatin1String("2009")) || general.contains(QLatin1String("09")),
             qPrintable(general));
}

void TestStartUp::trimsLargeErrorLog_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    // 32000 bytes is the largest log kept. One more byte and the old text is dropped before the
    // banner is written.
    QTest::newRow("at the limit") << 32000 << true;
    QTest::newRow("one byte over") << 32001 << false;
}

void TestStartUp::trimsLargeErrorLog()
{
    QFETCH(int, size);
    QFETCH(bool, kept);
    MainWindowFixture fixture;
    const QByteArray old(size, 'x');
    fixture.folder.writeFile(QStringLiteral("Error.log"), old);

    // Without a database the start ends after the banner.
    QVERIFY(!modStartUp::Main({}));

    const QString log = fixture.errorLog();
    const QString banner = QStringLiteral("\r\nVevivade - Version: ");
    if (kept) {
        // A kept log has the banner appended after its old content.
        QVERIFY(log.startsWith(QString::fromLatin1(old) + banner));
    } else {
        QVERIFY(log.startsWith(banner));
        // The temporary folder's name in the banner may hold an "x" itself.
        QVERIFY(!log.contains(QString::fromLatin1(old.left(64))));
    }
}

void TestStartUp::endsWithoutWindowWhenDatabaseIsMissing()
{
    MainWindowFixture fixture;
    SplashWatch splash;
    bool splashGoneAtMessage = false;
    fixture.dialogs.onMessage = [&](const UserDialogs::MessageRequest &) {
        splashGoneAtMessage = !frmSplash::Instance() && !ScreenPointer::isHourglass();
    };

    QVERIFY(!modStartUp::Main({}));

    // Exactly one message: a critical one with only an Ok button, raised after the splash has
    // gone.
    QCOMPARE(fixture.dialogs.messages.size(), 1);
    const UserDialogs::MessageRequest &message = fixture.dialogs.messages.first();
    QCOMPARE(message.text, QStringLiteral("Database file '") + nativeDatabasePath()
                               + QStringLiteral("' not found. The program will close."));
    QCOMPARE(message.title, QStringLiteral("Vevivade"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QCOMPARE(message.buttons, QMessageBox::Ok);
    // The splash is shown once, with the hourglass already on when it appears.
    QCOMPARE(splash.shown, 1);
    QVERIFY(splash.hourglassWhenShown);
    QVERIFY(splashGoneAtMessage);
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<const frmMain *>(widget));

    const QStringList lines = fixture.errorLog().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(1), QStringLiteral("Vevivade - Version: ") + ProgramInfo::VersionText());
    // The line after the banner's five parts, so the tracking-account line is the first thing
    // written after the banner.
    QCOMPARE(lines.at(5), QStringLiteral("EmailTrackingAccount: not set"));
    // The refused start must not create the database it could not find.
    QVERIFY(!QFileInfo::exists(ApplicationDatabase::Path()));
    QVERIFY(fixture.endings.isEmpty());
}

void TestStartUp::takesNoFolderForTheDatabase()
{
    MainWindowFixture fixture;
    // A folder at the database path counts as not found, with the same closing text.
    QVERIFY(QDir().mkdir(ApplicationDatabase::Path()));

    QVERIFY(!modStartUp::Main({}));

    QCOMPARE(fixture.dialogs.messages.size(), 1);
    QVERIFY(fixture.dialogs.messages.first().text.endsWith(
        QStringLiteral("' not found. The program will close.")));
}

void TestStartUp::createsProgramFolderOnFirstStart()
{
    MainWindowFixture fixture;
    QVERIFY(QDir(AppPaths::programFolder()).removeRecursively());
    // The usual mask, and a settings folder an earlier run left open to all.
    ::umask(S_IWGRP | S_IWOTH);
    QVERIFY(QFile::setPermissions(AppPaths::configFolder(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
    int accountOffers = 0;
    WindowFactory factory;
    // Both account dialogs count as one offer. The first start must offer an account exactly once,
    // and the defaults they return let the start go on.
    factory.frmMailAccount = [&](QWidget *, const clsCatalogPtr &, const clsAccountPtr &) {
        ++accountOffers;
        return DialogResult{};
    };
    factory.frmAccountWizard = [&](QWidget *, const clsCatalogPtr &, qint16,
                                   const clsAccountPtr &) {
        ++accountOffers;
        return RecordResult<clsAccountPtr>{};
    };

    const std::unique_ptr<frmMain> window = modStartUp::Main(factory);

    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->Catalog() && window->Catalog()->IsConnected());
    QVERIFY(QFileInfo(ApplicationDatabase::Path()).isFile());
    QCOMPARE(accountOffers, 1);
    // The help pages come with the first start.
    QVERIFY(QFileInfo(HelpPages::ContentsPath()).isFile());
    QVERIFY(QFileInfo(HelpPages::PagePath(QStringLiteral("introducing.html"))).isFile());
    QVERIFY(!frmSplash::Instance());
    QVERIFY(!ScreenPointer::isHourglass());
    QVERIFY(fixture.dialogs.messages.isEmpty());
    QVERIFY(fixture.errorLog().startsWith(QStringLiteral("\r\nVevivade - Version: ")));

    // What the program made, copied or rewrote is its user's alone, also
    // what it writes later in the run.
    ReportTemplates::InstallMissing();
    modUtility::WriteMailLog(QStringLiteral("sent"));
    Globals::g_oRegister.SaveSettings();
    QVERIFY(QFileInfo::exists(modUtility::LogFilePath(modUtility::LogFile::Mail)));
    QVERIFY(QFileInfo::exists(RegistryAPI::RegistryFile()));
    QCOMPARE(openToOthers(AppPaths::programFolder()), QStringList());
    QCOMPARE(openToOthers(AppPaths::configFolder()), QStringList());
}

void TestStartUp::refusesDamagedDatabase_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    // An empty file and a file holding only other tables both lack all eight program tables, named
    // in this order.
    const QString allTables = QStringLiteral(
        "the program's tables are missing (tblMail, tblMessage, tblMailRule, tblRule, "
        "tblAccountRule, tblAccount, tblMailingList, tblTemplate)");
    QTest::newRow("zero bytes") << Damage::ZeroBytes << allTables;
    // These reasons are the database library's own error texts, carried into the message.
    QTest::newRow("random bytes") << Damage::RandomBytes << "file is not a database";
    QTest::newRow("cut short") << Damage::CutShort << "database disk image is malformed";
    QTest::newRow("a page overwritten")
        << Damage::PageOverwritten << "database disk image is malformed";
    QTest::newRow("other tables") << Damage::ForeignTables << allTables;
    QTest::newRow("one table gone")
        << Damage::TableGone << "the program's tables are missing (tblRule)";
}

void TestStartUp::refusesDamagedDatabase()
{
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    MainWindowFixture fixture;
    writeDamagedDatabase(fixture.folder, damage);
    const QMap<QString, QByteArray> before = filesBelow(fixture.folder.programFolder());

    const QString text = refusedStart(fixture);

    const QString start = QStringLiteral("Database file '") + nativeDatabasePath()
                          + QStringLiteral("' cannot be used (");
    QVERIFY2(text.startsWith(start), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("). The program will close.")), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    // Refusing must not repair, recreate or delete anything below the program folder.
    QCOMPARE(filesBelow(fixture.folder.programFolder()), before);
}

void TestStartUp::refusesWhatCannotBeWritten_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::newRow("program folder read-only") << true;
    QTest::newRow("database read-only") << false;
}

void TestStartUp::refusesWhatCannotBeWritten()
{
    QFETCH(bool, folderReadOnly);
    MainWindowFixture fixture;
    const QString folder = fixture.folder.programFolder();
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    // The folder case keeps read and enter rights so the database can still be opened, while
    // nothing can be created in the folder. The database case leaves the file readable only.
    const QString locked = folderReadOnly ? folder : ApplicationDatabase::Path();
    const QFileDevice::Permissions permissions = QFile::permissions(locked);
    // The permissions are put back when the case ends, even if a check fails, so the fixture can
    // remove its folder.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(locked, permissions); });
    const QFileDevice::Permissions readOnly =
        folderReadOnly
            ? QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                  | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther
            : QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(locked, readOnly));
    const QMap<QString, QByteArray> before = filesBelow(folder);
    const ObeyFilePermissions asAUser;
    // The case goes on only if the helper reports no error; otherwise its text is shown.
    QVERIFY2(asAUser.errorText().isEmpty(), qPrintable(asAUser.errorText()));

    const QString text = refusedStart(fixture);

    const QString expected =
        folderReadOnly ? QStringLiteral("The program folder '") + QDir::toNativeSeparators(folder)
                             + QStringLiteral("' cannot be written (Permission denied)")
                       : QStringLiteral("Database file '") + nativeDatabasePath()
                             + QStringLiteral("' cannot be written (Permission denied)");
    // "Permission denied" is the system's error text for the refused write.
    QCOMPARE(text, expected + QStringLiteral(". The program will close."));
    QCOMPARE(filesBelow(folder), before);
}

void TestStartUp::logsOnlyWhetherTrackingAccountIsSet()
{
    MainWindowFixture fixture;
    RegistryAPI::CreateRegistryKey(RegistryAPI::RootKey::CurrentUser, SettingsKeys::Register);
    RegistryAPI::SetRegistryValue(RegistryAPI::RootKey::CurrentUser, SettingsKeys::Register,
                                  SettingsKeys::EmailTrackingAccount, RegistryAPI::RegSz,
                                  QStringLiteral("acct-7731-secret"));

    QVERIFY(!modStartUp::Main({}));

    const QString log = fixture.errorLog();
    // The log records only that the account is set; the value itself must never appear, even
    // though the settings still load it.
    QVERIFY(log.contains(QStringLiteral("\r\nEmailTrackingAccount: set\r\n")));
    QVERIFY(!log.contains(QStringLiteral("acct-7731-secret")));
    QCOMPARE(Globals::g_oRegister.EmailTrackingAccount(), QStringLiteral("acct-7731-secret"));
}

void TestStartUp::splashShowsAboveAllAndHidesMakerLogo_data()
{
    QTest::addColumn<QByteArray>("dealerCode");
    QTest::addColumn<bool>("logoShown");
    // Only an exact match with the maker's code shows the logo: the same code in small letters
    // hides it, so the comparison keeps case.
    QTest::newRow("maker's copy") << MakerDealerCode.toLatin1() << true;
    QTest::newRow("dealer's copy") << QByteArray("ABC") << false;
    QTest::newRow("maker's code in small letters") << MakerDealerCode.toLower().toLatin1() << false;
}

void TestStartUp::splashShowsAboveAllAndHidesMakerLogo()
{
    QFETCH(QByteArray, dealerCode);
    QFETCH(bool, logoShown);
    MainWindowFixture fixture;
    writeDealerCode(fixture.folder, dealerCode);
    // Reloads the settings so the code just written takes effect before the splash reads it.
    Globals::g_oRegister.GetSettings();

    frmSplash::Show();
    frmSplash *splash = frmSplash::Instance();
    QVERIFY(splash);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash->testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(splash->size(), QSize(401, 301));
    // The cover over the maker's logo is hidden exactly when the logo shows.
    QCOMPARE(splash->lblHideLogo->isVisible(), !logoShown);
    // The cover has a fixed place inside the 401 by 301 window, whether it is shown or not.
    QCOMPARE(splash->lblHideLogo->geometry(), QRect(8, 248, 113, 17));
    QVERIFY(splash->Timer1->isActive());
    // 5500 ms is longer than the 5-second default wait of QTRY_VERIFY, which is why the timer case
    // below restarts it at 10 ms.
    QCOMPARE(splash->Timer1->interval(), 5500);

    // One window however often it is shown; unloading twice is harmless.
    frmSplash::Show();
    QCOMPARE(frmSplash::Instance(), splash);
    frmSplash::Unload();
    QVERIFY(!frmSplash::Instance());
    frmSplash::Unload();
}

void TestStartUp::splashUnloadsItselfByItsTimer()
{
    MainWindowFixture fixture;
    ScreenPointer::setHourglass();
    frmSplash::Show();
    // A short interval lets the wait below end well within its default limit.
    frmSplash::Instance()->Timer1->start(10);

    // When the timer fires, the splash unloads itself and also restores the pointer.
    QTRY_VERIFY(!frmSplash::Instance());
    QVERIFY(!ScreenPointer::isHourglass());
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
