#pragma once

#include "RuleValueDialog.h"
#include "clsAction.h"

class QLineEdit;

// "Run a Program": the program a StartProgram action starts. OK takes a
// path only when it names an executable file, and writes it into File1 as
// typed.
class frmSelectProgram : public RuleValueDialog
{
    Q_OBJECT

public:
    explicit frmSelectProgram(QWidget *parent = nullptr);

    clsActionPtr Action() const { return m_action; }
    // Shows the action's program.
    void setAction(const clsActionPtr &action);

    void cmdBrowse_Click();
    void cmdOK_Click();

private:
    clsActionPtr m_action;
    QLineEdit *txtProgramLocation = nullptr;
};
