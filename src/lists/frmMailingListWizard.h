#pragma once

#include "MailingListWizardFlow.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "Create New Mailing List Wizard": creates a new mailing list, empty or
// imported, and registers it. Its pages show MailingListWizardFlow's state
// and hand the user's edits to it.
//
// Callers (the main window's new-list command, the campaign wizard):
//
//     frmMailingListWizard wizard(owner);
//     wizard.setCatalog(catalog);
//     wizard.setMailingList(list); // new and empty
//     wizard.exec();
//     if (!wizard.Cancelled()) ... // list holds its new id and location
//
// Finish, Cancel and the close box only hide the window.
class frmMailingListWizard : public QDialog
{
    Q_OBJECT

public:
    explicit frmMailingListWizard(QWidget *parent = nullptr);
    ~frmMailingListWizard() override;

    // Shows a new wizard modally over owner on list; Cancelled false after
    // Finish.
    static bool Run(QWidget *owner, const clsCatalogPtr &catalog, const clsMailingListPtr &list);

    clsCatalogPtr Catalog() const { return m_flow->Catalog(); }
    void setCatalog(const clsCatalogPtr &catalog) { m_flow->setCatalog(catalog); }
    clsMailingListPtr MailingList() const { return m_flow->MailingList(); }
    void setMailingList(const clsMailingListPtr &list) { m_flow->setMailingList(list); }
    bool Cancelled() const { return m_flow->Cancelled(); }
    void setCancelled(bool cancelled) { m_flow->setCancelled(cancelled); }

    MailingListWizardFlow &flow() { return *m_flow; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildOptionPage();
    QWidget *buildImportPage();
    QWidget *buildSamplePage();
    QWidget *buildTablePage();
    QWidget *buildColumnPage();
    QWidget *buildSavePage();
    QWidget *buildFolderPage();
    QWidget *buildMailItemPage();
    QWidget *buildSheetPage();
    QWidget *buildFinishPage();
    QWidget *buildNodePage();
    QWidget *buildTagPage();

    // Shows the flow's state; the lists of a page are filled when it opens.
    void showState();
    void fillPage(qint32 page);
    void showColumns();
    void showOutline(QTreeWidget *grid, const QList<XmlListDocument::Row> &rows, bool checkable);
    void cmdFinish_Click();
    void showProgress(qint32 value, qint32 maximum);

    MailingListWizardFlow *m_flow = nullptr;
    bool m_showing = false; // while showState writes the controls
    qint32 m_shownPage = 0;

    QLabel *lblTitle = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QWidget *> fraStep;    // pages 1 to 12 at 0 to 11
    QPushButton *cmdNav[5] = {}; // 1 Cancel, 2 Back, 3 Next, 4 Finish
    QRadioButton *optEdit = nullptr;
    QRadioButton *optImport = nullptr;
    QRadioButton *optOpenList = nullptr;
    QComboBox *cboImportFile = nullptr;
    QLabel *lblImportFileLocation = nullptr;
    QLineEdit *txtImportFileLocation = nullptr;
    QPushButton *cmdImport = nullptr;
    QLabel *lblSepareter = nullptr;
    QComboBox *cboSeparetor = nullptr;
    QProgressBar *prgXML = nullptr;
    QLabel *lblLoadXML = nullptr;
    QTreeWidget *lvwImportTextSampleData = nullptr;
    QListWidget *lstTable = nullptr;
    QTreeWidget *lvwColumns = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QLineEdit *txtColumn = nullptr;
    QPushButton *cmdAdd = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtDescription = nullptr;
    QLabel *lblFileLocation = nullptr;
    QRadioButton *OptSave[2] = {};
    QLineEdit *txtFileLocation = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QTreeWidget *tvwOutLookFolder = nullptr;
    QListWidget *lvwOutLookMailItem = nullptr;
    QListWidget *lstWorksheet = nullptr;
    QLabel *lblWaiting = nullptr;
    QProgressBar *prgSave = nullptr;
    QTreeWidget *fgXML = nullptr;
    QTreeWidget *fgContactList = nullptr;
};
