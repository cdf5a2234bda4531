/*
 * Carries the recipient-source picker's logic apart from its widgets: the option captions, the
 * catalog's mailing lists as rows, and what OK returns for the chosen option. cmdOK_Click reads
 * the stored state and, by option, gives back a location, refuses with a message box description,
 * or returns an empty outcome that leaves the window open.
 */
#include "SelectAddressForm.h"

#include "LogFiles.h"
#include "clsCatalog.h"

#include <QFileInfo>

namespace {

// Checks without regard to case that every part occurs somewhere in text, in any order. An empty
// list of parts passes.
bool containsAll(const QString &text, std::initializer_list<QLatin1String> parts)
{
    for (const QLatin1String part : parts) {
        if (!text.contains(part, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace

QStringList SelectAddressForm::OptionCaptions()
{
    // The captions follow the Option enum's order, from index 0 to 3.
    return {QStringLiteral("Select a mailing list from list below:"),
            QStringLiteral("Open a mailing list from a file:"),
            QStringLiteral("Open a mailing list from a database(MS Access, SQL):"),
            QStringLiteral("Open a address book from MS Outlook:")};
}

QList<SelectAddressForm::ListRow> SelectAddressForm::LoadMailingLists(clsCatalog *catalog)
{
    QList<ListRow> rows;
    // A missing catalog and a failed read both log and return no rows, so the list shows empty.
    if (!catalog) {
        modUtility::WriteErrorLog(
            QStringLiteral("frmSelectAddress_LoadMailingLists: no catalog is open"));
        return rows;
    }
    const CatalogResult<MailingListCollection> lists = catalog->GetMailingLists();
    if (!lists) {
        lists.error().reportAs(QStringLiteral("frmSelectAddress_LoadMailingLists"));
        return rows;
    }
    for (const clsMailingListPtr &list : *lists)
        rows.append({list->Name, list->FileLocation});
    return rows;
}

std::optional<SelectAddressForm::Refusal> SelectAddressForm::ValidFileLocation() const
{
    // Save mode passes any text, even an empty one. Open mode needs an existing regular file, so a
    // directory or an empty path is refused.
    if (m_state.action != 0 || QFileInfo(m_state.fileLocation).isFile())
        return std::nullopt;
    return Refusal{QStringLiteral("File '") + m_state.fileLocation + QStringLiteral("' not found."),
                   Caption, Refusal::Warning};
}

std::optional<SelectAddressForm::Refusal> SelectAddressForm::ValidDataString() const
{
    // Only the presence of the six markers is checked, not their order or their values.
    if (containsAll(m_state.database,
                    {QLatin1String("SN:"), QLatin1String("(DB:"), QLatin1String("DN:"),
                     QLatin1String("UN:"), QLatin1String("PW:"), QLatin1String("TB:")}))
        return std::nullopt;
    return Refusal{QStringLiteral("Invalid format in the database connection string. Please use "
                                  "the 'Build...' button to re-build your database connection "
                                  "string."),
                   QStringLiteral("Select Mailing List File"), Refusal::Information};
}

SelectAddressForm::Outcome SelectAddressForm::cmdOK_Click() const
{
    switch (m_state.option) {
    case CatalogList:
        // With no row selected, OK only writes a log entry and the window stays open.
        if (!m_state.selectedLocation) {
            modUtility::WriteErrorLog(
                QStringLiteral("txtOutlook_cmdOK_Click: no mailing list is selected"));
            return std::monostate();
        }
        return *m_state.selectedLocation;
    case ListFile:
        if (auto refusal = ValidFileLocation())
            return *refusal;
        return m_state.fileLocation;
    case Database:
        if (auto refusal = ValidDataString())
            return *refusal;
        return m_state.database;
    case Outlook:
        // No folder chosen yet: the picker waits for one.
        if (!containsAll(m_state.outlook, {QLatin1String("OutLook"), QLatin1String("ID:")}))
            return std::monostate();
        return m_state.outlook;
    default:
        return std::monostate();
    }
}
