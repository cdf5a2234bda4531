/*
 * Shows the program's mail log in one window with two modes, the campaign log and the sent mail
 * log, chosen by campForm. Open creates the window, or reloads it when the requested mode differs
 * from the current one. Form_Load reads that mode's records, shows its detail pane and clears the
 * values. Populate then filters the records by the chosen dates into the CampaignLogModel behind
 * the grid. Selecting a row fills the pane's labels from that row's cells and, for campaigns, the
 * sent/unsent/skip chart. The buttons re-filter the grid, export it to an HTML report, and open
 * tracking through the TrackingOpeners callbacks.
 */
#include "frmMailCampaignLog.h"

#include "CampaignChart.h"
#include "ElidedLabel.h"
#include "LogReports.h"
#include "LogViewerControls.h"
#include "MainWindowLayout.h"
#include "SendLogReaders.h"
#include "clsRegister.h"
#include "frmUnsentSkipLog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The window deletes itself on close, so this reads null afterwards and Open builds a new one.
QPointer<frmMailCampaignLog> s_campaignLogWindow;

const QString kCampCaption = QStringLiteral("Mail Compaign Log");
const QString kSentCaption = QStringLiteral("Sent Mail Log");

// The pictures of the chart-kind buttons.
QIcon chartIcon(CampaignChart::Kind kind)
{
    // The icon is 16 by 16 pixels on a transparent background, so only the drawn shapes show.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    if (kind == CampaignChart::Kind::Pie) {
        painter.setBrush(QColor(0x80, 0xFF, 0x80));
        // QPainter angles are in sixteenths of a degree. The green wedge starts at 90 degrees and
        // spans 240, and the red one starts at 330 and spans 120, ending at 450, which is 90
        // again. Together the two wedges close the circle.
        painter.drawPie(QRectF(1, 1, 14, 14), 90 * 16, 240 * 16);
        painter.setBrush(QColor(0xFF, 0xC0, 0xC0));
        painter.drawPie(QRectF(1, 1, 14, 14), 330 * 16, 120 * 16);
    } else {
        const QColor colours[3] = {QColor(0x80, 0xFF, 0x80), QColor(0xFF, 0xC0, 0xC0),
                                   QColor(0xC0, 0xC0, 0xC0)};
        const int heights[3] = {13, 8, 5};
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(colours[i]);
            // The bars start at x = 1.5, 6.5 and 11.5, each 4 wide. Each top sits at 15.5 minus
            // its height, so all bottoms line up at 15.5. The first bar, for example, runs from
            // 2.5 down to 15.5.
            painter.drawRect(QRectF(1.5 + i * 5, 15.5 - heights[i], 4, heights[i]));
        }
    }
    return QIcon(pixmap);
}

// A pane of fixed captions and value labels; each value label shows the
// current row's cell of its column.
struct PaneField
{
    // The caption is the visible text, name is the value label's object name, and column is the
    // model column whose cell the label shows.
    const char *caption;
    const char *name;
    int column;
};

// The caption is the value's label, so a screen reader names the value by
// it and reads the value itself.
ElidedLabel *valueLabel(QLabel *caption, QWidget *pane, const char *name)
{
    auto *value = new ElidedLabel(pane);
    value->setObjectName(QLatin1String(name));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption->setBuddy(value);
    return value;
}

QList<QPair<ElidedLabel *, int>> addFields(QGridLayout *grid, QWidget *pane,
                                           const QList<PaneField> &fields, int rowsPerColumn)
{
    QList<QPair<ElidedLabel *, int>> values;
    for (int i = 0; i < fields.size(); ++i) {
        auto *caption = new QLabel(QLatin1String(fields[i].caption), pane);
        ElidedLabel *value = valueLabel(caption, pane, fields[i].name);
        // Fields fill downwards first, then across in caption/value pairs. With 6 rows per column,
        // index 6 lands at row 0 in grid columns 2 and 3. The sent pane's 9 fields at 5 rows leave
        // 4 in the second pair.
        const int row = i % rowsPerColumn;
        const int column = (i / rowsPerColumn) * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1);
        values.append({value, fields[i].column});
    }
    // The first column's values are the long ones (times, addresses, the
    // list, the subject); the second's are numbers and short words.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    return values;
}

