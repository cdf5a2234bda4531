/*
 * Builds in code a fixed-size dialog that deletes itself on close. Its six tabs gather the files
 * and settings for sorting, removing, merging, splitting, address retrieval and counting of
 * mailing lists. One window at a time is kept in s_utilityWindow and created on demand by load(),
 * and s_action picks the opening tab when the window is constructed. Browse buttons ask
 * clsFileController for names and fill the boxes and lists. Start checks the current tab with a
 * ListUtilityChecks function and passes a job to ListToolRunner, whose signals then drive the
 * status panels, progress bar, pointer, messages and split-output list until it finishes.
 */
#include "frmListUtility.h"

#include "AddressRetrieval.h"
#include "DialogParts.h"
#include "ListCopyTools.h"
#include "ListSort.h"
#include "ListToolRunner.h"
#include "RecipientFilters.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "clsFileController.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both filters are handed unchanged to GetFileNameX; kRetrieveFilter is used only for the retrieve
// input file.
const QString kListFilter = QStringLiteral("Text files (*.txt)|*.txt|All File(*.*)|*.*");
const QString kRetrieveFilter = QStringLiteral(
    "Text files (*.txt)|*.txt|Data files (*.dat)|*.dat|HTML files (*.htm;*.html)|*.htm;*.html|"
    "Outlook MailBox files (*.dbx)|*.dbx|All File(*.*)|*.*");

// Passed to GetFileNameX as the dialog type.
constexpr qint16 kOpen = 0;
constexpr qint16 kSave = 1;

// Shared by every call: the tab index to open on, read by Form_Load and SetButtonStatus only when
// a window is constructed.
qint32 s_action = 0;
// A QPointer becomes null when the self-deleting window is destroyed, so load() then builds a new
// one.
QPointer<frmListUtility> s_utilityWindow;

template<typename W> W *named(W *widget, const QString &name)
{
    // Object names matter: passes() finds the control to focus by the name a check reports.
    widget->setObjectName(name);
    return widget;
}

QString arrayName(const char *name, int index)
{
    // Example: ("cmdSort", 2) gives 'cmdSort_2'.
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// A labelled path box with its button on the right, from row on.
void addPathRow(QGridLayout *grid, int row, const QString &text, QLineEdit *box,
                QPushButton *button)
{
    // The label spans both columns at row, and the box and button take row + 1, so each call uses
    // two grid rows.
    grid->addWidget(DialogParts::buddyLabel(text, box, nullptr), row, 0, 1, 2);
    grid->addWidget(box, row + 1, 0);
    grid->addWidget(button, row + 1, 1);
}

// A labelled list with its buttons stacked on the right, from row on.
void addListRow(QGridLayout *grid, int row, const QString &text, QListWidget *list,
                const QList<QPushButton *> &buttons)
{
    grid->addWidget(DialogParts::buddyLabel(text, list, nullptr), row, 0, 1, 2);
    grid->addWidget(list, row + 1, 0);
    auto *column = new QVBoxLayout;
    for (QPushButton *button : buttons)
        column->addWidget(button);
    // The stretch keeps the buttons at the top beside a taller list.
    column->addStretch();
    grid->addLayout(column, row + 1, 1);
}

QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The minimum height keeps an empty list from collapsing in the fixed-size layout.
QListWidget *fileList(const QString &name)
{
    auto *list = named(new QListWidget, name);
    list->setMinimumHeight(90);
    return list;
}

} // namespace

frmListUtility *frmListUtility::instance()
{
    // Null while no window exists; unlike load(), this never creates one.
    return s_utilityWindow;
}

frmListUtility *frmListUtility::load()
{
    if (!s_utilityWindow)
        s_utilityWindow = new frmListUtility;
    return s_utilityWindow;
}

void frmListUtility::ShowTools(qint16 nAction)
{
    // The action is stored before load(), so a window constructed here opens on that tab; an
    // existing window keeps its current tab.
    setAction(nAction);
    frmListUtility *window = load();
    window->show();
    window->raise();
    window->activateWindow();
}

