#pragma once

#include <QString>

#include <functional>
#include <memory>

// The program's stored passwords. They go to the system keychain when one
// runs, else to a file in the config folder readable by the user alone
// (fallbackFile()); never to the registry settings or a log. A secret is read
// once per process and kept in memory, and a keychain that does not answer in
// time is given up for the rest of the run, so no caller waits on it twice.
// Safe to call from any thread that runs an event loop.
namespace SecretStore {

// The secret stored under `name`, or an empty text when there is none.
QString read(const QString &name);

// Stores the secret under `name`; an empty secret removes it. False, with the
// reason in `error`, when it could be stored nowhere. The first time a secret
// goes to the file because the keychain in use did not take it, the user is
// told where it is kept: once for the installation, from the main thread's
// event loop after the save, never while the save is going on.
bool write(const QString &name, const QString &secret, QString *error = nullptr);

// Where the secrets are kept when no keychain runs.
QString fallbackFile();

// A keychain service. Each call answers through `done` once, or never when
// the service hangs; the store waits for the answer on a local event loop.
class Keychain
{
public:
    enum class Status { Found, NotFound, Failed };
    using ReadDone = std::function<void(Status status, const QString &secret)>;
    using WriteDone = std::function<void(bool done)>;

    virtual ~Keychain() = default;
    virtual void read(const QString &name, ReadDone done) = 0;
    virtual void write(const QString &name, const QString &secret, WriteDone done) = 0;
    // Removing a secret that is not there succeeds.
    virtual void remove(const QString &name, WriteDone done) = 0;
};

// The system keychain (QtKeychain) under the given service name.
std::shared_ptr<Keychain> systemKeychain(const QString &service);

inline constexpr int DefaultTimeoutMs = 2000;

// Uses `keychain` (nullptr: none, the file alone) with the time one call may
// wait for it, and forgets what was read so far. Without this call the
// program uses the system keychain when its settings live in the user's
// standard config folder, and the file alone for any other folder (tests, a
// folder chosen for a portable copy).
void setKeychain(std::shared_ptr<Keychain> keychain, int timeoutMs = DefaultTimeoutMs);

} // namespace SecretStore
