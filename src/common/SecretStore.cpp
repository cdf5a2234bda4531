#include "SecretStore.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "RegistryAPI.h"
#include "SettingsKeys.h"
#include "UserDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace SecretStore {
namespace {

const QString ProgramService = QStringLiteral("Vevivade V2");

class QtKeychain final : public Keychain
{
public:
    explicit QtKeychain(const QString &service)
        : m_service(service)
    {}

    void read(const QString &name, ReadDone done) override
    {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(name);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
            if (job->error() == QKeychain::NoError)
                done(Status::Found, job->textData());
            else
                done(job->error() == QKeychain::EntryNotFound ? Status::NotFound : Status::Failed,
                     {});
        });
        job->start();
    }

    void write(const QString &name, const QString &secret, WriteDone done) override
    {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(name);
        job->setTextData(secret);
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [job, done] { done(job->error() == QKeychain::NoError); });
        job->start();
    }

    void remove(const QString &name, WriteDone done) override
    {
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(name);
        QObject::connect(job, &QKeychain::Job::finished, job, [job, done] {
            done(job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
        });
        job->start();
    }

private:
    QString m_service;
};

struct State
{
    // Recursive: a wait for the keychain turns the event loop, which may
    // run another reader on this thread.
    QRecursiveMutex mutex;
    bool keychainChosen = false;
    std::shared_ptr<Keychain> keychain;
    bool keychainGivenUp = false;
    int timeoutMs = DefaultTimeoutMs;
    QHash<QString, QString> cache; // config folder + "\n" + name
    bool noticePending = false;
};

State &state()
{
    static State instance;
    return instance;
}

bool inStandardConfigFolder()
{
    return AppPaths::configFolder()
           == QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// The keychain to ask now, if any. Its answers come through the event loop.
Keychain *activeKeychain()
{
    State &s = state();
    if (s.keychainGivenUp || !QCoreApplication::instance()
        || !QThread::currentThread()->eventDispatcher())
        return nullptr;
    if (!s.keychainChosen && inStandardConfigFolder()) {
        s.keychain = systemKeychain(ProgramService);
        s.keychainChosen = true;
    }
    return s.keychainChosen ? s.keychain.get() : nullptr;
}

// Whether a keychain may hold secrets of this run's config folder, even one
// given up for now or out of reach from this thread.
bool keychainInUse()
{
    const State &s = state();
    return s.keychainChosen ? s.keychain != nullptr : inStandardConfigFolder();
}

// Runs `start` and waits for its answer at most the time-out, without user
// input meanwhile. Nothing when no answer came in time.
template<typename Answer>
std::optional<Answer> waitFor(const std::function<void(std::function<void(Answer)>)> &start)
{
    struct Pending
    {
        std::optional<Answer> answer;
        QPointer<QEventLoop> loop;
    };
    auto pending = std::make_shared<Pending>();
    QEventLoop loop;
    pending->loop = &loop;
    start([pending](Answer answer) {
        pending->answer = std::move(answer);
        if (pending->loop)
            pending->loop->quit();
    });
    if (!pending->answer) {
        QTimer::singleShot(state().timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    pending->loop = nullptr;
    return pending->answer;
}

using ReadAnswer = std::pair<Keychain::Status, QString>;

std::optional<ReadAnswer> readKeychain(Keychain *keychain, const QString &name)
{
    return waitFor<ReadAnswer>([&](std::function<void(ReadAnswer)> answer) {
        keychain->read(name, [answer](Keychain::Status status, const QString &secret) {
            answer({status, secret});
        });
    });
}

bool writeKeychain(Keychain *keychain, const QString &name, const QString &secret)
{
    const auto done = waitFor<bool>([&](std::function<void(bool)> answer) {
        if (secret.isEmpty())
            keychain->remove(name, answer);
        else
            keychain->write(name, secret, answer);
    });
    return done.value_or(false);
}

struct FileContent
{
    QJsonObject secrets;
    QString error; // the file exists but cannot be used
};

FileContent readFile()
{
    QFile file(fallbackFile());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!json.isObject()) {
        return {{},
                QStringLiteral("The secrets file ") + fallbackFile()
                    + QStringLiteral(" is damaged: ") + parseError.errorString()};
    }
    return {json.object(), {}};
}

QString cacheKey(const QString &name)
{
    return AppPaths::configFolder() + u'\n' + name;
}

using RegistryAPI::RootKey;

bool fileNoticeShown()
{
    return RegistryAPI::GetRegistryValue(RootKey::CurrentUser, SettingsKeys::Setting,
                                         SettingsKeys::SecretsFileNotice, RegistryAPI::RegSz,
                                         QString())
               .toString()
           == QLatin1String("1");
}

// Tells the user where the passwords are kept, unless an earlier run did.
// Marked as shown before the message, so a save made while it is open does
// not ask again.
void showFileNotice(const QString &file)
{
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        s.noticePending = false;
    }
    if (fileNoticeShown())
        return;
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::Setting);
    RegistryAPI::SetRegistryValue(RootKey::CurrentUser, SettingsKeys::Setting,
                                  SettingsKeys::SecretsFileNotice, RegistryAPI::RegSz,
                                  QStringLiteral("1"));
    UserDialogs::message(
        nullptr, QMessageBox::Information, QStringLiteral("Passwords"),
        QStringLiteral(
            "No keychain service answered, so your passwords are kept in the file\r\n\r\n")
            + QDir::toNativeSeparators(file)
            + QStringLiteral("\r\n\r\nwhich only your user account can read. Passwords you save "
                             "while a keychain service (such as GNOME Keyring or KWallet) runs "
                             "are kept in the keychain instead."));
}

