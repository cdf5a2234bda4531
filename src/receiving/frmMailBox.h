#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The progress of one POP3 session the user started: headline, status line,
// message counter, the errors met, and Stop, Hide and the detail button.
// Until it may close (an error was shown, or the session ended with errors)
// Hide and the close box only hide it.
class frmMailBox : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ClosedHeightTwips = 2100;
    static constexpr int OpenHeightTwips = 5790;
    // The heights include the title bar and borders; the rest is the
    // window's inside.
    static constexpr int FrameTwips = 360;

    explicit frmMailBox(QWidget *owner = nullptr);

    qint32 TotalMessage() const { return m_totalMessage; }
    void setTotalMessage(qint32 total);
    void ErrorDisplay(qint32 ErrCode, const QString &sErrDesc);
    // A line in the error list that does not stop the session: the list is
    // opened, and the window stays open with it at the end.
    void WarningDisplay(const QString &text);
    void Progress(qint32 iMessage);
    void UpdateProgress(qint32 iMessage, qint32 iTotalMessage, qint32 Status);
    // Unloads the window after a session, or keeps it open to show its
    // errors.
    void CloseForm();
    void UpdateDebugMsg(const QString &sDebugMsg);
    // A new session starts: Stop is enabled while one runs, also after the
    // errors of an earlier one.
    void BeginSession();
    bool Closable() const { return m_closable; }

    QLabel *imgAnimation = nullptr;
    QLabel *imgError = nullptr;
    QLabel *lblConnect = nullptr;
    QPushButton *cmdHide = nullptr;
    QPushButton *cmdStop = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdShowDetail = nullptr;
    QProgressBar *pbrProgress = nullptr;
    QLabel *lblDebugMsg = nullptr;
    QPlainTextEdit *rtfErrorLog = nullptr;

    void cmdShowDetail_Click();
    void cmdStop_Click();
    void cmdHide_Click();

Q_SIGNALS:
    void StopProcess();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Appends the line to the error list and shows the list.
    void appendToErrorLog(const QString &line);
    void setHeightTwips(int twips);
    void setProgressValue(qint32 iMessage);

    qint32 m_totalMessage = 0;
    bool m_closable = false;
};
