/*
 * Drives the mailing list editor without its widgets. A list file is loaded in the background by
 * the loader into the model, whose progress and finished signals feed this class, while a database
 * list is read on the calling thread in chunks of 500 rows. setLoading switches the shared busy
 * flag, the pointer and the model's editability together, and finishLoad ends every file load by
 * marking the list unchanged and emitting loadFinished. m_partial records a load that failed part
 * way: both Save paths refuse to write over the source while it is set, and only a new load or a
 * successful Save As clears it.
 */
#include "MailingListForm.h"

#include "AppPaths.h"
#include "CommonDialog.h"
#include "DatabaseListTable.h"
#include "LogFiles.h"
#include "MailingListEditing.h"
#include "MailingListFile.h"
#include "MailingListLoader.h"
#include "MailingListModel.h"
#include "ProgramInfo.h"
#include "ScreenPointer.h"
#include "TextHelpers.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "globals.h"
#include "modStringParse.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <numeric>

MailingListForm::MailingListForm(QWidget *dialogParent)
    : QObject(dialogParent)
    , m_dialogParent(dialogParent)
    , m_model(new MailingListModel(this))
    , m_loader(new MailingListLoader(m_model, this))
{
    // ChooseFile restores this folder before its file dialog and stores the folder the user ended
    // in.
    m_sLastFolder = QDir::currentPath();
    connect(m_loader, &MailingListLoader::progress, this, &MailingListForm::progressChanged);
    // finishLoad is the only place a started file load is ended, successful or not.
    connect(m_loader, &MailingListLoader::finished, this, &MailingListForm::finishLoad);
}

MailingListForm::~MailingListForm()
{
    // Destroyed mid-load: the loader is stopped and the busy flag and pointer are reset here, so
    // the rest of the program does not keep seeing a busy list and an hourglass.
    if (m_loading) {
        m_loader->cancel();
        Globals::g_bMailingListBusy = 0;
        ScreenPointer::setDefault();
    }
}

bool MailingListForm::isLoading() const
{
    return m_loading;
}

bool MailingListForm::isDatabaseList() const
{
    // A location beginning "SN:" in any case names a database table; anything else is a list file.
    return MailingListFile::IsDatabaseLocation(m_texts.fileLocation);
}

void MailingListForm::setName(const QString &name)
{
    m_texts.name = name;
    setChanged();
}

void MailingListForm::setDescription(const QString &description)
{
    m_texts.description = description;
    setChanged();
}

void MailingListForm::setFileLocation(const QString &location)
{
    m_texts.fileLocation = location;
    setChanged();
}

void MailingListForm::setChanged()
{
    m_changed = true;
    Q_EMIT stateChanged();
}

void MailingListForm::setUnchanged()
{
    m_changed = false;
    Q_EMIT stateChanged();
}

// The grid is read-only while loading; the shared busy flag is -1 while loading and 0 otherwise.
void MailingListForm::setLoading(bool loading)
{
    m_loading = loading;
    m_model->setEditable(!loading);
    Globals::g_bMailingListBusy = loading ? -1 : 0;
    if (loading)
        ScreenPointer::setHourglass();
    else
        ScreenPointer::setDefault();
    Q_EMIT stateChanged();
}

void MailingListForm::Form_Load()
{
    // Without a list the boxes keep whatever texts they held.
    if (m_mailingList)
        m_texts = {m_mailingList->Name, m_mailingList->Description, m_mailingList->FileLocation};
    m_changed = false;
    Q_EMIT textsChanged();
    Q_EMIT stateChanged();
}

void MailingListForm::OpenList()
{
    // The database path reads synchronously, so the list is marked unchanged right after.
    if (m_mailingList && MailingListFile::IsDatabaseLocation(m_mailingList->FileLocation)) {
        PopulateDatabaseList();
        setUnchanged();
    } else if (!PopulationMailingList()) {
        setUnchanged();
    }
}

