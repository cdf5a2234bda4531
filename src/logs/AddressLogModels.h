#pragma once

#include "AddressLog.h"

#include <QAbstractTableModel>

// The job grid of the unsent and skipped-address viewer: "Date",
// "Account", "Description" and "Mailing List" of the listed jobs.
class AddressJobModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Date, Account, Description, MailingList, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(const SentMailLogList &records);
    const SentMailLogList &records() const { return m_records; }
    // The cell as shown (location passwords masked).
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SentMailLogList m_records;
};

// The address grid: "Email" and "Reason" of one job, read from the log's
// work copy in pieces as the view scrolls, so a job of a million addresses
// shows at once.
class AddressRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RowsPerFetch = 1000;

    using QAbstractTableModel::QAbstractTableModel;

    // Shows the job's first rows; a null job empties the grid.
    void setJob(AddressLog *log, const clsSentMailLogPtr &job);
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    AddressLog *m_log = nullptr;
    clsSentMailLogPtr m_job;
    qint64 m_position = 0;
    QList<AddressRow> m_rows;
};
