/*
 * Routes the message window's edit commands to whichever control has focus, as set by
 * setEditControl. Each command calls kind() again, so the same call acts on a one-line or
 * multi-line Qt text field through the helpers below, or on an HtmlEditControl through ExecCommand
 * and QueryStatus. The HTML-only commands include format commands, toolbar and font-combo updates,
 * and document save and load. Spelling checks use a SpellChecker together with either the assigned
 * prompt or a dialog made for that run. Failures from the HTML control are written to the error
 * log, and save or load failures are also shown to the user.
 */
#include "clsMessageEdit.h"

#include "AppPaths.h"
#include "ControlType.h"
#include "LogFiles.h"
#include "ProgramTitle.h"
#include "SpellChecker.h"
#include "SpellingSession.h"
#include "UserDialogs.h"
#include "clsFileController.h"
#include "frmInsertHTMLDlg.h"
#include "frmSpelling.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>

namespace {

const QString SpellingLanguage = QStringLiteral("en_US");

// Text boxes are one-line (QLineEdit) or multi-line (QPlainTextEdit) fields.
QString selectedText(QWidget *control)
{
    if (const auto *line = qobject_cast<QLineEdit *>(control))
        return line->selectedText();
    if (const auto *text = qobject_cast<QPlainTextEdit *>(control)) {
        QString selected = text->textCursor().selectedText();
        // QTextCursor::selectedText separates paragraphs with U+2029; turning these into "\n"
        // gives the clipboard ordinary line breaks.
        selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return selected;
    }
    return QString();
}

void replaceSelection(QWidget *control, const QString &text)
{
    // Both calls replace the current selection, so passing an empty text deletes it; other widget
    // types are left unchanged.
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->insert(text);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(control))
        edit->insertPlainText(text);
}

