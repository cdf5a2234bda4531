#pragma once

#include <QSqlDriver>

// A Qt SQL driver straight over the unixODBC interface, through which the
// program reads outside databases (Access files, SQL Server, data sources).
// Qt's own ODBC plugin cannot drive the MDB Tools driver: it sets statement
// attributes that driver lacks, so every query fails, and its read of the
// identifier quote character overruns a buffer.
//
// Statements run with bound parameters ("?" or Qt's named placeholders).
// Results are read ahead one row at a time; a query that is not forward-only
// keeps the rows it has read so it can move back.
class OdbcDriver final : public QSqlDriver
{
    Q_OBJECT

public:
    explicit OdbcDriver(QObject *parent = nullptr);
    ~OdbcDriver() override;

    // Set before open(). Seconds the log-on may take; 0 keeps the driver's own.
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }
    // The database to use once logged on to a data source; empty keeps the
    // data source's own.
    void setCurrentCatalog(const QString &catalog) { m_currentCatalog = catalog; }

    // A `database` holding "=" is a connection string, which must carry any
    // user and password itself. Otherwise it names a data source, and user and
    // password are handed to the driver beside it, never parsed as text.
    bool open(const QString &database, const QString &user, const QString &password,
              const QString &host = QString(), int port = -1,
              const QString &options = QString()) override;
    void close() override;

    bool hasFeature(DriverFeature feature) const override;
    QSqlResult *createResult() const override;
    // Tables, views and system tables by the type the driver reports for each,
    // since some drivers ignore the type asked for.
    QStringList tables(QSql::TableType type) const override;
    // Quoted with the driver's own identifier quote, the quote doubled inside.
    // A driver that reports no quote character gets a plain identifier as it
    // stands; a statement holding any other name is refused with an error
    // that names it, before it reaches the driver.
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    // Letters, digits and "_", not starting with a digit.
    static bool isPlainIdentifier(QStringView name);
    // The table's columns as the driver's catalog lists them, in table order,
    // with their types; empty for a table the catalog does not know. The
    // name is matched whole, not as a pattern.
    QSqlRecord record(const QString &tableName) const override;
    // The columns of the table's primary key; empty when it has none or the
    // driver cannot tell.
    QSqlIndex primaryIndex(const QString &tableName) const override;

    // Statements run in a transaction between begin and commit or rollback;
    // a driver that cannot turn off its automatic commit refuses the begin.
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;

    // "name=value" for a connection string; the value goes in braces, with
    // every "}" doubled, whenever it holds a character that could end it or
    // start another attribute. Plain values stay bare, since some drivers do
    // not understand braces.
    static QString connectionAttribute(QStringView name, const QString &value);

private:
    friend class OdbcResult;

    void freeHandles();
    bool endTransaction(short completion);
    // Runs a catalog function on a new statement and hands each row's wide
    // texts (by column number) to `row`.
    template<typename Call, typename Row>
    void readCatalog(Call call, std::initializer_list<int> columns, Row row) const;

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    // Counts closes, so a result can tell its statement died with an old connection.
    quint64 m_connectionGeneration = 0;
    QString m_quote;
    QString m_currentCatalog;
    int m_loginTimeout = 0;
};
