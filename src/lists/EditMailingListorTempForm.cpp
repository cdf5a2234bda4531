/*
 * Fills the picker of mailing lists or message drafts from the catalog and writes the chosen row
 * back into the record handed in. The constructor chooses a Mode by which pointer the PickedRecord
 * holds; when it holds neither, or a null one, m_mode stays empty and ColumnWidths, LoadItems and
 * SaveForm give nothing. LoadItems turns each catalog record into a Row keyed by RecordKeys::Make
 * with the mode's prefix; SaveForm takes the id back out of that key with the same prefix and
 * copies the row's texts into the record.
 */
#include "EditMailingListorTempForm.h"

#include "LogFiles.h"
#include "RecordList.h"
#include "StoredDateTime.h"
#include "TextHelpers.h"
#include "clsCatalog.h"

#include <QFileInfo>

namespace {

const QString LoadError = QStringLiteral("frmEditMailingListWizard_Error: ");

// Shares 1+1+2+1+0 make 5 parts: Location is twice as wide as the others and Key5 is hidden.
EditMailingListorTempForm::Mode ListMode()
{
    return {QStringLiteral("Edit Mailing List"),
            QStringLiteral(" Please select a mailing list which you want to edit:"),
            RecordKeys::MailingList,
            {{QStringLiteral("Name"), 1},
             {QStringLiteral("Description"), 1},
             {QStringLiteral("Location"), 2},
             {QStringLiteral("Date Created"), 1},
             {QStringLiteral("Key5"), 0}},
            5};
}

// Shares 1+1+2 make 4 parts, Location again taking half the width.
EditMailingListorTempForm::Mode DraftMode()
{
    return {QStringLiteral("Edit Message Draft"),
            QStringLiteral(" Please select a message draft that you want to edit:"),
            RecordKeys::Template,
            {{QStringLiteral("Name"), 1},
             {QStringLiteral("Subject"), 1},
             {QStringLiteral("Location"), 2}},
            4};
}

EditMailingListorTempForm::Row ListRow(const clsMailingList &list)
{
    QString created;
    QString day;
    // Without a creation time both "Date Created" and the hidden day number stay empty.
    if (const std::optional<QDateTime> time =
            EditMailingListorTempForm::CreationTime(list.FileLocation)) {
        created = StoredDateTime::ToGeneralText(*time);
        day = QString::number(RecordList::DayNumber(*time));
    }
    return {RecordKeys::Make(RecordKeys::MailingList, list.id),
            {list.Name, list.Description, list.FileLocation, created, day}};
}

EditMailingListorTempForm::Row DraftRow(const clsTemplate &draft)
{
    return {RecordKeys::Make(RecordKeys::Template, draft.id),
            {draft.Name, draft.Subject, draft.FileLocation}};
}

} // namespace

EditMailingListorTempForm::EditMailingListorTempForm(PickedRecord object)
    : m_object(std::move(object))
{
    // A variant holding a null pointer matches neither branch and leaves m_mode empty.
    if (const auto *list = std::get_if<clsMailingListPtr>(&m_object); list && *list)
        m_mode = ListMode();
    else if (const auto *draft = std::get_if<clsTemplatePtr>(&m_object); draft && *draft)
        m_mode = DraftMode();
}

bool EditMailingListorTempForm::isListMode() const
{
    // Needs a mode as well, so a variant holding a null list pointer is not list mode.
    return m_mode && std::holds_alternative<clsMailingListPtr>(m_object);
}

QList<int> EditMailingListorTempForm::ColumnWidths(int listWidth, int dotsPerInch) const
{
    QList<int> widths;
    if (!m_mode)
        return widths;
    constexpr int TwipsPerInch = 1440;
    // 350 twips in pixels with integer division: at 96 dpi 350*96/1440 = 23, so a 1000-pixel list
    // leaves 977; list mode then gives 977*1/5 = 195 for Name, 977*2/5 = 390 for Location and 0
    // for Key5. Rounding down can leave the widths short of the usable width.
    const int usable = std::max(0, listWidth - 350 * dotsPerInch / TwipsPerInch);
    for (const Column &column : m_mode->columns)
        widths.append(usable * column.share / m_mode->parts);
    return widths;
}

QList<EditMailingListorTempForm::Row>
EditMailingListorTempForm::LoadItems(clsCatalog *catalog) const
{
    QList<Row> rows;
    if (!m_mode) {
        modUtility::WriteErrorLog(LoadError
                                  + QStringLiteral("the record to pick is neither a mailing list "
                                                   "nor a message draft"));
        return rows;
    }
    if (!catalog) {
        modUtility::WriteErrorLog(LoadError + QStringLiteral("no catalog is open"));
        return rows;
    }
    if (isListMode()) {
        // A failed read is logged and returns the rows list still empty.
        const CatalogResult<MailingListCollection> lists = catalog->GetMailingLists();
        if (!lists) {
            modUtility::WriteErrorLog(LoadError + lists.error().description);
            return rows;
        }
        for (const clsMailingListPtr &list : *lists)
            rows.append(ListRow(*list));
        return rows;
    }
    const CatalogResult<TemplateCollection> drafts = catalog->GetTemplates();
    if (!drafts) {
        modUtility::WriteErrorLog(LoadError + drafts.error().description);
        return rows;
    }
    for (const clsTemplatePtr &draft : *drafts)
        rows.append(DraftRow(*draft));
    return rows;
}

std::optional<QDateTime> EditMailingListorTempForm::CreationTime(const QString &location)
{
    // A location starting "SN:" is an outside database table, which has no file of its own.
    if (location.startsWith(QLatin1String("SN:"), Qt::CaseInsensitive))
        return std::nullopt;
    const QFileInfo file(location);
    // isFile() is false for a folder as well as for a missing path.
    if (location.isEmpty() || !file.isFile())
        return std::nullopt;
    const QDateTime born = file.birthTime();
    // birthTime() is invalid where the file system keeps no birth time; the last change time is
    // used then.
    return born.isValid() ? born : file.lastModified();
}

bool EditMailingListorTempForm::SaveForm(const Row &row) const
{
    const std::optional<qint32> id =
        m_mode ? modUtility::GetIDFromKey(row.key, m_mode->keyPrefix) : std::nullopt;
    if (!id) {
        modUtility::WriteErrorLog(
            QStringLiteral("frmEditMailingListorTemp_SaveForm: the row key \"") + row.key
            + QStringLiteral("\" holds no record id"));
        return false;
    }
    const QString name = row.texts.value(0);
    // The same column holds the description in list mode and the subject in draft mode.
    const QString second = row.texts.value(DescriptionColumn);
    const QString location = row.texts.value(LocationColumn);
    if (isListMode()) {
        // std::get cannot throw here: list mode has checked the variant, and outside it a set mode
        // means the constructor saw a draft.
        clsMailingList &list = *std::get<clsMailingListPtr>(m_object);
        list.id = *id;
        list.Name = name;
        list.Description = second;
        list.FileLocation = location;
    } else {
        clsTemplate &draft = *std::get<clsTemplatePtr>(m_object);
        draft.id = *id;
        draft.Name = name;
        draft.Subject = second;
        draft.FileLocation = location;
    }
    return true;
}

bool EditMailingListorTempForm::DeleteRecord(clsCatalog *catalog, qint32 id) const
{
    const QString idList = QString::number(id);
    // The catalog's delete calls take the id as text.
    return isListMode() ? catalog->DeleteMailingList(idList) : catalog->DeleteTemplate(idList);
}