void selectWholeText(QWidget *control)
{
    // Focus is given first so the whole-text selection is visible in the control.
    control->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setSelection(0, int(line->text().size()));
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(control)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(0);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

void putOnClipboard(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared first, so copying an empty selection leaves it empty rather than
    // holding older content.
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

QString saveFailureReason(DhtmlResult code)
{
    switch (code) {
    case DhtmlError::PathNotFound:
        return QStringLiteral("Path not found");
    case DhtmlError::DiskFull:
        return QStringLiteral("Disk is full");
    case DhtmlError::NotReady:
        // NotReady is reported to the user as "Unexpected error", both here and in
        // loadFailureReason.
        return QStringLiteral("Unexpected error");
    default:
        return QStringLiteral("Unknown error");
    }
}

QString loadFailureReason(DhtmlResult code)
{
    switch (code) {
    case DhtmlError::InvalidArgument:
        return QStringLiteral("Invalid argument");
    case DhtmlError::AccessDenied:
        return QStringLiteral("Access denied");
    case DhtmlError::NotReady:
        return QStringLiteral("Unexpected error");
    case DhtmlError::FileNotFound:
        return QStringLiteral("File not found");
    case DhtmlError::PathNotFound:
        return QStringLiteral("Path not found");
    case DhtmlError::Frameset:
        return QStringLiteral("Document contains a frameset");
    case DhtmlError::ServerScript:
        return QStringLiteral("Document is primarily server side script");
    default:
        return QStringLiteral("Unknown error");
    }
}

struct FormatCommand
{
    // The lowercase command name that ExecFormatCommand matches against.
    const char *name;
    int command;
    int option;
    // Tells ExecFormatCommand how to convert the caller's value: not at all, to text, or to an
    // integer.
    enum { NoValue, Text, Number } value;
};

// In the order the names are compared.
constexpr FormatCommand FormatCommands[] = {
    {"bold", DhtmlCommand::Bold, DhtmlOption::Default, FormatCommand::NoValue},
    {"italic", DhtmlCommand::Italic, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"underline", DhtmlCommand::Underline, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"numbers", DhtmlCommand::OrderedList, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"bullets", DhtmlCommand::UnorderedList, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"outdent", DhtmlCommand::Outdent, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"indent", DhtmlCommand::Indent, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"leftjustify", DhtmlCommand::JustifyLeft, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"center", DhtmlCommand::JustifyCenter, DhtmlOption::DontPromptUser, FormatCommand::NoValue},
    {"rightjustify", DhtmlCommand::JustifyRight, DhtmlOption::DontPromptUser,
     FormatCommand::NoValue},
    {"color", DhtmlCommand::SetForeColor, DhtmlOption::DontPromptUser, FormatCommand::Text},
    {"setfontsize", DhtmlCommand::SetFontSize, DhtmlOption::DontPromptUser, FormatCommand::Number},
    {"setfontname", DhtmlCommand::SetFontName, DhtmlOption::DontPromptUser, FormatCommand::Text},
};

} // namespace

const std::array<clsMessageEdit::FormatButton, 11> &clsMessageEdit::FormatButtons()
{
    // Each key must equal the objectName of a toolbar action, because UpdateToolBarUI looks the
    // actions up by these keys. Font name and size have no button here; they are shown in the
    // combo boxes.
    static const std::array<FormatButton, 11> buttons = {{
        {"Bold", DhtmlCommand::Bold},
        {"Italic", DhtmlCommand::Italic},
        {"Underline", DhtmlCommand::Underline},
        {"Numbers", DhtmlCommand::OrderedList},
        {"Bullets", DhtmlCommand::UnorderedList},
        {"Outdent", DhtmlCommand::Outdent},
        {"Indent", DhtmlCommand::Indent},
        {"LeftJustify", DhtmlCommand::JustifyLeft},
        {"Center", DhtmlCommand::JustifyCenter},
        {"RightJustify", DhtmlCommand::JustifyRight},
        {"Color", DhtmlCommand::SetForeColor},
    }};
    return buttons;
}

clsMessageEdit::clsMessageEdit(QObject *parent)
    : QObject(parent)
{}

clsMessageEdit::~clsMessageEdit() = default;

clsMessageEdit::Kind clsMessageEdit::kind() const
{
    // DHTMLEdit is chosen only when the control also casts to HtmlEditControl. Every later
    // htmlControl() call made after kind() returned DHTMLEdit therefore gets a non-null pointer.
    const QString type = ControlType::of(m_editControl);
    if (type.compare(QLatin1String("TextBox"), Qt::CaseInsensitive) == 0)
        return Kind::TextBox;
    if (type.compare(QLatin1String("RichTextBox"), Qt::CaseInsensitive) == 0)
        return Kind::RichTextBox;
    if (type.compare(QLatin1String("DHTMLEdit"), Qt::CaseInsensitive) == 0 && htmlControl())
        return Kind::DHTMLEdit;
    return Kind::None;
}

bool clsMessageEdit::isTextBox() const
{
    const Kind k = kind();
    return k == Kind::TextBox || k == Kind::RichTextBox;
}

HtmlEditControl *clsMessageEdit::htmlControl() const
{
    // Null when there is no control or when the control is not an HtmlEditControl.
    return dynamic_cast<HtmlEditControl *>(m_editControl.data());
}

void clsMessageEdit::setEditControl(QWidget *control)
{
    m_editControl = control;
    const Kind k = kind();
    // The rich text box, the HTML editor and the subject line count as message parts. Any other
    // control, or none, emits FocusIn(false).
    const bool isMessageBody =
        k == Kind::RichTextBox || k == Kind::DHTMLEdit
        || (control
            && control->objectName().compare(QLatin1String("txtSubject"), Qt::CaseInsensitive)
                   == 0);
    Q_EMIT FocusIn(isMessageBody);
}

std::optional<QStringList> clsMessageEdit::runSpellingCheck(const QStringList &texts)
{
    QString error;
    // If the checker cannot be opened, the reason is logged and no dialog or message is shown.
    const std::unique_ptr<SpellChecker> checker = SpellChecker::open(SpellingLanguage, &error);
    if (!checker) {
        modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_SpellingCheck error: ") + error);
        return std::nullopt;
    }
    std::unique_ptr<frmSpelling> dialog;
    // An assigned prompt is used as it is. Otherwise a frmSpelling is made for this run, parented
    // to the control's window and destroyed on return.
    SpellingPrompt *prompt = m_spellingPrompt;
    if (!prompt) {
        dialog = std::make_unique<frmSpelling>(m_editControl ? m_editControl->window() : nullptr);
        prompt = dialog.get();
    }
    const QStringList corrected = checkSpelling(*checker, *prompt, texts);
    // The completion message appears even when no word was changed.
    UserDialogs::message(m_editControl, QMessageBox::Warning, QStringLiteral("Spelling"),
                         QStringLiteral("The spelling check is complete."));
    return corrected;
}

QString clsMessageEdit::SpellingCheck(const QString &sText)
{
    const std::optional<QStringList> corrected = runSpellingCheck({sText});
    // When the check could not run, the text is given back unchanged.
    return corrected ? corrected->value(0) : sText;
}

void clsMessageEdit::SpellingCheck(HtmlEditControl *oDHTMLCtr)
{
    const std::optional<QStringList> texts = oDHTMLCtr->bodyTextNodes();
    if (!texts) {
        modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_SpellingCheck error: ")
                                  + DhtmlError::description(DhtmlError::NotReady));
        return;
    }
    const std::optional<QStringList> corrected = runSpellingCheck(*texts);
    // A failed check or an unchanged text writes nothing back, which leaves the document
    // untouched.
    if (!corrected || *corrected == *texts)
        return;
    if (const DhtmlResult error = oDHTMLCtr->setBodyTextNodes(*corrected))
        modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_SpellingCheck error: ")
                                  + DhtmlError::description(error));
}

