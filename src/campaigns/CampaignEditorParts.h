#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QMenuBar;
class QWidget;
class frmMail;
struct CampaignEditorState;

// The campaign editor is one window built from three parts: frmMail itself
// (header, tool bar, saving and sending), the body and the options. The
// body and the options are made for each window by the makers installed in
// CampaignEditorParts; a window made while a maker is missing goes without
// that part, and its commands stay disabled.
//
// Both parts receive the window and its shared state when they are made,
// set the state's change flags themselves and are owned by the window. They
// are made first, before the window's own controls: a part reaches those
// (cboCustomFields, txtSubject, MessageEdit()) only from its calls and events.
// The window then asks for their widgets and menus, and calls them while it
// loads, checks and saves.

// The body area: the HTML editor with its Edit and Source tabs, or the
// plain-text editor; the Edit, Format and Insert menus and File items 4, 5
// and 7. Reads are answered at once, from what the editor shows.
class CampaignBody
{
public:
    virtual ~CampaignBody() = default;

    // The body area, placed below the header.
    virtual QWidget *widget() = 0;
    // Adds the body's menus (Edit, Format, Insert) to the window's menu bar.
    virtual void AddMenus(QMenuBar *menuBar) = 0;
    // File items 4 "&Open Message" and 5 "Save &Message As ...".
    virtual void FileItemClick(int item) = 0;
    // The File menu's "Encoding" submenu; null while there is none.
    virtual QMenu *EncodingMenu() = 0;

    // Switches the body to mode 1 (HTML) or 2 (plain text) and sets the
    // state's m_iMessageMode.
    virtual void SetMode(qint32 mode) = 0;
    // Puts a stored body into the design editor or the plain-text editor.
    virtual void LoadHtml(const QString &html) = 0;
    virtual void LoadText(const QString &text) = 0;

    // With the Source tab shown and its box not empty, loads the box into
    // the design editor and waits until the editor is no longer busy, so
    // what is read next is what the user sees in either tab. False when the
    // editor did not get ready in time (the user has been told): its
    // document must not be read then.
    virtual bool ApplySource() = 0;
    // The "Source" tab is in front and its box is empty: the design editor
    // keeps its page, and the box has no body to give.
    virtual bool SourceShownEmpty() { return false; }
    // The design editor's document, and the text of its body.
    virtual QString DocumentHTML() = 0;
    virtual QString DocumentText() = 0;
    // The plain-text editor's text.
    virtual QString PlainText() = 0;
    // The design editor reports its document changed since it was loaded.
    virtual bool IsDirty() = 0;
    // Whether the body of the mode is empty: in HTML mode both the text and
    // the HTML of the document's body.
    virtual bool IsEmpty(qint32 mode) = 0;
    // The editor of the mode, to put the focus in.
    virtual QWidget *Editor(qint32 mode) = 0;

    // The tool-bar keys the body runs ("Open", "Cut", "Copy", "Paste",
    // "Undo", "Spelling", "Format", ...), and running them; index is the
    // chosen entry of a button's drop-down menu, 0 for the button itself.
    virtual QStringList ToolKeys() const = 0;
    virtual void ToolButtonClick(const QString &key, int index) = 0;
};

// The options and badges: the attachment row, the badge strip Picture1,
// the Priority items and the Tools menu.
class CampaignOptions
{
public:
    virtual ~CampaignOptions() = default;

    // The attachment row (label "Attach:" and lvwAttach) and the badge
    // strip, placed in the header; null for none.
    virtual QWidget *AttachmentRow() = 0;
    virtual QWidget *BadgeStrip() = 0;
    // Adds the Tools menu to the window's menu bar.
    virtual void AddMenus(QMenuBar *menuBar) = 0;

    // The attachment paths joined by ",", in list order; "" for none.
    virtual QString AttachmentList() = 0;
    // Fills the attachment list from the campaign's AttachFile.
    virtual void PopulateAttachFiles() = 0;
    virtual void UpdateStatusBadges() = 0;
    // Empties the campaign's filter and hides its badge.
    virtual void ClearFilter() = 0;
    // The image base-address check; sets the state's m_sBaseHref.
    virtual void ValidImageSource() = 0;

    // The check marks of the Priority items (1 High, 2 Normal, 3 Low), of
    // "&Request Read Receipt" and of "&Enable Email Tracking".
    virtual void CheckPriority(qint16 priority) = 0;
    virtual void CheckRequestRead(bool checked) = 0;
    virtual void CheckTracking(bool checked) = 0;
    virtual bool TrackingChecked() = 0;

    // The tool-bar keys the options run ("Check", "Attach", "Priority",
    // "EmailTracking", "preview"), as for the body.
    virtual QStringList ToolKeys() const = 0;
    virtual void ToolButtonClick(const QString &key, int index) = 0;
};

namespace CampaignEditorParts {

using BodyMaker =
    std::function<std::unique_ptr<CampaignBody>(frmMail &window, CampaignEditorState &state)>;
using OptionsMaker =
    std::function<std::unique_ptr<CampaignOptions>(frmMail &window, CampaignEditorState &state)>;

// The makers every new editor window uses; empty until installed.
BodyMaker &bodyMaker();
OptionsMaker &optionsMaker();

} // namespace CampaignEditorParts
