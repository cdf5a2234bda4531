#pragma once

#include "EditMailingListorTempForm.h"
#include "HeaderSort.h"
#include "WindowFactory.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// "Edit Mailing List" or "Edit Message Draft": picks an existing list or
// draft to open for editing; the Delete key deletes the selected one from
// the catalog. The empty record handed in as Object chooses the mode and
// receives the chosen record's fields and id. OK, Cancel and the close box
// only hide the window, so the opener reads Cancelled and Object afterwards.
// Its rules are EditMailingListorTempForm's.
class frmEditMailingListorTemp : public QDialog
{
    Q_OBJECT

public:
    explicit frmEditMailingListorTemp(QWidget *parent = nullptr);

    // The WindowFactory opener: shows a new picker modally over owner.
    static RecordResult<PickedRecord> Pick(QWidget *owner, const clsCatalogPtr &catalog,
                                           const PickedRecord &object);

    clsCatalogPtr Catalog() const { return m_catalog; }
    // A null catalog is ignored.
    void setCatalog(const clsCatalogPtr &catalog);
    const PickedRecord &Object() const { return m_form.Object(); }
    // Set before the window is shown: the list is filled when it opens.
    void setObject(const PickedRecord &object) { m_form = EditMailingListorTempForm(object); }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    void cmdOK_Click();
    // Cancel, Esc and the close box.
    void CloseForm();
    void reject() override { CloseForm(); }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadItems();
    // W is the list's width less 350 twips.
    void SetColumnWidths();
    void lvwMailingList_KeyUp();
    QTreeWidgetItem *selectedRow() const;
    // The row's key and the stored texts of its columns.
    EditMailingListorTempForm::Row RowOf(const QTreeWidgetItem *item) const;

    EditMailingListorTempForm m_form{PickedRecord()};
    clsCatalogPtr m_catalog;
    HeaderSort m_sort{EditMailingListorTempForm::DayColumn, Qt::AscendingOrder};
    bool m_loaded = false;
    bool m_cancelled = true;

    QLabel *picTitle = nullptr;
    QLabel *lblPrompt = nullptr;
    QTreeWidget *lvwMailingList = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
