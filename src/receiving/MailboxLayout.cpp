/*
 * Computes the mailbox window's splitter positions and list column widths from window sizes, as
 * plain functions with no shared state.
 */
#include "MailboxLayout.h"

#include <QtGlobal>

namespace MailboxLayout {

int TreeWidth(int barLeft)
{
    // The tree width is five pixels less than the bar's left edge, but never below
    // MinimumTreeWidth.
    return qMax(barLeft, MinimumTreeWidth + 5) - 5;
}

QList<int> ColumnWidths(int listWidth)
{
    if (listWidth <= 50)
        return {};
    const int fifth = (listWidth - 50) / 5;
    // 50 pixels are held back; a width of 550 gives {100, 100, 200, 100}, the third column twice
    // the others.
    return {fifth, fifth, 2 * (listWidth - 50) / 5, fifth};
}

int BarTop(int top, int windowHeight)
{
    top = qMax(top, 400);
    // A height of 1000 with top 200: raised to 400, capped at 300, kept at 300.
    if (top > windowHeight - 700)
        top = windowHeight - 700;
    return qMax(top, 0);
}

int ResizedBarTop(int windowHeight)
{
    return BarTop(windowHeight / 2 - 300, windowHeight);
}

} // namespace MailboxLayout
