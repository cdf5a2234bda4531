/*
 * Builds the steps of the new-mailing-list wizard as twelve stacked pages and keeps them in step
 * with a MailingListWizardFlow, which holds all the wizard's state and logic. User input goes one
 * way, from widget signals into the flow's fields and slots; the flow answers through its changed,
 * progress and focus signals, and showState rewrites every widget from the flow. m_showing is true
 * while showState writes, so the signals this causes are not fed back into the flow. Page numbers
 * are 1-based in the build order, so page N is stack index N - 1. Hiding the window ends the modal
 * run, and Run then reports the flow's Cancelled state.
 */
#include "frmMailingListWizard.h"

#include "DialogParts.h"
#include "frmSelectDataBase.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The index is stored on each list and tree item so that a check or selection change can be mapped
// back to the matching entry in the flow's lists after the view has been rebuilt.
constexpr int RowRole = Qt::UserRole; // the row's index in the flow's list

// Object names matter here: the flow's focus signal finds a control by its name through findChild,
// so every control it may name has to be created through this helper.
template<typename Widget> Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Wrapped text of a page.
constexpr auto text = &DialogParts::wrappedLabel;

// A flat tree with one text column per heading. A tree is used rather than a list so it can show
// several columns and per-item check boxes.
QTreeWidget *grid(const QString &name, const QStringList &headings, QWidget *parent)
{
    auto *view = named(new QTreeWidget(parent), name);
    view->setHeaderLabels(headings);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    return view;
}

// Rebuilds the list from the flow's strings and then selects the flow's index. When this runs
// inside showState, the currentRowChanged it raises is ignored by the m_showing guard.
void fillList(QListWidget *list, const QStringList &entries, qint32 selected)
{
    list->clear();
    list->addItems(entries);
    list->setCurrentRow(selected);
}

// Each row becomes a user-checkable item carrying its index, so the itemChanged handler on the
// mail-item page can write the check state back to rows[i].
void fillCheckList(QListWidget *list, const QList<MailingListWizardFlow::CheckRow> &rows)
{
    list->clear();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *item = new QListWidgetItem(rows[i].text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(rows[i].checked ? Qt::Checked : Qt::Unchecked);
        item->setData(RowRole, qint32(i));
    }
}

} // namespace

