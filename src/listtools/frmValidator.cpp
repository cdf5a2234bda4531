/*
 * The single modeless validator window, whose constructor builds its actions, menus, toolbar, grid
 * and status bar and wires them to a ValidatorModel that holds the list and a ValidationRun that
 * probes its rows. A load goes from PopulationMailingList to loadSlice, which repeats through
 * zero-delay timers for large files, and ends in endLoad, which hands the finished list to both
 * the model and the run. Validate clears every status, settles the 1-based email column and starts
 * the run, whose signals then drive the progress bar, the hourglass and the two finish handlers
 * that allow sorting and saving again. While m_loading is non-null, Open, Validate, Add and
 * De-duplicate are refused. UpdateUI recomputes every enabled state from the row count and the run
 * state after each change.
 */
#include "frmValidator.h"

#include "AppPaths.h"
#include "ColumnShares.h"
#include "CommonDialog.h"
#include "DialogParts.h"
#include "HelpPages.h"
#include "ListToolReport.h"
#include "LogFiles.h"
#include "MxResolver.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "ValidatorModel.h"
#include "ValidatorRules.h"
#include "clsPreference.h"
#include "frmSelectAddress.h"
#include "frmSelectColumn.h"
#include "frmStatistic.h"
#include "smtp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <climits>
#include <limits>

namespace {

// Guarded pointer to the one window. The window deletes itself when closed, so this then reads
// null and the next ValidEamilAddress call builds a fresh window.
QPointer<frmValidator> g_instance;
// Read only by windows constructed after it is set. While it is empty, each constructor builds its
// own resolver and smtp probes.
ValidationRun::VerifierFactory g_verifierFactory;

const QString OpenTitle = QStringLiteral("Open Mailing List");
// Files longer than this load in slices, with progress.
constexpr qint64 kLargeFile = 5000;
// Rows read per timer tick during a sliced load. A small file is read in a single call with no row
// limit.
constexpr qsizetype kRowsPerSlice = 100;
// Pixel width of the first, number column, which ColumnShares keeps fixed while the list's columns
// share the rest.
constexpr int kNumberColumnWidth = 60;

// The five row pictures, in RowStatus order: not rated, under test, valid,
// invalid, unconfirmed.
std::array<QIcon, 5> rowPictures(const QStyle *style)
{
    // The not-rated picture is a transparent 16x16 pixmap, so unrated rows still carry an icon of
    // the same size as the status icons.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return {QIcon(blank), style->standardIcon(QStyle::SP_BrowserReload),
            style->standardIcon(QStyle::SP_DialogApplyButton),
            style->standardIcon(QStyle::SP_DialogCancelButton),
            style->standardIcon(QStyle::SP_MessageBoxQuestion)};
}

} // namespace

// The first call creates the window and centres it on the primary screen's free area. Later calls
// only pass the catalog on, and a null catalog is ignored by setCatalog. Every call then shows,
// raises and activates the window.
void frmValidator::ValidEamilAddress(const QSharedPointer<clsCatalog> &catalog)
{
    if (!g_instance) {
        g_instance = new frmValidator;
        g_instance->setCatalog(catalog);
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        g_instance->move(screen.center() - g_instance->rect().center());
    } else {
        g_instance->setCatalog(catalog);
    }
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
}

void frmValidator::UnloadValidator()
{
    // close() goes through closeEvent, so the exit question still appears and the user can refuse
    // it.
    if (g_instance)
        g_instance->close();
}

frmValidator *frmValidator::instance()
{
    // Null when no window has been made yet, or after the last one was closed and deleted itself.
    return g_instance;
}

void frmValidator::setVerifierFactory(ValidationRun::VerifierFactory factory)
{
    g_verifierFactory = std::move(factory);
}

// The order of these steps matters. The model must exist before the run, which is given the
// address of the model's list. The actions must exist before the menus, toolbar and connections
// use them. Form_Load comes last because it calls UpdateUI, which touches every action and widget.
frmValidator::frmValidator(QWidget *parent)
    : QMainWindow(parent)
{
    modUtility::WriteErrorLog(QStringLiteral("frmValidator_Initialize ..."));
    // Each accepted close destroys the window, which also clears g_instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Email Validator"));
    m_model = new ValidatorModel(this);
    m_model->setPictures(rowPictures(style()));

    // Copied here, so a later setVerifierFactory call leaves this window's probes unchanged.
    ValidationRun::VerifierFactory factory = g_verifierFactory;
    if (!factory) {
        // The window owns the resolver, and every probe gets it as a raw pointer captured by the
        // lambda, so the resolver has to outlive all the probes.
        m_resolver = std::make_unique<ResolvMxResolver>();
        factory = [resolver = m_resolver.get()](QObject *parent) {
            return new smtp(resolver, parent);
        };
    }
    // The run starts on the model's current list, and endLoad gives it the new list's address
    // after each load.
    m_run = new ValidationRun(&m_model->list(), factory, this);

    makeActions();
    makeMenus();
    makeToolBar();
    makeCentralWidget();
    makeConnections();
    resize(760, 520);
    Form_Load();
}

