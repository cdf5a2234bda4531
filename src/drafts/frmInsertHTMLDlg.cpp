#include "frmInsertHTMLDlg.h"

#include "DialogParts.h"
#include "HtmlEditControl.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmInsertHTMLDlg::frmInsertHTMLDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInsertHTMLDlg"));
    setWindowTitle(QStringLiteral("Insert HTML code"));

    Label1 = new QLabel(QStringLiteral("Please enter your HTML source code here:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TXThtml = new QPlainTextEdit(this);
    TXThtml->setObjectName(QStringLiteral("TXThtml"));
    TXThtml->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TXThtml->setTabChangesFocus(true);
    TXThtml->setPlainText(QStringLiteral("<B> type your HTML code  here </B>\n"));
    TXThtml->setFixedSize(420, 200);
    Label1->setBuddy(TXThtml);

    cmdOK = DialogParts::button(QStringLiteral("OK"), "cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertHTMLDlg::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TXThtml);
    layout->addLayout(DialogParts::buttonRow({cmdOK, cmdCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmInsertHTMLDlg::cmdOK_Click()
{
    // A control that cannot take the HTML now keeps nothing; the dialog
    // closes all the same, as after a paste.
    if (m_editControl)
        m_editControl->pasteHTML(TXThtml->toPlainText());
    accept();
}
