#pragma once

#include <QList>
#include <QObject>

#include <initializer_list>
#include <optional>

class QAbstractItemView;
class QEvent;
class QHeaderView;
class QTimer;

// How ColumnShares sizes the columns.
struct ColumnShareOptions
{
    // No column narrower than its header's text.
    bool headerFloor = false;
    // The columns before this one are never narrower than their texts.
    int wholeTextColumns = 0;
    // No shared column narrower than this, in pixels.
    int least = 0;
    // Column 0 keeps this width and the shares, from column 1 on, divide
    // what is left of the view's width.
    std::optional<int> fixedFirstColumn;
};

// Keeps the columns of a grid or list at shares of its width, worked out
// again whenever the view is resized: the width is known only once the view
// is laid out, and it changes when a scroll bar comes or goes.
class ColumnShares : public QObject
{
public:
    using Options = ColumnShareOptions;

    // shares: the part of the width each column takes (0.25 for a quarter);
    // an empty list leaves the widths alone.
    ColumnShares(QAbstractItemView *view, const QList<double> &shares, const Options &options = {});

    void setShares(const QList<double> &shares);
    void apply();

    // Parts in proportion to the numbers: {2, 1, 1} gives a half and two
    // quarters.
    static QList<double> Proportions(std::initializer_list<int> parts);
    // count equal parts.
    static QList<double> Equal(int count);

    // Sets a column's width, kept at the floors the options name.
    static void SetWidth(QAbstractItemView *view, int column, int width, const Options &options);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    QList<double> m_shares;
    Options m_options;
};

// The view's horizontal header: a table's or a tree's; nullptr for a view
// without one.
QHeaderView *ColumnHeader(const QAbstractItemView *view);

// Widths for texts of the given widths in a view `available` wide: every
// column as wide as its text when they all fit. Otherwise the columns named
// in giveWay (all when none are named) are cut, the widest first down to
// one width, so that the shorter stay whole; only when those reach their
// floors (the headers' widths) are the others cut the same way. No column
// goes below its floor, even when the floors alone do not fit.
QList<int> FitWidths(const QList<int> &wanted, const QList<int> &floors, int available,
                     const QList<int> &giveWay = {});

// Fits the view's columns to their texts and headers within its width
// (FitWidths).
void FitColumnsToContents(QAbstractItemView *view, const QList<int> &giveWay = {});

// Keeps a view's columns fitted to their texts (FitColumnsToContents) as
// its rows change (once the changes of an event turn are in) and as it is
// resized. Made for views of a few rows: every fit measures every row.
class ColumnsFitToContents : public QObject
{
public:
    explicit ColumnsFitToContents(QAbstractItemView *view, const QList<int> &giveWay = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QAbstractItemView *m_view;
    QList<int> m_giveWay;
    QTimer *m_changed;
};
