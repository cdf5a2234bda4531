#pragma once

#include "CampaignBadges.h"

#include <QFrame>

class QLabel;

// The campaign editor's strip of status badges on a light-yellow ground:
// priority, filter and tracking, each a small picture and a caption. A
// hidden badge takes no room; the strip keeps its place in the header while
// it is hidden, so the fields beside it do not move.
class CampaignBadgeStrip : public QFrame
{
    Q_OBJECT

public:
    explicit CampaignBadgeStrip(QWidget *parent = nullptr);

    void apply(const CampaignBadges::Badges &badges);
    // Hides the filter badge alone; the strip stays as it is.
    void hideFilter();

    QFrame *picPriority = nullptr;
    QLabel *imgPriority = nullptr;
    QLabel *lblPriority = nullptr;
    QFrame *picFilter = nullptr;
    QLabel *imgFilter = nullptr;
    // Shows a hand pointer; a click asks for the options dialog.
    QLabel *lblFilter = nullptr;
    QFrame *picTrackingEmail = nullptr;
    QLabel *imgTrackingEmail = nullptr;
    QLabel *lblTrackingEmail = nullptr;
    // The pictures the priority badge copies; never shown.
    QLabel *imgPriorityHigh = nullptr;
    QLabel *imgPriorityNormal = nullptr;
    QLabel *imgPriorityLow = nullptr;

Q_SIGNALS:
    void lblFilter_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *badge(const QString &name, QLabel *&image, QLabel *&caption, const QString &text);
};
