#pragma once

#include <QPoint>
#include <QTableView>

// The view of the mailbox's message list. It tells a click on a row (or a
// move to a row by key) that is not part of a Shift selection, starts the
// drag of the selected rows towards the folder tree, and asks for the
// pop-up menu when the right button is released over it.
//
// A table view with rows of one fixed height: it lays out no row until it is
// shown, so a folder of a million messages opens as fast as a small one (a
// tree view walks every row on each reset).
class MailListView : public QTableView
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
