#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The personalise fields a recipient source offers, each a column name in
// brackets ("[Email]"): the columns of a list file's first line, of an
// outside table, or of an Outlook folder. The campaign editor and the
// campaign wizard fill their field lists from here.
namespace PersonaliseFields {

struct Fields
{
    // The items in their order; nothing when the kind offers none and the
    // list keeps what it had (a single address, a text not recognised).
    std::optional<QStringList> items;
    // False when the list file is missing or could not be read: the refresh
    // did not run to its end and is tried again at the next one.
    bool complete = true;
    // Why the list file or the table could not be read; empty when nothing
    // failed. Locations in it have their passwords masked.
    QString listFileError;
    QString databaseError;
};

// The fields of the recipient text of kind addressType
// (modUtility::AddressType).
Fields ForRecipient(const QString &recipient, qint32 addressType);

// A list file's first line: its bracketed names when the line is a header,
// else "[Field1]" to "[FieldN]" for its N fields.
QStringList OfFirstLine(const QString &line);

// The columns of the table a DatabaseListLocation names, in the order the
// database gives them; an incomplete location gives none and no error.
QStringList OfDatabase(const QString &location, QString &error);

} // namespace PersonaliseFields
