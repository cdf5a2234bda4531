/*
 * Drives a wizard that creates, imports or opens a mailing list. It keeps the page state the
 * window binds to (label texts, enabled flags, check-row lists) and emits changed, focus and
 * progress for it. BuildStepSequence turns the chosen option and import kind into m_colSteps, the
 * page numbers in order, and SetStep maps a 1-based step onto a page. NextStep validates the
 * current page, runs that page's work (sample reading, listing tables or sheets, loading a
 * document) and advances, rebuilding the column list whenever the next page is 5. FinishStep
 * writes the list through the copier for the source type and then registers it with the catalog.
 */
#include "MailingListWizardFlow.h"

#include "AccessListImport.h"
#include "ExcelError.h"
#include "ImageLists.h"
#include "ListImportLines.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "OutlookListImport.h"
#include "PathHelpers.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "clsOutLookIO.h"
#include "clsPreference.h"
#include "clsZevizidExcel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

// Base of the dialog title; SetStep appends " - Step n" to it, and say() shows that title on every
// message.
const QString kCaption = QStringLiteral("Create New Mailing List Wizard");
// Prefix of every check-row key built in this file; keyName strips it again, so "Key=Email" gives
// "Email".
const QString kKey = QStringLiteral("Key=");
// Description and pattern pairs separated by bars; used for picking a text import file and for
// browsing to a text list location.
const QString kTextFilter =
    QStringLiteral("Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv|All files (*.*)|*.*");

QString keyName(const QString &key)
{
    // mid() drops as many characters as the prefix has without checking them, which relies on each
    // key here having been built as kKey + name.
    return key.mid(kKey.size());
}

// The name of the folder when it exists, else an empty text.
QString folderLookup(const QString &folder)
{
    const QFileInfo info(folder);
    // Only the last path component is returned; it is used solely to add context to error log
    // lines.
    return info.isDir() ? info.fileName() : QString();
}

} // namespace

MailingListWizardFlow::MailingListWizardFlow(QWidget *owner, QTreeWidget *tvwOutLookFolder,
                                             QObject *parent)
    : QObject(parent)
    , m_owner(owner)
    , m_tvwOutLookFolder(tvwOutLookFolder)
{}

MailingListWizardFlow::~MailingListWizardFlow() = default;

const QStringList &MailingListWizardFlow::ImportFileTypes()
{
    // Built once on first call, so the returned reference stays valid for the whole run.
    static const QStringList types = {
        QStringLiteral("Text File (*.txt)"), QStringLiteral("Access database (*.mdb)"),
        QStringLiteral("OutLook"), QStringLiteral("Excel"), QStringLiteral("XML")};
    return types;
}

const QStringList &MailingListWizardFlow::Separators()
{
    // "Space" and "Tab" are names, not the characters; the chosen entry is passed as text to
    // TextListImport::Delimiter.
    static const QStringList separators = {
        QStringLiteral(","), QStringLiteral("."), QStringLiteral("|"),     QStringLiteral(";"),
        QStringLiteral(":"), QStringLiteral("#"), QStringLiteral("Space"), QStringLiteral("Tab")};
    return separators;
}

QString MailingListWizardFlow::PageTitle(qint32 page)
{
    static const QStringList titles = {QStringLiteral("Select an Option to Create Mailing List"),
                                       QStringLiteral("Import Mailing List from..."),
                                       QStringLiteral("Sample Data"),
                                       QStringLiteral("Select Table"),
                                       QStringLiteral("Select Columns Name"),
                                       QStringLiteral("Enter Mailing List Detail"),
                                       QStringLiteral("Select Outlook Folder"),
                                       QStringLiteral("Select Fields"),
                                       QStringLiteral("Select Sheet"),
                                       QStringLiteral("Finish"),
                                       QStringLiteral("Select the highest level node."),
                                       QStringLiteral("Select the Tags.")};
    // Pages are numbered from 1, so page n takes titles[n - 1]; page 6 gives "Enter Mailing List
    // Detail", and anything outside 1 to 12 gives an empty title.
    return page >= 1 && page <= titles.size() ? titles[page - 1] : QString();
}

void MailingListWizardFlow::Load()
{
    // While this flag is set, BuildStepSequence returns at once, so the cboImportFile_Click call
    // below does not build steps from half-set defaults; they are built once at the end of Load.
    m_bLoading = true;
    m_nCurrentPage = 1;
    // Any value but 0 makes a mail-folder import use the column page (5) rather than the
    // mail-source page (8).
    m_nOutlookFolderType = 2;
    loadingVisible = false;
    // A new spreadsheet helper replaces any from an earlier Load.
    m_oExcel = std::make_unique<clsZevizidExcel>(m_owner);
    option = Option::Edit;
    cboImportFile_Click(ImportText);
    cboSeparetor = Separators().constFirst();
    InitalizeHttpControl();
    m_bLoading = false;
    BuildStepSequence();
    // Step 1 is page 1 in every sequence BuildStepSequence builds.
    SetStep(1);
    Q_EMIT changed();
}

void MailingListWizardFlow::InitalizeHttpControl()
{
    clsPreference preferences;
    preferences.GetSettings();
    // Proxy settings come from the saved preferences; the error prefix labels any failure while
    // applying them.
    UsePreferenceProxy(m_httpXML, preferences,
                       QStringLiteral("frmMailingListWizard_InitalizeHttpControl error:"));
    // 120 seconds, given in milliseconds.
    m_httpXML.setTimeoutMs(120 * 1000);
}

