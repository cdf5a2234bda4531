#pragma once

#include "AccountTestRun.h"
#include "clsAccount.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The account test window: shows the run of AccountTestRun, which starts by
// itself 200 ms after the window is shown. It cannot be closed while a part
// runs.
class frmAccountTest : public QDialog
{
    Q_OBJECT

public:
    explicit frmAccountTest(QWidget *parent = nullptr);
    ~frmAccountTest() override;

    // Tests the account in a new window, modal over owner.
    static void Run(QWidget *owner, const clsAccountPtr &account);

    void setAccount(const clsAccountPtr &account);
    AccountTestRun *run() const { return m_run.get(); }

    void cmdStop_Click();
    void cmdClose_Click();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    QPixmap picture(AccountTestRun::Picture which) const;

    std::unique_ptr<AccountTestRun> m_run;
    bool m_started = false;
    bool m_hourglass = false;
    QString m_shownReport;

    QLabel *ImgSMTP = nullptr;
    QLabel *lblSMTPDesc = nullptr;
    QLabel *imgPOP = nullptr;
    QLabel *lblPopDesc = nullptr;
    QLabel *lblSMTPServer = nullptr;
    QLabel *lblSMTPServerAddress = nullptr;
    QLabel *lblPopServer = nullptr;
    QLabel *lblPopServerAddress = nullptr;
    QLabel *lblEmail = nullptr;
    QLabel *lblEmailAddresss = nullptr;
    QPlainTextEdit *txtReport = nullptr;
    QPushButton *cmdStop = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *imgOutbox = nullptr;
    QLabel *imgInbox = nullptr;
    QLabel *imgCompleted = nullptr;
    QLabel *imgFailed = nullptr;
};
