/*
 * Names an account's mailbox folder, and writes or clears the ".dat" text files of received
 * message bodies in it. SaveMailToFile walks the candidate names "base.dat", "base (1).dat" and
 * onward. It skips, or with unlessSaved compares, each file that exists, and it only ever creates
 * new files. PurgeMailCache deletes them all.
 */
#include "ReceivedTextFiles.h"

#include "AppPaths.h"
#include "LogFiles.h"
#include "PathHelpers.h"

#include <QDir>
#include <QFile>

namespace ReceivedTextFiles {

namespace {

// Far past any real run of one subject, so a folder of stale files cannot
// keep the loop going for long.
constexpr int kMaximumNumber = 100000;

QString candidate(const QString &folder, const QString &base, int number)
{
    // Number 0 gives "base.dat", and 3 gives "base (3).dat".
    if (number == 0)
        return folder + u'/' + base + QStringLiteral(".dat");
    return folder + u'/' + base + QStringLiteral(" (") + QString::number(number)
           + QStringLiteral(").dat");
}

} // namespace

QString AccountFolderName(const QString &accountName)
{
    const QString name = modUtility::MakeValidFileName(accountName);
    // An empty name counts as only dots too (0 dots, size 0), so it becomes "_"; likewise ".."
    // becomes "_..".
    const bool onlyDots = name.count(u'.') == name.size();
    return onlyDots ? u'_' + name : name;
}

QString MailBoxPath(const QString &accountName)
{
    return AppPaths::inProgramFolder(QStringLiteral("MailBox/") + AccountFolderName(accountName));
}

bool SaveMailToFile(const QString &accountFolder, const QString &subject, const QString &body,
                    bool unlessSaved)
{
    const QString heading = QStringLiteral("SaveMailToFile_Error: ");
    if (!QDir().mkpath(accountFolder)) {
        modUtility::WriteErrorLog(heading + QStringLiteral("the folder cannot be created")
                                  + QStringLiteral(", sPath=") + accountFolder);
        return false;
    }
    const QString base =
        modUtility::SafeFileName(modUtility::MakeValidFileName(subject), QString());
    const QByteArray bytes = body.toLocal8Bit();
    QString error = QStringLiteral("every name is taken");
    for (int number = 0; number <= kMaximumNumber; ++number) {
        QFile file(candidate(accountFolder, base, number));
        if (file.exists()) {
            // The sizes are compared first, so a file of another length is never read.
            if (unlessSaved && file.size() == bytes.size() && file.open(QIODevice::ReadOnly)
                && file.readAll() == bytes)
                return true;
            continue;
        }
        // NewOnly: a file made meanwhile by someone else is not written into.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // It exists now, so another writer took the name between the check and the open, and
            // the next number is tried.
            if (file.exists())
                continue;
            error = file.errorString();
            break;
        }
        if (file.write(bytes) == bytes.size() && file.flush())
            return true;
        error = file.errorString();
        // A short write or failed flush leaves no partial file behind under that name.
        file.remove();
        break;
    }
    modUtility::WriteErrorLog(heading + error + QStringLiteral(", sPath=") + accountFolder);
    return false;
}

void PurgeMailCache(const QString &accountFolder)
{
    QDir folder(accountFolder);
    for (const QString &name :
         folder.entryList({QStringLiteral("*.dat")}, QDir::Files | QDir::Hidden))
        folder.remove(name);
}

} // namespace ReceivedTextFiles
