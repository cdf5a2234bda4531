#pragma once

#include <QString>

// Which number formats show a date or a time, so that a number stored under
// one is read as a date.
namespace NumberFormats {

// A format of the workbook's own: its first section uses a date or time
// letter outside quotes, escapes and bracketed marks (colours, conditions,
// currencies), or an elapsed time such as [h] or [mm].
bool isDateFormat(const QString &code);

// The formats built into every workbook, by number.
bool isBuiltInDateFormat(int id);

} // namespace NumberFormats
