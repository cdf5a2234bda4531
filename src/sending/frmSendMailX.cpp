/*
 * Builds the send window and keeps it showing the state of the SendJobQueue it owns. One static
 * QPointer holds the current window: Queue creates it on demand and adds a campaign, and Start
 * gives it the catalog and shows it. After that the queue's signals drive the window: StateChanged
 * repaints every control from the queue's state, UnloadRequested hides the window, and Released
 * deletes it. A close by the user asks the queue first, while an unload from code never asks. The
 * error pane is copied in pieces, tracked by how many characters it already shows.
 */
#include "frmSendMailX.h"

#include "ColumnShares.h"
#include "ImageLists.h"
#include "MainWindowLayout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

// The QPointer turns null when the window is deleted after Released, so instance() and loaded()
// then see no window.
QPointer<frmSendMailX> frmSendMailX::s_instance;

namespace {

constexpr int WidthTwips = 6810;
constexpr int HeightTwips = 6780;
constexpr int PictureSize = 32;

} // namespace

frmSendMailX *frmSendMailX::instance()
{
    // A window that is unloading finishes its job and goes by itself; new
    // campaigns get a new window.
    if (!s_instance || s_instance->m_queue->IsUnloaded())
        s_instance = new frmSendMailX();
    return s_instance;
}

// Returns the pointer as it stands, even for a window whose queue is already unloading; unlike
// instance() it never creates a window.
frmSendMailX *frmSendMailX::loaded()
{
    return s_instance;
}

// Goes through instance(), so the first campaign creates and loads the window.
void frmSendMailX::Queue(const clsMailPtr &oMail)
{
    instance()->AddToCollection(oMail);
}

// Does nothing when no window exists, so Queue must come first; with hidden true the window is
// given the catalog but stays unseen.
void frmSendMailX::Start(const clsCatalogPtr &catalog, bool hidden)
{
    if (!s_instance)
        return;
    s_instance->setCatalog(catalog);
    if (!hidden)
        s_instance->show();
}

// Form_Unload returns at once when the queue has already unloaded, so calling this again does
// nothing.
void frmSendMailX::UnloadSendWindow()
{
    if (s_instance)
        s_instance->Form_Unload();
}

QIcon frmSendMailX::ImageList1(const QString &key)
{
    return ImageLists::SendImage(key);
}

