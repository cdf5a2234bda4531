/*
 * Edits a time condition's weekdays and its from and to times of day. setObject reads CheckDate
 * into seven check boxes through RuleValues::HasDay and the stored hours and minutes into two time
 * pickers. OK builds CheckDate from the ticked boxes with RuleValues::CheckDateOf; if that gives
 * an empty string, it prompts and stays open. Otherwise it writes the days and both times back and
 * confirms.
 */
#include "frmTimeBetween.h"

#include "DialogParts.h"
#include "ProgramTitle.h"
#include "RuleValues.h"
#include "UserDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The HH:mm display hides seconds, so the condition keeps only hours and minutes in 24-hour form.
QTimeEdit *timePicker(const char *name, QWidget *parent)
{
    auto *picker = new QTimeEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    return picker;
}

} // namespace

frmTimeBetween::frmTimeBetween(QWidget *parent)
    : RuleValueDialog(parent)
{
    setWindowTitle(QStringLiteral("Time Period"));
    auto *intro = new QLabel(
        QStringLiteral("Please specify the date and time period you want to process the message "
                       "(In 24 hours format. For example: 9:00 to 21:00):"),
        this);
    intro->setObjectName(QStringLiteral("Label1"));
    intro->setWordWrap(true);
    intro->setMinimumWidth(400);
    DTPFrom = timePicker("DTPFrom", this);
    DTPTo = timePicker("DTPTo", this);
    auto *times = new QHBoxLayout;
    times->addWidget(DialogParts::buddyLabel(QStringLiteral("Between:"), DTPFrom, this, "lblFrom"));
    times->addWidget(DTPFrom);
    times->addWidget(DialogParts::buddyLabel(QStringLiteral("To:"), DTPTo, this, "lblTo"));
    times->addWidget(DTPTo);
    times->addStretch();

    // Monday first, Sunday last, each tick box above its day's name.
    static const std::array<std::pair<int, const char *>, 7> days = {
        {{2, "Mon"}, {3, "Tue"}, {4, "Wed"}, {5, "Thu"}, {6, "Fri"}, {7, "Sat"}, {1, "Sun"}}};
    auto *week = new QGridLayout;
    // Boxes are stored by weekday digit, not by column: Monday (digit 2) in column 0 goes to
    // chkday[1], and Sunday (digit 1) in column 6 goes to chkday[0].
    for (int column = 0; column < 7; ++column) {
        const auto &[digit, name] = days[column];
        auto *box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("chkday_%1").arg(digit));
        box->setAccessibleName(QLatin1String(name));
        chkday[digit - 1] = box;
        week->addWidget(box, 0, column, Qt::AlignHCenter);
        week->addWidget(DialogParts::buddyLabel(QLatin1String(name), box, this), 1, column,
                        Qt::AlignHCenter);
    }
    // Links the six neighbouring pairs, Mon to Tue through Sat to Sun, looked up through their
    // digits, so Tab moves through the boxes in the order they appear on screen.
    for (int column = 0; column < 6; ++column)
        QWidget::setTabOrder(chkday[days[column].first - 1], chkday[days[column + 1].first - 1]);

    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(times);
    layout->addLayout(week);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons.ok, &QPushButton::clicked, this, &frmTimeBetween::cmdOK_Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &frmTimeBetween::reject);
}

void frmTimeBetween::setObject(const clsConditionPtr &condition)
{
    m_condition = condition;
    DisplayCondition();
}

void frmTimeBetween::DisplayCondition()
{
    // Without a condition, the boxes stay clear and both pickers keep their defaults.
    if (!m_condition)
        return;
    // Each digit from 1 to 7 is tested against CheckDate separately, so the boxes mirror exactly
    // the days it contains.
    for (int day = 1; day <= 7; ++day)
        chkday[day - 1]->setChecked(RuleValues::HasDay(m_condition->CheckDate, day));
    // A stored time outside the day shows as 00:00.
    DTPFrom->setTime(QTime(m_condition->StartHour, m_condition->StartMinute));
    DTPTo->setTime(QTime(m_condition->EndHour, m_condition->EndMinute));
}

void frmTimeBetween::cmdOK_Click()
{
    // Filled in digit order, so ticked[0] is Sunday and ticked[6] is Saturday, whatever the screen
    // order.
    std::array<bool, 7> ticked{};
    for (int day = 0; day < 7; ++day)
        ticked[day] = chkday[day]->isChecked();
    const QString checkDate = RuleValues::CheckDateOf(ticked);
    // Nothing is written while CheckDateOf gives an empty string, so the condition keeps its old
    // days and times.
    if (checkDate.isEmpty()) {
        UserDialogs::message(this, QMessageBox::NoIcon, ProgramInfo::Title,
                             QStringLiteral("Please specify the date you want to process the "
                                            "message"));
        return;
    }
    if (m_condition) {
        m_condition->CheckDate = checkDate;
        // Hours (0 to 23) and minutes (0 to 59) fit in qint16. The order of the two times is not
        // checked, so 21:00 to 9:00 is stored as entered.
        m_condition->StartHour = qint16(DTPFrom->time().hour());
        m_condition->StartMinute = qint16(DTPFrom->time().minute());
        m_condition->EndHour = qint16(DTPTo->time().hour());
        m_condition->EndMinute = qint16(DTPTo->time().minute());
    }
    confirm();
}
