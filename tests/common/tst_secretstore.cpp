/*
 * Tests SecretStore, which keeps secrets in a keychain when one answers and otherwise in a JSON
 * fallback file readable by its owner alone. FakeKeychain answers through a one-millisecond timer,
 * can fail every request or never answer, and counts calls. That lets the tests check that
 * SecretStore drops a failing or silent keychain after one call and the configured timeout, and
 * falls back to the file. Calling setKeychain again stands for a new run of the program, and
 * ScriptedDialogs collects the notices shown to the user.
 */
#include "RegistryAPI.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Used both as the SecretStore name and as the key it gets in the fallback file.
const QString ProxyPassword = QStringLiteral("Preference/Auth_Password");

// A missing file gives an empty object, and so does unparseable content, because fromJson then
// returns a null document whose object() is empty.
QJsonObject fileSecrets()
{
    QFile file(SecretStore::fallbackFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A keychain in memory that answers from the event loop, or never.
class FakeKeychain final : public SecretStore::Keychain
{
public:
    // When set, requests are counted but never answered, so SecretStore can only end them by its
    // timeout.
    bool hangs = false;
    // When set, reads report Failed, and writes and removals leave entries unchanged and report
    // false.
    bool fails = false;
    // Counts every request, whether or not it is answered.
    int calls = 0;
    QHash<QString, QString> entries;

    // The answer arrives only from the event loop, never before read returns, so SecretStore must
    // run a loop to receive it.
    void read(const QString &name, ReadDone done) override
    {
        answer([this, name, done] {
            if (fails)
                done(Status::Failed, {});
            else if (entries.contains(name))
                done(Status::Found, entries.value(name));
            else
                done(Status::NotFound, {});
        });
    }
    void write(const QString &name, const QString &secret, WriteDone done) override
    {
        answer([this, name, secret, done] {
            if (!fails)
                entries.insert(name, secret);
            done(!fails);
        });
    }
    void remove(const QString &name, WriteDone done) override
    {
        answer([this, name, done] {
            if (!fails)
                entries.remove(name);
            done(!fails);
        });
    }

private:
    // Counts first so that hanging requests are counted too, then queues the reply on a
    // one-millisecond timer unless hangs is set.
    void answer(std::function<void()> reply)
    {
        ++calls;
        if (!hangs)
            QTimer::singleShot(1, std::move(reply));
    }
};

} // namespace

class TestSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. Dropping the keychain also resets what the previous test read in its
    // run, and the fresh ScriptedDialogs start with no messages.
    void init()
    {
        SecretStore::setKeychain(nullptr);
        m_dialogs = std::make_unique<ScriptedDialogs>();
    }
    void cleanup() { m_dialogs.reset(); }
    void keepsFileReadableByUserAlone();
    void readsOncePerProcess();
    void emptySecretRemovesIt();
    void givesUpHangingKeychainOnce();
    void givesUpFailingKeychain();
    void removalMissedByKeychainStaysRemoved_data();
    void removalMissedByKeychainStaysRemoved();
    void prefersRunningKeychain();
    void refusesToOverwriteDamagedFile();
    void tellsOnceWherePasswordsAreKept_data();
    void tellsOnceWherePasswordsAreKept();
    void systemKeychainOrFile();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

// With no keychain, a write goes to the fallback file with mode 0600. A later write restores that
// mode even after others were granted read. The secret never reaches the registry file.
void TestSecretStore::keepsFileReadableByUserAlone()
{
    TestDataFolder folder;
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("pa$$ wörd")));
    QCOMPARE(fileSecrets().value(ProxyPassword).toString(), QStringLiteral("pa$$ wörd"));
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(SecretStore::fallbackFile()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    // Made readable by others meanwhile, the next write closes it again.
    QFile::setPermissions(SecretStore::fallbackFile(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QVERIFY(SecretStore::write(QStringLiteral("other"), QStringLiteral("x")));
    QCOMPARE(::stat(QFile::encodeName(SecretStore::fallbackFile()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QVERIFY(!QFile::exists(RegistryAPI::RegistryFile()));
}

// The file is read once per run, so an outside change is not seen until setKeychain starts a new
// run. A name never stored reads as empty.
void TestSecretStore::readsOncePerProcess()
{
    TestDataFolder folder;
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("first")));
    QFile file(SecretStore::fallbackFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{ProxyPassword, "changed outside"}}).toJson());
    file.close();
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("first"));

    // A new run reads the file again.
    SecretStore::setKeychain(nullptr);
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("changed outside"));
    QCOMPARE(SecretStore::read(QStringLiteral("never stored")), QString());
}

