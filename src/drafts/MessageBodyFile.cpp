/*
 * Saves an editor's body through the file controller. The filter follows the body's mode, and the
 * user is asked for a path until they cancel or accept the file. One write then follows, and its
 * outcome is the return value.
 */
#include "MessageBodyFile.h"

#include "UserDialogs.h"
#include "clsFileController.h"

#include <QFileInfo>

namespace MessageBodyFile {

QString SaveFilter(DraftFile::Mode mode)
{
    // The filters are "description|pattern" pairs separated by "|", each with an all-files pair
    // last.
    return mode == DraftFile::PlainTextMode
               ? QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*")
               : QStringLiteral("HTML files (*.htm;*.html)|*.htm;*.html|All files (*.*)|*.*");
}

bool SaveAs(QWidget *owner, const QString &caption, const QString &body, DraftFile::Mode mode)
{
    clsFileController files;
    // The loop repeats only when the user declines to replace an existing file. An empty path
    // means cancel and returns false.
    for (;;) {
        qint16 filterIndex = 0;
        const QString path = files.GetFileName(1, SaveFilter(mode), QString(), &filterIndex);
        if (path.isEmpty())
            return false;
        if (QFileInfo::exists(path)
            && UserDialogs::message(owner, QMessageBox::Warning, caption,
                                    QStringLiteral("The file '") + path
                                        + QStringLiteral("' already exists. Do you want to "
                                                         "replace the existing file?"),
                                    QMessageBox::Yes | QMessageBox::No)
                   != QMessageBox::Yes)
            continue;
        // The return value is the writer's own success result.
        return files.WriteTextFile(path, body);
    }
}

} // namespace MessageBodyFile
