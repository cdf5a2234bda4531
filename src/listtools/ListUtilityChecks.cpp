/*
 * Checks the list utility's inputs before a tool starts. Each check returns a default Result when
 * nothing is refused. Otherwise it returns a refusal carrying the message box's icon, title and
 * text and, for some checks, the name of the field to focus. Within a check the tests run in
 * order, and the first failure is the one reported.
 */
#include "ListUtilityChecks.h"

#include "AddressRetrieval.h"
#include "ProgramTitle.h"

#include <QFileInfo>

namespace ListUtilityChecks {

namespace {

// focus defaults to empty, so callers that name no field get a refusal with an empty focus name.
Result refuse(QMessageBox::Icon icon, const QString &title, const QString &text,
              const QString &focus = {})
{
    return Result{false, icon, title, text, focus};
}

} // namespace

bool FileExists(const QString &path)
{
    // An empty path is refused outright, and an existing directory does not count as a file.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString FolderOf(const QString &path)
{
    // Either separator counts, whichever comes last: "C:\lists\out.txt" gives "C:\lists\". With
    // neither, lastIndexOf gives -1 and the result is empty.
    const qsizetype last = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.left(last + 1);
}

Result IsValidSortFile(const QStringList &files)
{
    if (files.isEmpty())
        return refuse(QMessageBox::Information, QStringLiteral("Sorting"),
                      QStringLiteral("Please add the files you want to sort in to the sort "
                                     "mailing list box and try again."));
    // The first missing file is named in the message; the files after it are not checked.
    for (const QString &file : files) {
        if (!FileExists(file))
            return refuse(QMessageBox::Warning, QStringLiteral("Sort File"),
                          QStringLiteral("Invalid path or file name for: \r") + file);
    }
    return {};
}

Result isValidRemoveFile(const QString &input, const QString &output)
{
    const QString title = QStringLiteral("Remove File");
    const QString text = QStringLiteral("Invalid path or filename.");
    if (!FileExists(input))
        return refuse(QMessageBox::Warning, title, text, QStringLiteral("txtRemoveFile_0"));
    // A folder written the Windows way is looked for with "/".
    const QString folder = FolderOf(output).replace(u'\\', u'/');
    // An output with no folder part gives an empty folder and is refused, so a bare file name
    // never passes.
    if (output.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return refuse(QMessageBox::Warning, title, text, QStringLiteral("txtRemoveFile_2"));
    return {};
}

Result isValidMergeFile(const QStringList &files)
{
    const QString title = QStringLiteral("Merge Files");
    if (files.isEmpty())
        return refuse(QMessageBox::Warning, title,
                      QStringLiteral("Please add the files you want to merge."));
    for (const QString &file : files) {
        // As with sorting, only the first missing file is reported.
        if (!FileExists(file))
            return refuse(QMessageBox::Warning, title,
                          QStringLiteral("Invalid path or filename for: \r") + file);
    }
    return {};
}

Result IsValidSplitFile(const QString &input)
{
    if (!FileExists(input))
        // Titled like every box without a title of its own.
        return refuse(QMessageBox::Warning, ProgramInfo::Title,
                      QStringLiteral("Invalid path or filename for input Split file."),
                      QStringLiteral("txtSplitFile"));
    return {};
}

Result isValidRetrieveFile(const RetrieveOptions &options)
{
    const QString title = QStringLiteral("Retrieve");
    if (!FileExists(options.inputFile))
        return refuse(QMessageBox::Information, title,
                      QStringLiteral("Invalid path or filename for input file."),
                      QStringLiteral("txtRetrieveInputFile"));
    // Only emptiness is checked here; the output's folder is not looked at.
    if (options.outputFile.isEmpty())
        return refuse(QMessageBox::Information, title,
                      QStringLiteral("Please specify a valid path or filename for the output "
                                     "file."),
                      QStringLiteral("txtRetrieveOutputFile"));
    // A key string is required only for the mail-folder type with fields[4] set.
    if (options.type == RetrieveOptions::EmailFolder && options.fields[4]
        && options.keyString.isEmpty())
        return refuse(QMessageBox::Information,
                      QStringLiteral("Retrieve Email Address from mail folder"),
                      QStringLiteral("Please specify a Field name where you want to retrieve "
                                     "the email address from."),
                      QStringLiteral("txtKeyString"));
    return {};
}

Result isValidCountFile(const QString &input)
{
    if (!FileExists(input))
        return refuse(QMessageBox::Information, QStringLiteral("Count"),
                      QStringLiteral("Invalid path or filename for input file."),
                      QStringLiteral("txtCountFile"));
    return {};
}

} // namespace ListUtilityChecks
