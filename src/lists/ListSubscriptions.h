#pragma once

#include <QString>

// The list edits of received mail: a subscribe request, an unsubscribe
// request or returned mail, and the message rules' list actions. Each goes
// through ListWriteGuard, so an edit of a list that is being sent waits
// until the sending has let go of it.
namespace ListSubscriptions {

// Appends the text as one record at the end of an existing list file. CR,
// LF and every other control character are dropped first, so received text
// cannot add or break a line; an empty text, or a path where no file
// exists, changes nothing (the list is never created here). With
// unlessListed, a list that has that record as a line already is left as it
// is: an edit made again (a treatment cut off and run again) adds it once.
void SubscribeToList(const QString &listPath, const QString &text, bool unlessListed = false);

// Takes the lines whose fields hold one of the addresses (separated by CR
// LF) out of the list into its side file of removed lines.
void RemoveAddress(const QString &listPath, const QString &addresses);

} // namespace ListSubscriptions
