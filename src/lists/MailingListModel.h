#pragma once

#include "MailingListRows.h"

#include <QAbstractTableModel>

// The list editor's grid over a list's rows: column 0, headed "#", numbers
// the records from 1; the list's columns follow. The model's row r is the
// grid's row r + 1 (the grid's row 0 is the header).
class MailingListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MailingListModel(QObject *parent = nullptr);

    MailingListRows &rows() { return m_rows; }
    const MailingListRows &rows() const { return m_rows; }

    // The list's columns in the order the grid shows them.
    const QList<qsizetype> &shownColumns() const { return m_shown; }
    void setShownColumns(const QList<qsizetype> &shown) { m_shown = shown; }

    // Starts a new list: these columns, no rows.
    void reset(const QStringList &columns, qint64 expectedBytes = 0);
    // Appends records kept as their lines' bytes: `append` adds any number
    // of them to the rows it is given (MailingListRows::appendStored), and
    // the views are told of them once, after, so no list of the lines is
    // held meanwhile.
    template<typename Append> void appendStored(Append append);
    // Appends records held as their fields.
    void appendFieldRows(const QList<QStringList> &records);
    // Appends a blank row for a new record.
    void appendBlankRow();
    // Runs a change of many rows at once (de-duplication, a sort) with the
    // views told once.
    template<typename Change> void changeRows(Change change);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void setEditable(bool editable) { m_editable = editable; }

private:
    MailingListRows m_rows;
    QList<qsizetype> m_shown;
    bool m_editable = true;
    // While rows are appended before the views are told: the rows they know.
    qsizetype m_toldRows = -1;
};

template<typename Append> void MailingListModel::appendStored(Append append)
{
    const qsizetype first = m_rows.rowCount();
    m_toldRows = first;
    append(m_rows);
    const qsizetype last = m_rows.rowCount() - 1;
    if (last >= first) {
        beginInsertRows(QModelIndex(), int(first), int(last));
        m_toldRows = -1;
        endInsertRows();
    }
    m_toldRows = -1;
}

template<typename Change> void MailingListModel::changeRows(Change change)
{
    beginResetModel();
    change(m_rows);
    endResetModel();
}