bool MailingListForm::PopulationMailingList()
{
    const QString path = m_mailingList ? m_mailingList->FileLocation : QString();
    const QFileInfo file(path);
    // An empty path, or one that is not a regular file (a folder, say), stops before any loading
    // state is set.
    if (path.isEmpty() || !file.isFile()) {
        UserDialogs::message(m_dialogParent, QMessageBox::Critical,
                             QStringLiteral("Open Mailing List File"),
                             QStringLiteral("File Not Found: ") + path);
        return false;
    }
    m_loadingPath = path;
    m_partial = false;
    setLoading(true);
    // A zero-byte file is finished at once as a successful load and the loader is never started.
    if (file.size() == 0) {
        finishLoad(true, QString());
        return true;
    }
    if (m_lists) {
        for (const clsMailingListPtr &list : *m_lists) {
            // The catalog entry with the same location, compared without regard to case, supplies
            // name and description; the first match wins.
            if (list->FileLocation.compare(path, Qt::CaseInsensitive) == 0) {
                m_texts.name = list->Name;
                m_texts.description = list->Description;
                Q_EMIT textsChanged();
                break;
            }
        }
    }
    m_status = QStringLiteral("Please wait while loading data from the mailing list file ......");
    Q_EMIT statusChanged(m_status);
    QString error;
    // A failed start is reported through finishLoad, which logs it, clears the loading state and
    // shows the message.
    if (!m_loader->start(path, &error)) {
        finishLoad(false, error);
        return false;
    }
    return true;
}

void MailingListForm::finishLoad(bool ok, const QString &error)
{
    if (ok) {
        // The trailing blank row is where a new record is typed; ShowAddressCount leaves it out of
        // the count.
        m_model->appendBlankRow();
        ShowAddressCount();
    } else {
        // The rows already loaded are left in the model, but Save will not write them over the
        // file.
        m_partial = true;
        Q_EMIT progressChanged(0, 0);
        modUtility::WriteErrorLog(QStringLiteral("PopulationMailingList_Error: ") + error + CrLf
                                  + QStringLiteral("File: ") + m_loadingPath);
    }
    // Loading is cleared before the modal message, so the pointer and busy flag are back to normal
    // while it shows.
    setLoading(false);
    if (!ok)
        UserDialogs::message(m_dialogParent, QMessageBox::Critical,
                             QStringLiteral("Load Mailing List"),
                             QStringLiteral("Load mailing list file error: ") + CrLf + error);
    setUnchanged();
    Q_EMIT loadFinished();
}

std::optional<DatabaseListLocation> MailingListForm::ReadDatabaseLocation() const
{
    // Without a list an empty text is passed to Read.
    std::optional<DatabaseListLocation> location =
        DatabaseListLocation::Read(m_mailingList ? m_mailingList->FileLocation : QString());
    if (!location)
        UserDialogs::message(m_dialogParent, QMessageBox::Critical,
                             QStringLiteral("Open database mailing list"),
                             QStringLiteral("Invalid database connection string."));
    return location;
}

