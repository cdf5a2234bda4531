#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A mailing list imported from a delimited text file: a sample of its first
// lines that names the columns, and the copy of the chosen columns of every
// record into a new list file.
//
// Lines are read as list files are (MailingListFile.h). A line is cut at
// every occurrence of the delimiter, with no quoting: two delimiters in a
// row give an empty field. Lines that begin with "[" or end with "]" are
// header lines: the copy leaves them out wherever they stand.
//
// A file whose first lines hold a NUL character is not text, and is refused.
// Other control characters but tab, CR and LF have no place in a list: they
// are dropped from the values shown and written.
namespace TextListImport {

// The delimiter a delimiter box text stands for: "Space" a blank, "Tab" a
// TAB (both only as written), any other text itself.
QString Delimiter(const QString &boxText);

// The fields of a line; an empty delimiter gives the line as one field.
QStringList SplitFields(const QString &line, const QString &delimiter);

// The name of column `position` (from 1) from that field of the first
// line: a bracketed field without its brackets, else "Field" and the
// position.
QString ColumnName(const QString &field, qsizetype position);

struct Sample
{
    QStringList columns;     // names, unique without regard to case
    QList<QStringList> rows; // at most 5 records
    qsizetype fieldCount = 0;
};

enum class SampleResult { Read, EmptyFile, Failed };

// Reads up to 5 non-empty lines: the first names the columns; a line
// whose first field is empty, begins with "[" or ends with "]" is not
// shown; a longer line adds columns "Field" n. Failed, with the reason
// in error, when the file cannot be read, is not text or two columns get
// one name.
SampleResult ReadSample(const QString &path, const QString &delimiter, Sample &sample,
                        QString &error);

// Writes the list at target: the header of names, then for every record
// line of the import file the fields at positions (from 1; a position
// beyond the line's fields or below 1 gives an empty value), each without
// its control characters and made safe by ListImportLines::CleanValue;
// cleanedLines counts the records that lost control characters. The target
// is replaced only when the whole list is written; false, with the reason in
// error, otherwise.
bool Copy(const QString &path, const QString &delimiter, const QStringList &names,
          const QList<qsizetype> &positions, const QString &target, qsizetype &cleanedLines,
          QString &error);

} // namespace TextListImport
