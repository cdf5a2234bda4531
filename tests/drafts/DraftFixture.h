#pragma once

// A fresh program folder with the program's database and a catalog on it,
// for the draft windows' tests.
#include "ApplicationDatabase.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

class DraftFixture
{
public:
    DraftFixture()
    {
        if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
            qFatal("cannot create the test database");
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    }

    // The stored drafts as "id|name|subject|location", in id order.
    QStringList storedDrafts() const
    {
        QStringList rows;
        const CatalogResult<TemplateCollection> drafts = catalog->GetTemplates();
        if (drafts)
            for (const clsTemplatePtr &draft : *drafts)
                rows << QStringLiteral("%1|%2|%3|%4")
                            .arg(draft->id)
                            .arg(draft->Name, draft->Subject, draft->FileLocation);
        rows.sort();
        return rows;
    }

    // Renames the draft table behind the catalog's back, so its writes fail
    // until the name is given back.
    void renameDraftTable(const QString &from, const QString &to) const
    {
        const QString name = QStringLiteral("draftFixture");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(ApplicationDatabase::Path());
            if (!db.open())
                qFatal("cannot open the test database");
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)))
                qFatal("cannot rename the draft table");
        }
        QSqlDatabase::removeDatabase(name);
    }

    TestDataFolder folder;
    ScriptedDialogs dialogs;
    clsCatalogPtr catalog;
};
