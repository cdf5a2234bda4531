#pragma once

#include "EmailTrackDashboard.h"

#include <QWidget>

#include <optional>

class QAction;
class QProgressBar;
class QStatusBar;
class QToolBar;
class WebBrowser;

// The tracking dashboard: a small browser logged into the tracking service
// with the stored account id. One window for the program (Open); its rules
// are in EmailTrackDashboard.
class frmEmailTrack : public QWidget
{
    Q_OBJECT

public:
    // The tool bar's positions.
    enum Button { Back = 1, Forward = 2, Stop = 4, Refresh = 5, Close = 7 };

    explicit frmEmailTrack(QWidget *parent = nullptr);
    ~frmEmailTrack() override;

    // Shows the one window, loading the dashboard when it is new; an open
    // window only comes to the front.
    static frmEmailTrack *Open();
    static frmEmailTrack *Instance();

    void tlbTool_ButtonClick(int position);
    const ProgressState &Progress() const { return m_progress; }

private:
    void Form_Load();
    void UpdateNavigateButtons();
    void wbsEmailTracking_BeforeNavigate2(const QUrl &url);
    void wbsEmailTracking_DocumentComplete(const QUrl &url);
    void wbsEmailTracking_ProgressChange(int progress, int maximum);
    void wbsEmailTracking_CommandStateChange(int command, bool enabled);
    void setStatus(const QString &text);

    std::optional<EmailTrackDashboard> m_dashboard;
    ProgressState m_progress;

    QToolBar *tlbTool;
    QAction *m_back;
    QAction *m_forward;
    QAction *m_stop;
    QAction *m_refresh;
    QAction *m_close;
    WebBrowser *wbsEmailTracking;
    QStatusBar *sbrBrowser;
    QProgressBar *pbrProgress;
};
