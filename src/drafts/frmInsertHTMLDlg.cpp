/*
 * Builds the fixed-size "Insert HTML code" dialog: a label, a text box pre-filled with sample
 * markup, and an OK/Cancel row. OK pastes the box's text over the selection of the control given
 * through setEditControl and accepts; Cancel only rejects. Without a control set, OK inserts
 * nothing.
 */
#include "frmInsertHTMLDlg.h"

#include "DialogParts.h"
#include "HtmlEditControl.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmInsertHTMLDlg::frmInsertHTMLDlg(QWidget *parent)
    : QDialog(parent, DialogParts::FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmInsertHTMLDlg"));
    setWindowTitle(QStringLiteral("Insert HTML code"));

    TXThtml = new QPlainTextEdit(this);
    TXThtml->setObjectName(QStringLiteral("TXThtml"));
    TXThtml->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus to the buttons instead of typing a tab into the HTML.
    TXThtml->setTabChangesFocus(true);
    TXThtml->setPlainText(QStringLiteral("<B> type your HTML code  here </B>\n"));
    TXThtml->setFixedSize(420, 200);
    Label1 = DialogParts::buddyLabel(QStringLiteral("Please enter your HTML source code here:"),
                                     TXThtml, this, "Label1");

    const DialogParts::ButtonRow buttons = DialogParts::okCancelRow(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertHTMLDlg::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TXThtml);
    layout->addLayout(buttons.layout);
    // The layout holds the dialog at its contents' size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmInsertHTMLDlg::cmdOK_Click()
{
    // A control that cannot take the HTML now keeps nothing; the dialog
    // closes all the same, as after a paste.
    if (m_editControl)
        m_editControl->pasteHTML(TXThtml->toPlainText());
    // OK always closes with the Accepted result, whether or not anything was pasted.
    accept();
}
