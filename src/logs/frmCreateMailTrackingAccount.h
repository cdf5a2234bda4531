#pragma once

#include "TrackingClient.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;

// The tracking account sign-up: an information page, then the sign-up form
// whose "Sign Up" creates the account and stores its id in the program
// settings. The rules are in TrackingSignUp; this is widgets and wiring.
class frmCreateMailTrackingAccount : public QDialog
{
    Q_OBJECT

public:
    explicit frmCreateMailTrackingAccount(QWidget *parent = nullptr);

    // Shows the dialog modally over owner; the result is the stored id.
    static void Run(QWidget *owner);

    // The form as the request sends it.
    TrackingAccountForm Form() const;
    bool Requesting() const { return m_requesting; }

    // Refused while the request runs: it waits on a local event loop, and
    // the dialog must outlive it.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeInfoPage();
    QWidget *makeSignUpPage();
    void Form_Load();
    void cmdMoreInfo_Click();
    void chkBillingAddress_Click(bool checked);
    void cmdSubmit_Click();
    void setStatus(const QString &text);

    TrackingClient m_client;
    bool m_requesting = false;

    QStackedWidget *m_pages;
    QWidget *picInfo;
    QLabel *lblDescription;
    QPushButton *cmdMoreInfo;
    QPushButton *cmdSignUp;
    QPushButton *cmdClose_1;

    QLabel *lblDetails;
    QLineEdit *txtName;
    QLineEdit *txtEmail;
    QPlainTextEdit *txtAddress;
    QLineEdit *txtCity;
    QLineEdit *txtState;
    QLineEdit *txtZipCode;
    QComboBox *cboCountry;
    QLineEdit *txtFax;
    QLineEdit *txtWebSite;
    QLineEdit *txtPhone;
    QLineEdit *txtCompanyName;
    QPlainTextEdit *txtBillingAddress;
    QCheckBox *chkBillingAddress;
    QLineEdit *txtCardName;
    QLineEdit *txtCreditCardNumber;
    QComboBox *cboCreditCardType;
    QComboBox *cboMM;
    QComboBox *cboYY;
    QLineEdit *txtSecurityCode;
    QPushButton *cmdSubmit;
    QPushButton *cmdClose_0;
    QStatusBar *sbrCreateEmailTrackingAccount;
    QProgressBar *pbrProgress;
};
