#pragma once

#include <QModelIndex>
#include <QRect>

// An item view whose items tell screen readers they are hidden while the
// view itself is hidden, as on a tab that is not in front: Qt reports an
// item as showing whenever it lies within the view's area, shown or not.
// A hidden view has no place on the screen for its items.
template<typename View> class HiddenAwareView : public View
{
public:
    using View::View;

    QRect visualRect(const QModelIndex &index) const override
    {
        return this->isVisible() ? View::visualRect(index) : QRect();
    }
};