void MailingListForm::PopulateDatabaseList()
{
    const std::optional<DatabaseListLocation> location = ReadDatabaseLocation();
    if (location) {
        // The pointer is set here rather than through setLoading, so m_loading stays false and the
        // model stays editable during the read.
        ScreenPointer::setHourglass();
        m_partial = false;
        DatabaseListTable table(*location);
        if (table.open()) {
            m_model->reset(table.columns());
            // Rows reach the model 500 at a time with a progress report after each chunk: 1200
            // rows flush at 500 and 1000 inside the loop, and the last 200 in the flush after it,
            // which also runs with an empty chunk to report the final count.
            constexpr qsizetype kChunk = 500;
            QList<QStringList> chunk;
            QStringList cells;
            qint64 read = 0;
            const auto flush = [&] {
                m_model->appendFieldRows(chunk);
                chunk.clear();
                Q_EMIT progressChanged(read, table.rowCount());
            };
            while (table.readRow(cells)) {
                chunk << cells;
                ++read;
                if (chunk.size() == kChunk)
                    flush();
            }
            flush();
        }
        // An error from opening or from reading leaves the grid without its blank row.
        if (!table.error().isEmpty()) {
            // The rows read stay in the grid, but Save must not put them in
            // the table's place.
            m_partial = true;
            ScreenPointer::setDefault();
            Q_EMIT progressChanged(0, 0);
            Globals::g_bMailingListBusy = 0;
            UserDialogs::message(
                m_dialogParent, QMessageBox::Critical, QStringLiteral("Load Datbase Mailing List"),
                QStringLiteral("Load mailing list error: ") + CrLf + table.error());
            modUtility::WriteErrorLog(QStringLiteral("PopulateDatabaseList_Error: ")
                                      + table.error());
            return;
        }
    }
    // Also reached when the location could not be read, after ReadDatabaseLocation's message.
    m_model->appendBlankRow();
    ShowAddressCount();
    Globals::g_bMailingListBusy = 0;
    ScreenPointer::setDefault();
}

bool MailingListForm::SaveDatabaseList()
{
    if (m_partial) {
        UserDialogs::message(m_dialogParent, QMessageBox::Critical, ProgramInfo::Title,
                             QStringLiteral("Only part of the table could be read, so it is not "
                                            "saved over the table."));
        return false;
    }
    const std::optional<DatabaseListLocation> location = ReadDatabaseLocation();
    if (!location) {
        // Marked unchanged, so a later close does not ask again to save a list that cannot be
        // saved.
        setUnchanged();
        return false;
    }
    ScreenPointer::setHourglass();
    QString error;
    bool saved = false;
    // An empty backup path means no backup is taken; a non-empty one must be copied from the
    // database first, and a failed copy aborts with saved still false.
    const QString backup = DatabaseListTable::BackupPath(location->server);
    if (!backup.isEmpty() && !DatabaseListTable::ReplaceFile(location->server, backup, error)) {
        // Without a backup the database is not touched.
        error = QStringLiteral("The backup could not be made: ") + error;
    } else {
        const MailingListRows &rows = m_model->rows();
        const qsizetype records = rows.rowCount();
        {
            // Closed before the backup may be copied back.
            DatabaseListTable table(*location);
            // Each row's cells are built in the model's stored column order; the progress callback
            // reports row + 1, so row 0 shows 1 of records.
            saved = table.ReplaceRows(
                rows.columns(), records,
                [&rows](qsizetype row) {
                    QStringList cells;
                    for (qsizetype column = 0; column < rows.columnCount(); ++column)
                        cells << rows.cell(row, column);
                    return cells;
                },
                [this, records](qsizetype row) { Q_EMIT progressChanged(row + 1, records); });
            error = table.error();
        }
        QString restoreError;
        // Only a failed write with a backup copies the backup back over the database; a failure of
        // that copy is appended to the error.
        if (!saved && !backup.isEmpty()
            && !DatabaseListTable::ReplaceFile(backup, location->server, restoreError))
            error += CrLf + QStringLiteral("The backup could not be copied back: ") + restoreError;
    }
    ScreenPointer::setDefault();
    Q_EMIT progressChanged(0, 0);
    if (!saved) {
        // The edits stay, marked as changed, so closing asks again.
        UserDialogs::message(m_dialogParent, QMessageBox::Critical,
                             QStringLiteral("Load Datbase Mailing List"),
                             QStringLiteral("Save Database mailing list error: ") + CrLf + error);
        modUtility::WriteErrorLog(QStringLiteral("SaveDatabaseList_Error: ") + error);
        return false;
    }
    setUnchanged();
    return true;
}

