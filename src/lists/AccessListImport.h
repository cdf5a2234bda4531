#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A mailing list imported from a table or view of an Access database file,
// through a catalog of its own (never the program's) on the file.
namespace AccessListImport {

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" path ";Mode=Share Deny None;"
QString ConnectionString(const QString &path);

// The tables, then the views; nothing when the file cannot be read as a
// database (the catalog has reported why).
std::optional<QStringList> Tables(const QString &path);
// The field names of a table in table order; nothing on a failure.
std::optional<QStringList> Columns(const QString &path, const QString &table);

// Writes the list at target: the header of names, then the columns of
// every row of the table, read forward, each value as text (Null empty)
// made safe by ListImportLines::CleanValue, without one final "," when the
// last value is empty. The target is replaced only when the whole list is
// written; false, with the reason in error, otherwise.
bool Copy(const QString &path, const QString &table, const QStringList &names,
          const QStringList &columns, const QString &target, QString &error);

} // namespace AccessListImport
