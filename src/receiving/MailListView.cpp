/*
 * Makes the message list a gridless table view with fixed-height rows, whole-row extended
 * selection and drag-out only. It turns raw input into the window's signals: ItemClick for a click
 * or a key move that is not a Shift-alone selection, MousePressed on any press, PopupRequested on
 * a right-button release, and a move drag of the selected rows once the pointer travels the drag
 * distance. The key and mouse handlers set the Shift and pressed flags that the clicked handler
 * and the move handler read.
 */
#include "MailListView.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

MailListView::MailListView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // Tab leaves the list, as it leaves the other controls.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int iconHeight = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int tickHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The fixed row height is the tallest of a text line, a small icon and a check indicator, plus
    // 4 pixels, so a row fits its text, its read-state icon and its tick.
    verticalHeader()->setDefaultSectionSize(
        qMax(fontMetrics().height(), qMax(iconHeight, tickHeight)) + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // Uses the flag left by the last key press, so a Shift-click that extends a selection does not
    // show a message.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (!m_bShiftKey)
            Q_EMIT ItemClick(index.row());
    });
}

void MailListView::keyPressEvent(QKeyEvent *event)
{
    // Exact equality: Shift with Ctrl or another modifier counts as no Shift, so such a move still
    // reports its row.
    m_bShiftKey = event->modifiers() == Qt::ShiftModifier;
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    // Comparing rows before and after means a key that only changes the column, or does not move
    // at all, reports nothing.
    if (after.isValid() && after.row() != before.row() && !m_bShiftKey)
        Q_EMIT ItemClick(after.row());
}

void MailListView::keyReleaseEvent(QKeyEvent *event)
{
    m_bShiftKey = false;
    QTableView::keyReleaseEvent(event);
}

void MailListView::mousePressEvent(QMouseEvent *event)
{
    // Arms one drag per press; the flag is cleared on release and when the drag starts.
    m_bMouseDown = true;
    m_pressPos = event->position().toPoint();
    Q_EMIT MousePressed();
    QTableView::mousePressEvent(event);
}

void MailListView::mouseMoveEvent(QMouseEvent *event)
{
    // A move past the drag distance, not any move: a click with a shaking
    // hand still shows its message.
    if (m_bMouseDown && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength()
               >= QApplication::startDragDistance()) {
        // Disarmed before the drag, so later moves of the same press neither start a second drag
        // nor reach the base handler.
        m_bMouseDown = false;
        if (selectionModel()->hasSelection())
            startDrag(Qt::MoveAction);
        // The base handler is skipped for this move, so it does not also extend the selection as
        // the pointer leaves the press point.
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void MailListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_bMouseDown = false;
    QTableView::mouseReleaseEvent(event);
    // Runs after the base handler, so the view has finished handling the release before the menu
    // is asked for.
    if (event->button() == Qt::RightButton)
        Q_EMIT PopupRequested(event->globalPosition().toPoint());
}

void MailListView::startDrag(Qt::DropActions supportedActions)
{
    // The drag is always a move, whatever actions the caller offers.
    Q_UNUSED(supportedActions)
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectionModel()->selectedRows()));
    // The proxy: a bar across the list over the row under the pointer.
    QLabel Label1(QStringLiteral("DragDrop"));
    Label1.setObjectName(QStringLiteral("Label1"));
    // The bar spans the visible width of the list and is one text line high.
    Label1.resize(viewport()->width(), fontMetrics().height());
    drag->setPixmap(Label1.grab());
    // The hot spot keeps the pointer at its press column and at the bar's vertical middle, so the
    // bar covers the row under the pointer.
    drag->setHotSpot(QPoint(m_pressPos.x(), Label1.height() / 2));
    // The label lives on the stack, which is enough: its image was already grabbed into the pixmap
    // before exec.
    drag->exec(Qt::MoveAction);
}
