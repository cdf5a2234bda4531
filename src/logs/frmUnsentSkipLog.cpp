/*
 * Builds and runs the program's one window over the unsent or skipped-address log. Open makes the
 * window once and keeps it in a guarded pointer. It calls Form_Load when the window is new or
 * switches logs, and Form_Activate otherwise. Form_Load reads the log into m_log, and
 * PopulateUnsentLog lists the records inside the chosen dates in the job grid. Each change of
 * current job row hands that job to the address grid. Form_Activate then seeks the job named by
 * start time and subject, and ExportHtml turns the listed job rows into an HTML report.
 */
#include "frmUnsentSkipLog.h"

#include "AddressLogModels.h"
#include "LogReports.h"
#include "LogViewerControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A QPointer turns null when the window is deleted on close, so the next Open builds a fresh
// window instead of using a dead one.
QPointer<frmUnsentSkipLog> s_unsentSkipWindow;
}

frmUnsentSkipLog::frmUnsentSkipLog(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_jobs(new AddressJobModel(this))
    , m_addresses(new AddressRowsModel(this))
    , m_dates(new LogDateControls(this))
    , cmdBtn_0(new QPushButton(QStringLiteral("&Show"), this))
    , cmdBtn_1(new QPushButton(QStringLiteral("&Export"), this))
    , grdLog(new QTableView(this))
    , Label3(new QLabel(QStringLiteral("Error Log:"), this))
    , grdErrLog(new QTableView(this))
    , lblStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("frmUnsentSkipLog"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 600);
    setMinimumSize(560, 420);
    setAttribute(Qt::WA_StyledBackground);
    // The white background from the style sheet shows on a plain QWidget subclass only because
    // WA_StyledBackground is set on the line above.
    setStyleSheet(QStringLiteral("frmUnsentSkipLog { background-color: white; }"));

    cmdBtn_0->setObjectName(QStringLiteral("cmdBtn_0"));
    cmdBtn_1->setObjectName(QStringLiteral("cmdBtn_1"));
    cmdBtn_0->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdBtn_1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(cmdBtn_0, &QPushButton::clicked, this, [this] { cmdBtn_Click(0); });
    connect(cmdBtn_1, &QPushButton::clicked, this, [this] { cmdBtn_Click(1); });
    m_dates->row()->addWidget(cmdBtn_0);
    m_dates->row()->addWidget(cmdBtn_1);
    // Choosing all dates refills the grid at once, without the range check that the Show button
    // makes first.
    connect(m_dates, &LogDateControls::allChosen, this, &frmUnsentSkipLog::PopulateUnsentLog);

    SetUpLogGrid(grdLog, QStringLiteral("grdLog"));
    grdLog->setModel(m_jobs);
    // Each value is a share of the grid's width per column, in ninths. The object is kept because
    // PopulateUnsentLog reapplies it after every refill; nothing reapplies the address grid's
    // shares, so that object is not kept.
    m_jobShares = new ColumnShares(grdLog, {1.5 / 9, 2.0 / 9, 2.0 / 9, 3.0 / 9}, LogGridColumns());
    // The selection model exists only once a model is set, so this connect has to follow setModel.
    connect(grdLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmUnsentSkipLog::grdLog_SelChange);
    SetUpLogGrid(grdErrLog, QStringLiteral("grdErrLog"));
    grdErrLog->setModel(m_addresses);
    new ColumnShares(grdErrLog, {3.0 / 9, 6.0 / 9}, LogGridColumns());
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setBuddy(grdErrLog);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    // Hidden until Form_Activate fails to find the job it was asked to select.
    lblStatus->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(m_dates->row());
    layout->addWidget(grdLog, 3);
    layout->addWidget(lblStatus);
    layout->addWidget(Label3);
    layout->addWidget(grdErrLog, 2);

    setTabOrder(m_dates->DTTo, cmdBtn_0);
    setTabOrder(cmdBtn_0, cmdBtn_1);
    setTabOrder(cmdBtn_1, grdLog);
    setTabOrder(grdLog, grdErrLog);
}

frmUnsentSkipLog::~frmUnsentSkipLog()
{
    // The address grid reads the work copy; it goes before the copy does.
    m_addresses->setJob(nullptr, {});
}

frmUnsentSkipLog *frmUnsentSkipLog::Open(bool isSkip, const QString &startAt,
                                         const QString &subject)
{
    ReportTemplates::InstallMissing();
    // Decided before the window is built. A new window, or one open on the other log, must read
    // the log; for example, a skip window reopened with isSkip false reloads, while a second Open
    // on the same log only reselects.
    const bool load = !s_unsentSkipWindow || s_unsentSkipWindow->IsSkip() != isSkip;
    if (!s_unsentSkipWindow)
        s_unsentSkipWindow = new frmUnsentSkipLog;
    s_unsentSkipWindow->setIsSkip(isSkip);
    // Set before Form_Load or Form_Activate, since both read them; an empty start selects nothing.
    s_unsentSkipWindow->setStartAt(startAt, subject);
    if (load)
        s_unsentSkipWindow->Form_Load();
    else
        s_unsentSkipWindow->Form_Activate();
    s_unsentSkipWindow->show();
    s_unsentSkipWindow->raise();
    s_unsentSkipWindow->activateWindow();
    return s_unsentSkipWindow;
}