void frmListUtility::CheckMailingList(QWidget *owner, const QString &listFile)
{
    // Action 0 puts the file on the Sort tab's list and in its output box, creating the window if
    // needed.
    AddMailingList(listFile, 0);
    // Held in a QPointer because closing the dialog deletes it.
    QPointer<frmListUtility> window = load();
    // A dialog already shown modeless must be hidden to become modal.
    window->hide();
    // Passing the current flags keeps the dialog's title-bar hints through the change of parent.
    if (owner && window->parentWidget() != owner)
        window->setParent(owner, window->windowFlags());
    window->exec();
}

qint32 frmListUtility::Action()
{
    return s_action;
}

void frmListUtility::setAction(qint32 action)
{
    s_action = action;
}

void frmListUtility::AddMailingList(const QString &sMailingList, qint16 nAction)
{
    setAction(nAction);
    // Any other action is only stored for the next window.
    if (nAction != 0)
        return;
    frmListUtility *window = load();
    window->lstSortFiles->addItem(sMailingList);
    window->txtSortFile->setText(sMailingList);
}

// The runner is a child of the dialog, so it is destroyed with the window.
frmListUtility::frmListUtility(QWidget *parent)
    : QDialog(parent)
    , m_runner(new ListToolRunner(this))
{
    setObjectName(QStringLiteral("frmListUtility"));
    setWindowTitle(QStringLiteral("Mailing List Utility"));
    // Closing deletes the window, which clears s_utilityWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    SSTab1 = named(new QTabWidget, QStringLiteral("SSTab1"));
    // The tab order is the index cmdStart_Click switches on and s_action selects: 0 Sort, 1
    // Remove, 2 Merge, 3 Split, 4 Retrieve, 5 Count.
    SSTab1->addTab(makeSortTab(), QStringLiteral("Sort/De-Duplicate"));
    SSTab1->addTab(makeRemoveTab(), QStringLiteral("Remove"));
    SSTab1->addTab(makeMergeTab(), QStringLiteral("Merge"));
    SSTab1->addTab(makeSplitTab(), QStringLiteral("Split"));
    SSTab1->addTab(makeRetrieveTab(), QStringLiteral("Retrieve"));
    SSTab1->addTab(makeCountTab(), QStringLiteral("Count"));

    cmdStart = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("cmdStart"));
    cmdClose = named(new QPushButton(QStringLiteral("&Close")), QStringLiteral("cmdClose"));
    ProgressBar1 = named(new QProgressBar, QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    StatusBar1 = named(new QStatusBar, QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Two panels, StatusPanel_1 and StatusPanel_2, share the bar's width in the ratio 3 to 2.
    for (int i = 0; i < 2; ++i) {
        StatusPanel[size_t(i)] = named(new QLabel, arrayName("StatusPanel", i + 1));
        StatusBar1->addWidget(StatusPanel[size_t(i)], i == 0 ? 3 : 2);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    makeConnections();
    Form_Load();
}

frmListUtility::~frmListUtility() = default;

QWidget *frmListUtility::makeSortTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    lstSortFiles = fileList(QStringLiteral("lstSortFiles"));
    txtSortFile = named(new QLineEdit, QStringLiteral("txtSortFile"));
    const QStringList captions{QStringLiteral("&Browse"), QStringLiteral("&Add"),
                               QStringLiteral("&Remove")};
    // Index order matters: cmdSort_Click treats 0 as Browse for the output, 1 as Add and 2 as
    // Remove.
    for (int i = 0; i < 3; ++i)
        cmdSort[size_t(i)] = named(new QPushButton(captions[i]), arrayName("cmdSort", i));
    grid->addWidget(heading(QStringLiteral("Sort and de-duplicate mailing list files. You can "
                                           "sort multiple mailing lsit files at the same time:")),
                    0, 0, 1, 2);
    addListRow(grid, 1, QStringLiteral("Mailing List File(s) to be sorted and de-duplicated:"),
               lstSortFiles, {cmdSort[1], cmdSort[2]});
    addPathRow(grid, 3, QStringLiteral("Final output file:"), txtSortFile, cmdSort[0]);
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget *frmListUtility::makeRemoveTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    // Only boxes 0 (input) and 2 (output) are made, and cmdRemove_Click writes only to those two.
    for (int i : {0, 2})
        txtRemoveFile[size_t(i)] = named(new QLineEdit, arrayName("txtRemoveFile", i));
    const QStringList captions{QStringLiteral("&Browse"), QStringLiteral("&Browse"),
                               QStringLiteral("&Add"), QStringLiteral("&Remove")};
    // cmdRemove 0 and 1 browse for the input and output, 2 adds a remove list, and 3 takes the
    // selected one off.
    for (int i = 0; i < 4; ++i)
        cmdRemove[size_t(i)] = named(new QPushButton(captions[i]), arrayName("cmdRemove", i));
    lstRemove = fileList(QStringLiteral("lstRemove"));
    grid->addWidget(heading(QStringLiteral("Remove email addresses from Input Mailing List file "
                                           "against Remove Mailing List file:")),
                    0, 0, 1, 2);
    addPathRow(grid, 1, QStringLiteral("The Mailing List File that you wish to purge:"),
               txtRemoveFile[0], cmdRemove[0]);
    addListRow(grid, 3,
               QStringLiteral("Remove The Following Mailing List File(s) From The Above File:"),
               lstRemove, {cmdRemove[2], cmdRemove[3]});
    addPathRow(grid, 5, QStringLiteral("New Output Mailing List file:"), txtRemoveFile[2],
               cmdRemove[1]);
    return tab;
}

QWidget *frmListUtility::makeMergeTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    lstMergeFiles = fileList(QStringLiteral("lstMergeFiles"));
    txtMergeFile = named(new QLineEdit, QStringLiteral("txtMergeFile"));
    const QStringList captions{QStringLiteral("&Add"), QStringLiteral("&Remove"),
                               QStringLiteral("&Browse")};
    // cmdMerge_Click reads 0 as Add, 1 as Remove and 2 as Browse for the output.
    for (int i = 0; i < 3; ++i)
        cmdMerge[size_t(i)] = named(new QPushButton(captions[i]), arrayName("cmdMerge", i));
    grid->addWidget(heading(QStringLiteral("Merge multiple mailing lists to a single mailing "
                                           "list:")),
                    0, 0, 1, 2);
    addListRow(grid, 1, QStringLiteral("The mailing list file(s) to be merged:"), lstMergeFiles,
               {cmdMerge[0], cmdMerge[1]});
    addPathRow(grid, 3, QStringLiteral("The final output merge file:"), txtMergeFile, cmdMerge[2]);
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget *frmListUtility::makeSplitTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    txtSplitFile = named(new QLineEdit, QStringLiteral("txtSplitFile"));
    cmdSplit = named(new QPushButton(QStringLiteral("&Browse")), QStringLiteral("cmdSplit"));
    // Both texts are passed as they stand to StartSplit when Start is pressed.
    txtNumber = named(new QLineEdit(QStringLiteral("10000")), QStringLiteral("txtNumber"));
    txtFileName = named(new QLineEdit(QStringLiteral("Spliter")), QStringLiteral("txtFileName"));
    lstSplitFiles = fileList(QStringLiteral("lstSplitFiles"));
    // Entries are ordered by text, so 'spliter10.txt' is listed before 'spliter2.txt'.
    lstSplitFiles->setSortingEnabled(true);

    auto *setting = named(new QGroupBox(QStringLiteral("Setting")), QStringLiteral("fraSetting"));
    auto *settingGrid = new QGridLayout(setting);
    settingGrid->addWidget(
        DialogParts::buddyLabel(QStringLiteral("Number Per File:"), txtNumber, nullptr), 0, 0);
    settingGrid->addWidget(txtNumber, 0, 1);
    settingGrid->addWidget(
        DialogParts::buddyLabel(QStringLiteral("Base Split File Name:"), txtFileName, nullptr), 1,
        0);
    settingGrid->addWidget(txtFileName, 1, 1);
    auto *example = new QHBoxLayout;
    for (const char *text : {"Example: ", "spliter1.txt", "spliter2.txt", "spliter3.txt"})
        example->addWidget(new QLabel(QString::fromLatin1(text)));
    example->addStretch();
    settingGrid->addLayout(example, 2, 0, 1, 2);

    grid->addWidget(heading(QStringLiteral("Split a large mailing list file to several small "
                                           "mailing list files:")),
                    0, 0, 1, 2);
    addPathRow(grid, 1, QStringLiteral("The file to be split:"), txtSplitFile, cmdSplit);
    grid->addWidget(setting, 3, 0, 1, 2);
    grid->addWidget(DialogParts::buddyLabel(QStringLiteral("The final output split Files:"),
                                            lstSplitFiles, nullptr),
                    4, 0, 1, 2);
    grid->addWidget(lstSplitFiles, 5, 0, 1, 2);
    return tab;
}

