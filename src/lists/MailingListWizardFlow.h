#pragma once

#include "HttpClient.h"
#include "TextListImport.h"
#include "WindowFactory.h"
#include "XmlListImport.h"
#include "clsCatalog.h"
#include "clsMailingList.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTreeWidget;
class QWidget;
class clsOutLookIO;
class clsZevizidExcel;

// The new-list wizard's flow, without its window: which pages the chosen
// source walks, what each page checks and does when it is left, the column
// list, the save page and Finish. The window (frmMailingListWizard) shows
// this state and hands the user's edits back; a test drives it directly.
//
// Pages are numbered 1 to 12 as the window's fraStep array; a step is a
// position (from 1) in the current source's page sequence. Messages go
// through UserDialogs, over owner.
class MailingListWizardFlow : public QObject
{
    Q_OBJECT

public:
    // Page 1's three options.
    enum class Option { Edit, Import, OpenList };
    // cboImportFile's entries.
    enum ImportKind : qint32 {
        ImportText = 0,
        ImportAccess,
        ImportOutlook,
        ImportExcel,
        ImportXml
    };
    // m_nSourceType.
    enum SourceType : qint32 {
        ListEditor = 1,
        TextFile,
        AccessTable,
        ExistingList,
        OutlookFolder,
        ExcelSheet,
        XmlDocument
    };

    // A row of a check list (lvwColumns, lvwOutLookMailItem).
    struct CheckRow
    {
        QString text;
        QString key; // "Key=" and the name
        bool checked = false;
    };

    // tvwOutLookFolder is the window's folder tree (a test passes one of its
    // own); the flow fills and reads it.
    MailingListWizardFlow(QWidget *owner, QTreeWidget *tvwOutLookFolder, QObject *parent = nullptr);
    ~MailingListWizardFlow() override;

    static const QStringList &ImportFileTypes();
    static const QStringList &Separators();
    static QString PageTitle(qint32 page);

    clsCatalogPtr Catalog() const { return m_catalog; }
    void setCatalog(const clsCatalogPtr &catalog) { m_catalog = catalog; }
    clsMailingListPtr MailingList() const { return m_mailingList; }
    void setMailingList(const clsMailingListPtr &list) { m_mailingList = list; }
    bool Cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

    // The database picker of the save page; without one the Browse button
    // of a database list does nothing.
    std::function<std::optional<QString>()> chooseDatabase;

    // Form_Load: page 1 with the List Editor chosen.
    void Load();

    // Page 1 and 2 choices.
    void setOption(Option option);
    void cboImportFile_Click(qint32 index);
    void cmdImport_Click();

    void BuildStepSequence();
    void SetStep(qint32 step);
    void NextStep();
    void BackStep();
    bool ValidInputData();
    bool PopulateColumnList();

    // Page 5.
    void setNewColumnText(const QString &text);
    void AddColumn();
    void SwapListItem(qint32 i, qint32 j);
    void UpdateUI();
    void selectColumn(qint32 row);
    void cmdUp_Click();
    void cmdDown_Click();

    // Page 6.
    void OptSave_Click(qint32 index);
    void cmdBrowse_Click();

    // Finish runs the import and registers the list; false, after showing
    // why, when the import failed: the wizard then stays open.
    bool FinishStep();
    void CancelStep();
    bool SaveMailingList();

    // The page on show and the step sequence.
    qint32 CurrentPage() const { return m_nCurrentPage; }
    qint32 CurrentStep() const { return m_nCurrentStep; }
    const QList<qint32> &Steps() const { return m_colSteps; }
    qint32 SourceType() const { return m_nSourceType; }
    qint32 OutlookFolderType() const { return m_nOutlookFolderType; }
    qint32 ImportFieldCount() const { return m_nImportFieldCount; }
    QString Caption() const { return m_caption; }

    // State of the controls, named as they are.
    Option option = Option::Edit;
    qint32 importKind = ImportText;
    QString txtImportFileLocation;
    QString cboSeparetor;
    QString lblImportFileLocation;
    bool importLocationVisible = true; // txtImportFileLocation and cmdImport
    bool separatorEnabled = true;      // cboSeparetor
    bool lblSepareterEnabled = true;
    QString lblLoadXML;
    bool loadingVisible = false;   // lblLoadXML and prgXML
    TextListImport::Sample sample; // lvwImportTextSampleData
    QStringList tables;            // lstTable
    qint32 tableIndex = -1;
    QList<CheckRow> columns; // lvwColumns
    qint32 selectedColumn = -1;
    QString txtColumn;
    bool txtColumnEnabled = true;
    bool cmdAddEnabled = false;
    bool cmdUpEnabled = false;
    bool cmdDownEnabled = false;
    QString txtName;
    QString txtDescription;
    QString txtFileLocation;
    bool fileLocationLocked = false;
    QString lblFileLocation;
    QString optSaveText[2];
    bool optSaveEnabled[2] = {true, true};
    qint32 optSave = 1;
    bool cmdBrowseEnabled = true;
    QList<CheckRow> mailItems; // lvwOutLookMailItem
    QStringList worksheets;    // lstWorksheet
    qint32 worksheetIndex = -1;
    QList<XmlListDocument::Row> xmlOutline; // fgXML
    qint32 xmlRow = -1;
    QList<XmlListDocument::Row> contactOutline; // fgContactList
    QString recordPath;                         // fgXML's tag
    bool backEnabled = false;
    bool nextEnabled = true;
    bool finishEnabled = false;

Q_SIGNALS:
    // The state changed: the window shows it anew.
    void changed();
    // prgXML (loading) or prgSave (Finish) moved.
    void progress(qint32 value, qint32 maximum);
    // A check failed on this control: the focus goes there.
    void focus(const QString &control);

private:
    // The probes of page 2 and the page actions.
    bool PopulateImportTextSampeData();
    bool PopulateImportTableList();
    bool PopulateOutLookFolderTree();
    bool PopulateExcelSheets();
    bool ActivateWorksheet();
    bool LoadXMLDocument();
    void PopulateContactNode();
    bool GetOLSelectedFolderType(qint32 &type);
    void InitalizeHttpControl();

    bool CopyMailingListFromTextFile(QString &error);
    bool CopyMailingListFromAccess(QString &error);
    bool CopyMailingListFromOutLook(QString &error);
    bool CopyMailingListFromExcel(QString &error);
    bool CopyMailingListFromXML(QString &error);
    bool WriteEditorList(QString &error);

    // The ticked rows of lvwColumns: their texts, and their keys without
    // "Key=".
    QStringList checkedTexts() const;
    QStringList checkedNames() const;
    void addColumnRow(const QString &name);
    // A message box titled with the current caption.
    QMessageBox::StandardButton say(QMessageBox::Icon icon, const QString &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    bool validSavePage();

    QWidget *m_owner;
    QTreeWidget *m_tvwOutLookFolder;
    clsCatalogPtr m_catalog;
    clsMailingListPtr m_mailingList;
    bool m_cancelled = true;
    QString m_caption;

    qint32 m_nSourceType = ListEditor;
    QList<qint32> m_colSteps;
    qint32 m_nCurrentStep = 0;
    qint32 m_nCurrentPage = 1;
    qint32 m_nOutlookFolderType = 2;
    qint32 m_nImportFieldCount = 0;
    bool m_bLoading = false;

    std::unique_ptr<clsOutLookIO> m_oOutLook;
    std::unique_ptr<clsZevizidExcel> m_oExcel;
    HttpClient m_httpXML;
    XmlListDocument m_oXMLDoc;
};
