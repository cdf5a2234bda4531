#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection to the outside database that holds a mailing list: an Access
// file, a SQL Server database or an ODBC data source. It is opened from the
// location's kind and separate fields, never from a filled connection text,
// so no field can add to what the connection does. The connection is closed
// and removed when the object goes; drop every copy of database() first.
class OutsideDatabase
{
public:
    OutsideDatabase() = default;
    ~OutsideDatabase();
    OutsideDatabase(const OutsideDatabase &) = delete;
    OutsideDatabase &operator=(const OutsideDatabase &) = delete;

    // The ODBC drivers, as registered with unixODBC, for the Access and SQL
    // Server kinds; the ODBC kind names its data source itself.
    static inline constexpr auto AccessDriver = QLatin1StringView("MDBTools");
    static inline constexpr auto SqlServerDriver = QLatin1StringView("FreeTDS");

    // Seconds a SQL Server log-on may take.
    void setLoginTimeout(int seconds) { m_loginTimeout = seconds; }

    // kind "Access": server is the file (user and password are not used: the
    // Access driver reads files without their user security). "SQL Server":
    // server ("host", "host,port" or "host\instance") and database, with the
    // Windows logon when user and password are both empty. "SQL Server6.5":
    // server is the data source name; a database, when given, is chosen after
    // log-on. Kinds are compared without regard to case. False, with
    // errorText(), on an unknown kind or a failed open.
    bool open(const QString &kind, const QString &server, const QString &database,
              const QString &user, const QString &password);
    // The same for a DatabaseListLocation text.
    bool openLocation(const QString &location);
    void close();

    bool isOpen() const;
    QSqlDatabase database() const;
    // False for the Access driver, which takes no bound values: its readers
    // compare values themselves.
    bool bindsValues() const { return m_bindsValues; }
    // A table or column name quoted by the driver for a statement.
    QString quoted(const QString &name) const;
    // Why the last open failed; passwords masked.
    QString errorText() const { return m_error; }

private:
    bool openWith(const QString &connection, const QString &user, const QString &password,
                  const QString &currentCatalog);
    bool fail(const QString &error);

    QString m_connectionName;
    QString m_error;
    int m_loginTimeout = 15;
    bool m_bindsValues = true;
};
