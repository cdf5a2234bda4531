#include "MailListView.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

MailListView::MailListView(QWidget *parent)
    : QTreeView(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true); // a million rows lay out without measuring each
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        if (!m_bShiftKey)
            Q_EMIT ItemClick(index.row());
    });
}

void MailListView::keyPressEvent(QKeyEvent *event)
{
    m_bShiftKey = event->modifiers() == Qt::ShiftModifier;
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() != before.row() && !m_bShiftKey)
        Q_EMIT ItemClick(after.row());
}

void MailListView::keyReleaseEvent(QKeyEvent *event)
{
    m_bShiftKey = false;
    QTreeView::keyReleaseEvent(event);
}

void MailListView::mousePressEvent(QMouseEvent *event)
{
    m_bMouseDown = true;
    m_pressPos = event->position().toPoint();
    Q_EMIT MousePressed();
    QTreeView::mousePressEvent(event);
}

void MailListView::mouseMoveEvent(QMouseEvent *event)
{
    // A move past the drag distance, not any move: a click with a shaking
    // hand still shows its message.
    if (m_bMouseDown && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength()
               >= QApplication::startDragDistance()) {
        m_bMouseDown = false;
        if (selectionModel()->hasSelection())
            startDrag(Qt::MoveAction);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void MailListView::mouseReleaseEvent(QMouseEvent *event)
{
    m_bMouseDown = false;
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT PopupRequested(event->globalPosition().toPoint());
}

void MailListView::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectionModel()->selectedRows()));
    // The proxy: a bar across the list over the row under the pointer.
    QLabel Label1(QStringLiteral("DragDrop"));
    Label1.setObjectName(QStringLiteral("Label1"));
    Label1.resize(viewport()->width(), fontMetrics().height());
    drag->setPixmap(Label1.grab());
    drag->setHotSpot(QPoint(m_pressPos.x(), Label1.height() / 2));
    drag->exec(Qt::MoveAction);
}
