#pragma once

#include "clsAccount.h"

#include <QString>

class clsCatalog;

// The settings the subscribe wizard keeps for a mail account: the subscribe
// list, whether request messages are deleted on the server, and (for
// returned mail) whether an address goes only at its second bounce. A
// database list is shown with its password masked; a shown text the user
// left as it was stores the list unchanged.
struct SubscribeSettings
{
    QString subscribeList; // as stored
    bool deleteRequests = false;
    bool twiceOnly = false;

    static SubscribeSettings Of(const clsAccount &account);

    // What the list box shows.
    QString shownList() const;
    // The list to store for the box's text: the stored list when the text is
    // what shownList() gave, else the text.
    QString listFor(const QString &boxText) const;

    // Writes the settings into the account; twiceOnly only with bounceBack.
    void applyTo(clsAccount &account, bool bounceBack) const;
};

// Stores the settings of a wizard into the account as the catalog holds it
// now. The stored account, or null with why in `failure` when the account
// is gone or the catalog could not store it.
clsAccountPtr SaveSubscribeSettings(clsCatalog &catalog, qint32 accountId,
                                    const SubscribeSettings &settings, bool bounceBack,
                                    QString &failure);
