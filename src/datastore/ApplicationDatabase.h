#pragma once

#include "CatalogResult.h"

#include <QString>

// The program's own database: "Vevivade.db" in the program folder. Its
// catalog opens with CatalogConnectionString::forFile(Path()).
namespace ApplicationDatabase {

QString FileName();
QString Path();

// Writes a new database with every table, empty. The file appears whole or
// not at all; an existing file is never replaced.
CatalogResult<void> Create(const QString &databasePath);

// Whether the file at databasePath can serve as the program's database: an
// SQLite database holding every table of the program that passes SQLite's
// quick check. The error's description says what is wrong. Only reads, so a
// damaged file stays as it was for whoever tries to save it.
CatalogResult<void> Check(const QString &databasePath);

// The first start of the program: when the program folder does not exist
// yet, creates it and the database in it and gives true. So it does, and
// gives true, for a folder where an earlier first start failed or ended
// before the database was in place. Any other folder is left alone, with or
// without its database (start-up tells the user when the database is
// missing), and gives false.
CatalogResult<bool> CreateOnFirstStart();

} // namespace ApplicationDatabase
