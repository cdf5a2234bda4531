#pragma once

#include "HeaderSort.h"
#include "WindowFactory.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The prefixes of the row keys: the kind of record, then its id.
namespace RecordKeys {

inline const QString Mail = QStringLiteral("Mail_ID=");
inline const QString Account = QStringLiteral("Account_ID=");
inline const QString Rule = QStringLiteral("Rule_ID=");
inline const QString MailingList = QStringLiteral("Mailinglist_ID=");
inline const QString Template = QStringLiteral("Template_ID=");

// The key of a row: the prefix and the id in decimal digits.
QString Make(const QString &prefix, qint32 id);

} // namespace RecordKeys

// The record list of the main window: the rows of one folder, read afresh
// from the catalog at every fill. Each row keeps its key under
// modUtility::ListItemKeyRole in column 0. Where a column shows a location
// with its password masked, the stored text stays behind the row under
// StoredTextRole. Sorting by column text flips its order on every header
// click and, once on, holds for every later fill.
class RecordList : public QObject
{
    Q_OBJECT

public:
    static constexpr int StoredTextRole = Qt::UserRole + 101;

    // The column layouts of ListResize.
    enum Layout { GeneralLayout = 0, AccountLayout = 1 };

    using CatalogSource = std::function<clsCatalogPtr()>;

    // statusPanel shows the progress of a fill.
    RecordList(QTreeWidget *lvwList, QLabel *statusPanel, CatalogSource catalog);

    // Sets the folder's column layout and fills its rows; clears the list for
    // the "mail" folder. The root and unknown folders leave the list alone.
    void ShowFolder(QTreeWidgetItem *node);
    // Fills the rows of the folder the list shows again.
    void Refill();
    // The folder whose rows the list holds; empty before the first fill.
    QString FolderKey() const { return m_folderKey; }

    void ListResize(int nMode);
    // Gives the columns these widths as far as their headers' texts allow:
    // no header is cut short (MainWindowLayout::FitColumns).
    void SetColumnWidths(const QList<int> &wanted);
    // Expands the node, blanks the first four headers and removes every row.
    void ClearListView(QTreeWidgetItem *node);

    // The campaigns of the folder "draft", "outbox" or "sentitem".
    void PopulationMail(const QString &folderKey);
    void PopulationAccount();
    void PopulationSendRules();
    void PopulationRule();
    void PopulationMailingList();
    void PopulationTemplate();

    // The header click: sorts by the column (by the day numbers for the
    // "Sent" and "Date Created" columns) in the order opposite to the last.
    void ColumnClick(int column);
    Qt::SortOrder SortOrder() const { return m_sort.Order(); }

    // The list the rows stand in.
    QTreeWidget *List() const { return m_list; }
    // Adds a row with its key, the small picture of that key and the texts
    // of its columns.
    QTreeWidgetItem *AddRow(const QString &key, const char *picture, const QStringList &texts);
    // The row with the key; nullptr when there is none.
    QTreeWidgetItem *Row(const QString &key) const;

    // Shows the location with its password masked and keeps the stored text
    // behind the cell.
    static void ShowLocation(QTreeWidgetItem *row, int column, const QString &stored);
    // What the cell holds in the catalog: the stored text where the cell
    // shows a masked one, else the cell's text.
    static QString StoredText(const QTreeWidgetItem *row, int column);

    // The date's serial number in days since 30 December 1899, rounded to
    // the nearest day with halves going to the even day.
    static qint64 DayNumber(const QDateTime &moment);

Q_SIGNALS:
    // A double-click on a list that has rows.
    void OpenItem();
    // The Delete key in the list.
    void DeleteItem();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The filler of a folder of records; none for any other folder.
    std::function<void()> FillerFor(const QString &folderKey);
    void SetHeaders(const QStringList &texts);
    // Removes every row; the rows added after it come in the sort order.
    void BeginFill(const QString &folderKey);
    void EndFill();
    // Applies the wanted widths to the headers the list shows now.
    void FitColumnsToHeaders();

    QTreeWidget *m_list;
    // Kept: while the list is destroyed, its viewport must not be asked for.
    QWidget *m_viewport;
    QLabel *m_statusPanel;
    CatalogSource m_catalog;
    QString m_folderKey;
    // The first click sorts ascending.
    HeaderSort m_sort;
    // The widths the last layout asked for, before the headers' floors.
    QList<int> m_wantedWidths;
};
