/*
 * Builds the "Select Mailing List" dialog: one radio option per source, each with its control(s)
 * indented beneath it, a status line and OK/Cancel. Loading waits for the first show, so the
 * catalog and file-only setting a caller sets first are used; the catalog's lists then fill the
 * tree. Choosing an option enables only that option's controls. OK copies the checked option, the
 * selected row's stored location and the text boxes into m_form's state and lets m_form decide: a
 * refusal is shown and the dialog stays open, and a returned location is stored before accepting.
 * Every other way out leaves m_cancelled true.
 */
#include "frmSelectAddress.h"

#include "CommandTrap.h"
#include "DialogParts.h"
#include "LocationMasking.h"
#include "RecordList.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "frmSelectDataBase.h"
#include "frmSelectFromOutlook.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column 0 of lvwMailingList holds each list's name; this column holds its location, which is
// shown, used as the tooltip and read back on OK.
constexpr int LocationColumn = 1;

// The controls of one option, set in under its button.
QHBoxLayout *optionRow(std::initializer_list<QWidget *> controls)
{
    auto *row = new QHBoxLayout;
    // The 20-pixel left margin sets the row in beneath its radio button.
    row->setContentsMargins(20, 0, 0, 0);
    for (QWidget *control : controls)
        row->addWidget(control);
    return row;
}

// readOnly is true for the database and Outlook boxes, which are filled only through their
// pickers; the list-file box stays editable.
QLineEdit *sourceBox(const char *name, const QString &option, bool readOnly, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    // The option's caption names the box, which has no label of its own.
    box->setAccessibleName(option);
    return box;
}

} // namespace

frmSelectAddress::frmSelectAddress(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmSelectAddress"));
    setWindowTitle(SelectAddressForm::Caption);

    const QStringList captions = SelectAddressForm::OptionCaptions();
    // Button captions and positions come from SelectAddressForm's option constants, so the array
    // index is the option number that OK stores; every click re-runs EnableSourceControls.
    for (int index = 0; index < SelectAddressForm::OptionCount; ++index) {
        optSelectMailingList[index] = new QRadioButton(captions[index], this);
        optSelectMailingList[index]->setObjectName(
            QStringLiteral("optSelectMailingList_%1").arg(index));
        connect(optSelectMailingList[index], &QRadioButton::clicked, this,
                &frmSelectAddress::EnableSourceControls);
    }
    // Catalog list is the starting choice, so at first only the tree is enabled.
    optSelectMailingList[SelectAddressForm::CatalogList]->setChecked(true);

    lvwMailingList = new QTreeWidget(this);
    lvwMailingList->setObjectName(QStringLiteral("lvwMailingList"));
    lvwMailingList->setAccessibleName(captions[SelectAddressForm::CatalogList]);
    lvwMailingList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File Location")});
    lvwMailingList->setRootIsDecorated(false);
    lvwMailingList->setUniformRowHeights(true);
    lvwMailingList->setAllColumnsShowFocus(true);
    lvwMailingList->setMinimumSize(480, 160);
    // Mouse tracking makes the viewport send move events with no button held; the filter installed
    // next turns them into tooltip updates.
    lvwMailingList->viewport()->setMouseTracking(true);
    lvwMailingList->viewport()->installEventFilter(this);
    // Double-clicking a row is the same as pressing OK.
    connect(lvwMailingList, &QTreeWidget::itemDoubleClicked, this, &frmSelectAddress::cmdOK_Click);

    txtFileLocation =
        sourceBox("txtFileLocation", captions[SelectAddressForm::ListFile], false, this);
    cmdBrowse = DialogParts::button(QStringLiteral("Bro&wse..."), "cmdBrowse", this);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmSelectAddress::cmdBrowse_Click);
    txtDatabase = sourceBox("txtDatabase", captions[SelectAddressForm::Database], true, this);
    cmdDB = DialogParts::button(QStringLiteral("&Build..."), "cmdDB", this);
    connect(cmdDB, &QPushButton::clicked, this, &frmSelectAddress::cmdDB_Click);
    txtOutlook = sourceBox("txtOutlook", captions[SelectAddressForm::Outlook], true, this);
    cmdSelect = DialogParts::button(QStringLiteral("Bro&wse..."), "cmdSelect", this);
    connect(cmdSelect, &QPushButton::clicked, this, &frmSelectAddress::cmdSelect_Click);
    // These buttons must not become default when focused, which would make Enter press them
    // instead of OK.
    for (QPushButton *button : {cmdBrowse, cmdDB, cmdSelect})
        button->setAutoDefault(false);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectAddress::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectAddress::cmdCancel_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(optSelectMailingList[SelectAddressForm::CatalogList]);
    layout->addLayout(optionRow({lvwMailingList}));
    layout->addWidget(optSelectMailingList[SelectAddressForm::ListFile]);
    layout->addLayout(optionRow({txtFileLocation, cmdBrowse}));
    layout->addWidget(optSelectMailingList[SelectAddressForm::Database]);
    layout->addLayout(optionRow({txtDatabase, cmdDB}));
    layout->addWidget(optSelectMailingList[SelectAddressForm::Outlook]);
    layout->addLayout(optionRow({txtOutlook, cmdSelect}));
    layout->addWidget(lblStatus);
    layout->addLayout(buttons.layout);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmSelectAddress::~frmSelectAddress() = default;

