#pragma once

#include <QString>

#include <optional>

// The location of a mailing list kept in a table of an outside database:
//   "SN:" server "(DB:" kind ";DN:" database ";UN:" user ";PW:" password
//   ";TB:" table ")"
// with the kind "Access" (SN is the .mdb file), "SQL Server" or
// "SQL Server6.5" (SN names an ODBC data source). Values are not quoted, so
// a value cannot hold the character that ends it ("(" in SN, ";" in DB, DN,
// UN and PW, ")" in TB) nor a marker text found before the real one, and
// loses the blanks around it. It is read by modUtility::RetrievedDataBaseInfo.
struct DatabaseListLocation
{
    QString server;
    QString kind;
    QString database;
    QString user;
    QString password;
    QString table;

    // The text of the location, each placeholder of the stored template
    // filled once, so a value holding "[TB]" stays as it is.
    QString Text() const;

    // The first field, by its name in the picker's messages ("server
    // name", "password", ...), whose value the text would not give back as
    // it is; nothing when every value reads back.
    std::optional<QString> FieldNotKept() const;

    // The six values of a location text; nothing when it is none.
    static std::optional<DatabaseListLocation> Read(const QString &location);

    bool operator==(const DatabaseListLocation &) const = default;
};
