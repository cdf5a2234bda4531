#include "SqliteDataSource.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

template<typename Work> auto withConnection(const QString &path, Work work)
{
    const QString name = QStringLiteral("SqliteDataSource:") + path;
    auto result = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            qWarning() << db.lastError().text();
        return work(db);
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

SqliteDataSource::SqliteDataSource(const QString &folder, const QString &name)
    : m_path(QDir(folder).filePath(name + QStringLiteral(".db")))
    , m_name(name)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("odbc.ini")));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\nBigInt=1\n")
                      .arg(name, m_path)
                      .toUtf8());
    }
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
}

void SqliteDataSource::clear() const
{
    QFile::remove(m_path);
}

QString SqliteDataSource::location(const QString &table) const
{
    return QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:;PW:;TB:%2)").arg(m_name, table);
}

bool SqliteDataSource::exec(const QStringList &statements) const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                return false;
            }
        }
        return true;
    });
}

QStringList SqliteDataSource::rows(const QString &statement) const
{
    return withConnection(m_path, [&](QSqlDatabase &db) {
        QStringList rows;
        QSqlQuery query(db);
        if (!query.exec(statement))
            qWarning() << statement << query.lastError().text();
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    });
}
