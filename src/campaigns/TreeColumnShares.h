#pragma once

#include <QList>
#include <QObject>

class QTreeView;

// Keeps a list's columns at fixed shares of its width (for example 1, 1, 2
// for a quarter, a quarter and a half), whenever the list is resized.
class TreeColumnShares : public QObject
{
public:
    TreeColumnShares(QTreeView *view, const QList<int> &shares);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply();

    QTreeView *m_view;
    QList<int> m_shares;
};
