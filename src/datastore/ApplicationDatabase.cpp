#include "ApplicationDatabase.h"

#include "AppPaths.h"
#include "DatabaseSchema.h"
#include "LogFiles.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace ApplicationDatabase {
namespace {

CatalogError failure(const QString &description)
{
    return CatalogError{CatalogErrorNumber::Unspecified, QStringLiteral("CreateDatabase()"),
                        description};
}

// Lies in the program folder from the beginning of the first start until
// its database is in place.
const QString UnfinishedMarker = QStringLiteral("FirstStart.unfinished");

// A database that Create was building when the program ended: the temporary
// file and the journal SQLite keeps beside it.
bool isHalfBuiltDatabase(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^") + QRegularExpression::escape(QFileInfo(FileName()).completeBaseName())
        + QStringLiteral("\\.[^.]+\\.tmp(-journal|-wal|-shm)?$"));
    return pattern.match(name).hasMatch();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                  | QDir::System);
}

// A program folder without its database is taken for one whose first start
// did not finish only when it shows that start: the marker or a half-built
// database is there, and nothing else but the error log that start writes.
// Any other content, or none at all, may be the user's data without its
// database (a folder emptied, moved or still being restored), for which
// start-up says that the database is missing instead of starting over.
bool firstStartUnfinished(const QString &folder)
{
    const QString errorLog =
        QFileInfo(modUtility::LogFilePath(modUtility::LogFile::Error)).fileName();
    bool shown = false;
    for (const QString &name : folderEntries(folder)) {
        if (name == UnfinishedMarker || isHalfBuiltDatabase(name))
            shown = true;
        else if (name != errorLog)
            return false;
    }
    return shown;
}

CatalogResult<void> createTables(const QString &path)
{
    auto opened = SqliteConnection::open(path);
    if (!opened)
        return opened.error();
    CatalogConnection &connection = **opened;
    if (auto begun = connection.beginTransaction(); !begun)
        return begun.error();
    for (const QString &statement : DatabaseSchema::CreateStatements()) {
        if (auto ran = connection.execute(statement, {}); !ran) {
            (void)connection.rollbackTransaction();
            return ran.error();
        }
    }
    return connection.commitTransaction();
}

// The program's tables the database lacks, compared without regard to case.
CatalogResult<QStringList> missingTables(CatalogConnection &connection)
{
    const auto present = connection.tableNames(CatalogTableKind::Table);
    if (!present)
        return present.error();
    QStringList missing;
    for (const QString &table : DatabaseSchema::TableNames()) {
        if (!present->contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    return missing;
}

// SQLite's quick check: "ok" alone, or one row for each fault it found.
CatalogResult<QStringList> quickCheckFaults(CatalogConnection &connection)
{
    const auto rows = connection.query(QStringLiteral("PRAGMA quick_check"), {});
    if (!rows)
        return rows.error();
    QStringList faults;
    for (qsizetype row = 0; row < rows->recordCount(); ++row)
        faults << rows->record(row).value(0).toString();
    if (faults == QStringList{QStringLiteral("ok")})
        return QStringList();
    return faults;
}

} // namespace

QString FileName()
{
    return QStringLiteral("Vevivade.db");
}

QString Path()
{
    return AppPaths::inProgramFolder(FileName());
}

CatalogResult<void> Create(const QString &databasePath)
{
    const QFileInfo target(databasePath);
    if (target.exists())
        return failure(QStringLiteral("The database file '") + databasePath
                       + QStringLiteral("' exists already."));

    // Built under a temporary name beside the target and renamed when
    // complete, so a crash never leaves a half-made database that start-up
    // would take for the real one.
    QTemporaryFile building(target.absolutePath() + QStringLiteral("/") + target.completeBaseName()
                            + QStringLiteral(".XXXXXX.tmp"));
    if (!building.open())
        return failure(QStringLiteral("Cannot create the database file '") + databasePath
                       + QStringLiteral("': ") + building.errorString());
    building.close();
    if (auto made = createTables(building.fileName()); !made) {
        CatalogError error = made.error();
        error.source = QStringLiteral("CreateDatabase()");
        return error;
    }
    if (!building.rename(databasePath))
        return failure(QStringLiteral("Cannot create the database file '") + databasePath
                       + QStringLiteral("': ") + building.errorString());
    building.setAutoRemove(false); // it is the database now
    return {};
}

CatalogResult<void> Check(const QString &databasePath)
{
    const auto failed = [](const QString &description) {
        return CatalogError{CatalogErrorNumber::Unspecified, QStringLiteral("CheckDatabase()"),
                            description};
    };
    auto opened = SqliteConnection::open(databasePath);
    if (!opened)
        return failed(opened.error().description);
    CatalogConnection &connection = **opened;

    const auto faults = quickCheckFaults(connection);
    if (!faults)
        return failed(faults.error().description);
    if (!faults->isEmpty()) {
        // The first faults say enough; a badly damaged file has thousands.
        constexpr qsizetype shown = 3;
        return failed(faults->mid(0, shown).join(QStringLiteral("; "))
                      + (faults->size() > shown ? QStringLiteral("; ...") : QString()));
    }
    const auto missing = missingTables(connection);
    if (!missing)
        return failed(missing.error().description);
    if (!missing->isEmpty())
        return failed(QStringLiteral("the program's tables are missing (")
                      + missing->join(QStringLiteral(", ")) + QLatin1Char(')'));
    return {};
}

CatalogResult<bool> CreateOnFirstStart()
{
    const QString folder = AppPaths::programFolder();
    if (QFileInfo::exists(folder)) {
        if (QFileInfo::exists(Path()) || !firstStartUnfinished(folder))
            return false;
    } else if (!QDir().mkpath(folder)) {
        return failure(QStringLiteral("Cannot create the program folder '") + folder
                       + QStringLiteral("'."));
    }

    QFile marker(AppPaths::inProgramFolder(UnfinishedMarker));
    if (!marker.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("Cannot write in the program folder '") + folder
                       + QStringLiteral("': ") + marker.errorString());
    marker.close();
    if (auto created = Create(Path()); !created)
        return created.error();
    // The database is in place: what is left of the start is of no use, and
    // a file that cannot be removed does no harm beside the database.
    for (const QString &name : folderEntries(folder)) {
        if (isHalfBuiltDatabase(name))
            QFile::remove(folder + QLatin1Char('/') + name);
    }
    marker.remove();
    return true;
}

} // namespace ApplicationDatabase
