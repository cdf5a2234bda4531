#pragma once

#include "MailingListRows.h"

#include <QList>

#include <vector>

// What the list editor does with a list's rows, apart from any window. The
// editor's grid numbers its rows from the header: row 0 is the header row,
// row n the n-th record, and a row's column 0 holds its number. Columns
// below are the list's own columns counted from 0; "shown" lists them in
// the order the grid shows them after the user moved some.
namespace MailingListEditing {

// A row's text as Find reads it: its number and its cells in the shown
// columns, joined by ","; row 0 reads "#" and the column names.
QString RowText(const MailingListRows &rows, qsizetype gridRow, const QList<qsizetype> &shown);

// The first grid row from startRow on whose text contains the keyword in any
// case; -1 when none does.
qsizetype Search(const MailingListRows &rows, const QString &keyword, qsizetype startRow,
                 const QList<qsizetype> &shown);

// Whether a column sorts as dates: its name holds "Date" in any case or
// reads as a date, or else the second record's cell in it reads as a date.
bool IsDateColumn(const MailingListRows &rows, qsizetype column);

// The order of the records sorted by a column: dates by their moment, other
// cells numbers first by value, then texts without regard to case; cells
// that are empty, or in a date column not dates, come first. The sort is
// stable. A blank last row stays last, where new records are typed.
std::vector<qsizetype> SortOrder(const MailingListRows &rows, qsizetype column, bool asDates,
                                 Qt::SortOrder order);

// The e-mail column: by name, else by the first record holding a valid
// address; -1 when there is none.
qsizetype FindEmailColumn(const MailingListRows &rows);

// Removes every row whose cell in the column is empty or repeats the cell
// of an earlier row, compared without regard to case; returns how many went.
qsizetype RemoveDuplicateAddresses(MailingListRows &rows, qsizetype column);

// Writes the list anew: the column names in the shown order, then every row
// that holds "@", its cells in that order followed by any fields beyond the
// columns. An unchanged row whose bytes are text in the system's code page
// is written as stored when no column was moved. The old file is replaced
// only once the new one is complete. False, with the reason, on a failure.
bool Write(const MailingListRows &rows, const QList<qsizetype> &shown, const QString &path,
           QString *error);

// The shown order of columns nobody moved.
QList<qsizetype> NaturalOrder(qsizetype columnCount);

} // namespace MailingListEditing