void MailingListWizardFlow::setOption(Option chosen)
{
    // The step sequence is rebuilt at once, but the current step index is left as it is.
    option = chosen;
    BuildStepSequence();
    Q_EMIT changed();
}

void MailingListWizardFlow::cboImportFile_Click(qint32 index)
{
    // Stored first, because BuildStepSequence reads it below.
    importKind = index;
    importLocationVisible = true;
    lblSepareterEnabled = true;
    const QString location = QStringLiteral("&Location of import file:");
    // Only a text import enables the separator choice; every other known kind disables it.
    switch (index) {
    case ImportText:
        separatorEnabled = true;
        lblImportFileLocation = location;
        break;
    case ImportAccess:
    case ImportExcel:
        separatorEnabled = false;
        lblImportFileLocation = location;
        break;
    // A mail-folder import has no file to locate, so the location box and separator label are
    // hidden and the text only asks for Next.
    case ImportOutlook:
        separatorEnabled = false;
        importLocationVisible = false;
        lblSepareterEnabled = false;
        lblImportFileLocation = QStringLiteral("Please click the 'Next' button to continue:");
        break;
    case ImportXml:
        separatorEnabled = false;
        lblImportFileLocation = QStringLiteral("Please specify a web site URL or local XML file:");
        break;
    default:
        break;
    }
    BuildStepSequence();
    Q_EMIT changed();
}

void MailingListWizardFlow::cmdImport_Click()
{
    QString filter;
    // Kinds without a file to pick fall to default and return without opening a dialog or emitting
    // changed.
    switch (importKind) {
    case ImportText:
        filter = kTextFilter;
        break;
    case ImportAccess:
        filter = QStringLiteral("Access files (*.mdb)|*.mdb|All files (*.*)|*.*");
        break;
    case ImportExcel:
        filter = QStringLiteral("Excel files (*.xls;*.xlsx)|*.xls;*.xlsx|All files (*.*)|*.*");
        break;
    case ImportXml:
        filter = QStringLiteral("XML files (*.xml)|*.xml|All files (*.*)|*.*");
        break;
    default:
        return;
    }
    clsFileController files;
    const QString chosen = files.GetFileName(0, filter);
    // An empty result leaves the location chosen earlier.
    if (!chosen.isEmpty())
        txtImportFileLocation = chosen;
    Q_EMIT changed();
}

void MailingListWizardFlow::BuildStepSequence()
{
    // Load calls this once itself, after all its defaults are set.
    if (m_bLoading)
        return;
    // Labels and save-option texts are reset to their defaults on every rebuild before the
    // option's own overrides.
    m_colSteps.clear();
    lblFileLocation =
        QStringLiteral("Please specify where do you want to save your new mailing list");
    optSaveText[0] = QStringLiteral("Override existing Import file");
    optSaveText[1] = QStringLiteral("Save as a new file");
    // Choosing a button from here acts as the user's click on it.
    const auto select = [this](qint32 index) {
        if (optSave != index)
            OptSave_Click(index);
    };
    switch (option) {
    case Option::Edit:
        // Start, columns, list details, finish.
        m_colSteps = {1, 5, 6, 10};
        m_nSourceType = ListEditor;
        optSaveEnabled[0] = false;
        select(1);
        cmdBrowseEnabled = true;
        break;
    case Option::Import:
        // Overwriting the import file is offered only for a text import, which enables it again
        // below.
        optSaveEnabled[0] = false;
        switch (importKind) {
        case ImportText:
            m_colSteps = {1, 2, 3, 5, 6, 10};
            m_nSourceType = TextFile;
            optSaveEnabled[0] = true;
            select(1);
            cmdBrowseEnabled = true;
            break;
        case ImportAccess:
            m_colSteps = {1, 2, 4, 5, 6, 10};
            m_nSourceType = AccessTable;
            break;
        case ImportOutlook:
            // Folder type 0 takes the mail-source page 8 in place of the column page 5; NextStep
            // sets the type on page 7 and rebuilds.
            m_colSteps = m_nOutlookFolderType == 0 ? QList<qint32>{1, 2, 7, 8, 6, 10}
                                                   : QList<qint32>{1, 2, 7, 5, 6, 10};
            m_nSourceType = OutlookFolder;
            break;
        case ImportExcel:
            m_colSteps = {1, 2, 9, 5, 6, 10};
            m_nSourceType = ExcelSheet;
            break;
        case ImportXml:
            m_colSteps = {1, 2, 11, 12, 6, 10};
            m_nSourceType = XmlDocument;
            break;
        // An unknown kind leaves m_colSteps empty, so SetStep logs the step and changes nothing.
        default:
            break;
        }
        break;
    case Option::OpenList:
        m_colSteps = {1, 6, 10};
        m_nSourceType = ExistingList;
        lblFileLocation = QStringLiteral("Please specify the mailing file you want to open");
        // Selected before the texts change: OptSave_Click(0) with ExistingList enables Browse and
        // unlocks the location.
        select(0);
        optSaveText[0] = QStringLiteral("Text mailing list");
        optSaveText[1] = QStringLiteral("Database mailing list");
        optSaveEnabled[0] = optSaveEnabled[1] = true;
        cmdBrowseEnabled = true;
        break;
    }
}