// m_run is a child of this window, but children are only deleted in ~QWidget, which runs after
// members such as m_resolver are already destroyed. Deleting m_run in this body reverses that
// order.
frmValidator::~frmValidator()
{
    // The probes go before the resolver they use.
    delete m_run;
}

QAction *frmValidator::action(const QString &caption, const char *name)
{
    // The window is the parent of every action, and the object name lets findChild locate each
    // one.
    auto *created = new QAction(caption, this);
    created->setObjectName(QLatin1String(name));
    return created;
}

// Toolbar actions get an icon, a tooltip and their key stored as data. The menu actions get only a
// caption and an object name.
void frmValidator::makeActions()
{
    const QStyle *s = style();
    const auto tool = [&](const QString &caption, const char *key, const QString &tip,
                          QStyle::StandardPixmap icon) {
        QAction *created = action(caption, key);
        created->setData(QLatin1String(key));
        created->setToolTip(tip);
        created->setIcon(s->standardIcon(icon));
        return created;
    };
    m_tlbOpen = tool(QStringLiteral("Open"), "Open", QStringLiteral("Open mailing list file"),
                     QStyle::SP_DialogOpenButton);
    m_tlbSave = tool(QStringLiteral("Save"), "Save",
                     QStringLiteral("Save new validated mailing list to a file"),
                     QStyle::SP_DialogSaveButton);
    m_tlbAddAddress = tool(QStringLiteral("Add address"), "AddAddress",
                           QStringLiteral("Add a new email address"), QStyle::SP_FileIcon);
    m_tlbValidate =
        tool(QStringLiteral("Validate"), "Validate",
             QStringLiteral("Validate email addresses in the list"), QStyle::SP_MediaPlay);
    m_tlbStop =
        tool(QStringLiteral("Stop"), "Stop",
             QStringLiteral("Stop connect to internet to valide emails"), QStyle::SP_MediaStop);
    m_tlbClose = tool(QStringLiteral("Close"), "Close", QStringLiteral("Close program"),
                      QStyle::SP_DialogCloseButton);
    m_saveValid = action(QStringLiteral("Valid Email"), "Valid");
    m_saveValid->setData(QStringLiteral("Valid"));
    m_saveInvalid = action(QStringLiteral("Invalid Email"), "Invalid");
    m_saveInvalid->setData(QStringLiteral("Invalid "));

    mnuFileOpen = action(QStringLiteral("&Open"), "mnuFileOpen");
    mnuFileSave = action(QStringLiteral("&Save"), "mnuFileSave");
    mnuFileSaveValidAs =
        action(QStringLiteral("Save Valid Mailing List As..."), "mnuFileSaveValidAs");
    mnuFileSaveFullAs =
        action(QStringLiteral("Save full mailing list with status as..."), "mnuFileSaveFullAs");
    mnuFileExit = action(QStringLiteral("&Exit"), "mnuFileExit");
    mnuActionValidate = action(QStringLiteral("&Validate"), "mnuActionValidate");
    mnuActionStop = action(QStringLiteral("&Stop"), "mnuActionStop");
    mnuPopupValid =
        action(QStringLiteral("Mark Un-Confirmed email addresses to Valid"), "mnuPopupValid");
    mnuPopupInvalid =
        action(QStringLiteral("Mark Un-Confirmed email addresses to Invalid"), "mnuPopupInvalid");
    mnuToolsDeduplicate = action(QStringLiteral("&De-duplicate"), "mnuToolsDeduplicate");
    mnuToolsFind = action(QStringLiteral("&Find"), "mnuToolsFind");
    mnuHelpContents = action(QStringLiteral("&Contents"), "mnuHelpContents");
}

// Menus are added to the bar in this order, which fixes their left-to-right order. The Set
// Un-Confirm submenu lives under Action and also serves as the grid's context menu.
void frmValidator::makeMenus()
{
    const auto menu = [this](const QString &title, const char *name) {
        QMenu *created = menuBar()->addMenu(title);
        created->setObjectName(QLatin1String(name));
        return created;
    };
    mnuFile = menu(QStringLiteral("&File"), "mnuFile");
    mnuFile->addActions({mnuFileOpen, mnuFileSave, mnuFileSaveValidAs, mnuFileSaveFullAs});
    mnuFile->addSeparator();
    mnuFile->addAction(mnuFileExit);

    mnuAction = menu(QStringLiteral("&Action"), "mnuAction");
    mnuAction->addActions({mnuActionValidate, mnuActionStop});
    mnuAction->addSeparator();
    mnuPopup = mnuAction->addMenu(QStringLiteral("Set Un-Confirm Emails"));
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    mnuPopup->addActions({mnuPopupValid, mnuPopupInvalid});

    mnuTools = menu(QStringLiteral("&Tools"), "mnuTools");
    mnuTools->addActions({mnuToolsDeduplicate, mnuToolsFind});
    mnuHelp = menu(QStringLiteral("&Help"), "mnuHelp");
    mnuHelp->addAction(mnuHelpContents);
}

