#pragma once

#include <QString>

// The account's mailbox folder under the program folder, and the text files
// of received messages kept there while the preference SaveMail is on: the
// text body of each message in a file named after its subject, ending in
// ".dat" (the mail store beside them has no such file).
namespace ReceivedTextFiles {

// The account name as a folder name: "/", "?", ":", "*" and "\" become "_";
// a name that would be empty, "." or ".." (only dots) gets a "_" in front,
// so the folder is always one below "MailBox".
QString AccountFolderName(const QString &accountName);
// The program folder, "MailBox" and the account's folder name.
QString MailBoxPath(const QString &accountName);

// Writes the body, in the system code page and nothing added, to a new file
// in the account folder: the subject made safe as a file name (no separator,
// control or reserved character, no leading dot, no device name, at most 150
// characters) and ".dat"; when that is taken, " (1).dat", " (2).dat" and so
// on. An existing file is never written into. With unlessSaved nothing is
// written when one of those files holds the body already (a treatment cut
// off and run again). False, logged as "SaveMailToFile_Error: ", when no
// file could be written.
bool SaveMailToFile(const QString &accountFolder, const QString &subject, const QString &body,
                    bool unlessSaved = false);

// Deletes every "*.dat" file of the account folder; failures are ignored.
void PurgeMailCache(const QString &accountFolder);

} // namespace ReceivedTextFiles
