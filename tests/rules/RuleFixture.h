#pragma once

// A fresh program folder with the program's database and a catalog on it,
// for the rule windows' tests.
#include "ApplicationDatabase.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

class RuleFixture
{
public:
    RuleFixture()
    {
        if (!ApplicationDatabase::Create(ApplicationDatabase::Path()))
            qFatal("cannot create the test database");
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    }

    clsAccountPtr addAccount(const QString &name)
    {
        auto account = clsAccountPtr::create();
        account->Name = name;
        account->UserEmail = name.toLower() + QStringLiteral("@example.test");
        account->AccountType = 1;
        return catalog->AddAccount(account);
    }

    clsRulePtr addRule(const QString &name, const QString &condition, const QString &action)
    {
        auto rule = clsRulePtr::create();
        rule->Name = name;
        rule->Condition = condition;
        rule->Action = action;
        const auto added = catalog->AddRule(rule);
        return added ? *added : nullptr;
    }

    clsTemplatePtr addDraft(const QString &name, const QString &location)
    {
        auto draft = clsTemplatePtr::create();
        draft->Name = name;
        draft->FileLocation = location;
        return catalog->AddMessageTemplate(draft);
    }

    clsMailingListPtr addList(const QString &name, const QString &location)
    {
        auto list = clsMailingListPtr::create();
        list->Name = name;
        list->FileLocation = location;
        return catalog->AddMailingList(list);
    }

    // Runs a statement on the database through a connection of its own.
    static bool run(const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(ApplicationDatabase::Path());
            ok = db.open() && QSqlQuery(db).exec(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        return ok;
    }

    // Makes every `event` ("INSERT", "UPDATE" or "DELETE") on table fail from
    // now on, as a full disk would.
    static bool refuse(const QString &table, const QString &event)
    {
        return run(QStringLiteral("CREATE TRIGGER refuse%1%2 BEFORE %2 ON %1 BEGIN SELECT "
                                  "RAISE(ABORT, 'refused'); END")
                       .arg(table, event));
    }

    TestDataFolder folder;
    ScriptedDialogs dialogs;
    QSharedPointer<clsCatalog> catalog;
};

// The control of the window with that object name; the test stops when
// there is none.
template<typename T> T *control(QWidget &window, const QString &name)
{
    auto *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Ticks or unticks row (from 0) of a list as the user does.
inline void clickTick(QWidget &window, const QString &list, int row)
{
    QTreeWidgetItem *item = control<QTreeWidget>(window, list)->topLevelItem(row);
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Runs `answer` on the modal dialog of type Dialog once it is shown by the
// call that follows.
template<typename Dialog> void whenShown(std::function<void(Dialog &)> answer)
{
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("the expected dialog is not shown");
        answer(*dialog);
    });
}