void MailingListWizardFlow::SetStep(qint32 step)
{
    // step is a 1-based index into m_colSteps, not a page number; out of range it is only logged.
    if (step < 1 || step > m_colSteps.size()) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizard_SetStep error: ")
                                  + QStringLiteral("there is no step %1").arg(step));
        return;
    }
    // Back is off on the first step, and Finish replaces Next on the last.
    if (step == 1) {
        backEnabled = false;
        nextEnabled = true;
        finishEnabled = false;
    } else if (step == m_colSteps.size()) {
        backEnabled = true;
        nextEnabled = false;
        finishEnabled = true;
    } else {
        backEnabled = nextEnabled = true;
        finishEnabled = false;
    }
    // SwicthStepInterface: the window shows CurrentPage().
    m_caption = kCaption + QStringLiteral(" - Step ") + QString::number(step);
    // For Edit, step 2 shows page 5, and the caption ends in " - Step 2".
    m_nCurrentPage = m_colSteps[step - 1];
    m_nCurrentStep = step;
}

void MailingListWizardFlow::NextStep()
{
    // Every path out of NextStep restores the default pointer and emits changed.
    ScreenPointer::setHourglass();
    if (!ValidInputData()) {
        ScreenPointer::setDefault();
        Q_EMIT changed();
        return;
    }
    // A page's work can set this false to keep the wizard on the same page.
    bool goOn = true;
    switch (m_nCurrentPage) {
    case 1:
        // Leaving the first page clears any save location from an earlier pass through the wizard.
        txtFileLocation.clear();
        break;
    case 2:
        switch (m_nSourceType) {
        case TextFile:
            // Page 2 reads from the chosen source; a failure leaves the user on page 2.
            goOn = PopulateImportTextSampeData();
            break;
        case AccessTable:
            goOn = PopulateImportTableList();
            break;
        case OutlookFolder:
            // The mail helper is created on the first visit only, and its mail-source rows are
            // built with it, all unticked and keyed kKey + source.
            if (!m_oOutLook) {
                m_oOutLook = std::make_unique<clsOutLookIO>();
                m_oOutLook->setFolderImages(ImageLists::OutlookFolderImageList());
                connect(
                    m_oOutLook.get(), &clsOutLookIO::Progress, this,
                    [this](qint32 position, qint32 total) { Q_EMIT progress(position, total); });
                mailItems.clear();
                for (const QString &source : clsOutLookIO::MailItemAddressSources())
                    mailItems << CheckRow{source, kKey + source, false};
            }
            // PopulateOutLookFolderTree always returns true.
            goOn = PopulateOutLookFolderTree();
            break;
        case ExcelSheet:
            goOn = PopulateExcelSheets();
            break;
        case XmlDocument:
            goOn = LoadXMLDocument();
            break;
        default:
            break;
        }
        break;
    case 7: {
        qint32 type = 0;
        // When the folder type cannot be read, goOn stays true and the sequence is not rebuilt.
        if (GetOLSelectedFolderType(type)) {
            if (type != 0 && type != 2)
                goOn = false;
            else {
                m_nOutlookFolderType = type;
                // The step index stays, so the next step is read from the rebuilt sequence: for
                // type 0, step 3 is followed by step 4, page 8.
                BuildStepSequence();
            }
        }
        break;
    }
    case 9:
        // A sheet that cannot be activated is reported, and the wizard stays on page 9.
        goOn = ActivateWorksheet();
        break;
    case 11:
        // Builds contactOutline for page 12; it returns nothing, so the wizard always moves on.
        PopulateContactNode();
        break;
    default:
        break;
    }
    const qint32 next = m_nCurrentStep + 1;
    if (goOn && next <= m_colSteps.size()) {
        // The column list is rebuilt each time the wizard moves forward into page 5, so earlier
        // ticks and added columns are lost; BackStep into page 5 keeps them. When no columns are
        // found, the step does not change.
        if (m_colSteps[next - 1] != 5 || PopulateColumnList())
            SetStep(next);
    }
    ScreenPointer::setDefault();
    Q_EMIT changed();
}

void MailingListWizardFlow::BackStep()
{
    // On step 1 Back does nothing but emit changed.
    if (m_nCurrentStep >= 2)
        SetStep(m_nCurrentStep - 1);
    Q_EMIT changed();
}

QMessageBox::StandardButton MailingListWizardFlow::say(QMessageBox::Icon icon, const QString &text,
                                                       QMessageBox::StandardButtons buttons)
{
    // The title includes the current step, as set by SetStep.
    return UserDialogs::message(m_owner, icon, m_caption, text, buttons);
}

