#pragma once

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QPixmap;
class QPushButton;
class QSize;
class QStackedWidget;
class QWidget;

// The band across the top of a wizard (picTitle): a banner picture and the
// title (lblTitle) in bold blue.
struct TitleBand
{
    TitleBand(QWidget *parent, const QPixmap &banner);

    QFrame *picTitle = nullptr;
    QLabel *lblTitle = nullptr;
};

// The frame the program's wizards share: a title band (picTitle: a banner
// picture and the step title in bold blue), the steps stacked at one place
// with only the current one shown, a separator line and the buttons Cancel,
// "< &Back" and "&Next >" (the default), whose Tag reads "Finish" on the last
// step. The wizard wires the buttons itself.
struct WizardFrame
{
    // Lays out `wizard` at a fixed size around the steps (1, 2, ... in
    // order), each named "fraStep_" and its number, on pages of at least
    // pageSize (more where a step needs it).
    WizardFrame(QDialog *wizard, const QPixmap &banner, const QList<QWidget *> &steps,
                const QSize &pageSize);

    // Shows a step (numbered from 1) under its title.
    void showPage(int step, const QString &title, bool backEnabled);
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