frmMailingListWizard::frmMailingListWizard(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmMailingListWizard"));
    setWindowTitle(QStringLiteral("Create New Mailing List Wizard"));

    // Title band on the base colour, above the pages. Its label is set from PageTitle on each
    // showState.
    auto *band = new QFrame(this);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    lblTitle = named(new QLabel(band), QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(lblTitle);

    // Made before the flow because the flow's constructor takes it. buildFolderPage later moves it
    // onto the folder page.
    tvwOutLookFolder = named(new QTreeWidget(this), QStringLiteral("tvwOutLookFolder"));
    m_flow = new MailingListWizardFlow(this, tvwOutLookFolder, this);
    // The flow asks the window to pick a database through this callback, so it never opens that
    // dialog itself.
    m_flow->chooseDatabase = [this] {
        return frmSelectDataBase::Choose(this);
    };

    m_pages = named(new QStackedWidget(this), QStringLiteral("fraStep"));
    // Build order fixes the page numbers: option 1, import 2, sample 3, table 4, column 5, save 6,
    // folder 7, mail item 8, sheet 9, finish 10, XML node 11, XML tag 12. fillPage and
    // showProgress rely on these numbers.
    for (QWidget *page :
         {buildOptionPage(), buildImportPage(), buildSamplePage(), buildTablePage(),
          buildColumnPage(), buildSavePage(), buildFolderPage(), buildMailItemPage(),
          buildSheetPage(), buildFinishPage(), buildNodePage(), buildTagPage()}) {
        // fraStep.size() + 1 is taken before the append, so the first page is named fraStep_1.
        page->setObjectName(QStringLiteral("fraStep_%1").arg(fraStep.size() + 1));
        fraStep << page;
        m_pages->addWidget(page);
    }
    m_pages->setMinimumSize(480, 300);

    const QStringList captions = {QStringLiteral("Cancel"), QStringLiteral("< &Back"),
                                  QStringLiteral("&Next >"), QStringLiteral("&Finish")};
    auto *buttons = new QHBoxLayout;
    // cmdNav is filled from 1 to 4 to match its caption order: Cancel, Back, Next, Finish. The
    // stretch is added before Back, so Cancel sits on the left and the other three on the right.
    for (int i = 1; i <= 4; ++i) {
        cmdNav[i] =
            named(new QPushButton(captions[i - 1], this), QStringLiteral("cmdNav_%1").arg(i));
        if (i == 2)
            buttons->addStretch();
        buttons->addWidget(cmdNav[i]);
    }
    // Next is the default button, so Enter moves the wizard on; eventFilter hands the default to
    // Add while the new-column box has focus.
    cmdNav[3]->setDefault(true);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addWidget(m_pages, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized. The pages' minimum size sets
    // the least room each step gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdNav[1], &QPushButton::clicked, this, &frmMailingListWizard::reject);
    connect(cmdNav[2], &QPushButton::clicked, m_flow, &MailingListWizardFlow::BackStep);
    connect(cmdNav[3], &QPushButton::clicked, m_flow, &MailingListWizardFlow::NextStep);
    connect(cmdNav[4], &QPushButton::clicked, this, &frmMailingListWizard::cmdFinish_Click);
    connect(m_flow, &MailingListWizardFlow::changed, this, &frmMailingListWizard::showState);
    connect(m_flow, &MailingListWizardFlow::progress, this, &frmMailingListWizard::showProgress);
    // If no child has the name the flow passes, nothing gets the focus.
    connect(m_flow, &MailingListWizardFlow::focus, this, [this](const QString &control) {
        if (auto *widget = findChild<QWidget *>(control))
            widget->setFocus();
    });

    // Called last, after every page exists and every signal is connected, so a changed signal from
    // Load reaches showState with all its widgets in place.
    m_flow->Load();
}

frmMailingListWizard::~frmMailingListWizard() = default;

// Runs the wizard modally. Finish and Cancel both only hide the window, which ends exec without a
// useful result code, so the outcome is taken from Cancelled() instead.
bool frmMailingListWizard::Run(QWidget *owner, const clsCatalogPtr &catalog,
                               const clsMailingListPtr &list)
{
    frmMailingListWizard wizard(owner);
    wizard.setCatalog(catalog);
    wizard.setMailingList(list);
    wizard.exec();
    return wizard.Cancelled();
}

QWidget *frmMailingListWizard::buildOptionPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        text(QStringLiteral("Mailing List Wizard allows you to create a new mailing list "
                            "manually, or import a mailing list from your existing data source "
                            "file. You can even import your contact list from MS Access, MS "
                            "Excel and MS Outlook."),
             page));
    layout->addWidget(
        text(QStringLiteral("Please choose how you want to create your mailing list:"), page));
    optEdit = named(new QRadioButton(QStringLiteral("I don't have a mailing list yet, I want to "
                                                    "create a mailing list with List Editor"),
                                     page),
                    QStringLiteral("optEdit"));
    optImport = named(new QRadioButton(QStringLiteral("I already have a data source file, I want "
                                                      "to import my contact list from my existing "
                                                      "data source file."),
                                       page),
                      QStringLiteral("optImport"));
    optOpenList = named(new QRadioButton(QStringLiteral("I want to open an existing mailing list "
                                                        "directly"),
                                         page),
                        QStringLiteral("optOpenList"));
    const QList<std::pair<QRadioButton *, MailingListWizardFlow::Option>> options = {
        {optEdit, MailingListWizardFlow::Option::Edit},
        {optImport, MailingListWizardFlow::Option::Import},
        {optOpenList, MailingListWizardFlow::Option::OpenList}};
    for (const auto &[button, option] : options) {
        layout->addWidget(button);
        // The option is copied into the lambda so each button sets its own option. The guard skips
        // changes made while showState writes.
        connect(button, &QRadioButton::clicked, this, [this, option = option] {
            if (!m_showing)
                m_flow->setOption(option);
        });
    }
    layout->addStretch();
    return page;
}

