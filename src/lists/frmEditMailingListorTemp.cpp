/*
 * Builds and runs the picker that lists the catalog's existing mailing lists or message drafts, so
 * one can be chosen for editing or deleted with the Delete key. Pick makes a dialog on the stack,
 * sets the catalog and the empty record, runs it modally and returns the cancelled flag with the
 * form's record. The rows are loaded only on the first show, from EditMailingListorTempForm, which
 * also supplies the mode's caption, prompt, columns and widths, and which saves a chosen row and
 * deletes a record. OK and a double click share cmdOK_Click; Cancel, Esc and the close box all end
 * in CloseForm, which marks the dialog cancelled.
 */
#include "frmEditMailingListorTemp.h"

#include "CommandTrap.h"
#include "DialogParts.h"
#include "ImageLists.h"
#include "ListRowDelete.h"
#include "ListViewHelpers.h"
#include "RecordList.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmEditMailingListorTemp::frmEditMailingListorTemp(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmEditMailingListorTemp"));

    lvwMailingList = new QTreeWidget(this);
    lvwMailingList->setObjectName(QStringLiteral("lvwMailingList"));
    lvwMailingList->setRootIsDecorated(false);
    lvwMailingList->setUniformRowHeights(true);
    lvwMailingList->setAllColumnsShowFocus(true);
    // The widget's own sorting stays off; a header click hands the column to m_sort instead.
    lvwMailingList->setSortingEnabled(false);
    lvwMailingList->header()->setSectionsClickable(true);
    // The columns keep the widths the mode gives them.
    lvwMailingList->header()->setStretchLastSection(false);
    lvwMailingList->setMinimumSize(600, 240);
    connect(lvwMailingList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_sort.ColumnClick(lvwMailingList, column); });
    // The list itself receives the key releases that carry Delete, while mouse double clicks
    // arrive at its viewport, so both need the filter.
    lvwMailingList->installEventFilter(this);
    lvwMailingList->viewport()->installEventFilter(this);

    // The title band: the mode's picture and its prompt, which names the list.
    picTitle = new QLabel(this);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    lblPrompt = DialogParts::buddyLabel(QString(), lvwMailingList, this, "lblPrompt");
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("fraTitle"));
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(picTitle);
    bandLayout->addWidget(lblPrompt, 1);

    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &frmEditMailingListorTemp::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditMailingListorTemp::CloseForm);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(lvwMailingList);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

RecordResult<PickedRecord> frmEditMailingListorTemp::Pick(QWidget *owner,
                                                          const clsCatalogPtr &catalog,
                                                          const PickedRecord &object)
{
    // exec blocks until accept or reject; Cancelled and Object are read afterwards while the
    // picker still exists.
    frmEditMailingListorTemp picker(owner);
    picker.setCatalog(catalog);
    picker.setObject(object);
    picker.exec();
    return {picker.Cancelled(), picker.Object()};
}

void frmEditMailingListorTemp::setCatalog(const clsCatalogPtr &catalog)
{
    // A null catalog leaves the one already held in place.
    if (catalog)
        m_catalog = catalog;
}

void frmEditMailingListorTemp::showEvent(QShowEvent *event)
{
    // The opener sets Catalog and Object before the window is shown.
    if (!m_loaded) {
        // The flag keeps a later show, after the dialog was hidden, from loading the rows again.
        m_loaded = true;
        LoadItems();
    }
    QDialog::showEvent(event);
}

void frmEditMailingListorTemp::LoadItems()
{
    ScreenPointer::setHourglass();
    lvwMailingList->clear();
    // Without a mode the title, prompt, picture and headers are left as they are, but the rows are
    // still loaded.
    if (const std::optional<EditMailingListorTempForm::Mode> &mode = m_form.mode()) {
        setWindowTitle(mode->caption);
        lblPrompt->setText(mode->prompt);
        picTitle->setPixmap(
            ImageLists::ToolbarImage(QLatin1String(m_form.isListMode() ? "MailingList" : "Message"))
                .pixmap(32, 32));
        QStringList headers;
        for (const EditMailingListorTempForm::Column &column : mode->columns)
            headers.append(column.text);
        lvwMailingList->setHeaderLabels(headers);
        SetColumnWidths();
    }
    for (const EditMailingListorTempForm::Row &row : m_form.LoadItems(m_catalog.get())) {
        auto *item = new TextSortedRow(lvwMailingList, row.texts);
        // The row key sits on column 0 under ListItemKeyRole; RowOf and DeleteSelected read it
        // back from there.
        item->setData(0, modUtility::ListItemKeyRole, row.key);
        RecordList::ShowLocation(item, EditMailingListorTempForm::LocationColumn,
                                 row.texts.value(EditMailingListorTempForm::LocationColumn));
    }
    ScreenPointer::setDefault();
}

