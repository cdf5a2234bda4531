#include "WizardFrame.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WizardFrame::WizardFrame(QDialog *wizard, const QPixmap &banner, QWidget *pages,
                         const QList<QWidget *> &steps, const QSize &pageSize)
{
    auto *band = new QFrame(wizard);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    auto *picture = new QLabel(band);
    picture->setObjectName(QStringLiteral("imgTitle"));
    picture->setPixmap(banner);
    lblTitle = new QLabel(band);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblTitle->setFont(bold);
    lblTitle->setStyleSheet(QStringLiteral("color: blue"));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(picture);
    bandLayout->addWidget(lblTitle, 1);

    auto *pageLayout = new QVBoxLayout(pages);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < steps.size(); ++i) {
        QWidget *step = steps[i];
        step->setObjectName(QStringLiteral("fraStep%1").arg(i + 1));
        step->setParent(pages);
        step->hide();
        pageLayout->addWidget(step);
    }
    pages->setFixedSize(pageSize);

    auto *line = new QFrame(wizard);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), wizard);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdBack = new QPushButton(QStringLiteral("< &Back"), wizard);
    cmdBack->setObjectName(QStringLiteral("cmdBack"));
    cmdNext = new QPushButton(QStringLiteral("&Next >"), wizard);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdNext->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdBack);
    buttons->addWidget(cmdNext);

    auto *layout = new QVBoxLayout(wizard);
    layout->addWidget(band);
    layout->addWidget(pages);
    layout->addWidget(line);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
