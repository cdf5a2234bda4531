#pragma once

#include "CampaignChecks.h"
#include "CampaignEditorParts.h"
#include "CampaignEditorState.h"
#include "CampaignSave.h"
#include "clsMail.h"

#include <QMainWindow>
#include <QSharedPointer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class clsCatalog;
class clsMessageEdit;

// The campaign editor: one modeless window on one campaign. The opener sets
// Catalog, Object and, for a reply, IsReply, and shows it; the window reads
// them once, when it loads. It checks the campaign, stores it through the
// catalog and hands it to the send window; the main window's lists are
// refreshed through the hook of AttachMainWindow.
class frmMail : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMail(QWidget *parent = nullptr);
    ~frmMail() override;

    // The openers: a new window each time, deleted when it closes.
    static frmMail *Open(const QSharedPointer<clsCatalog> &catalog, const clsMailPtr &mail,
                         bool isReply = false);
    // frmMain.RefreshListView(node key, row key), handed over once.
    static void
    AttachMainWindow(const std::function<void(const QString &, const QString &)> &refresh);

    bool IsReply() const { return m_isReply; }
    void setIsReply(bool isReply) { m_isReply = isReply; }
    QSharedPointer<clsCatalog> Catalog() const { return m_catalog; }
    // A null catalog is ignored: the window keeps the one it had.
    void setCatalog(const QSharedPointer<clsCatalog> &catalog);
    clsMailPtr Object() const { return m_object; }
    void setObject(const clsMailPtr &mail) { m_object = mail; }

    CampaignEditorState &state() { return m_state; }
    clsMessageEdit *MessageEdit() const { return m_oMessageEdit.get(); }
    CampaignBody *Body() const { return m_body.get(); }
    CampaignOptions *Options() const { return m_options.get(); }

    // The send checks, the send range and the resume question.
    bool ValidForm();
    bool AssignEmailToSentValue();

    // The commands of the File menu and the tool bar.
    void mnuFileItem_Click(int item);
    void tlbMail_ButtonClick(const QString &key);
    void tlbMail_ButtonMenuClick(const QString &key, int index);
    void Send();
    // Stores the campaign for later; false when a check refused, the resume
    // question was cancelled or the store failed.
    bool SaveToSendLater();
    void CloseForm();
    bool savechanges(CampaignSave::SaveFolder folder);
    void UpdateSendButton();

    // The recipient box and the personalise fields.
    void cmdAddress_Click();
    void txtTo_LostFocus();
    void PopulateCustomField();
    void cboCustomFields_Click();
    void cboSentTime_Click();

    QToolBar *tlbMail = nullptr;
    QStatusBar *stbMail = nullptr;
    QFrame *fraMail = nullptr;
    QLabel *lblFrom = nullptr;
    QComboBox *cboFrom = nullptr;
    QLabel *lblTo = nullptr;
    QLineEdit *txtTo = nullptr;
    QToolButton *cmdAddress = nullptr;
    QLabel *lblSubject = nullptr;
    QLineEdit *txtSubject = nullptr;
    QLabel *lblSend = nullptr;
    QLineEdit *txtNumMessage = nullptr;
    QLabel *lblMessages = nullptr;
    QComboBox *cboSentTime = nullptr;
    QDateTimeEdit *dtSentTime = nullptr;
    QComboBox *cboSendRules = nullptr;
    QLabel *lblCustomFields = nullptr;
    QComboBox *cboCustomFields = nullptr;
    QMenu *mnuFile = nullptr;
    // Items 1 to 9 in menu order, separators included.
    QList<QAction *> mnuFileItem;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeMenus();
    void makeToolBar();
    QWidget *makeHeader();
    void connectHeader();
    QAction *toolButton(const QString &key) const;
    void enableOwnedKeys();

    void Form_Load();
    void populationCombo();
    void loadStored();
    void loadSendTime();
    void setMessageMode(qint32 mode);
    void selectAccount(const QString &account);
    void txtTo_Change();
    void txtSubject_Change(const QString &subject);
    void refuseSendRulesFor(qint32 addressType);
    void focus(CampaignChecks::Focus control);
    CampaignSave::WindowFields windowFields() const;
    bool SaveDatabase(CampaignSave::SaveFolder folder);
    void RefreshMainList();
    void QueueForSending();
    bool isSendAt() const;
    bool mayUnload();
    void unload();

    QSharedPointer<clsCatalog> m_catalog;
    clsMailPtr m_object;
    bool m_isReply = false;
    CampaignEditorState m_state;
    std::unique_ptr<clsMessageEdit> m_oMessageEdit;
    std::unique_ptr<CampaignBody> m_body;
    std::unique_ptr<CampaignOptions> m_options;
    // The header controls whose focus and keys the window follows.
    QList<QWidget *> m_watched;
    // The To text when the box was last left or loaded.
    QString m_toWhenLeft;
    // "No" at the resume question: the stored progress goes with the next store.
    bool m_forgetProgress = false;
    bool m_loaded = false;
    bool m_unloading = false;
};
