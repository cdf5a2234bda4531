#pragma once

#include "ValidatorList.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>
#include <memory>

// The validator's grid over its list: column 0 "#" (the row's number and
// rating picture), the list's fields, and "Status Note". Every field can be
// edited; the "#" and "Status Note" columns cannot.
class ValidatorModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ValidatorModel(QObject *parent = nullptr);

    ValidatorList &list() { return *m_list; }
    const ValidatorList &list() const { return *m_list; }
    // Shows another list (a load's result) from here on.
    void setList(std::unique_ptr<ValidatorList> list);
    // The pictures of the five ratings, in RowStatus order.
    void setPictures(const std::array<QIcon, 5> &pictures) { m_pictures = pictures; }

    qsizetype statusColumn() const { return m_list->FieldCount() + 1; }
    // Tells the views that rows changed without a reset.
    void refreshRow(qsizetype row);
    void refreshAll();
    void appendRow();
    // Changes the rows as a whole (removals, a new order).
    void changeRows(const std::function<void(ValidatorList &)> &change);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void sort(int column, Qt::SortOrder order) override;

    // Refuses sorting while a run holds row numbers.
    void setSortingAllowed(bool allowed) { m_sortingAllowed = allowed; }

Q_SIGNALS:
    void cellEdited();

private:
    std::unique_ptr<ValidatorList> m_list;
    std::array<QIcon, 5> m_pictures;
    bool m_sortingAllowed = true;
};
