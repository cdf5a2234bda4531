/*
 * Maps a campaign's priority, filter text and tracking switch to badges: priorities 1 and 3 show
 * their badge, 2 makes a hidden one, and any other leaves priority empty.
 */
#include "CampaignBadges.h"

namespace CampaignBadges {

Badges For(qint16 priority, const QString &filter, bool tracking)
{
    Badges badges;
    switch (priority) {
    case 1:
        badges.priority = PriorityBadge{PriorityImage::High, QStringLiteral("High Priority"), true};
        break;
    case 2:
        badges.priority =
            PriorityBadge{PriorityImage::Normal, QStringLiteral("Normal Priority"), false};
        break;
    case 3:
        badges.priority = PriorityBadge{PriorityImage::Low, QStringLiteral("Low Priority"), true};
        break;
    default:
        break;
    }
    badges.filter = !filter.isEmpty();
    badges.tracking = tracking;
    return badges;
}

} // namespace CampaignBadges
