#pragma once

#include <QString>

// The program's one syntax check of an e-mail address. It looks at the
// characters only; the domain is never looked up.
namespace modUtility {

// True when the address is accepted. reason is always set: empty when the
// address is accepted, else one of "Too long", "Too short", "Missing the @",
// "Too many @", "Missing the period", "Invalid format", "Invalid character",
// "Suffix too short" or "Suffix too long", from the first test that fails.
bool IsValidEmailAddress(const QString &address, QString &reason);

// The same check where the reason is not wanted.
bool IsValidEmailAddress(const QString &address);

// The address as the check reads it: spaces at both ends and every "()"
// removed.
QString CleanEmailAddress(const QString &address);

// The text before the first "@", or an empty text when there is none.
QString GetUserFromEmail(const QString &address);

} // namespace modUtility
