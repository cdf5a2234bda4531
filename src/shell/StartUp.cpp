#include "StartUp.h"

#include "AppPaths.h"
#include "ApplicationDatabase.h"
#include "CatalogConnectionString.h"
#include "Clock.h"
#include "HelpPages.h"
#include "LogFiles.h"
#include "ProgramInfo.h"
#include "RaiseError.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "frmDownloadADO.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace modStartUp {

QString GeneralDateText(const QDateTime &time)
{
    const QLocale locale = QLocale::system();
    // The long time without the time zone, which the general date leaves out.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(time.time(), timeFormat.trimmed());
}

QString ErrorLogBanner(const QDateTime &time)
{
    const QString lineEnd = QStringLiteral("\r\n");
    return lineEnd + ProgramInfo::Title + QStringLiteral(" - Version: ")
           + ProgramInfo::VersionText() + lineEnd + QStringLiteral(" Time: ")
           + GeneralDateText(time) + lineEnd + QString(36, QLatin1Char('-')) + lineEnd;
}

QString ErrorLogStartBanner(const QDateTime &time, const QString &programFolder)
{
    return ErrorLogBanner(time) + QStringLiteral("Path: ")
           + QDir::toNativeSeparators(programFolder);
}

void TrimErrorLog()
{
    const QString path = modUtility::LogFilePath(modUtility::LogFile::Error);
    const QFileInfo log(path);
    if (!log.isFile() || log.size() <= ErrorLogTrimSize)
        return;
    // A log held open could not start anew.
    modUtility::CloseLogFile(modUtility::LogFile::Error);
    QFile::remove(path);
}

clsCatalogPtr LoadCatalog(const QString &databasePath)
{
    auto catalog = clsCatalogPtr::create();
    catalog->setApplicationCatalog(true);
    catalog->setConnectionString(CatalogConnectionString::forFile(databasePath));
    catalog->OpenCatalog();
    return catalog;
}

void InstallHelp()
{
    QString error;
    if (!HelpPages::Install(&error))
        modUtility::WriteErrorLog(QStringLiteral("InstallHelp error: ") + error);
}

std::unique_ptr<frmMain> Main(const WindowFactory &factory)
{
    modUtility::SetSplashUnloadHook(&frmSplash::Unload);
    InstallDataAccessPrompt();
    ScreenPointer::setHourglass();

    // The installer's part: the very first start makes the program folder
    // with an empty database.
    const CatalogResult<bool> firstStart = ApplicationDatabase::CreateOnFirstStart();

    TrimErrorLog();
    modUtility::WriteErrorLog(
        ErrorLogStartBanner(Clock::currentDateTime(), AppPaths::programFolder()));
    if (!firstStart)
        firstStart.error().report();
    else if (*firstStart)
        InstallHelp();

    Globals::g_oRegister.GetSettings();
    // The tracking account's id is its dashboard log-in: only whether one
    // is set goes to the log.
    modUtility::WriteErrorLog(QStringLiteral("EmailTrackingAccount:")
                              + (Globals::g_oRegister.EmailTrackingAccount().isEmpty()
                                     ? QStringLiteral(" not set")
                                     : QStringLiteral(" set")));

    frmSplash::Show();
    QCoreApplication::processEvents();

    const QString databasePath = ApplicationDatabase::Path();
    if (!QFileInfo(databasePath).isFile()) {
        frmSplash::Unload();
        ScreenPointer::setDefault();
        UserDialogs::message(nullptr, QMessageBox::Critical, ProgramInfo::Title,
                             QStringLiteral("Database file '")
                                 + QDir::toNativeSeparators(databasePath)
                                 + QStringLiteral("' not found. The program will close."));
        return nullptr;
    }

    const clsCatalogPtr catalog = LoadCatalog(databasePath);
    QCoreApplication::processEvents();

    auto window = std::make_unique<frmMain>(factory);
    window->setCatalog(catalog);
    window->Show();
    return window;
}

} // namespace modStartUp
