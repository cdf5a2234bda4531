/*
 * Builds the layout the program's wizards share inside a given dialog: a title band, a stack of
 * step pages, a separator and the Cancel, Back and Next buttons. WizardFrame only creates and
 * places these widgets, which the dialog owns. The wizard connects the buttons and calls showPage
 * and setFinish as it moves between steps, reading isFinish to tell Finish from Next. WizardDialog
 * routes every way of closing through CloseForm.
 */
#include "WizardFrame.h"

#include "DialogParts.h"
#include "UserDialogs.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// A dynamic property on the Next button that holds "Next" or "Finish" and is read back by
// isFinish.
const char *const TagProperty = "Tag";
}

TitleBand::TitleBand(QWidget *parent, const QPixmap &banner)
{
    picTitle = new QFrame(parent);
    picTitle->setObjectName(QStringLiteral("picTitle"));
    picTitle->setAutoFillBackground(true);
    picTitle->setBackgroundRole(QPalette::Base);
    auto *picture = new QLabel(picTitle);
    picture->setObjectName(QStringLiteral("imgTitle"));
    picture->setPixmap(banner);
    lblTitle = new QLabel(picTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    lblTitle->setStyleSheet(QStringLiteral("color: blue"));
    auto *bandLayout = new QHBoxLayout(picTitle);
    bandLayout->addWidget(picture);
    bandLayout->addWidget(lblTitle, 1);
}

WizardFrame::WizardFrame(QDialog *wizard, const QPixmap &banner, const QList<QWidget *> &steps,
                         const QSize &pageSize)
{
    // The band only holds two pointers; the widgets it made belong to the wizard, so copying the
    // pointers and dropping the band is enough.
    const TitleBand band(wizard, banner);
    picTitle = band.picTitle;
    lblTitle = band.lblTitle;

    pages = new QStackedWidget(wizard);
    for (int i = 0; i < steps.size(); ++i) {
        steps.at(i)->setObjectName(QStringLiteral("fraStep_%1").arg(i + 1));
        pages->addWidget(steps.at(i));
    }
    // At least the designed size; a step whose texts need more widens the
    // whole wizard rather than being cut off.
    pages->setMinimumSize(pageSize);

    auto *line = new QFrame(wizard);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", wizard);
    cmdBack = DialogParts::button(QStringLiteral("< &Back"), "cmdBack", wizard);
    cmdNext = DialogParts::button(QStringLiteral("&Next >"), "cmdNext", wizard);
    cmdNext->setDefault(true);
    // Sets the initial text and Tag, so isFinish reads false before any step is shown.
    setFinish(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);

    auto *layout = new QVBoxLayout(wizard);
    layout->addWidget(picTitle);
    layout->addWidget(pages);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog take the layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WizardFrame::showPage(int step, const QString &title, bool backEnabled)
{
    pages->setCurrentIndex(step - 1);
    lblTitle->setText(title);
    cmdBack->setEnabled(backEnabled);
    // Cancel is enabled again on every page shown, so a step that disabled it need not restore it.
    cmdCancel->setEnabled(true);
}

void WizardFrame::setFinish(bool finish)
{
    cmdNext->setText(finish ? QStringLiteral("Finish") : QStringLiteral("&Next >"));
    cmdNext->setProperty(TagProperty, finish ? QStringLiteral("Finish") : QStringLiteral("Next"));
}

bool WizardFrame::isFinish() const
{
    return cmdNext->property(TagProperty)
               .toString()
               .compare(QLatin1String("Finish"), Qt::CaseInsensitive)
           == 0;
}

bool WizardFrame::ConfirmCancel(QWidget *parent)
{
    // parent must not be null, since its window title becomes the question's title.
    return UserDialogs::message(
               parent, QMessageBox::Question, parent->windowTitle(),
               QStringLiteral("If you cancel the wizard now, all the changes you have made in "
                              "this wizard will be lost.\r\n\r\nAre you sure you want to cancel "
                              "the wizard now?"),
               QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void WizardDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open and leaves the decision to CloseForm.
    event->ignore();
    CloseForm();
}