void MailingListForm::ShowAddressCount()
{
    const MailingListRows &rows = m_model->rows();
    qsizetype records = rows.rowCount();
    // The trailing blank row is not counted: 10 rows with the last one blank show "9 addresses".
    if (records > 0 && rows.isBlank(records - 1))
        --records;
    m_status = QString::number(records) + QStringLiteral(" addresses");
    Q_EMIT statusChanged(m_status);
    Q_EMIT progressChanged(0, 0);
}

void MailingListForm::StartEditing(int row)
{
    // Only typing into the last row (the blank one) adds another, so one blank row always stays at
    // the end.
    if (row != m_model->rowCount() - 1)
        return;
    m_model->appendBlankRow();
    ShowAddressCount();
}

std::pair<int, int> MailingListForm::NextCell(int row, int column) const
{
    // Column 0 is the row number, so wrapping to the next row lands on column 1; the last cell of
    // the last row stays where it is.
    if (column + 1 < m_model->columnCount())
        return {row, column + 1};
    if (row + 1 < m_model->rowCount())
        return {row + 1, 1};
    return {row, column};
}

bool MailingListForm::DeleteRow(int row)
{
    // The last row, the blank entry row, cannot be removed: with 5 rows only rows 0 to 3 can.
    if (row < 0 || row >= m_model->rowCount() - 1)
        return false;
    m_model->removeRows(row, 1);
    setChanged();
    ShowAddressCount();
    return true;
}

void MailingListForm::ColumnsMoved(const QList<qsizetype> &shown)
{
    m_model->setShownColumns(shown);
    setChanged();
}

void MailingListForm::Sort(int column, Qt::SortOrder order)
{
    if (m_loading || column < 0 || column >= m_model->columnCount())
        return;
    ScreenPointer::setHourglass();
    // Sorts inside changeRows, which hands this lambda the model's rows to reorder.
    m_model->changeRows([&](MailingListRows &rows) {
        std::vector<qsizetype> sorted;
        if (column == 0) {
            // The numbers are the rows' places: ascending keeps them.
            sorted.resize(size_t(rows.rowCount()));
            std::iota(sorted.begin(), sorted.end(), 0);
            const bool keepBlankLast = !sorted.empty() && rows.isBlank(rows.rowCount() - 1);
            // Descending reverses every row but a trailing blank one: with 4 rows, the last blank,
            // the order becomes 2, 1, 0, 3.
            if (order == Qt::DescendingOrder)
                std::reverse(sorted.begin(), sorted.end() - (keepBlankLast ? 1 : 0));
        } else {
            // Model column 0 is the number, so model column n is list column n - 1; SortOrder is
            // told whether that column holds dates.
            const qsizetype listColumn = column - 1;
            sorted = MailingListEditing::SortOrder(
                rows, listColumn, MailingListEditing::IsDateColumn(rows, listColumn), order);
        }
        rows.reorder(sorted);
    });
    ScreenPointer::setDefault();
}

void MailingListForm::Find()
{
    const std::optional<QString> keyword =
        UserDialogs::inputText(m_dialogParent, QStringLiteral("Search For"),
                               QStringLiteral("Please enter the word you want to search:"));
    // A cancelled or empty answer keeps the previous keyword and does not search.
    if (!keyword || keyword->isEmpty())
        return;
    m_sKeyword = *keyword;
    SearchForAddress(m_sKeyword, 0);
}

void MailingListForm::FindNext()
{
    // Before any Find there is no word to look for: ask for one as Find does.
    if (m_sKeyword.isEmpty()) {
        Find();
        return;
    }
    // Resumes from the row after the last match.
    SearchForAddress(m_sKeyword, m_lNextRow);
}