QWidget *frmMailingListWizard::buildImportPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    cboImportFile = named(new QComboBox(page), QStringLiteral("cboImportFile"));
    cboImportFile->addItems(MailingListWizardFlow::ImportFileTypes());
    txtImportFileLocation = named(new QLineEdit(page), QStringLiteral("txtImportFileLocation"));
    cmdImport = DialogParts::button(QStringLiteral("&Browse ..."), "cmdImport", page);
    lblImportFileLocation =
        DialogParts::buddyLabel(QString(), txtImportFileLocation, page, "lblImportFileLocation");
    cboSeparetor = named(new QComboBox(page), QStringLiteral("cboSeparetor"));
    cboSeparetor->setEditable(true);
    cboSeparetor->addItems(MailingListWizardFlow::Separators());
    lblSepareter = DialogParts::buddyLabel(
        QStringLiteral("If your Import mailing list files contain multiple fields, please select "
                       "or enter a delimiter character from the list box below:"),
        cboSeparetor, page, "lblSepareter");
    lblSepareter->setWordWrap(true);
    prgXML = named(new QProgressBar(page), QStringLiteral("prgXML"));
    lblLoadXML = named(new QLabel(page), QStringLiteral("lblLoadXML"));

    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("&Import from:"), cboImportFile, page),
                      0, 0, 1, 2);
    layout->addWidget(cboImportFile, 1, 0);
    layout->addWidget(lblImportFileLocation, 2, 0, 1, 2);
    layout->addWidget(txtImportFileLocation, 3, 0);
    layout->addWidget(cmdImport, 3, 1);
    layout->addWidget(lblSepareter, 4, 0, 1, 2);
    layout->addWidget(cboSeparetor, 5, 0);
    layout->addWidget(lblLoadXML, 6, 0, 1, 2);
    layout->addWidget(prgXML, 7, 0, 1, 2);
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(0, 1);

    // activated fires only on a user choice, not on the setCurrentIndex in showState, so this
    // needs no m_showing guard.
    connect(cboImportFile, &QComboBox::activated, m_flow,
            &MailingListWizardFlow::cboImportFile_Click);
    connect(cmdImport, &QPushButton::clicked, m_flow, &MailingListWizardFlow::cmdImport_Click);
    // textEdited is not raised by setText, so the text showState writes is never copied back; only
    // typing reaches the flow.
    connect(txtImportFileLocation, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_flow->txtImportFileLocation = value; });
    // currentTextChanged does fire when showState calls setCurrentText, hence the guard.
    connect(cboSeparetor, &QComboBox::currentTextChanged, this, [this](const QString &value) {
        if (!m_showing)
            m_flow->cboSeparetor = value;
    });
    return page;
}

QWidget *frmMailingListWizard::buildSamplePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lvwImportTextSampleData = grid(QStringLiteral("lvwImportTextSampleData"), {}, page);
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("This is sample data of your import file. Please click the 'Next' button to "
                       "continue:"),
        lvwImportTextSampleData, page));
    layout->addWidget(lvwImportTextSampleData);
    return page;
}

QWidget *frmMailingListWizard::buildTablePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lstTable = named(new QListWidget(page), QStringLiteral("lstTable"));
    layout->addWidget(DialogParts::buddyLabel(
        QStringLiteral("Select which table you want to use to create your mailing list:"), lstTable,
        page));
    layout->addWidget(lstTable);
    // fillList rebuilds this list inside showState and raises currentRowChanged, including -1 when
    // cleared; the guard keeps that from overwriting tableIndex.
    connect(lstTable, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            m_flow->tableIndex = row;
    });
    return page;
}