bool MailingListWizardFlow::ValidInputData()
{
    // Checks only the page shown now; NextStep calls it before any page work.
    switch (m_nCurrentPage) {
    case 2:
        // Mail-folder and XML imports skip the file check; an XML location may be a URL and is
        // checked by LoadXMLDocument.
        if (importKind != ImportOutlook && importKind != ImportXml
            && (txtImportFileLocation.isEmpty() || !QFileInfo(txtImportFileLocation).isFile())) {
            say(QMessageBox::Warning, QStringLiteral("Invalid Import file path or filename. Please "
                                                     "specify a valid file path and try again."));
            Q_EMIT focus(QStringLiteral("txtImportFileLocation"));
            return false;
        }
        return true;
    case 3:
        // sample is filled by ReadSample when leaving page 2.
        if (sample.rows.isEmpty()) {
            say(QMessageBox::Warning, QStringLiteral("The import file is empty."));
            return false;
        }
        return true;
    case 4:
        if (tables.isEmpty()) {
            say(QMessageBox::Warning, QStringLiteral("There are no tables in this database."));
            return false;
        }
        // PopulateImportTableList resets tableIndex to -1, so a table must be picked explicitly.
        if (tableIndex < 0 || tableIndex >= tables.size()) {
            say(QMessageBox::Warning, QStringLiteral("Please Select a table from the table list."));
            return false;
        }
        return true;
    case 5: {
        const qsizetype ticked = checkedNames().size();
        if (ticked == 0) {
            say(QMessageBox::Warning, QStringLiteral("Please select the columns you want to import "
                                                     "for your mailing list."));
            return false;
        }
        // Only a text import compares the count with the file's fields; answering Yes accepts the
        // extra columns.
        if (m_nSourceType == TextFile && ticked > m_nImportFieldCount) {
            const QString question =
                QStringLiteral("There are only ") + QString::number(m_nImportFieldCount)
                + QStringLiteral(" column(s) in the import file. You have selected too many "
                                 "columns. \r\n\r\nClick 'Yes' if you want to continue, or click "
                                 "'No' if you want to change your selection.");
            return say(QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes;
        }
        return true;
    }
    case 6:
        return validSavePage();
    case 7: {
        // The message depends on whether the tree holds any folders at all.
        if (!m_tvwOutLookFolder->currentItem()) {
            say(QMessageBox::Warning,
                m_tvwOutLookFolder->topLevelItemCount() > 0
                    ? QStringLiteral("Please select an Outlook folder which contain the address "
                                     "you want to import from.")
                    : QStringLiteral("You do not have any mail or contact folder in  outlook. The "
                                     "wizard can not continue. Please go back to select another "
                                     "option."));
            return false;
        }
        qint32 type = 0;
        // A folder whose type cannot be read passes here, and so do types 0 and 2.
        if (!GetOLSelectedFolderType(type) || type == 0 || type == 2)
            return true;
        const QString tail = QStringLiteral(" folder, the Wizard can not import email address from "
                                            "this folder. Please select a 'Contact' or 'Mail' "
                                            "folder which contains email addresses and try again.");
        // Indexed by folder type; entries 0 and 2 stay empty because those types have already
        // passed. Type 3 gives "a 'Task'".
        static const QStringList kinds = {QString(),
                                          QStringLiteral("an 'Appointment'"),
                                          QString(),
                                          QStringLiteral("a 'Task'"),
                                          QStringLiteral("a 'Journal'"),
                                          QStringLiteral("a 'Note'"),
                                          QStringLiteral("a 'Post'")};
        if (type >= 1 && type <= 6)
            say(QMessageBox::Warning, QStringLiteral("You have selected ") + kinds[type] + tail);
        else
            say(QMessageBox::Warning,
                QStringLiteral("Wizard can not import email address from this folder. Please "
                               "select a 'Contact' or 'Mail' folder which contains email "
                               "addresses and try again."));
        return false;
    }
    case 8:
        // At least one mail source has to be ticked.
        for (const CheckRow &row : std::as_const(mailItems)) {
            if (row.checked)
                return true;
        }
        say(QMessageBox::Warning, QStringLiteral("Please specify which folder you want to import "
                                                 "the email address from Outlook."));
        return false;
    case 9:
        if (worksheets.isEmpty()) {
            say(QMessageBox::Warning,
                QStringLiteral("No Worksheet found in this Excel file: ") + txtImportFileLocation);
            return false;
        }
        // PopulateExcelSheets resets worksheetIndex to -1, so a sheet must be picked.
        if (worksheetIndex < 0 || worksheetIndex >= worksheets.size()) {
            say(QMessageBox::Warning, QStringLiteral("Please Select a Worksheet from the list."));
            return false;
        }
        return true;
    case 11:
        // xmlRow must index a row of the outline that LoadXMLDocument built.
        if (xmlRow < 0 || xmlRow >= xmlOutline.size()) {
            say(QMessageBox::Warning,
                QStringLiteral("Please select a top level node which its sub-node contain the "
                               "information you want to retrieve."));
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool MailingListWizardFlow::validSavePage()
{
    // Checks run in order: name, location, then the rule for the source and save choice.
    if (txtName.isEmpty()) {
        say(QMessageBox::Warning, QStringLiteral("Please specify a name for your Mailing List."));
        Q_EMIT focus(QStringLiteral("txtName"));
        return false;
    }
    if (txtFileLocation.isEmpty()) {
        say(QMessageBox::Warning, lblFileLocation);
        Q_EMIT focus(QStringLiteral("txtFileLocation"));
        return false;
    }
    const QString parent = modUtility::GetParentFolder(txtFileLocation);
    // Opening an existing list as a database list requires a location starting "SN"; anything else
    // is refused and logged with passwords masked.
    if (m_nSourceType == ExistingList && optSave == 1) {
        if (txtFileLocation.startsWith(QLatin1String("SN")))
            return true;
        say(QMessageBox::Warning,
            QStringLiteral("Invalid database connection string. Please use the 'Browse' button to "
                           "locate a valid database file and try again."));
        modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizafilesysrd_"
                                                 "InvalidDatabaseConnectionString=")
                                  + modUtility::MaskPasswords(txtFileLocation)
                                  + QStringLiteral(", ") + folderLookup(parent));
        Q_EMIT focus(QStringLiteral("txtFileLocation"));
        return false;
    }
    // Otherwise the parent folder must exist and the path must have at least five characters, so a
    // four-character path is refused even when its folder exists.
    if (QFileInfo(parent).isDir() && txtFileLocation.size() >= 5)
        return true;
    say(QMessageBox::Warning,
        QStringLiteral("The Mailing List file location you specified is invalid: \r\n") + parent);
    modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizafilesysrd_InvalidFileLocation=")
                              + txtFileLocation + QStringLiteral(", ") + folderLookup(parent));
    Q_EMIT focus(QStringLiteral("txtFileLocation"));
    return false;
}

void MailingListWizardFlow::addColumnRow(const QString &name)
{
    // New rows start unticked, keyed kKey + name.
    columns << CheckRow{name, kKey + name, false};
}

bool MailingListWizardFlow::PopulateColumnList()
{
    // Every source rebuilds the list from nothing with no row selected.
    columns.clear();
    selectedColumn = -1;
    switch (m_nSourceType) {
    case TextFile:
        for (const QString &name : std::as_const(sample.columns))
            addColumnRow(name);
        break;
    case AccessTable: {
        const QString table = tables.value(tableIndex);
        const auto names = AccessListImport::Columns(txtImportFileLocation, table);
        // Both a failed lookup and an empty column list stop the step.
        if (!names || names->isEmpty()) {
            UserDialogs::message(m_owner, QMessageBox::Critical,
                                 QStringLiteral("Import From MS Access Database"),
                                 QStringLiteral("Can not find the field name in your database "
                                                "table: ")
                                     + table);
            return false;
        }
        for (const QString &name : *names)
            addColumnRow(name);
        txtColumnEnabled = false;
        break;
    }
    case ExcelSheet: {
        const QVariantList names = m_oExcel->getMailingListColumns();
        if (names.isEmpty()) {
            UserDialogs::message(m_owner, QMessageBox::Critical,
                                 QStringLiteral("Import From Excel"),
                                 QStringLiteral("Can not find the column name in worksheet: ")
                                     + worksheets.value(worksheetIndex));
            return false;
        }
        for (const QVariant &name : names)
            addColumnRow(clsZevizidExcel::CellText(name));
        txtColumnEnabled = false;
        break;
    }
    case OutlookFolder:
        for (const QString &name : clsOutLookIO::ContactColumnChoices())
            addColumnRow(name);
        // A mail-folder import offers only fixed contact columns, with adding columns turned off.
        txtColumn.clear();
        txtColumnEnabled = false;
        break;
    default:
        // Sources without their own columns (the list editor among them) get these names and may
        // add more.
        for (const char *name :
             {"Email", "Name", "First Name", "Last Name", "Company", "Street Address", "City",
              "State", "Zip Code", "Country", "Phone", "Fax", "Mobile"})
            addColumnRow(QString::fromLatin1(name));
        txtColumnEnabled = true;
        break;
    }
    // With no row selected, both move buttons end up disabled.
    UpdateUI();
    return true;
}

void MailingListWizardFlow::setNewColumnText(const QString &text)
{
    txtColumn = text;
    // Add is enabled only while the box holds text.
    cmdAddEnabled = !text.isEmpty();
}

void MailingListWizardFlow::AddColumn()
{
    if (txtColumn.isEmpty())
        return;
    const QString key = kKey + txtColumn;
    // Keys are compared ignoring case, so "email" is taken when "Email" exists; nothing is
    // inserted, but the box is still cleared.
    const bool taken = std::any_of(columns.cbegin(), columns.cend(), [&key](const CheckRow &row) {
        return row.key.compare(key, Qt::CaseInsensitive) == 0;
    });
    if (!taken) {
        // The new column goes after the leading run of ticked rows, ticked and selected: with
        // ticks [yes, yes, no, yes] it lands at 2.
        qint32 at = 0;
        while (at < columns.size() && columns[at].checked)
            ++at;
        columns.insert(at, CheckRow{txtColumn, key, true});
        selectedColumn = at;
    }
    setNewColumnText(QString());
    UpdateUI();
    Q_EMIT changed();
}

void MailingListWizardFlow::SwapListItem(qint32 i, qint32 j)
{
    // Moving past either end, such as Up on row 0 (j = -1), is only logged.
    if (i < 0 || j < 0 || i >= columns.size() || j >= columns.size()) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizard_SwapListItem error: ")
                                  + QStringLiteral("there is no row %1 or %2").arg(i).arg(j));
        return;
    }
    columns.swapItemsAt(i, j);
    // The selection follows the moved row.
    selectedColumn = j;
}

