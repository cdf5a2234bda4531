/*
 * Implements one account's receive window: a folder tree, a sortable message list and a message
 * pane held in two splitters, with a tool bar of mailbox commands and a two-panel status bar.
 * Form_Load checks the folders, opens the mailbox store, loads Inbox and then starts a
 * ReceiveSession through a short single-shot timer, either at once or after asking. The session is
 * given this window as its ReceiveView, so calls such as ProgressOpen, AddRow and SetStatusPanel
 * come back here, and progress goes to an frmMailBox made on demand. The folder tree and the
 * commands reach the list only through the callback bundles built in wireFolderTree and
 * wireCommands.
 */
#include "frmReceiveMail.h"

#include "AppPaths.h"
#include "LogFiles.h"
#include "MailFolderTree.h"
#include "MailListModel.h"
#include "MailListView.h"
#include "MailStore.h"
#include "MailboxCommands.h"
#include "MailboxLayout.h"
#include "MessageViewPane.h"
#include "ReceiveClient.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "RemoveListFiles.h"
#include "ScreenPointer.h"
#include "UserDialogs.h"
#include "WebBrowser.h"
#include "clsCatalog.h"
#include "frmMailBox.h"
#include "frmPassword.h"
#include "frmRuleTestReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Receive Mail");
// Prefix on the row keys the session passes in; AddRow cuts it off to get the store id, so
// "Key=abc" becomes "abc".
const QString kRowKey = QStringLiteral("Key=");
// The window's size and its panes as designed, in twips.
constexpr int kDesignedWidth = 9975;
constexpr int kDesignedHeight = 6840;
constexpr int kDesignedTreeWidth = 1815;
constexpr int kDesignedListWidth = 7260;
// The size handed to TrimLogFile for the POP protocol log, used only when no session is running.
constexpr qint64 kPopLogLimit = 60000;

// Every receive window, for the shut-down.
QList<QPointer<frmReceiveMail>> &windows()
{
    // Each window adds itself in the constructor and removes itself in the destructor;
    // UnloadMailBox walks this list at shut-down.
    static QList<QPointer<frmReceiveMail>> list;
    return list;
}

