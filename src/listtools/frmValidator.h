#pragma once

#include "ValidationRun.h"
#include "ValidatorList.h"

#include <QMainWindow>
#include <QSharedPointer>

#include <memory>

class ColumnShares;
class MxResolver;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTableView;
class QToolBar;
class QToolButton;
class ValidatorModel;
class clsCatalog;
class frmStatistic;

// "Email Validator": loads one list file into a grid, rates every address
// valid, invalid or unconfirmed in a run of parallel probes, tidies the list
// and saves it by rating. One window for the program, modeless. The rules
// live in ValidatorList, ValidatorRules and ValidationRun; this class holds
// the widgets and their wiring.
class frmValidator final : public QMainWindow
{
    Q_OBJECT

public:
    // The main window's openers: shows the one window (loading it first),
    // or brings it forward as it was; and unloads it at shut-down.
    static void ValidEamilAddress(const QSharedPointer<clsCatalog> &catalog);
    static void UnloadValidator();
    static frmValidator *instance();
    // How the windows made from now on make their probes (tests and the
    // benchmark point them at their own servers); unset, each probe is a
    // verifier over the system's resolver.
    static void setVerifierFactory(ValidationRun::VerifierFactory factory);

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);

    ValidatorModel *model() const { return m_model; }
    ValidationRun *run() const { return m_run; }
    qsizetype EmailColumn() const { return m_iEmailColumn; }
    bool FullyValidated() const { return m_bFullyValidated; }
    bool Loading() const { return bool(m_loading); }
    // The first panel of the status bar.
    QString StatusText() const;

    void cmdAddress_Click();
    void PopulationMailingList();
    void SaveEmailList(int flag);
    void SaveValidEamilListAs(bool withStatus);
    void Validate();
    void StopValidate();
    void cmdDeduplicate_Click();
    void Find();
    void SearchForAddress(const QString &sKeyword);
    void SetUnConfirmAddress(int index);
    void AddAddress();
    void Help();
    void UpdateUI();

Q_SIGNALS:
    // A list load has ended (also after a failure).
    void listLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmValidator(QWidget *parent = nullptr);
    ~frmValidator() override;

    void makeActions();
    void makeMenus();
    void makeToolBar();
    void makeCentralWidget();
    void makeConnections();
    void Form_Load();
    QAction *action(const QString &caption, const char *name);

    void loadSlice();
    void endLoad(const QString &error);
    bool GetValidateEmailColumn();
    void ResetValidateFlag();
    void EnableControls(bool enabled);
    void ShowAddressCount();
    void setColumnWidths();
    void setStatusText(const QString &text);
    void run_handingOut(qsizetype nextRow);
    void run_finishedNormally();
    void run_finishedCancelled();

    QSharedPointer<clsCatalog> m_catalog;
    ValidatorModel *m_model = nullptr;
    ColumnShares *m_columnShares = nullptr;
    ValidationRun *m_run = nullptr;
    std::unique_ptr<MxResolver> m_resolver;
    frmStatistic *m_statistic = nullptr;

    // A list being loaded a slice at a time.
    std::unique_ptr<ValidatorList> m_loading;
    ValidatorListLoader m_loader;
    bool m_largeLoad = false;

    qsizetype m_iEmailColumn = 0;
    bool m_bFullyValidated = false;
    qint16 m_iUseFQDN = 0;

    QToolBar *tlbMain = nullptr;
    QToolButton *m_saveButton = nullptr;
    QAction *m_tlbOpen = nullptr;
    QAction *m_tlbSave = nullptr;
    QAction *m_tlbAddAddress = nullptr;
    QAction *m_tlbValidate = nullptr;
    QAction *m_tlbStop = nullptr;
    QAction *m_tlbClose = nullptr;
    QAction *m_saveValid = nullptr;
    QAction *m_saveInvalid = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuAction = nullptr;
    QMenu *mnuTools = nullptr;
    QMenu *mnuHelp = nullptr;
    QMenu *mnuPopup = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileSave = nullptr;
    QAction *mnuFileSaveValidAs = nullptr;
    QAction *mnuFileSaveFullAs = nullptr;
    QAction *mnuFileExit = nullptr;
    QAction *mnuActionValidate = nullptr;
    QAction *mnuActionStop = nullptr;
    QAction *mnuPopupValid = nullptr;
    QAction *mnuPopupInvalid = nullptr;
    QAction *mnuToolsDeduplicate = nullptr;
    QAction *mnuToolsFind = nullptr;
    QAction *mnuHelpContents = nullptr;

    QLabel *Label1 = nullptr;
    QLineEdit *txtMailingList = nullptr;
    QToolButton *cmdAddress = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cboThreads = nullptr;
    QTableView *VSfgMailingList = nullptr;
    QLabel *m_statusPanel = nullptr;
    QProgressBar *prgProgress = nullptr;
};
