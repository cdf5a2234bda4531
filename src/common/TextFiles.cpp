/*
 * Reads and writes whole text files and runs the program's open and save dialogs. TextFile::read
 * and TextFile::write do the file work and hand back a reason on failure; modFileIO's ReadTextFile
 * and SaveTextFile wrap them, show that reason to the user and, for a write, log it.
 * ShowFileDialog and GetFileNameWinApi both go through showDialog and differ only in whether the
 * checks and default titles apply.
 */
#include "TextFiles.h"

#include "AppPaths.h"
#include "CommonDialog.h"
#include "LogFiles.h"
#include "UserDialogs.h"
#include "clsCodePage.h"
#include "modStringParse.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace TextFile {

std::optional<QString> read(const QString &path, QString *error)
{
    QFile file(path);
    // A failed open and a failed read both give nothing, with QFile's error text as the reason.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return Charsets::decodeOutsideText(bytes);
}

bool write(const QString &path, const QString &text, QString *error)
{
    // QSaveFile writes into a temporary file and replaces the target only in commit(), so a
    // failure before that leaves the old file untouched.
    QSaveFile file(path);
    QByteArray bytes = Charsets::encodeSystem(text);
    // The CR LF is added after encoding, whether or not the text already ends with a line break.
    bytes += "\r\n";
    // The chain stops at the first failure, so commit() runs only after every byte was written; an
    // uncommitted QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace TextFile

namespace {

// Whether the dialog checks the chosen name (the file must exist; ask before
// replacing) and gives a default title.
enum class Checks { None, Standard };

QString showDialog(qint16 mode, Checks checks, const QString &filter, QWidget *ownerWindow,
                   QString &initialFolder, const QString &fileName, const QString &defaultExtension,
                   qint16 filterIndex, const QString &title)
{
    // Only 0 (open) and 1 (save) are known; any other mode returns an empty text at once, without
    // touching initialFolder.
    if (mode != 0 && mode != 1)
        return {};
    // The folder is written back through the reference, so the caller's next call also starts in
    // the program folder.
    if (initialFolder.isEmpty())
        initialFolder = modStringParse::TrimBlanks(AppPaths::programFolder());

    FileDialogs::Request request;
    request.mode = mode == 0 ? FileDialogs::Mode::Open : FileDialogs::Mode::Save;
    const bool checked = checks == Checks::Standard;
    request.title = title;
    if (checked && title.isEmpty())
        request.title = mode == 0 ? QStringLiteral("Open File") : QStringLiteral("Save File");
    request.folder = initialFolder;
    request.fileName = fileName;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.defaultExtension = defaultExtension;
    // With checks, an open dialog needs an existing file and a save dialog asks before replacing;
    // without checks, neither happens.
    request.mustExist = checked && mode == 0;
    request.askBeforeReplacing = checked && mode == 1;
    return modStringParse::TrimBlanks(FileDialogs::ask(ownerWindow, request));
}

} // namespace

namespace modFileIO {

QString ReadTextFile(const QString &path, bool *ok)
{
    // *ok starts false so every early return reports failure; a missing path, or one naming a
    // folder, gives an empty text with no message.
    if (ok)
        *ok = false;
    if (!QFileInfo(path).isFile())
        return {};
    QString error;
    if (auto text = TextFile::read(path, &error)) {
        if (ok)
            *ok = true;
        return *text;
    }
    UserDialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("Open File"), error);
    return {};
}

bool SaveTextFile(const QString &path, const QString &text, bool promptOverwrite)
{
    if (path.isEmpty())
        return false;
    // When the user declines, nothing is written and no message or log entry follows.
    if (promptOverwrite && QFileInfo::exists(path)) {
        const auto answer = UserDialogs::message(
            nullptr, QMessageBox::Question, QStringLiteral("Save File"),
            QStringLiteral("The file ") + path
                + QStringLiteral(" already exists, do you want to replace it?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    QString error;
    if (TextFile::write(path, text, &error))
        return true;
    UserDialogs::message(nullptr, QMessageBox::Warning, QStringLiteral("Save File"),
                         error + QStringLiteral("\r\nPath: ") + path);
    modUtility::WriteErrorLog(QStringLiteral("SaveTextFile_Error:") + error
                              + QStringLiteral(", Path=") + path);
    return false;
}

QString ShowFileDialog(qint16 mode, const QString &filter, QWidget *ownerWindow,
                       QString &initialFolder, const QString &fileName,
                       const QString &defaultExtension, qint16 filterIndex, const QString &title)
{
    return showDialog(mode, Checks::None, filter, ownerWindow, initialFolder, fileName,
                      defaultExtension, filterIndex, title);
}

} // namespace modFileIO

namespace modUtility {

QString GetFileNameWinApi(qint16 mode, const QString &filter, QWidget *ownerWindow,
                          QString &initialFolder, const QString &fileName,
                          const QString &defaultExtension, qint16 filterIndex, const QString &title)
{
    return showDialog(mode, Checks::Standard, filter, ownerWindow, initialFolder, fileName,
                      defaultExtension, filterIndex, title);
}

} // namespace modUtility
