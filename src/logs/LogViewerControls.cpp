#include "LogViewerControls.h"

#include "Clock.h"
#include "UserDialogs.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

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
    selectAll();
    connect(optDateRange_0, &QRadioButton::clicked, this, &LogDateControls::optDateRange_Click);
    connect(optDateRange_1, &QRadioButton::clicked, this, &LogDateControls::optDateRange_Click);
}

LogDateRange LogDateControls::range() const
{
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
    if (FromDayAllowed(DTFrom->date()))
        return true;
    UserDialogs::message(window, QMessageBox::Information, caption,
                         QStringLiteral("Date From can not later than current date. "));
    DTFrom->setFocus();
    return false;
}

ColumnShares::ColumnShares(QTableView *grid, const QList<double> &shares)
    : QObject(grid)
    , m_grid(grid)
    , m_shares(shares)
{
    grid->viewport()->installEventFilter(this);
}

void ColumnShares::setShares(const QList<double> &shares)
{
    m_shares = shares;
    apply();
}

void ColumnShares::apply()
{
    const int width = m_grid->viewport()->width();
    for (int column = 0; column < m_shares.size(); ++column)
        SetColumnWidth(m_grid, column, column == 0, qRound(width * m_shares.at(column)));
}

bool ColumnShares::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && !m_shares.isEmpty())
        apply();
    return QObject::eventFilter(watched, event);
}

void SetColumnWidth(QTableView *grid, int column, bool wholeTexts, int width)
{
    int least = grid->horizontalHeader()->sectionSizeHint(column);
    if (wholeTexts)
        least = qMax(least, static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(column));
    grid->setColumnWidth(column, qMax(width, least));
}

void SetUpLogGrid(QTableView *grid, const QString &name)
{
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSortingEnabled(false);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
}