void MailingListWizardFlow::UpdateUI()
{
    const bool selected = selectedColumn >= 0 && selectedColumn < columns.size();
    // Up needs a selected row below the first, and Down one above the last.
    cmdUpEnabled = selected && selectedColumn > 0;
    cmdDownEnabled = selected && selectedColumn < columns.size() - 1;
}

void MailingListWizardFlow::selectColumn(qint32 row)
{
    selectedColumn = row;
    UpdateUI();
    Q_EMIT changed();
}

void MailingListWizardFlow::cmdUp_Click()
{
    SwapListItem(selectedColumn, selectedColumn - 1);
    UpdateUI();
    Q_EMIT changed();
}

void MailingListWizardFlow::cmdDown_Click()
{
    SwapListItem(selectedColumn, selectedColumn + 1);
    UpdateUI();
    Q_EMIT changed();
}

void MailingListWizardFlow::OptSave_Click(qint32 index)
{
    optSave = index;
    // Index 0 means a text list when opening an existing list, and overwriting the import file
    // otherwise.
    if (index == 0) {
        if (m_nSourceType == ExistingList) {
            cmdBrowseEnabled = true;
            fileLocationLocked = false;
        } else {
            // The new list is written over the import file.
            txtFileLocation = txtImportFileLocation;
            // The location is then locked to the import file, with Browse disabled.
            fileLocationLocked = true;
            cmdBrowseEnabled = false;
        }
    } else {
        // Saving as a new file starts from an empty location.
        txtFileLocation.clear();
        fileLocationLocked = false;
        cmdBrowseEnabled = true;
    }
    Q_EMIT changed();
}

