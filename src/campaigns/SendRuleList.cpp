/*
 * Counts the campaigns not yet sent that name a given send rule, and words the refusal to delete a
 * rule that is in use. A catalog failure is reported and gives no count, not zero.
 */
#include "SendRuleList.h"

#include "clsCatalog.h"

namespace SendRuleList {

std::optional<qsizetype> CampaignsUsing(clsCatalog &catalog, qint32 ruleId)
{
    const CatalogResult<MailCollection> mails = catalog.GetNotSendMails();
    if (!mails) {
        mails.error().report();
        return std::nullopt;
    }
    return std::count_if(mails->begin(), mails->end(),
                         [ruleId](const clsMailPtr &mail) { return mail->SendRuleID == ruleId; });
}

QString InUseMessage(qsizetype campaigns)
{
    return QStringLiteral("This send rule is used by %1 campaign(s) that have not been sent yet. "
                          "Choose another send time for them before you delete it.")
        .arg(campaigns);
}

} // namespace SendRuleList
