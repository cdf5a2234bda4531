#pragma once

#include <QString>

namespace MessageAddress {

// The first e-mail address of a received text: the run of characters around
// its first "@" (a "+AEA-" in any case counts as one), reaching at most 99
// characters to each side and stopping before a "<" on the left, a ">" on the
// right, or a CR, LF, blank or ";" on either side. Other characters, commas
// and quotes among them, stay in the address, so callers check it before
// they store it. Empty when the text holds no "@", and when its first "@"
// stands beyond the 32,767th character (logged).
QString getEmailAddress(const QString &text);

} // namespace MessageAddress
