#pragma once

#include "HtmlEditControl.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QToolBar;
class SpellingPrompt;

// The edit commands of the message editors. A window makes the control the
// user works in its EditControl; the Edit, Insert and Format commands then
// act on that control by its kind, the type name its window tagged it with
// (ControlType): "TextBox", "RichTextBox" or "DHTMLEdit". Any other control,
// or none, has no kind and every command leaves it alone. The controller
// keeps no document state of its own.
//
// Undo and Redo do nothing to text boxes, and CanUndo answers False: the
// editors keep their own undo record for their plain-text bodies.
//
// Members whose failure goes back to the window return the control's failure
// code (DhtmlError::Ok when none); the others log their own failures.
class clsMessageEdit : public QObject
{
    Q_OBJECT

public:
    // One row of the format tool bar: a button's key and the command whose
    // state it shows.
    struct FormatButton
    {
        const char *key;
        int command;
    };
    static const std::array<FormatButton, 11> &FormatButtons();

    explicit clsMessageEdit(QObject *parent = nullptr);
    ~clsMessageEdit() override;

    QWidget *EditControl() const { return m_editControl; }
    // Raises FocusIn every time, also for the control already set.
    void setEditControl(QWidget *control);

    // Lets the user correct the text in the spelling dialog; the corrected
    // text, or the text unchanged when the check cannot run.
    QString SpellingCheck(const QString &sText);
    // The same on an HTML document: corrections go into the body's text in
    // place, so its markup, links and pictures stay.
    void SpellingCheck(HtmlEditControl *oDHTMLCtr);
    // The spelling dialog; null restores the program's own.
    void setSpellingPrompt(SpellingPrompt *prompt) { m_spellingPrompt = prompt; }

    void Undo();
    DhtmlResult Redo();
    bool CanUndo() const { return false; }
    bool IsTextCutCopyDeleteEnable() const;
    bool IsTextPastalEnable() const;
    bool IsDHTMLEditMenuButtonEnable(qint32 cmd);
    void Cut();
    void Copy();
    void Paste();
    DhtmlResult Delete();
    void SelectALL();
    void FindText();
    void ExecFormatCommand(const QString &cmd, const QVariant &vValue = {});
    // "#RRGGBB" of a colour stored as 0xBBGGRR; nothing for a value outside
    // 0 to 0xFFFFFF.
    static std::optional<QString> FormatRGBString(qint64 val);
    void UpdateFontCombos(QComboBox *cboFont, QComboBox *cboFontSize);
    void UpdateToolBarUI(QToolBar *tlb);
    // False when the write failed; `cancelled`, when given, tells whether
    // the user cancelled the save dialog (nothing written, no failure).
    bool SaveDocument(HtmlEditControl *oDHTMLCtr, bool promptUser, const QString &sNewPath,
                      bool *cancelled = nullptr);
    void OpenFile(HtmlEditControl *oDHTMLCtr, const QString &sPath, bool bUserProm);
    void MoveToEnd(HtmlEditControl *oDHTML);
    DhtmlResult Insert(qint32 iInsertMenu);
    DhtmlResult InsertStringField(const QString &sText);

Q_SIGNALS:
    void FocusIn(bool bIsMessageBody);

private:
    enum class Kind { None, TextBox, RichTextBox, DHTMLEdit };
    Kind kind() const;
    bool isTextBox() const;
    HtmlEditControl *htmlControl() const;
    std::optional<QStringList> runSpellingCheck(const QStringList &texts);

    QPointer<QWidget> m_editControl;
    SpellingPrompt *m_spellingPrompt = nullptr;
};
