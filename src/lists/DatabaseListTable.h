#pragma once

#include "DatabaseListLocation.h"
#include "OutsideDatabase.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// A mailing list kept in a table of an outside database, as the list editor
// reads it into its grid and writes it back. Values travel as the grid's
// texts (OutsideValues): a null reads as an empty cell, and writing turns
// each cell back into its column's type, so a cell that does not read as
// that type is refused by name rather than stored as something else.
class DatabaseListTable
{
public:
    explicit DatabaseListTable(const DatabaseListLocation &location);

    // Connects, counts the rows and opens them for reading. False with
    // error() when any of it fails.
    bool open();
    // The table's columns in its own order, named as the database names them.
    const QStringList &columns() const { return m_columns; }
    // The number of rows counted when the table was opened.
    qint64 rowCount() const { return m_rowCount; }
    // The next row's cells; false at the end, or on a failure (error() set).
    bool readRow(QStringList &cells);

    // Replaces every row of the table, in one transaction, by the records:
    // record r's cells (from cellsOf(r)) go to the named columns, each
    // matched to the table's column by name so a moved column keeps its
    // values. A record whose cells are all empty is left out. Reports each
    // record written to progress (its index). False with error() when
    // anything fails; the transaction is then rolled back.
    bool ReplaceRows(const QStringList &columnNames, qsizetype records,
                     const std::function<QStringList(qsizetype)> &cellsOf,
                     const std::function<void(qsizetype)> &progress);

    QString error() const { return m_error; }

    // The backup an Access file gets before a save: every ".mdb" (any
    // case) of the path made "_bak.mdb"; empty for a path that does not
    // end with ".mdb".
    static QString BackupPath(const QString &path);
    // Copies a file over another through a copy beside the target and a
    // rename, so a failed copy leaves the target as it was.
    static bool ReplaceFile(const QString &from, const QString &to, QString &error);

private:
    bool fail(const QString &error);

    DatabaseListLocation m_location;
    OutsideDatabase m_db;
    QSqlQuery m_rows;
    QStringList m_columns;
    qint64 m_rowCount = 0;
    QString m_error;
};
