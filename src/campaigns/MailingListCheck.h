#pragma once

#include <QString>

// "&Check Mailing List" of the campaign editor: what the recipient text
// names, and so what the editor tells the user or opens.
namespace MailingListCheck {

enum class Kind {
    ListFile,        // an existing list file: the list utility opens on it
    MissingFile,     // a list file or Access database that does not exist
    AccessDatabase,  // an existing Access database file
    OutsideDatabase, // a SQL Server or ODBC table: the editor tries to open it
    OutlookFolder,
    ValidAddress,   // one address that passes the syntax check: nothing is shown
    InvalidAddress, // anything else
};

struct Verdict
{
    Kind kind = Kind::InvalidAddress;
    // The list file or database file; the location for OutsideDatabase.
    QString path;
};

// A database location is told by "(DB", a list file by an absolute path of
// either style or a "\"; a list file loses a trailing " (note)" and an
// Access location its leading "SN:". An Outlook folder starts with "Outlook"
// and holds "(ID:". Letter case is ignored.
Verdict Classify(const QString &recipient);

inline constexpr auto Title = QLatin1StringView("Verify Mailing List");
inline constexpr auto MissingFileText =
    QLatin1StringView("Invalid mailing list file or path not found. Please specify a valid "
                      "mailing list file.");
inline constexpr auto InvalidAddressText =
    QLatin1StringView("Invalid email address. Please specify a correct email address.");
inline constexpr auto OutlookText =
    QLatin1StringView("Verify successfully. Your mailing list is an Outlook folder.");

// The report on an Access database file.
QString AccessDatabaseText(const QString &file);
// The report on an outside database: whether it opened, the location with
// its password masked, and the driver's reason when it did not.
QString OutsideDatabaseText(const QString &location, bool opened, const QString &error);

} // namespace MailingListCheck
