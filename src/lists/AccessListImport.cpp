/*
 * Reads an Access database through clsCatalog and copies chosen columns of one table into a
 * mailing-list file. Each function opens its own catalog on the path and closes it before
 * returning, so no connection outlives a call. Copy writes a header line of the given names, then
 * one record line per row through MailingListWriter, and commits the target only when the whole
 * read succeeded.
 */
#include "AccessListImport.h"

#include "ListImportLines.h"
#include "MailingListFile.h"
#include "clsCatalog.h"

namespace AccessListImport {

namespace {

std::unique_ptr<clsCatalog> openCatalog(const QString &path)
{
    auto catalog = std::make_unique<clsCatalog>();
    catalog->setConnectionString(ConnectionString(path));
    catalog->OpenCatalog();
    return catalog;
}

} // namespace

QString ConnectionString(const QString &path)
{
    // Jet OLE DB provider with "Share Deny None", so the file may stay open in other programs
    // while it is read.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
           + QStringLiteral(";Mode=Share Deny None;");
}

std::optional<QStringList> Tables(const QString &path)
{
    auto catalog = openCatalog(path);
    auto tables = catalog->GetImportTableCollection();
    catalog->CloseCatalog();
    // The catalog's optional passes through unchanged, so an empty optional comes from the
    // catalog.
    return tables;
}

std::optional<QStringList> Columns(const QString &path, const QString &table)
{
    auto catalog = openCatalog(path);
    auto columns = catalog->GetImportMailingListColumns(table);
    catalog->CloseCatalog();
    return columns;
}

bool Copy(const QString &path, const QString &table, const QStringList &names,
          const QStringList &columns, const QString &target, QString &error)
{
    MailingListWriter writer;
    // The target is opened and its header written before the database is opened, so a bad target
    // fails with the writer's message and no database work.
    if (!writer.open(target) || !writer.writeLine(ListImportLines::HeaderLine(names))) {
        error = writer.errorString();
        return false;
    }
    auto catalog = openCatalog(path);
    QStringList values;
    const bool read = catalog->ReadMailingListRowsFromTable(
        table, columns, [&writer, &values](const QVariantList &row) {
            values.clear();
            for (const QVariant &value : row)
                values << ListImportLines::CleanValue(value.isValid() ? value.toString()
                                                                      : QString());
            return writer.writeLine(ListImportLines::RecordLine(values));
        });
    catalog->CloseCatalog();
    // A failed read returns before commit, so the target is not committed.
    if (!read) {
        error =
            QStringLiteral("The table '%1' could not be read; the error log says why.").arg(table);
        return false;
    }
    return writer.commit(&error);
}

} // namespace AccessListImport
