#pragma once

// Helpers shared by the record storage tests.

#include "ApplicationDatabase.h"
#include "CatalogConnectionString.h"
#include "tst_catalog_support.h"

#include <QFile>

// A new, empty application database in the test's program folder, and the
// catalog on it (opened on demand by its first operation).
inline QString useNewDatabase(FrameCatalog &catalog)
{
    const QString path = ApplicationDatabase::Path();
    if (!ApplicationDatabase::Create(path))
        qFatal("cannot create the test database");
    catalog.setConnectionString(CatalogConnectionString::forFile(path));
    catalog.setApplicationCatalog(true);
    return path;
}

// Makes every `event` ("INSERT", "UPDATE" or "DELETE") on table fail, as a
// full disk or a damaged file would.
inline bool refuse(FrameCatalog &catalog, const QString &table, const QString &event)
{
    catalog.CheckConnection();
    return bool(catalog.Execute(QStringLiteral("CREATE TRIGGER refuse") + table + event
                                + QStringLiteral(" BEFORE ") + event + QStringLiteral(" ON ")
                                + table
                                + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END")));
}

// The number of rows of a table, or of those matching `where`.
inline qint32 rowCount(FrameCatalog &catalog, const QString &table, const QString &where = {},
                       const QVariantList &values = {})
{
    const auto rows =
        catalog.Read(QStringLiteral("SELECT count(*) AS n FROM ") + table
                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                     values);
    return rows ? rows->record(0).number(QStringLiteral("n")) : -1;
}

// Makes a table as a converted database or another tool may leave it: the
// same columns, but without types, defaults or NOT NULL, so that any of them
// can hold Null.
inline bool withoutConstraints(FrameCatalog &catalog, const QString &table)
{
    catalog.CheckConnection();
    const auto columns = catalog.Read(QStringLiteral("PRAGMA table_info(") + table + u')');
    if (!columns || columns->isEmpty())
        return false;
    QStringList names;
    for (const CatalogRecord column : *columns)
        names << column.text(QStringLiteral("name"));
    return catalog.Execute(QStringLiteral("DROP TABLE ") + table)
           && catalog.Execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (")
                              + names.join(QStringLiteral(", ")) + u')');
}

// The database file's bytes, to prove what it does not hold.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
