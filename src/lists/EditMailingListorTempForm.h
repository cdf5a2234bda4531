#pragma once

#include "WindowFactory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class clsCatalog;

// The picker of an existing mailing list or message draft, without its
// widgets. The record handed in chooses the mode: its captions, columns,
// rows and keys. OK copies the chosen row into that record; the Delete key
// deletes a row's record from the catalog (the list or draft file stays).
class EditMailingListorTempForm
{
public:
    // A column of the list: its header (also its key) and its share of the
    // usable width, in the mode's parts; 0 hides it.
    struct Column
    {
        QString text;
        int share = 0;
    };
    struct Mode
    {
        QString caption;
        QString prompt;
        QString keyPrefix;
        QList<Column> columns;
        int parts = 1;
    };
    // A row: its key and the stored texts of its columns.
    struct Row
    {
        QString key;
        QStringList texts;
    };

    // Where the columns stand in both modes.
    static constexpr int DescriptionColumn = 1; // "Subject" in draft mode
    static constexpr int LocationColumn = 2;
    // The hidden "Key5": the creation day number that "Date Created" sorts by.
    static constexpr int DayColumn = 4;

    static inline const QString NoRecords =
        QStringLiteral("Can not find any existing mailing list in the database.\r\nto use this "
                       "function you have to create the mailing list first.");
    static inline const QString NoSelection =
        QStringLiteral("Please select a mailing list which you want to edit.");

    // object: an empty clsMailingList or clsTemplate.
    explicit EditMailingListorTempForm(PickedRecord object);

    const PickedRecord &Object() const { return m_object; }
    // Nothing for a record of neither kind (a null one).
    const std::optional<Mode> &mode() const { return m_mode; }
    bool isListMode() const;

    // The column widths for a list of that width at that resolution:
    // W = the width less 350 twips, shared out as the mode says.
    QList<int> ColumnWidths(int listWidth, int dotsPerInch) const;

    // The mode's records in the catalog's order. A failure is logged and
    // gives the rows read so far.
    QList<Row> LoadItems(clsCatalog *catalog) const;

    // When the list file was made (its birth time where the file system
    // keeps one, else its last change); nothing for an outside table's
    // location or a missing file.
    static std::optional<QDateTime> CreationTime(const QString &location);

    // Copies the row into the record handed in. False, logged and the
    // record left as it was, when the key holds no id.
    bool SaveForm(const Row &row) const;

    // Deletes the record with that id from the catalog; true when its row
    // is gone.
    bool DeleteRecord(clsCatalog *catalog, qint32 id) const;

private:
    PickedRecord m_object;
    std::optional<Mode> m_mode;
};