// widgetForAction returns the Save button only after its action has been added, so addActions must
// come before the cast. MenuButtonPopup keeps a click on the button's main part triggering
// m_tlbSave, while the arrow opens the Valid/Invalid menu.
void frmValidator::makeToolBar()
{
    tlbMain = addToolBar(QStringLiteral("tlbMain"));
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    tlbMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbMain->addActions(
        {m_tlbOpen, m_tlbSave, m_tlbAddAddress, m_tlbValidate, m_tlbStop, m_tlbClose});
    auto *saveMenu = new QMenu(this);
    saveMenu->addActions({m_saveValid, m_saveInvalid});
    m_saveButton = qobject_cast<QToolButton *>(tlbMain->widgetForAction(m_tlbSave));
    m_saveButton->setMenu(saveMenu);
    m_saveButton->setPopupMode(QToolButton::MenuButtonPopup);
}

void frmValidator::makeCentralWidget()
{
    auto *central = new QWidget(this);
    txtMailingList = new QLineEdit(central);
    txtMailingList->setObjectName(QStringLiteral("txtMailingList"));
    txtMailingList->setReadOnly(true);
    cmdAddress = new QToolButton(central);
    cmdAddress->setObjectName(QStringLiteral("cmdAddress"));
    cmdAddress->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdAddress->setToolTip(QStringLiteral("Open mailing list file"));
    cmdAddress->setAccessibleName(QStringLiteral("Open mailing list file"));
    Label1 =
        DialogParts::buddyLabel(QStringLiteral("Mailing List:"), txtMailingList, central, "Label1");

    cboThreads = new QComboBox(central);
    cboThreads->setObjectName(QStringLiteral("cboThreads"));
    // Editable so any thread count can be typed in. NoInsert keeps typed values out of the item
    // list, and Validate reads only currentText.
    cboThreads->setEditable(true);
    cboThreads->setInsertPolicy(QComboBox::NoInsert);
    cboThreads->setMinimumContentsLength(4);
    Label2 = DialogParts::buddyLabel(QStringLiteral("Threads:"), cboThreads, central, "Label2");

    VSfgMailingList = new QTableView(central);
    VSfgMailingList->setObjectName(QStringLiteral("VSfgMailingList"));
    VSfgMailingList->setModel(m_model);
    // The view does not sort by itself. The header's sortIndicatorChanged signal is handled by
    // hand in makeConnections, so sorting can be refused during a run.
    VSfgMailingList->setSortingEnabled(false);
    VSfgMailingList->horizontalHeader()->setSectionsClickable(true);
    VSfgMailingList->horizontalHeader()->setSortIndicatorShown(true);
    VSfgMailingList->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels, so a 14-pixel font gives 20-pixel rows.
    VSfgMailingList->verticalHeader()->setDefaultSectionSize(VSfgMailingList->fontMetrics().height()
                                                             + 6);
    VSfgMailingList->setContextMenuPolicy(Qt::CustomContextMenu);
    VSfgMailingList->setAccessibleName(QStringLiteral("Mailing list"));
    // The number column is fixed at kNumberColumnWidth and every other column is at least 60
    // pixels wide. The shares themselves are set later by setColumnWidths, once the column count
    // is known.
    ColumnShares::Options columns;
    columns.fixedFirstColumn = kNumberColumnWidth;
    columns.least = 60;
    m_columnShares = new ColumnShares(VSfgMailingList, {}, columns);

    auto *layout = new QGridLayout(central);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(txtMailingList, 0, 1);
    layout->addWidget(cmdAddress, 0, 2);
    layout->addWidget(Label2, 0, 3);
    layout->addWidget(cboThreads, 0, 4);
    // The grid spans all five layout columns of row 1, and stretch on column 1 gives any spare
    // width to the path field.
    layout->addWidget(VSfgMailingList, 1, 0, 1, 5);
    layout->setColumnStretch(1, 1);
    setCentralWidget(central);

    QStatusBar *staStatus = statusBar();
    staStatus->setObjectName(QStringLiteral("staStatus"));
    m_statusPanel = new QLabel(staStatus);
    m_statusPanel->setObjectName(QStringLiteral("staStatusPanel1"));
    // Stretch 1 lets the text panel fill the bar, keeping the progress bar at its right edge.
    staStatus->addWidget(m_statusPanel, 1);
    prgProgress = new QProgressBar(staStatus);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setMaximumWidth(200);
    prgProgress->setTextVisible(false);
    prgProgress->setValue(0);
    staStatus->addPermanentWidget(prgProgress);

    setTabOrder(cmdAddress, cboThreads);
    setTabOrder(cboThreads, VSfgMailingList);
}

