#pragma once

#include <QDialog>

class HtmlEditControl;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Insert HTML code": pastes the HTML the user types, as typed, over the
// selection of an HTML editing control.
class frmInsertHTMLDlg : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertHTMLDlg(QWidget *parent = nullptr);

    void setEditControl(HtmlEditControl *control) { m_editControl = control; }

    QLabel *Label1 = nullptr;
    QPlainTextEdit *TXThtml = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void cmdOK_Click();

    HtmlEditControl *m_editControl = nullptr;
};
