/*
 * Keeps a tree view's columns at set shares of its viewport width by filtering the viewport's
 * resize events. The filter object is a child of the view, so it is destroyed with it.
 */
#include "TreeColumnShares.h"

#include <QEvent>
#include <QTreeView>

#include <numeric>

TreeColumnShares::TreeColumnShares(QTreeView *view, const QList<int> &shares)
    : QObject(view)
    , m_view(view)
    , m_shares(shares)
{
    // The width is known only once the list is laid out.
    view->viewport()->installEventFilter(this);
}

bool TreeColumnShares::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void TreeColumnShares::apply()
{
    const int total = std::accumulate(m_shares.begin(), m_shares.end(), 0);
    const int width = m_view->viewport()->width();
    // Uses integer arithmetic: shares 1, 1, 2 on a width of 402 give 100, 100 and 201, so rounding
    // can leave a pixel or two unused.
    for (int column = 0; column < m_shares.size(); ++column)
        m_view->setColumnWidth(column, width * m_shares[column] / total);
}
