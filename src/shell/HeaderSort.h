#pragma once

#include <QTreeWidgetItem>
#include <Qt>

class QTreeWidget;

// A list row that sorts by the text of its list's sort column, without
// regard to case.
class TextSortedRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override;
};

// The header-click sort of the program's record lists: every click sorts
// by the clicked column in the order opposite to the last, whichever column
// was clicked. A date column ("Date Created", "Sent") sorts by the day
// numbers its list keeps in a column of their own. The rows are
// TextSortedRow.
class HeaderSort
{
public:
    // lastOrder: the order the first click turns round.
    HeaderSort(int dayColumn, Qt::SortOrder lastOrder);

    void ColumnClick(QTreeWidget *list, int column);
    // Sorts the list again as the last click did; nothing before the first.
    void SortAgain(QTreeWidget *list) const;
    Qt::SortOrder Order() const { return m_order; }

private:
    int m_dayColumn;
    Qt::SortOrder m_order;
    bool m_sorted = false;
    int m_column = 0;
};