// An empty secret removes that name from the file and keeps the others, and a new run reads it as
// empty.
void TestSecretStore::emptySecretRemovesIt()
{
    TestDataFolder folder;
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("secret")));
    QVERIFY(SecretStore::write(QStringLiteral("kept"), QStringLiteral("k")));
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    QCOMPARE(fileSecrets(), (QJsonObject{{QStringLiteral("kept"), "k"}}));
    SecretStore::setKeychain(nullptr);
    QCOMPARE(SecretStore::read(ProxyPassword), QString());
}

// With a 300 ms timeout and a silent keychain, the first read gives up within 2 seconds after one
// call. For the rest of this run the keychain is not asked again: the next reads and the write go
// straight to the file within 200 ms, and calls stays 1.
void TestSecretStore::givesUpHangingKeychainOnce()
{
    TestDataFolder folder;
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("from file")));
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->hangs = true;
    SecretStore::setKeychain(keychain, 300);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SecretStore::read(QStringLiteral("another")), QString());
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(keychain->calls, 1);

    clock.restart();
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("from file"));
    QCOMPARE(SecretStore::read(QStringLiteral("third")), QString());
    QVERIFY(SecretStore::write(QStringLiteral("third"), QStringLiteral("to file")));
    QVERIFY(clock.elapsed() < 200);
    QCOMPARE(keychain->calls, 1);
    QCOMPARE(fileSecrets().value(QStringLiteral("third")).toString(), QStringLiteral("to file"));
}

// A failing keychain sends the write to the file. The read in the same run does not ask the
// keychain again. In the next run the name is answered from the file without a keychain call, so
// the copy written during the outage wins over the keychain's older entry.
void TestSecretStore::givesUpFailingKeychain()
{
    TestDataFolder folder;
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->fails = true;
    SecretStore::setKeychain(keychain);
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("secret")));
    QCOMPARE(fileSecrets().value(ProxyPassword).toString(), QStringLiteral("secret"));
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("secret"));
    QCOMPARE(keychain->calls, 1);

    // Written while the keychain was down, the file's copy is newer than the
    // keychain's when it runs again.
    keychain->fails = false;
    keychain->entries.insert(ProxyPassword, QStringLiteral("older"));
    SecretStore::setKeychain(keychain);
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("secret"));
    QCOMPARE(keychain->calls, 1);
}

void TestSecretStore::removalMissedByKeychainStaysRemoved_data()
{
    QTest::addColumn<bool>("hangs");
    QTest::newRow("keychain fails") << false;
    QTest::newRow("keychain does not answer") << true;
}

// Whether the keychain fails or stays silent on a removal, the write still reports success and the
// keychain keeps the old secret. The file must record the removal, because in the next run the
// working keychain still holds the old copy, yet read gives empty.
void TestSecretStore::removalMissedByKeychainStaysRemoved()
{
    QFETCH(bool, hangs);
    TestDataFolder folder;
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->entries.insert(ProxyPassword, QStringLiteral("deleted account's"));
    keychain->fails = !hangs;
    keychain->hangs = hangs;
    SecretStore::setKeychain(keychain, 300);
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    QCOMPARE(keychain->entries.value(ProxyPassword), QStringLiteral("deleted account's"));

    // The next run finds the keychain working, still holding the old copy.
    keychain->fails = keychain->hangs = false;
    SecretStore::setKeychain(keychain);
    QCOMPARE(SecretStore::read(ProxyPassword), QString());

    // A removal the keychain takes leaves the file no marker.
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    QVERIFY(!keychain->entries.contains(ProxyPassword));
    QVERIFY(!fileSecrets().contains(ProxyPassword));
}

// Names written to the file before any keychain stay readable from it. A write that a working
// keychain takes removes the file's copy of that name, so the keychain is the only holder, and a
// later removal goes to the keychain.
void TestSecretStore::prefersRunningKeychain()
{
    TestDataFolder folder;
    // Kept in the file while no keychain ran.
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("old")));
    QVERIFY(SecretStore::write(QStringLiteral("only in file"), QStringLiteral("f")));

    auto keychain = std::make_shared<FakeKeychain>();
    SecretStore::setKeychain(keychain);
    QCOMPARE(SecretStore::read(QStringLiteral("only in file")), QStringLiteral("f"));
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("new")));
    QCOMPARE(keychain->entries.value(ProxyPassword), QStringLiteral("new"));
    // The file keeps no copy of what the keychain holds.
    QCOMPARE(fileSecrets(), (QJsonObject{{QStringLiteral("only in file"), "f"}}));

    SecretStore::setKeychain(keychain);
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("new"));
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    QVERIFY(!keychain->entries.contains(ProxyPassword));
}

