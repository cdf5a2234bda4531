#pragma once

#include "WindowFactory.h"

#include <QDateTime>
#include <QString>

#include <memory>

class frmMain;

// Program start-up: trims the error log, writes the start banner, loads
// the program settings, shows the splash window, makes sure the database is
// there (creating the program folder with an empty database and the help
// pages on the very first start), opens the one catalog and shows the main window.
namespace modStartUp {

// An error log larger than this many bytes is deleted at start.
inline constexpr qint64 ErrorLogTrimSize = 32000;

// The banner of a run in the error log: an empty line, the title and
// version, the time in the system's general date format and a rule of 36
// dashes, each line ended.
QString ErrorLogBanner(const QDateTime &time);

// The banner written to the error log at every start: an empty line, the
// title and version, the time in the system's general date format, a rule
// of 36 dashes and the program folder.
QString ErrorLogStartBanner(const QDateTime &time, const QString &programFolder);

// The system's general date: its short date and its long time.
QString GeneralDateText(const QDateTime &time);

// Deletes "Error.log" in the program folder when it is larger than
// ErrorLogTrimSize.
void TrimErrorLog();

// A catalog of the program's database at databasePath, opened. A connection
// that cannot be opened is reported by the catalog, which then tries again
// at its next query.
clsCatalogPtr LoadCatalog(const QString &databasePath);

// Copies the help pages into the program folder, as the very first start
// does; a failure is logged.
void InstallHelp();

// Puts the default templates into the program folder when their folder is
// missing (every start checks); a failure is logged.
void InstallDefaultTemplates();

// Runs the start-up and returns the main window it showed, or nothing when
// the program must close (the user has been told why): the database is
// missing, damaged or not the program's, or it or the program folder cannot
// be written. Closing leaves the program folder as it was, but for the
// start banner in the error log and the folder closed to other users
// (AppPaths::KeepPrivate, the first thing done).
std::unique_ptr<frmMain> Main(const WindowFactory &factory);

} // namespace modStartUp
