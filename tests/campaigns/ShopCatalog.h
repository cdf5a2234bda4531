#pragma once

#include "ApplicationDatabase.h"
#include "StartUp.h"
#include "clsCatalog.h"

#include <QSharedPointer>

// A new program database with one sending account, "Shop" (shop@x.test), for
// the campaign editor's tests; null when it cannot be made.
inline QSharedPointer<clsCatalog> ShopCatalog()
{
    if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
        return {};
    QSharedPointer<clsCatalog> catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    if (!catalog)
        return {};
    auto account = clsAccountPtr::create();
    account->AccountType = 1;
    account->Name = QStringLiteral("Shop");
    account->UserEmail = QStringLiteral("shop@x.test");
    return catalog->AddAccount(account) ? catalog : QSharedPointer<clsCatalog>();
}