void clsMessageEdit::Undo()
{
    // Text boxes get no undo from here: the editors keep their own record.
    if (kind() != Kind::DHTMLEdit)
        return;
    // Undo only logs an error, whereas Redo returns it to the caller.
    if (const DhtmlResult error = htmlControl()->ExecCommand(DhtmlCommand::Undo))
        modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_Undo error: ")
                                  + DhtmlError::description(error));
}

DhtmlResult clsMessageEdit::Redo()
{
    if (kind() != Kind::DHTMLEdit)
        return DhtmlError::Ok;
    return htmlControl()->ExecCommand(DhtmlCommand::Redo);
}

bool clsMessageEdit::IsTextCutCopyDeleteEnable() const
{
    // Cut, copy and delete are offered only for text boxes with a non-empty selection. For the
    // HTML editor this always gives false.
    return isTextBox() && !selectedText(m_editControl).isEmpty();
}

bool clsMessageEdit::IsTextPastalEnable() const
{
    if (!isTextBox())
        return false;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        modUtility::WriteErrorLog(QStringLiteral("IsTextPastalEnable_Error: no clipboard"));
        return false;
    }
    // Paste is enabled only when the clipboard holds text; other clipboard content does not count.
    return !clipboard->text().isEmpty();
}

bool clsMessageEdit::IsDHTMLEditMenuButtonEnable(qint32 cmd)
{
    // A zero command or a control that is not an HTML editor gives false without asking the
    // control.
    if (kind() != Kind::DHTMLEdit || cmd == 0)
        return false;
    DhtmlResult error = DhtmlError::Ok;
    const int state = htmlControl()->QueryStatus(cmd, &error);
    if (error) {
        modUtility::WriteErrorLog(QStringLiteral("IsDHTMLEditMenuButtonEnable_Error: ")
                                  + DhtmlError::description(error));
        return false;
    }
    return state > 2;
}

void clsMessageEdit::Cut()
{
    if (kind() == Kind::DHTMLEdit) {
        // The HTML editor's result is not checked here, unlike Delete, which returns it.
        htmlControl()->ExecCommand(DhtmlCommand::Cut);
    } else if (isTextBox()) {
        putOnClipboard(selectedText(m_editControl));
        // The selection is put on the clipboard first and then replaced with nothing, so an empty
        // selection clears the clipboard and changes no text.
        replaceSelection(m_editControl, QString());
    }
}

void clsMessageEdit::Copy()
{
    if (kind() == Kind::DHTMLEdit)
        htmlControl()->ExecCommand(DhtmlCommand::Copy);
    else if (isTextBox())
        putOnClipboard(selectedText(m_editControl));
}

