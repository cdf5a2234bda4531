#pragma once

#include "ApplicationDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// Removes a table of the program's database behind the catalog's back, so
// the catalog's next statement on it fails. True once the table is gone.
inline bool dropTable(const QString &table)
{
    const QString connection = QStringLiteral("drop-table");
    bool dropped = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(ApplicationDatabase::Path());
        dropped = db.open()
                  && db.exec(QStringLiteral("DROP TABLE ") + table).lastError().type()
                         == QSqlError::NoError;
    }
    QSqlDatabase::removeDatabase(connection);
    return dropped;
}
