/*
 * Exercises RegistryAPI's file-backed registry, a JSON file (RegistryFile, shown as registry.json
 * in the config folder) that maps each key path to an object of named values. Most tests go
 * through readText and writeText for string values. They cover case-insensitive names, silent
 * dropping of writes into keys never created, moving damaged files aside under .bad names, and
 * typed values. Other tests check that the file stays whole under repeated writes, four threads
 * and two processes. For the process test this executable runs again in the write-settings role
 * through ChildRole, and both children are released together so their writes overlap.
 */
#include "AppPaths.h"
#include "ChildRole.h"
#include "FakeClock.h"
#include "RegistryAPI.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

using namespace RegistryAPI;

namespace {

// Uses backslash separators; comparesNamesWithoutCase shows the file keeps the spelling first
// created.
const QString SettingKey = QStringLiteral("Software\\Zevizid\\Vevivade V2\\Setting");

// Reads under the current user's root. A missing key, a missing value or an empty value all give
// defaultValue.
QString readText(const QString &key, const QString &name, const QString &defaultValue = {})
{
    return GetRegistryValue(RootKey::CurrentUser, key, name, RegSz, defaultValue).toString();
}

// Has no effect unless CreateRegistryKey has made the key first.
void writeText(const QString &key, const QString &name, const QString &value)
{
    SetRegistryValue(RootKey::CurrentUser, key, name, RegSz, value);
}

// A second instance of the program storing settings: the base folder, the
// prefix of the value names and the number of values.
int writeSettings(const QStringList &arguments)
{
    // Must run before any registry call, so that the child's RegistryFile is the same file the
    // parent reads back afterwards.
    AppPaths::setBaseFolder(arguments.at(0));
    const QString prefix = arguments.at(1);
    const int count = arguments.at(2).toInt();
    // Harmless when the other child got there first, since creating an existing key keeps its
    // values (createKeepsExistingValues).
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    // Reports ready, then blocks until the parent's go. The parent sends go only after both
    // children are ready, so the two write loops run at the same time.
    ChildRole::readyThenWaitForGo();
    for (int i = 0; i < count; ++i)
        writeText(SettingKey, prefix + QString::number(i), QString::number(i));
    return 0;
}

// Maps the role name given to ChildRole::start to the function the child process runs in place of
// the tests.
const ChildRole::Roles ChildRoles = {{QStringLiteral("write-settings"), writeSettings}};

// Error.log in the test folder collects RegistryAPI's error entries.
QByteArray errorLog(const TestDataFolder &folder)
{
    return TestDataFolder::readFile(folder.path(QStringLiteral("Error.log")));
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingKeyReadsDefaultSilently();
    void emptyValueReadsDefault();
    void readsLongValuesWhole_data();
    void readsLongValuesWhole();
    void dropsWriteIntoMissingKey();
    void createKeepsExistingValues();
    void comparesNamesWithoutCase();
    void createsParentsOfKey();
    void refusesUnsupportedType();
    void keepsNumbersAndBytes();
    void setsDamagedFileAside();
    void rewritesFileWhole();
    void writesFromManyThreads();
    void keepsValuesOfTwoInstances();
};

// Neither a missing key nor a missing value in an existing key may create Error.log.
void TestRegistry::missingKeyReadsDefaultSilently()
{
    TestDataFolder folder;
    QCOMPARE(readText(SettingKey, QStringLiteral("Version"), QStringLiteral("none")),
             QStringLiteral("none"));
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    QCOMPARE(readText(SettingKey, QStringLiteral("Version"), QStringLiteral("none")),
             QStringLiteral("none"));
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("Error.log"))));
}

// After an empty string is written over 3128, the value reads as absent: the default comes back,
// and with an empty default GetRegistryValue returns an invalid QVariant instead of an empty
// string.
void TestRegistry::emptyValueReadsDefault()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    writeText(SettingKey, QStringLiteral("Port"), QStringLiteral("3128"));
    writeText(SettingKey, QStringLiteral("Port"), QString());
    QCOMPARE(readText(SettingKey, QStringLiteral("Port"), QStringLiteral("8080")),
             QStringLiteral("8080"));
    QVERIFY(!GetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Port"), RegSz, {})
                 .isValid());
}

