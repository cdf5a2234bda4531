#pragma once

#include "CampaignEditorParts.h"
#include "MessageBodyPane.h"
#include "frmSelectMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

class QAction;
class QMenu;

// The campaign editor's body: the shared editing pane with the Edit, Format
// and Insert menus, the Encoding submenu, and the body-file commands (save
// the body to a file, open a draft or a file into it, spelling). Every
// command goes through the window's editing controller.
class CampaignBodyPart final : public QObject, public CampaignBody
{
    Q_OBJECT

public:
    CampaignBodyPart(frmMail &window, CampaignEditorState &state);
    ~CampaignBodyPart() override;

    // The maker to install in CampaignEditorParts::bodyMaker().
    static std::unique_ptr<CampaignBody> Make(frmMail &window, CampaignEditorState &state);

    // The Insert items 1 to 8 (index 0 is item 1) for an edit control of
    // the kind ("RichTextBox", "DHTMLEdit", anything else): enabled,
    // disabled, or nothing for an item left as it is.
    static std::array<std::optional<bool>, 8> InsertMenuStates(const QString &kind);

    QWidget *widget() override;
    void AddMenus(QMenuBar *menuBar) override;
    void FileItemClick(int item) override;
    QMenu *EncodingMenu() override { return mnuEncodingMenu; }
    void SetMode(qint32 mode) override;
    void LoadHtml(const QString &html) override;
    void LoadText(const QString &text) override;
    bool ApplySource() override;
    bool SourceShownEmpty() override;
    QString DocumentHTML() override;
    QString DocumentText() override;
    QString PlainText() override;
    bool IsDirty() override;
    bool IsEmpty(qint32 mode) override;
    QWidget *Editor(qint32 mode) override;
    QStringList ToolKeys() const override;
    void ToolButtonClick(const QString &key, int index) override;

    MessageBodyPane *Pane() const { return m_pane; }

    // Shows the message picker over the window: the chosen file and the
    // draft's subject, or nothing when cancelled. frmSelectMessage unless a
    // test puts another in its place.
    using MessageChooser = std::function<std::optional<frmSelectMessage::Choice>(
        QWidget *owner, const clsCatalogPtr &catalog, qint32 mode)>;
    static MessageChooser &messageChooser();

    // The body commands of the window.
    void SaveMessage();
    void OpenMessage();
    void SpellingCheck();
    void SetEncoding();
    void mnuEncoding_Click(int index);
    void mnuEditItem_Click(int item);
    void mnuFormatItem_Click(int item);
    void mnuInsertItem_Click(int item);
    void UpdateInsertMenyUI();
    void UpdateEditToolBarUI();

    QMenu *mnuEdit = nullptr;
    QMenu *mnuFormat = nullptr;
    QMenu *mnuInsert = nullptr;
    QMenu *mnuEncodingMenu = nullptr;
    // Items in menu order, separators included: Edit and Format from 1,
    // Insert from 1, Encoding from 0.
    QList<QAction *> mnuEditItem;
    QList<QAction *> mnuFormatItem;
    QList<QAction *> mnuInsertItem;
    QList<QAction *> mnuEncoding;

private:
    void makeMenus();
    void attachHeader();
    void UpdateFormatMenuUI();
    QAction *mainToolButton(const QString &key) const;

    frmMail &m_window;
    CampaignEditorState &m_state;
    QPointer<MessageBodyPane> m_pane;
    int m_iEncodingIndex = 0;
    bool m_headerAttached = false;
};
