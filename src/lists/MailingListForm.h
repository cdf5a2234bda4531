#pragma once

#include "DatabaseListLocation.h"
#include "WindowFactory.h"
#include "clsCatalog.h"
#include "clsMailingList.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MailingListLoader;
class MailingListModel;
class QWidget;

// The list editor's work, without its widgets: it loads a list file into
// its model, edits, sorts, finds and de-duplicates the rows, saves them and
// decides whether the window may close. Messages go through the dialog seam,
// owned by the dialog parent. Grid rows are counted as the editor's grid
// counts them (0 the header, n the n-th record, that is model row n - 1).
class MailingListForm : public QObject
{
    Q_OBJECT

public:
    static inline const QString Caption = QStringLiteral("Mailing List Editor");

    // What the frame's three boxes hold.
    struct Texts
    {
        QString name;
        QString description;
        QString fileLocation;
    };

    explicit MailingListForm(QWidget *dialogParent = nullptr);
    ~MailingListForm() override;

    clsCatalogPtr Catalog() const { return m_catalog; }
    void setCatalog(const clsCatalogPtr &catalog) { m_catalog = catalog; }
    clsMailingListPtr MailingList() const { return m_mailingList; }
    void setMailingList(const clsMailingListPtr &list) { m_mailingList = list; }
    // Every list of the catalog; only the main window passes it.
    const std::optional<MailingListCollection> &colMailingList() const { return m_lists; }
    void setcolMailingList(const MailingListCollection &lists) { m_lists = lists; }
    // Refills the main window's record list: frmMain::RefreshListView.
    void setRefreshListView(std::function<void(const QString &, const QString &)> refresh)
    {
        m_refreshListView = std::move(refresh);
    }

    MailingListModel *model() const { return m_model; }
    const Texts &texts() const { return m_texts; }
    bool isChanged() const { return m_changed; }
    bool isLoading() const;
    bool isDatabaseList() const;
    QString statusText() const { return m_status; }

    // The user typed into a box: the list counts as changed.
    void setName(const QString &name);
    void setDescription(const QString &description);
    void setFileLocation(const QString &location);
    // Any other change: a cell edited, a column moved.
    void setChanged();

    // The window loaded: the boxes take the list's values.
    void Form_Load();
    // Opens the list the location names (the start timer's work): a list
    // file by PopulationMailingList, a database table by
    // PopulateDatabaseList. The list then counts as unchanged.
    void OpenList();
    // Starts loading MailingList's file; false when it could not start. The
    // rows come in slices; loadFinished follows.
    bool PopulationMailingList();
    // A list kept in a table of an outside database (MailingList's
    // location): its rows read into the grid with their columns' names in
    // the table's order, and written back over the table's rows in one
    // transaction, an Access file copied to its "_bak.mdb" first.
    void PopulateDatabaseList();
    bool SaveDatabaseList();

    // The status panel shows the number of records, the progress bar 0.
    void ShowAddressCount();

    // Editing, on model rows and columns (column 0 is the number).
    void StartEditing(int row);
    // Where Enter moves the edit: right, or from the last column to the
    // first list column of the next row.
    std::pair<int, int> NextCell(int row, int column) const;
    // Removes the row unless it is the last; false when nothing was removed.
    bool DeleteRow(int row);
    // The list's columns in the order the grid now shows them.
    void ColumnsMoved(const QList<qsizetype> &shown);
    // Sorts by a model column; the list does not count as changed.
    void Sort(int column, Qt::SortOrder order);

    // The toolbar's commands.
    void Find();
    void FindNext();
    qsizetype SearchForAddress(const QString &sKeyword, qsizetype nStartPos);
    void Deduplicate();
    // The toolbar's Save; false when the list was not saved.
    bool Save();
    bool SaveMailingList();
    void SaveAs();
    // The location button: true when another list file was chosen, which
    // the start timer is then to open.
    bool ChooseFile();

    // True when the window may unload: not while a list loads, and only
    // after the user saved or declined to save the changes.
    bool CloseEditor();
    // The close box: refused with a message while a list loads.
    bool MayCloseWindow();
    // The window unloads: the main window is to refill its lists.
    void Unload();

Q_SIGNALS:
    // Changed state, loading state or the kind of list changed: the window
    // enables its commands again.
    void stateChanged();
    void textsChanged();
    void statusChanged(const QString &text);
    void progressChanged(qint64 value, qint64 maximum);
    void loadFinished();
    // A Find matched this grid row (0 is the header).
    void rowFound(qsizetype gridRow);

private:
    void setLoading(bool loading);
    void setUnchanged();
    void finishLoad(bool ok, const QString &error);
    void RefreshMainList();
    bool writeList(const QString &path, QString *error);
    // The list's database location; a text that is none is told to the user.
    std::optional<DatabaseListLocation> ReadDatabaseLocation() const;

    QWidget *m_dialogParent;
    MailingListModel *m_model;
    MailingListLoader *m_loader;
    clsCatalogPtr m_catalog;
    clsMailingListPtr m_mailingList;
    std::optional<MailingListCollection> m_lists;
    std::function<void(const QString &, const QString &)> m_refreshListView;

    Texts m_texts;
    QString m_loadingPath;
    QString m_status;
    bool m_changed = false;
    bool m_loading = false;
    bool m_partial = false; // the last load ended in a read failure
    qsizetype m_lNextRow = 0;
    QString m_sKeyword;
    QString m_sLastFolder;
};
