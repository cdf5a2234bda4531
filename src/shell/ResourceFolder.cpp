#include "ResourceFolder.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>

namespace ResourceFolder {

bool CopyTo(const QString &resourceFolder, const QString &target, QString *error)
{
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QDir().mkpath(target))
        return failed(QStringLiteral("Cannot create the folder '") + target + QLatin1Char('\''));
    const QStringList files = QDir(resourceFolder).entryList(QDir::Files);
    for (const QString &file : files) {
        const QString copy = target + QLatin1Char('/') + file;
        QFile::remove(copy);
        if (!QFile::copy(resourceFolder + QLatin1Char('/') + file, copy))
            return failed(QStringLiteral("Cannot write the file '") + copy + QLatin1Char('\''));
        // A copy out of the resources is read-only, and readable by all; the
        // user owns the files.
        QFile::setPermissions(copy, AppPaths::PrivateFile);
    }
    return true;
}

} // namespace ResourceFolder