frmUnsentSkipLog *frmUnsentSkipLog::Instance()
{
    return s_unsentSkipWindow;
}

void frmUnsentSkipLog::setStartAt(const QString &startAt, const QString &subject)
{
    m_startAt = startAt;
    m_subject = subject;
}

void frmUnsentSkipLog::Form_Load()
{
    m_dates->selectAll();
    setWindowTitle(m_isSkip ? QStringLiteral("Skipped Email Address Log")
                            : QStringLiteral("Unsent Email Address Log"));
    // Both models are emptied before m_log.Load replaces the records, so neither is left reading
    // records of the log being replaced.
    m_addresses->setJob(nullptr, {});
    m_jobs->setRecords({});
    m_log.Load(m_isSkip);
    PopulateUnsentLog();
    Form_Activate();
}

void frmUnsentSkipLog::Form_Activate()
{
    lblStatus->hide();
    // With no job asked for, or nothing listed, there is nothing to seek and the grid keeps its
    // first row.
    if (m_startAt.isEmpty() || m_jobs->rowCount() == 0)
        return;
    // The search runs over the listed records only, so a job outside the chosen dates counts as
    // not found; the result is negative then.
    const int row = AddressLog::FindJob(m_jobs->records(), m_startAt, m_subject);
    if (row >= 0) {
        grdLog->setCurrentIndex(m_jobs->index(row, 0));
        grdLog->scrollTo(grdLog->currentIndex());
        return;
    }
    // Clearing the selection and the address grid keeps the previous job from showing beside the
    // message.
    grdLog->selectionModel()->clear();
    m_addresses->setJob(nullptr, {});
    lblStatus->setText(QStringLiteral("No job of this log matches the campaign \"") + m_subject
                       + QStringLiteral("\" started at ") + m_startAt + QLatin1Char('.'));
    lblStatus->show();
}

void frmUnsentSkipLog::cmdBtn_Click(int index)
{
    if (index == 0) {
        // An invalid date range leaves the grid as it was.
        if (m_dates->DateRangeVerify(this, windowTitle()))
            PopulateUnsentLog();
    } else if (index == 1) {
        ExportHtml();
    }
}

void frmUnsentSkipLog::PopulateUnsentLog()
{
    const LogDateRange range = m_dates->range();
    SentMailLogList listed;
    for (const clsSentMailLogPtr &record : m_log.records()) {
        if (range.Lists(*record))
            listed.append(record);
    }
    m_jobs->setRecords(listed);
    m_jobShares->apply();
    // An address grid left on a job that is no longer listed would mislead.
    m_addresses->setJob(nullptr, {});
    // Making row 0 current fires currentRowChanged, which fills the address grid through
    // grdLog_SelChange; with nothing listed, the address grid stays empty.
    if (!listed.isEmpty())
        grdLog->setCurrentIndex(m_jobs->index(0, 0));
}

void frmUnsentSkipLog::grdLog_SelChange()
{
    const int row = grdLog->currentIndex().row();
    // A row of -1 means no current row.
    if (row < 0 || row >= m_jobs->rowCount())
        return;
    // The log is passed along with the job, so the address model reads that job's addresses from
    // the work copy.
    m_addresses->setJob(&m_log, m_jobs->records().at(row));
}

void frmUnsentSkipLog::ExportHtml()
{
    const QList<QStringList> rows =
        LogReports::GridRows(m_jobs->rowCount(), AddressJobModel::ColumnCount,
                             [this](int row, int column) { return m_jobs->cell(row, column); });
    // isSkip and the rows are copied into the fill callback, so it needs nothing from the window
    // when the report is written.
    const bool isSkip = m_isSkip;
    LogReports::ExportRequest request;
    request.caption = windowTitle();
    request.errorPrefix = QStringLiteral("frmUnsentSkipLog_ExportHtml_Error:  ");
    request.templateName = QStringLiteral("UnsentSkipLog.html");
    request.missingMessage = LogReports::TemplateMissingMessage(
        isSkip ? QStringLiteral("Skip Email Address Log report template file is missing.")
               : QStringLiteral("Unsent Email Address Log report template file is missing."));
    request.reportName =
        isSkip ? QStringLiteral("SkipEmailAddressLog") : QStringLiteral("UnsentEmailAddressLog");
    request.reportTitle = isSkip ? QStringLiteral("Skipped Email Address Log Report")
                                 : QStringLiteral("Unsent Email Address Log Report");
    request.fill = [isSkip, rows](const QString &templateText, const QDate &today) {
        return LogReports::UnsentSkipPage(templateText, isSkip, rows, today);
    };
    LogReports::ExportHtml(this, m_jobs->rowCount(), request);
}
