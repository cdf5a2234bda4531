/*
 * A white, fixed-size box showing three counts: valid, invalid and unconfirmed addresses. The
 * labels start at "0" and are filled from m_valid, m_invalid and m_unconfirm on every show, so
 * those values must be set before the box is shown. Ok accepts the dialog.
 */
#include "frmStatistic.h"

#include "DialogParts.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmStatistic::frmStatistic(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setWindowTitle(QStringLiteral("Validation Statistics"));
    // Without auto-fill, the white Window colour set in the palette would not be painted behind
    // the child widgets.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Makes one blue value label starting at "0", named so it can be found by object name.
    const auto value = [this](const char *name) {
        auto *label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QLatin1String(name));
        label->setStyleSheet(QStringLiteral("color: blue"));
        return label;
    };
    lblValidAddress = value("lblValidAddress");
    lblInValidAddress = value("lblInValidAddress");
    lblUnConfirm = value("lblUnConfirm");
    auto *form = new QFormLayout;
    form->addRow(DialogParts::buddyLabel(QStringLiteral("Number of Valid Email addresses:"),
                                         lblValidAddress, this),
                 lblValidAddress);
    form->addRow(DialogParts::buddyLabel(QStringLiteral("Number of Invalid Email addresses:"),
                                         lblInValidAddress, this),
                 lblInValidAddress);
    form->addRow(DialogParts::buddyLabel(QStringLiteral("Number of Un-Confirmed Email addresses:"),
                                         lblUnConfirm, this),
                 lblUnConfirm);
    QPushButton *Command1 = DialogParts::button(QStringLiteral("&Ok"), "Command1", this);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(DialogParts::buttonRow({Command1}));
    // The box is fixed at its contents' size, but never smaller than 340 by 150 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(340, 150)));
}

void frmStatistic::showEvent(QShowEvent *event)
{
    // The counts are copied only here, so changing them while the box is open does not show until
    // the next show. The loop after these lines pops every stacked override cursor, not just one.
    lblValidAddress->setText(QString::number(m_valid));
    lblInValidAddress->setText(QString::number(m_invalid));
    lblUnConfirm->setText(QString::number(m_unconfirm));
    // A run may have left the busy pointer on.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The base handler runs after the labels are filled, so the first paint already shows the new
    // counts.
    QDialog::showEvent(event);
}
