#pragma once

#include "DraftFile.h"
#include "clsMail.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class MessageBodyPane;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class clsMessageEdit;

// "Message Content Editor": the campaign wizard's editor of one campaign's
// body, modal. It loads the body from the campaign and writes MessageType
// and the bodies back into it at every save; it stores nothing itself. The
// columns of the campaign's recipients are offered as personalised fields.
class frmMessageBodyEditor : public QDialog
{
    Q_OBJECT

public:
    explicit frmMessageBodyEditor(QWidget *parent = nullptr);
    ~frmMessageBodyEditor() override;

    // The opener: loads mail, offers fields (bracketed column names) and
    // shows the window modally.
    static void Run(QWidget *owner, const clsMailPtr &mail, const QStringList &fields);

    clsMailPtr Object() const { return m_object; }
    // Loads the body from mail; set before the fields.
    void setObject(const clsMailPtr &mail);
    // Fills the field list and the "Personalized field" submenu.
    void PopulateCustomField(const QStringList &fields);

    MessageBodyPane *Body() const { return m_body; }
    DraftFile::Mode Mode() const;
    bool IsChanged();

    // Commands.
    void Save();
    bool SaveObject();
    void SaveToFile();
    bool ValidForm();
    void CloseForm();
    void mnuFileItem_Click(int item);
    void mnuEditItem_Click(int item);
    void mnuInsertItem_Click(int item);
    void mnuFormatItem_Click(int item);
    void tlbEdit_ButtonClick(const QString &key);
    void InsertField(const QString &item, const QString &handlerName);

    QToolBar *tlbEdit = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *lblCustomfileld = nullptr;
    QComboBox *cboCustomField = nullptr;
    QPushButton *cmdContinue = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuEdit = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuInsertPersonalizedField = nullptr;
    QMenu *mnuFormat = nullptr;
    QMenu *mnuFormatDropDown = nullptr;
    // Items from 1 in menu order, separators included; the field items
    // from 0.
    QList<QAction *> mnuFileItem;
    QList<QAction *> mnuEditItem;
    QList<QAction *> mnuInsertItem;
    QList<QAction *> mnuInsertPersonalizedFieldItem;
    QList<QAction *> mnuFormatItem;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void makeMenus();
    void makeToolBar();
    void Form_Load();
    void SetMode(DraftFile::Mode mode);
    void showMode(DraftFile::Mode mode);
    QAction *toolButton(const QString &key) const;
    void UpdateEditToolBarUI();
    // File > Close's question and save: whether the window may go.
    bool mayUnload();

    clsMailPtr m_object;
    std::unique_ptr<clsMessageEdit> m_oMessageEdit;
    MessageBodyPane *m_body = nullptr;
    bool m_bBodyChanged = false;
    bool m_bPopulating = false;
    QString m_sBaseTag;
    bool m_unloading = false;
};