QWidget *frmMailingListWizard::buildColumnPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    lvwColumns = grid(QStringLiteral("lvwColumns"), {QStringLiteral("Columns")}, page);
    cmdUp = DialogParts::button(QStringLiteral("Move &Up"), "cmdUp", page);
    cmdDown = DialogParts::button(QStringLiteral("Move &Down"), "cmdDown", page);
    txtColumn = named(new QLineEdit(page), QStringLiteral("txtColumn"));
    cmdAdd = DialogParts::button(QStringLiteral("&Add"), "cmdAdd", page);
    cmdAdd->setToolTip(QStringLiteral("Add URL to the list"));
    cmdAdd->setEnabled(false);

    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Please specify which column you want "
                                                             "to use for your mailing list:"),
                                              lvwColumns, page),
                      0, 0, 1, 2);
    layout->addWidget(lvwColumns, 1, 0, 3, 1);
    layout->addWidget(cmdUp, 1, 1);
    layout->addWidget(cmdDown, 2, 1);
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Add a new column - if it is not "
                                                             "found from above list:"),
                                              txtColumn, page),
                      4, 0, 1, 2);
    layout->addWidget(txtColumn, 5, 0);
    layout->addWidget(cmdAdd, 5, 1);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(0, 1);

    // showColumns sets check states on items it creates, which raises itemChanged; the guard and
    // the bounds check keep those and any stale index out of the flow's columns.
    connect(lvwColumns, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_showing)
            return;
        const int row = item->data(0, RowRole).toInt();
        if (row >= 0 && row < m_flow->columns.size())
            m_flow->columns[row].checked = item->checkState(0) == Qt::Checked;
    });
    // Clearing the tree passes a null current item, which is skipped.
    connect(lvwColumns, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_showing && item)
            m_flow->selectColumn(item->data(0, RowRole).toInt());
    });
    connect(cmdUp, &QPushButton::clicked, m_flow, &MailingListWizardFlow::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, m_flow, &MailingListWizardFlow::cmdDown_Click);
    connect(cmdAdd, &QPushButton::clicked, m_flow, &MailingListWizardFlow::AddColumn);
    // Add is enabled straight from the flow's flag after each keystroke, so the button follows the
    // typed name at once.
    connect(txtColumn, &QLineEdit::textEdited, this, [this](const QString &value) {
        m_flow->setNewColumnText(value);
        cmdAdd->setEnabled(m_flow->cmdAddEnabled);
    });
    // While the box has the focus, Add is the default button: Enter adds
    // the name instead of moving on.
    txtColumn->installEventFilter(this);
    return page;
}

QWidget *frmMailingListWizard::buildSavePage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    txtName = named(new QLineEdit(page), QStringLiteral("txtName"));
    txtDescription = named(new QLineEdit(page), QStringLiteral("txtDescription"));
    txtFileLocation = named(new QLineEdit(page), QStringLiteral("txtFileLocation"));
    lblFileLocation = DialogParts::buddyLabel(QString(), txtFileLocation, page, "lblFileLocation");
    lblFileLocation->setWordWrap(true);
    // A pair of radio buttons whose text and enabled state come from the flow; the index passed to
    // OptSave_Click tells which one was clicked.
    for (int i = 0; i < 2; ++i) {
        OptSave[i] = named(new QRadioButton(page), QStringLiteral("OptSave_%1").arg(i));
        connect(OptSave[i], &QRadioButton::clicked, this, [this, i] {
            if (!m_showing)
                m_flow->OptSave_Click(i);
        });
    }
    cmdBrowse = DialogParts::button(QStringLiteral("Browse..."), "cmdBrowse", page);

    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Please specify a name for your "
                                                             "mailing list:"),
                                              txtName, page),
                      0, 0, 1, 2);
    layout->addWidget(txtName, 1, 0, 1, 2);
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Description of your mailing list:"),
                                              txtDescription, page),
                      2, 0, 1, 2);
    layout->addWidget(txtDescription, 3, 0, 1, 2);
    layout->addWidget(lblFileLocation, 4, 0, 1, 2);
    layout->addWidget(OptSave[0], 5, 0, 1, 2);
    layout->addWidget(OptSave[1], 6, 0, 1, 2);
    layout->addWidget(txtFileLocation, 7, 0);
    layout->addWidget(cmdBrowse, 7, 1);
    layout->setRowStretch(8, 1);
    layout->setColumnStretch(0, 1);

    // The name, description and file location are written to the flow only on user edits, for the
    // same reason as the import location.
    connect(txtName, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_flow->txtName = value; });
    connect(txtDescription, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_flow->txtDescription = value; });
    connect(txtFileLocation, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_flow->txtFileLocation = value; });
    connect(cmdBrowse, &QPushButton::clicked, m_flow, &MailingListWizardFlow::cmdBrowse_Click);
    return page;
}

