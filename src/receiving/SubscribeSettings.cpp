/*
 * Moves a mail account's subscribe settings between the account record and the wizard. Of reads
 * them from the account, and shownList and listFor let the box show a masked list while still
 * storing the real list when the text is left untouched. applyTo writes the settings back, and
 * SaveSubscribeSettings applies them to the catalog's current copy of the account and stores that
 * copy.
 */
#include "SubscribeSettings.h"

#include "LocationMasking.h"
#include "clsCatalog.h"

SubscribeSettings SubscribeSettings::Of(const clsAccount &account)
{
    // deleteRequests needs ExtraInteger1 to be exactly 1, while twiceOnly accepts any nonzero
    // ExtraInteger2; applyTo writes both back as 0 or 1.
    return {account.SubscribeList, account.ExtraInteger1 == 1, account.ExtraInteger2 != 0};
}

QString SubscribeSettings::shownList() const
{
    return modUtility::MaskPasswords(subscribeList);
}

QString SubscribeSettings::listFor(const QString &boxText) const
{
    return boxText == shownList() ? subscribeList : boxText;
}

void SubscribeSettings::applyTo(clsAccount &account, bool bounceBack) const
{
    account.SubscribeList = subscribeList;
    account.ExtraInteger1 = deleteRequests ? 1 : 0;
    if (bounceBack)
        account.ExtraInteger2 = twiceOnly ? 1 : 0;
}

clsAccountPtr SaveSubscribeSettings(clsCatalog &catalog, qint32 accountId,
                                    const SubscribeSettings &settings, bool bounceBack,
                                    QString &failure)
{
    const clsAccountPtr account = catalog.GetAllTypeAccount(accountId);
    if (!account) {
        failure = QStringLiteral("The mail account could not be found. It may have been "
                                 "deleted; please choose another account.");
        return nullptr;
    }
    settings.applyTo(*account, bounceBack);
    const clsAccountPtr stored = catalog.UpdateAccount(account);
    if (!stored)
        failure = QStringLiteral("The settings could not be saved to the database.");
    return stored;
}