QWidget *frmListUtility::makeRetrieveTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    txtRetrieveInputFile = named(new QLineEdit, QStringLiteral("txtRetrieveInputFile"));
    txtRetrieveOutputFile = named(new QLineEdit, QStringLiteral("txtRetrieveOutputFile"));
    for (int i = 0; i < 2; ++i)
        cmdRetrieve[size_t(i)] =
            named(new QPushButton(QStringLiteral("&Browse")), arrayName("cmdRetrieve", i));

    auto *fileType =
        named(new QGroupBox(QStringLiteral("File Type")), QStringLiteral("fraRetrieve1"));
    auto *typeGrid = new QGridLayout(fileType);
    const QStringList types{QStringLiteral("Email Folder File"), QStringLiteral("HTML File Format"),
                            QStringLiteral("Enclosed With in <...>"),
                            QStringLiteral("Separated By Comma")};
    for (int i = 0; i < 4; ++i) {
        optRetrieveType[size_t(i)] =
            named(new QRadioButton(types[i]), arrayName("optRetrieveType", i));
        typeGrid->addWidget(optRetrieveType[size_t(i)], i, 0);
    }
    // The first type starts checked, matching the field group starting enabled.
    optRetrieveType[0]->setChecked(true);

    fraRetrieve2 = named(new QGroupBox(QStringLiteral("Retrieve email address from")),
                         QStringLiteral("fraRetrieve2"));
    auto *fieldGrid = new QGridLayout(fraRetrieve2);
    const QStringList fields{QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("CC"),
                             QStringLiteral("Reply-To"), QStringLiteral("Specify Field")};
    for (int i = 0; i < 5; ++i) {
        chkRetrieveField[size_t(i)] =
            named(new QCheckBox(fields[i]), arrayName("chkRetrieveField", i));
        // The first four boxes fill two rows of two (From and To, then CC and Reply-To); Specify
        // Field goes in row 2 beside txtKeyString.
        fieldGrid->addWidget(chkRetrieveField[size_t(i)], i < 4 ? i / 2 : 2, i < 4 ? i % 2 : 0);
    }
    chkRetrieveField[0]->setChecked(true);
    txtKeyString = named(new QLineEdit, QStringLiteral("txtKeyString"));
    txtKeyString->setAccessibleName(QStringLiteral("Specify Field"));
    fieldGrid->addWidget(txtKeyString, 2, 1);
    chkEmailOnly = named(new QCheckBox(QStringLiteral("Save email address only without name")),
                         QStringLiteral("chkEmailOnly"));
    fieldGrid->addWidget(chkEmailOnly, 3, 0, 1, 2);
    // The field group sits beside the four type buttons, spanning their rows.
    typeGrid->addWidget(fraRetrieve2, 0, 1, 4, 1);

    grid->addWidget(heading(QStringLiteral("Retrieve email addresses from a file.")), 0, 0, 1, 2);
    addPathRow(grid, 1,
               QStringLiteral("The file that contains email addresses to be retrieved from:"),
               txtRetrieveInputFile, cmdRetrieve[0]);
    grid->addWidget(fileType, 3, 0, 1, 2);
    addPathRow(grid, 4, QStringLiteral("Output Mailing List File:"), txtRetrieveOutputFile,
               cmdRetrieve[1]);
    return tab;
}