QWidget *frmMailingListWizard::buildFolderPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // Moves the tree made in the constructor onto this page, so the flow and the page share one
    // widget.
    tvwOutLookFolder->setParent(page);
    tvwOutLookFolder->setHeaderHidden(true);
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Please select which folder you want "
                                                             "to import the contact list from:"),
                                              tvwOutLookFolder, page));
    layout->addWidget(tvwOutLookFolder);
    return page;
}

QWidget *frmMailingListWizard::buildMailItemPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lvwOutLookMailItem = named(new QListWidget(page), QStringLiteral("lvwOutLookMailItem"));
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Please specify where you want you "
                                                             "email address(es) import from :"),
                                              lvwOutLookMailItem, page));
    layout->addWidget(lvwOutLookMailItem);
    // Same guarded write-back as the column page: rebuilding the list in fillCheckList raises
    // itemChanged for each check state it sets.
    connect(lvwOutLookMailItem, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int row = item->data(RowRole).toInt();
        if (!m_showing && row >= 0 && row < m_flow->mailItems.size())
            m_flow->mailItems[row].checked = item->checkState() == Qt::Checked;
    });
    return page;
}

QWidget *frmMailingListWizard::buildSheetPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lstWorksheet = named(new QListWidget(page), QStringLiteral("lstWorksheet"));
    layout->addWidget(DialogParts::buddyLabel(QStringLiteral("Select which Excel sheet you want to "
                                                             "use to create your mailing list:"),
                                              lstWorksheet, page));
    layout->addWidget(lstWorksheet);
    connect(lstWorksheet, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            m_flow->worksheetIndex = row;
    });
    return page;
}

QWidget *frmMailingListWizard::buildFinishPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(text(QStringLiteral("That's all the information the wizard needs to create "
                                          "your mailing list."),
                           page));
    layout->addWidget(text(QStringLiteral("Click the \"Finish\" button, the wizard will create or "
                                          "import Mailing List."),
                           page));
    // The wait text and the save progress bar stay hidden until Finish is pressed, and
    // cmdFinish_Click hides them again when FinishStep returns.
    lblWaiting = named(text(QStringLiteral("Please wait while retrieving data from your data "
                                           "source file ..."),
                            page),
                       QStringLiteral("lblWaiting"));
    lblWaiting->hide();
    prgSave = named(new QProgressBar(page), QStringLiteral("prgSave"));
    prgSave->hide();
    layout->addWidget(lblWaiting);
    layout->addWidget(prgSave);
    layout->addStretch();
    return page;
}

QWidget *frmMailingListWizard::buildNodePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    const QStringList headings = {QStringLiteral("Tag Name"), QStringLiteral("Type"),
                                  QStringLiteral("Sample Value")};
    fgXML = grid(QStringLiteral("fgXML"), headings, page);
    fgXML->setRootIsDecorated(true);
    QLabel *caption = DialogParts::buddyLabel(
        QStringLiteral("Please select a node that contains the data items you want to import from "
                       "the XML file and click the 'Next' button:"),
        fgXML, page);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(fgXML);
    // With no current item, xmlRow becomes -1.
    connect(fgXML, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_showing)
            m_flow->xmlRow = item ? item->data(0, RowRole).toInt() : -1;
    });
    return page;
}

QWidget *frmMailingListWizard::buildTagPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    const QStringList headings = {QStringLiteral("Tag Name"), QStringLiteral("Type"),
                                  QStringLiteral("Sample Value")};
    fgContactList = grid(QStringLiteral("fgContactList"), headings, page);
    fgContactList->setRootIsDecorated(true);
    QLabel *caption = DialogParts::buddyLabel(
        QStringLiteral("Please select which item(or field) you want to import from the XML "
                       "file(tick the check box on the right) and click the 'Next' button:"),
        fgContactList, page);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    layout->addWidget(fgContactList);
    // Only leaf rows are made checkable by showOutline, but the handler still checks the bounds
    // before writing contactOutline.
    connect(fgContactList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        const int row = item->data(0, RowRole).toInt();
        if (!m_showing && row >= 0 && row < m_flow->contactOutline.size())
            m_flow->contactOutline[row].checked = item->checkState(0) == Qt::Checked;
    });
    return page;
}

