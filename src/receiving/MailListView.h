#pragma once

#include <QPoint>
#include <QTreeView>

// The view of the mailbox's message list. It tells a click on a row (or a
// move to a row by key) that is not part of a Shift selection, starts the
// drag of the selected rows towards the folder tree, and asks for the
// pop-up menu when the right button is released over it.
class MailListView : public QTreeView
{
    Q_OBJECT

public:
    explicit MailListView(QWidget *parent = nullptr);

    bool ShiftKey() const { return m_bShiftKey; }

Q_SIGNALS:
    // A row was clicked or reached by key while Shift alone was not held.
    void ItemClick(int row);
    // A mouse button went down over the list.
    void MousePressed();
    void PopupRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool m_bShiftKey = false;
    bool m_bMouseDown = false;
    QPoint m_pressPos;
};