// ImageList1: the tool bar's pictures by their keys.
QIcon toolButtonIcon(const QString &key)
{
    static const QHash<QString, QString> themeNames{
        {QStringLiteral("GetMessage"), QStringLiteral("mail-send-receive")},
        {QStringLiteral("CheckHeader"), QStringLiteral("document-properties")},
        {QStringLiteral("Delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("Reply"), QStringLiteral("mail-reply-sender")},
        {QStringLiteral("ReplyAll"), QStringLiteral("mail-reply-all")},
        {QStringLiteral("Filter"), QStringLiteral("list-remove")},
        {QStringLiteral("AddAddress"), QStringLiteral("contact-new")},
        {QStringLiteral("Close"), QStringLiteral("window-close")},
    };
    // A key missing from the table gives an empty theme name and so an empty icon, which leaves
    // the button with only its caption.
    return QIcon::fromTheme(themeNames.value(key));
}

} // namespace

std::function<void(const QString &, bool)> &frmReceiveMail::mainStatus()
{
    // A hook the main window may set in order to show text in its own status bar. It stays empty
    // until set, and SetMainStatus does nothing while it is empty.
    static std::function<void(const QString &, bool)> hook;
    return hook;
}

frmReceiveMail::frmReceiveMail(ReceiveClient *client, QWidget *parent)
    : QMainWindow(parent)
    , m_oPop3(client ? client : new Pop3ReceiveClient)
{
    setObjectName(QStringLiteral("frmReceiveMail"));
    // Closing deletes the window, which runs the destructor: the folder tree is saved and the
    // window leaves windows().
    setAttribute(Qt::WA_DeleteOnClose);
    ReceiveView &view = *this;
    // The session must exist before buildWindow, because wireCommands passes *m_session to
    // MailboxCommands.
    m_session = std::make_unique<ReceiveSession>(*m_oPop3, view, m_host);
    connect(m_session.get(), &ReceiveSession::ReceiveMailDone, this,
            &frmReceiveMail::ReceiveMailDone);
    buildWindow();
    windows().append(this);
}

frmReceiveMail::~frmReceiveMail()
{
    m_folderTree->SaveMailFolder();
    // m_frmMailBox is a guarded pointer: it reads null once the progress window is gone, so it is
    // never deleted twice.
    if (m_frmMailBox)
        delete m_frmMailBox.data();
    // Null entries are windows already deleted. Clearing them together with this one keeps the
    // list down to live windows.
    windows().removeAll(nullptr);
    windows().removeAll(this);
}

frmMailBox *frmReceiveMail::ProgressWindow() const
{
    return m_frmMailBox;
}

void frmReceiveMail::buildWindow()
{
    tmrstart = new QTimer(this);
    tmrstart->setObjectName(QStringLiteral("tmrstart"));
    tmrstart->setSingleShot(true);
    // Form_Load starts this timer rather than the session, so the session begins 300 ms later from
    // the event loop, after Form_Load has returned.
    tmrstart->setInterval(300);
    connect(tmrstart, &QTimer::timeout, this, &frmReceiveMail::tmrstart_Timer);

    tlbReceivedMail = addToolBar(QStringLiteral("Mailbox"));
    tlbReceivedMail->setObjectName(QStringLiteral("tlbReceivedMail"));
    tlbReceivedMail->setMovable(false);

    trwMailFolder = new QTreeWidget;
    trwMailFolder->setObjectName(QStringLiteral("trwMailFolder"));
    trwMailFolder->setHeaderHidden(true);
    trwMailFolder->setAccessibleName(QStringLiteral("Mail folders"));

    m_list = new MailListModel(this);
    lvwMailList = new MailListView;
    lvwMailList->setObjectName(QStringLiteral("lvwMailList"));
    lvwMailList->setAccessibleName(QStringLiteral("Messages"));
    lvwMailList->setModel(m_list);
    // Header clicks go to lvwMailList_ColumnClick, which sorts the model and sets the indicator
    // itself.
    lvwMailList->horizontalHeader()->setSectionsClickable(true);
    lvwMailList->horizontalHeader()->setSortIndicatorShown(true);
    connect(lvwMailList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &frmReceiveMail::lvwMailList_ColumnClick);
    connect(m_list, &MailListModel::RowTicked, this, &frmReceiveMail::lvwMailList_ItemCheck);
    connect(lvwMailList, &MailListView::ItemClick, this, &frmReceiveMail::showRow);
    connect(lvwMailList, &MailListView::MousePressed, this, &frmReceiveMail::lvwMailList_MouseDown);
    buildPopupMenu();
    connect(lvwMailList, &MailListView::PopupRequested, mnuPopup,
            [this](const QPoint &at) { mnuPopup->popup(at); });

    webHTMLMsg = new QWidget;
    webHTMLMsg->setObjectName(QStringLiteral("webHTMLMsg"));
    webHTMLMsg->setAccessibleName(QStringLiteral("Message"));

    // The panes move when a bar is released, as the bars are dragged alone.
    m_messagePanes = new QSplitter(Qt::Vertical);
    m_messagePanes->setOpaqueResize(false);
    m_messagePanes->setChildrenCollapsible(false);
    m_messagePanes->addWidget(lvwMailList);
    m_messagePanes->addWidget(webHTMLMsg);
    // A QSplitter never shows handle(0), so handle(1) is the one bar between the two panes.
    m_messagePanes->handle(1)->setObjectName(QStringLiteral("picSpliter"));
    m_panes = new QSplitter(Qt::Horizontal);
    m_panes->setOpaqueResize(false);
    m_panes->setChildrenCollapsible(false);
    m_panes->addWidget(trwMailFolder);
    m_panes->addWidget(m_messagePanes);
    m_panes->setStretchFactor(1, 1);
    m_panes->handle(1)->setObjectName(QStringLiteral("picVerticalBar"));
    trwMailFolder->setMinimumWidth(pixels(MailboxLayout::MinimumTreeWidth));
    // The filter lets eventFilter darken a bar while it is pressed; autofill makes the background
    // role visible.
    for (QSplitterHandle *bar : {m_panes->handle(1), m_messagePanes->handle(1)}) {
        bar->setAutoFillBackground(true);
        paintBar(bar, false);
        bar->installEventFilter(this);
    }
    // Moving the vertical bar changes the list's width, so ResizeWidth refits the columns.
    connect(m_panes, &QSplitter::splitterMoved, this, &frmReceiveMail::ResizeWidth);
    // Moving the horizontal bar passes its new top to ArrangeControls, which clamps it through
    // MailboxLayout::BarTop.
    connect(m_messagePanes, &QSplitter::splitterMoved, this, [this] { ArrangeControls(barTop()); });
    setCentralWidget(m_panes);

    StatusBar1Panel1 = new QLabel;
    StatusBar1Panel1->setObjectName(QStringLiteral("StatusBar1Panel1"));
    StatusBar1Panel2 = new QLabel;
    StatusBar1Panel2->setObjectName(QStringLiteral("StatusBar1Panel2"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1Panel1, 1);
    statusBar()->addWidget(StatusBar1Panel2, 1);
    setTabOrder(trwMailFolder, lvwMailList);
    resize(pixels(kDesignedWidth), pixels(kDesignedHeight));
    // The tree gets its designed width and the message panes get the rest: 1815 and 8160 twips,
    // which is 121 and 544 pixels at 96 dpi.
    m_panes->setSizes({pixels(kDesignedTreeWidth), pixels(kDesignedWidth - kDesignedTreeWidth)});
    // These run last because they use the list, the menu, the splitters and the tool bar created
    // above.
    wireMessageView();
    wireFolderTree();
    wireCommands();
}

int frmReceiveMail::pixels(int twips) const
{
    // Twips become pixels through the vertical logical dpi, with 1440 twips to the inch: at 96
    // dpi, 9975 twips give 665 pixels. Integer division rounds down.
    return twips * logicalDpiY() / 1440;
}

int frmReceiveMail::twips(int pixels) const
{
    // The inverse conversion, also rounding down, so a round trip can lose a little: at 96 dpi one
    // pixel gives 15 twips.
    return pixels * 1440 / logicalDpiY();
}

void frmReceiveMail::paintBar(QWidget *bar, bool pressed)
{
    bar->setBackgroundRole(pressed ? QPalette::Dark : QPalette::Button);
}

bool frmReceiveMail::eventFilter(QObject *watched, QEvent *event)
{
    // Only splitter bars are watched, and every event is still passed to the base class's filter,
    // so dragging behaves as usual.
    auto *bar = qobject_cast<QSplitterHandle *>(watched);
    if (bar && event->type() == QEvent::MouseButtonPress) {
        paintBar(bar, true);
    } else if (bar && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton) {
        // Only the left button moves the bar, and the layout after it
        // gives the bar its colour back.
        paintBar(bar, false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmReceiveMail::ResizeWidth()
{
    // MailboxLayout supplies the column widths in twips for the list's current width; they are
    // converted back to pixels here.
    const QList<int> widths = MailboxLayout::ColumnWidths(twips(lvwMailList->width()));
    for (int column = 0; column < widths.size(); ++column)
        lvwMailList->setColumnWidth(column, pixels(widths.at(column)));
    // A drag of the vertical bar ends here, so the bar gets its normal colour back.
    paintBar(m_panes->handle(1), false);
}

int frmReceiveMail::barTop() const
{
    // The horizontal bar's top in this window's coordinates, expressed in twips.
    return twips(m_messagePanes->handle(1)->mapTo(this, QPoint()).y());
}

void frmReceiveMail::ArrangeControls(int top)
{
    // The drag ends here, also when the bar stays where it is.
    paintBar(m_messagePanes->handle(1), false);
    // BarTop limits the requested top by the window's height. The result, in pixels, is where the
    // bar should sit within this window.
    const int wanted = pixels(MailboxLayout::BarTop(top, twips(frameGeometry().height())));
    const int listTop = m_messagePanes->mapTo(this, QPoint()).y();
    QList<int> sizes = m_messagePanes->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // A bar above the list's top leaves the list as it is.
    if (wanted <= listTop || total <= 0)
        return;
    // Example: list top 60, wanted 300, panes total 400 gives sizes 240 and 160. A wanted 500
    // gives 400 and 0, because the list is capped at the total.
    sizes = {qMin(wanted - listTop, total), qMax(total - (wanted - listTop), 0)};
    m_messagePanes->setSizes(sizes);
}

void frmReceiveMail::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The width has changed, so the columns are refit before the bar is placed.
    ResizeWidth();
    // The bar goes back to the middle: where the user dragged it is not kept.
    ArrangeControls(MailboxLayout::ResizedBarTop(twips(frameGeometry().height())));
}

void frmReceiveMail::buildPopupMenu()
{
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    auto add = [this](const char *name, const QString &caption) {
        QAction *action = mnuPopup->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    mnuSelectOpenMail = add("mnuSelectOpenMail", QStringLiteral("Select All Opened Messages"));
    mnuSelectUnReadMsg = add("mnuSelectUnReadMsg", QStringLiteral("Select Un-Read Messages"));
    mnuSelectAllMsg = add("mnuSelectAllMsg", QStringLiteral("Select All Messages"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("mnuSepBar"));
    mnuDeSelectAll = add("mnuDeSelectAll", QStringLiteral("De-Select All"));
    mnuPopup->addSeparator()->setObjectName(QStringLiteral("mnuSepBar3"));
    mnuProperty = add("mnuProperty", QStringLiteral("Property"));
    // These tick rows in the model by status text, or tick all or none. Ticks belong to the model
    // and are separate from the view's selection.
    connect(mnuSelectOpenMail, &QAction::triggered, m_list,
            [this] { m_list->TickStatus(QStringLiteral("Read")); });
    connect(mnuSelectUnReadMsg, &QAction::triggered, m_list,
            [this] { m_list->TickStatus(QStringLiteral("Unread")); });
    connect(mnuSelectAllMsg, &QAction::triggered, m_list, [this] { m_list->TickAll(true); });
    connect(mnuDeSelectAll, &QAction::triggered, m_list, [this] { m_list->TickAll(false); });
}

QString frmReceiveMail::GetMailingListFile(const QString &sListName) const
{
    // Without a catalog, or without a list of that name, the path comes back empty.
    if (!Catalog())
        return QString();
    const clsMailingListPtr list = Catalog()->GetMailingListsByName(sListName);
    return list ? list->FileLocation : QString();
}

bool frmReceiveMail::Form_Load()
{
    // step records the last point reached, and fail appends it to the error log line.
    QString step = QStringLiteral("debug point 1");
    auto fail = [&](const QString &description) {
        ScreenPointer::setDefault();
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_Form_Load_Error: ") + description
                                  + QStringLiteral(". ") + step);
        // A scheduled run fails silently; only a run the user started shows the error box.
        if (!m_session->Schedule())
            UserDialogs::message(this, QMessageBox::Critical, kTitle, description);
        // The opener waits for the end of this request as for a session's.
        m_session->FinishWithoutSession();
        return false;
    };
    const clsAccountPtr account = Account();
    if (!account || !Catalog())
        return fail(QStringLiteral("The window has no account or catalog"));
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be created
    // fails here.
    if (!QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("Temp"))))
        return fail(QStringLiteral("The folder Temp cannot be created"));

    m_folderTree->AddRoot(account->Name);

    step = QStringLiteral("debug point 2");
    setWindowTitle(QStringLiteral("Receive Mail - ") + account->POPServer);

    step = QStringLiteral("debug point 3");
    clsPreference &preference = m_session->Preference();
    preference.GetSettings();
    m_sMailBoxPath = ReceivedTextFiles::MailBoxPath(account->Name);
    // The cache is purged only when both settings are non-zero.
    if (preference.SaveMail() != 0 && preference.DeleteMailCache() != 0)
        ReceivedTextFiles::PurgeMailCache(m_sMailBoxPath);

    step = QStringLiteral("debug point 5");
    m_session->setRemovedFile(RemoveListFiles::RemovedFilePath(*Catalog()));

    step = QStringLiteral("debug point 6");
    // A window not shown yet has laid nothing out: the list as designed.
    const int fifth =
        (lvwMailList->isVisible() ? lvwMailList->width() : pixels(kDesignedListWidth)) / 5;
    for (int column = 0; column < MailListModel::ColumnCount; ++column)
        lvwMailList->setColumnWidth(column, column == MailListModel::Subject ? fifth * 2 : fifth);
    step = QStringLiteral("debug point 7");
    // Status ascending is the starting sort, so the first header click turns it descending, even
    // on a different column.
    m_sortColumn = MailListModel::Status;
    m_sortOrder = Qt::AscendingOrder;
    lvwMailList->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);

    step = QStringLiteral("debug point 12");
    // A session of another window may be writing the protocol log now.
    if (!ReceiveSession::AnyRunning()) {
        modUtility::CloseLogFile(modUtility::LogFile::PopMail);
        modUtility::TrimLogFile(modUtility::LogFile::PopMail, kPopLogLimit);
    }
    step = QStringLiteral("debug point 13");
    if (!QDir().mkpath(AppPaths::inProgramFolder(QStringLiteral("MailBox"))))
        return fail(QStringLiteral("The folder MailBox cannot be created"));

    step = QStringLiteral("debug point 14");
    // A user's run always shows the window; a scheduled one shows it only when HideMailPopup is
    // zero.
    if (!m_session->Schedule() || preference.HideMailPopup() == 0)
        show();

    step = QStringLiteral("debug point 15");
    m_session->setMailBoxPath(m_sMailBoxPath);
    // The store opens the account's mailbox folder and is handed SummarizeMessage as a function.
    // The session, the commands and the list all share this one store.
    m_oMailStore = MailStore::ForFolder(m_sMailBoxPath, &ReceivedMailValues::SummarizeMessage);
    m_session->setMailStore(m_oMailStore);
    m_commands->setStore(m_oMailStore);
    // If the store did not open, the tree and list stay empty, but the session can still be
    // started below.
    if (m_oMailStore->IsOpen()) {
        m_folderTree->PopulateMailFolder(m_oMailStore, m_sMailBoxPath);
        loadMails(QStringLiteral("Inbox"));
    }
    step = QStringLiteral("debug point 16");
    // The argument means busy, so false enables every tool button and the list.
    EnableToolbar(false);

    step = QStringLiteral("debug point 17");
    // A scheduled run starts without asking. A user's run asks first only when ConfirmRetrieve is
    // non-zero, and a No leaves the window open without a session.
    if (m_session->Schedule()) {
        tmrstart->start();
    } else {
        step = QStringLiteral("debug point 18");
        if (preference.ConfirmRetrieve() == 0
            || UserDialogs::message(this, QMessageBox::Information, kTitle,
                                    QStringLiteral("Do you want to receive mail now?"),
                                    QMessageBox::Yes | QMessageBox::No)
                   == QMessageBox::Yes)
            tmrstart->start();
    }
    ScreenPointer::setDefault();
    return true;
}

void frmReceiveMail::tmrstart_Timer()
{
    tmrstart->stop();
    m_session->StartTask();
}

void frmReceiveMail::closeEvent(QCloseEvent *event)
{
    // A close by the user waits for the session; the shut-down does not.
    if (m_session->Busy() && event->spontaneous()) {
        event->ignore();
        return;
    }
    // The progress window is deleted along with this window.
    if (m_frmMailBox)
        delete m_frmMailBox.data();
    event->accept();
}

void frmReceiveMail::AskLogon(const QString &server, QString &user, QString &password)
{
    // exec blocks until the prompt closes. The user name and password are read back whichever way
    // the prompt was closed.
    frmPassword prompt(this);
    prompt.setServer(server);
    prompt.setUsername(user);
    prompt.exec();
    user = prompt.Username();
    password = prompt.Password();
}

void frmReceiveMail::ProgressOpen()
{
    // There is one progress window per receive window: it is made for the first session and reused
    // after that, and its Stop reaches the session.
    if (!m_frmMailBox) {
        m_frmMailBox = new frmMailBox(this);
        connect(m_frmMailBox, &frmMailBox::StopProcess, m_session.get(),
                &ReceiveSession::m_frmMailBox_StopProcess);
        if (const QScreen *screen = m_frmMailBox->screen()) {
            const QRect area = screen->availableGeometry();
            // The window is centred on its screen's available area once, when it is made; later
            // sessions leave it where the user put it.
            m_frmMailBox->move(area.center() - m_frmMailBox->rect().center());
        }
    }
    // BeginSession enables Stop again, even when the window was left open by an earlier session's
    // errors.
    m_frmMailBox->BeginSession();
    m_frmMailBox->show();
}

void frmReceiveMail::ProgressConnect(const QString &text)
{
    // Every progress call does nothing while no progress window exists.
    if (m_frmMailBox)
        m_frmMailBox->lblConnect->setText(text);
}

void frmReceiveMail::ProgressStatus(const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->lblStatus->setText(text);
}

void frmReceiveMail::ProgressTotal(qint32 total)
{
    if (m_frmMailBox)
        m_frmMailBox->setTotalMessage(total);
}

void frmReceiveMail::Progress(qint32 message)
{
    if (m_frmMailBox)
        m_frmMailBox->Progress(message);
}

void frmReceiveMail::ProgressError(qint32 code, const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->ErrorDisplay(code, text);
}

void frmReceiveMail::ProgressWarning(const QString &text)
{
    if (m_frmMailBox)
        m_frmMailBox->WarningDisplay(text);
}

void frmReceiveMail::ProgressClose()
{
    if (m_frmMailBox)
        m_frmMailBox->CloseForm();
}

void frmReceiveMail::SetStatusPanel(int panel, const QString &text)
{
    (panel == 1 ? StatusBar1Panel1 : StatusBar1Panel2)->setText(text);
}

void frmReceiveMail::SetMainStatus(const QString &text, bool picture)
{
    if (mainStatus())
        mainStatus()(text, picture);
}

bool frmReceiveMail::AddRow(const ReceivedRow &row)
{
    // The store id is the row key with its prefix removed.
    const MailStoreEntry entry{
        row.key.mid(kRowKey.size()), row.from, row.recipients, row.subject, row.date, row.icon};
    return m_list->AddRow(entry, row.status);
}

int frmReceiveMail::RowCount() const
{
    return m_list->rowCount();
}

void frmReceiveMail::ShowFirstRow()
{
    if (m_list->rowCount() == 0)
        return;
    // The first row becomes current and the only selected row, and is then shown as if it had been
    // clicked.
    lvwMailList->selectionModel()->setCurrentIndex(
        m_list->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showRow(0);
}

void frmReceiveMail::showRow(int row)
{
    const QString id = m_list->IdAt(row);
    // A row whose id is empty emits nothing, so the message pane stays as it was.
    if (!id.isEmpty())
        Q_EMIT MailClicked(id);
}

void frmReceiveMail::loadMails(const QString &folder)
{
    QString step = QStringLiteral("debug point 1");
    StatusBar1Panel1->setText(
        QStringLiteral("Please wait while loading emails from local folder ...."));
    // With no store, or a folder the store cannot read, the list and current folder stay
    // unchanged; only the log records it, and the status keeps the wait message.
    if (!m_oMailStore || m_oMailStore->CheckFolder(folder) != MailStore::Ok) {
        modUtility::WriteErrorLog(QStringLiteral("loadMails_Error: the folder ") + folder
                                  + QStringLiteral(" cannot be read from the mail store. ") + step);
        return;
    }
    step = QStringLiteral("debug point 2");
    setCurrentFolder(folder);
    step = QStringLiteral("debug point 4");
    m_messageView->Clear();
    // The first screen of rows now, the rest of the index read while the
    // window answers.
    const qsizetype total = m_list->Load(m_oMailStore, folder);
    // New rows follow the current sort column and order.
    m_list->sort(m_sortColumn, m_sortOrder);
    step = QStringLiteral("debug point 5");
    ShowFirstRow();
    // A negative total from Load is shown as 0.
    StatusBar1Panel1->setText(QStringLiteral("Total ")
                              + QString::number(std::max<qsizetype>(total, 0))
                              + QStringLiteral(" email(s)."));
}

QStringList frmReceiveMail::SelectedIds() const
{
    QModelIndexList rows = lvwMailList->selectionModel()->selectedRows();
    // Rows are sorted by number so the ids come out in list order, whatever order the selection
    // holds them in.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList ids;
    ids.reserve(rows.size());
    for (const QModelIndex &row : std::as_const(rows))
        ids << m_list->IdAt(row.row());
    return ids;
}

QStringList frmReceiveMail::CheckedIds() const
{
    return m_list->TickedIds();
}

void frmReceiveMail::lvwMailList_ColumnClick(int column)
{
    // The order flips on every click, whichever column was sorted before.
    m_sortColumn = column;
    m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    lvwMailList->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_list->sort(m_sortColumn, m_sortOrder);
}

void frmReceiveMail::lvwMailList_ItemCheck()
{
    // The commands on ticked rows, keyed by the action's data or name.
    static const QStringList keys = {QStringLiteral("Delete"), QStringLiteral("Reply"),
                                     QStringLiteral("ReplyAll"), QStringLiteral("AddEmailAddress")};
    // This only enables actions. A tick turns on the row commands whose key is in their data or
    // object name; nothing here turns them off again.
    const QList<QAction *> actions = tlbReceivedMail->actions();
    for (QAction *action : actions) {
        if (keys.contains(action->data().toString()) || keys.contains(action->objectName()))
            action->setEnabled(true);
    }
}

void frmReceiveMail::lvwMailList_MouseDown()
{
    // The tree's selected folder; the mailbox's root node is no folder.
    const QTreeWidgetItem *node = trwMailFolder->currentItem();
    // Pressing on the list makes the tree's current node the current folder, taking the node's
    // text as the folder name.
    if (node && node->data(0, Qt::UserRole).toString() != QStringLiteral("RootMailbox"))
        setCurrentFolder(node->text(0));
}

void frmReceiveMail::EnableToolbar(bool busy)
{
    // busy disables every tool button and the list; not busy enables them all.
    for (QAction *button : std::as_const(m_toolButtons))
        button->setEnabled(!busy);
    lvwMailList->setEnabled(!busy);
}

void frmReceiveMail::ShowRuleTestReport(const QString &report)
{
    frmRuleTestReport dialog(this);
    dialog.txtReport->setPlainText(report);
    // The report dialog is modal and is destroyed when this method returns.
    dialog.exec();
}

void frmReceiveMail::ShowRefusal(const QString &text)
{
    UserDialogs::message(this, QMessageBox::Information, kTitle, text);
}

void frmReceiveMail::RetrieveMessage(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                     const clsAccountPtr &account, qint16 nAction, bool ruleTest)
{
    Q_UNUSED(owner)
    if (!account)
        return;
    // The window has no parent and deletes itself on close. Form_Load shows it and, after the
    // confirm question or without one, starts the session.
    auto *window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setSchedule(false);
    window->setAction(nAction);
    window->setTestRule(ruleTest);
    window->Form_Load();
}

std::function<void()> frmReceiveMail::ScheduleReceiveMail(const QSharedPointer<clsCatalog> &catalog,
                                                          const clsAccountPtr &account,
                                                          std::function<void()> done)
{
    // A guarded pointer, so the returned closer does nothing once the window has already deleted
    // itself.
    QPointer<frmReceiveMail> window = new frmReceiveMail;
    window->setAccount(account);
    window->setCatalog(catalog);
    window->setSchedule(true);
    window->setAction(ReceiveSession::RetrieveNew);
    // done runs on each ReceiveMailDone. The connection is tied to the window, so it ends when the
    // window does.
    connect(window, &frmReceiveMail::ReceiveMailDone, window, [done] {
        if (done)
            done();
    });
    window->Form_Load();
    // The caller uses this to end the scheduled window early or after the run.
    return [window] {
        if (window)
            delete window.data();
    };
}

void frmReceiveMail::UnloadMailBox()
{
    // The loop works on a copy, because each destructor removes its window from windows() while
    // the loop is running.
    const QList<QPointer<frmReceiveMail>> open = windows();
    for (const QPointer<frmReceiveMail> &window : open) {
        if (window)
            delete window.data();
    }
}

void frmReceiveMail::wireFolderTree()
{
    // The tree reaches the list only through these callbacks: current folder, load a folder,
    // selected ids, remove ids, row count and clear the message pane. It is also given the list's
    // drag MIME type.
    m_folderTree = new MailFolderTree(
        trwMailFolder, QString::fromLatin1(MailListModel::DragMimeType),
        MailFolderTree::MailList{[this] { return CurrentFolder(); },
                                 [this](const QString &folder) { loadMails(folder); },
                                 [this] { return SelectedIds(); },
                                 [this](const QStringList &ids) { m_list->RemoveIds(ids); },
                                 [this] { return m_list->rowCount(); },
                                 [this] {
                                     m_messageView->Clear();
                                 }},
        this);
}

void frmReceiveMail::wireCommands()
{
    // The commands see the list through callbacks: all rows, the current id, remove ids, set a
    // row's outcome, clear or read the message pane, and close the window.
    m_commands = std::make_unique<MailboxCommands>(
        this, *m_session,
        MailboxCommands::MailList{
            [this] { return mailboxRows(); },
            [this] {
                const QModelIndex current = lvwMailList->currentIndex();
                return current.isValid() ? m_list->IdAt(current.row()) : QString();
            },
            [this](const QStringList &ids) { m_list->RemoveIds(ids); },
            [this](const QString &id, const QString &status) { m_list->SetOutcome(id, status); },
            [this] { m_messageView->Clear(); }, [this] { return m_messageView->Html(); },
            [this] {
                close();
            }});
    tlbReceivedMail->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const MailboxCommands::Button &button : MailboxCommands::Buttons()) {
        QAction *action = tlbReceivedMail->addAction(toolButtonIcon(button.image), button.caption);
        action->setObjectName(QStringLiteral("tlbReceivedMail_") + button.key);
        // The plain key in data is what lvwMailList_ItemCheck matches; the object name carries a
        // prefix, so it does not match.
        action->setData(button.key);
        action->setToolTip(button.tooltip);
        connect(action, &QAction::triggered, this,
                [this, key = button.key] { m_commands->tlbReceivedMail_ButtonClick(key); });
        m_toolButtons << action;
    }
}

QList<MailboxRow> frmReceiveMail::mailboxRows() const
{
    // FinishLoading first, so rows from the index that Load still had to read are in the model
    // before the rows are copied.
    m_list->FinishLoading();
    QList<MailboxRow> rows;
    rows.reserve(m_list->rowCount());
    for (int row = 0; row < m_list->rowCount(); ++row) {
        rows.append({m_list->IdAt(row), m_list->index(row, MailListModel::From).data().toString(),
                     m_list->index(row, MailListModel::Subject).data().toString(),
                     m_list->StatusAt(row), m_list->IsTicked(row)});
    }
    return rows;
}

void frmReceiveMail::wireMessageView()
{
    // The pane takes the place the layout keeps for the view; its browser
    // control is the window's webHTMLMsg.
    m_messageView = new MessageViewPane;
    m_messageView->setTempFolder(AppPaths::inProgramFolder(QStringLiteral("Temp")));
    // replaceWidget returns the placeholder, which is deleted; webHTMLMsg then points to the
    // pane's own browser control.
    delete m_messagePanes->replaceWidget(m_messagePanes->indexOf(webHTMLMsg), m_messageView);
    webHTMLMsg = m_messageView->webHTMLMsg;
    setTabOrder(lvwMailList, m_messageView->lswAttachments);
    // Clicks on rows and ShowFirstRow both reach the pane through MailClicked and
    // lvwMailList_ItemClick.
    connect(this, &frmReceiveMail::MailClicked, this, &frmReceiveMail::lvwMailList_ItemClick);
    connect(m_messageView, &MessageViewPane::MarkedRead, m_list,
            [this](const QString &id) { m_list->SetStatus(id, QStringLiteral("Read")); });
    connect(mnuProperty, &QAction::triggered, this, &frmReceiveMail::mnuProperty_Click);
    // A row reached with Shift held shows its captions only.
    connect(lvwMailList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && lvwMailList->ShiftKey())
                    showCaptions(current.row());
            });
}

void frmReceiveMail::showCaptions(int row)
{
    // Columns 0 and 2 of the row are passed as the captions.
    m_messageView->ShowCaptions(m_list->index(row, 0).data().toString(),
                                m_list->index(row, 2).data().toString());
}

void frmReceiveMail::lvwMailList_ItemClick(const QString &id)
{
    const int row = m_list->RowOf(id);
    // An id no longer in the list shows nothing.
    if (row < 0)
        return;
    showCaptions(row);
    // The pane gets the window's current store before each message it shows.
    m_messageView->setStore(m_oMailStore);
    m_messageView->ShowMessage(m_sCurrentFolder, id, m_list->StatusAt(row));
}

void frmReceiveMail::mnuProperty_Click()
{
    // The row the list calls selected: the current one, when it is.
    const QModelIndex current = lvwMailList->currentIndex();
    const bool selected =
        current.isValid() && lvwMailList->selectionModel()->isRowSelected(current.row());
    m_messageView->setStore(m_oMailStore);
    // With no selected current row, the pane gets an empty id.
    m_messageView->mnuProperty_Click(selected ? m_list->IdAt(current.row()) : QString());
}