void clsMessageEdit::Paste()
{
    if (kind() == Kind::DHTMLEdit)
        htmlControl()->ExecCommand(DhtmlCommand::Paste);
    else if (isTextBox())
        replaceSelection(m_editControl, QGuiApplication::clipboard()->text());
}

DhtmlResult clsMessageEdit::Delete()
{
    if (kind() == Kind::DHTMLEdit)
        return htmlControl()->ExecCommand(DhtmlCommand::Delete);
    if (isTextBox())
        replaceSelection(m_editControl, QString());
    return DhtmlError::Ok;
}

void clsMessageEdit::SelectALL()
{
    if (kind() == Kind::DHTMLEdit) {
        if (const DhtmlResult error = htmlControl()->ExecCommand(DhtmlCommand::SelectAll))
            modUtility::WriteErrorLog(QStringLiteral("SelectALL_Error: ")
                                      + DhtmlError::description(error));
    } else if (isTextBox()) {
        selectWholeText(m_editControl);
    }
}

void clsMessageEdit::FindText()
{
    const Kind k = kind();
    if (k == Kind::DHTMLEdit) {
        const DhtmlResult error = htmlControl()->ExecCommand(DhtmlCommand::FindText);
        // Only negative results are logged; zero and positive results pass silently.
        if (error < 0)
            modUtility::WriteErrorLog(QStringLiteral("FindText_Error: ")
                                      + DhtmlError::description(error));
    } else if (k == Kind::RichTextBox) {
        // Only the multi-line box gets a search. The one-line box, and a cancelled or empty entry,
        // do nothing; the search uses default find options from the cursor onward.
        const std::optional<QString> text =
            UserDialogs::inputText(m_editControl, QStringLiteral("FindText"),
                                   QStringLiteral("Please enter a text to search:"));
        if (text && !text->isEmpty())
            if (auto *edit = qobject_cast<QPlainTextEdit *>(m_editControl))
                edit->find(*text);
    }
}

void clsMessageEdit::ExecFormatCommand(const QString &cmd, const QVariant &vValue)
{
    if (kind() != Kind::DHTMLEdit)
        return;
    // The name is lowercased and matched against the table in order, so "Bold" and "BOLD" both
    // match "bold". A name that is not in the table does nothing.
    const QString name = cmd.toLower();
    for (const FormatCommand &format : FormatCommands) {
        if (name != QLatin1String(format.name))
            continue;
        // Only "color" and "setfontname" pass the value as text, and only "setfontsize" passes it
        // as an integer; every other command passes an empty value.
        const QVariant value = format.value == FormatCommand::Text     ? QVariant(vValue.toString())
                               : format.value == FormatCommand::Number ? QVariant(vValue.toInt())
                                                                       : QVariant();
        htmlControl()->ExecCommand(format.command, format.option, value);
        return;
    }
}

