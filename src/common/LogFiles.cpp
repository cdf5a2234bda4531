#include "LogFiles.h"

#include "AppPaths.h"

#include <QFile>
#include <QMutex>

#include <array>
#include <memory>

namespace modUtility {
namespace {

constexpr int kLogCount = 6;

class LogTable
{
public:
    void append(LogFile log, const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        auto &file = m_files[index(log)];
        // A failed open is tried again on the next append, so a log whose
        // folder appears later in the run is not lost for the whole run.
        if (!file) {
            auto opened = std::make_unique<QFile>(LogFilePath(log));
            if (!opened->open(QIODevice::ReadWrite | QIODevice::Append))
                return;
            file = std::move(opened);
        }
        QByteArray bytes = text.toLocal8Bit();
        bytes.append("\r\n");
        if (file->write(bytes) == bytes.size())
            file->flush();
    }

    QStringList openPaths()
    {
        QMutexLocker lock(&m_mutex);
        QStringList paths;
        for (const auto &file : m_files) {
            if (file)
                paths << file->fileName();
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

    QMutex m_mutex;
    std::array<std::unique_ptr<QFile>, kLogCount> m_files;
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

QStringList OpenLogFiles() { return table().openPaths(); }
void CloseLogFile(LogFile log) { table().close(log); }
void CloseLogFiles() { table().closeAll(); }

} // namespace modUtility
