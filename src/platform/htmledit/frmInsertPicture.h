#pragma once

#include <QDialog>

class HtmlEditControl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Insert Picture": pastes a picture tag over the selection of an HTML
// editing control. The HTML editing control shows it for its image command.
class frmInsertPicture : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertPicture(QWidget *parent = nullptr);

    void setEditControl(HtmlEditControl *control) { m_editControl = control; }

    QLabel *Label2 = nullptr;
    QLabel *Label1[3] = {};
    QLineEdit *txtSource = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLineEdit *txtAltText = nullptr;
    QComboBox *cbodAlign = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdOK_Click();
    void cmdBrowse_Click();

    HtmlEditControl *m_editControl = nullptr;
};