void MailingListWizardFlow::cmdBrowse_Click()
{
    clsFileController files;
    // The choice follows the button texts BuildStepSequence set: "Database" and "Text" appear only
    // when opening an existing list. Without a chooseDatabase callback, nothing happens.
    if (optSave == 1 && optSaveText[1].contains(QLatin1String("Database"))) {
        if (chooseDatabase) {
            if (const auto location = chooseDatabase())
                txtFileLocation = *location;
        }
    } else if (optSave == 0 && optSaveText[0].contains(QLatin1String("Text"))) {
        const QString chosen = files.GetFileName(0, kTextFilter);
        // A name of blanks only leaves the old location.
        if (!chosen.trimmed().isEmpty())
            txtFileLocation = chosen;
    } else {
        // The dialog returns until the user accepts a name or gives an empty one; answering No to
        // replacing an existing file opens it again.
        for (;;) {
            const QString chosen = files.GetFileName(1, kTextFilter);
            if (chosen.isEmpty())
                break;
            if (QFileInfo::exists(chosen)
                && say(QMessageBox::Warning,
                       QStringLiteral("The file '") + chosen + QStringLiteral("'")
                           + QStringLiteral(" already exists. Do you want to replace the existing "
                                            "file?"),
                       QMessageBox::Yes | QMessageBox::No)
                       == QMessageBox::No)
                continue;
            txtFileLocation = chosen;
            break;
        }
    }
    Q_EMIT changed();
}

bool MailingListWizardFlow::FinishStep()
{
    // Finish stays disabled while saving, and changed is emitted first so the window shows that
    // before the pointer changes.
    finishEnabled = false;
    Q_EMIT changed();
    ScreenPointer::setHourglass();
    const bool saved = SaveMailingList();
    ScreenPointer::setDefault();
    finishEnabled = true;
    // m_cancelled is cleared only when the list was saved.
    if (saved)
        m_cancelled = false;
    Q_EMIT changed();
    return saved;
}

void MailingListWizardFlow::CancelStep()
{
    // Only records the cancel; nothing is undone.
    m_cancelled = true;
}

bool MailingListWizardFlow::SaveMailingList()
{
    // The list takes the page-6 details before any writing, so a failed write leaves them set.
    m_mailingList->Name = txtName;
    m_mailingList->Description = txtDescription;
    m_mailingList->FileLocation = txtFileLocation;
    QString error;
    bool written = true;
    QString source;
    // ExistingList has no case here: written stays true, nothing is written, and the chosen
    // location is registered as it stands.
    switch (m_nSourceType) {
    case ListEditor:
        written = WriteEditorList(error);
        source = QStringLiteral("frmSaveMailingList error: ");
        break;
    case TextFile:
        written = CopyMailingListFromTextFile(error);
        source = QStringLiteral("frmMailingListWizard_CopyMailingListFromTextFile error: ");
        break;
    case AccessTable:
        written = CopyMailingListFromAccess(error);
        source = QStringLiteral("frmMailingListWizard_CopyMailingListFromAccess error: ");
        break;
    case OutlookFolder:
        written = CopyMailingListFromOutLook(error);
        source = QStringLiteral("CopyMailingListFromOutLook error: ");
        break;
    case ExcelSheet:
        written = CopyMailingListFromExcel(error);
        source = QStringLiteral("CopyMailingListFromExcel error: ");
        break;
    case XmlDocument:
        written = CopyMailingListFromXML(error);
        source = QStringLiteral("frmMailingListWizard_CopyMailingListFromXML error: ");
        break;
    default:
        break;
    }
    if (!written) {
        QString line = source + error;
        // A database import adds the target path to the log line.
        if (m_nSourceType == AccessTable)
            line += QStringLiteral("\r\nFile: ") + txtFileLocation;
        modUtility::WriteErrorLog(line);
        UserDialogs::message(m_owner, QMessageBox::Critical, QStringLiteral("Mailing List Wizard"),
                             QStringLiteral("The mailing list could not be created: ") + error);
        return false;
    }
    // A failed registration is reported by the catalog and leaves no id.
    m_mailingList = m_catalog->AddMailingList(m_mailingList);
    return true;
}

QStringList MailingListWizardFlow::checkedTexts() const
{
    QStringList texts;
    // Goes over the same rows in the same order as checkedNames, so the i-th text and the i-th
    // name belong to one column.
    for (const CheckRow &row : columns) {
        if (row.checked)
            texts << row.text;
    }
    return texts;
}

QStringList MailingListWizardFlow::checkedNames() const
{
    QStringList names;
    for (const CheckRow &row : columns) {
        if (row.checked)
            names << keyName(row.key);
    }
    return names;
}

bool MailingListWizardFlow::WriteEditorList(QString &error)
{
    // An editor list starts out as the header line of the ticked column texts only.
    MailingListWriter writer;
    if (!writer.open(txtFileLocation)) {
        error = writer.errorString();
        return false;
    }
    writer.writeLine(ListImportLines::HeaderLine(checkedTexts()));
    return writer.commit(&error);
}