void frmValidator::makeConnections()
{
    // Menu entries connect through on and call their slot directly, without the focus move that
    // tool adds for toolbar clicks.
    const auto on = [this](QAction *act, auto slot) {
        connect(act, &QAction::triggered, this, slot);
    };
    // A click on a tool ends a cell edit first, so the edit is kept.
    const auto tool = [this](QAction *act, auto slot) {
        connect(act, &QAction::triggered, this, [this, slot] {
            if (VSfgMailingList->isAncestorOf(QApplication::focusWidget()))
                txtMailingList->setFocus();
            (this->*slot)();
        });
    };
    tool(m_tlbOpen, &frmValidator::cmdAddress_Click);
    // SaveEmailList ignores its argument, so the Save tool, both drop-down entries and File > Save
    // all run the same save.
    connect(m_tlbSave, &QAction::triggered, this, [this] { SaveEmailList(1); });
    connect(m_saveValid, &QAction::triggered, this, [this] { SaveEmailList(1); });
    connect(m_saveInvalid, &QAction::triggered, this, [this] { SaveEmailList(0); });
    tool(m_tlbAddAddress, &frmValidator::AddAddress);
    tool(m_tlbValidate, &frmValidator::Validate);
    tool(m_tlbStop, &frmValidator::StopValidate);
    connect(m_tlbClose, &QAction::triggered, this, &QWidget::close);

    on(mnuFileOpen, &frmValidator::cmdAddress_Click);
    connect(mnuFileSave, &QAction::triggered, this, [this] { SaveEmailList(1); });
    connect(mnuFileSaveValidAs, &QAction::triggered, this, [this] { SaveValidEamilListAs(false); });
    connect(mnuFileSaveFullAs, &QAction::triggered, this, [this] { SaveValidEamilListAs(true); });
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    on(mnuActionValidate, &frmValidator::Validate);
    on(mnuActionStop, &frmValidator::StopValidate);
    // Values 1 and 2 go to ValidatorRules::SetUnConfirmAddress for the Valid and Invalid menu
    // entries.
    connect(mnuPopupValid, &QAction::triggered, this, [this] { SetUnConfirmAddress(1); });
    connect(mnuPopupInvalid, &QAction::triggered, this, [this] { SetUnConfirmAddress(2); });
    on(mnuToolsDeduplicate, &frmValidator::cmdDeduplicate_Click);
    on(mnuToolsFind, &frmValidator::Find);
    on(mnuHelpContents, &frmValidator::Help);
    connect(cmdAddress, &QToolButton::clicked, this, &frmValidator::cmdAddress_Click);

    // The request position comes in viewport coordinates and is mapped to global coordinates for
    // the popup.
    connect(VSfgMailingList, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        mnuPopup->popup(VSfgMailingList->viewport()->mapToGlobal(at));
    });
    connect(VSfgMailingList->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) {
                // Sorting is refused while a run holds row numbers.
                if (!m_run->Validating())
                    m_model->sort(column, order);
            });
    // Any cell edit clears the fully-validated flag, so the next Validate starts without asking
    // about a re-run.
    connect(m_model, &ValidatorModel::cellEdited, this, [this] { m_bFullyValidated = false; });

    // Each probe result refreshes only its own row in the model.
    connect(m_run, &ValidationRun::rowChanged, m_model, &ValidatorModel::refreshRow);
    connect(m_run, &ValidationRun::handingOut, this, &frmValidator::run_handingOut);
    // The hourglass lasts while a probe takes its row, not for the whole run.
    connect(m_run, &ValidationRun::handedOut, this, &ScreenPointer::setDefault);
    connect(m_run, &ValidationRun::finishedNormally, this, &frmValidator::run_finishedNormally);
    connect(m_run, &ValidationRun::finishedCancelled, this, &frmValidator::run_finishedCancelled);
}

// Preferences are read once per window, and the FQDN setting goes straight to the run. The loop
// adds 5, 10, ..., 100 (20 items), and index 1 selects 10 threads.
void frmValidator::Form_Load()
{
    modUtility::WriteErrorLog(QStringLiteral("frmValidator_Load form ..."));
    clsPreference preference;
    preference.GetSettings();
    m_iUseFQDN = preference.UseFQDN();
    m_run->setUseFQDN(m_iUseFQDN);
    m_iEmailColumn = 0;
    m_bFullyValidated = false;
    for (int threads = 5; threads <= 100; threads += 5)
        cboThreads->addItem(QString::number(threads));
    cboThreads->setCurrentIndex(1);
    setColumnWidths();
    UpdateUI();
}

