/*
 * Builds the layout the wizards share on the dialog passed in: a white title strip, a stack of
 * pages, a sunken line and a row of buttons. showPage and setFinish then change which page, title
 * and Next caption are shown. The Next button carries a "Tag" property, so isFinish reads the
 * Finish state from the property rather than from the caption. WizardDialog sends every way of
 * closing to CloseForm.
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
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The dynamic property name that setFinish writes and isFinish reads.
const char *const TagProperty = "Tag";
}

WizardFrame::WizardFrame(QDialog *dialog, const QList<QWidget *> &pageList)
{
    auto *strip = new QFrame(dialog);
    strip->setObjectName(QStringLiteral("picTitle"));
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Base);
    auto *banner = new QLabel(strip);
    banner->setPixmap(dialog->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32));
    lblTitle = new QLabel(strip);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    lblTitle->setStyleSheet(QStringLiteral("color: blue"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->addWidget(lblTitle, 1);
    stripLayout->addWidget(banner);
    picTitle = strip;

    pages = new QStackedWidget(dialog);
    for (int page = 0; page < pageList.size(); ++page) {
        // The page at index 0 becomes fraStep_1, matching the 1-based numbers that showPage takes.
        pageList.at(page)->setObjectName(QStringLiteral("fraStep_%1").arg(page + 1));
        pages->addWidget(pageList.at(page));
    }

    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", dialog);
    cmdBack = DialogParts::button(QStringLiteral("< &Back"), "cmdBack", dialog);
    cmdNext = DialogParts::button(QStringLiteral("&Next >"), "cmdNext", dialog);
    cmdNext->setDefault(true);
    // Sets the Tag to "Next" from the start, so isFinish is false before any page is shown.
    setFinish(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);

    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(strip);
    layout->addWidget(pages, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The dialog is fixed to the layout's size hint, which for the stack covers its largest page.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WizardFrame::showPage(int page, const QString &title, bool backEnabled)
{
    // The page is 1-based, so showPage(2, ...) shows fraStep_2.
    pages->setCurrentIndex(page - 1);
    lblTitle->setText(title);
    cmdBack->setEnabled(backEnabled);
    // Cancel is enabled again on every page change, whatever disabled it before.
    cmdCancel->setEnabled(true);
}

void WizardFrame::setFinish(bool finish)
{
    cmdNext->setText(finish ? QStringLiteral("Finish") : QStringLiteral("&Next >"));
    cmdNext->setProperty(TagProperty, finish ? QStringLiteral("Finish") : QStringLiteral("Next"));
}

bool WizardFrame::isFinish() const
{
    // A Tag of "finish" in any letter case also counts as Finish.
    return cmdNext->property(TagProperty)
               .toString()
               .compare(QLatin1String("Finish"), Qt::CaseInsensitive)
           == 0;
}

bool WizardFrame::ConfirmCancel(QWidget *parent)
{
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
    // The close is refused here, and CloseForm alone decides whether and how the dialog closes.
    event->ignore();
    CloseForm();
}
