#include "LogFiles.h"

#include "AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>

#include <array>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace modUtility {
namespace {

constexpr int kLogCount = 6;

// An open log and what tells whether its path still names it: another
// instance of the program may trim the log meanwhile, and what is written to
// the file it removed is lost with it.
class HeldLog
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append))
            return false;
#ifdef Q_OS_UNIX
        struct stat held = {};
        if (::fstat(m_file.handle(), &held) != 0)
            return false;
        m_device = held.st_dev;
        m_inode = held.st_ino;
#endif
        return true;
    }

    bool write(const QByteArray &bytes)
    {
        return m_file.write(bytes) == bytes.size() && m_file.flush();
    }

    bool stillAtPath() const
    {
#ifdef Q_OS_UNIX
        struct stat named = {};
        if (::stat(QFile::encodeName(m_file.fileName()).constData(), &named) != 0)
            return false;
        return named.st_dev == m_device && named.st_ino == m_inode;
#else
        // Windows removes no file while it is open.
        return true;
#endif
    }

    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
#ifdef Q_OS_UNIX
    dev_t m_device = 0;
    ino_t m_inode = 0;
#endif
};

class LogTable
{
public:
    void append(LogFile log, const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        QByteArray bytes = text.toLocal8Bit();
        bytes.append("\r\n");
        auto &file = m_files[index(log)];
        if (!write(log, file, bytes))
            return;
        // The log was trimmed before the line reached it: the line goes to
        // the file that now has the log's name.
        if (!file->stillAtPath()) {
            file.reset();
            write(log, file, bytes);
        }
    }

    QStringList openPaths()
    {
        QMutexLocker lock(&m_mutex);
        QStringList paths;
        for (const auto &file : m_files) {
            if (file)
                paths << file->path();
        }
        return paths;
    }

    void close(LogFile log)
    {
        QMutexLocker lock(&m_mutex);
        m_files[index(log)].reset();
    }

    void closeAll()
    {
        QMutexLocker lock(&m_mutex);
        for (auto &file : m_files)
            file.reset();
    }

private:
    static int index(LogFile log) { return static_cast<int>(log); }

    // Opens the log on its first append. A failed open is tried again on
    // the next append, so a log whose folder appears later in the run is
    // not lost for the whole run.
    static bool write(LogFile log, std::unique_ptr<HeldLog> &file, const QByteArray &bytes)
    {
        if (!file) {
            auto opened = std::make_unique<HeldLog>();
            if (!opened->open(LogFilePath(log)))
                return false;
            file = std::move(opened);
        }
        return file->write(bytes);
    }

    QMutex m_mutex;
    std::array<std::unique_ptr<HeldLog>, kLogCount> m_files;
};

LogTable &table()
{
    static LogTable instance;
    return instance;
}

} // namespace

QString LogFilePath(LogFile log)
{
    switch (log) {
    case LogFile::Error:
        return AppPaths::inProgramFolder(QStringLiteral("Error.log"));
    case LogFile::Mail:
        return AppPaths::inProgramFolder(QStringLiteral("Logs/Mail.log"));
    case LogFile::Unsent:
        return AppPaths::inProgramFolder(QStringLiteral("Logs/Unsent.log"));
    case LogFile::Skip:
        return AppPaths::inProgramFolder(QStringLiteral("Logs/Skip.log"));
    case LogFile::SendMail:
        return AppPaths::inProgramFolder(QStringLiteral("Logs/sendmail.log"));
    case LogFile::PopMail:
        return AppPaths::inProgramFolder(QStringLiteral("Logs/popmail.log"));
    }
    return {};
}

void WriteErrorLog(const QString &text) { table().append(LogFile::Error, text); }
void WriteMailLog(const QString &text) { table().append(LogFile::Mail, text); }
void WriteUnsentLog(const QString &text) { table().append(LogFile::Unsent, text); }
void WriteSkipLog(const QString &text) { table().append(LogFile::Skip, text); }
void WriteSendMailLog(const QString &text) { table().append(LogFile::SendMail, text); }
void WritePopMailLog(const QString &text) { table().append(LogFile::PopMail, text); }

void TrimLogFile(LogFile log, qint64 maximumSize)
{
    const QString path = LogFilePath(log);
    // Two instances starting together must not both trim: the second would
    // remove what the first wrote after its trim.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(TrimLockWaitMs))
        return;
    const QFileInfo file(path);
    if (!file.isFile() || file.size() <= maximumSize)
        return;
    table().close(log);
    QFile::remove(path);
}

QStringList OpenLogFiles()
{
    return table().openPaths();
}
void CloseLogFile(LogFile log)
{
    table().close(log);
}
void CloseLogFiles()
{
    table().closeAll();
}

} // namespace modUtility