void frmValidator::setCatalog(const QSharedPointer<clsCatalog> &catalog)
{
    // A null catalog leaves the current one in place.
    if (catalog)
        m_catalog = catalog;
}

QString frmValidator::StatusText() const
{
    return m_statusPanel->text();
}

void frmValidator::setStatusText(const QString &text)
{
    m_statusPanel->setText(text);
}

void frmValidator::cmdAddress_Click()
{
    // Refused during a run or a load. If the address dialog is cancelled, the path and the list
    // stay as they were.
    if (m_run->Validating() || m_loading)
        return;
    if (const auto location = frmSelectAddress::Choose(this, m_catalog, true)) {
        txtMailingList->setText(*location);
        PopulationMailingList();
    }
}

// Save stays disabled from here until UpdateUI re-enables it. The path is checked first, then
// opened into a fresh list held in m_loading, which blocks the other commands until endLoad.
void frmValidator::PopulationMailingList()
{
    if (m_run->Validating() || m_loading)
        return;
    m_tlbSave->setEnabled(false);
    const QString path = txtMailingList->text();
    if (path.isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, OpenTitle,
                             QStringLiteral("Please select or enter a mailing list file."));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        UserDialogs::message(this, QMessageBox::Critical, OpenTitle,
                             QStringLiteral("File Not Found: ") + path);
        return;
    }
    // m_loading is set before open, so the Failed branch can still pass the partial list to
    // endLoad.
    m_loading = std::make_unique<ValidatorList>();
    switch (m_loader.open(path, *m_loading)) {
    case ValidatorListLoader::State::Failed:
        endLoad(m_loader.errorString());
        return;
    case ValidatorListLoader::State::Empty:
        // An empty file drops the new list and leaves the previously loaded list in the model.
        m_loading.reset();
        UserDialogs::message(
            this, QMessageBox::Critical, OpenTitle,
            QStringLiteral("No email addresses found in your mailing list file: ") + path
                + QStringLiteral(". Please check your mailing list and try again."));
        UpdateUI();
        return;
    default:
        break;
    }
    // A new list resets the email column to 0, meaning not chosen, so Validate asks for it again.
    m_iEmailColumn = 0;
    m_bFullyValidated = false;
    // A loader size of 12000 exceeds 5000, so reading is sliced into 100-row ticks with progress.
    // A size of 4000 is read in one direct loadSlice call.
    m_largeLoad = m_loader.size() > kLargeFile;
    if (m_largeLoad) {
        EnableControls(false);
        setStatusText(QStringLiteral("Please wait for loading file ......"));
        // Clamped to INT_MAX because QProgressBar takes an int.
        prgProgress->setMaximum(int(qMin<qint64>(m_loader.size(), INT_MAX)));
        // The first slice is posted rather than called, so the disabled controls and the wait text
        // get a chance to paint before reading starts.
        QTimer::singleShot(0, this, &frmValidator::loadSlice);
    } else {
        loadSlice();
    }
}

// Reads up to kRowsPerSlice rows, or every row for a small file. The Reading state updates
// progress and reschedules itself through a zero-delay timer, so events run between slices. Failed
// ends the load with the loader's error, and any other state ends it with none.
void frmValidator::loadSlice()
{
    const qsizetype rows = m_largeLoad ? kRowsPerSlice : std::numeric_limits<qsizetype>::max();
    switch (m_loader.readSlice(*m_loading, rows)) {
    case ValidatorListLoader::State::Reading:
        // The position is clamped to the bar's maximum so the bar never overruns.
        prgProgress->setValue(int(qMin<qint64>(m_loader.position(), prgProgress->maximum())));
        QTimer::singleShot(0, this, &frmValidator::loadSlice);
        return;
    case ValidatorListLoader::State::Failed:
        endLoad(m_loader.errorString());
        return;
    default:
        endLoad(QString());
        return;
    }
}

// Moving m_loading into the model leaves it null, which lifts the load block. The run is then
// pointed at the model's new list so later probes read it.
void frmValidator::endLoad(const QString &error)
{
    // The rows read so far stay, also after a failure.
    m_model->setList(std::move(m_loading));
    m_run->setList(&m_model->list());
    EnableControls(true);
    // Progress is reset before any error box appears, so a failed load does not leave the bar half
    // full behind the message.
    prgProgress->setValue(prgProgress->minimum());
    setColumnWidths();
    if (!error.isEmpty()) {
        UserDialogs::message(this, QMessageBox::Critical, QStringLiteral("Load Mailing List"),
                             QStringLiteral("Load mailing list file error: \r\n") + error);
        modUtility::WriteErrorLog(QStringLiteral("PopulationMailingList_Error: ") + error
                                  + QStringLiteral("\r\nFile: ") + txtMailingList->text());
    }
    ShowAddressCount();
    UpdateUI();
    Q_EMIT listLoaded();
}

