#pragma once

#include <QString>
#include <QStringList>

// The recipient source as the preview holds it while its window is open: one
// text per recipient and the personalised-field name of each value.
struct PreviewRecords
{
    // One per value position, "[Field:" column "]" ("[Field:Email]").
    QStringList FieldNames;
    // The recipients in load order; record n has the key "n" (from 1). A list
    // file's record is its line; a table row or an Outlook entry is its
    // values joined by "|#|".
    QStringList Records;
    // The source is one address, not a list.
    bool SingleMail = false;

    // Whether a record has this key: "1" to the number of records, written
    // as the record numbers are.
    bool ExistsInCollection(const QString &key) const;
};

// The recipient source a preview reads: a list file or one address (3), a
// table of an outside database (0) or an Outlook folder (1).
namespace PreviewListType {
enum : qint16 {
    Database = 0,
    Outlook = 1,
    FileOrAddress = 3,
};
} // namespace PreviewListType

// Reads the whole recipient source into the preview's records. Each reader
// adds to what it is given and stops at its first failure, which it logs:
// the records read before stay.
namespace PreviewListLoaders {

// Reads the source by its kind; any other kind reads nothing.
void Load(qint16 listType, const QString &mailTo, PreviewRecords &records);

// A list file: its first line names the columns when it begins with "[" and
// ends with "]", else it is the first record; every further non-blank line is
// a record. A text that names no file but is an address makes a single-mail
// source.
void LoadFileMailList(const QString &mailTo, PreviewRecords &records);
// A table of an outside database, by its location text.
void LoadDatabaseMailList(const QString &mailTo, PreviewRecords &records);
// An Outlook contact folder, or a mail folder with the parts of each mail
// item its location names ("From", "TO", "CC").
void LoadOutlookMailList(const QString &mailTo, PreviewRecords &records);

// "[Field:" name "]" for each name (its brackets dropped first), with every
// blank, tab, line break, no-break space and "&nbsp;" taken out.
QStringList ReplaceFieldName(const QStringList &names);

} // namespace PreviewListLoaders
