#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The POP3 log-on prompt: asks for the user name and password of a server
// whose account lacks them. It stores nothing; the caller reads Username
// and Password afterwards (Cancel leaves them as they were) and makes a
// new prompt for each use.
class frmPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmPassword(QWidget *parent = nullptr);

    QString Server() const { return m_server; }
    void setServer(const QString &server);
    QString Username() const { return m_username; }
    void setUsername(const QString &user);
    QString Password() const { return m_password; }
    void setPassword(const QString &password);

    void cmdOk_Click();
    void cmdCancel_Click();

private:
    QString m_server;
    QString m_username;
    QString m_password;

    QLabel *lblServer = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;
};