// The Yes/No answer becomes overrideList for ValidatorListFiles::SaveSplit, which splits the list
// by rating based on the path in txtMailingList. Row r sets progress to r + 1, so 3 rows give a
// maximum of 4, which a successful save fills before showing the summary.
void frmValidator::SaveEmailList(int /*flag*/)
{
    const ValidatorList &list = m_model->list();
    const bool overrideList =
        UserDialogs::message(
            this, QMessageBox::Information, QStringLiteral("Save"),
            QStringLiteral("Do you want to override the existing mailing list file?"),
            QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
    prgProgress->setMaximum(int(list.rowCount() + 1));
    setStatusText(QStringLiteral("Please wait while saving mailing list file..."));
    ValidatorListFiles::SplitResult result;
    QString error;
    const bool saved = ValidatorListFiles::SaveSplit(
        list, txtMailingList->text(), overrideList, result, &error,
        [this](qsizetype row) { prgProgress->setValue(int(row + 1)); });
    if (!saved) {
        const QString text = QStringLiteral("SaveEmailList_Error: ") + error;
        UserDialogs::message(this, QMessageBox::Critical, QStringLiteral("Save Mailing List"),
                             text);
        modUtility::WriteErrorLog(text);
    } else {
        prgProgress->setValue(prgProgress->maximum());
        UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                             ValidatorListFiles::SplitSummary(result));
    }
    prgProgress->setValue(0);
    setStatusText(QString());
}

// withStatus is true for the full-list-with-status menu entry and false for the valid-list entry.
// An empty target means the file dialog was cancelled, and nothing is written.
void frmValidator::SaveValidEamilListAs(bool withStatus)
{
    FileDialogs::Request request;
    request.mode = FileDialogs::Mode::Save;
    request.title = QStringLiteral("Save Valid Eamil List As:");
    request.folder = AppPaths::programFolder();
    request.filter = QStringLiteral("Text Files(*.txt)|*.txt|All Files(*.*)|*.*");
    request.defaultExtension = QStringLiteral("txt");
    request.askBeforeReplacing = true;
    const QString target = FileDialogs::ask(this, request);
    if (target.isEmpty())
        return;
    prgProgress->setMaximum(int(m_model->list().rowCount() + 1));
    setStatusText(QStringLiteral("Please wait while saving mailing list file..."));
    QString error;
    if (!ValidatorListFiles::SaveAs(
            m_model->list(), target, withStatus, &error,
            [this](qsizetype row) { prgProgress->setValue(int(row + 1)); })) {
        UserDialogs::message(this, QMessageBox::Critical,
                             QStringLiteral("Save Valid Eamil List As"),
                             QStringLiteral("SaveValidEamilListAs: ") + error);
        modUtility::WriteErrorLog(QStringLiteral("SaveValidEamilListAs_Error: ") + error);
    }
    prgProgress->setValue(0);
    setStatusText(QString());
}

