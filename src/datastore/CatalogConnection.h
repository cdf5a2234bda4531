#pragma once

#include "CatalogConnectionString.h"
#include "CatalogRecordset.h"
#include "CatalogResult.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

enum class CatalogTableKind { Table, View };

// One open connection of a catalog. Statements carry their values as bound
// parameters ("?" in the text, one QVariant each): an invalid QVariant is
// stored as Null, any QString (a null one too) as text, a bool as -1 or 0.
// Read values come back the same way, Null as an invalid QVariant.
// Closing is destruction.
class CatalogConnection
{
public:
    virtual ~CatalogConnection() = default;

    // Reads every row of the statement.
    virtual CatalogResult<CatalogRecordset> query(const QString &sql,
                                                  const QVariantList &values) = 0;
    // Reads the rows of the statement forward, one at a time, handing each
    // to onRow (which returns false to stop), so no more than one row is
    // held. The field names come first, before any row.
    using RowHandler = std::function<bool(const QVariantList &row)>;
    virtual CatalogResult<void> queryEach(const QString &sql, const QVariantList &values,
                                          const std::function<void(const QStringList &)> &onFields,
                                          const RowHandler &onRow) = 0;
    // Runs a statement that changes data; gives the number of rows changed.
    virtual CatalogResult<qint64> execute(const QString &sql, const QVariantList &values) = 0;

    virtual CatalogResult<void> beginTransaction() = 0;
    virtual CatalogResult<void> commitTransaction() = 0;
    virtual CatalogResult<void> rollbackTransaction() = 0;
    virtual bool inTransaction() const = 0;

    // The names of the database's own tables or of its views, in the order
    // the database gives them.
    virtual CatalogResult<QStringList> tableNames(CatalogTableKind kind) = 0;

    // A table or column name made safe to place in a statement.
    virtual CatalogResult<QString> quoteName(const QString &name) const = 0;
};

// Opens the database that source names. An SQLite file must exist already.
CatalogResult<std::shared_ptr<CatalogConnection>>
OpenCatalogConnection(const CatalogSource &source, const QString &user, const QString &password);