// Rows sit on both sides of 1,024 characters. One row is 24 mixed Latin, accented and Japanese
// characters repeated 400 times (9,600 in all), and one holds the line breaks, quote, backslash
// and tab that JSON must escape. Each must read back unchanged.
void TestRegistry::readsLongValuesWhole_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("1,023 characters") << QString(1023, QLatin1Char('a'));
    QTest::newRow("1,024 characters") << QString(1024, QLatin1Char('b'));
    QTest::newRow("long keyword filter")
        << QStringLiteral("viagra;casino;Grüße;日本語;").repeated(400);
    QTest::newRow("line breaks and quotes") << QStringLiteral("a\r\nb\"c\\d\te");
}

void TestRegistry::readsLongValuesWhole()
{
    QFETCH(QString, value);
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    writeText(SettingKey, QStringLiteral("Filter"), value);
    QCOMPARE(readText(SettingKey, QStringLiteral("Filter"), QStringLiteral("default")), value);
}

// A write before any CreateRegistryKey is dropped without creating the file or logging.
// CreateRegistryKey returns false when the key did not yet exist, unlike the true for an existing
// key in createKeepsExistingValues. After that the same write sticks.
void TestRegistry::dropsWriteIntoMissingKey()
{
    TestDataFolder folder;
    writeText(SettingKey, QStringLiteral("Location"), QStringLiteral("/data"));
    QCOMPARE(readText(SettingKey, QStringLiteral("Location")), QString());
    QVERIFY(!QFile::exists(RegistryFile()));
    QVERIFY(!QFile::exists(folder.path(QStringLiteral("Error.log"))));

    QVERIFY(!CreateRegistryKey(RootKey::CurrentUser, SettingKey));
    writeText(SettingKey, QStringLiteral("Location"), QStringLiteral("/data"));
    QCOMPARE(readText(SettingKey, QStringLiteral("Location")), QStringLiteral("/data"));
}

// Creating an existing key again returns true and leaves its values untouched, even when the path
// differs only in letter case.
void TestRegistry::createKeepsExistingValues()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    writeText(SettingKey, QStringLiteral("CVDB"), QStringLiteral("True"));
    QVERIFY(CreateRegistryKey(RootKey::CurrentUser, SettingKey));
    QVERIFY(CreateRegistryKey(RootKey::CurrentUser, SettingKey.toUpper()));
    QCOMPARE(readText(SettingKey, QStringLiteral("CVDB")), QStringLiteral("True"));
}

// Key paths and value names match regardless of case, and a trailing backslash is ignored, so the
// second write replaces the first. The file keeps the key and value name as first spelled and
// holds only the latest value: one key with Version set to 2.0.2.
void TestRegistry::comparesNamesWithoutCase()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    writeText(SettingKey, QStringLiteral("Version"), QStringLiteral("2.0.1"));
    writeText(QStringLiteral("SOFTWARE\\zevizid\\vevivade v2\\setting\\"),
              QStringLiteral("VERSION"), QStringLiteral("2.0.2"));
    QCOMPARE(readText(QStringLiteral("software\\Zevizid\\VEVIVADE V2\\Setting"),
                      QStringLiteral("version")),
             QStringLiteral("2.0.2"));

    QFile file(RegistryFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject keys = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(keys, (QJsonObject{{SettingKey, QJsonObject{{QStringLiteral("Version"), "2.0.2"}}}}));
}

// The first write to the parent is dropped because nothing exists yet. Creating the child key also
// creates each parent, so CreateRegistryKey on the parent then returns true and writes to it
// stick.
void TestRegistry::createsParentsOfKey()
{
    TestDataFolder folder;
    const QString parent = QStringLiteral("Software\\Zevizid\\Vevivade V2");
    writeText(parent, QStringLiteral("Probe"), QStringLiteral("lost"));
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    QVERIFY(CreateRegistryKey(RootKey::CurrentUser, parent));
    writeText(parent, QStringLiteral("Probe"), QStringLiteral("kept"));
    QCOMPARE(readText(parent, QStringLiteral("Probe")), QStringLiteral("kept"));
    // A sibling that only shares the beginning of the name is no parent.
    writeText(QStringLiteral("Software\\Zevizid\\Vevivade V"), QStringLiteral("Probe"),
              QStringLiteral("lost"));
    QCOMPARE(readText(QStringLiteral("Software\\Zevizid\\Vevivade V"), QStringLiteral("Probe")),
             QString());
}