QWidget *frmListUtility::makeCountTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    txtCountFile = named(new QLineEdit, QStringLiteral("txtCountFile"));
    cmdCount = named(new QPushButton(QStringLiteral("&Browse")), QStringLiteral("cmdCount"));
    grid->addWidget(heading(QStringLiteral("Count the number of email addresses in a mailing "
                                           "list file:")),
                    0, 0, 1, 2);
    addPathRow(grid, 1, QStringLiteral("Input file to be counted:"), txtCountFile, cmdCount);
    grid->setRowStretch(3, 1);
    return tab;
}

void frmListUtility::makeConnections()
{
    // Each lambda captures its index, so one handler serves every button of a kind.
    for (int i = 0; i < 3; ++i)
        connect(cmdSort[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdSort_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(cmdRemove[size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdRemove_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(cmdMerge[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdMerge_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(cmdRetrieve[size_t(i)], &QPushButton::clicked, this,
                [this, i] { cmdRetrieve_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(optRetrieveType[size_t(i)], &QRadioButton::clicked, this,
                [this, i] { optRetrieveType_Click(i); });
    for (int i = 0; i < 5; ++i)
        connect(chkRetrieveField[size_t(i)], &QCheckBox::clicked, this,
                [this, i] { chkRetrieveField_Click(i); });
    connect(cmdSplit, &QPushButton::clicked, this, &frmListUtility::cmdSplit_Click);
    connect(cmdCount, &QPushButton::clicked, this, &frmListUtility::cmdCount_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmListUtility::cmdStart_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmListUtility::cmdClose_Click);

    // List clicks and the output box enable their buttons.
    connect(lstSortFiles, &QListWidget::itemClicked, this, [this] {
        if (lstSortFiles->currentItem())
            cmdSort[2]->setEnabled(true);
    });
    connect(lstMergeFiles, &QListWidget::itemClicked, this, [this] {
        if (lstMergeFiles->currentItem())
            cmdMerge[1]->setEnabled(true);
    });
    connect(lstRemove, &QListWidget::itemClicked, this, [this] {
        // Unlike the other lists, any click here enables Remove whenever the list has entries.
        if (lstRemove->count() > 0)
            cmdRemove[3]->setEnabled(true);
    });
    // Any edit of the output box enables its Browse button.
    connect(txtSortFile, &QLineEdit::textChanged, this, [this] { cmdSort[0]->setEnabled(true); });

    connect(m_runner, &ListToolRunner::status, this, [this](int panel, const QString &text) {
        // A temporary message hides the panels, so clearing it shows them again. Panel 2 is the
        // second label and any other number is the first.
        StatusBar1->clearMessage();
        StatusPanel[size_t(panel == 2 ? 1 : 0)]->setText(text);
    });
    connect(m_runner, &ListToolRunner::simpleStatus, this,
            [this](const QString &text) { StatusBar1->showMessage(text); });
    connect(m_runner, &ListToolRunner::progressVisible, ProgressBar1, &QWidget::setVisible);
    connect(m_runner, &ListToolRunner::progressRange, this, [this](qint64 maximum) {
        // The bar counts in ints: long files are shown in kilobytes.
        m_progressScale = maximum > INT_MAX ? 1024 : 1;
        // Example: 3,000,000,000 exceeds INT_MAX, so the scale is 1024 and the range 0 to
        // 2,929,687. Each value is divided the same way and capped at the maximum.
        ProgressBar1->setRange(0, int(maximum / m_progressScale));
    });
    connect(m_runner, &ListToolRunner::progressValue, this, [this](qint64 value) {
        ProgressBar1->setValue(
            int(std::min<qint64>(value / m_progressScale, ProgressBar1->maximum())));
    });
    // The enum arrives as an int and is turned back into the enum in toolPointer.
    connect(m_runner, &ListToolRunner::pointer, this,
            [this](ListToolReport::Pointer pointer) { toolPointer(int(pointer)); });
    connect(m_runner, &ListToolRunner::message, this,
            [this](QMessageBox::Icon icon, const QString &title, const QString &text) {
                UserDialogs::message(this, icon, title, text);
            });
    // The split tool's output names are listed as the runner reports them.
    connect(m_runner, &ListToolRunner::clearOutputList, lstSplitFiles, &QListWidget::clear);
    connect(m_runner, &ListToolRunner::addOutputListEntry, lstSplitFiles,
            [this](const QString &text) { lstSplitFiles->addItem(text); });
    connect(m_runner, &ListToolRunner::finished, this, &frmListUtility::toolFinished);
}

void frmListUtility::Form_Load()
{
    // The first file dialog opens in the program's current folder; askFileName then remembers the
    // last one used.
    m_dialogFolder = QDir::currentPath();
    // s_action is clamped into 0..5, so an out-of-range action opens the first or the last tab.
    SSTab1->setCurrentIndex(std::clamp(s_action, 0, SSTab1->count() - 1));
    ProgressBar1->hide();
    // Made before any Browse button can be used.
    m_fileController = std::make_unique<clsFileController>();
    // A remove list already on disk is offered from the start.
    if (ListUtilityChecks::FileExists(RemoveList::FilePath()))
        lstRemove->addItem(RemoveList::FilePath());
    SetButtonStatus();
}

void frmListUtility::SetButtonStatus()
{
    // Only the opening tab's list-removal button starts disabled; on the other tabs it starts
    // enabled.
    if (s_action == 0)
        cmdSort[2]->setEnabled(false);
    else if (s_action == 1)
        cmdRemove[3]->setEnabled(false);
    else if (s_action == 2)
        cmdMerge[1]->setEnabled(false);
}

void frmListUtility::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred only on the first show, so a window hidden and shown again keeps where the user put
    // it.
    if (!m_centred) {
        m_centred = true;
        // rect() is in the window's own coordinates, so its centre is half the window's size, and
        // the window's centre lands on the centre of the available screen area.
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
}

QString frmListUtility::askFileName(qint16 myType, const QString &filter)
{
    // The process's current folder carries the last dialog folder into GetFileNameX and is read
    // back afterwards, so the next dialog starts wherever this call left the current folder.
    QDir::setCurrent(m_dialogFolder);
    // The filter index starts at 1, and the value that comes back is not used.
    qint16 filterIndex = 1;
    const QString chosen =
        m_fileController->GetFileNameX(comDialog1, myType, filter, {}, &filterIndex);
    m_dialogFolder = QDir::currentPath();
    return chosen;
}

void frmListUtility::cmdSort_Click(int index)
{
    if (index == 0) {
        // The answer is written as it comes back, an empty one included.
        txtSortFile->setText(askFileName(kSave, kListFilter));
    } else if (index == 1) {
        const QString file = askFileName(kOpen, kListFilter);
        if (!file.isEmpty())
            lstSortFiles->addItem(file);
        // After an Add, Remove is enabled whenever the list has entries, even if the dialog was
        // cancelled.
        if (lstSortFiles->count() > 0)
            cmdSort[2]->setEnabled(true);
    } else {
        // Deleting a QListWidgetItem takes it off its list; with no current item this deletes
        // nothing.
        delete lstSortFiles->currentItem();
        if (lstSortFiles->count() == 0)
            cmdSort[2]->setEnabled(false);
    }
}

void frmListUtility::cmdRemove_Click(int index)
{
    if (index == 0 || index == 1) {
        // Index 0 asks for the input with the open type, index 1 for the output with the save
        // type; they fill boxes 0 and 2.
        const QString file = askFileName(index == 0 ? kOpen : kSave, kListFilter);
        if (!file.isEmpty())
            txtRemoveFile[size_t(index == 0 ? 0 : 2)]->setText(file);
    } else if (index == 2) {
        const QString file = askFileName(kOpen, kListFilter);
        if (!file.isEmpty()) {
            lstRemove->addItem(file);
            cmdRemove[3]->setEnabled(true);
        }
    } else {
        delete lstRemove->currentItem();
        // Remove is disabled after every removal, even with entries left; a click on the list
        // enables it again.
        cmdRemove[3]->setEnabled(false);
    }
}

void frmListUtility::cmdMerge_Click(int index)
{
    if (index == 0) {
        const QString file = askFileName(kOpen, kListFilter);
        if (!file.isEmpty()) {
            lstMergeFiles->addItem(file);
            cmdMerge[1]->setEnabled(true);
        }
    } else if (index == 1) {
        delete lstMergeFiles->currentItem();
        if (lstMergeFiles->count() == 0)
            cmdMerge[1]->setEnabled(false);
    } else {
        txtMergeFile->setText(askFileName(kSave, kListFilter));
    }
}

void frmListUtility::cmdSplit_Click()
{
    txtSplitFile->setText(askFileName(kOpen, kListFilter));
}

void frmListUtility::cmdRetrieve_Click(int index)
{
    // Index 0 picks the input file with the retrieve filter and the open type; index 1 picks the
    // output list with the list filter and the save type.
    const QString file =
        askFileName(index == 0 ? kOpen : kSave, index == 0 ? kRetrieveFilter : kListFilter);
    if (!file.isEmpty())
        (index == 0 ? txtRetrieveInputFile : txtRetrieveOutputFile)->setText(file);
}

void frmListUtility::cmdCount_Click()
{
    txtCountFile->setText(askFileName(kOpen, kListFilter));
}

void frmListUtility::optRetrieveType_Click(int index)
{
    const bool mailFolder = index == 0;
    // Only the mail-folder type uses the From, To, CC, Reply-To and specified fields.
    fraRetrieve2->setEnabled(mailFolder);
    for (QCheckBox *box : chkRetrieveField)
        box->setEnabled(mailFolder);
    // Every type writes an output file, so its controls are enabled whichever type is picked.
    cmdRetrieve[1]->setEnabled(true);
    txtRetrieveOutputFile->setEnabled(true);
}

void frmListUtility::chkRetrieveField_Click(int index)
{
    // Clicking any field box other than Specify Field disables the key box.
    txtKeyString->setEnabled(index == 4);
}

RetrieveOptions frmListUtility::retrieveOptions() const
{
    RetrieveOptions options;
    options.inputFile = txtRetrieveInputFile->text();
    options.outputFile = txtRetrieveOutputFile->text();
    // The radio buttons share one parent and exclude each other, so at most one index is stored.
    for (int i = 0; i < 4; ++i) {
        if (optRetrieveType[size_t(i)]->isChecked())
            options.type = i;
    }
    // fields[i] follows the box order: From, To, CC, Reply-To, Specify Field.
    for (size_t i = 0; i < chkRetrieveField.size(); ++i)
        options.fields[i] = chkRetrieveField[i]->isChecked();
    options.keyString = txtKeyString->text();
    options.emailOnly = chkEmailOnly->isChecked();
    return options;
}

bool frmListUtility::passes(const ListUtilityChecks::Result &result)
{
    if (result.passed)
        return true;
    // A check without a title falls back to the program title.
    UserDialogs::message(this, result.icon,
                         result.title.isEmpty() ? ProgramInfo::Title : result.title, result.text);
    if (!result.focus.isEmpty()) {
        // The focus name is an object name set with named(), such as 'txtSplitFile'.
        if (auto *control = findChild<QWidget *>(result.focus))
            control->setFocus();
    }
    return false;
}

void frmListUtility::cmdStart_Click()
{
    // A second Start while a job runs is ignored.
    if (isRunning())
        return;
    using namespace ListUtilityChecks;
    ListToolRunner::Job job;
    switch (SSTab1->currentIndex()) {
    case 0:
        // Each job captures the texts by value at the moment of Start, so edits made while it runs
        // do not reach it.
        if (passes(IsValidSortFile(entries(lstSortFiles))))
            job = [files = entries(lstSortFiles),
                   output = txtSortFile->text()](ListToolReport &report) {
                ListSort(report).StartSort(files, output);
            };
        break;
    case 1:
        if (passes(isValidRemoveFile(txtRemoveFile[0]->text(), txtRemoveFile[2]->text())))
            job = [input = txtRemoveFile[0]->text(), removes = entries(lstRemove),
                   output = txtRemoveFile[2]->text()](ListToolReport &report) {
                ListCopyTools(report).StartRemove(input, removes, output);
            };
        break;
    case 2:
        if (passes(isValidMergeFile(entries(lstMergeFiles))))
            job = [files = entries(lstMergeFiles),
                   output = txtMergeFile->text()](ListToolReport &report) {
                ListCopyTools(report).StartMerge(files, output);
            };
        break;
    case 3:
        if (passes(IsValidSplitFile(txtSplitFile->text())))
            job = [input = txtSplitFile->text(), number = txtNumber->text(),
                   base = txtFileName->text()](ListToolReport &report) {
                ListCopyTools(report).StartSplit(input, number, base);
            };
        break;
    case 4:
        // retrieveOptions is read twice, once for the check and once for the job, both at the
        // moment of Start.
        if (passes(isValidRetrieveFile(retrieveOptions())))
            job = [options = retrieveOptions()](ListToolReport &report) {
                AddressRetrieval(report).StartRetrieve(options);
            };
        break;
    default:
        if (passes(isValidCountFile(txtCountFile->text())))
            job = [input = txtCountFile->text()](ListToolReport &report) {
                AddressRetrieval(report).StartCount(input);
            };
        break;
    }
    // A failed check leaves job empty, so nothing starts.
    if (job)
        m_runner->start(std::move(job));
}

bool frmListUtility::isRunning() const
{
    return m_runner->isRunning();
}

void frmListUtility::cmdClose_Click()
{
    // This goes through closeEvent, so a running job keeps the window open.
    close();
}

void frmListUtility::closeEvent(QCloseEvent *event)
{
    // A running tool is never cut off half-way: Close waits for its end.
    if (isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmListUtility::reject()
{
    // Escape during a job is ignored, as Close is.
    if (isRunning())
        return;
    QDialog::reject();
    // Escape unloads a modeless window as Close does (exec() unloads a
    // modal one itself).
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void frmListUtility::toolPointer(int pointer)
{
    const auto kind = ListToolReport::Pointer(pointer);
    // HourglassProgram sets the program-wide pointer. HourglassWindow sets only this window's
    // pointer and is recorded so toolFinished can undo it. Any other kind restores both.
    if (kind == ListToolReport::Pointer::HourglassProgram) {
        ScreenPointer::setHourglass();
    } else if (kind == ListToolReport::Pointer::HourglassWindow) {
        setCursor(Qt::WaitCursor);
        m_windowHourglass = true;
    } else {
        ScreenPointer::setDefault();
        unsetCursor();
        m_windowHourglass = false;
    }
}

void frmListUtility::toolFinished()
{
    // Whatever the tool did, the pointer is normal once it has ended.
    if (ScreenPointer::isHourglass())
        ScreenPointer::setDefault();
    // The window pointer is separate from the program-wide one, so it is reset here too if the
    // tool set it.
    if (m_windowHourglass)
        toolPointer(int(ListToolReport::Pointer::Normal));
}