// Called with the state locked, after a secret went to the file.
void queueFileNotice()
{
    State &s = state();
    QCoreApplication *application = QCoreApplication::instance();
    if (s.noticePending || !application || fileNoticeShown())
        return;
    s.noticePending = true;
    QMetaObject::invokeMethod(
        application, [file = fallbackFile()] { showFileNotice(file); }, Qt::QueuedConnection);
}

} // namespace

QString fallbackFile()
{
    return AppPaths::configFolder() + QStringLiteral("/secrets.json");
}

std::shared_ptr<Keychain> systemKeychain(const QString &service)
{
    return std::make_shared<QtKeychain>(service);
}

void setKeychain(std::shared_ptr<Keychain> keychain, int timeoutMs)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.keychain = std::move(keychain);
    s.keychainChosen = true;
    s.keychainGivenUp = false;
    s.timeoutMs = timeoutMs;
    s.cache.clear();
}

QString read(const QString &name)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    const QString key = cacheKey(name);
    if (const auto cached = s.cache.constFind(key); cached != s.cache.constEnd())
        return *cached;

    // A secret in the file was kept there while no keychain ran, after
    // anything the keychain holds (a keychain write removes the file's copy):
    // it is the newest. An empty one marks a removal the keychain missed.
    const QJsonObject inFile = readFile().secrets;
    QString secret;
    if (inFile.contains(name)) {
        secret = inFile.value(name).toString();
    } else if (Keychain *keychain = activeKeychain()) {
        const auto answer = readKeychain(keychain, name);
        if (!answer || answer->first == Keychain::Status::Failed)
            s.keychainGivenUp = true;
        else if (answer->first == Keychain::Status::Found)
            secret = answer->second;
    }
    s.cache.insert(key, secret);
    return secret;
}

bool write(const QString &name, const QString &secret, QString *error)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    bool inKeychain = false;
    if (Keychain *keychain = activeKeychain()) {
        inKeychain = writeKeychain(keychain, name, secret);
        if (!inKeychain)
            s.keychainGivenUp = true;
    }

    // The file keeps the secret only when no keychain took it. A removal the
    // keychain did not take is kept as an empty secret, or the keychain's
    // old copy would come back in the next run.
    FileContent file = readFile();
    const bool keepInFile = !inKeychain && (!secret.isEmpty() || keychainInUse());
    if (keepInFile || file.secrets.contains(name)) {
        if (!file.error.isEmpty()) {
            if (error)
                *error = file.error;
            return false;
        }
        if (keepInFile)
            file.secrets.insert(name, secret);
        else
            file.secrets.remove(name);
        QDir().mkpath(AppPaths::configFolder());
        if (!modUtility::ReplaceFileContent(fallbackFile(), QJsonDocument(file.secrets).toJson(),
                                            error, AppPaths::PrivateFile))
            return false;
        if (keepInFile && !secret.isEmpty() && keychainInUse())
            queueFileNotice();
    }
    s.cache.insert(cacheKey(name), secret);
    return true;
}

} // namespace SecretStore
