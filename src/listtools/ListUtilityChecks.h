#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

struct RetrieveOptions;

// The checks the list utility makes before a tool starts. Each passes, or
// names the box to show and the control (by object name) that then takes
// the focus, if any.
namespace ListUtilityChecks {

struct Result
{
    bool passed = true;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title; // empty: the program title
    QString text;
    QString focus;
};

Result IsValidSortFile(const QStringList &files);
Result isValidRemoveFile(const QString &input, const QString &output);
Result isValidMergeFile(const QStringList &files);
Result IsValidSplitFile(const QString &input);
// The file and output checks, then the field name "Specify Field" needs.
Result isValidRetrieveFile(const RetrieveOptions &options);
Result isValidCountFile(const QString &input);

// True for a path that names an existing file.
bool FileExists(const QString &path);
// The folder of a path: the text up to and including its last "\" or "/".
QString FolderOf(const QString &path);

} // namespace ListUtilityChecks
