#pragma once

#include <QFileDevice>
#include <QString>

// Where the program keeps its files. The program folder holds the database,
// Error.log, send.sts and the Logs, Messages, MailingList, Temp and Reports
// folders; the config folder holds the settings file and vevivade.ini.
namespace AppPaths {

QString programFolder();
QString configFolder();

// Points both folders below `base` (base/data and base/config); an empty
// text returns to the standard locations. Tests use it with a temporary dir.
void setBaseFolder(const QString &base);

// programFolder() + "/" + relative
QString inProgramFolder(const QString &relative);

// The mode of a file the program keeps for its user alone.
inline constexpr QFileDevice::Permissions PrivateFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The program's folders hold the user's lists, mail, logs and settings, so
// they are the user's alone: from this call on, every file and folder the
// process makes is readable by its user only (a umask of 077), and the
// program and config folders, when they exist already, are closed to
// others. A file copied with its source's mode (out of the resources) is
// given PrivateFile by its copier. False, with the reason, when an existing
// folder cannot be closed.
bool KeepPrivate(QString *error = nullptr);

} // namespace AppPaths
