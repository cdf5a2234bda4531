#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the Outlook folder picker (frmSelectFromOutlook), callable
// without the window: its steps and captions, the checks of each step with
// their messages, and the OutlookFolderLocation it writes:
//
//   "OutLook-" name "(ID:" entry identifier [";Field:" sources] ")"
//
// where a mail folder's sources are the ticked entries of "From", "TO" and
// "CC" joined by "+", and a contact folder has no field part.
// modUtility::GetOLFolderID takes the text apart again.
namespace OutlookFolderPicker {

// The step shown: 1 the folder, 2 a mail folder's address sources, 3 the end.
enum Step : qint16 { FolderStep = 1, SourcesStep = 2, FinishStep = 3 };

// The window caption of a step; a contact folder's last step is its second.
QString Caption(qint16 step, qint32 folderType);

// The step Next leads to from step 1 or 2, and the one Back leads to (the
// same step on step 1).
qint16 NextStep(qint16 step, qint32 folderType);
qint16 BackStep(qint16 step, qint32 folderType);

// The message that stops Next on step 1, or nothing: nodeSelected and
// treeEmpty describe the tree, kind is the chosen folder's kind when it
// could be read (an unread kind passes, and Next then stays on step 1).
std::optional<QString> CheckFolder(bool nodeSelected, bool treeEmpty, std::optional<qint32> kind);
// The message that stops Next on step 2, or nothing.
std::optional<QString> CheckAddressSources(const QStringList &ticked);

// The folder name as it goes into a location: the marks by which readers
// tell a database ("(DB"), a list file ("\"), a single address ("@") or
// another folder ("(ID:", "Field:") apart are replaced, so the text is
// always read as this folder.
QString LocationName(const QString &folderName);

// The location of the folder for its kind (0 mail, 2 contact); nothing for
// any other kind.
std::optional<QString> BuildLocation(qint32 folderType, const QString &folderName,
                                     const QString &entryId, const QStringList &tickedSources);

} // namespace OutlookFolderPicker
