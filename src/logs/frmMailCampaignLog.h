#pragma once

#include "CampaignLogModel.h"

#include <QWidget>

#include <functional>

class CampaignChart;
class ElidedLabel;
class LogDateControls;
class ColumnShares;
class QLabel;
class QPushButton;
class QTableView;

// The tracking service's windows, opened by "&Lumetra": the sign-up (modal
// over its owner) and the dashboard. Unset until they are built; the
// button is then disabled.
struct TrackingOpeners
{
    std::function<void(QWidget *owner)> CreateMailTrackingAccount;
    std::function<void()> EmailTrack;
};

// The campaign-log window: the jobs of "Mail.log" (CampForm) or of
// "sendmail.log", filtered by start date, with a detail pane, in campaign
// mode a chart of the job's counts, an HTML report and the tracking
// service. One window for the program (Open).
class frmMailCampaignLog : public QWidget
{
    Q_OBJECT

public:
    explicit frmMailCampaignLog(QWidget *parent = nullptr);
    ~frmMailCampaignLog() override;

    // Shows the one window in the mode. A window open in the other mode
    // reads the other log (it would otherwise list a log it never read).
    static frmMailCampaignLog *Open(bool campForm, const TrackingOpeners &tracking);
    // The open window, if any.
    static frmMailCampaignLog *Instance();

    bool CampForm() const { return m_campForm; }
    void setCampForm(bool campForm) { m_campForm = campForm; }
    void setTracking(const TrackingOpeners &tracking);

    // Reads the log of the mode and fills the grid.
    void Form_Load();
    void ExportHtml();

private:
    void cmdBtn_Click(int index);
    void btnGraph_Click(int index);
    void Populate();
    void grdLog_SelChange();
    void grdLog_DblClick();
    void DrawCamp(int row);
    void OpenTracking();
    void setGridColumns();
    QWidget *makeCampaignPane();
    QWidget *makeSentPane();

    bool m_campForm = true;
    TrackingOpeners m_tracking;
    SentMailLogList m_records;
    CampaignLogModel *m_model;
    LogDateControls *m_dates;
    ColumnShares *m_shares = nullptr;

    QPushButton *cmdBtn_0;
    QPushButton *cmdBtn_1;
    QPushButton *cmdBtn_2;
    QTableView *grdLog;
    QWidget *m_campaignPane;
    QWidget *m_sentPane;
    QList<QPair<ElidedLabel *, int>> m_campValues; // value label, grid column
    QList<QPair<ElidedLabel *, int>> m_sentValues;
    ElidedLabel *lblStatus;
    QLabel *lbl115;
    ElidedLabel *lblStatus2;
    QLabel *lbl210;
    CampaignChart *oDraw;
    QPushButton *btnGraph_0;
    QPushButton *btnGraph_1;
};