void frmValidator::Validate()
{
    // Refused while a load is running. A zero from ThreadCount (an empty or unusable entry) is
    // replaced by 10 in the combo text before the run reads it.
    if (m_loading)
        return;
    if (ValidatorRules::ThreadCount(cboThreads->currentText()) == 0)
        cboThreads->setEditText(QStringLiteral("10"));
    ValidatorList &list = m_model->list();
    if (list.rowCount() == 0)
        return;
    // On a fully validated list, only an explicit Yes re-runs the validation, and No is the
    // default button.
    if (m_bFullyValidated
        && UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                                QStringLiteral("This mailing list has been fully validated. Do you "
                                               "want to run the validation again from begining?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Statuses are cleared before the column check, so a cancelled column choice still leaves
    // every row unrated.
    ResetValidateFlag();
    // The maximum is rowCount + 2, so the nextRow + 1 values set by run_handingOut stay below it.
    // For example, 10 rows give a maximum of 12, and only the normal finish fills the bar.
    prgProgress->setMaximum(int(list.rowCount() + 2));
    prgProgress->setValue(1);
    // Email columns are 1-based, so 0 means none chosen yet, and values above FieldCount are out
    // of range for this list.
    if (m_iEmailColumn < 1 || m_iEmailColumn > list.FieldCount())
        GetValidateEmailColumn();
    // Checked a second time because GetValidateEmailColumn may find no column or be cancelled.
    if (m_iEmailColumn < 1 || m_iEmailColumn > list.FieldCount()) {
        modUtility::WriteErrorLog(QStringLiteral("frmValidator_TestSMTPServer m_iEmailColumn=")
                                  + QString::number(m_iEmailColumn));
        prgProgress->setValue(0);
        return;
    }
    m_bFullyValidated = false;
    // Sorting stays off until a finish handler turns it back on, because the run addresses rows by
    // their number.
    m_model->setSortingAllowed(false);
    m_run->start(m_iEmailColumn, ValidatorRules::ThreadCount(cboThreads->currentText()));
    UpdateUI();
}

// A single candidate is taken without asking, none shows a message, and several let the user pick
// by header name. Candidates are 1-based, hence column - 1 for the header lookup.
bool frmValidator::GetValidateEmailColumn()
{
    const ValidatorList &list = m_model->list();
    const QList<qsizetype> candidates = ValidatorRules::EmailColumnCandidates(list);
    if (candidates.size() == 1) {
        m_iEmailColumn = candidates.first();
        return true;
    }
    if (candidates.isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, windowTitle(),
                             QStringLiteral("Email Address validator can not find any column which "
                                            "contain email address.\r\nPlease make sure your open "
                                            "the corrent mailing list and try again."));
        return false;
    }
    QList<QPair<QString, qsizetype>> columns;
    for (const qsizetype column : candidates)
        columns.append({list.headers().at(column - 1), column});
    const std::optional<qsizetype> chosen = frmSelectColumn::Choose(this, columns);
    if (!chosen)
        return false;
    m_iEmailColumn = *chosen;
    return true;
}

void frmValidator::ResetValidateFlag()
{
    setStatusText(QStringLiteral("Please wait while reset the mailing list ..."));
    // Clears every row's status, then repaints all rows in one refresh.
    m_model->list().resetStatus();
    m_model->refreshAll();
    prgProgress->setValue(0);
    setStatusText(QString());
}

// Runs as the run hands a row to a probe, and the handedOut connection removes the hourglass
// again. The guard keeps progress below the maximum, so only the normal finish sets the bar full.
void frmValidator::run_handingOut(qsizetype nextRow)
{
    ScreenPointer::setHourglass();
    setStatusText(QStringLiteral("Please wait while validating ...."));
    if (prgProgress->maximum() > nextRow + 1)
        prgProgress->setValue(int(nextRow + 1));
}

void frmValidator::run_finishedNormally()
{
    ScreenPointer::setDefault();
    prgProgress->setValue(prgProgress->maximum());
    m_bFullyValidated = true;
    setStatusText(QStringLiteral("Finished"));
    // The dialog is created once and reused. Its finished handler restores sorting and Save only
    // when the user closes it, so the list stays unsortable while the totals are on screen.
    if (!m_statistic) {
        m_statistic = new frmStatistic(this);
        m_statistic->setObjectName(QStringLiteral("frmStatistic"));
        m_statistic->setWindowModality(Qt::WindowModal);
        connect(m_statistic, &QDialog::finished, this, [this] {
            prgProgress->setValue(0);
            m_model->setSortingAllowed(true);
            UpdateUI();
            m_tlbSave->setEnabled(true);
        });
    }
    // The run's counts are narrowed to qint32 for the dialog's setters.
    m_statistic->setValidAddress(qint32(m_run->ValidCount()));
    m_statistic->setInValidAddress(qint32(m_run->InvalidCount()));
    m_statistic->setUnConfirm(qint32(m_run->UnConfirmCount()));
    // Shown without a nested event loop: the run has ended, and the rest of
    // the finish follows when the user closes it.
    m_statistic->open();
}

// A cancelled run shows no totals and restores sorting and Save at once.
void frmValidator::run_finishedCancelled()
{
    ScreenPointer::setDefault();
    prgProgress->setValue(0);
    setStatusText(QStringLiteral("Cancel"));
    m_model->setSortingAllowed(true);
    UpdateUI();
    m_tlbSave->setEnabled(true);
}

// Only asks the run to stop, and the cancelled finish handler does the rest. Stop is disabled at
// once so it cannot be pressed twice, and UpdateUI then sees Stopping and enables Save, Validate
// and Close.
void frmValidator::StopValidate()
{
    if (!m_run->Validating())
        return;
    m_tlbStop->setEnabled(false);
    setStatusText(QStringLiteral("Cancel by user"));
    prgProgress->setValue(0);
    m_run->StopValidate();
    UpdateUI();
}

void frmValidator::cmdDeduplicate_Click()
{
    if (m_run->Validating() || m_loading)
        return;
    if (UserDialogs::message(this, QMessageBox::Question, windowTitle(),
                             QStringLiteral("Are you sure you want to remove all the duplicate "
                                            "email address rows? "),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // A result of 0 means no email column was found, and the list is left untouched.
    const qsizetype column = ValidatorRules::FindEmailColumn(m_model->list());
    if (column == 0)
        return;
    m_model->changeRows(
        [column](ValidatorList &list) { ValidatorRules::RemoveDuplicates(list, column); });
}

void frmValidator::Find()
{
    const std::optional<QString> word =
        UserDialogs::inputText(this, QStringLiteral("Search For"),
                               QStringLiteral("Please enter the word you want to search:"));
    if (word && !word->isEmpty())
        SearchForAddress(*word);
}

void frmValidator::SearchForAddress(const QString &sKeyword)
{
    // kNotFound shows a message. kHeaderRow means the header matched, so the selection is cleared
    // and focus moves to the header. Any other value is a model row, which is selected and
    // scrolled to the top.
    const qsizetype row = ValidatorRules::SearchForAddress(m_model->list(), sKeyword);
    if (row == ValidatorRules::kNotFound) {
        UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                             QStringLiteral("Not Found!"));
        return;
    }
    if (row == ValidatorRules::kHeaderRow) {
        VSfgMailingList->clearSelection();
        VSfgMailingList->scrollToTop();
        VSfgMailingList->horizontalHeader()->setFocus();
        return;
    }
    VSfgMailingList->selectRow(int(row));
    VSfgMailingList->scrollTo(m_model->index(int(row), 0), QAbstractItemView::PositionAtTop);
}

void frmValidator::SetUnConfirmAddress(int index)
{
    // Rewrites statuses in the list directly, then repaints every row, since any number of them
    // may have changed.
    ValidatorRules::SetUnConfirmAddress(m_model->list(), index);
    m_model->refreshAll();
}

void frmValidator::AddAddress()
{
    if (m_loading)
        return;
    // Appends a blank row and opens an editor on column 1, the first list column after the number
    // column.
    m_model->appendRow();
    const QModelIndex cell = m_model->index(m_model->rowCount() - 1, 1);
    VSfgMailingList->setCurrentIndex(cell);
    VSfgMailingList->edit(cell);
    UpdateUI();
}

void frmValidator::Help()
{
    const QString path = HelpPages::PagePath(QStringLiteral("emailval.html"));
    // If the page exists it opens with the desktop's default handler; otherwise only the expected
    // path is reported.
    if (QFileInfo(path).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    UserDialogs::message(
        this, QMessageBox::Information, QStringLiteral("Help"),
        QStringLiteral("Help file '") + path
            + QStringLiteral("' is missing or could not be found. Please "
                             "re-install the full installation file and try again."));
}

void frmValidator::UpdateUI()
{
    // Save and Validate are allowed when rows exist and no run is active, or while a run is
    // stopping. Stop is allowed only during a run that is not yet stopping, and Close whenever no
    // run is active or it is stopping. For example, a running, non-stopping run leaves only Stop,
    // Find (if there are rows) and the popup entries enabled.
    const bool list = m_model->rowCount() > 0;
    const bool validating = m_run->Validating();
    const bool stopping = m_run->Stopping() && validating;
    const bool save = (list && !validating) || stopping;
    // Open, De-duplicate and sorting stay refused until the run has ended:
    // its probes hold row numbers.
    m_tlbOpen->setEnabled(!validating);
    mnuFileOpen->setEnabled(!validating);
    m_tlbSave->setEnabled(save);
    m_tlbValidate->setEnabled(save);
    m_tlbStop->setEnabled(validating && !stopping);
    m_tlbClose->setEnabled(stopping || !validating);
    mnuActionValidate->setEnabled(save);
    mnuActionStop->setEnabled(validating && !stopping);
    mnuFileSave->setEnabled(save);
    mnuFileSaveValidAs->setEnabled(save);
    mnuFileSaveFullAs->setEnabled(save);
    mnuToolsDeduplicate->setEnabled(list && !validating);
    mnuToolsFind->setEnabled(list);
    cmdAddress->setEnabled(!validating);
    VSfgMailingList->horizontalHeader()->setSortIndicatorShown(!validating);
    // Progress is reset only when idle, so refreshes during a run keep the bar's position.
    if (!validating)
        prgProgress->setValue(prgProgress->minimum());
}

void frmValidator::EnableControls(bool enabled)
{
    // During a sliced load this disables the whole menu bar, toolbar and central widget, while the
    // status bar stays live to show progress.
    menuBar()->setEnabled(enabled);
    tlbMain->setEnabled(enabled);
    centralWidget()->setEnabled(enabled);
}

void frmValidator::ShowAddressCount()
{
    setStatusText(QString::number(m_model->rowCount()) + QStringLiteral(" addresses"));
}

void frmValidator::setColumnWidths()
{
    // The number column keeps its width; the list's columns share the rest.
    m_columnShares->setShares(ColumnShares::Equal(m_model->columnCount() - 1));
}

void frmValidator::closeEvent(QCloseEvent *event)
{
    // Every close asks first, including the Close tool, File > Exit and UnloadValidator. On Yes,
    // an active run is told to stop before the window closes and deletes itself.
    if (UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                             QStringLiteral("Are you sure you want to exit?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    if (m_run->Validating())
        m_run->StopValidate();
    ScreenPointer::setDefault();
    event->accept();
}
