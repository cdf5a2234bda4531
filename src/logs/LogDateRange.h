#pragma once

#include "clsSentMailLog.h"

#include <QDate>

// The date filter of the log viewers: "All" lists every job that has a
// time; "Sent Dates" lists the jobs started from the From day up to the end
// of the To day (a job whose time cannot be read counts as 1 January 1900).
struct LogDateRange
{
    bool All = true;
    QDate From;
    QDate To;

    bool Lists(const clsSentMailLog &record) const;
};

// The viewers' one check of the range: a From day after today is refused.
bool FromDayAllowed(const QDate &from);
