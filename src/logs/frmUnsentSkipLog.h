#pragma once

#include "AddressLog.h"

#include <QWidget>

class AddressJobModel;
class AddressRowsModel;
class ColumnShares;
class LogDateControls;
class QLabel;
class QPushButton;
class QTableView;

// The unsent or skipped-address viewer: the jobs of "Unsent.log" or
// "Skip.log" filtered by date, the addresses of the selected job, and an
// HTML report of the listed jobs. One window for the program (Open). The
// log's work copy stays open while the window shows it.
class frmUnsentSkipLog : public QWidget
{
    Q_OBJECT

public:
    explicit frmUnsentSkipLog(QWidget *parent = nullptr);
    ~frmUnsentSkipLog() override;

    // Shows the one window on the log. With a start time and subject (a
    // failed job of the campaign log) it selects that job. A window open on
    // the other log reads this one.
    static frmUnsentSkipLog *Open(bool isSkip, const QString &startAt = {},
                                  const QString &subject = {});
    static frmUnsentSkipLog *Instance();

    bool IsSkip() const { return m_isSkip; }
    void setIsSkip(bool isSkip) { m_isSkip = isSkip; }
    // The job to select: its start in the campaign log and its subject.
    void setStartAt(const QString &startAt, const QString &subject);

    void Form_Load();
    void Form_Activate();
    void ExportHtml();

private:
    void cmdBtn_Click(int index);
    void PopulateUnsentLog();
    void grdLog_SelChange();

    bool m_isSkip = false;
    QString m_startAt;
    QString m_subject;
    AddressLog m_log;
    AddressJobModel *m_jobs;
    AddressRowsModel *m_addresses;
    LogDateControls *m_dates;
    ColumnShares *m_jobShares;

    QPushButton *cmdBtn_0;
    QPushButton *cmdBtn_1;
    QTableView *grdLog;
    QLabel *Label3;
    QTableView *grdErrLog;
    QLabel *lblStatus;
};
