/*
 * Builds the log-on prompt: a question icon and a wrapped prompt above a group holding the server
 * name, the user name field and the password field, with OK and Cancel below. Each setter writes
 * both its member and the matching widget, so the setters must run after construction and before
 * the prompt is shown. OK refuses while either field is empty and otherwise copies both fields
 * into the members and accepts. Cancel rejects without touching the members, so the getters then
 * return what the setters last gave.
 */
#include "frmPassword.h"

#include "DialogParts.h"
#include "ProgramInfo.h"
#include "UserDialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmPassword::frmPassword(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Password"));
    // Only a title bar and a close box are asked for, and the fixed-size layout below keeps the
    // user from resizing the prompt.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *prompt = new QLabel(
        QStringLiteral("Please enter your user name and password for the following server:"), this);
    prompt->setWordWrap(true);

    auto *logon = new QGroupBox(QStringLiteral("Logon"), this);
    logon->setObjectName(QStringLiteral("fraLogon"));
    lblServer = new QLabel(logon);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    txtUserName = new QLineEdit(logon);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(logon);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // Typed characters are masked.
    txtPassword->setEchoMode(QLineEdit::Password);
    auto *rows = new QFormLayout(logon);
    auto *serverLabel = new QLabel(QStringLiteral("Server:"), logon);
    serverLabel->setBuddy(lblServer);
    rows->addRow(serverLabel, lblServer);
    auto *userLabel = new QLabel(QStringLiteral("User Name: "), logon);
    userLabel->setBuddy(txtUserName);
    rows->addRow(userLabel, txtUserName);
    auto *passwordLabel = new QLabel(QStringLiteral("Password:"), logon);
    passwordLabel->setBuddy(txtPassword);
    rows->addRow(passwordLabel, txtPassword);

    cmdOk = DialogParts::button(QStringLiteral("OK"), "cmdOk", this);
    cmdCancel = DialogParts::button(QStringLiteral("Cancel"), "cmdCancel", this);
    // Neither button is the default one.
    cmdOk->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdOk, &QPushButton::clicked, this, &frmPassword::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPassword::cmdCancel_Click);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(prompt, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(logon);
    layout->addLayout(DialogParts::buttonRow({cmdOk, cmdCancel}));
    // The dialog's size follows its layout's size hint, so its size is fixed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(380);
    txtUserName->setMinimumWidth(220);
}

void frmPassword::setServer(const QString &server)
{
    m_server = server;
    lblServer->setText(server);
}

void frmPassword::setUsername(const QString &user)
{
    m_username = user;
    txtUserName->setText(user);
}

void frmPassword::setPassword(const QString &password)
{
    m_password = password;
    txtPassword->setText(password);
}

void frmPassword::cmdOk_Click()
{
    // The fields are checked, not the members, so a prefilled value the user cleared is refused
    // too; text of spaces alone passes.
    if (txtUserName->text().isEmpty() || txtPassword->text().isEmpty()) {
        UserDialogs::message(this, QMessageBox::Information, ProgramInfo::Title,
                             QStringLiteral("Please enter your login name and password"));
        return;
    }
    // The members change only here, after the check, so a rejected prompt keeps the values its
    // setters gave.
    m_username = txtUserName->text();
    m_password = txtPassword->text();
    accept();
}

void frmPassword::cmdCancel_Click()
{
    // Used by the Cancel button; the members are left untouched.
    reject();
}
