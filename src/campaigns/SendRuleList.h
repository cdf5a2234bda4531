#pragma once

#include <QString>

#include <optional>

class clsCatalog;

// The send rule list's rule for deleting: a rule still named by a campaign
// waiting to go out is kept, since that campaign would otherwise send to its
// whole list.
namespace SendRuleList {

// How many campaigns outside the Sent Items use the rule; nothing when the
// catalog could not tell.
std::optional<qsizetype> CampaignsUsing(clsCatalog &catalog, qint32 ruleId);

// The refusal shown for a rule in use.
QString InUseMessage(qsizetype campaigns);

} // namespace SendRuleList
