#pragma once

#include "DraftFile.h"
#include "HtmlEditControl.h"
#include "clsMessageEdit.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class DHTMLEdit;
class QAction;
class QColorDialog;
class QComboBox;
class QFrame;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;

// The body of a message editor: a plain-text box, or an HTML document with
// its format bar on an "Edit" tab and its source on a "Source" tab. The
// message editors (drafts, campaign bodies, campaigns) share it. Every edit,
// insert and format command goes through the editing controller the window
// hands in, aimed at the control the user last worked in: the pane keeps
// that target, the mode, the two tabs in step, the format bar and font
// lists, and says which Edit, Insert and tool-bar commands apply.
//
// The plain-text box undoes and redoes with its own undo stack; the pane
// keeps the Undo and Redo enabling the editors show for it.
class MessageBodyPane : public QWidget
{
    Q_OBJECT

public:
    explicit MessageBodyPane(QWidget *parent = nullptr);
    ~MessageBodyPane() override;

    // The Edit menu's command of each item 1 to 11 (index 0 unused): the
    // HTML control's command id, 0 for a separator.
    static const std::array<qint32, 12> &EditCommands();
    // Adds the captions to the menu ("-" a separator) as items named name1,
    // name2, ...; each item but a separator runs onItem with its number
    // (from 1) while context lives. The items in order, separators included.
    static QList<QAction *> AddMenuItems(QMenu *menu, const QString &name,
                                         const QStringList &captions, QObject *context = nullptr,
                                         const std::function<void(int)> &onItem = {});
    // The message editors' Edit menu, items 1 to 11.
    static QStringList EditMenuCaptions();
    // Adds the message editors' tool buttons named by keys ("New", "Save",
    // "Open", "Cut", "Copy", "Paste", "Undo", "Spelling", "Format"; "-" a
    // separator) with their pictures and tips; a click runs onClick(key).
    // "Format" drops down "Rich Text(HTML)" (key "HTML") and "Plain Text"
    // ("Text"), running onFormat(1 or 2); that menu is returned.
    static QMenu *AddToolButtons(QToolBar *bar, const QStringList &keys, QObject *context,
                                 const std::function<void(const QString &)> &onClick,
                                 const std::function<void(int)> &onFormat);

    // The controller all commands go through; the window replaces it
    // whenever it fills itself.
    void setMessageEdit(clsMessageEdit *edit);
    clsMessageEdit *MessageEdit() const { return m_edit; }
    // The controller's target, or nullptr.
    QWidget *Target() const;
    void setTarget(QWidget *control);

    // A box of the window that becomes the target when it gets the focus,
    // a mouse press or release or a key release; the last two also raise
    // EditButtonsChanged.
    void TrackTarget(QWidget *box);

    DraftFile::Mode Mode() const { return m_mode; }
    // Shows the mode's controls and puts them in the tab order; the content
    // stays where it is.
    void SetMode(DraftFile::Mode mode);
    // The Plain Text command after its question: the document's text, without
    // its markup, becomes the plain-text body (an empty document leaves it).
    void ConvertToPlainText();
    // The Rich Text(HTML) command: the plain text becomes the document's text
    // in Arial size 2. Nothing when the pane shows HTML already.
    void ConvertToHtml();
    // Format item 1 (Rich Text(HTML)) or 2 (Plain Text): the second asks the
    // "Message Draft" warning, ended by warningEnd, first, and converts only
    // after Yes and from HTML.
    void FormatItemClick(QWidget *owner, int item, const QString &warningEnd);

    // Whether the "Source" tab shows the trade mark sign as "&trade;".
    void setTradeMarkAsEntity(bool entity) { m_tradeMarkAsEntity = entity; }

    // What the window's error-log lines of the Edit commands, the format
    // switch and the spelling check begin with; the draft editor's texts
    // unless the window sets its own. No spelling heading: the spelling
    // check passes over its own failures without a line.
    struct LogHeadings
    {
        QString editItem = QStringLiteral("mnuEditItem_Click error: ");
        QString formatItem = QStringLiteral("mnuFormatItem_Error: ");
        QString spelling = QStringLiteral("mnuToolItem_Error: ");
    };
    void setLogHeadings(const LogHeadings &headings) { m_log = headings; }

