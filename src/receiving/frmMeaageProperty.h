#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The header viewer: the Internet headers of one stored message, read-only
// (they can be selected and copied). The opener sets MessageProperty and
// shows it modally.
class frmMeaageProperty : public QDialog
{
    Q_OBJECT

public:
    explicit frmMeaageProperty(QWidget *parent = nullptr);

    void setMessageProperty(const QString &headers);

    QPlainTextEdit *txtProperty = nullptr;
    QPushButton *cmdOK = nullptr;
};
