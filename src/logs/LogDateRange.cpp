/*
 * Decides which log jobs a viewer lists under the date filter, and whether a chosen From day can
 * be accepted.
 */
#include "LogDateRange.h"

#include "Clock.h"
#include "SendLogReaders.h"

bool LogDateRange::Lists(const clsSentMailLog &record) const
{
    if (All)
        return SendLogReaders::HasTime(record);
    QDateTime time = SendLogReaders::RecordTime(record);
    if (!time.isValid())
        time = QDate(1900, 1, 1).startOfDay();
    // The To day is inclusive: the upper bound is midnight at the start of the following day.
    return From.startOfDay() <= time && time < To.addDays(1).startOfDay();
}

bool FromDayAllowed(const QDate &from)
{
    return from <= Clock::currentDateTime().date();
}
