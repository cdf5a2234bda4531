#pragma once

#include <QList>

class QDialog;
class QLabel;
class QPixmap;
class QPushButton;
class QSize;
class QWidget;

// The frame the program's wizards share: a title band (window background,
// a banner picture and the step title in bold blue), the step pages stacked
// at one place with only the current one shown, a separator line and the
// buttons Cancel, "< &Back" and "&Next >" (the default). The wizard wires the
// buttons itself.
struct WizardFrame
{
    // Lays out `wizard` at a fixed size around `pages`, which holds the
    // steps (1, 2, ... in order): each is named "fraStep" and its number and
    // hidden.
    WizardFrame(QDialog *wizard, const QPixmap &banner, QWidget *pages,
                const QList<QWidget *> &steps, const QSize &pageSize);

    QLabel *lblTitle = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
};