// Type 2 is refused. A set with it changes nothing and logs nothing. A get with it returns the
// default and logs one entry with the handle number and key name.
void TestRegistry::refusesUnsupportedType()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    writeText(SettingKey, QStringLiteral("Version"), QStringLiteral("2.0.1"));

    SetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Version"), 2,
                     QStringLiteral("changed"));
    QCOMPARE(readText(SettingKey, QStringLiteral("Version")), QStringLiteral("2.0.1"));
    QVERIFY(errorLog(folder).isEmpty());

    QCOMPARE(GetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Version"), 2,
                              QStringLiteral("default"))
                 .toString(),
             QStringLiteral("default"));
    const QString log = QString::fromUtf8(errorLog(folder));
    // The handle must be a positive number without a leading zero. The pattern is anchored at both
    // ends, so any second log entry fails the match.
    static const QRegularExpression entry(
        QStringLiteral("^RegistryAPI_GetRegistryValue: Unsupported value type\r\n"
                       "log1  handle=: [1-9][0-9]*  KeyName=: Software\\\\Zevizid\\\\Vevivade "
                       "V2\\\\Setting\r\n\r\nGetRegistryValue End\r\n$"));
    QVERIFY2(entry.match(log).hasMatch(), qPrintable(log));
}

// Binary data with zero and 0xFF bytes comes back unchanged. So does a DWORD of 4000000000, which
// is above 2147483647 and would turn negative if held as a signed 32-bit int. Reading the DWORD as
// text gives its decimal digits.
void TestRegistry::keepsNumbersAndBytes()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    const QByteArray bytes("\x00\x01\xFFzz", 5);
    SetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Bytes"), RegBinary, bytes);
    SetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Number"), RegDword,
                     quint32(4000000000u));
    QCOMPARE(
        GetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Bytes"), RegBinary, {})
            .toByteArray(),
        bytes);
    QCOMPARE(
        GetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Number"), RegDword, 0)
            .toUInt(),
        4000000000u);
    QCOMPARE(readText(SettingKey, QStringLiteral("Number")), QStringLiteral("4000000000"));

    // A number that is no number is refused and logged, and nothing changes.
    SetRegistryValue(RootKey::CurrentUser, SettingKey, QStringLiteral("Number"), RegDword,
                     QStringLiteral("many"));
    QCOMPARE(readText(SettingKey, QStringLiteral("Number")), QStringLiteral("4000000000"));
    QVERIFY(errorLog(folder).startsWith(
        "RegistryAPI_SetRegistryValue:  Type mismatch\r\nKeyName= Software\\Zevizid\\Vevivade "
        "V2\\Setting  ValueName=  Number\r\nlog1  handle=: "));
}