// m_cancelled starts true and only a successful OK clears it, so every other way of closing yields
// nullopt.
std::optional<QString> frmSelectAddress::Choose(QWidget *owner,
                                                const QSharedPointer<clsCatalog> &catalog,
                                                bool fileOnly, qint16 action)
{
    frmSelectAddress picker(owner);
    picker.setCatalog(catalog);
    picker.setFileOnly(fileOnly);
    picker.setAction(action);
    picker.exec();
    if (picker.Cancelled())
        return std::nullopt;
    return picker.MailingListLocation();
}

void frmSelectAddress::showEvent(QShowEvent *event)
{
    // The opener sets Catalog and FileOnly before the window is shown.
    if (!m_loaded) {
        // Setting the flag first keeps Form_Load to one run, even if the dialog is hidden and
        // shown again.
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void frmSelectAddress::Form_Load()
{
    ScreenPointer::setHourglass();
    SetColumnWidths();
    LoadMailingLists();
    // The Outlook option is disabled before EnableSourceControls runs, so it cannot be chosen.
    if (m_fileOnly)
        optSelectMailingList[SelectAddressForm::Outlook]->setEnabled(false);
    EnableSourceControls();
    ScreenPointer::setDefault();
}

void frmSelectAddress::LoadMailingLists()
{
    lvwMailingList->clear();
    for (const SelectAddressForm::ListRow &list :
         SelectAddressForm::LoadMailingLists(m_catalog.get())) {
        auto *row = new QTreeWidgetItem(lvwMailingList, {list.name});
        RecordList::ShowLocation(row, LocationColumn, list.location);
    }
    // Selects the first row; with no lists topLevelItem(0) is null and no row is current.
    lvwMailingList->setCurrentItem(lvwMailingList->topLevelItem(0));
}

void frmSelectAddress::EnableSourceControls()
{
    const auto chosen = [this](SelectAddressForm::Option option) {
        return optSelectMailingList[option]->isChecked();
    };
    // The radio buttons share a parent, so they are mutually exclusive and exactly one group of
    // controls is enabled.
    lvwMailingList->setEnabled(chosen(SelectAddressForm::CatalogList));
    txtFileLocation->setEnabled(chosen(SelectAddressForm::ListFile));
    cmdBrowse->setEnabled(chosen(SelectAddressForm::ListFile));
    txtDatabase->setEnabled(chosen(SelectAddressForm::Database));
    cmdDB->setEnabled(chosen(SelectAddressForm::Database));
    txtOutlook->setEnabled(chosen(SelectAddressForm::Outlook));
    cmdSelect->setEnabled(chosen(SelectAddressForm::Outlook));
}

void frmSelectAddress::SetColumnWidths()
{
    const int width = lvwMailingList->viewport()->width();
    // The viewport width is split 2:3; for 500 pixels the name gets 500*2/5 = 200 and the location
    // 300.
    const int nameWidth = width * 2 / 5;
    lvwMailingList->setColumnWidth(0, nameWidth);
    lvwMailingList->setColumnWidth(LocationColumn, width - nameWidth);
}

void frmSelectAddress::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    SetColumnWidths();
}

void frmSelectAddress::SetDatabase(const QString &location)
{
    // The full text goes into the state, and the box shows only a masked copy; OK never reads
    // txtDatabase, so the masked text never flows back.
    m_form.state().database = location;
    txtDatabase->setText(modUtility::MaskPasswords(location));
}

void frmSelectAddress::lvwMailingList_MouseMove()
{
    // With no rows there is nothing to describe; otherwise the tooltip is the current row's
    // location only when that row is selected, and empty otherwise.
    if (lvwMailingList->topLevelItemCount() == 0)
        return;
    const QTreeWidgetItem *row = lvwMailingList->currentItem();
    lvwMailingList->setToolTip(row && row->isSelected() ? row->text(LocationColumn) : QString());
}

bool frmSelectAddress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvwMailingList->viewport() && event->type() == QEvent::MouseMove)
        lvwMailingList_MouseMove();
    // The filter only watches; every event still goes on to its target.
    return QDialog::eventFilter(watched, event);
}