// When the fallback file does not parse, the write fails with an error mentioning damage and
// leaves the file byte for byte as it was, so secrets still in it are not overwritten.
void TestSecretStore::refusesToOverwriteDamagedFile()
{
    TestDataFolder folder;
    QFile file(SecretStore::fallbackFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"a\": \"half");
    file.close();
    QString error;
    QVERIFY(!SecretStore::write(ProxyPassword, QStringLiteral("x"), &error));
    QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(SecretStore::fallbackFile()), QByteArray("{\"a\": \"half"));
}

// A notice is expected only when a keychain was set but failed or stayed silent, so the secret
// went to the file. A keychain that takes the secret, or no keychain at all, gives no notice.
void TestSecretStore::tellsOnceWherePasswordsAreKept_data()
{
    QTest::addColumn<bool>("withKeychain");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("hangs");
    QTest::addColumn<bool>("told");
    QTest::newRow("keychain fails") << true << true << false << true;
    QTest::newRow("keychain does not answer") << true << false << true << true;
    QTest::newRow("keychain takes it") << true << false << false << false;
    QTest::newRow("no keychain for this folder") << false << false << false << false;
}

// The notice is queued rather than shown inside write, so it appears only after processEvents. Its
// text names the fallback file's native path. Once shown, it is not shown again after newRun
// either, so what records it outlives the reset done by setKeychain.
void TestSecretStore::tellsOnceWherePasswordsAreKept()
{
    QFETCH(bool, withKeychain);
    QFETCH(bool, fails);
    QFETCH(bool, hangs);
    QFETCH(bool, told);
    TestDataFolder folder;
    auto keychain = std::make_shared<FakeKeychain>();
    keychain->fails = fails;
    keychain->hangs = hangs;
    const auto newRun = [&] {
        SecretStore::setKeychain(withKeychain ? keychain : nullptr, 300);
    };
    newRun();

    // A removal kept in the file holds no password to tell of.
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    // Lets queued keychain replies and any notice run before the message list is checked.
    QCoreApplication::processEvents();
    QVERIFY(m_dialogs->messages().isEmpty());

    // Told after the save, not while it goes on.
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("secret")));
    QVERIFY(m_dialogs->messages().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs->messages().size(), told ? 1 : 0);
    if (told) {
        const UserDialogs::MessageRequest &notice = m_dialogs->messages().first();
        QCOMPARE(notice.icon, QMessageBox::Information);
        QVERIFY(notice.text.startsWith(QStringLiteral("No keychain service answered")));
        QVERIFY(notice.text.contains(QDir::toNativeSeparators(SecretStore::fallbackFile())));
        QVERIFY(notice.text.contains(QStringLiteral("only your user account can read")));
    }

    // Once for the installation: later saves, in this run and the next, say
    // nothing more.
    QVERIFY(SecretStore::write(QStringLiteral("other"), QStringLiteral("x")));
    newRun();
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("again")));
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs->messages().size(), told ? 1 : 0);
}

// The real keychain client: whether or not a keychain service runs here,
// the secret comes back, in time.
void TestSecretStore::systemKeychainOrFile()
{
    // A fresh service name per run keeps this test's entries apart from any others in a real
    // keychain.
    TestDataFolder folder;
    const QString service = QStringLiteral("Vevivade test ") + QUuid::createUuid().toString();
    SecretStore::setKeychain(SecretStore::systemKeychain(service));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(SecretStore::write(ProxyPassword, QStringLiteral("s3cret")));
    // Starting a new run before the read means the secret cannot come from state left by the
    // write.
    SecretStore::setKeychain(SecretStore::systemKeychain(service));
    QCOMPARE(SecretStore::read(ProxyPassword), QStringLiteral("s3cret"));
    // The secret is in the file only when no keychain took it, and the removal below must clear it
    // wherever it went.
    const bool inFile = fileSecrets().contains(ProxyPassword);
    QVERIFY(SecretStore::write(ProxyPassword, QString()));
    // Write, read and removal together must finish within four default timeouts, even when a
    // keychain service is slow or absent.
    QVERIFY(clock.elapsed() < 4 * SecretStore::DefaultTimeoutMs);
    if (!inFile)
        qInfo("a keychain service runs here and held the secret");
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
