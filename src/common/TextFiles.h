#pragma once

#include <QString>

#include <optional>

class QWidget;

// Whole text files. Files are read as outside text (UTF-8, else
// windows-1252 byte by byte; a leading UTF-8 byte-order mark skipped) and
// written in the system's code page with CR LF after the text.
namespace TextFile {

// The file's text; std::nullopt when it cannot be read, with the reason in
// *error.
std::optional<QString> read(const QString &path, QString *error);

// Replaces the file's content with the text and CR LF. The bytes go to a
// temporary file beside it that is renamed over the old one, so a failed
// write leaves the old file as it was. False, with the reason in *error, on a
// failure.
bool write(const QString &path, const QString &text, QString *error);

} // namespace TextFile

// The whole-file reader and writer and the file dialog of the log viewers and
// the list editor. Failures are shown to the user, not returned.
namespace modFileIO {

// The file's text; empty when there is no such file (nothing is created). A
// failed read shows its reason ("Open File") and gives an empty text. *ok
// (when given) tells whether the file was read.
QString ReadTextFile(const QString &path, bool *ok = nullptr);

// Writes the text and CR LF as the file's whole content; an empty path does
// nothing. With promptOverwrite an existing file is replaced only when the
// user agrees. A failure is shown ("Save File") and logged; the old file then
// stays as it was. True when the file was written.
bool SaveTextFile(const QString &path, const QString &text, bool promptOverwrite = false);

// GetFileNameWinApi's dialog without any check or default title: the open
// form (mode 0) takes names of files that do not exist (the list editor asks
// for a new file's name with it), the save form does not ask before
// replacing, and the title is used as given.
QString ShowFileDialog(qint16 mode, const QString &filter, QWidget *ownerWindow,
                       QString &initialFolder, const QString &fileName,
                       const QString &defaultExtension, qint16 filterIndex = 1,
                       const QString &title = {});

} // namespace modFileIO

namespace modUtility {

// The open (mode 0) or save (mode 1) dialog; any other mode shows nothing.
// The open dialog takes only an existing file; the save dialog asks before
// an existing file is replaced. An empty title gives "Open File" or "Save
// File". An empty initialFolder starts in the program folder, which is then
// written back into initialFolder. fileName is the name proposed;
// defaultExtension is added to a chosen name without a dot; filterIndex
// selects the filter shown first (1 for the first). Returns the chosen path
// with the spaces at both ends removed, or an empty text when cancelled.
QString GetFileNameWinApi(qint16 mode, const QString &filter, QWidget *ownerWindow,
                          QString &initialFolder, const QString &fileName,
                          const QString &defaultExtension, qint16 filterIndex = 1,
                          const QString &title = {});

} // namespace modUtility
