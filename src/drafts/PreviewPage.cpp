/*
 * Keeps the preview's single work page in the program folder's Temp folder. Write encodes the page
 * in the charset it declares and replaces the file only after the whole write has succeeded.
 * Pictures lists the local image files that MessageBuilder finds in the unmerged body.
 */
#include "PreviewPage.h"

#include "AppPaths.h"
#include "HtmlDocumentFile.h"
#include "MessageBuilder.h"

#include <QDir>
#include <QSaveFile>

namespace PreviewPage {

QString Path()
{
    return AppPaths::inProgramFolder(QStringLiteral("Temp/Pre.html"));
}

bool Write(const QString &page, QString *error)
{
    const QString folder = AppPaths::inProgramFolder(QStringLiteral("Temp"));
    // mkpath also succeeds when the folder already exists; it fails only when the folder cannot be
    // created.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be made");
        return false;
    }
    const QString text = page + QStringLiteral("\r\n");
    const QByteArray bytes =
        HtmlDocumentFile::encode(text, HtmlDocumentFile::declaredCharset(page));
    // QSaveFile writes to a temporary file and swaps it in on commit, so a failed write or commit
    // leaves the old page in place.
    QSaveFile file(Path());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = Path() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QStringList Pictures(const QString &body)
{
    QStringList files;
    for (const InlineImage &picture : MessageBuilder::GetImgSrcCol(body))
        files << picture.path;
    return files;
}

} // namespace PreviewPage
