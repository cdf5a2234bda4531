#pragma once

#include <QString>
#include <QStringList>

// An SQLite file reached as an ODBC data source of the SQLite ODBC driver,
// standing in for any outside database of the "SQL Server6.5" kind: the
// test's own odbc.ini (named by ODBCINI) defines the data source, with
// BigInt=1 so 64-bit integers come back whole. unixODBC keeps what it read
// of an odbc.ini for a while, so a test program makes one data source, in
// a folder that lives as long as the program, and clears the file between
// its tests. The test prepares and inspects the file through Qt's own
// SQLite driver, with no connection left open while the program works on it.
class SqliteDataSource
{
public:
    // The file and the data source `name` in folder.
    SqliteDataSource(const QString &folder, const QString &name);
    // Starts again from no file.
    void clear() const;

    QString dataSource() const { return m_name; }
    QString filePath() const { return m_path; }
    // The location of a table of the data source; UN and PW empty.
    QString location(const QString &table) const;

    // Runs statements; the first failure fails the test (QVERIFY in the caller).
    bool exec(const QStringList &statements) const;
    // The rows of a query, each its values joined by "|", a null as "NULL".
    QStringList rows(const QString &query) const;

private:
    QString m_path;
    QString m_name;
};