    // The "Source" tab is in front in HTML mode.
    bool SourceTabShown() const;
    // With the "Source" tab in front and its box not empty, loads the box
    // into the document, then waits for the control (at most its read time).
    // False, after telling the user, when the control did not get ready.
    bool ApplySource(QWidget *owner);

    // The document body's text and its writing, retried once when the
    // control is still preparing its document.
    std::optional<QString> ReadBodyText();
    DhtmlResult WriteBodyText(const QString &text);
    std::optional<QString> ReadDocumentHTML();

    // Fills the font lists: the families given (the fallback names when
    // there are none), sorted, the first shown; the sizes "1" to "7".
    void InitializeFont(const QStringList &families);

    // Clears and disables the font lists and the format bar until the
    // control's next document or display change.
    void DisableHTMLToolBar();
    // The format bar and font lists as the selection stands, when the HTML
    // control is the target.
    void RefreshFormatBar();
    bool DocumentReady() const { return m_documentReady; }

    // Edit menu item 1 to 11 on the target.
    void EditItemClick(int item);
    // The Edit item a tool button's key stands for ("Undo" 1, "Redo" 2,
    // "Cut" 4, "Copy" 5, "Paste" 6, "Delete" 7, any case); 0 for none.
    static int EditItemOfKey(const QString &key);
    // Edit commands on the target.
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void Delete();
    void SelectAll();
    void Find();
    // Insert menu item 1 to 6 (5 is the separator).
    void Insert(int item);
    void CheckSpelling();

    // Enabling of the window's Edit menu (items 1 to 11 in order), its Insert
    // menu (items 1 to 6) and its Cut, Copy, Paste and Undo tool buttons, by
    // the kind of the target.
    void UpdateEditMenuUI(const QList<QAction *> &items);
    void UpdateInsertMenuUI(const QList<QAction *> &items);
    void UpdateEditToolBarUI(QAction *cut, QAction *copy, QAction *paste, QAction *undo);
    // The plain-text box's Undo and Redo enabling (Undo enabled and Redo
    // disabled when the pane is made); raises UndoStateChanged.
    void setUndoState(bool undo, bool redo);

    QFrame *fraText = nullptr;
    QPlainTextEdit *rtfMsg = nullptr;
    QTabWidget *sstHTML = nullptr;
    QWidget *fraHTML = nullptr;
    QToolBar *tlbDHTML = nullptr;
    QComboBox *cboFont = nullptr;
    QComboBox *cboFontSize = nullptr;
    DHTMLEdit *DHTMLMsg = nullptr;
    QWidget *fraHTMLSource = nullptr;
    QPlainTextEdit *rtfHTMLSource = nullptr;
    QColorDialog *dlgColour = nullptr;

Q_SIGNALS:
    // The Edit tool buttons may need new states.
    void EditButtonsChanged();
    // The plain-text body changed (from the user or from code).
    void PlainTextChanged();
    // Edits made in the source box went into the document.
    void SourceApplied();
    // The plain-text box's Undo and Redo items are to be enabled so.
    void UndoStateChanged(bool undo, bool redo);
    void ModeChanged(DraftFile::Mode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolBar *makeFormatBar();
    void formatButtonClicked(const QString &key);
    void fontChosen();
    void fontSizeChosen();
    void sstHTML_Click(int tab);
    void loadSourceIntoDocument();
    void showEditTab();
    void DocumentComplete();
    void DisplayChanged();
    void focusChanged(QWidget *now);
    bool targetIs(const QWidget *control) const;
    bool plainTextIsTarget() const;
    void joinTabOrder(QWidget *control, bool join);

    QPointer<clsMessageEdit> m_edit;
    QList<QWidget *> m_trackedBoxes;
    DraftFile::Mode m_mode = DraftFile::NoMode;
    bool m_documentReady = false;
    bool m_displayChangeQueued = false;
    bool m_undoEnabled = true;
    bool m_redoEnabled = false;
    bool m_tradeMarkAsEntity = false;
    LogHeadings m_log;
    // The document's source as last shown on the "Source" tab.
    QString m_sourceShown;
};
