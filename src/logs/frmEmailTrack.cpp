/*
 * Hosts the tracking dashboard as one program-wide browser window. Open creates the window on
 * first use and loads the dashboard; later calls only bring it to the front. Form_Load builds an
 * EmailTrackDashboard from the stored account id, limits navigation to the URLs the dashboard
 * accepts, and then either loads its address or shows its refusal. The browser's signals go to the
 * handlers, which pass URLs, page text and command states to the dashboard. The tool bar and
 * status bar then mirror the dashboard's back and forward flags and the shared progress state.
 * Every tool bar action runs through tlbTool_ButtonClick, keyed by its Button position.
 */
#include "frmEmailTrack.h"

#include "WebBrowser.h"
#include "clsRegister.h"

#include <QAction>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// This is a guarded pointer. The window deletes itself on close, so the pointer then reads null
// and the next Open builds a new window rather than reusing the old one.
QPointer<frmEmailTrack> s_trackWindow;

// The dashboard runs the service's scripts; what they may do is kept to
// this window.
BrowserSettings DashboardSettings()
{
    BrowserSettings settings;
    settings.JavaScript = true;
    settings.Silent = true;
    settings.OffTheRecord = true;
    return settings;
}

} // namespace

frmEmailTrack::frmEmailTrack(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , tlbTool(new QToolBar(this))
    , wbsEmailTracking(new WebBrowser(this, DashboardSettings()))
    , sbrBrowser(new QStatusBar(this))
    , pbrProgress(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmEmailTrack"));
    setWindowTitle(QStringLiteral("Email Tracking"));
    // Closing destroys the window, and the dashboard in m_dashboard goes with it. That is what
    // clears s_trackWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);

    tlbTool->setObjectName(QStringLiteral("tlbTool"));
    tlbTool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlbTool->setMovable(false);
    // Each action is named after its position and sends that position to tlbTool_ButtonClick. For
    // example, Refresh becomes "tlbTool_5".
    const auto add = [this](QStyle::StandardPixmap icon, const QString &text, Button position) {
        QAction *action = tlbTool->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QStringLiteral("tlbTool_%1").arg(int(position)));
        connect(action, &QAction::triggered, this,
                [this, position] { tlbTool_ButtonClick(position); });
        return action;
    };
    m_back = add(QStyle::SP_ArrowBack, QStringLiteral("Back"), Back);
    m_forward = add(QStyle::SP_ArrowForward, QStringLiteral("Forward"), Forward);
    tlbTool->addSeparator();
    m_stop = add(QStyle::SP_BrowserStop, QStringLiteral("Stop"), Stop);
    m_refresh = add(QStyle::SP_BrowserReload, QStringLiteral("Refresh"), Refresh);
    tlbTool->addSeparator();
    m_close = add(QStyle::SP_DialogCloseButton, QStringLiteral("Close"), Close);
    // Stop stays disabled until BeforeNavigate2 gets opening text for a URL, and DocumentComplete
    // disables it again.
    m_stop->setEnabled(false);

    wbsEmailTracking->setObjectName(QStringLiteral("wbsEmailTracking"));
    sbrBrowser->setObjectName(QStringLiteral("sbrBrowser"));
    pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
    pbrProgress->setTextVisible(false);
    pbrProgress->setFixedWidth(160);
    // The bar starts from m_progress, the same state that the ProgressChange handler later
    // updates.
    pbrProgress->setRange(0, m_progress.maximum);
    pbrProgress->setValue(m_progress.value);
    sbrBrowser->addPermanentWidget(pbrProgress);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tlbTool);
    layout->addWidget(wbsEmailTracking, 1);
    layout->addWidget(sbrBrowser);

    connect(wbsEmailTracking, &WebBrowser::BeforeNavigate2, this,
            &frmEmailTrack::wbsEmailTracking_BeforeNavigate2);
    connect(wbsEmailTracking, &WebBrowser::DocumentComplete, this,
            [this](const QUrl &url, bool) { wbsEmailTracking_DocumentComplete(url); });
    connect(wbsEmailTracking, &WebBrowser::ProgressChange, this,
            &frmEmailTrack::wbsEmailTracking_ProgressChange);
    connect(wbsEmailTracking, &WebBrowser::CommandStateChange, this,
            &frmEmailTrack::wbsEmailTracking_CommandStateChange);
}

frmEmailTrack::~frmEmailTrack() = default;

