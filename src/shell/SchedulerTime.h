#pragma once

#include <QDateTime>

// The date arithmetic of the main window's schedulers.
namespace SchedulerTime {

// Minute boundaries from a to b: both cut to the whole minute, then b minus
// a in minutes (10:00:59 to 10:01:00 counts 1).
qint64 WholeMinutes(const QDateTime &a, const QDateTime &b);
// Midnights from a to b: b's calendar date minus a's, in days.
qint64 Days(const QDateTime &a, const QDateTime &b);

} // namespace SchedulerTime