// A file that does not parse is renamed with .bad appended on the first read. The read returns the
// default and logs the error. The key is then gone, so CreateRegistryKey reports false and a new
// file starts. Once .bad is taken, later damaged files are named with the FakeClock time as year,
// month, day, hour, minute and second. Because the clock does not move, the next one adds a -2
// suffix.
void TestRegistry::setsDamagedFileAside()
{
    TestDataFolder folder;
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // Overwrites the registry file in place, bypassing RegistryAPI, so the next read meets text
    // that is not valid JSON.
    const auto damage = [](const QByteArray &bytes) {
        QFile damaged(RegistryFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(bytes);
    };
    damage("{\"Software\\\\Zevizid\": {\"Vers");

    QCOMPARE(readText(SettingKey, QStringLiteral("Version"), QStringLiteral("default")),
             QStringLiteral("default"));
    QVERIFY(errorLog(folder).startsWith("RegistryAPI_GetRegistryValue: The settings file "));
    QCOMPARE(TestDataFolder::readFile(RegistryFile() + QStringLiteral(".bad")),
             QByteArray("{\"Software\\\\Zevizid\": {\"Vers"));

    QVERIFY(!CreateRegistryKey(RootKey::CurrentUser, SettingKey));
    writeText(SettingKey, QStringLiteral("Version"), QStringLiteral("2.0.1"));
    QCOMPARE(readText(SettingKey, QStringLiteral("Version")), QStringLiteral("2.0.1"));

    // Each later damaged file is kept too, under the time it was found.
    damage("second");
    QCOMPARE(readText(SettingKey, QStringLiteral("Version"), QStringLiteral("default")),
             QStringLiteral("default"));
    damage("third");
    QCOMPARE(readText(SettingKey, QStringLiteral("Version"), QStringLiteral("default")),
             QStringLiteral("default"));
    QCOMPARE(TestDataFolder::readFile(RegistryFile() + QStringLiteral(".bad")),
             QByteArray("{\"Software\\\\Zevizid\": {\"Vers"));
    QCOMPARE(TestDataFolder::readFile(RegistryFile() + QStringLiteral(".20240305-140709.bad")),
             QByteArray("second"));
    QCOMPARE(TestDataFolder::readFile(RegistryFile() + QStringLiteral(".20240305-140709-2.bad")),
             QByteArray("third"));
}

// Fifty rewrites of one value must leave the last value and no extra file beside registry.json.
// Hidden files are listed too, so a leftover dot-named file would also fail the comparison.
void TestRegistry::rewritesFileWhole()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    for (int i = 0; i < 50; ++i)
        writeText(SettingKey, QStringLiteral("Count"), QString::number(i));
    QCOMPARE(readText(SettingKey, QStringLiteral("Count")), QStringLiteral("49"));
    QCOMPARE(QDir(folder.configFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("registry.json")});
}

// Four threads each write 25 distinct names into the same key at once. All 100 must be present
// afterwards, so no thread's rewrite of the file may lose values another thread wrote.
void TestRegistry::writesFromManyThreads()
{
    TestDataFolder folder;
    CreateRegistryKey(RootKey::CurrentUser, SettingKey);
    QList<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads.append(QThread::create([t] {
            for (int i = 0; i < 25; ++i)
                writeText(SettingKey, QStringLiteral("T%1_%2").arg(t).arg(i), QString::number(i));
        }));
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        // Each thread gets 30 seconds to finish and is deleted only after wait returns.
        QVERIFY(thread->wait(30000));
        delete thread;
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i)
            QCOMPARE(readText(SettingKey, QStringLiteral("T%1_%2").arg(t).arg(i)),
                     QString::number(i));
    }
}

// Two processes each write 300 values with their own prefix into one key, and all 600 must end up
// in the single registry.json. Both are started first and released only after both report ready,
// so their writes really overlap.
void TestRegistry::keepsValuesOfTwoInstances()
{
    TestDataFolder folder;
    constexpr int count = 300;
    const QStringList prefixes = {QStringLiteral("First"), QStringLiteral("Second")};
    std::array<QProcess, 2> instances;
    for (int n = 0; n < 2; ++n) {
        // The arguments follow the order writeSettings reads them: base folder, name prefix, value
        // count.
        ChildRole::start(instances[n], QStringLiteral("write-settings"),
                         {folder.baseFolder(), prefixes[n], QString::number(count)});
    }
    for (QProcess &instance : instances)
        QVERIFY(ChildRole::waitUntilReady(instance));
    for (QProcess &instance : instances)
        ChildRole::go(instance);
    for (QProcess &instance : instances) {
        // Each child gets 100 seconds. A crash, a non-zero exit or a timeout fails the test before
        // any value is compared.
        QVERIFY(instance.waitForFinished(100000));
        QCOMPARE(instance.exitStatus(), QProcess::NormalExit);
        QCOMPARE(instance.exitCode(), 0);
    }

    for (const QString &prefix : prefixes) {
        for (int i = 0; i < count; ++i)
            QCOMPARE(readText(SettingKey, prefix + QString::number(i)), QString::number(i));
    }
    QCOMPARE(QDir(folder.configFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("registry.json")});
}

// The roles table is passed to the main macro, so a child started as write-settings runs
// writeSettings.
VV_TEST_GUILESS_MAIN_WITH_ROLES(TestRegistry, ChildRoles)
#include "tst_registry.moc"
