#pragma once

#include "ColumnShares.h"
#include "LogDateRange.h"

#include <QObject>

class QDateEdit;
class QHBoxLayout;
class QRadioButton;
class QTableView;
class QWidget;

// The date-range row both log viewers open with: "All" and "Sent Dates"
// (optDateRange_0, _1) and the pickers DTFrom and DTTo, preset to
// yesterday and today. Choosing "All" disables the pickers and asks for a
// refill at once; "Sent Dates" only enables them (the viewer's "&Show"
// refills).
class LogDateControls : public QObject
{
    Q_OBJECT

public:
    // Makes the controls as children of `window`; row() holds them.
    explicit LogDateControls(QWidget *window);

    QHBoxLayout *row() const { return m_row; }
    LogDateRange range() const;
    // Selects "All" (the pickers disabled) without asking for a refill.
    void selectAll();
    // "&Show"'s check: a From day after today is refused with the message,
    // and the focus goes to DTFrom.
    bool DateRangeVerify(QWidget *window, const QString &caption);

    QRadioButton *optDateRange_0;
    QRadioButton *optDateRange_1;
    QDateEdit *DTFrom;
    QDateEdit *DTTo;

Q_SIGNALS:
    // "All" was chosen.
    void allChosen();

private:
    void optDateRange_Click();

    QHBoxLayout *m_row;
};

// How the log grids share their width: no column narrower than its header,
// the first columns (the job's times) never narrower than their texts.
ColumnShares::Options LogGridColumns(int wholeTextColumns = 1);

// A grid of the log viewers: rows in file order, whole rows selected one
// at a time, read-only.
void SetUpLogGrid(QTableView *grid, const QString &name);
