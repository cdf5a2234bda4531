/*
 * Two table models for the viewer: AddressJobModel shows the jobs read by AddressLog::Load, and
 * AddressRowsModel shows one job's addresses. The rows model asks AddressLog::ReadAddresses for
 * RowsPerFetch rows at a time, as the view calls canFetchMore and fetchMore. Mailing lists,
 * addresses and reasons pass through MaskPasswords before they are shown. The rows model keeps a
 * raw AddressLog pointer, which setJob replaces.
 */
#include "AddressLogModels.h"

#include "LocationMasking.h"

void AddressJobModel::setRecords(const SentMailLogList &records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

QString AddressJobModel::cell(int row, int column) const
{
    const clsSentMailLog &record = *m_records.at(row);
    switch (column) {
    case Date:
        return record.StartAt;
    case Account:
        return record.Account;
    case Description:
        return record.Desc;
    case MailingList:
        return modUtility::MaskPasswords(record.MailList);
    default:
        return {};
    }
}

int AddressJobModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_records.size());
}

int AddressJobModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AddressJobModel::data(const QModelIndex &index, int role) const
{
    // The tooltip repeats the cell, so a long masked mailing list can be read in full.
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return cell(index.row(), index.column());
    return {};
}

QVariant AddressJobModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers = {QStringLiteral("Date"), QStringLiteral("Account"),
                                        QStringLiteral("Description"),
                                        QStringLiteral("Mailing List")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The reset empties the rows before the first batch is inserted. ReadAddresses moves a position of
// 0 to the job's AddressBegin.
void AddressRowsModel::setJob(AddressLog *log, const clsSentMailLogPtr &job)
{
    beginResetModel();
    m_log = log;
    m_job = job;
    m_position = 0;
    m_rows.clear();
    endResetModel();
    if (canFetchMore({}))
        fetchMore({});
}

QString AddressRowsModel::cell(int row, int column) const
{
    const AddressRow &address = m_rows.at(row);
    // Column 0 shows the address and any other column shows the reason.
    return modUtility::MaskPasswords(column == 0 ? address.Email : address.Reason);
}

int AddressRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AddressRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AddressRowsModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::ToolTipRole))
        return cell(index.row(), index.column());
    return {};
}

QVariant AddressRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Email") : QStringLiteral("Reason");
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool AddressRowsModel::canFetchMore(const QModelIndex &parent) const
{
    // Rows remain while the job has addresses and the position is short of AddressEnd; a null log
    // or job, as after setJob with a null job, has none.
    return !parent.isValid() && m_log && m_job && m_job->AddressBegin >= 0
           && m_position < m_job->AddressEnd;
}

void AddressRowsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const QList<AddressRow> rows = m_log->ReadAddresses(*m_job, &m_position, RowsPerFetch);
    // An empty batch inserts nothing, but the position has still moved, so canFetchMore may
    // already be false.
    if (rows.isEmpty())
        return;
    // With 1000 rows shown and 1000 more read, rows 1000 to 1999 are announced.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
}
