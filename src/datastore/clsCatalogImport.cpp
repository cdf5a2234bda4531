#include "clsCatalog.h"

#include "TextHelpers.h"

// The names in these statements come from the outside database, so every
// one is quoted by the connection, not only those that hold a blank.

std::optional<QStringList> clsCatalog::GetImportTableCollection()
{
    CheckConnection();
    QStringList names;
    for (const CatalogTableKind kind : {CatalogTableKind::Table, CatalogTableKind::View}) {
        const auto found = TableNames(kind);
        if (!found) {
            found.error().reportAs(QStringLiteral("getImportTableCollection() - "));
            return std::nullopt;
        }
        names += *found;
    }
    return names;
}

std::optional<QStringList> clsCatalog::GetImportMailingListColumns(const QString &sTableName)
{
    CheckConnection();
    QString statement = QStringLiteral("Select * from ");
    const QString sourcePrefix = QStringLiteral("GetImportMaillingListColumns(): ");
    const auto table = QuoteName(sTableName);
    if (!table) {
        table.error().reportAs(sourcePrefix + statement);
        return std::nullopt;
    }
    // A condition no row meets: the drivers (MDB Tools among them) still
    // describe the columns, and no row of a table of any size is read.
    statement += *table + QStringLiteral(" where 1=0");
    const auto rows = GetRecordsetRO(statement);
    if (!rows) {
        // Reported by GetRecordsetRO already; the columns cannot be read either.
        rows.error().reportAs(sourcePrefix + statement);
        return std::nullopt;
    }
    return rows->fieldNames();
}

std::optional<CatalogError> clsCatalog::MailingListSelect(const QString &sTableName,
                                                          const QStringList &columns,
                                                          QString &statement)
{
    statement = QStringLiteral("Select ");
    QString list;
    for (const QString &column : columns) {
        const auto name = QuoteName(column);
        if (!name)
            return name.error();
        list += QStringLiteral(", ") + *name;
    }
    // Leaves the blank after the first comma: "Select  [Email], [Name] from ...".
    statement += modUtility::TrimComma(list) + QStringLiteral(" from ");
    const auto table = QuoteName(sTableName);
    if (!table)
        return table.error();
    statement += *table;
    return std::nullopt;
}

std::optional<CatalogRecordset> clsCatalog::GetMailingListRSFromTable(const QString &sTableName,
                                                                      const QStringList &columns)
{
    CheckConnection();
    QString statement;
    if (const auto failed = MailingListSelect(sTableName, columns, statement)) {
        failed->reportAs(QStringLiteral("GetMailingListRSFromTable(): ") + statement);
        return std::nullopt;
    }
    auto rows = GetRecordsetRO(statement);
    if (!rows)
        return std::nullopt;
    return std::move(rows).value();
}

bool clsCatalog::ReadMailingListRowsFromTable(const QString &sTableName,
                                              const QStringList &columns,
                                              const CatalogConnection::RowHandler &onRow)
{
    CheckConnection();
    QString statement;
    if (const auto failed = MailingListSelect(sTableName, columns, statement)) {
        failed->reportAs(QStringLiteral("GetMailingListRSFromTable(): ") + statement);
        return false;
    }
    if (!m_connection) {
        // OpenCatalog has reported why.
        return false;
    }
    const auto read = m_connection->queryEach(statement, {}, [](const QStringList &) {}, onRow);
    if (!read) {
        read.error().reportAs(QStringLiteral("GetRecordSetRO(): ") + statement);
        return false;
    }
    return true;
}
