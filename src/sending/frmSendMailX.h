#pragma once

#include "SendJobQueue.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The send window: the task list of the queued campaigns, the running
// job's progress and the error pane, over the SendJobQueue that does the
// work. One window serves the program: it is made and loaded by the first
// AddToCollection and deletes itself when it unloads.
class frmSendMailX : public QDialog
{
    Q_OBJECT

public:
    // The program's send window, made and loaded on first use.
    static frmSendMailX *instance();
    // The window when it is loaded, else null.
    static frmSendMailX *loaded();
    // What the schedulers and the campaign windows call: AddToCollection on
    // the program's window for each campaign, then Start with the catalog,
    // which shows the window unless hidden.
    static void Queue(const clsMailPtr &oMail);
    static void Start(const clsCatalogPtr &catalog, bool hidden);
    // Unloads the window when it is loaded; never refused.
    static void UnloadSendWindow();

    SendJobQueue &queue() { return *m_queue; }

    // The callers' order: AddToCollection for each campaign, then Catalog,
    // then Show (or nothing, to send unseen).
    void AddToCollection(const clsMailPtr &oMail) { m_queue->AddToCollection(oMail); }
    void setCatalog(const clsCatalogPtr &catalog) { m_queue->setCatalog(catalog); }

    // The row icons by key: "Normal", "Sending", "Completed" and "Error".
    static QIcon ImageList1(const QString &key);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    frmSendMailX();
    ~frmSendMailX() override;

    void createControls();
    void showState();
    void Form_Unload();

    SendJobQueue *m_queue;
    bool m_closingFromCode = false;
    qsizetype m_errorPaneShown = 0; // characters of the error pane in rtfError

    QLabel *imgAnimation = nullptr;
    QLabel *imgError = nullptr;
    QLabel *lblConnect = nullptr;
    QPushButton *cmdStop = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *pbrProgress = nullptr;
    QLabel *lblDuration = nullptr;
    QLabel *lblsent = nullptr;
    QLabel *lblUnsent = nullptr;
    QLabel *lblSkip = nullptr;
    QTabWidget *SSTab1 = nullptr;
    QTreeWidget *lvwTasks = nullptr;
    QPlainTextEdit *rtfError = nullptr;
    QLabel *lblStatusBar = nullptr;

    static QPointer<frmSendMailX> s_instance;
};
