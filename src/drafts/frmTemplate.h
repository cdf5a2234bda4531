#pragma once

#include "DraftFile.h"
#include "DraftRecord.h"
#include "clsTemplate.h"

#include <QMainWindow>
#include <QSharedPointer>

#include <functional>
#include <memory>

class MessageBodyPane;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class clsCatalog;
class clsMessageEdit;

// The "Message Draft" window: the editor of one message draft, modeless.
// The opener sets Catalog and Template (and Prepare on the wizard's path)
// and shows it; the window stores the draft and its body file itself and
// asks the main window to refresh its list through setRefreshListView.
class frmTemplate : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmTemplate(QWidget *parent = nullptr);
    ~frmTemplate() override;

    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    void setCatalog(const QSharedPointer<clsCatalog> &catalog) { m_catalog = catalog; }
    clsTemplatePtr Template() const { return m_template; }
    void setTemplate(const clsTemplatePtr &draft) { m_template = draft; }
    // The wizard's path: fill from the draft and the default template file
    // (full path, empty for a blank message).
    void Prepare(bool bWizard, const QString &sDefaultTemplate);
    // frmMain::RefreshListView(node key, row key).
    void setRefreshListView(std::function<void(const QString &, const QString &)> refresh)
    {
        m_refreshListView = std::move(refresh);
    }

    MessageBodyPane *Body() const { return m_body; }
    // Whether the draft counts as changed: the document's own mark, the body
    // mark or the header mark.
    bool IsChanged();

    // Filling, loading and saving.
    void ResetForm();
    void ResetFormWithDefaultTemp();
    bool LoadDocument(QString &path);
    void cmdOpen_Click();
    bool SaveChanges(bool saveAs);
    bool SaveTextFile(bool saveAs, const QString &text, DraftFile::Mode mode);
    bool SaveDataBase();
    void RefreshTemplateList();
    void DisableHTMLToolBar();

    // Menu and tool-bar commands.
    void mnuFileItem_Click(int item);
    void mnuEditItem_Click(int item);
    void mnuInsertItem_Click(int item);
    void mnuFormatItem_Click(int item);
    void mnuToolItem_Click(int item);
    void tlbTemplate_ButtonClick(const QString &key);
    void NewMessageTemplate();
    void OpenMessageTemplate();
    void CloseForm();

    QToolBar *tlbTemplate = nullptr;
    QFrame *fraTemplate = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblSubject = nullptr;
    QLineEdit *txtSubject = nullptr;
    QLabel *lblFileLocation = nullptr;
    QLineEdit *txtFileLocation = nullptr;
    QToolButton *cmdOpen = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuFormat = nullptr;
    QMenu *mnuTool = nullptr;
    // Items 1 to n in menu order, separators included.
    QList<QAction *> mnuFileItem;
    QList<QAction *> mnuEditItem;
    QList<QAction *> mnuInsertItem;
    QList<QAction *> mnuFormatItem;
    QList<QAction *> mnuToolItem;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void makeToolBar();
    void makeMenus();
    QWidget *makeHeader();
    QAction *toolButton(const QString &key) const;
    void newMessageEdit();
    void fillHeader();
    void setCaption();
    void UpdateEditToolBarUI();
    bool askToSave(const QString &question, bool noByDefault);
    void message(const QString &text);
    // File > Close's question and save: whether the window may go.
    bool mayUnload();

    QSharedPointer<clsCatalog> m_catalog;
    clsTemplatePtr m_template;
    MessageBodyPane *m_body = nullptr;
    std::unique_ptr<clsMessageEdit> m_oMessageEdit;
    DraftRecord m_record;
    std::function<void(const QString &, const QString &)> m_refreshListView;
    bool m_bWizard = false;
    QString m_sDefaultTemplate;
    bool m_bHeaderChanged = false;
    bool m_bBodyChanged = false;
    QString m_sCurrentDir;
    bool m_loaded = false;
    bool m_unloading = false;
};
