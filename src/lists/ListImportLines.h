#pragma once

#include <QString>
#include <QStringList>

// The lines every list importer writes. A list file has no quoting, so a
// value from outside is made safe before it is written: a "," in it becomes
// ";" (it would start a new field and shift the columns after it) and a CR
// or LF becomes a blank (it would split the record).
namespace ListImportLines {

QString CleanValue(QString value);

// "[name1],[name2],...": the header line of the chosen columns.
QString HeaderLine(const QStringList &names);

// The values joined by ",", without one final "," when the last value is
// empty (so a record whose last field is empty ends without it).
QString RecordLine(const QStringList &values);

} // namespace ListImportLines