// The controls must exist before setFixedSize and showState. The connections come before Form_Load
// so that any StateChanged it emits reaches showState, and the closing showState paints the state
// even if none was emitted.
frmSendMailX::frmSendMailX()
    : m_queue(new SendJobQueue(this))
{
    setObjectName(QStringLiteral("frmSendMailX"));
    setWindowTitle(QStringLiteral("Vevivade - Send message"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    createControls();
    setFixedSize(MainWindowLayout::TwipsToPixels(WidthTwips),
                 MainWindowLayout::TwipsToPixels(HeightTwips));
    // Centres the window on its screen's available area; without a screen it keeps its default
    // position.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    connect(m_queue, &SendJobQueue::StateChanged, this, &frmSendMailX::showState);
    connect(m_queue, &SendJobQueue::UnloadRequested, this, &frmSendMailX::Form_Unload);
    connect(m_queue, &SendJobQueue::Released, this, &QObject::deleteLater);
    connect(cmdStop, &QPushButton::clicked, m_queue, &SendJobQueue::cmdStop_Click);
    m_queue->Form_Load();
    showState();
}

frmSendMailX::~frmSendMailX() = default;

void frmSendMailX::createControls()
{
    // Each label is parented to the dialog, so Qt deletes it with the window.
    const auto label = [this](const char *name, const QString &text = {}) {
        auto *made = new QLabel(text, this);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    imgAnimation = label("imgAnimation");
    imgAnimation->setPixmap(ImageLists::SendImage(QStringLiteral("Sending")).pixmap(PictureSize));
    imgError = label("imgError");
    imgError->setPixmap(ImageLists::SendImage(QStringLiteral("Error")).pixmap(PictureSize));
    // imgAnimation and imgError share one grid cell, and showState makes exactly one of them
    // visible.
    imgError->hide();
    lblConnect = label("lblConnect");
    lblConnect->setWordWrap(true);
    QFont large = lblConnect->font();
    // The heading is bold at 1.25 times the default size, so a 9-point default becomes 11.25.
    large.setPointSizeF(large.pointSizeF() * 1.25);
    large.setBold(true);
    lblConnect->setFont(large);
    cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->setDefault(true);
    lblStatus = label("lblStatus");
    lblStatus->setWordWrap(true);
    pbrProgress = new QProgressBar(this);
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    pbrProgress->setTextVisible(false);
    lblDuration = label("lblDuration");
    lblsent = label("lblsent");
    lblUnsent = label("lblUnsent");
    lblSkip = label("lblSkip");

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    lvwTasks = new QTreeWidget(SSTab1);
    lvwTasks->setObjectName(QStringLiteral("lvwTasks"));
    lvwTasks->setRootIsDecorated(false);
    lvwTasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwTasks->setHeaderLabels({QStringLiteral("Task"), QStringLiteral("Mail To"),
                               QStringLiteral("On Account"), QStringLiteral("Tracking"),
                               QStringLiteral("Status")});
    lvwTasks->setIconSize(QSize(16, 16));
    // The short texts (account, tracking, status) stay whole; a long subject
    // or list path gives way, cut in the middle, whole in its tool tip.
    lvwTasks->setTextElideMode(Qt::ElideMiddle);
    new ColumnsFitToContents(lvwTasks, {0, 1});
    rtfError = new QPlainTextEdit(SSTab1);
    rtfError->setObjectName(QStringLiteral("rtfError"));
    rtfError->setReadOnly(true);
    // The tab indexes follow the order added, 0 for Tasks and 1 for Logs, which is what state.tab
    // selects in showState.
    SSTab1->addTab(lvwTasks, QStringLiteral("Tasks"));
    SSTab1->addTab(rtfError, QStringLiteral("Logs"));
    lblStatusBar = label("lblStatusBar");

    auto *top = new QHBoxLayout;
    auto *picture = new QGridLayout;
    picture->addWidget(imgAnimation, 0, 0, Qt::AlignTop);
    picture->addWidget(imgError, 0, 0, Qt::AlignTop);
    top->addLayout(picture);
    top->addWidget(lblConnect, 1);
    top->addWidget(cmdStop, 0, Qt::AlignTop);

    auto *counters = new QHBoxLayout;
    counters->addWidget(lblDuration, 1, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->addWidget(lblsent);
    right->addWidget(lblUnsent);
    right->addWidget(lblSkip);
    counters->addLayout(right, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblStatus);
    layout->addWidget(pbrProgress);
    layout->addLayout(counters);
    // Only the tab widget stretches, so it takes all the spare height of the fixed-size window.
    layout->addWidget(SSTab1, 1);
    layout->addWidget(lblStatusBar);
    cmdStop->setFocus();
}

void frmSendMailX::showState()
{
    const SendWindowState &state = m_queue->state();
    imgAnimation->setVisible(!state.errorShown);
    imgError->setVisible(state.errorShown);
    lblConnect->setText(state.connect);
    cmdStop->setText(state.stopCaption);
    cmdStop->setEnabled(state.stopEnabled);
    lblStatus->setText(state.status);
    pbrProgress->setMaximum(state.progressMax);
    // Clamping makes a value above the maximum show as a full bar, so 12 against a maximum of 10
    // sets 10.
    pbrProgress->setValue(qMin(state.progressValue, state.progressMax));
    lblDuration->setText(state.duration);
    lblsent->setText(state.sent);
    lblUnsent->setText(state.unsent);
    lblSkip->setText(state.skip);
    lblStatusBar->setText(state.statusBar);
    // The pane only grows during a job and is emptied when the next starts,
    // so only the new text goes in.
    const qsizetype paneSize = state.errorPane.size();
    // Turns CR LF pairs into single line feeds before text reaches the pane.
    const auto lines = [](QString text) {
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    };
    // A shorter pane means a new job emptied it, so the whole text is replaced. A longer one gets
    // only its new tail, so with 40 characters shown and 55 now, characters 40 to 54 are appended.
    // An equal length changes nothing.
    if (paneSize < m_errorPaneShown) {
        rtfError->setPlainText(lines(state.errorPane));
    } else if (paneSize > m_errorPaneShown) {
        QTextCursor end(rtfError->document());
        end.movePosition(QTextCursor::End);
        end.insertText(lines(state.errorPane.mid(m_errorPaneShown)));
    }
    m_errorPaneShown = paneSize;
    SSTab1->setCurrentIndex(state.tab);

    // Rows are matched by position: existing items are overwritten, missing ones are appended, and
    // items beyond state.rows.size() are left as they are.
    for (qsizetype index = 0; index < state.rows.size(); ++index) {
        const SendTaskRow &row = state.rows.at(index);
        QTreeWidgetItem *item = lvwTasks->topLevelItem(int(index));
        if (!item)
            item = new QTreeWidgetItem(lvwTasks);
        // UserRole keeps the row key and UserRole + 1 the icon key, beside the icon itself.
        item->setData(0, Qt::UserRole, row.key);
        item->setIcon(0, ImageList1(row.icon));
        item->setData(0, Qt::UserRole + 1, row.icon);
        // An error text ends with its line break, which a cell would show.
        const QStringList texts = {row.task, row.mailTo, row.account, row.tracking,
                                   row.status.trimmed()};
        // Each cell's tool tip repeats its text, so a cell cut short by eliding can be read whole.
        for (int column = 0; column < texts.size(); ++column) {
            item->setText(column, texts.at(column));
            item->setToolTip(column, texts.at(column));
        }
    }
}

void frmSendMailX::closeEvent(QCloseEvent *event)
{
    // A close from code skips the question, and a refusal from Form_QueryUnload ignores the event,
    // so the window stays open.
    if (!m_closingFromCode && !m_queue->Form_QueryUnload(true)) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

// Escape would otherwise only hide the dialog; routing it through close() sends it through
// closeEvent and the queue's question.
void frmSendMailX::reject()
{
    close();
}

void frmSendMailX::Form_Unload()
{
    // Returns early when the queue has already unloaded, so a second call, for example from
    // closeEvent, does nothing.
    if (m_queue->IsUnloaded())
        return;
    // Set before hiding, so any later close of this window does not ask the queue again.
    m_closingFromCode = true;
    hide();
    // Deleted at Released, once no job's call is on the stack.
    m_queue->Form_Unload();
}
