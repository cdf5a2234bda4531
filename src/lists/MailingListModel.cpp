/*
 * Presents MailingListRows to Qt views as a table. Column 0 holds a computed record number, and
 * model column c shows the rows' column c - 1 through shownCell. reset and the append methods wrap
 * the rows' own changes in Qt's reset and insert notifications. While appendStored runs, rowCount
 * reports m_toldRows, so views never count rows they have not yet been told of.
 */
#include "MailingListModel.h"

#include "MailingListEditing.h"

#include <QFont>

MailingListModel::MailingListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void MailingListModel::reset(const QStringList &columns, qint64 expectedBytes)
{
    beginResetModel();
    m_rows.reset(columns, expectedBytes);
    // The shown order is rebuilt from the new column count, so an order set for an earlier list is
    // not carried over.
    m_shown = MailingListEditing::NaturalOrder(columns.size());
    endResetModel();
}

void MailingListModel::appendFieldRows(const QList<QStringList> &records)
{
    if (records.isEmpty())
        return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + int(records.size()) - 1);
    for (const QStringList &fields : records)
        m_rows.appendFields(fields);
    endInsertRows();
}

void MailingListModel::appendBlankRow()
{
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.appendFields();
    endInsertRows();
}

int MailingListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // m_toldRows is only set while appendStored is appending; during that time views keep seeing
    // the old count until beginInsertRows.
    return int(m_toldRows >= 0 ? m_toldRows : m_rows.rowCount());
}

int MailingListModel::columnCount(const QModelIndex &parent) const
{
    // One more column than the list has, for the number column.
    return parent.isValid() ? 0 : int(m_rows.columnCount()) + 1;
}

QVariant MailingListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // The number is computed, so it never goes stale; removeRows still has to tell views that it
    // changed.
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return m_rows.shownCell(index.row(), index.column() - 1);
}

QVariant MailingListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return section == 0 ? QStringLiteral("#") : m_rows.columns().value(section - 1);
    case Qt::TextAlignmentRole:
        return int(section == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

Qt::ItemFlags MailingListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The number column is never editable, even when the model is.
    if (m_editable && index.isValid() && index.column() > 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool MailingListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == 0)
        return false;
    const QString text = value.toString();
    // Equal text returns before setCell, so a row kept as stored bytes is not turned into held
    // fields and no dataChanged is sent.
    if (text == m_rows.cell(index.row(), index.column() - 1))
        return true;
    m_rows.setCell(index.row(), index.column() - 1, text);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

bool MailingListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Removing at the same index count times works because each removal moves the next row up; row
    // 3, count 2 removes the old rows 3 and 4.
    for (int i = 0; i < count; ++i)
        m_rows.removeRow(row);
    endRemoveRows();
    // The numbers of the rows below changed.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
    return true;
}
