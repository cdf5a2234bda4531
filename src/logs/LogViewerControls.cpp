/*
 * Builds the date-range row that the log viewers share, plus the grid settings they share.
 * LogDateControls creates its radio buttons, labels and pickers as children of the window and lays
 * them out in a row that row() hands to the viewer. range() reads the controls back. selectAll()
 * and the click handler keep the pickers enabled only under "Sent Dates", and DateRangeVerify
 * checks the From day before the viewer refills. LogGridColumns and SetUpLogGrid hold the width
 * options and view settings that every log grid uses.
 */
#include "LogViewerControls.h"

#include "Clock.h"
#include "UserDialogs.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

// m_row is made without a parent, so it has no owner until the viewer adds it to a layout of its
// own.
LogDateControls::LogDateControls(QWidget *window)
    : QObject(window)
    , optDateRange_0(new QRadioButton(QStringLiteral("All"), window))
    , optDateRange_1(new QRadioButton(QStringLiteral("Sent Dates"), window))
    , DTFrom(new QDateEdit(window))
    , DTTo(new QDateEdit(window))
    , m_row(new QHBoxLayout)
{
    optDateRange_0->setObjectName(QStringLiteral("optDateRange_0"));
    optDateRange_1->setObjectName(QStringLiteral("optDateRange_1"));
    auto *lblFrom = new QLabel(QStringLiteral("From :"), window);
    auto *lblTo = new QLabel(QStringLiteral("To :"), window);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblTo->setObjectName(QStringLiteral("lblTo"));
    // Both pickers are preset from Clock's time: From to the day before and To to today, e.g. 12
    // and 13 Dec when today is the 13th.
    const QDate today = Clock::currentDateTime().date();
    for (auto [picker, name, day] :
         {std::tuple{DTFrom, "DTFrom", today.addDays(-1)}, std::tuple{DTTo, "DTTo", today}}) {
        picker->setObjectName(QLatin1String(name));
        picker->setCalendarPopup(true);
        picker->setDate(day);
    }
    lblFrom->setBuddy(DTFrom);
    lblTo->setBuddy(DTTo);
    m_row->addWidget(optDateRange_0);
    m_row->addWidget(optDateRange_1);
    m_row->addSpacing(12);
    m_row->addWidget(lblFrom);
    m_row->addWidget(DTFrom);
    m_row->addWidget(lblTo);
    m_row->addWidget(DTTo);
    m_row->addStretch(1);
    // This starts with "All" checked and both pickers disabled. It runs before the connects, and
    // setChecked does not emit clicked, so building the row asks for no refill.
    selectAll();
    // The handler is tied to clicked, not toggled, so only the user's click reacts. Both buttons
    // share one handler, which reads which button is now checked.
    connect(optDateRange_0, &QRadioButton::clicked, this, &LogDateControls::optDateRange_Click);
    connect(optDateRange_1, &QRadioButton::clicked, this, &LogDateControls::optDateRange_Click);
}

LogDateRange LogDateControls::range() const
{
    // The flag is true under "All". The pickers' dates are returned in that case as well, even
    // though they are disabled.
    return {optDateRange_0->isChecked(), DTFrom->date(), DTTo->date()};
}

void LogDateControls::selectAll()
{
    optDateRange_0->setChecked(true);
    DTFrom->setEnabled(false);
    DTTo->setEnabled(false);
}

void LogDateControls::optDateRange_Click()
{
    const bool all = optDateRange_0->isChecked();
    DTFrom->setEnabled(!all);
    DTTo->setEnabled(!all);
    if (all)
        Q_EMIT allChosen();
}

bool LogDateControls::DateRangeVerify(QWidget *window, const QString &caption)
{
    // FromDayAllowed makes the decision. On refusal the message box carries the caption the viewer
    // passes in.
    if (FromDayAllowed(DTFrom->date()))
        return true;
    UserDialogs::message(window, QMessageBox::Information, caption,
                         QStringLiteral("Date From can not later than current date. "));
    DTFrom->setFocus();
    return false;
}

ColumnShares::Options LogGridColumns(int wholeTextColumns)
{
    // The header floor keeps each column at least as wide as its header. The given count of
    // leading columns, 1 by default, is never cut below its text.
    ColumnShares::Options options;
    options.headerFloor = true;
    options.wholeTextColumns = wholeTextColumns;
    return options;
}

void SetUpLogGrid(QTableView *grid, const QString &name)
{
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);
    grid->verticalHeader()->setVisible(false);
    // Each row is the font's line height plus 6 pixels, e.g. a 16-pixel font gives 22-pixel rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    // Paths and subjects too long for their column keep both ends: a list's
    // file name is at its end. The cell's tool tip is the whole value.
    grid->setTextElideMode(Qt::ElideMiddle);
}
