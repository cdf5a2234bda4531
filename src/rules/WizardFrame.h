#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The frame the rule and auto-reply wizards share: the title strip
// (picTitle with lblTitle), the pages fraStep_1 ... on a stack, and the
// buttons Cancel, "< &Back" and "&Next >", whose Tag reads "Finish" on the
// last step.
struct WizardFrame
{
    // Lays the frame out as the dialog's whole content; pages are numbered
    // from 1 in the order given.
    WizardFrame(QDialog *dialog, const QList<QWidget *> &pages);

    // Shows a page under its title.
    void showPage(int page, const QString &title, bool backEnabled);
    // The Next button as "Finish" (Tag "Finish") or as "&Next >" (Tag "Next").
    void setFinish(bool finish);
    bool isFinish() const;

    // "If you cancel the wizard now, ..." with Yes and No: true for Yes.
    static bool ConfirmCancel(QWidget *parent);

    QWidget *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QStackedWidget *pages = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
};

// A wizard window: Cancel, Esc and the close box all go to CloseForm, which
// decides whether the wizard may close.
class WizardDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    void cmdCancel_Click() { CloseForm(); }
    void reject() override { CloseForm(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    virtual void CloseForm() = 0;
};