std::optional<QString> clsMessageEdit::FormatRGBString(qint64 val)
{
    if (val < 0 || val > 0xFFFFFF)
        return std::nullopt;
    const QString digits = QString::number(val, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    // The lowest byte is written first: 0x0000FF gives digits "0000FF" and then "#FF0000", while
    // 0x123456 gives "#563412". Values outside 0 to 0xFFFFFF give nothing.
    return QLatin1Char('#') + digits.mid(4, 2) + digits.mid(2, 2) + digits.mid(0, 2);
}

void clsMessageEdit::UpdateFontCombos(QComboBox *cboFont, QComboBox *cboFontSize)
{
    if (kind() != Kind::DHTMLEdit)
        return;
    HtmlEditControl *control = htmlControl();
    DhtmlResult error = DhtmlError::Ok;
    const auto fail = [&error] {
        modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_UpdateFontCombos error: ")
                                  + DhtmlError::description(error));
    };

    const int fontState = control->QueryStatus(DhtmlCommand::GetFontName, &error);
    if (error)
        return fail();
    // Only an enabled or latched state reads and shows the font name. Otherwise the text is
    // cleared and the combo stays usable only when the selection has mixed fonts.
    if (fontState == DhtmlState::Enabled || fontState == DhtmlState::Latched) {
        QVariant name;
        error =
            control->ExecCommand(DhtmlCommand::GetFontName, DhtmlOption::DontPromptUser, {}, &name);
        if (error)
            return fail();
        cboFont->setEditText(name.toString());
        cboFont->setEnabled(true);
    } else {
        cboFont->setEditText(QString());
        cboFont->setEnabled(fontState == DhtmlState::Mixed);
    }

    const int sizeState = control->QueryStatus(DhtmlCommand::GetFontSize, &error);
    if (error)
        return fail();
    if (sizeState == DhtmlState::Enabled || sizeState == DhtmlState::Latched) {
        // The size itself is read with its failure counting as 0.
        QVariant size;
        // A failed read counts as 0, and like any size below 1 it leaves the size combo's text
        // empty.
        const int number =
            control->ExecCommand(DhtmlCommand::GetFontSize, DhtmlOption::DontPromptUser, {}, &size)
                ? 0
                : size.toInt();
        cboFontSize->setEditText(number <= 0 ? QString() : QString::number(number));
        cboFontSize->setEnabled(true);
    } else {
        cboFontSize->setEditText(QString());
        cboFontSize->setEnabled(sizeState == DhtmlState::Mixed);
    }
}

void clsMessageEdit::UpdateToolBarUI(QToolBar *tlb)
{
    if (kind() != Kind::DHTMLEdit)
        return;
    const QList<QAction *> actions = tlb->actions();
    // The first toolbar action that is missing, or the first status query that fails, logs and
    // stops the loop. Buttons updated before that point keep their new state.
    for (const FormatButton &row : FormatButtons()) {
        const QString key = QLatin1String(row.key);
        const auto button = std::find_if(actions.cbegin(), actions.cend(),
                                         [&key](QAction *a) { return a->objectName() == key; });
        if (button == actions.cend()) {
            modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_UpdateToolBarUI error: ")
                                      + QStringLiteral("Element not found: ") + key);
            return;
        }
        DhtmlResult error = DhtmlError::Ok;
        // Each button is enabled from its state, made checkable and checked only when the state is
        // latched.
        const int state = htmlControl()->QueryStatus(row.command, &error);
        if (error) {
            modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_UpdateToolBarUI error: ")
                                      + DhtmlError::description(error));
            return;
        }
        (*button)->setEnabled(state >= DhtmlState::Enabled);
        (*button)->setCheckable(true);
        (*button)->setChecked(state == DhtmlState::Latched);
    }
}

bool clsMessageEdit::SaveDocument(HtmlEditControl *oDHTMLCtr, bool promptUser,
                                  const QString &sNewPath, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    // Every failure is logged, but only negative results are also shown to the user. The helper
    // always returns false, so a call can both report and give the result.
    const auto report = [](const char *logText, DhtmlResult error) {
        modUtility::WriteErrorLog(QLatin1String(logText) + DhtmlError::description(error));
        if (error < 0)
            UserDialogs::message(QApplication::activeWindow(), QMessageBox::Critical,
                                 ProgramInfo::Title,
                                 QStringLiteral("Error occurred while saving document: ")
                                     + saveFailureReason(error) + QLatin1Char('.'));
        return false;
    };

    // An explicit path is saved without a dialog, and its failure is only logged, never shown.
    if (!sNewPath.isEmpty()) {
        if (const DhtmlResult error = oDHTMLCtr->SaveDocument(sNewPath, false)) {
            modUtility::WriteErrorLog(QStringLiteral("clsMessageEdit_SaveDocument_Error: ")
                                      + DhtmlError::description(error));
            return false;
        }
        return true;
    }
    if (promptUser) {
        // The process's current directory is set to the Messages folder before the prompted save
        // and is not restored afterwards.
        QDir::setCurrent(AppPaths::inProgramFolder(QStringLiteral("Messages")));
        const DhtmlResult result = oDHTMLCtr->SaveDocument(QString(), true);
        if (cancelled)
            *cancelled = result == DhtmlError::Cancelled;
        // A cancelled dialog counts as success; callers tell the two apart through *cancelled.
        if (result == DhtmlError::Ok || result == DhtmlError::Cancelled)
            return true;
        return report("clsMessageEdit_SaveDocument_Error1: ", result);
    }
    const QString path = oDHTMLCtr->CurrentDocumentPath();
    // A document that has never been saved has no path. It gives false with nothing logged or
    // shown.
    if (path.isEmpty())
        return false;
    if (const DhtmlResult error = oDHTMLCtr->SaveDocument(path, false))
        return report("clsMessageEdit_SaveDocument_Error2: ", error);
    return true;
}

