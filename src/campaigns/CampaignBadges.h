#pragma once

#include <QString>

#include <optional>

// Which status badges of the campaign editor show. They stand side by side
// from the left in the order priority, filter, tracking, and a hidden badge
// takes no room; the strip itself hides while no badge shows.
namespace CampaignBadges {

enum class PriorityImage { High, Normal, Low };

struct PriorityBadge
{
    PriorityImage image = PriorityImage::Normal;
    QString caption;
    bool shown = false;
};

struct Badges
{
    // Nothing for a priority other than 1 to 3: the badge keeps what it
    // showed and counts as hidden.
    std::optional<PriorityBadge> priority;
    bool filter = false;
    bool tracking = false;

    bool stripShown() const { return (priority && priority->shown) || filter || tracking; }
};

// priority: 1 High, 2 Normal, 3 Low; filter: the campaign's filter text;
// tracking: the tracking switch.
Badges For(qint16 priority, const QString &filter, bool tracking);

} // namespace CampaignBadges
