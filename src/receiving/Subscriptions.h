#pragma once

#include "clsAccount.h"

#include <QString>

// What received mail does to an account's subscribe list: a subscribe
// request adds the sender, an unsubscribe request or returned mail takes
// the address out. The list is a list file or a table of an outside
// database.
namespace Subscriptions {

// "Subscribe" or "Unsubscribe" (whole words, any case) for the address on
// the account's subscribe list; any other kind, or an account without a
// subscribe list, changes nothing. An address to subscribe that fails the
// program's address check is logged and not written. With unlessListed a
// subscription is not added when the list holds it already (a treatment cut
// off and run again).
void ProcessSubscription(const clsAccount &account, const QString &kind, const QString &address,
                         bool unlessListed = false);

// Adds the address to (SubscribeType 1) or deletes it from (any other value)
// the table of a DatabaseListLocation, in the table's first column whose
// name holds "email" in any case. The address travels as a bound value.
// With unlessListed an address the column holds already is not added again.
// Access tables are read-only on this system: such a change is refused and
// logged. Failures are logged, passwords masked.
void SubscribeToDB(const QString &sDataFileInfo, const QString &sEmailAddress, qint16 SubscribeType,
                   bool unlessListed = false);

} // namespace Subscriptions
