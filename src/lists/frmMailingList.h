#pragma once

#include "MailingListForm.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;

// The list editor: one mailing list in a grid, to edit, sort, search,
// de-duplicate and save. Its work is MailingListForm's; the window holds the
// controls and passes on what the user does. Opened without waiting from the
// main window, and as a modal dialog from the campaign wizard.
class frmMailingList : public QDialog
{
    Q_OBJECT

public:
    explicit frmMailingList(QWidget *parent = nullptr);
    ~frmMailingList() override;

    // The main window's opener: a new editor on the list, without an owner
    // and without waiting, given every list of the catalog; after a save it
    // refills the main window's record list through refreshListView.
    static void
    ShowModeless(const clsCatalogPtr &catalog, const clsMailingListPtr &list,
                 const MailingListCollection &colMailingList,
                 const std::function<void(const QString &, const QString &)> &refreshListView);

    clsCatalogPtr Catalog() const { return m_form->Catalog(); }
    void setCatalog(const clsCatalogPtr &catalog) { m_form->setCatalog(catalog); }
    clsMailingListPtr MailingList() const { return m_form->MailingList(); }
    void setMailingList(const clsMailingListPtr &list) { m_form->setMailingList(list); }
    void setcolMailingList(const MailingListCollection &lists) { m_form->setcolMailingList(lists); }
    MailingListForm *form() const { return m_form; }

    // Finds the keyword from a grid row on, as Find Next does.
    qsizetype SearchForAddress(const QString &sKeyword, qsizetype nStartPos)
    {
        return m_form->SearchForAddress(sKeyword, nStartPos);
    }
    void PopulateDatabaseList() { m_form->PopulateDatabaseList(); }
    void SaveDatabaseList() { m_form->SaveDatabaseList(); }
    // UTF-8 text made readable; for an East Asian or Arabic language shown
    // through that language's code page in txtFont, whose text it returns.
    QString CovertUnicode(const QString &text, const QString &language);
    // The file's bytes as UTF-16 text for the code pages 1200 and 1201;
    // empty for any other.
    QString StGetData(const QString &stFileName, quint32 cpg);

    // The toolbar's buttons, by key.
    void Toolbar1_ButtonClick(const QString &key);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *makeFrame();
    void makeToolbar();
    void makeGrid();
    void Form_Load();
    void tmrStart_Timer();
    void cmdOpen_Click();
    void updateState();
    void showTexts();
    void showProgress(qint64 value, qint64 maximum);
    void showFoundRow(qsizetype gridRow);
    void commitEdit();
    void editNextCell(const QModelIndex &index);
    void columnMoved();
    void restoreColumnOrder();
    int numberColumnWidth() const;
    void sizeColumns();

    MailingListForm *m_form;
    bool m_loaded = false;
    bool m_closeDecided = false;

    QGroupBox *fraMailingList = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtDescription = nullptr;
    QLineEdit *txtFileLocation = nullptr;
    QPushButton *cmdOpen = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QTableView *VSfgMailingList = nullptr;
    QStatusBar *staStatus = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *prgProgress = nullptr;
    QTimer *tmrStart = nullptr;
    QLineEdit *txtFont = nullptr;
};
