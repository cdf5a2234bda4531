#pragma once

#include <QString>

// The end of a receive session tells the e-mail tracking service how many
// returned messages it met, for the last tracked campaign sent from the
// account: a session that retrieved new messages (action 0) or the returned
// addresses (action 2) and met at least one. Failures go to "Mail.log"; the
// count is not kept for a later try.
void UpdateBounceBackEmailTracking(const QString &accountName, qint32 returnedCount, qint16 action);
