#pragma once

#include "RuleValueDialog.h"
#include "clsCondition.h"

#include <array>

class QCheckBox;
class QTimeEdit;

// "Time Period": the weekdays and the time of day of a time condition.
// chkday_1 to chkday_7 are the weekday digits of CheckDate (1 Sunday ... 7
// Saturday), laid out Monday to Sunday.
class frmTimeBetween : public RuleValueDialog
{
    Q_OBJECT

public:
    explicit frmTimeBetween(QWidget *parent = nullptr);

    clsConditionPtr Object() const { return m_condition; }
    // Shows the condition's days and times.
    void setObject(const clsConditionPtr &condition);

    void cmdOK_Click();

private:
    void DisplayCondition();

    clsConditionPtr m_condition;
    QTimeEdit *DTPFrom = nullptr;
    QTimeEdit *DTPTo = nullptr;
    std::array<QCheckBox *, 7> chkday{}; // index = weekday digit - 1
};
