#pragma once

// What a test of the receive window needs around it: a fresh program folder
// with its database and catalog, dialogs answered by the test, and the
// account "Sales" on a scripted server.
#include "ApplicationDatabase.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsAccount.h"
#include "clsCatalog.h"

#include <QDir>

struct ReceiveWindowFixture
{
    ReceiveWindowFixture()
    {
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        if (ApplicationDatabase::Create(ApplicationDatabase::Path()))
            catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
        account->Name = QStringLiteral("Sales");
        account->POPServer = QStringLiteral("pop.example.test");
        account->POPUserName = QStringLiteral("tester");
        account->POPPassword = QStringLiteral("secret");
    }

    TestDataFolder folder;
    ScriptedDialogs dialogs;
    QSharedPointer<clsCatalog> catalog; // null when the database was not made
    clsAccountPtr account = clsAccountPtr::create();
};
