#pragma once

#include <QList>

// Where the mailbox window's panes go, in twips (1/1440 inch) as the window
// is measured: the folder tree's width from the vertical bar, the message
// list's column widths from its width, and the top of the bar between the
// list and the message view from the window's height. No result is
// negative, however small the window.
namespace MailboxLayout {

// The tree is never narrower than this.
inline constexpr int MinimumTreeWidth = 295;

// The tree's width for a vertical bar dragged to that left edge.
int TreeWidth(int barLeft);
// From, To, Subject and Date share the list's width less 50, Subject twice
// the others; the Status column keeps its width. Empty (widths kept) for a
// list 50 wide or less.
QList<int> ColumnWidths(int listWidth);
// The bar between list and view held between 400 and the window's height
// less 700; the lower limit gives way when the two cross.
int BarTop(int top, int windowHeight);
// After a resize the bar goes back to the window's middle.
int ResizedBarTop(int windowHeight);

} // namespace MailboxLayout