void clsMessageEdit::OpenFile(HtmlEditControl *oDHTMLCtr, const QString &sPath, bool bUserProm)
{
    const DhtmlResult result = oDHTMLCtr->LoadDocument(sPath, bUserProm);
    // A positive result (a cancelled dialog) is no failure to report.
    if (result >= 0)
        return;
    UserDialogs::message(QApplication::activeWindow(), QMessageBox::Critical, ProgramInfo::Title,
                         QStringLiteral("Error occurred while loading document: ")
                             + loadFailureReason(result) + QLatin1Char('.'));
    // After a failed load, the control starts a new document.
    oDHTMLCtr->NewDocument();
}

void clsMessageEdit::MoveToEnd(HtmlEditControl *oDHTML)
{
    oDHTML->collapseToStart();
}

DhtmlResult clsMessageEdit::Insert(qint32 iInsertMenu)
{
    const Kind k = kind();
    // Inserting a file works for every kind of control, whereas menu items 2 to 5 act only in the
    // HTML editor.
    if (iInsertMenu == 1) {
        clsFileController files;
        const QString path = files.GetFileName(
            0, QStringLiteral("Text files (*.txt)|*.txt|HTML files (*.htm;*.html)|*.htm;*.html|"
                              "All File(*.*)|*.*"));
        if (path.isEmpty())
            return DhtmlError::Ok;
        QString text = files.OpenTextFile(path);
        // Only spaces are trimmed, not line breaks or tabs.
        qsizetype start = 0;
        // Example: "  hi \n " loses its final blank but stops at "\n", and then loses its leading
        // blanks, giving "hi \n".
        while (start < text.size() && text.at(start) == QLatin1Char(' '))
            ++start;
        qsizetype end = text.size();
        while (end > start && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text = text.mid(start, end - start);
        // The HTML editor returns its insert result. A text box gets the text in place of its
        // selection, and with no usable control nothing happens.
        if (k == Kind::DHTMLEdit)
            return htmlControl()->insertText(text);
        if (isTextBox())
            replaceSelection(m_editControl, text);
        return DhtmlError::Ok;
    }
    if (k != Kind::DHTMLEdit)
        return DhtmlError::Ok;
    HtmlEditControl *control = htmlControl();
    switch (iInsertMenu) {
    case 2:
        return control->ExecCommand(DhtmlCommand::Image);
    case 3:
        return control->ExecCommand(DhtmlCommand::Hyperlink);
    case 4:
        // Inserts a horizontal rule wrapped in a division.
        return control->pasteHTML(QStringLiteral("<Div><HR></Div>"));
    case 5: {
        // The dialog is shown modally and acts on the control itself; its outcome is not returned.
        frmInsertHTMLDlg dialog;
        dialog.setEditControl(control);
        dialog.exec();
        return DhtmlError::Ok;
    }
    default:
        return DhtmlError::Ok;
    }
}

DhtmlResult clsMessageEdit::InsertStringField(const QString &sText)
{
    const Kind k = kind();
    if (k == Kind::DHTMLEdit)
        return htmlControl()->insertText(sText);
    // Field names go only into the HTML editor, the rich text box or the subject line. Any other
    // one-line box is left unchanged.
    if (k == Kind::RichTextBox
        || (m_editControl
            && m_editControl->objectName().compare(QLatin1String("txtSubject"), Qt::CaseInsensitive)
                   == 0))
        replaceSelection(m_editControl, sText);
    return DhtmlError::Ok;
}