// Turns a flat row list with depth levels into a tree. parents is a stack of the last item at each
// depth; it is cut back to row.level before each row, so the row becomes a child of the last item
// one level up. For example, levels 0, 1, 2, 1 give A, A/B, A/B/C, and then A/D, because the stack
// [A, B, C] is trimmed to [A].
void frmMailingListWizard::showOutline(QTreeWidget *view, const QList<XmlListDocument::Row> &rows,
                                       bool checkable)
{
    // Repainting is turned off while the tree is rebuilt item by item, and turned back on after
    // the columns are sized.
    view->setUpdatesEnabled(false);
    view->clear();
    QList<QTreeWidgetItem *> parents; // the last item of each level
    const QBrush grey(QColor(240, 240, 240));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const XmlListDocument::Row &row = rows[i];
        while (parents.size() > row.level)
            parents.removeLast();
        auto *item =
            parents.isEmpty() ? new QTreeWidgetItem(view) : new QTreeWidgetItem(parents.last());
        item->setText(0, row.name);
        item->setData(0, RowRole, qint32(i));
        // Branch rows show only a name. Value rows show their type and sample on a grey
        // background, and get a check box only where checkable is set.
        if (row.kind != XmlListDocument::RowKind::Branch) {
            item->setText(1, row.typeText());
            item->setText(2, row.sample);
            item->setBackground(1, grey);
            item->setBackground(2, grey);
            if (checkable) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
            }
        }
        parents << item;
    }
    view->expandAll();
    view->resizeColumnToContents(0);
    view->setUpdatesEnabled(true);
}

// Loads a page's list from the flow. showState calls it only when the page number changes, so a
// page is refilled each time it is reached from another page, but not on a redraw of the same
// page. Pages not listed here either need no list or are filled elsewhere, such as the columns in
// showColumns.
void frmMailingListWizard::fillPage(qint32 page)
{
    switch (page) {
    case 3: {
        const TextListImport::Sample &sample = m_flow->sample;
        lvwImportTextSampleData->clear();
        // The column count follows the sample's header, so each sample row's strings fill the
        // columns from the left.
        lvwImportTextSampleData->setColumnCount(int(sample.columns.size()));
        lvwImportTextSampleData->setHeaderLabels(sample.columns);
        for (const QStringList &row : sample.rows)
            new QTreeWidgetItem(lvwImportTextSampleData, row);
        break;
    }
    case 4:
        fillList(lstTable, m_flow->tables, m_flow->tableIndex);
        break;
    case 8:
        fillCheckList(lvwOutLookMailItem, m_flow->mailItems);
        break;
    case 9:
        fillList(lstWorksheet, m_flow->worksheets, m_flow->worksheetIndex);
        break;
    case 11:
        showOutline(fgXML, m_flow->xmlOutline, false);
        break;
    case 12:
        showOutline(fgContactList, m_flow->contactOutline, true);
        break;
    default:
        break;
    }
}

// Rebuilt on every showState, since moving a column up or down reorders the flow's list. The
// flow's selected column is then made current again so the move buttons keep working on the same
// row.
void frmMailingListWizard::showColumns()
{
    lvwColumns->clear();
    const auto &rows = m_flow->columns;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto *item = new QTreeWidgetItem(lvwColumns, {rows[i].text});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, rows[i].checked ? Qt::Checked : Qt::Unchecked);
        item->setData(0, RowRole, qint32(i));
    }
    if (m_flow->selectedColumn >= 0 && m_flow->selectedColumn < rows.size())
        lvwColumns->setCurrentItem(lvwColumns->topLevelItem(m_flow->selectedColumn));
}

