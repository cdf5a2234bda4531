#pragma once

#include <QString>

// How the campaign editor and its neighbours read the recipient text of a
// campaign and the entries of its sender list.
namespace CampaignRecipient {

// The recipient text without a trailing note: a list picked from the
// catalog reads "path (list name)". Only a last " (" up to a final ")" is
// cut, so a path that itself holds "(" stays whole, and a text that names
// an existing file whole, or that would be left empty, is kept. Trimmed.
QString WithoutNote(const QString &text);

// What a campaign stores as its MailTo: a database or Outlook location
// whole, anything else without its note and cut to 250 characters.
QString StoredMailTo(const QString &text);

// An entry of the sender list: "name (address)".
QString AccountEntry(const QString &name, const QString &address);
// The account name of an entry: the text before its last "(", less the one
// character before it, trimmed.
QString AccountNameOf(const QString &entry);

} // namespace CampaignRecipient
