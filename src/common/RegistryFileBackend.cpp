// The registry off Windows: one JSON file in the config folder, an object of
// keys, each an object of values. A text is a JSON string, a 32-bit number a
// JSON number, bytes an object {"binary": base64}. The file is read at every
// open and rewritten whole, through a temporary file and a rename, at every
// change. Several instances of the program may share the file: each change
// is made to a fresh read under a lock file beside it, so that no instance
// writes over what another has just stored.

#include "AppPaths.h"
#include "Clock.h"
#include "IniFile.h"
#include "RegistryBackend.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSet>
#include <QThread>

namespace RegistryAPI {

QString RegistryFile()
{
    return AppPaths::configFolder() + QStringLiteral("/registry.json");
}

namespace detail {
namespace {

struct NamedValue
{
    QString name;
    StoredValue value;
};

struct Key
{
    QString name;
    QList<NamedValue> values;
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "Software\\Zevizid\\" and "\\Software\\Zevizid" name one key.
QString canonicalKey(const QString &keyName)
{
    return keyName.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

std::optional<StoredValue> valueFromJson(const QJsonValue &json)
{
    if (json.isString())
        return StoredValue{RegSz, json.toString()};
    if (json.isDouble()) {
        const double number = json.toDouble();
        if (number >= 0 && number <= 0xFFFFFFFFu && number == qint64(number))
            return StoredValue{RegDword, quint32(number)};
    }
    if (json.isObject() && json.toObject().value(QLatin1String("binary")).isString()) {
        const QByteArray base64 =
            json.toObject().value(QLatin1String("binary")).toString().toLatin1();
        return StoredValue{RegBinary, QByteArray::fromBase64(base64)};
    }
    return std::nullopt;
}

QJsonValue valueToJson(const StoredValue &value)
{
    switch (value.type) {
    case RegDword:
        return qint64(value.data.toUInt());
    case RegBinary:
        return QJsonObject{
            {QStringLiteral("binary"), QString::fromLatin1(value.data.toByteArray().toBase64())}};
    default:
        return value.data.toString();
    }
}

class Document
{
public:
    Key *find(const QString &canonical)
    {
        for (Key &key : m_keys) {
            if (sameName(key.name, canonical))
                return &key;
        }
        return nullptr;
    }

    // A key exists when it holds values of its own or has sub-keys; the root
    // always exists.
    bool exists(const QString &canonical) const
    {
        if (canonical.isEmpty())
            return true;
        const QString below = canonical + QLatin1Char('\\');
        for (const Key &key : m_keys) {
            if (sameName(key.name, canonical) || key.name.startsWith(below, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    Key &add(const QString &canonical)
    {
        m_keys.append(Key{canonical, {}});
        return m_keys.last();
    }

    static Document fromJson(const QJsonObject &object)
    {
        Document document;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString name = canonicalKey(it.key());
            if (!it.value().isObject() || document.find(name))
                continue;
            Key &key = document.add(name);
            const QJsonObject values = it.value().toObject();
            // The file is read at every change: a look-up keeps reading it
            // linear in the number of values.
            QSet<QString> names;
            for (auto v = values.begin(); v != values.end(); ++v) {
                const auto stored = valueFromJson(v.value());
                const QString folded = v.key().toCaseFolded();
                if (stored && !names.contains(folded)) {
                    names.insert(folded);
                    key.values.append({v.key(), *stored});
                }
            }
        }
        return document;
    }

    QJsonObject toJson() const
    {
        QJsonObject object;
        for (const Key &key : m_keys) {
            QJsonObject values;
            for (const NamedValue &value : key.values)
                values.insert(value.name, valueToJson(value.value));
            object.insert(key.name, values);
        }
        return object;
    }

private:
    QList<Key> m_keys;
};

// Where a damaged settings file is put aside: "registry.json.bad", or, when
// an earlier damaged copy lies there, a name with the time, so that no copy
// replaces another.
QString asideName(const QString &path)
{
    QString aside = path + QStringLiteral(".bad");
    const QString stamped = path + QLatin1Char('.')
                            + Clock::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; QFileInfo::exists(aside); ++n) {
        aside = stamped;
        if (n > 1)
            aside += QLatin1Char('-') + QString::number(n);
        aside += QStringLiteral(".bad");
    }
    return aside;
}

// How long a change waits for other instances' changes to end. An instance
// storing many settings in a row takes the lock again and again, so under
// load a waiting change can miss its turn for seconds.
constexpr int ChangeLockWaitMs = 30000;

// Held from the fresh read of the settings file to its rewrite.
class ChangeLock
{
public:
    ChangeLock()
        : m_lock(RegistryFile() + QStringLiteral(".lock"))
    {
        QDir().mkpath(AppPaths::configFolder());
        // QLockFile's own wait doubles its pause between tries up to seconds,
        // where a change takes milliseconds.
        const QDeadlineTimer deadline(ChangeLockWaitMs);
        while (!(m_held = m_lock.tryLock(0)) && m_lock.error() == QLockFile::LockFailedError
               && !deadline.hasExpired())
            QThread::msleep(2);
    }

    // False, with the reason in `error`, when the lock could not be taken.
    bool held(QString *error) const
    {
        if (!m_held)
            *error = QStringLiteral("Cannot lock the settings file ") + RegistryFile()
                     + (m_lock.error() == QLockFile::LockFailedError
                            ? QStringLiteral(": another instance of the program holds it")
                            : QStringLiteral(": its folder cannot be written"));
        return m_held;
    }

private:
    QLockFile m_lock;
    bool m_held = false;
};

struct FileContent
{
    std::optional<Document> document; // nothing when unreadable or damaged
    QString damage;                   // why the file is no settings file
};

// Reads the settings file. A missing file is an empty registry; an
// unreadable one gives nothing, so nothing is written over it.
FileContent read(QString *error)
{
    const QString path = RegistryFile();
    QFile file(path);
    if (!file.exists())
        return {Document{}, {}};
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the settings file ") + path + QStringLiteral(": ")
                 + file.errorString();
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error == QJsonParseError::NoError && json.isObject())
        return {Document::fromJson(json.object()), {}};
    return {std::nullopt,
            json.isObject() ? QStringLiteral("not an object") : parseError.errorString()};
}

// Reads the settings file for a change, under the change lock. A file that
// is no settings file is put aside (asideName), so the next write does not
// destroy what may still be saved from it, and reads as empty.
std::optional<Document> loadForChange(QString *error)
{
    FileContent content = read(error);
    if (content.damage.isEmpty())
        return std::move(content.document);

    // A rename never replaces a file, so a copy put aside meanwhile stays too.
    const QString path = RegistryFile();
    const QString aside = asideName(path);
    const bool moved = QFile::rename(path, aside);
    *error = QStringLiteral("The settings file ") + path + QStringLiteral(" is damaged (")
             + content.damage
             + (moved ? QStringLiteral("); it was kept as ") + aside : QStringLiteral(")"));
    if (!moved)
        return std::nullopt;
    return Document{};
}

// Reads the settings file. A damaged file is put aside only under the change
// lock: another instance may be replacing it with a sound one right now.
std::optional<Document> load(QString *error)
{
    FileContent content = read(error);
    if (content.damage.isEmpty())
        return std::move(content.document);
    const ChangeLock lock;
    if (!lock.held(error))
        return std::nullopt;
    return loadForChange(error);
}

bool save(const Document &document)
{
    return modUtility::ReplaceFileContent(RegistryFile(),
                                          QJsonDocument(document.toJson()).toJson());
}

// Stores the value under the key, adding the key when the file lacks it.
// False when the same value was stored already.
bool put(Document &document, const QString &keyName, const QString &valueName,
         const StoredValue &value)
{
    Key *key = document.find(keyName);
    if (!key)
        key = &document.add(keyName);
    auto known = std::find_if(key->values.begin(), key->values.end(),
                              [&](const NamedValue &v) { return sameName(v.name, valueName); });
    if (known == key->values.end()) {
        key->values.append({valueName, value});
        return true;
    }
    if (known->value.type == value.type && known->value.data == value.data)
        return false;
    known->value = value;
    return true;
}

class FileBackend final : public Backend
{
public:
    Creation createKey(RootKey, const QString &keyName, QString *error) override
    {
        const ChangeLock lock;
        if (!lock.held(error))
            return Creation::Failed;
        auto document = loadForChange(error);
        if (!document)
            return Creation::Failed;
        const QString canonical = canonicalKey(keyName);
        if (document->exists(canonical))
            return Creation::Existed;
        document->add(canonical);
        return save(*document) ? Creation::Created : Creation::Failed;
    }

    quintptr openKey(RootKey, const QString &keyName, bool, QString *error) override
    {
        auto document = load(error);
        const QString canonical = canonicalKey(keyName);
        if (!document || !document->exists(canonical))
            return 0;
        const quintptr handle = ++m_lastHandle;
        m_open.insert(handle, OpenKey{canonical, std::move(*document)});
        return handle;
    }

    void closeKey(quintptr handle) override { m_open.remove(handle); }

    std::optional<StoredValue> queryValue(quintptr handle, const QString &valueName) override
    {
        OpenKey &open = m_open[handle];
        const Key *key = open.document.find(open.keyName);
        if (!key)
            return std::nullopt;
        for (const NamedValue &value : key->values) {
            if (sameName(value.name, valueName))
                return value.value;
        }
        return std::nullopt;
    }

    bool setValue(quintptr handle, const QString &valueName, const StoredValue &value) override
    {
        OpenKey &open = m_open[handle];
        const ChangeLock lock;
        QString error;
        if (!lock.held(&error))
            return false;
        auto document = loadForChange(&error);
        if (!document)
            return false;
        // Settings stamped at every load need not rewrite the file.
        const bool changed = put(*document, open.keyName, valueName, value);
        open.document = std::move(*document);
        return !changed || save(open.document);
    }

private:
    struct OpenKey
    {
        QString keyName;
        Document document;
    };

    QHash<quintptr, OpenKey> m_open;
    quintptr m_lastHandle = 0;
};

} // namespace

#ifndef Q_OS_WIN
Backend &platformBackend()
{
    static FileBackend backend;
    return backend;
}
#endif

} // namespace detail
} // namespace RegistryAPI
