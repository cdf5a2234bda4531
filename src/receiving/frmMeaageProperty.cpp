/*
 * Builds the header viewer dialog: a fixed-size window with a labelled, read-only text pane above
 * a single OK button, stacked top to bottom. setMessageProperty replaces the pane's whole text, so
 * the caller fills the dialog after constructing it and before showing it.
 */
#include "frmMeaageProperty.h"

#include "DialogParts.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmMeaageProperty::frmMeaageProperty(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmMeaageProperty"));
    setWindowTitle(QStringLiteral("Message Property"));

    txtProperty = new QPlainTextEdit(this);
    txtProperty->setObjectName(QStringLiteral("txtProperty"));
    txtProperty->setReadOnly(true);
    // Headers keep their own line breaks. Without wrapping, long lines scroll sideways, and both
    // scroll bars stay visible even when the text fits.
    txtProperty->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtProperty->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProperty->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtProperty->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtProperty->setMinimumSize(520, 300);
    // The menu colour, as the read-only text of a property sheet.
    QPalette palette = txtProperty->palette();
    palette.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
    txtProperty->setPalette(palette);
    auto *label = DialogParts::buddyLabel(QStringLiteral("Internet headers for this message:"),
                                          txtProperty, this, "Label1");

    cmdOK = DialogParts::button(QStringLiteral("OK"), "cmdOK", this);
    // As the default button, OK is the one Enter presses.
    cmdOK->setDefault(true);
    // OK answers Enter and, as the dialog's cancel, Escape: both close.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(txtProperty, 1);
    layout->addLayout(DialogParts::buttonRow({cmdOK}));
    // SetFixedSize pins the dialog to its layout's size, so the user cannot resize it; the pane's
    // 520 by 300 minimum sets the smallest that size can be.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmMeaageProperty::setMessageProperty(const QString &headers)
{
    txtProperty->setPlainText(headers);
}
