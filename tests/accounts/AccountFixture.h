#pragma once

// A fresh program folder with the program's database and a catalog on it,
// for the account windows' tests.
#include "ApplicationDatabase.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

class AccountFixture
{
public:
    AccountFixture()
    {
        if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
            qFatal("cannot create the test database");
        // The logs live there, as the main window makes it at start-up.
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    }

    clsAccountPtr addAccount(const QString &name,
                             const QString &email = QStringLiteral("a@example.test"))
    {
        auto account = clsAccountPtr::create();
        account->Name = name;
        account->UserEmail = email;
        account->AccountType = 1;
        return catalog->AddAccount(account);
    }

    clsRulePtr addRule(const QString &name)
    {
        auto rule = clsRulePtr::create();
        rule->Name = name;
        rule->Action = QStringLiteral("DeleteMessage(|#|)");
        const auto added = catalog->AddRule(rule);
        return added ? *added : nullptr;
    }

    // Makes every `event` ("INSERT", "UPDATE" or "DELETE") on tblAccount
    // fail from now on, as a full disk would.
    bool refuse(const QString &event)
    {
        bool ok = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuse"));
            db.setDatabaseName(ApplicationDatabase::Path());
            ok = db.open()
                 && QSqlQuery(db).exec(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON "
                                                      "tblAccount BEGIN SELECT RAISE(ABORT, "
                                                      "'refused'); END")
                                           .arg(event));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refuse"));
        return ok;
    }

    TestDataFolder folder;
    ScriptedDialogs dialogs;
    QSharedPointer<clsCatalog> catalog;
};