// Every widget is rewritten from the flow each time, whatever changed. m_showing stays true for
// the whole pass so the signals raised by these setters do not write back into the flow, and no
// path returns before it is reset.
void frmMailingListWizard::showState()
{
    m_showing = true;
    const MailingListWizardFlow &f = *m_flow;
    const qint32 page = f.CurrentPage();
    // Changing the page first fills it and then shows stack index page - 1, because page numbers
    // start at 1.
    if (page != m_shownPage) {
        fillPage(page);
        m_pages->setCurrentIndex(page - 1);
        m_shownPage = page;
    }
    setWindowTitle(f.Caption());
    lblTitle->setText(MailingListWizardFlow::PageTitle(page));
    cmdNav[2]->setEnabled(f.backEnabled);
    cmdNav[3]->setEnabled(f.nextEnabled);
    cmdNav[4]->setEnabled(f.finishEnabled);

    optEdit->setChecked(f.option == MailingListWizardFlow::Option::Edit);
    optImport->setChecked(f.option == MailingListWizardFlow::Option::Import);
    optOpenList->setChecked(f.option == MailingListWizardFlow::Option::OpenList);

    cboImportFile->setCurrentIndex(f.importKind);
    lblImportFileLocation->setText(f.lblImportFileLocation);
    txtImportFileLocation->setText(f.txtImportFileLocation);
    txtImportFileLocation->setVisible(f.importLocationVisible);
    cmdImport->setVisible(f.importLocationVisible);
    cboSeparetor->setEnabled(f.separatorEnabled);
    cboSeparetor->setCurrentText(f.cboSeparetor);
    lblSepareter->setEnabled(f.lblSepareterEnabled);
    lblLoadXML->setText(f.lblLoadXML);
    lblLoadXML->setVisible(f.loadingVisible);
    prgXML->setVisible(f.loadingVisible);

    showColumns();
    txtColumn->setText(f.txtColumn);
    txtColumn->setEnabled(f.txtColumnEnabled);
    cmdAdd->setEnabled(f.cmdAddEnabled);
    cmdUp->setEnabled(f.cmdUpEnabled);
    cmdDown->setEnabled(f.cmdDownEnabled);

    txtName->setText(f.txtName);
    txtDescription->setText(f.txtDescription);
    lblFileLocation->setText(f.lblFileLocation);
    for (int i = 0; i < 2; ++i) {
        OptSave[i]->setText(f.optSaveText[i]);
        OptSave[i]->setEnabled(f.optSaveEnabled[i]);
        // Exactly one of the pair is checked when optSave is 0 or 1, and neither when it is any
        // other value.
        OptSave[i]->setChecked(f.optSave == i);
    }
    txtFileLocation->setText(f.txtFileLocation);
    // The location box is made read-only rather than disabled, so its text can still be selected
    // and read.
    txtFileLocation->setReadOnly(f.fileLocationLocked);
    cmdBrowse->setEnabled(f.cmdBrowseEnabled);
    m_showing = false;
}

// Progress on page 10, the finish page, is save progress; at any other page it belongs to the XML
// load bar on the import page.
void frmMailingListWizard::showProgress(qint32 value, qint32 maximum)
{
    QProgressBar *bar = m_flow->CurrentPage() == 10 ? prgSave : prgXML;
    bar->setMaximum(maximum);
    bar->setValue(value);
}

// FinishStep runs while the wait text and bar are shown and hides them when it returns. On success
// the window is hidden, which ends the modal run; on failure the wizard stays open on the finish
// page.
void frmMailingListWizard::cmdFinish_Click()
{
    lblWaiting->show();
    prgSave->show();
    const bool saved = m_flow->FinishStep();
    lblWaiting->hide();
    prgSave->hide();
    if (saved)
        hide();
}

bool frmMailingListWizard::eventFilter(QObject *watched, QEvent *event)
{
    // While the new-column box has focus, Add is the default and Next is not, so Enter adds the
    // typed name; when focus leaves, Next becomes the default again. The event is always passed
    // on.
    if (watched == txtColumn
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool adding = event->type() == QEvent::FocusIn;
        cmdNav[3]->setDefault(!adding);
        cmdAdd->setDefault(adding);
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel and Escape come here. The flow records the cancel and the window is only hidden, which
// ends exec.
void frmMailingListWizard::reject()
{
    m_flow->CancelStep();
    hide();
}

void frmMailingListWizard::closeEvent(QCloseEvent *event)
{
    // The caller reads the members and unloads the window itself.
    m_flow->CancelStep();
    hide();
    // Ignoring the event stops QDialog's own close handling; the hide above is what ends the modal
    // run.
    event->ignore();
}
