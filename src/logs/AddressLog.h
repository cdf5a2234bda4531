#pragma once

#include "clsSentMailLog.h"

#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// One address line of "Unsent.log" or "Skip.log" as the viewer shows it.
struct AddressRow
{
    QString Email;
    QString Reason;
};

// "Unsent.log" or "Skip.log" read back for the viewer: one record a job
// (its date, account, description and mailing list) and the place of its
// address lines in the work copy ("UnsentTmp.log" or "SkipTmp.log"). The
// work copy stays open while the object lives, so a job's addresses are
// read when they are shown, and is deleted with it. Labels count where they
// open their line; damaged lines are logged with their line number and
// passed over (see SendLogReaders).
class AddressLog
{
public:
    AddressLog() = default;
    ~AddressLog();
    AddressLog(const AddressLog &) = delete;
    AddressLog &operator=(const AddressLog &) = delete;

    // Copies and reads "Skip.log" (isSkip) or "Unsent.log". A failure is
    // logged; the jobs read before it stay.
    void Load(bool isSkip);
    // LoadUnsentLog and LoadSkipLog of the same reader.
    void LoadUnsentLog() { Load(false); }
    void LoadSkipLog() { Load(true); }

    const SentMailLogList &records() const { return m_records; }

    // Up to maxRows rows of the job's addresses, from *position on (a
    // job's first row starts at its AddressBegin); *position moves behind
    // the last line read, to the job's AddressEnd once all are read.
    QList<AddressRow> ReadAddresses(const clsSentMailLog &job, qint64 *position, int maxRows);

    // The job of the list that a campaign-log job wrote: the same
    // description (ignoring case) and the date nearest to startAt within
    // two seconds (the logs read the clock apart). -1 when there is none.
    static int FindJob(const SentMailLogList &jobs, const QString &startAt, const QString &subject);

    // The row an address line shows as, split at "," (or, in a line
    // without one, at ";"); nothing for a line whose address part is blank.
    static std::optional<AddressRow> SplitAddressLine(const QString &line);

private:
    void closeWorkCopy();

    SentMailLogList m_records;
    QFile m_workCopy;
    QString m_prefix;
};