qsizetype MailingListForm::SearchForAddress(const QString &sKeyword, qsizetype nStartPos)
{
    const qsizetype found =
        MailingListEditing::Search(m_model->rows(), sKeyword, nStartPos, m_model->shownColumns());
    if (found >= 0) {
        // The next FindNext starts one row past this match.
        m_lNextRow = found + 1;
        Q_EMIT rowFound(found);
        return found;
    }
    // "Search completed" after at least one match, "Not Found!" otherwise; the start then goes
    // back to row 0, so a match at row 3 followed by a failed search from 4 starts the next search
    // from the top.
    UserDialogs::message(m_dialogParent, QMessageBox::Information, ProgramInfo::Title,
                         m_lNextRow > 0 ? QStringLiteral("Search completed")
                                        : QStringLiteral("Not Found!"));
    m_lNextRow = 0;
    return -1;
}

void MailingListForm::Deduplicate()
{
    if (m_loading)
        return;
    if (UserDialogs::message(m_dialogParent, QMessageBox::Question, Caption,
                             QStringLiteral("Are you sure you want to remove all the duplicate "
                                            "email address rows? "),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The column holding addresses; without one nothing is removed.
    const qsizetype column = MailingListEditing::FindEmailColumn(m_model->rows());
    if (column < 0) {
        UserDialogs::message(m_dialogParent, QMessageBox::Information,
                             QStringLiteral("De-duplicate Mailing List"),
                             QStringLiteral("Can not find email field. Please be sure you have a "
                                            "valid email address format for the first row and try "
                                            "again."));
        return;
    }
    ScreenPointer::setHourglass();
    qsizetype removed = 0;
    m_model->changeRows([&](MailingListRows &rows) {
        removed = MailingListEditing::RemoveDuplicateAddresses(rows, column);
    });
    ScreenPointer::setDefault();
    // The list counts as changed only when some rows were actually removed.
    if (removed > 0)
        setChanged();
    ShowAddressCount();
}

bool MailingListForm::Save()
{
    if (m_loading)
        return false;
    return isDatabaseList() ? SaveDatabaseList() : SaveMailingList();
}

bool MailingListForm::writeList(const QString &path, QString *error)
{
    ScreenPointer::setHourglass();
    const bool written =
        MailingListEditing::Write(m_model->rows(), m_model->shownColumns(), path, error);
    // A save over the file the list was read from replaced it: let the old
    // file go. Freeing a long file's room on the disk takes a while, which
    // the window need not wait for.
    if (written && !m_model->rows().unchangedSourceFile()) {
        // takeSourceFile moves the held file out of the rows, and the reset on a pool thread drops
        // that hold there instead of on the window's thread.
        QThreadPool::globalInstance()->start(
            [file = m_model->rows().takeSourceFile()]() mutable { file.reset(); });
    }
    ScreenPointer::setDefault();
    return written;
}

bool MailingListForm::SaveMailingList()
{
    if (m_partial) {
        // The rows not read would be lost from the file.
        UserDialogs::message(m_dialogParent, QMessageBox::Critical, ProgramInfo::Title,
                             QStringLiteral("Only part of the list could be read, so it is not "
                                            "saved over its file. Use Save As to keep it."));
        return false;
    }
    QString error;
    // Writes to the location box's path, which may differ from the catalog's until the catalog
    // entry is updated below.
    if (!writeList(m_texts.fileLocation, &error)) {
        UserDialogs::message(m_dialogParent, QMessageBox::Critical, ProgramInfo::Title,
                             QStringLiteral("Error: ") + error);
        modUtility::WriteErrorLog(QStringLiteral("SaveMailingList_Error: ") + error);
        return false;
    }
    // The catalog names the file only once the file holds the list.
    if (m_mailingList) {
        m_mailingList->Name = m_texts.name;
        m_mailingList->Description = m_texts.description;
        m_mailingList->FileLocation = m_texts.fileLocation;
        if (m_catalog)
            m_catalog->UpdateMailingList(m_mailingList);
    }
    setUnchanged();
    RefreshMainList();
    return true;
}

void MailingListForm::SaveAs()
{
    // Loading and database lists are excluded: a database list has no file to save as.
    if (m_loading || isDatabaseList())
        return;
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.title = QStringLiteral("Save mailing list as ...");
    request.folder = AppPaths::programFolder();
    request.filter = QStringLiteral("Mailing list file (*.txt;*.xls;*.scv)|*.txt;*.xls;*.csv");
    request.defaultExtension = QStringLiteral("txt");
    request.askBeforeReplacing = true;
    const QString path = FileDialogs::ask(m_dialogParent, request);
    // A blank path means the dialog was cancelled.
    if (modStringParse::TrimBlanks(path).isEmpty())
        return;

    QString error;
    if (!writeList(path, &error)) {
        modUtility::WriteErrorLog(QStringLiteral("frmMailingList_SaveAs_Error: ") + error);
        UserDialogs::message(m_dialogParent, QMessageBox::Critical, ProgramInfo::Title,
                             QStringLiteral("Error: ") + error);
        return;
    }
    RefreshMainList();
    auto list = clsMailingListPtr::create();
    list->FileLocation = path;
    list->Description = m_texts.description;
    list->Name = m_texts.name;
    if (m_catalog) {
        // The catalog's stored entry replaces the new one when AddMailingList returns one;
        // otherwise the new entry is kept as it is.
        if (const clsMailingListPtr added = m_catalog->AddMailingList(list))
            list = added;
    }
    m_mailingList = list;
    m_texts.fileLocation = path;
    // The new file holds the whole grid, so it may be saved over later.
    m_partial = false;
    Q_EMIT textsChanged();
    setUnchanged();
    UserDialogs::message(m_dialogParent, QMessageBox::Information, Caption,
                         QStringLiteral("Mailing list save to ") + path
                             + QStringLiteral(" successfully."));
}

bool MailingListForm::ChooseFile()
{
    QDir::setCurrent(m_sLastFolder);
    clsFileController files;
    const QString path = files.GetFileName(
        1, QStringLiteral("Text files (*.txt)|*.txt|Text files (*.dat)|*.dat|All File(*.*)|*.*"));
    m_sLastFolder = QDir::currentPath();
    // Only an existing regular file is accepted; a cancelled dialog returns an empty path.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    m_texts.fileLocation = path;
    Q_EMIT textsChanged();
    setChanged();
    // The list's location changes at once, before any save.
    if (m_mailingList)
        m_mailingList->FileLocation = path;
    return true;
}

bool MailingListForm::CloseEditor()
{
    if (m_loading)
        return false;
    // Nothing changed: the window may close without asking.
    if (!m_changed)
        return true;
    const QMessageBox::StandardButton answer =
        UserDialogs::message(m_dialogParent, QMessageBox::Warning, ProgramInfo::Title,
                             QStringLiteral("Do you want to save changes to this Mailing List ?"),
                             QMessageBox::Yes | QMessageBox::No);
    // A list that could not be saved keeps the window open, still changed.
    return answer != QMessageBox::Yes || Save();
}

bool MailingListForm::MayCloseWindow()
{
    // Unlike CloseEditor, which refuses silently during a load, the close box tells the user why.
    if (m_loading) {
        UserDialogs::message(m_dialogParent, QMessageBox::Information, ProgramInfo::Title,
                             QStringLiteral("Please wait while still loading mailing list. Please "
                                            "try again later."));
        return false;
    }
    return CloseEditor();
}

void MailingListForm::Unload()
{
    // The shared flag is set to -1 whenever the window unloads, whether or not anything was saved.
    Globals::g_bMailingListChanged = -1;
}

void MailingListForm::RefreshMainList()
{
    // Runs only with a refresh callback and a list, filtering on the list's id.
    if (m_refreshListView && m_mailingList)
        m_refreshListView(QStringLiteral("mailingList"),
                          QStringLiteral("Mailinglist_ID=") + QString::number(m_mailingList->id));
}
