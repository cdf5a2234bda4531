/*
 * Reads the unsent or skipped-address log for a viewer. Load copies the log to a work copy and
 * scans it once, building one clsSentMailLog per job from its header labels and keeping only the
 * byte range of the job's address lines. The work copy stays open in m_workCopy, so ReadAddresses
 * can later seek into a job's range and return its rows in batches. closeWorkCopy deletes the copy
 * on reload or destruction. SplitAddressLine turns one address line into a row, and FindJob
 * matches a job by description and start time.
 */
#include "AddressLog.h"

#include "LogFiles.h"
#include "LogLineReader.h"
#include "SendLogReaders.h"
#include "SendLogs.h"

#include <QFileInfo>

namespace {

// Pairs each header prefix with the clsSentMailLog field it fills through ApplyLabel; the list is
// built once, on first use.
const QList<SendLogReaders::LogLabel> &headerLabels()
{
    static const QList<SendLogReaders::LogLabel> labels = {
        {QStringLiteral("# Date        : "), &clsSentMailLog::StartAt},
        {QStringLiteral("# Account     : "), &clsSentMailLog::Account},
        {QStringLiteral("# Description : "), &clsSentMailLog::Desc},
        {QStringLiteral("# Mailing List: "), &clsSentMailLog::MailList},
    };
    return labels;
}

// An address line is neither empty nor opened by "#".
bool isAddressLine(QByteArrayView line)
{
    // Blank lines, header lines and "# --" separators all fall outside this test, so only address
    // lines widen a job's range.
    return !line.isEmpty() && line.front() != '#';
}

} // namespace

AddressLog::~AddressLog()
{
    closeWorkCopy();
}

void AddressLog::closeWorkCopy()
{
    // No file name means there is no work copy. The file is closed before removal and its name
    // cleared, so a second call does nothing.
    if (m_workCopy.fileName().isEmpty())
        return;
    m_workCopy.close();
    QFile::remove(m_workCopy.fileName());
    m_workCopy.setFileName(QString());
}

void AddressLog::Load(bool isSkip)
{
    // The old work copy and records go first, so no record keeps pointing into a replaced file.
    closeWorkCopy();
    m_records.clear();
    m_prefix = isSkip ? QStringLiteral("frmUnsentSkipLog_LoadSkipLog_Error:  ")
                      : QStringLiteral("frmUnsentSkipLog_LoadUnsentLog_Error:  ");
    const QString log =
        modUtility::LogFilePath(isSkip ? modUtility::LogFile::Skip : modUtility::LogFile::Unsent);
    const QString copy =
        QFileInfo(log).path() + QLatin1Char('/')
        + (isSkip ? QStringLiteral("SkipTmp.log") : QStringLiteral("UnsentTmp.log"));
    // If the copy fails, the records stay empty and no work copy is opened, so ReadAddresses
    // returns nothing.
    if (!SendLogReaders::MakeWorkCopy(log, copy, m_prefix))
        return;
    m_workCopy.setFileName(copy);
    if (!m_workCopy.open(QIODevice::ReadOnly)) {
        modUtility::WriteErrorLog(m_prefix + m_workCopy.errorString());
        return;
    }

    // open is the job being filled; a "# ==" line adds it once it has a date.
    auto open = clsSentMailLogPtr::create();
    LogLineReader reader(m_workCopy);
    while (reader.next()) {
        if (reader.damage() != LogLineReader::Damage::None) {
            SendLogReaders::LogDamagedLine(m_prefix, reader);
            continue;
        }
        // Address lines, nearly all of the file, are only counted here.
        const QByteArrayView bytes = reader.bytes();
        if (isAddressLine(bytes)) {
            // AddressBegin is the start of the first address line and AddressEnd the end of the
            // last one. Header or damaged lines between them stay inside the range, so
            // ReadAddresses filters each line again.
            if (open->AddressBegin < 0)
                open->AddressBegin = reader.lineStart();
            open->AddressEnd = reader.lineEnd();
            continue;
        }
        if (bytes.isEmpty() || bytes.startsWith("# --"))
            continue;
        const QString line = reader.text();
        const SendLogReaders::LogLabel *label =
            SendLogReaders::ApplyLabel(line, headerLabels(), *open);
        if (label && label->field == &clsSentMailLog::StartAt)
            SendLogReaders::CheckDate(m_prefix, reader.lineNumber(), open->StartAt);
        // A closing line with no date yet keeps filling the same record, so a dateless block's
        // labels run on into the next block.
        if (line.startsWith(QStringLiteral("# =="), Qt::CaseInsensitive)
            && !open->StartAt.isEmpty()) {
            m_records.append(open);
            open = clsSentMailLogPtr::create();
        }
    }
    // On a read error the job being filled is dropped; jobs already added stay.
    if (reader.failed()) {
        modUtility::WriteErrorLog(m_prefix + reader.errorString());
        return;
    }
    // The job still open at the end of the file is added even though no closing line ended it.
    m_records.append(open);
}

