#pragma once

#include <QStringList>

// The tables of the program's database. Column order binds: inserts give
// their values by position. Text columns compare without regard to case
// (the case-free collation); Yes/No columns are INTEGER NOT NULL DEFAULT 0
// holding -1 or 0; long texts have no collation.
namespace DatabaseSchema {

// Every statement that makes the tables of a new, empty database.
QStringList CreateStatements();

// The names of the tables CreateStatements makes.
QStringList TableNames();

// The statement that lists tblMail's columns, one row each, "name" among them.
QString MailColumnsStatement();

// What a tblMail row without a stored priority holds: normal.
constexpr qint16 DefaultPriority = 2;

// tblMail has this many columns when it is current; the previous layout had ten.
constexpr qsizetype MailColumnCount = 17;

// The ALTER statements that add those of the seven newer tblMail columns that
// existingColumns lacks (names compared without regard to case), in column
// order. Existing rows read each added column's default: priority 2 (normal),
// flags 0 (No), texts Null.
QStringList MailUpgradeStatements(const QStringList &existingColumns);

// tblAccount's columns after acID, in table order: the order account values
// are written in.
QStringList AccountColumnNames();

} // namespace DatabaseSchema