bool MailingListWizardFlow::PopulateImportTextSampeData()
{
    // Returns false for any other source without reading.
    if (m_nSourceType != TextFile)
        return false;
    QString error;
    // Each of the three results is handled; only Read goes on.
    switch (TextListImport::ReadSample(txtImportFileLocation,
                                       TextListImport::Delimiter(cboSeparetor), sample, error)) {
    case TextListImport::SampleResult::EmptyFile:
        say(QMessageBox::Warning, QStringLiteral("The import Mailing List file is empty."));
        return false;
    case TextListImport::SampleResult::Failed:
        modUtility::WriteErrorLog(
            QStringLiteral("frmMailingListWizard_PopulateImportTextSampeData error: ") + error);
        say(QMessageBox::Warning, error);
        return false;
    case TextListImport::SampleResult::Read:
        break;
    }
    // Kept for the page-5 check against too many ticked columns.
    m_nImportFieldCount = qint32(sample.fieldCount);
    return true;
}

bool MailingListWizardFlow::PopulateImportTableList()
{
    const auto found = AccessListImport::Tables(txtImportFileLocation);
    if (!found) {
        say(QMessageBox::Warning, QStringLiteral("No table found in this database."));
        return false;
    }
    tables = *found;
    // No table is preselected.
    tableIndex = -1;
    return true;
}

bool MailingListWizardFlow::CopyMailingListFromTextFile(QString &error)
{
    // Each ticked name maps to its 1-based place among the sample's columns, or -1 for a column
    // the file lacks; with columns [Email, Name], ticks Name and City give [2, -1].
    QList<qsizetype> positions;
    for (const QString &name : checkedNames()) {
        const qsizetype at = sample.columns.indexOf(name);
        positions << (at < 0 ? -1 : at + 1);
    }
    qsizetype cleaned = 0;
    if (!TextListImport::Copy(txtImportFileLocation, TextListImport::Delimiter(cboSeparetor),
                              checkedTexts(), positions, txtFileLocation, cleaned, error))
        return false;
    // Removed control characters are reported, but they do not make the copy fail.
    if (cleaned > 0)
        say(QMessageBox::Information,
            QStringLiteral("Control characters were removed from %1 lines of the import file.")
                .arg(cleaned));
    return true;
}

bool MailingListWizardFlow::CopyMailingListFromAccess(QString &error)
{
    // The ticked texts are the output headers and the ticked names are the table's fields, in the
    // same order.
    return AccessListImport::Copy(txtImportFileLocation, tables.value(tableIndex), checkedTexts(),
                                  checkedNames(), txtFileLocation, error);
}

bool MailingListWizardFlow::PopulateOutLookFolderTree()
{
    // The tree is built once, while it is empty; processEvents lets the window show the waiting
    // text before the long build starts.
    if (m_tvwOutLookFolder->topLevelItemCount() == 0) {
        const QString waiting =
            QStringLiteral("Please wait while loading data from MS Outlook ...");
        lblImportFileLocation = waiting;
        lblLoadXML = waiting;
        loadingVisible = true;
        Q_EMIT changed();
        QCoreApplication::processEvents();
        m_oOutLook->CreateFolderTree(m_tvwOutLookFolder);
    }
    // The waiting texts are cleared on both paths.
    lblImportFileLocation.clear();
    lblLoadXML.clear();
    loadingVisible = false;
    return true;
}

bool MailingListWizardFlow::GetOLSelectedFolderType(qint32 &type)
{
    // Returns false without a selection or helper and leaves type untouched, so callers preset it
    // to 0.
    const QTreeWidgetItem *node = m_tvwOutLookFolder->currentItem();
    if (!node || !m_oOutLook)
        return false;
    const auto folder = m_oOutLook->GetSelectFolder(clsOutLookIO::EntryIDOfNode(node));
    if (!folder) {
        modUtility::WriteErrorLog(
            QStringLiteral("GetOLSelectedFolderType error: ")
            + QStringLiteral("the folder '%1' is no longer there").arg(node->text(0)));
        return false;
    }
    type = folder->DefaultItemType();
    return true;
}

bool MailingListWizardFlow::CopyMailingListFromOutLook(QString &error)
{
    const QTreeWidgetItem *node = m_tvwOutLookFolder->currentItem();
    // The folder is looked up again at save time, because it may have gone since it was chosen.
    const auto folder = node && m_oOutLook
                            ? m_oOutLook->GetSelectFolder(clsOutLookIO::EntryIDOfNode(node))
                            : std::nullopt;
    if (!folder) {
        error = QStringLiteral("The Outlook folder can no longer be found.");
        return false;
    }
    const auto moved = [this](qint32 position, qint32 count) {
        Q_EMIT progress(position, count);
    };
    // Folder type 0 copies addresses from mail items; the ticked sources are matched by key name
    // "From", "TO" and "CC", and other names are ignored.
    if (m_nOutlookFolderType == 0) {
        OutlookListImport::MailSources sources;
        for (const CheckRow &row : std::as_const(mailItems)) {
            const QString name = keyName(row.key);
            if (name == QLatin1String("From"))
                sources.from = row.checked;
            else if (name == QLatin1String("TO"))
                sources.to = row.checked;
            else if (name == QLatin1String("CC"))
                sources.cc = row.checked;
        }
        return OutlookListImport::CopyMail(*folder, *m_oOutLook, sources, txtFileLocation, moved,
                                           error);
    }
    // Any other folder type copies contacts, writing the ticked texts as headers for the ticked
    // names.
    return OutlookListImport::CopyContacts(*folder, checkedTexts(), checkedNames(), txtFileLocation,
                                           moved, error);
}

