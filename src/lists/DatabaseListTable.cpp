/*
 * Reads an outside table for the list editor and writes it back, with two file helpers used around
 * an Access save. open() connects through OutsideDatabase, counts the rows, then starts one
 * forward-only SELECT * that readRow() walks, so columns() and rowCount() mean something only
 * after open() has succeeded. ReplaceRows opens the connection itself, learns the column types
 * from a query that returns no row, then deletes and inserts every row inside one transaction.
 * Every failure goes through fail(), which keeps the text for error().
 */
#include "DatabaseListTable.h"

#include "OutsideValues.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

DatabaseListTable::DatabaseListTable(const DatabaseListLocation &location)
    : m_location(location)
{}

// Keeps the reason and returns false, so a failing step can end with return fail(...).
bool DatabaseListTable::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool DatabaseListTable::open()
{
    if (!m_db.open(m_location.kind, m_location.server, m_location.database, m_location.user,
                   m_location.password))
        return fail(m_db.errorText());
    const QString table = m_db.quoted(m_location.table);
    QSqlQuery count(m_db.database());
    count.setForwardOnly(true);
    // The count is its own statement, made before the row query, so rowCount can differ from the
    // rows readRow gives if the table changes between the two.
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !count.next())
        return fail(count.lastError().text());
    m_rowCount = count.value(0).toLongLong();

    m_rows = QSqlQuery(m_db.database());
    // Forward only: the rows can be read once, in order; open() again to start over.
    m_rows.setForwardOnly(true);
    if (!m_rows.exec(QStringLiteral("SELECT * FROM ") + table))
        return fail(m_rows.lastError().text());
    const QSqlRecord fields = m_rows.record();
    m_columns.clear();
    for (int i = 0; i < fields.count(); ++i)
        m_columns << fields.fieldName(i);
    return true;
}

bool DatabaseListTable::readRow(QStringList &cells)
{
    if (!m_rows.next()) {
        // next() also returns false at the plain end; only a valid lastError marks a failure, and
        // only then is error() set.
        if (m_rows.lastError().isValid())
            fail(m_rows.lastError().text());
        return false;
    }
    cells.clear();
    // Each cell is taken by column index and turned into the grid's text by OutsideValues::Text.
    for (int i = 0; i < m_columns.size(); ++i)
        cells << OutsideValues::Text(m_rows.value(i));
    return true;
}

bool DatabaseListTable::ReplaceRows(const QStringList &columnNames, qsizetype records,
                                    const std::function<QStringList(qsizetype)> &cellsOf,
                                    const std::function<void(qsizetype)> &progress)
{
    if (!m_db.open(m_location.kind, m_location.server, m_location.database, m_location.user,
                   m_location.password))
        return fail(m_db.errorText());
    QSqlDatabase db = m_db.database();
    const QString table = m_db.quoted(m_location.table);

    // The columns' types, without reading a row.
    QSqlQuery shape(db);
    // WHERE 1=0 returns no row, but the record still names and types every column.
    if (!shape.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1=0")))
        return fail(shape.lastError().text());
    const QSqlRecord fields = shape.record();
    QList<QMetaType> types;
    QStringList names;
    QStringList marks;
    for (const QString &name : columnNames) {
        // A name the table lacks stops the write here, before the transaction, so the table is not
        // touched.
        const int field = fields.indexOf(name);
        if (field < 0)
            return fail(QStringLiteral("The table has no column %1.").arg(name));
        types << fields.field(field).metaType();
        names << m_db.quoted(fields.fieldName(field));
        marks << QStringLiteral("?");
    }
    // The shape query's result is let go before the transaction starts.
    shape.clear();

    if (!db.transaction())
        return fail(db.lastError().text());
    // Every failure from here on rolls back, so the DELETE is undone too and the table keeps its
    // old rows.
    const auto rollBack = [&](const QString &error) {
        db.rollback();
        return fail(error);
    };
    QSqlQuery statement(db);
    if (!statement.exec(QStringLiteral("DELETE FROM ") + table))
        return rollBack(statement.lastError().text());
    if (!statement.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (")
                           + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                           + marks.join(QStringLiteral(", ")) + QLatin1Char(')')))
        return rollBack(statement.lastError().text());
    for (qsizetype record = 0; record < records; ++record) {
        const QStringList cells = cellsOf(record);
        // An all-empty record is skipped with no insert and no progress call, but record still
        // counts it: with records 0 to 2 and record 1 empty, rows 0 and 2 are inserted, progress
        // gets 0 and 2, and an error names the grid row as record + 1.
        if (std::all_of(cells.cbegin(), cells.cend(),
                        [](const QString &cell) { return cell.isEmpty(); }))
            continue;
        for (qsizetype column = 0; column < columnNames.size(); ++column) {
            // value() gives an empty text for a record shorter than columnNames.
            const QString cell = cells.value(column);
            QString reason;
            const std::optional<QVariant> value =
                OutsideValues::FromText(cell, types.at(column), &reason);
            if (!value) {
                // For example "Row 3, column Age: 'abc' is " followed by the reason OutsideValues
                // gave.
                return rollBack(QStringLiteral("Row %1, column %2: '%3' is %4.")
                                    .arg(record + 1)
                                    .arg(columnNames.at(column), cell, reason));
            }
            // Positions follow columnNames, the same order as names and marks in the prepared
            // statement.
            statement.bindValue(int(column), *value);
        }
        if (!statement.exec())
            return rollBack(
                QStringLiteral("Row %1: %2").arg(record + 1).arg(statement.lastError().text()));
        progress(record);
    }
    if (!db.commit())
        return rollBack(db.lastError().text());
    return true;
}

QString DatabaseListTable::BackupPath(const QString &path)
{
    // Only a path ending in ".mdb" gets a backup; the replacement text is lower case, so
    // "Lists.MDB" gives "Lists_bak.mdb".
    if (!path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        return {};
    static const QRegularExpression mdb(QStringLiteral("\\.mdb"),
                                        QRegularExpression::CaseInsensitiveOption);
    return QString(path).replace(mdb, QStringLiteral("_bak.mdb"));
}

bool DatabaseListTable::ReplaceFile(const QString &from, const QString &to, QString &error)
{
    QFile source(from);
    // QSaveFile writes beside the target; returning before commit() drops that copy and leaves the
    // target as it was.
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString() + QStringLiteral(": ") + from;
        return false;
    }
    if (!target.open(QIODevice::WriteOnly)) {
        error = target.errorString() + QStringLiteral(": ") + to;
        return false;
    }
    // Copies in 64 KiB pieces until read() returns 0 at the end of the source.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = source.read(buffer, sizeof(buffer));
        if (read < 0) {
            error = source.errorString() + QStringLiteral(": ") + from;
            return false;
        }
        if (read == 0)
            break;
        // A short write counts as a failure.
        if (target.write(buffer, read) != read) {
            error = target.errorString() + QStringLiteral(": ") + to;
            return false;
        }
    }
    if (!target.commit()) {
        error = target.errorString() + QStringLiteral(": ") + to;
        return false;
    }
    return true;
}
