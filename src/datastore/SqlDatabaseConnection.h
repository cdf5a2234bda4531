#pragma once

#include "CatalogConnection.h"

#include <QSqlDatabase>

class QSqlDriver;
class QSqlError;

// A catalog connection over a QSqlDatabase registered for it alone and
// removed with it. Statements run prepared and forward-only with their
// values bound, and every row is copied into the record set. A subclass
// opens the database and adds its transactions and name quoting.
class SqlDatabaseConnection : public CatalogConnection
{
public:
    ~SqlDatabaseConnection() override;
    SqlDatabaseConnection(const SqlDatabaseConnection &) = delete;
    SqlDatabaseConnection &operator=(const SqlDatabaseConnection &) = delete;

    CatalogResult<CatalogRecordset> query(const QString &sql, const QVariantList &values) override;
    CatalogResult<void> queryEach(const QString &sql, const QVariantList &values,
                                  const std::function<void(const QStringList &)> &onFields,
                                  const RowHandler &onRow) override;
    CatalogResult<qint64> execute(const QString &sql, const QVariantList &values) override;
    CatalogResult<QStringList> tableNames(CatalogTableKind kind) override;

protected:
    // Through the Qt driver of that name, such as "QSQLITE".
    explicit SqlDatabaseConnection(const QString &driverType);
    // Through a driver object, which the connection owns from then on.
    explicit SqlDatabaseConnection(QSqlDriver *driver);

    QSqlDatabase &database() { return m_db; }

    // The database's own description of the failure; where it gives none,
    // undescribed, or else the driver's text.
    static CatalogError failure(const QSqlError &error, const QString &undescribed = QString());
    // For a database file that is not there.
    static CatalogError fileNotFound(const QString &path);

private:
    QSqlDatabase m_db;
};
