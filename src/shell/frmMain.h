#pragma once

#include "CommandRouting.h"
#include "WindowFactory.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class CheckMailScheduler;
class DeleteRecords;
class FolderTree;
class MainPages;
class MainSplitter;
class MainWindowTray;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolBox;
class QTreeWidget;
class QTreeWidgetItem;
class RecordCommands;
class RecordList;
class SendScheduler;
class clsPreference;

// The program's main window: the tool bar and menus, the left pane with the
// wizard list bar and the folder tree, the right pane with the record list
// and the pages under a title strip, the status bar and the scheduler's
// timers. Start-up hands it the catalog and shows it; closing it asks
// whether to exit and then ends the program. Its rules live in
// InterfaceState, MainWindowLayout, CommandRouting (which route reaches which
// command) and WizardPages; the record commands in RecordCommands and the
// pages in MainPages. The windows of later subsystems are reached through
// the WindowFactory, and a command whose window is not there stays disabled.
//
// Tree nodes and list rows keep their key under modUtility::ListItemKeyRole
// in column 0.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int SchedulerIntervalMs = 60000;
    static constexpr int DefaultFolderIntervalMs = 1000;
    static constexpr int MailingListPollMs = 600;

    // Creates the window's preferences and loads them; the window is not
    // loaded until Show.
    explicit frmMain(const WindowFactory &factory, QWidget *parent = nullptr);
    ~frmMain() override;

    // The one catalog of the process, set by start-up before Show.
    clsCatalogPtr Catalog() const { return m_catalog; }
    void setCatalog(const clsCatalogPtr &catalog) { m_catalog = catalog; }

    // Runs the load handler when the window is not loaded, then shows it.
    void Show();
    bool IsLoaded() const { return m_loaded; }

    // The unload handler: asks "Are you sure you want to exit?" and, on
    // Yes, shuts the program down and ends the process. False when the user
    // chose to stay.
    bool Unload();

    // Applies the stored preferences: check-mail timer, interface mode,
    // tab, title and the View menu's marks.
    void SetPreference();
    // Restores the window from the MainFormPos preference.
    void SetWindowPos();
    // Enables the menu items and tool-bar buttons for the mode, the wizard
    // group and the selected folder.
    void UpdateUI();
    // Fills the wizard list bar.
    void LoadWizardItems();
    // Gives every record-list column a quarter of the list's width, never
    // less than its header's text.
    void ResizeControl();

    // Receives mail for the account selected in the record list (classic
    // mode) or opens the retrieve-mail wizard (wizard mode).
    void ReceiveMail(qint16 nAction);
    // Receives the selected account's mail as a test of its rules.
    void TestRule();
    void MailingTools(qint16 nAction);
    void EditSendRuleWizard();
    void ValidEamilAddress();
    void ShowEmailTracking();
    // Panel 2 of the status bar while a receive session runs: its text and
    // the picture imgCheckMail, or neither.
    void SetCheckMailStatus(const QString &text, bool picture);

    // The program folder of a previous version, from its settings; empty
    // when there is none.
    QString GetOldDatabaseFile() const;

    bool WizardMode() const { return m_bWizardMode; }
    // The wizard group whose page is built ("" for none).
    QString ListBarTag() const { return m_sListBarTag; }
    void setListBarTag(const QString &tag) { m_sListBarTag = tag; }
    // The key of the folder selected in the tree, if any.
    std::optional<QString> SelectedFolderKey() const;
    // When the check-mail scheduler last ran, or was armed.
    QDateTime LastCheckPass() const;

    // One run of the send scheduler: the due Outbox campaigns go to the
    // send window, shown unless bHide.
    void SentMail(bool bHide);
    // When the send timer runs SentMail next, as text; empty before the
    // first run.
    QString NextSendTime() const;
    CheckMailScheduler &CheckMail() { return *m_checkMail; }
    // The ticks of the scheduler's timers.
    void tmrSentMail_Timer();
    void tmrCheckMail_Timer();
    void tmrDefaultFolder_Timer();
    void tmrPopulateMailingList_Timer();
    // Starts the mailing-list poll again (the list editor was opened).
    void ArmMailingListPoll();

    // A folder picked in the tree: the title, classic mode, the pane in
    // front and the folder's rows read afresh.
    void treMail_NodeClick(QTreeWidgetItem *node);
    // Fills the record list again when the folder selected in the tree is
    // sNodeKey (any case); nothing in wizard mode. sKey, the changed
    // record's row key, is not needed.
    void RefreshListView(const QString &sNodeKey, const QString &sKey);
    // The delete command of the folder selected in the tree.
    void DeleteItem();

    // The new command of the folder selected in the tree.
    void NewItem();
    // File > "&Open": the record wizard of the wizard group in front, or
    // the open command of the folder selected in the tree.
    void OpenItem();
    // Brings the wizard page of list-bar item 1 to 8 to the front, building
    // it when another page is built; item 8 also opens the tracking window.
    // group is not used.
    void ctListBar_ItemClick(int group, int item);
    // Opens the online tutorial from the program settings.
    void ShowOnlineTutorial();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the preferences again and starts or stops the check-mail timer.
    void applyCheckMail();

    struct LoadError
    {
        qint32 number = 0;
        QString description;
        QString source;
    };

    void createControls();
    void createMenus();
    void createToolBar();
    QWidget *createLeftPane();
    QWidget *createRightPane();
    void createTimers();
    void connectCommands();
    void connectRecordViews();

    std::optional<LoadError> Form_Load();
    std::optional<LoadError> CreateProgramFolders();
    void CreateListColumns();
    void OfferFirstAccount();
    // The account of the record list's selected row; null when the list is
    // empty, or with the failure logged under the procedure's name.
    clsAccountPtr SelectedRowAccount(const QString &procedure);
    void OfferDatabaseConversion();
    // File > "&Convert Previous Version Database": asks, then converts.
    void mnuFileConvert_Click();
    // Converts through the factory; afterwards the record list shows the
    // converted data and the command is disabled.
    void ConvertOldDataBase();
    // File > "&Configuration": the dialog, then the preferences read again
    // and the check-mail timer armed from them.
    void mnuFileConfiguration_Click();
    // Help > "&About Vevivade" (the tray's About too).
    void mnuHelpAbout_Click();
    void LoadFailed(const LoadError &error);
    // Wires the record commands, the tool bar's routes, the Log and Help
    // menus, the list bar and the pages' links.
    void connectRecordCommands();
    // Whether every window the command may open is there.
    bool CommandAvailable(CommandRouting::Command command) const;
    void RunCommand(CommandRouting::Command command);
    QAction *MenuAction(const CommandRouting::MenuItem &item) const;
    bool TargetAvailable(const CommandRouting::Target &target) const;
    void RunTarget(const CommandRouting::Target &target);
    // The tool bar: the mode follows the tab, then the route of the key runs.
    void tlbMain_ButtonClick(const QString &key);
    void tlbMain_ButtonMenuClick(const QString &buttonKey, const QString &itemKey);
    void lblLinks_Click(int index);
    void lblWizard_Click();
    void lblClassic_Click();
    void lblTips_Click(int index);
    // Opens the help at m_nHelpContextID.
    void cmdHelp_Click();
    void lblClassicItems_Click(int index);
    void mnuHelpItems_Click(int index);
    // Opens a web address of the program settings; anything but an http or
    // https address is refused with a message.
    void OpenSettingsAddress(const QString &address);
    void ShowMailCampLog();
    void ShowSendMailLog();
    void ShowUnsentLog();
    void ShowSkipLog();
    void ShutDown();

    // The mode switch of a tab change: wizard on tab 0, classic on tab 1.
    void tabProject_Click(int index);
    void mnuViewModeItems_Click(int index);
    void chkDefaultFolder_Click(bool checked);
    void UpdateNewButtonTip();

    // A command is enabled when its handler exists and UpdateUI wants it.
    void connectCommand(QAction *action, bool available, std::function<void()> handler);
    void setCommandEnabled(QAction *action, bool enabled);
    void applyState(QAction *action, const std::optional<bool> &enabled);
    QAction *toolButton(const QString &key) const;
    // The left pane's width as designed, or wider where the folder tree's
    // texts need it.
    void FitLeftPane();

    const WindowFactory m_factory;
    clsCatalogPtr m_catalog;
    std::unique_ptr<clsPreference> m_oPreference;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_bWizardMode = false;
    QString m_sListBarTag;
    QSet<QAction *> m_availableCommands;

    QToolBar *tlbMain = nullptr;
    QTabWidget *tabProject = nullptr;
    QToolBox *ctListBar = nullptr;
    QListWidget *ctListBarGroup1 = nullptr;
    QTreeWidget *treMail = nullptr;
    MainSplitter *splMain = nullptr;
    QFrame *shpTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QStackedWidget *stkPages = nullptr;
    QTreeWidget *lvwList = nullptr;
    QWidget *picVevivade = nullptr;
    QWidget *picWizard = nullptr;
    QWidget *picTutorials = nullptr;
    QWidget *picClassicSendMail = nullptr;
    QCheckBox *chkDefaultFolder = nullptr;
    QLabel *staStatusPanel1 = nullptr;
    QLabel *staStatusPanel2 = nullptr;
    QLabel *staStatusPanel2Picture = nullptr;
    QTimer *tmrSentMail = nullptr;
    QTimer *tmrCheckMail = nullptr;
    QTimer *tmrDefaultFolder = nullptr;
    QTimer *tmrPopulateMailingList = nullptr;
    std::unique_ptr<SendScheduler> m_sendScheduler;
    std::unique_ptr<CheckMailScheduler> m_checkMail;
    FolderTree *m_folderTree = nullptr;
    RecordList *m_recordList = nullptr;
    std::unique_ptr<DeleteRecords> m_deleteRecords;
    std::unique_ptr<RecordCommands> m_commands;
    MainPages *m_pages = nullptr;
    // The help topic the tutorials page asked for last; 0 for none.
    qint32 m_nHelpContextID = 0;
    MainWindowTray *m_tray = nullptr;

    // The menus' control arrays by index.
    QMap<int, QAction *> mnuFileItems;
    QMap<int, QAction *> mnuNewItems;
    QMap<int, QAction *> mnuMailItems;
    QMap<int, QAction *> mnuToolsItems;
    QMap<int, QAction *> mnuLogItems;
    QMap<int, QAction *> mnuViewModeItems;
    QMap<int, QAction *> mnuHelpItems;
    // The tool bar's buttons by key, and their drop-down items by the
    // button's key, "_" and the item's key; folded to lower case.
    QHash<QString, QAction *> m_toolButtons;
};
