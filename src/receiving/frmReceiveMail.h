#pragma once

#include "ReceiveRuleHost.h"
#include "ReceiveSession.h"
#include "ReceiveView.h"
#include "clsAccount.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class MailFolderTree;
class MailListModel;
class MailListView;
class MailStore;
class MailboxCommands;
struct MailboxRow;
class MessageViewPane;
class ReceiveClient;
class clsCatalog;
class frmMailBox;

// The receive window of one mail account: drives its POP3 sessions (shown
// for a user's command, or loaded hidden for a scheduled check) and shows
// the account's mailbox, a folder tree, a message list and a viewer. The
// mailbox's own commands fill the tool bar, the tree and the viewer.
class frmReceiveMail : public QMainWindow, private ReceiveView
{
    Q_OBJECT

public:
    // The client is the real POP3 client unless a test hands in another.
    explicit frmReceiveMail(ReceiveClient *client = nullptr, QWidget *parent = nullptr);
    ~frmReceiveMail() override;

    clsAccountPtr Account() const { return m_session->Account(); }
    void setAccount(const clsAccountPtr &account) { m_session->setAccount(account); }
    QSharedPointer<clsCatalog> Catalog() const { return m_session->Catalog(); }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_session->setCatalog(catalog); }
    qint16 Action() const { return m_session->Action(); }
    void setAction(qint16 action) { m_session->setAction(action); }
    void setSchedule(bool schedule) { m_session->setSchedule(schedule); }
    void setTestRule(bool test) { m_session->setTestRule(test); }
    ReceiveSession &Session() { return *m_session; }
    QSharedPointer<MailStore> Store() const { return m_oMailStore; }
    frmMailBox *ProgressWindow() const;

    // The set-up; false when it stopped early (then the window has ended
    // its request: ReceiveMailDone follows as after a session).
    bool Form_Load();
    // The first mailing list of that name's file, or empty.
    QString GetMailingListFile(const QString &sListName) const;

    // The openers the main window is given.
    static void RetrieveMessage(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                const clsAccountPtr &account, qint16 nAction, bool ruleTest);
    static std::function<void()> ScheduleReceiveMail(const QSharedPointer<clsCatalog> &catalog,
                                                     const clsAccountPtr &account,
                                                     std::function<void()> done);
    static void UnloadMailBox();
    // Panel 2 of the main window: its text and the check-mail picture.
    static std::function<void(const QString &text, bool picture)> &mainStatus();

    // The message list: the model of its rows, and the folder it shows.
    MailListModel *MailList() const { return m_list; }
    // The view of the shown message below the list.
    MessageViewPane *MessageView() const { return m_messageView; }
    QString CurrentFolder() const { return m_sCurrentFolder; }
    void setCurrentFolder(const QString &folder) { m_sCurrentFolder = folder; }
    // Fills the list with a folder's messages from the store's index and
    // shows the first of them.
    void loadMails(const QString &folder);
    // The ids of the selected and of the ticked rows, in the shown order.
    QStringList SelectedIds() const;
    QStringList CheckedIds() const;
    // A receive session runs.
    bool Busy() const { return m_session->Busy(); }
    // The list's column widths from its width.
    void ResizeWidth();

    QTimer *tmrstart = nullptr;
    QToolBar *tlbReceivedMail = nullptr;
    QTreeWidget *trwMailFolder = nullptr;
    MailListView *lvwMailList = nullptr;
    QWidget *webHTMLMsg = nullptr;
    QLabel *StatusBar1Panel1 = nullptr;
    QLabel *StatusBar1Panel2 = nullptr;
    QMenu *mnuPopup = nullptr;
    QAction *mnuSelectOpenMail = nullptr;
    QAction *mnuSelectUnReadMsg = nullptr;
    QAction *mnuSelectAllMsg = nullptr;
    QAction *mnuDeSelectAll = nullptr;
    QAction *mnuProperty = nullptr; // the header viewer of the selected row

Q_SIGNALS:
    void ReceiveMailDone();
    // A row's message is to be shown: the user clicked it (not while
    // Shift is held), or a load or a session showed the first row.
    void MailClicked(const QString &id);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ReceiveView
    void AskLogon(const QString &server, QString &user, QString &password) override;
    void ProgressOpen() override;
    bool HasProgress() const override { return !m_frmMailBox.isNull(); }
    void ProgressConnect(const QString &text) override;
    void ProgressStatus(const QString &text) override;
    void ProgressTotal(qint32 total) override;
    void Progress(qint32 message) override;
    void ProgressError(qint32 code, const QString &text) override;
    void ProgressWarning(const QString &text) override;
    void ProgressClose() override;
    void SetStatusPanel(int panel, const QString &text) override;
    void SetMainStatus(const QString &text, bool picture) override;
    bool AddRow(const ReceivedRow &row) override;
    int RowCount() const override;
    void ShowFirstRow() override;
    void EnableToolbar(bool busy) override;
    void ShowRuleTestReport(const QString &report) override;
    void ShowRefusal(const QString &text) override;

    void buildWindow();
    void buildPopupMenu();
    void tmrstart_Timer();
    void lvwMailList_ColumnClick(int column);
    void lvwMailList_ItemCheck();
    void lvwMailList_MouseDown();
    void showRow(int row);
    // The bar between list and view, in twips from the window's top: held
    // between its limits.
    int barTop() const;
    void ArrangeControls(int top);
    // A bar shows the workspace colour while it is pressed, the button-face
    // colour after each layout.
    static void paintBar(QWidget *bar, bool pressed);
    int pixels(int twips) const;
    int twips(int pixels) const;

    std::unique_ptr<ReceiveClient> m_oPop3;
    ReceiveRuleHost m_host;
    std::unique_ptr<ReceiveSession> m_session;
    QSharedPointer<MailStore> m_oMailStore;
    QPointer<frmMailBox> m_frmMailBox;
    QString m_sMailBoxPath;
    MailListModel *m_list = nullptr;
    QSplitter *m_panes = nullptr;        // tree | list and view
    QSplitter *m_messagePanes = nullptr; // list / view
    QString m_sCurrentFolder;
    int m_sortColumn = 4;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    // The folder tree and the tool bar's commands.
    void wireFolderTree();
    void wireCommands();
    QList<MailboxRow> mailboxRows() const;
    MailFolderTree *m_folderTree = nullptr;
    std::unique_ptr<MailboxCommands> m_commands;
    QList<QAction *> m_toolButtons; // tlbReceivedMail's buttons in order
    // The message view.
    void wireMessageView();
    void lvwMailList_ItemClick(const QString &id);
    void showCaptions(int row);
    void mnuProperty_Click();
    MessageViewPane *m_messageView = nullptr;
};