void frmSelectAddress::cmdBrowse_Click()
{
    clsFileController files;
    txtFileLocation->setText(
        files.GetFileName(Action() == 0 ? 0 : 1, SelectAddressForm::FileFilter));
}

void frmSelectAddress::cmdDB_Click()
{
    CommandTrap::Run(QStringLiteral("frmselectAddress_cmdDB_Click error:  "), [this] {
        frmSelectDataBase picker(this);
        picker.exec();
        // Only a confirmed pick replaces the database text.
        if (!picker.Cancelled())
            SetDatabase(picker.DataBaseString());
    });
}

void frmSelectAddress::cmdSelect_Click()
{
    lblStatus->setText(SelectAddressForm::OutlookWait);
    // repaint() draws the wait text at once, before the picker blocks the event loop; the text is
    // cleared again whatever the picker did.
    lblStatus->repaint();
    CommandTrap::Run(QStringLiteral("frmSelectAddress_cmdSelect_Click error: "), [this] {
        frmSelectFromOutlook picker(this);
        picker.exec();
        if (!picker.Cancelled())
            txtOutlook->setText(picker.AddressList());
    });
    lblStatus->clear();
    lblStatus->repaint();
}

void frmSelectAddress::cmdOK_Click()
{
    CommandTrap::Run(QStringLiteral("txtOutlook_cmdOK_Click: "), [this] {
        SelectAddressState &state = m_form.state();
        for (int index = 0; index < SelectAddressForm::OptionCount; ++index) {
            // Copies the checked option's index into the state; the buttons are exclusive, so at
            // most one matches.
            if (optSelectMailingList[index]->isChecked())
                state.option = index;
        }
        const QTreeWidgetItem *row = lvwMailingList->currentItem();
        // The stored location from RecordList::StoredText is used, not the displayed text, and
        // only for a row that is current and selected.
        state.selectedLocation = row && row->isSelected()
                                     ? std::optional(RecordList::StoredText(row, LocationColumn))
                                     : std::nullopt;
        state.fileLocation = txtFileLocation->text();
        state.outlook = txtOutlook->text();

        const SelectAddressForm::Outcome outcome = m_form.cmdOK_Click();
        if (const auto *refusal = std::get_if<SelectAddressForm::Refusal>(&outcome)) {
            UserDialogs::message(this,
                                 refusal->icon == SelectAddressForm::Refusal::Warning
                                     ? QMessageBox::Warning
                                     : QMessageBox::Information,
                                 refusal->title, refusal->message);
            (state.option == SelectAddressForm::Database ? txtDatabase : txtFileLocation)
                ->setFocus();
            return;
        }
        const auto *location = std::get_if<QString>(&outcome);
        // An outcome that is neither a refusal nor a location leaves the dialog open with nothing
        // stored.
        if (!location)
            return;
        // Both members receive the same chosen location.
        m_mailingList = *location;
        m_mailingListLocation = *location;
        m_cancelled = false;
        accept();
    });
}

void frmSelectAddress::cmdCancel_Click()
{
    m_cancelled = true;
    // Cancel forgets any earlier location, unlike the close box.
    m_mailingListLocation.clear();
    QDialog::reject();
}

void frmSelectAddress::reject()
{
    // Escape goes through QDialog::reject, so it clears the location just as Cancel does.
    cmdCancel_Click();
}

void frmSelectAddress::closeEvent(QCloseEvent *event)
{
    // The close box hides the window and leaves the location as it was.
    m_cancelled = true;
    // done(Rejected) ends exec and hides the window; accepting the event lets the close proceed.
    done(QDialog::Rejected);
    event->accept();
}