QLabel *detailLabel(QWidget *pane, const char *name)
{
    auto *label = new QLabel(pane);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored horizontal size policy lets the wrapped detail text shrink with the pane instead
    // of widening the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

frmMailCampaignLog::frmMailCampaignLog(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(new CampaignLogModel(this))
    , m_dates(new LogDateControls(this))
    , cmdBtn_0(new QPushButton(QStringLiteral("&Show"), this))
    , cmdBtn_1(new QPushButton(QStringLiteral("&Export"), this))
    , cmdBtn_2(new QPushButton(QStringLiteral("&Lumetra"), this))
    , grdLog(new QTableView(this))
{
    setObjectName(QStringLiteral("frmMailCampaignLog"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    setMinimumSize(640, 480);

    m_model->setStatusIcons(style()->standardIcon(QStyle::SP_DialogApplyButton),
                            style()->standardIcon(QStyle::SP_MessageBoxCritical));
    const QStyle::StandardPixmap pictures[3] = {
        QStyle::SP_BrowserReload, QStyle::SP_DialogSaveButton, QStyle::SP_DirLinkIcon};
    QPushButton *buttons[3] = {cmdBtn_0, cmdBtn_1, cmdBtn_2};
    // Each button sends its index, 0 to 2, to cmdBtn_Click and is appended to the date controls'
    // row after the dates.
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setObjectName(QStringLiteral("cmdBtn_%1").arg(i));
        buttons[i]->setIcon(style()->standardIcon(pictures[i]));
        connect(buttons[i], &QPushButton::clicked, this, [this, i] { cmdBtn_Click(i); });
        m_dates->row()->addWidget(buttons[i]);
    }
    // This button stays disabled until setTracking supplies both openers.
    cmdBtn_2->setEnabled(false);

    SetUpLogGrid(grdLog, QStringLiteral("grdLog"));
    grdLog->setModel(m_model);
    // Column shares start empty. setGridColumns sets them for the current mode after each
    // Populate.
    m_shares = new ColumnShares(grdLog, {}, LogGridColumns());
    connect(grdLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmMailCampaignLog::grdLog_SelChange);
    connect(grdLog, &QTableView::doubleClicked, this, &frmMailCampaignLog::grdLog_DblClick);
    // Choosing all dates re-filters at once, without the range check that Show runs.
    connect(m_dates, &LogDateControls::allChosen, this, &frmMailCampaignLog::Populate);

    m_campaignPane = makeCampaignPane();
    m_sentPane = makeSentPane();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(m_dates->row());
    layout->addWidget(grdLog, 1);
    layout->addWidget(m_campaignPane);
    layout->addWidget(m_sentPane);

    // Tab order runs from the "to" date through the three buttons to the grid.
    setTabOrder(m_dates->DTTo, cmdBtn_0);
    setTabOrder(cmdBtn_0, cmdBtn_1);
    setTabOrder(cmdBtn_1, cmdBtn_2);
    setTabOrder(cmdBtn_2, grdLog);
}

frmMailCampaignLog::~frmMailCampaignLog() = default;

QWidget *frmMailCampaignLog::makeCampaignPane()
{
    auto *pane = new QGroupBox(this);
    pane->setObjectName(QStringLiteral("fraCampaign"));
    // The grid is created without a parent and is installed later, when the pane's row layout
    // takes it.
    auto *grid = new QGridLayout;
    // 12 fields at 6 rows fill grid rows 0 to 5 in two column pairs. Status takes row 6, with its
    // value spanning columns 1 to 3. The detail text takes row 7 across all four columns and gets
    // the extra height.
    m_campValues = addFields(grid, pane,
                             {{"Started At:", "lbl101", CampaignLogModel::CampStartAt},
                              {"Completed At:", "lbl112", CampaignLogModel::CampCompleteAt},
                              {"From:", "lbl103", CampaignLogModel::CampFrom},
                              {"Send To:", "lbl102", CampaignLogModel::CampSendTo},
                              {"Subject:", "lbl104", CampaignLogModel::CampSubject},
                              {"SMTPServer:", "lbl105", CampaignLogModel::CampSMTPServer},
                              {"SMTP Port:", "lbl106", CampaignLogModel::CampPort},
                              {"Authenticate:", "lbl107", CampaignLogModel::CampAuthenticate},
                              {"Attachment:", "lbl108", CampaignLogModel::CampAttachment},
                              {"Addresses Sent:", "lbl109", CampaignLogModel::CampSent},
                              {"Addresses Unsent:", "lbl110", CampaignLogModel::CampUnsent},
                              {"Addresses Skip:", "lbl111", CampaignLogModel::CampSkip}},
                             6);
    auto *status = new QLabel(QStringLiteral("Status:"), pane);
    lblStatus = valueLabel(status, pane, "lblStatus");
    lbl115 = detailLabel(pane, "lbl115");
    grid->addWidget(status, 6, 0);
    grid->addWidget(lblStatus, 6, 1, 1, 3);
    grid->addWidget(lbl115, 7, 0, 1, 4);
    grid->setRowStretch(7, 1);

    oDraw = new CampaignChart(pane);
    oDraw->setObjectName(QStringLiteral("oDraw"));
    oDraw->setMinimumSize(360, 190);
    btnGraph_0 = new QPushButton(pane);
    btnGraph_1 = new QPushButton(pane);
    btnGraph_0->setObjectName(QStringLiteral("btnGraph_0"));
    btnGraph_1->setObjectName(QStringLiteral("btnGraph_1"));
    btnGraph_0->setIcon(chartIcon(CampaignChart::Kind::Bar));
    btnGraph_1->setIcon(chartIcon(CampaignChart::Kind::Pie));
    btnGraph_0->setAccessibleName(QStringLiteral("Bar chart"));
    btnGraph_1->setAccessibleName(QStringLiteral("Pie chart"));
    btnGraph_0->setToolTip(btnGraph_0->accessibleName());
    btnGraph_1->setToolTip(btnGraph_1->accessibleName());
    connect(btnGraph_0, &QPushButton::clicked, this, [this] { btnGraph_Click(0); });
    connect(btnGraph_1, &QPushButton::clicked, this, [this] { btnGraph_Click(1); });
    auto *kinds = new QVBoxLayout;
    kinds->addWidget(btnGraph_0);
    kinds->addWidget(btnGraph_1);
    kinds->addStretch(1);

    auto *row = new QHBoxLayout(pane);
    row->addLayout(grid, 3);
    auto *divider = new QFrame(pane);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);
    row->addWidget(oDraw, 2);
    row->addLayout(kinds);
    return pane;
}

QWidget *frmMailCampaignLog::makeSentPane()
{
    auto *pane = new QGroupBox(this);
    pane->setObjectName(QStringLiteral("fraSentMail"));
    // The sent pane has 9 fields at 5 rows, so Status goes on row 5 and the detail text on row 6.
    auto *grid = new QGridLayout(pane);
    m_sentValues = addFields(grid, pane,
                             {{"Started At:", "lbl201", CampaignLogModel::SentStartAt},
                              {"Send To:", "lbl202", CampaignLogModel::SentSendTo},
                              {"From:", "lbl203", CampaignLogModel::SentFrom},
                              {"Subject:", "lbl204", CampaignLogModel::SentSubject},
                              {"SMTPServer:", "lbl205", CampaignLogModel::SentSMTPServer},
                              {"SMTP Port:", "lbl206", CampaignLogModel::SentPort},
                              {"Authenticate:", "lbl207", CampaignLogModel::SentAuthenticate},
                              {"POP:", "lbl208", CampaignLogModel::SentPOP},
                              {"POP Port:", "lbl209", CampaignLogModel::SentPOPPort}},
                             5);
    auto *status = new QLabel(QStringLiteral("Status:"), pane);
    lblStatus2 = valueLabel(status, pane, "lblStatus2");
    lbl210 = detailLabel(pane, "lbl210");
    grid->addWidget(status, 5, 0);
    grid->addWidget(lblStatus2, 5, 1, 1, 3);
    grid->addWidget(lbl210, 6, 0, 1, 4);
    grid->setRowStretch(6, 1);
    return pane;
}

frmMailCampaignLog *frmMailCampaignLog::Open(bool campForm, const TrackingOpeners &tracking)
{
    // Missing report templates are installed on every Open, before any window is built or reused.
    ReportTemplates::InstallMissing();
    if (!s_campaignLogWindow) {
        s_campaignLogWindow = new frmMailCampaignLog;
        s_campaignLogWindow->setCampForm(campForm);
        s_campaignLogWindow->setTracking(tracking);
        s_campaignLogWindow->Form_Load();
    } else if (s_campaignLogWindow->CampForm() != campForm) {
        s_campaignLogWindow->setCampForm(campForm);
        s_campaignLogWindow->Form_Load();
    }
    s_campaignLogWindow->show();
    s_campaignLogWindow->raise();
    s_campaignLogWindow->activateWindow();
    return s_campaignLogWindow;
}

frmMailCampaignLog *frmMailCampaignLog::Instance()
{
    return s_campaignLogWindow;
}

void frmMailCampaignLog::setTracking(const TrackingOpeners &tracking)
{
    m_tracking = tracking;
    // Tracking can open only when both callbacks are set, and the button follows that rule.
    cmdBtn_2->setEnabled(m_tracking.CreateMailTrackingAccount && m_tracking.EmailTrack);
}

void frmMailCampaignLog::Form_Load()
{
    m_dates->selectAll();
    setWindowTitle(m_campForm ? kCampCaption : kSentCaption);
    m_model->setCampForm(m_campForm);
    m_records = m_campForm ? SendLogReaders::LoadCampLog() : SendLogReaders::LoadSentLog();
    m_campaignPane->setVisible(m_campForm);
    m_sentPane->setVisible(!m_campForm);
    // Both panes' values are cleared, because the hidden pane may still hold values from the other
    // mode.
    for (const auto &[label, column] : m_campValues + m_sentValues)
        label->setValue(QString());
    for (ElidedLabel *label : {lblStatus, lblStatus2})
        label->setValue(QString());
    lbl115->clear();
    lbl210->clear();
    // The chart resets to bars. The button for the current kind is disabled, so only the pie
    // button can be pressed.
    btnGraph_0->setEnabled(false);
    btnGraph_1->setEnabled(true);
    oDraw->setKind(CampaignChart::Kind::Bar);
    Populate();
}

void frmMailCampaignLog::setGridColumns()
{
    if (m_campForm) {
        m_shares->setShares({});
        // In campaign mode, widths are fixed in twips and converted to pixels. A 0 falls back to
        // the header's default section size; for example, column 3's 4000 twips go through
        // TwipsToPixels, while column 5 gets the default.
        const int twips[CampaignLogModel::CampColumnCount] = {2000, 2000, 2000, 4000, 3000, 0, 0,
                                                              0,    0,    4000, 0,    0,    0};
        const int fallback = grdLog->horizontalHeader()->defaultSectionSize();
        for (int column = 0; column < CampaignLogModel::CampColumnCount; ++column)
            ColumnShares::SetWidth(grdLog, column,
                                   twips[column] ? MainWindowLayout::TwipsToPixels(twips[column])
                                                 : fallback,
                                   LogGridColumns(CampaignLogModel::CampCompleteAt + 1));
    } else {
        // In sent mode, the ten columns get proportional shares instead. For example, the second
        // column's share is 1/4.5, about 0.22.
        m_shares->setShares({1 / 10.0, 1 / 4.5, 1 / 15.0, 1 / 5.0, 1 / 11.0, 1 / 12.0, 1 / 13.0,
                             1 / 11.0, 1 / 13.0, 1 / 6.0});
    }
}

void frmMailCampaignLog::cmdBtn_Click(int index)
{
    switch (index) {
    case 0:
        // Show first checks the date range with DateRangeVerify, using the window title as the
        // caption. It re-filters only when the check passes.
        if (m_dates->DateRangeVerify(this, windowTitle()))
            Populate();
        break;
    case 1:
        ExportHtml();
        break;
    case 2:
        OpenTracking();
        break;
    default:
        break;
    }
}

void frmMailCampaignLog::Populate()
{
    const LogDateRange range = m_dates->range();
    SentMailLogList listed;
    // Populate only filters the records read in Form_Load; changing the dates does not read the
    // log again.
    for (const clsSentMailLogPtr &record : m_records) {
        if (range.Lists(*record))
            listed.append(record);
    }
    m_model->setRecords(listed);
    setGridColumns();
    // Making the first row current fills the pane through currentRowChanged. An empty result
    // selects nothing.
    if (!listed.isEmpty())
        grdLog->setCurrentIndex(m_model->index(0, 0));
}

void frmMailCampaignLog::grdLog_SelChange()
{
    const int row = grdLog->currentIndex().row();
    // Returns early for no current row (-1) or a row beyond the model, for example after the model
    // has been emptied.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const auto &values = m_campForm ? m_campValues : m_sentValues;
    for (const auto &[label, column] : values)
        label->setValue(m_model->cell(row, column));
    // The status text is compared with "Completed" ignoring case. Any other text counts as failed,
    // and the row's error text is shown in place of "Completed".
    const bool completed = m_model->cell(row, m_model->statusColumn())
                               .compare(QStringLiteral("Completed"), Qt::CaseInsensitive)
                           == 0;
    ElidedLabel *status = m_campForm ? lblStatus : lblStatus2;
    QLabel *detail = m_campForm ? lbl115 : lbl210;
    status->setValue(completed ? QStringLiteral("Successed") : QStringLiteral("Failed"));
    detail->setText(completed ? QStringLiteral("Completed") : m_model->errorText(row));
    if (m_campForm)
        DrawCamp(row);
}

void frmMailCampaignLog::DrawCamp(int row)
{
    // The chart receives the sent, unsent and skip counts, each parsed from its cell text by
    // CountValue.
    oDraw->setCounts(CountValue(m_model->cell(row, CampaignLogModel::CampSent)),
                     CountValue(m_model->cell(row, CampaignLogModel::CampUnsent)),
                     CountValue(m_model->cell(row, CampaignLogModel::CampSkip)));
}

void frmMailCampaignLog::btnGraph_Click(int index)
{
    // Index 1 means pie. The pressed button's kind becomes current, and only the other button
    // stays enabled.
    const bool pie = index == 1;
    btnGraph_0->setEnabled(pie);
    btnGraph_1->setEnabled(!pie);
    oDraw->setKind(pie ? CampaignChart::Kind::Pie : CampaignChart::Kind::Bar);
}

void frmMailCampaignLog::grdLog_DblClick()
{
    const int row = grdLog->currentIndex().row();
    // Double-click does something only in campaign mode on a real row, and returns for completed
    // campaigns.
    if (!m_campForm || row < 0)
        return;
    const clsSentMailLogPtr &record = m_model->record(row);
    if (CampaignLogModel::Status(*record) == QStringLiteral("Completed"))
        return;
    // Opens the unsent/skip log for the campaign with this start time and subject.
    frmUnsentSkipLog::Open(false, record->StartAt, record->Subject);
}

void frmMailCampaignLog::OpenTracking()
{
    if (!m_tracking.CreateMailTrackingAccount || !m_tracking.EmailTrack)
        return;
    // With no stored account id, the sign-up opener runs first. The id is read again afterwards,
    // and if it is still empty, for example because sign-up was cancelled, the dashboard does not
    // open.
    if (Globals::g_oRegister.EmailTrackingAccount().isEmpty()) {
        m_tracking.CreateMailTrackingAccount(this);
        if (Globals::g_oRegister.EmailTrackingAccount().isEmpty())
            return;
    }
    m_tracking.EmailTrack();
}

void frmMailCampaignLog::ExportHtml()
{
    // The rows are a snapshot of the model's cells, which are what the filtered grid shows.
    const QList<QStringList> rows =
        LogReports::GridRows(m_model->rowCount(), m_model->columnCount(),
                             [this](int row, int column) { return m_model->cell(row, column); });
    const bool campForm = m_campForm;
    LogReports::ExportRequest request;
    request.caption = windowTitle();
    request.errorPrefix = QStringLiteral("frmMailCampaignLog_ExportHtml_Error: ");
    request.templateName = QStringLiteral("MailCampLog.html");
    request.missingMessage = LogReports::TemplateMissingMessage(
        campForm ? QStringLiteral("Mail campaign log report template file is missing.")
                 : QStringLiteral("Sent Mail log report template file is missing."));
    request.reportName =
        campForm ? QStringLiteral("MailCampaignLog") : QStringLiteral("SendMailLog");
    // Both reports are announced under the campaign report's name.
    request.reportTitle = QStringLiteral("Mail Campaign Log Report");
    // The mode and rows are captured by value, so filling the page does not depend on the window's
    // later state.
    request.fill = [campForm, rows](const QString &templateText, const QDate &today) {
        return LogReports::CampaignPage(templateText, campForm, rows, today);
    };
    LogReports::ExportHtml(this, m_model->rowCount(), request);
}
