/*
 * Presents the model's own ValidatorList as a table. Column 0 shows the row number and rating
 * picture, columns 1 to FieldCount() map straight to the list's columns, and the last column shows
 * the note; for example, 3 fields give 5 columns, with the status column at 4. Cell edits reach
 * the list through setData. Whole-row changes run inside a model reset through changeRows, while
 * sort, refreshRow and refreshAll report changes without a reset.
 */
#include "ValidatorModel.h"

#include <QCollator>
#include <QFont>

#include <algorithm>
#include <numeric>

ValidatorModel::ValidatorModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(std::make_unique<ValidatorList>())
{}

void ValidatorModel::setList(std::unique_ptr<ValidatorList> list)
{
    // The reset brackets the swap, so views drop their indexes into the old list before it is
    // freed.
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

void ValidatorModel::refreshRow(qsizetype row)
{
    // Covers the whole row, the picture and the note included; row must be within the list.
    Q_EMIT dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
}

void ValidatorModel::refreshAll()
{
    // Skipped on an empty list, where index(-1, ...) would be invalid.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ValidatorModel::appendRow()
{
    beginInsertRows({}, rowCount(), rowCount());
    m_list->appendFields();
    endInsertRows();
}

void ValidatorModel::changeRows(const std::function<void(ValidatorList &)> &change)
{
    beginResetModel();
    // The change may remove or reorder any rows, so views are reset rather than told row by row.
    change(*m_list);
    endResetModel();
}

int ValidatorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list->rowCount());
}

int ValidatorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list->FieldCount() + 2);
}

QVariant ValidatorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const qsizetype row = index.row();
    const qsizetype column = index.column();
    if (column == 0) {
        if (role == Qt::DisplayRole)
            return QString::number(row + 1);
        if (role == Qt::DecorationRole)
            return m_pictures[size_t(m_list->status(row))];
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (column == statusColumn())
        return m_list->note(row);
    return m_list->shownCell(row, column);
}

QVariant ValidatorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QStringLiteral("#");
    if (section == statusColumn())
        return QStringLiteral("Status Note");
    // value() gives an empty text for a section beyond the headers.
    return m_list->headers().value(section - 1);
}

Qt::ItemFlags ValidatorModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() > 0 && index.column() < statusColumn())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool ValidatorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Checking flags keeps writes off the "#" and "Status Note" columns.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The view column equals the list's 1-based column because "#" takes column 0.
    m_list->setCell(index.row(), index.column(), value.toString());
    Q_EMIT dataChanged(index, index);
    Q_EMIT cellEdited();
    return true;
}

void ValidatorModel::sort(int column, Qt::SortOrder order)
{
    // Sorting is refused while a run holds row numbers, and for column 0; the status column sorts
    // by note.
    if (!m_sortingAllowed || column <= 0 || column > statusColumn())
        return;
    std::vector<qsizetype> rows(size_t(m_list->rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    QCollator collator;
    // Numeric mode orders "item2" before "item10".
    collator.setNumericMode(true);
    std::vector<QString> keys(rows.size());
    // Keys are read once, so the comparisons do not fetch cells again.
    for (const qsizetype row : rows)
        keys[size_t(row)] =
            column == statusColumn() ? m_list->note(row) : m_list->cell(row, column);
    // Stable, so rows with equal keys keep their order; descending order inverts the comparison.
    std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
        const int compared = collator.compare(keys[size_t(a)], keys[size_t(b)]);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    });
    Q_EMIT layoutAboutToBeChanged();
    // rows[i] is the old row that moves to position i, as reorder expects.
    m_list->reorder(rows);
    Q_EMIT layoutChanged();
}
