#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The report of a rule test run: the session log of the test, which the user
// can save as a text file. The receive window shows it when the session
// closes.
class frmRuleTestReport : public QDialog
{
    Q_OBJECT

public:
    explicit frmRuleTestReport(QWidget *parent = nullptr);

    QPlainTextEdit *txtReport = nullptr;

    // Asks for a file name until the user picks a new file, agrees to
    // replace an existing one, or cancels; then writes the report.
    void cmdSave_Click();
    void cmdClose_Click();

private:
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
};