frmEmailTrack *frmEmailTrack::Open()
{
    if (!s_trackWindow) {
        s_trackWindow = new frmEmailTrack;
        // Form_Load runs only for a new window, so a window that is already open keeps its page
        // and history.
        s_trackWindow->Form_Load();
    }
    s_trackWindow->show();
    s_trackWindow->raise();
    s_trackWindow->activateWindow();
    return s_trackWindow;
}

frmEmailTrack *frmEmailTrack::Instance()
{
    return s_trackWindow;
}

void frmEmailTrack::Form_Load()
{
    // The navigation filter captures a reference to the dashboard held in m_dashboard. Every URL
    // the browser asks about is therefore judged by this window's own dashboard.
    m_dashboard.emplace(Globals::g_oRegister.EmailTrackingAccount());
    const EmailTrackDashboard &dashboard = *m_dashboard;
    wbsEmailTracking->setNavigationFilter(
        [&dashboard](const QUrl &url) { return dashboard.OpensHere(url); });
    // With an empty address nothing is loaded, and the refusal text goes to the status bar. The
    // buttons below are still updated from the dashboard's flags.
    if (dashboard.address().isEmpty())
        setStatus(dashboard.refusal());
    else
        wbsEmailTracking->Navigate(QUrl(dashboard.address()));
    UpdateNavigateButtons();
}

void frmEmailTrack::setStatus(const QString &text)
{
    sbrBrowser->showMessage(text);
}

void frmEmailTrack::UpdateNavigateButtons()
{
    // Both buttons test m_dashboard first, so they stay disabled until Form_Load has created it.
    m_back->setEnabled(m_dashboard && m_dashboard->BackFlag());
    m_forward->setEnabled(m_dashboard && m_dashboard->ForwardFlag());
}

void frmEmailTrack::wbsEmailTracking_BeforeNavigate2(const QUrl &url)
{
    // Only URLs for which OpeningText returns a value change the status and enable Stop. Any other
    // navigation leaves both alone.
    if (const auto text = EmailTrackDashboard::OpeningText(url)) {
        setStatus(*text);
        m_stop->setEnabled(true);
    }
}

void frmEmailTrack::wbsEmailTracking_DocumentComplete(const QUrl &url)
{
    // Completion resets the progress to zero and clears the status. The page text arrives later
    // through a callback, which checks m_dashboard again before handing the text and URL over.
    m_progress.value = 0;
    pbrProgress->setValue(0);
    setStatus(QString());
    m_stop->setEnabled(false);
    wbsEmailTracking->BodyText([this, url](const QString &text) {
        if (m_dashboard)
            m_dashboard->DocumentComplete(url, text);
    });
}

void frmEmailTrack::wbsEmailTracking_ProgressChange(int progress, int maximum)
{
    // ProgressChange updates m_progress in place. The bar then copies both the maximum and the
    // value, so its range follows what the dashboard worked out.
    EmailTrackDashboard::ProgressChange(m_progress, progress, maximum);
    pbrProgress->setMaximum(m_progress.maximum);
    pbrProgress->setValue(m_progress.value);
}

void frmEmailTrack::wbsEmailTracking_CommandStateChange(int command, bool enabled)
{
    // The dashboard records the new command state before UpdateNavigateButtons reads its flags.
    // The reverse order would show the previous state.
    if (m_dashboard)
        m_dashboard->CommandStateChange(command, enabled);
    UpdateNavigateButtons();
}

void frmEmailTrack::tlbTool_ButtonClick(int position)
{
    switch (position) {
    case Back:
        // Back and Forward check the flags again, so an action that is still enabled but out of
        // date does nothing.
        if (m_dashboard && m_dashboard->BackFlag())
            wbsEmailTracking->GoBack();
        break;
    case Forward:
        if (m_dashboard && m_dashboard->ForwardFlag())
            wbsEmailTracking->GoForward();
        break;
    case Stop:
        wbsEmailTracking->Stop();
        break;
    case Refresh:
        // Refresh reads the page text first. If RefreshHandsOver returns true, the dashboard has
        // taken over the refresh and the browser does not reload. Otherwise, or when there is no
        // dashboard, the page reloads.
        wbsEmailTracking->BodyText([this](const QString &text) {
            if (!m_dashboard || !m_dashboard->RefreshHandsOver(text))
                wbsEmailTracking->Refresh();
        });
        break;
    case Close:
        close();
        break;
    // Any position other than the five Button values is ignored.
    default:
        break;
    }
}