void frmEditMailingListorTemp::SetColumnWidths()
{
    // The form turns the viewport width and the horizontal DPI into one width per column; a width
    // of 0 hides that column, so resizing can hide or show columns again.
    const QList<int> widths =
        m_form.ColumnWidths(lvwMailingList->viewport()->width(), logicalDpiX());
    for (int column = 0; column < widths.size(); ++column) {
        lvwMailingList->setColumnWidth(column, widths[column]);
        lvwMailingList->setColumnHidden(column, widths[column] == 0);
    }
}

void frmEditMailingListorTemp::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SetColumnWidths();
}

QTreeWidgetItem *frmEditMailingListorTemp::selectedRow() const
{
    QTreeWidgetItem *item = lvwMailingList->currentItem();
    // The current item may be unselected; only a selected one counts as picked.
    return item && item->isSelected() ? item : nullptr;
}

EditMailingListorTempForm::Row frmEditMailingListorTemp::RowOf(const QTreeWidgetItem *item) const
{
    EditMailingListorTempForm::Row row;
    row.key = item->data(0, modUtility::ListItemKeyRole).toString();
    for (int column = 0; column < lvwMailingList->columnCount(); ++column)
        row.texts.append(RecordList::StoredText(item, column));
    return row;
}

void frmEditMailingListorTemp::cmdOK_Click()
{
    CommandTrap::Run(QStringLiteral("cmdOK_Click error: "), [this] {
        // Three cases: a selected row is saved and the dialog accepted; an empty list shows
        // NoRecords and closes as cancelled; otherwise NoSelection is shown and the picker stays
        // open.
        if (const QTreeWidgetItem *item = selectedRow()) {
            // A row whose record cannot be named leaves the picker open rather
            // than hand the editor a record without its id.
            if (!m_form.SaveForm(RowOf(item)))
                return;
            m_cancelled = false;
            QDialog::accept();
            return;
        }
        if (lvwMailingList->topLevelItemCount() == 0) {
            UserDialogs::message(this, QMessageBox::Critical, windowTitle(),
                                 EditMailingListorTempForm::NoRecords);
            CloseForm();
            return;
        }
        UserDialogs::message(this, QMessageBox::Critical, windowTitle(),
                             EditMailingListorTempForm::NoSelection);
    });
}

void frmEditMailingListorTemp::CloseForm()
{
    // Set before reject, so Pick sees the dialog as cancelled whichever way it was closed.
    m_cancelled = true;
    QDialog::reject();
}

void frmEditMailingListorTemp::closeEvent(QCloseEvent *event)
{
    CloseForm();
    // CloseForm has already rejected the dialog; accepting the event lets the close go ahead.
    event->accept();
}

void frmEditMailingListorTemp::lvwMailingList_KeyUp()
{
    CommandTrap::Run(QStringLiteral("lvwMailingList_KeyUp error: "), [this] {
        const QTreeWidgetItem *item = selectedRow();
        // Nothing is deleted without a selected row, a mode and a catalog.
        if (!item || !m_form.mode() || !m_catalog)
            return;
        // Rows judged default lists by their first column's text are refused with a message and
        // never reach the catalog.
        if (ListRowDelete::IsDefaultList(item->text(0))) {
            ListRowDelete::RefuseDefaultList(this, item->text(0));
            return;
        }
        // The row goes only once the catalog says its record is gone.
        bool refused = false;
        ListRowDelete::DeleteSelected(this, lvwMailingList, modUtility::ListItemKeyRole,
                                      m_form.mode()->keyPrefix, [this, &refused](qint32 id) {
                                          refused = !m_form.DeleteRecord(m_catalog.get(), id);
                                          return !refused;
                                      });
        if (refused)
            ListRowDelete::ReportFailure(this, QStringLiteral("lvwMailingList_KeyUp error: "));
    });
}

bool frmEditMailingListorTemp::eventFilter(QObject *watched, QEvent *event)
{
    // Delete acts on key release, and only when the list itself has the focus.
    if (watched == lvwMailingList && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        lvwMailingList_KeyUp();
    if (watched == lvwMailingList->viewport() && event->type() == QEvent::MouseButtonDblClick)
        cmdOK_Click();
    // The event is never consumed here, so the list and viewport still handle it normally.
    return QDialog::eventFilter(watched, event);
}
