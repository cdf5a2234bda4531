#pragma once

#include "ValidatorList.h"

#include <QList>
#include <QString>

// The validator window's rules on its list, callable without the window.
// Columns are numbered as the grid shows them: 0 "#", 1 to FieldCount()
// the fields, FieldCount() + 1 "Status Note"; rows from 0.
namespace ValidatorRules {

// The candidates for the column a run tests: in the header, the fields
// whose name contains "email" (any case); else, in the first of records 1
// to 4 that has any, the fields holding a well-formed address.
QList<qsizetype> EmailColumnCandidates(const ValidatorList &list);

// De-duplication's column: the first whose header text contains "Email"
// (any case), else the first whose cell in the first record passes the
// address check; 0 when none.
qsizetype FindEmailColumn(const ValidatorList &list);

// Removes every later row whose address in column equals an earlier one,
// letter case ignored; empty cells are never duplicates. Returns how many
// rows went.
qsizetype RemoveDuplicates(ValidatorList &list, qsizetype column);

// The first row whose cells, "#" and note included and joined with ",",
// contain word (any case): -1 for the header row, -2 for none.
constexpr qsizetype kHeaderRow = -1;
constexpr qsizetype kNotFound = -2;
qsizetype SearchForAddress(const ValidatorList &list, const QString &word);

// Rows whose note contains "Unconfirm:" or whose rating is unconfirmed get
// the valid rating (index 1) or the invalid one (2).
void SetUnConfirmAddress(ValidatorList &list, int index);

// The number of probes for a thread combo's text: its numeric value rounded,
// 0 for a text that is not a number.
int ThreadCount(const QString &text);

} // namespace ValidatorRules
