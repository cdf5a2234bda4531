#pragma once

#include "CommonDialog.h"
#include "ListUtilityChecks.h"

#include <QDialog>

#include <array>
#include <memory>

class ListToolRunner;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class clsFileController;
struct RetrieveOptions;

// "Mailing List Utility": six tabs collect the inputs of the six list tools
// (sort and de-duplicate, remove, merge, split, retrieve, count) and Start
// runs the tool of the visible tab on a worker thread. One window for the
// program: modeless from the main window's Tools menu, modal from the
// campaign editor on its list file.
class frmListUtility : public QDialog
{
    Q_OBJECT

public:
    // The main window's opener: the shared window, modeless, on tab nAction
    // when it loads now.
    static void ShowTools(qint16 nAction);
    // The campaign editor's opener: the list file added for sorting into
    // itself, the shared window shown modally over owner until it closes.
    static void CheckMailingList(QWidget *owner, const QString &listFile);
    // The loaded window, or nullptr.
    static frmListUtility *instance();
    // The loaded window, loading it first when needed.
    static frmListUtility *load();

    // The tab shown at load: 0 sort, 1 remove, 2 merge, 3 split, 4 retrieve,
    // 5 count. Kept after the window is unloaded.
    static qint32 Action();
    static void setAction(qint32 action);
    // Sets Action; for 0 adds the list to the files to sort and makes it the
    // output, so that it is sorted into itself.
    static void AddMailingList(const QString &sMailingList, qint16 nAction);

    // True while a tool runs; Start and Close wait for it.
    bool isRunning() const;

    void cmdStart_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    explicit frmListUtility(QWidget *parent = nullptr);
    ~frmListUtility() override;

    QWidget *makeSortTab();
    QWidget *makeRemoveTab();
    QWidget *makeMergeTab();
    QWidget *makeSplitTab();
    QWidget *makeRetrieveTab();
    QWidget *makeCountTab();
    void makeConnections();
    void Form_Load();
    void SetButtonStatus();

    // The open (myType 0) or save (1) dialog, starting in the dialog folder.
    QString askFileName(qint16 myType, const QString &filter);
    void cmdSort_Click(int index);
    void cmdRemove_Click(int index);
    void cmdMerge_Click(int index);
    void cmdSplit_Click();
    void cmdRetrieve_Click(int index);
    void cmdCount_Click();
    void optRetrieveType_Click(int index);
    void chkRetrieveField_Click(int index);

    bool passes(const ListUtilityChecks::Result &result);
    RetrieveOptions retrieveOptions() const;
    void toolPointer(int pointer);
    void toolFinished();

    QString m_dialogFolder;
    std::unique_ptr<clsFileController> m_fileController;
    CommonDialog comDialog1;
    ListToolRunner *m_runner = nullptr;
    bool m_windowHourglass = false;
    bool m_centred = false;
    qint64 m_progressScale = 1;

    QTabWidget *SSTab1 = nullptr;
    QListWidget *lstSortFiles = nullptr;
    QLineEdit *txtSortFile = nullptr;
    std::array<QPushButton *, 3> cmdSort{};
    std::array<QLineEdit *, 3> txtRemoveFile{}; // 0 and 2 are used
    QListWidget *lstRemove = nullptr;
    std::array<QPushButton *, 4> cmdRemove{};
    QListWidget *lstMergeFiles = nullptr;
    QLineEdit *txtMergeFile = nullptr;
    std::array<QPushButton *, 3> cmdMerge{};
    QLineEdit *txtSplitFile = nullptr;
    QPushButton *cmdSplit = nullptr;
    QLineEdit *txtNumber = nullptr;
    QLineEdit *txtFileName = nullptr;
    QListWidget *lstSplitFiles = nullptr;
    QLineEdit *txtRetrieveInputFile = nullptr;
    QLineEdit *txtRetrieveOutputFile = nullptr;
    std::array<QPushButton *, 2> cmdRetrieve{};
    std::array<QRadioButton *, 4> optRetrieveType{};
    QGroupBox *fraRetrieve2 = nullptr;
    std::array<QCheckBox *, 5> chkRetrieveField{};
    QLineEdit *txtKeyString = nullptr;
    QCheckBox *chkEmailOnly = nullptr;
    QLineEdit *txtCountFile = nullptr;
    QPushButton *cmdCount = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdClose = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    std::array<QLabel *, 2> StatusPanel{};
    QProgressBar *ProgressBar1 = nullptr;
};