QList<AddressRow> AddressLog::ReadAddresses(const clsSentMailLog &job, qint64 *position,
                                            int maxRows)
{
    QList<AddressRow> rows;
    if (job.AddressBegin < 0 || !m_workCopy.isOpen())
        return rows;
    // A position of 0, as a model starts with, jumps to the job's first address line.
    if (*position < job.AddressBegin)
        *position = job.AddressBegin;
    // A position past the end, or a failed seek, marks the job as fully read, which stops the
    // model's fetching.
    if (*position >= job.AddressEnd || !m_workCopy.seek(*position)) {
        *position = job.AddressEnd;
        return rows;
    }
    LogLineReader reader(m_workCopy, job.AddressEnd);
    while (rows.size() < maxRows && reader.next()) {
        *position = reader.lineEnd();
        if (reader.damage() != LogLineReader::Damage::None || !isAddressLine(reader.bytes()))
            continue;
        if (auto row = SplitAddressLine(reader.text()))
            rows.append(*row);
    }
    // Fewer rows than asked means the range ran out; setting AddressEnd ends fetching even when
    // the last lines were skipped.
    if (reader.failed()) {
        modUtility::WriteErrorLog(QStringLiteral("frmUnsentSkipLog_grdLog_SelChange_Error:  ")
                                  + reader.errorString());
        *position = job.AddressEnd;
    } else if (rows.size() < maxRows) {
        *position = job.AddressEnd;
    }
    return rows;
}

std::optional<AddressRow> AddressLog::SplitAddressLine(const QString &line)
{
    if (line.trimmed().isEmpty())
        return std::nullopt;
    const QChar separator = line.contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char(';');
    const QStringList parts = line.split(separator);
    // A line starting with a separator, such as ",x", has a blank address part and gives nothing.
    if (parts.first().trimmed().isEmpty())
        return std::nullopt;
    AddressRow row;
    row.Email = QString(parts.first()).remove(QLatin1Char(';'));
    if (parts.size() > 1)
        row.Reason = parts.at(1);
    for (int i = 2; i < qMin<qsizetype>(parts.size(), 4); ++i)
        row.Reason += QLatin1Char(' ') + parts.at(i);
    return row;
}

// Among jobs with the same description, picks the one whose start is fewest seconds from startAt,
// at most 2 apart; a tie keeps the earlier row, since only a smaller distance replaces the best.
// If either date fails to parse, only identical text counts, as distance 0. For startAt 10:00:01
// and jobs at 10:00:00 and 10:00:04, the first job (1 s away) wins.
int AddressLog::FindJob(const SentMailLogList &jobs, const QString &startAt, const QString &subject)
{
    constexpr qint64 kMostSecondsApart = 2;
    const QDateTime start = SendLogs::ReadDateTime(startAt);
    int best = -1;
    qint64 bestDistance = kMostSecondsApart + 1;
    for (int row = 0; row < jobs.size(); ++row) {
        const clsSentMailLog &job = *jobs.at(row);
        if (job.Desc.compare(subject, Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime date = SendLogs::ReadDateTime(job.StartAt);
        qint64 distance = bestDistance;
        if (start.isValid() && date.isValid())
            distance = qAbs(date.secsTo(start));
        else if (job.StartAt.compare(startAt, Qt::CaseInsensitive) == 0)
            distance = 0;
        if (distance < bestDistance) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}