bool MailingListWizardFlow::PopulateExcelSheets()
{
    if (!m_oExcel->ConnectExcel(txtImportFileLocation, false)) {
        UserDialogs::message(m_owner, QMessageBox::Critical, QStringLiteral("Import from Excel"),
                             QStringLiteral("Can not connect to MS Excel. Please check if you have "
                                            "MS Excel installed on this PC properly then try "
                                            "again."));
        return false;
    }
    // A failure here is logged only, with no message, and the wizard stays on page 2.
    try {
        worksheets = m_oExcel->GetWorkSheets();
    } catch (const ExcelError &failure) {
        modUtility::WriteErrorLog(QStringLiteral("PopulateExcelSheets error: ")
                                  + failure.description());
        return false;
    }
    // No sheet is preselected.
    worksheetIndex = -1;
    return true;
}

bool MailingListWizardFlow::ActivateWorksheet()
{
    try {
        // Page 9 validation has already checked worksheetIndex, so value() names a listed sheet.
        m_oExcel->SetActiveSheet(worksheets.value(worksheetIndex));
        return true;
    } catch (const ExcelError &failure) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizard_NextStep error: ")
                                  + failure.description());
        say(QMessageBox::Critical, failure.description());
        return false;
    }
}

bool MailingListWizardFlow::CopyMailingListFromExcel(QString &error)
{
    MailingListWriter writer;
    if (!writer.open(txtFileLocation)) {
        error = writer.errorString();
        return false;
    }
    // The header line of the ticked texts comes first, then the rows from the spreadsheet.
    writer.writeLine(ListImportLines::HeaderLine(checkedTexts()));
    // The reader's lines each end with CR LF, and one more follows them.
    const QString lines = m_oExcel->CreateMailingList(checkedNames());
    // Each piece between CR LF pairs is written as a line, and that includes the empty pieces
    // after the last pairs.
    for (const QString &line : lines.split(QStringLiteral("\r\n")))
        writer.writeLine(line);
    return writer.commit(&error);
}

bool MailingListWizardFlow::LoadXMLDocument()
{
    // Next stays disabled and progress shows 1 of 2 while loading; both are restored on every path
    // below.
    nextEnabled = false;
    xmlOutline.clear();
    xmlRow = -1;
    lblLoadXML = QStringLiteral("Please wait while loading XML data ...");
    loadingVisible = true;
    Q_EMIT progress(1, 2);
    Q_EMIT changed();

    const QString location = txtImportFileLocation;
    QString error;
    bool loaded = false;
    // A document nested too deep is well-formed, so the message says why.
    const auto unreadable = [this](const QString &reason) {
        const QString text = QStringLiteral(
            "Cannot read the XML file. Please make sure the file is in correct format.");
        return m_oXMLDoc.isTooDeep() ? text + QLatin1Char(' ') + reason : text;
    };
    // Any location starting "http" is fetched, "https" included; anything else must be an existing
    // file.
    if (location.left(4) == QLatin1String("http")) {
        m_httpXML.setURL(location);
        QString text;
        const bool fetched = m_httpXML.get(text);
        // The download counts as failed only when it reported failure and returned no text; text
        // from a reported failure is still parsed.
        if (text.isEmpty() && !fetched) {
            say(QMessageBox::Information, QStringLiteral("Download XML file failed."));
        } else {
            loaded = m_oXMLDoc.loadText(text, error);
            if (!loaded)
                say(QMessageBox::Information, unreadable(error));
        }
    } else if (!QFileInfo(location).isFile()) {
        say(QMessageBox::Information,
            QStringLiteral("'") + location
                + QStringLiteral("' is not a valid file path or URL. Please specify a correct file "
                                 "path or URL then try again."));
        Q_EMIT focus(QStringLiteral("txtImportFileLocation"));
    } else {
        loaded = m_oXMLDoc.loadFile(location, error);
        if (!loaded)
            say(QMessageBox::Information, unreadable(error));
    }
    // Progress reaches 2 of 2 on every path.
    Q_EMIT progress(2, 2);
    if (loaded)
        xmlOutline = m_oXMLDoc.DocumentOutline();
    loadingVisible = false;
    nextEnabled = true;
    return loaded;
}

void MailingListWizardFlow::PopulateContactNode()
{
    // Cleared first, so an invalid selection leaves page 12 with no rows.
    contactOutline.clear();
    if (xmlRow < 0 || xmlRow >= xmlOutline.size()) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailingListWizard_PopulateContactNode error: ")
                                  + QStringLiteral("no node is selected"));
        return;
    }
    const XmlListDocument::Row &chosen = xmlOutline[xmlRow];
    // recordPath is passed along with the chosen node and is used again by Copy at save time.
    contactOutline = m_oXMLDoc.RecordOutline(chosen.path, chosen.name, recordPath);
}

bool MailingListWizardFlow::CopyMailingListFromXML(QString &error)
{
    QList<XmlListDocument::Row> ticked;
    // Only the ticked rows are passed on, in outline order.
    for (const XmlListDocument::Row &row : std::as_const(contactOutline)) {
        if (row.checked)
            ticked << row;
    }
    return m_oXMLDoc.Copy(recordPath, ticked, txtFileLocation, error);
}
