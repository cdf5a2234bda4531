#pragma once

// What every receive window test starts from: a program folder with its
// database and catalog, and the account "Sales" on a server that the test's
// scripted client stands in for.
#include "ApplicationDatabase.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsAccount.h"
#include "clsCatalog.h"

#include <QDir>

// The catalog of a new database in the folder; empty when it cannot be made.
inline QSharedPointer<clsCatalog> newProgramCatalog(const TestDataFolder &folder)
{
    QDir().mkpath(folder.path(QStringLiteral("Logs")));
    if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
        return {};
    return modStartUp::LoadCatalog(ApplicationDatabase::Path());
}

inline clsAccountPtr salesAccount()
{
    auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("Sales");
    account->POPServer = QStringLiteral("pop.example.test");
    account->POPUserName = QStringLiteral("tester");
    account->POPPassword = QStringLiteral("secret");
    return account;
}
