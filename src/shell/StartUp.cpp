#include "StartUp.h"

#include "AppPaths.h"
#include "ApplicationDatabase.h"
#include "CatalogConnectionString.h"
#include "Clock.h"
#include "DefaultTemplates.h"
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
#include <QTemporaryFile>

namespace modStartUp {
namespace {

QString closingText()
{
    return QStringLiteral(" The program will close.");
}

// Why nothing can be saved in the folder, or an empty text when a file can
// be made and removed there. Permission bits cannot tell: an administrator
// passes them and a read-only mount or a full quota stops everyone.
QString folderWriteFailure(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open() ? QString() : probe.errorString();
}

// Why the file cannot be written, or an empty text when it can. Opening it
// for writing neither truncates nor changes it.
QString fileWriteFailure(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) ? QString() : file.errorString();
}

// What keeps the program from working on its database, as told to the user,
// or an empty text when nothing does.
QString databaseRefusal(const QString &databasePath)
{
    const QString database = QStringLiteral("Database file '")
                             + QDir::toNativeSeparators(databasePath) + QLatin1Char('\'');
    if (!QFileInfo(databasePath).isFile())
        return database + QStringLiteral(" not found.") + closingText();

    const QString folder = AppPaths::programFolder();
    if (const QString failure = folderWriteFailure(folder); !failure.isEmpty())
        return QStringLiteral("The program folder '") + QDir::toNativeSeparators(folder)
               + QStringLiteral("' cannot be written (") + failure + QStringLiteral(").")
               + closingText();
    if (const QString failure = fileWriteFailure(databasePath); !failure.isEmpty())
        return database + QStringLiteral(" cannot be written (") + failure + QStringLiteral(").")
               + closingText();
    if (const CatalogResult<void> checked = ApplicationDatabase::Check(databasePath); !checked)
        return database + QStringLiteral(" cannot be used (") + checked.error().description
               + QStringLiteral(").") + closingText();
    return {};
}

} // namespace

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
    modUtility::TrimLogFile(modUtility::LogFile::Error, ErrorLogTrimSize);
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

void InstallDefaultTemplates()
{
    QString error;
    if (!DefaultTemplates::InstallWhenMissing(&error))
        modUtility::WriteErrorLog(QStringLiteral("InstallDefaultTemplates error: ") + error);
}

std::unique_ptr<frmMain> Main(const WindowFactory &factory)
{
    modUtility::SetSplashUnloadHook(&frmSplash::Unload);
    InstallDataAccessPrompt();
    ScreenPointer::setHourglass();

    // Before anything is written: what the program keeps is its user's alone.
    QString privacyError;
    const bool keptPrivate = AppPaths::KeepPrivate(&privacyError);

    // The installer's part: the very first start makes the program folder
    // with an empty database.
    const CatalogResult<bool> firstStart = ApplicationDatabase::CreateOnFirstStart();

    TrimErrorLog();
    modUtility::WriteErrorLog(
        ErrorLogStartBanner(Clock::currentDateTime(), AppPaths::programFolder()));
    if (!keptPrivate)
        modUtility::WriteErrorLog(QStringLiteral("KeepPrivate error: ") + privacyError);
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
    if (const QString refusal = databaseRefusal(databasePath); !refusal.isEmpty()) {
        frmSplash::Unload();
        ScreenPointer::setDefault();
        UserDialogs::message(nullptr, QMessageBox::Critical, ProgramInfo::Title, refusal);
        return nullptr;
    }

    // Only a start that goes on touches the program folder.
    InstallDefaultTemplates();
    const clsCatalogPtr catalog = LoadCatalog(databasePath);
    QCoreApplication::processEvents();

    auto window = std::make_unique<frmMain>(factory);
    window->setCatalog(catalog);
    window->Show();
    return window;
}

} // namespace modStartUp
