/*
 * Exercises clsMessageEdit, which sends editing, formatting, insert, save, load and spelling
 * requests either to an HTML control or to a plain Qt text box chosen with setEditControl.
 * FakeHtmlControl records each command, paste, insert, load and save it receives, while its
 * states, values and result fields script what it reports back. ScriptedDialogs answers input,
 * file and message dialogs and keeps what was asked, and logLines reads back the error log. Modal
 * insert dialogs, which block the call under test, are driven from a polling timer set up by
 * whenShown.
 */
#include "FakeHtmlControl.h"
#include "LogLines.h"
#include "PersonalizedField.h"
#include "ScriptedDialogs.h"
#include "SpellChecker.h"
#include "SpellingSession.h"
#include "TestDataFolder.h"
#include "clsMessageEdit.h"
#include "frmInsertHTMLDlg.h"
#include "frmInsertPicture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

#include <functional>

namespace {

using Call = FakeHtmlControl::Call;

// Creates a multi-line QPlainTextEdit or a one-line QLineEdit and tags it with the given kind
// through ControlType. The caller owns the widget, and the tests hold it in a unique_ptr.
QWidget *textBox(const QString &type, bool multiLine, const QString &name = QString())
{
    QWidget *box = multiLine ? static_cast<QWidget *>(new QPlainTextEdit)
                             : static_cast<QWidget *>(new QLineEdit);
    ControlType::set(box, type);
    box->setObjectName(name);
    return box;
}

// Works only on the two widget kinds that textBox makes: anything that is not a QLineEdit is taken
// to be a QPlainTextEdit.
QString textOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(box)->toPlainText();
}

// "hello world" with "world" selected.
void fillAndSelect(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(QStringLiteral("hello world"));
        // Start 6 with length 5 selects "world" in "hello world".
        line->setSelection(6, 5);
        return;
    }
    auto *edit = qobject_cast<QPlainTextEdit *>(box);
    edit->setPlainText(QStringLiteral("hello world"));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(6);
    // Moving to 11 with KeepAnchor selects the same span, 6 to 11, as the line-edit branch.
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// Runs `act` on the next modal dialog of the given class once it shows.
template<class Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    // The dialog runs its own modal loop inside the call under test, so a parentless timer polls
    // every 10 ms from that loop until a dialog of the wanted class is the active modal widget.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // The timer is stopped and its deletion scheduled before act runs, so the action runs
            // once even if act processes further events.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start(10);
}

// Answers the spelling questions from a list and records them.
class ScriptedSpelling : public SpellingPrompt
{
public:
    // Every asked word is recorded, also after the scripted answers run out; from then on a
    // default-constructed answer is returned.
    SpellingAnswer ask(const SpellingQuestion &question) override
    {
        asked << question.word;
        return answers.isEmpty() ? SpellingAnswer{} : answers.takeFirst();
    }
    QList<SpellingAnswer> answers;
    QStringList asked;
};

} // namespace

class TestMessageEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void focusInTellsMessageBodies_data();
    void focusInTellsMessageBodies();
    void withoutControlNothingHappens();
    void textBoxCommands_data();
    void textBoxCommands();
    void cutWithoutSelectionLeavesNoText();
    void htmlCommandsGoToTheControl();
    void formatCommands_data();
    void formatCommands();
    void formatRGBString_data();
    void formatRGBString();
    void toolBarFollowsCommandStates();
    void toolBarMissingKeyStopsThere();
    void fontCombosFollowTheSelection_data();
    void fontCombosFollowTheSelection();
    void menuEnablingByState();
    void saveDocument_data();
    void saveDocument();
    void openFile_data();
    void openFile();
    void insertKinds();
    void insertTextFromFile();
    void insertHtmlCodeDialog();
    void insertStringField();
    void personalizedFieldBuildingRule_data();
    void personalizedFieldBuildingRule();
    void spellingCheckThroughTheDialog();
    void spellingCheckWithoutDictionary();
    void spellingCheckOfAnHtmlBody();
    void insertPictureDialog();
};

void TestMessageEdit::focusInTellsMessageBodies_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("messageBody");

    // The kind alone decides for the HTML control and the rich-text box; for a text box, only the
    // name txtSubject, in any case, marks a message body.
    QTest::newRow("HTML control") << "DHTMLEdit"
                                  << "DHTMLMsg" << true;
    QTest::newRow("rich-text box") << "RichTextBox"
                                   << "rtfMsg" << true;
    QTest::newRow("subject box") << "TextBox"
                                 << "txtSubject" << true;
    QTest::newRow("subject box in other case") << "TextBox"
                                               << "TXTsubject" << true;
    QTest::newRow("other text box") << "TextBox"
                                    << "txtTo" << false;
    QTest::newRow("no kind") << ""
                             << "lvwAttach" << false;
}

void TestMessageEdit::focusInTellsMessageBodies()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(bool, messageBody);

    std::unique_ptr<QWidget> control;
    if (type == QLatin1String("DHTMLEdit"))
        control = std::make_unique<FakeHtmlControl>();
    else
        control.reset(textBox(type, false));
    // The name is set here because textBox leaves it empty, so both the kind and the name come
    // from the row.
    control->setObjectName(name);
    clsMessageEdit edit;
    QSignalSpy focusIn(&edit, &clsMessageEdit::FocusIn);
    edit.setEditControl(control.get());
    // Setting the same control a second time still emits FocusIn, so the spy sees two signals; the
    // second signal's first argument carries the message-body flag.
    edit.setEditControl(control.get());
    QCOMPARE(edit.EditControl(), control.get());
    QCOMPARE(focusIn.count(), 2);
    QCOMPARE(focusIn.at(1).at(0).toBool(), messageBody);
}

void TestMessageEdit::withoutControlNothingHappens()
{
    // With no edit control, every query answers false and each status-returning command gives Ok.
    // The clipboard text set here must survive Cut, Copy and Paste.
    clsMessageEdit edit;
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QVERIFY(!edit.IsTextCutCopyDeleteEnable());
    QVERIFY(!edit.IsTextPastalEnable());
    QVERIFY(!edit.IsDHTMLEditMenuButtonEnable(DhtmlCommand::Bold));
    QVERIFY(!edit.CanUndo());
    edit.Cut();
    edit.Copy();
    edit.Paste();
    QCOMPARE(edit.Delete(), DhtmlError::Ok);
    edit.SelectALL();
    edit.FindText();
    edit.Undo();
    QCOMPARE(edit.Redo(), DhtmlError::Ok);
    edit.ExecFormatCommand(QStringLiteral("bold"));
    QCOMPARE(edit.Insert(4), DhtmlError::Ok);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestMessageEdit::textBoxCommands_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("multiLine");

    QTest::newRow("one-line text box") << "TextBox" << false;
    QTest::newRow("multi-line text box") << "TextBox" << true;
    QTest::newRow("rich-text box") << "RichTextBox" << true;
}

void TestMessageEdit::textBoxCommands()
{
    QFETCH(QString, type);
    QFETCH(bool, multiLine);

    TestDataFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> box(textBox(type, multiLine));
    clsMessageEdit edit;
    edit.setEditControl(box.get());
    QClipboard *clipboard = QGuiApplication::clipboard();

    fillAndSelect(box.get());
    QVERIFY(edit.IsTextCutCopyDeleteEnable());
    edit.Copy();
    QCOMPARE(clipboard->text(), QStringLiteral("world"));
    // Paste is enabled because the clipboard now holds text.
    QVERIFY(edit.IsTextPastalEnable());
    // Cut removes "world", leaving "hello " with nothing selected, so cut, copy and delete stay
    // disabled until something is selected again.
    edit.Cut();
    QCOMPARE(textOf(box.get()), QStringLiteral("hello "));
    QVERIFY(!edit.IsTextCutCopyDeleteEnable());
    // Each Paste inserts the clipboard text "world" at the cursor, which sits at the end after the
    // cut: "hello " becomes "hello worldworld".
    edit.Paste();
    edit.Paste();
    QCOMPARE(textOf(box.get()), QStringLiteral("hello worldworld"));

    // Undo and redo leave a text box as it is.
    edit.Undo();
    QCOMPARE(edit.Redo(), DhtmlError::Ok);
    QCOMPARE(textOf(box.get()), QStringLiteral("hello worldworld"));
    // CanUndo is false for a text box.
    QVERIFY(!edit.CanUndo());

    edit.SelectALL();
    edit.Copy();
    QCOMPARE(clipboard->text(), QStringLiteral("hello worldworld"));
    // After SelectALL, Delete removes all the text and reports Ok.
    QCOMPARE(edit.Delete(), DhtmlError::Ok);
    QCOMPARE(textOf(box.get()), QString());

    // Only a rich-text box searches; a text box is not asked.
    if (auto *rich = qobject_cast<QPlainTextEdit *>(box.get()); rich && type == "RichTextBox") {
        rich->setPlainText(QStringLiteral("one two one"));
        // The search ignores case: "ONE" selects the first "one", at position 0.
        dialogs.setNextInput(QStringLiteral("ONE"));
        edit.FindText();
        QCOMPARE(dialogs.inputs().size(), 1);
        QCOMPARE(dialogs.inputs().at(0).title, QStringLiteral("FindText"));
        QCOMPARE(dialogs.inputs().at(0).prompt, QStringLiteral("Please enter a text to search:"));
        QCOMPARE(rich->textCursor().selectionStart(), 0);
        dialogs.setNextInput(QStringLiteral("one"));
        // The next search starts after the current selection, so it finds the second "one" at
        // position 8 of "one two one".
        edit.FindText();
        QCOMPARE(rich->textCursor().selectionStart(), 8);
    } else {
        edit.FindText();
        QVERIFY(dialogs.inputs().isEmpty());
    }
}

void TestMessageEdit::cutWithoutSelectionLeavesNoText()
{
    std::unique_ptr<QWidget> box(textBox(QStringLiteral("TextBox"), false));
    auto *line = static_cast<QLineEdit *>(box.get());
    line->setText(QStringLiteral("abc"));
    clsMessageEdit edit;
    edit.setEditControl(box.get());
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // Cut with nothing selected leaves the clipboard without text: paste is no longer enabled,
    // although "old" was there before.
    edit.Cut();
    QVERIFY(!edit.IsTextPastalEnable());
    // Paste with no text on the clipboard removes the selection.
    line->selectAll();
    edit.Paste();
    QCOMPARE(line->text(), QString());
}

void TestMessageEdit::htmlCommandsGoToTheControl()
{
    FakeHtmlControl control;
    clsMessageEdit edit;
    edit.setEditControl(&control);
    edit.Cut();
    edit.Copy();
    edit.Paste();
    edit.Delete();
    edit.SelectALL();
    edit.FindText();
    edit.Undo();
    edit.Redo();
    // One call per command, in the order issued, each with option 0 and no value.
    const QList<Call> expected = {{5003, 0, {}}, {5002, 0, {}}, {5032, 0, {}}, {5004, 0, {}},
                                  {5035, 0, {}}, {5008, 0, {}}, {5049, 0, {}}, {5033, 0, {}}};
    QCOMPARE(control.calls, expected);
    // Text-box queries answer False for the HTML control.
    QVERIFY(!edit.IsTextCutCopyDeleteEnable());
    QVERIFY(!edit.IsTextPastalEnable());

    // Failures: logged by some, handed back by others.
    TestDataFolder folder;
    // From here on, every command sent to the control returns NotReady.
    control.execResult = DhtmlError::NotReady;
    edit.Undo();
    edit.SelectALL();
    edit.FindText();
    // Delete and Redo hand the error back and log nothing. Undo, SelectALL and FindText log it
    // under their own prefixes, with NotReady written as "Unexpected error".
    QCOMPARE(edit.Delete(), DhtmlError::NotReady);
    QCOMPARE(edit.Redo(), DhtmlError::NotReady);
    QCOMPARE(
        logLines(modUtility::LogFile::Error),
        QStringList({"clsMessageEdit_Undo error: Unexpected error",
                     "SelectALL_Error: Unexpected error", "FindText_Error: Unexpected error"}));
}

void TestMessageEdit::formatCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<Call>>("calls");

    // Names match in any case: BOLD and Bold give the same call. Bold is sent with option 0, the
    // other commands with option 2.
    QTest::newRow("BOLD, no option") << "BOLD" << QVariant() << QList<Call>{{5000, 0, {}}};
    QTest::newRow("Bold") << "Bold" << QVariant() << QList<Call>{{5000, 0, {}}};
    QTest::newRow("italic") << "Italic" << QVariant() << QList<Call>{{5023, 2, {}}};
    QTest::newRow("underline") << "Underline" << QVariant() << QList<Call>{{5048, 2, {}}};
    QTest::newRow("numbers") << "Numbers" << QVariant() << QList<Call>{{5030, 2, {}}};
    QTest::newRow("bullets") << "Bullets" << QVariant() << QList<Call>{{5051, 2, {}}};
    QTest::newRow("outdent") << "Outdent" << QVariant() << QList<Call>{{5031, 2, {}}};
    QTest::newRow("indent") << "Indent" << QVariant() << QList<Call>{{5018, 2, {}}};
    QTest::newRow("left") << "LeftJustify" << QVariant() << QList<Call>{{5025, 2, {}}};
    QTest::newRow("center") << "Center" << QVariant() << QList<Call>{{5024, 2, {}}};
    QTest::newRow("right") << "RightJustify" << QVariant() << QList<Call>{{5026, 2, {}}};
    QTest::newRow("color") << "Color" << QVariant(QStringLiteral("#FF0000"))
                           << QList<Call>{{5046, 2, QStringLiteral("#FF0000")}};
    // The size text "4" is sent as the number 4, while colour and font name go through as strings.
    QTest::newRow("font size as a number")
        << "Setfontsize" << QVariant(QStringLiteral("4")) << QList<Call>{{5045, 2, 4}};
    QTest::newRow("font name") << "Setfontname" << QVariant(QStringLiteral("Georgia"))
                               << QList<Call>{{5044, 2, QStringLiteral("Georgia")}};
    // An unknown name sends nothing.
    QTest::newRow("unknown name") << "strike" << QVariant() << QList<Call>{};
}

void TestMessageEdit::formatCommands()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QList<Call>, calls);

    FakeHtmlControl control;
    clsMessageEdit edit;
    edit.setEditControl(&control);
    edit.ExecFormatCommand(name, value);
    QCOMPARE(control.calls, calls);

    // Nothing for a text box.
    std::unique_ptr<QWidget> box(textBox(QStringLiteral("RichTextBox"), true));
    // After switching to a text box, the same command adds no call to the HTML control.
    edit.setEditControl(box.get());
    edit.ExecFormatCommand(name, value);
    QCOMPARE(control.calls, calls);
}

void TestMessageEdit::formatRGBString_data()
{
    QTest::addColumn<qint64>("colour");
    QTest::addColumn<QString>("text");

    // The colour is read low byte first: 0x123456 splits into 12, 34, 56 from high to low and
    // comes out as #563412, so 0x0000FF gives red.
    QTest::newRow("black") << qint64(0) << "#000000";
    QTest::newRow("red") << qint64(0x0000FF) << "#FF0000";
    QTest::newRow("blue") << qint64(0xFF0000) << "#0000FF";
    QTest::newRow("mixed") << qint64(0x123456) << "#563412";
    QTest::newRow("white") << qint64(0xFFFFFF) << "#FFFFFF";
    // Anything above 0xFFFFFF or below 0 gives no value; an empty text in a row means no value is
    // expected.
    QTest::newRow("too large") << qint64(0x1000000) << QString();
    QTest::newRow("negative") << qint64(-1) << QString();
}

void TestMessageEdit::formatRGBString()
{
    QFETCH(qint64, colour);
    QFETCH(QString, text);
    const std::optional<QString> result = clsMessageEdit::FormatRGBString(colour);
    QCOMPARE(result.has_value(), !text.isEmpty());
    if (result)
        QCOMPARE(*result, text);
}

void TestMessageEdit::toolBarFollowsCommandStates()
{
    FakeHtmlControl control;
    // State 7 is expected to leave a button enabled and checked, 11 enabled and unchecked, 3
    // enabled, and 1 or 0 disabled. Buttons with no state here are not checked.
    control.states = {{5000, 7}, {5023, 11}, {5048, 1}, {5018, 3}, {5031, 1}, {5046, 0}};
    QToolBar tlb;
    // Actions are named after the FormatButtons keys, and UpdateToolBarUI looks each one up by
    // that name.
    for (const auto &row : clsMessageEdit::FormatButtons())
        tlb.addAction(QLatin1String(row.key))->setObjectName(QLatin1String(row.key));
    const auto button = [&tlb](const char *key) {
        return tlb.findChild<QAction *>(QLatin1String(key));
    };
    // Underline starts checked, so the test shows that state 1 clears the check as well as
    // disabling the button.
    button("Underline")->setCheckable(true);
    button("Underline")->setChecked(true);

    clsMessageEdit edit;
    edit.setEditControl(&control);
    edit.UpdateToolBarUI(&tlb);
    QVERIFY(button("Bold")->isEnabled() && button("Bold")->isChecked());
    QVERIFY(button("Italic")->isEnabled() && !button("Italic")->isChecked());
    QVERIFY(!button("Underline")->isEnabled() && !button("Underline")->isChecked());
    QVERIFY(button("Indent")->isEnabled());
    QVERIFY(!button("Outdent")->isEnabled());
    QVERIFY(!button("Color")->isEnabled());
}

void TestMessageEdit::toolBarMissingKeyStopsThere()
{
    TestDataFolder folder;
    FakeHtmlControl control;
    control.states = {{5000, 7}, {5026, 7}};
    QToolBar tlb;
    // Leaving out Center makes its lookup fail. Bold, which comes before it, is updated, but
    // RightJustify stays unchecked despite state 7, so the update stops at the missing key and
    // logs it.
    for (const auto &row : clsMessageEdit::FormatButtons()) {
        if (qstrcmp(row.key, "Center") != 0)
            tlb.addAction(QLatin1String(row.key))->setObjectName(QLatin1String(row.key));
    }
    clsMessageEdit edit;
    edit.setEditControl(&control);
    edit.UpdateToolBarUI(&tlb);
    QVERIFY(tlb.findChild<QAction *>(QStringLiteral("Bold"))->isChecked());
    QVERIFY(!tlb.findChild<QAction *>(QStringLiteral("RightJustify"))->isChecked());
    QCOMPARE(logLines(modUtility::LogFile::Error),
             QStringList{"clsMessageEdit_UpdateToolBarUI error: Element not found: Center"});
}

void TestMessageEdit::fontCombosFollowTheSelection_data()
{
    QTest::addColumn<int>("nameState");
    QTest::addColumn<int>("sizeState");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("fontText");
    QTest::addColumn<bool>("fontEnabled");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<bool>("sizeEnabled");

    // States 3 and 7 show the reported font and size; 11 blanks both combos but leaves them
    // enabled; 1 blanks and disables them; a size of 0 blanks only the size text.
    QTest::newRow("one font and size") << 3 << 3 << 4 << "Georgia" << true << "4" << true;
    QTest::newRow("latched") << 7 << 7 << 2 << "Georgia" << true << "2" << true;
    QTest::newRow("mixed") << 11 << 11 << 4 << "" << true << "" << true;
    QTest::newRow("disabled") << 1 << 1 << 4 << "" << false << "" << false;
    QTest::newRow("size 0 stays enabled") << 3 << 3 << 0 << "Georgia" << true << "" << true;
}

void TestMessageEdit::fontCombosFollowTheSelection()
{
    QFETCH(int, nameState);
    QFETCH(int, sizeState);
    QFETCH(int, size);
    QFETCH(QString, fontText);
    QFETCH(bool, fontEnabled);
    QFETCH(QString, sizeText);
    QFETCH(bool, sizeEnabled);

    FakeHtmlControl control;
    control.states = {{DhtmlCommand::GetFontName, nameState},
                      {DhtmlCommand::GetFontSize, sizeState}};
    control.values = {{DhtmlCommand::GetFontName, QStringLiteral("Georgia")},
                      {DhtmlCommand::GetFontSize, size}};
    QComboBox cboFont;
    QComboBox cboFontSize;
    cboFont.setEditable(true);
    cboFontSize.setEditable(true);
    // These starting texts differ from every expected result, so each row shows both combos being
    // overwritten or cleared.
    cboFont.setEditText(QStringLiteral("old"));
    cboFontSize.setEditText(QStringLiteral("9"));
    clsMessageEdit edit;
    edit.setEditControl(&control);
    edit.UpdateFontCombos(&cboFont, &cboFontSize);
    QCOMPARE(cboFont.currentText(), fontText);
    QCOMPARE(cboFont.isEnabled(), fontEnabled);
    QCOMPARE(cboFontSize.currentText(), sizeText);
    QCOMPARE(cboFontSize.isEnabled(), sizeEnabled);
}

void TestMessageEdit::menuEnablingByState()
{
    TestDataFolder folder;
    FakeHtmlControl control;
    // States 3, 7 and 11 count as enabled and 1 as disabled; ID 0 has no state and is expected to
    // be disabled.
    control.states = {{5002, 3}, {5003, 1}, {5000, 7}, {5013, 11}};
    clsMessageEdit edit;
    edit.setEditControl(&control);
    QVERIFY(edit.IsDHTMLEditMenuButtonEnable(5002));
    QVERIFY(!edit.IsDHTMLEditMenuButtonEnable(5003));
    QVERIFY(edit.IsDHTMLEditMenuButtonEnable(5000));
    QVERIFY(edit.IsDHTMLEditMenuButtonEnable(5013));
    QVERIFY(!edit.IsDHTMLEditMenuButtonEnable(0));
    // A failing status query answers false and logs one line.
    control.statusError = DhtmlError::NotReady;
    QVERIFY(!edit.IsDHTMLEditMenuButtonEnable(5002));
    QCOMPARE(logLines(modUtility::LogFile::Error),
             QStringList{"IsDHTMLEditMenuButtonEnable_Error: Unexpected error"});
}

void TestMessageEdit::saveDocument_data()
{
    QTest::addColumn<QString>("newPath");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<QString>("currentPath");
    QTest::addColumn<int>("saveResult");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("log");

    const QString saving = QStringLiteral("Error occurred while saving document: ");
    // A new path is saved to with flag false. A failure there is only logged, with no message,
    // even when prompting is on and a current path is set.
    QTest::newRow("to a new path") << "/m/a.htm" << false << "" << int(DhtmlError::Ok) << true << ""
                                   << "";
    QTest::newRow("new path fails quietly")
        << "/m/a.htm" << true << "/m/b.htm" << int(DhtmlError::DiskFull) << false << ""
        << "clsMessageEdit_SaveDocument_Error: Disk is full";
    // With no new path and prompting on, a save dialog is used. Cancelling it counts as success,
    // while a failure shows a message and logs under Error1.
    QTest::newRow("dialog cancelled")
        << "" << true << "" << int(DhtmlError::Cancelled) << true << ""
        << "";
    QTest::newRow("dialog save fails")
        << "" << true << "" << int(DhtmlError::PathNotFound) << false << saving + "Path not found."
        << "clsMessageEdit_SaveDocument_Error1: Path not found";
    // Without prompting, the control's current path is saved; failures show a message and log
    // under Error2.
    QTest::newRow("current path") << "" << false << "/m/b.htm" << int(DhtmlError::Ok) << true << ""
                                  << "";
    QTest::newRow("disk full") << "" << false << "/m/b.htm" << int(DhtmlError::DiskFull) << false
                               << saving + "Disk is full."
                               << "clsMessageEdit_SaveDocument_Error2: Disk is full";
    QTest::newRow("not ready") << "" << false << "/m/b.htm" << int(DhtmlError::NotReady) << false
                               << saving + "Unexpected error."
                               << "clsMessageEdit_SaveDocument_Error2: Unexpected error";
    // Message and log wording can differ: AccessDenied is logged as "Access denied" but shown as
    // "Unknown error.".
    QTest::newRow("access denied") << "" << false << "/m/b.htm" << int(DhtmlError::AccessDenied)
                                   << false << saving + "Unknown error."
                                   << "clsMessageEdit_SaveDocument_Error2: Access denied";
    // With no new path, no prompt and no current path, the result is false, with no message or log
    // line.
    QTest::newRow("nowhere to save") << "" << false << "" << int(DhtmlError::Ok) << false << ""
                                     << "";
}

void TestMessageEdit::saveDocument()
{
    QFETCH(QString, newPath);
    QFETCH(bool, prompt);
    QFETCH(QString, currentPath);
    QFETCH(int, saveResult);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(QString, log);

    TestDataFolder folder;
    // The Messages folder must exist, because the prompting save is expected to switch the current
    // directory to it.
    QDir().mkpath(folder.path(QStringLiteral("Messages")));
    ScriptedDialogs dialogs;
    FakeHtmlControl control;
    control.currentPath = currentPath;
    control.saveResult = saveResult;
    clsMessageEdit edit;
    QCOMPARE(edit.SaveDocument(&control, prompt, newPath), result);
    QCOMPARE(dialogs.lastMessageText(), message);
    if (!message.isEmpty()) {
        QCOMPARE(dialogs.messages().at(0).icon, QMessageBox::Critical);
        QCOMPARE(dialogs.messages().at(0).title, QStringLiteral("Vevivade"));
    }
    QCOMPARE(logLines(modUtility::LogFile::Error),
             log.isEmpty() ? QStringList() : QStringList{log});
    if (prompt && newPath.isEmpty())
        QCOMPARE(QDir::currentPath(), QDir(folder.path(QStringLiteral("Messages"))).path());
    // The first recorded save carries the new path and the flag false.
    if (!newPath.isEmpty())
        QCOMPARE(control.saves.value(0), qMakePair(newPath, false));
}

void TestMessageEdit::openFile_data()
{
    QTest::addColumn<int>("loadResult");
    QTest::addColumn<QString>("reason");

    QTest::newRow("loaded") << int(DhtmlError::Ok) << "";
    QTest::newRow("dialog cancelled") << int(DhtmlError::Cancelled) << "";
    QTest::newRow("file not found") << int(DhtmlError::FileNotFound) << "File not found";
    QTest::newRow("path not found") << int(DhtmlError::PathNotFound) << "Path not found";
    QTest::newRow("not ready") << int(DhtmlError::NotReady) << "Unexpected error";
    QTest::newRow("frameset") << int(DhtmlError::Frameset) << "Document contains a frameset";
    QTest::newRow("server script")
        << int(DhtmlError::ServerScript) << "Document is primarily server side script";
    QTest::newRow("invalid argument") << int(DhtmlError::InvalidArgument) << "Invalid argument";
    QTest::newRow("access denied") << int(DhtmlError::AccessDenied) << "Access denied";
    QTest::newRow("other failure") << int(DhtmlError::Failed) << "Unknown error";
}

void TestMessageEdit::openFile()
{
    QFETCH(int, loadResult);
    QFETCH(QString, reason);

    ScriptedDialogs dialogs;
    FakeHtmlControl control;
    control.loadResult = loadResult;
    clsMessageEdit edit;
    // Every load is made with the given path and flag false, whatever its result.
    edit.OpenFile(&control, QStringLiteral("/m/a.htm"), false);
    QCOMPARE(control.loads.value(0), qMakePair(QStringLiteral("/m/a.htm"), false));
    // Success and cancel show nothing and leave the document alone. Any other result shows its
    // reason with a full stop and asks the control for one new document.
    if (reason.isEmpty()) {
        QVERIFY(dialogs.messages().isEmpty());
        QCOMPARE(control.newDocuments, 0);
    } else {
        QCOMPARE(dialogs.lastMessageText(),
                 QStringLiteral("Error occurred while loading document: ") + reason + '.');
        QCOMPARE(dialogs.messages().at(0).icon, QMessageBox::Critical);
        QCOMPARE(control.newDocuments, 1);
    }
}

void TestMessageEdit::insertKinds()
{
    FakeHtmlControl control;
    clsMessageEdit edit;
    edit.setEditControl(&control);
    // Kinds 2 and 3 each send one command, kind 4 pastes a horizontal rule inside a Div, and kind
    // 6 records nothing on the control; all of them return Ok.
    QCOMPARE(edit.Insert(2), DhtmlError::Ok);
    QCOMPARE(edit.Insert(3), DhtmlError::Ok);
    QCOMPARE(edit.Insert(4), DhtmlError::Ok);
    QCOMPARE(edit.Insert(6), DhtmlError::Ok);
    QCOMPARE(control.calls, QList<Call>({{5017, 0, {}}, {5016, 0, {}}}));
    QCOMPARE(control.pasted, QStringList{"<Div><HR></Div>"});

    // MoveToEnd is expected to register one collapse on the control.
    edit.MoveToEnd(&control);
    QCOMPARE(control.collapses, 1);

    // Kinds 2 to 5 leave a text box alone.
    std::unique_ptr<QWidget> box(textBox(QStringLiteral("RichTextBox"), true));
    edit.setEditControl(box.get());
    for (int kind : {2, 3, 4, 5, 6})
        QCOMPARE(edit.Insert(kind), DhtmlError::Ok);
    QCOMPARE(textOf(box.get()), QString());
}

void TestMessageEdit::insertTextFromFile()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    const QString file = folder.writeFile(QStringLiteral("in.txt"), "  abc ");
    FakeHtmlControl control;
    clsMessageEdit edit;
    edit.setEditControl(&control);

    // No file name is scripted, so the file dialog is cancelled and nothing is inserted; the
    // dialog is still recorded with its filter.
    QCOMPARE(edit.Insert(1), DhtmlError::Ok); // cancelled
    QVERIFY(control.inserted.isEmpty());
    // Each filter entry repeats its patterns in parentheses, with semicolons turned into spaces:
    // "*.htm;*.html" becomes "(*.htm *.html)".
    QCOMPARE(dialogs.fileDialogs().at(0).filter,
             QStringLiteral("Text files (*.txt) (*.txt);;HTML files (*.htm;*.html) (*.htm *.html);;"
                            "All File(*.*) (*)"));

    dialogs.setNextFileName(file);
    // The file content "  abc " is inserted trimmed, as "abc".
    QCOMPARE(edit.Insert(1), DhtmlError::Ok);
    QCOMPARE(control.inserted, QStringList{"abc"});

    std::unique_ptr<QWidget> box(textBox(QStringLiteral("TextBox"), false));
    fillAndSelect(box.get());
    edit.setEditControl(box.get());
    dialogs.setNextFileName(file);
    // In a text box, the file text replaces the selected "world".
    edit.Insert(1);
    QCOMPARE(textOf(box.get()), QStringLiteral("hello abc"));
}

void TestMessageEdit::insertHtmlCodeDialog()
{
    FakeHtmlControl control;
    clsMessageEdit edit;
    edit.setEditControl(&control);

    // The handler is queued before Insert(5) because Insert blocks in the modal dialog until a
    // button closes it.
    whenShown<frmInsertHTMLDlg>([](frmInsertHTMLDlg *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Insert HTML code"));
        QCOMPARE(dialog->Label1->text(),
                 QStringLiteral("Please enter your HTML source code here:"));
        QVERIFY(dialog->cmdOK->isDefault());
        dialog->cmdCancel->click();
    });
    edit.Insert(5);
    QVERIFY(control.pasted.isEmpty());

    // The next opening starts afresh; OK pastes the text as it stands.
    whenShown<frmInsertHTMLDlg>([](frmInsertHTMLDlg *dialog) { dialog->cmdOK->click(); });
    edit.Insert(5);
    // OK with the text left untouched pastes the dialog's default text, trailing newline included.
    QCOMPARE(control.pasted, QStringList{"<B> type your HTML code  here </B>\n"});

    whenShown<frmInsertHTMLDlg>([](frmInsertHTMLDlg *dialog) {
        dialog->TXThtml->setPlainText(QStringLiteral("<table class=\"a\"><tr><td>x"));
        dialog->cmdOK->click();
    });
    edit.Insert(5);
    // Typed HTML is pasted exactly as typed, with no escaping and no closing of tags.
    QCOMPARE(control.pasted.last(), QStringLiteral("<table class=\"a\"><tr><td>x"));
}

void TestMessageEdit::insertStringField()
{
    clsMessageEdit edit;
    FakeHtmlControl control;
    edit.setEditControl(&control);
    // On the HTML control, the field goes in as inserted text, and the control's result is handed
    // back.
    QCOMPARE(edit.InsertStringField(QStringLiteral("[Field:Email]")), DhtmlError::Ok);
    QCOMPARE(control.inserted, QStringList{"[Field:Email]"});
    control.insertResult = DhtmlError::NotReady;
    QCOMPARE(edit.InsertStringField(QStringLiteral("x")), DhtmlError::NotReady);

    // The same edit is reused for each box. Only the rich-text box and the subject box, whatever
    // the case of its name, get the field in place of the selection; txtTo is left unchanged.
    for (const auto &[type, name, multiLine, changed] :
         {std::tuple{"RichTextBox", "rtfMsg", true, true},
          std::tuple{"TextBox", "txtSubject", false, true},
          std::tuple{"TextBox", "TxtSubject", false, true},
          std::tuple{"TextBox", "txtTo", false, false}}) {
        std::unique_ptr<QWidget> box(textBox(QLatin1String(type), multiLine, QLatin1String(name)));
        fillAndSelect(box.get());
        edit.setEditControl(box.get());
        edit.InsertStringField(QStringLiteral("[Field:Name]"));
        QCOMPARE(textOf(box.get()),
                 changed ? QStringLiteral("hello [Field:Name]") : QStringLiteral("hello world"));
    }
}

void TestMessageEdit::personalizedFieldBuildingRule_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("field");

    // Every "[" becomes "[Field:", so "[a[b]" gives "[Field:a[Field:b]", and an item with no
    // bracket stays as it is.
    QTest::newRow("heading") << "[Email]"
                             << "[Field:Email]";
    QTest::newRow("default heading") << "[Field3]"
                                     << "[Field:Field3]";
    QTest::newRow("blank inside") << "[First Name]"
                                  << "[Field:First Name]";
    QTest::newRow("two brackets") << "[a[b]"
                                  << "[Field:a[Field:b]";
    QTest::newRow("no bracket") << "Email"
                                << "Email";
}

void TestMessageEdit::personalizedFieldBuildingRule()
{
    QFETCH(QString, item);
    QFETCH(QString, field);
    QCOMPARE(PersonalizedField::fromItem(item), field);

    std::unique_ptr<QWidget> box(textBox(QStringLiteral("RichTextBox"), true));
    clsMessageEdit edit;
    edit.setEditControl(box.get());
    // Inserting twice appends at the cursor, so the box ends with the field twice.
    PersonalizedField::insert(edit, item,
                              QStringLiteral("frmMessageBodyEditor_cboCustomField_Click"));
    PersonalizedField::insert(edit, item,
                              QStringLiteral("frmMessageBodyEditor_cboCustomField_Click"));
    QCOMPARE(textOf(box.get()), field + field);
}

void TestMessageEdit::spellingCheckThroughTheDialog()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    ScriptedSpelling spelling;
    // Answers are used in the order in which words are asked.
    spelling.answers = {{SpellingAnswer::Change, QStringLiteral("The")},
                        {SpellingAnswer::ChangeAll, QStringLiteral("receive")},
                        {SpellingAnswer::IgnoreAll, QString()},
                        {SpellingAnswer::Cancel, QString()}};
    clsMessageEdit edit;
    edit.setSpellingPrompt(&spelling);
    // Teh is changed once, to The. Recieve is changed everywhere, so its second use is not asked,
    // and zorblat is ignored everywhere. The email, web address and [Field:...] text are skipped,
    // and Then is correct. The cancel at dogz stops the check, so catz is never asked, and the
    // text keeps the changes made so far.
    const QString text = QStringLiteral(
        "Teh cat will recieve zorblat mail at info@exmaple.test or http://exmaple.test, "
        "recieve it as [Field:Frist] zorblat.\r\nThen dogz and catz.");
    QCOMPARE(edit.SpellingCheck(text),
             QStringLiteral("The cat will receive zorblat mail at info@exmaple.test or "
                            "http://exmaple.test, receive it as [Field:Frist] zorblat.\r\n"
                            "Then dogz and catz."));
    QCOMPARE(spelling.asked, QStringList({"Teh", "recieve", "zorblat", "dogz"}));
    // The completion message appears even after a cancel, with a warning icon.
    QCOMPARE(dialogs.lastMessageText(), QStringLiteral("The spelling check is complete."));
    QCOMPARE(dialogs.messages().at(0).title, QStringLiteral("Spelling"));
    QCOMPARE(dialogs.messages().at(0).icon, QMessageBox::Warning);
}

void TestMessageEdit::spellingCheckWithoutDictionary()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    ScriptedSpelling spelling;
    // The dictionary folder is pointed at the test's program folder, from which the test expects
    // no check to take place.
    SpellChecker::setDictionaryFolder(folder.programFolder());
    clsMessageEdit edit;
    edit.setSpellingPrompt(&spelling);
    // The text comes back unchanged, nothing is asked or shown, and one error line is logged.
    QCOMPARE(edit.SpellingCheck(QStringLiteral("Teh text")), QStringLiteral("Teh text"));
    // The folder is restored before the checks, so a failing QCOMPARE, which returns at once,
    // cannot leave it set for later tests.
    SpellChecker::setDictionaryFolder(QString());
    QVERIFY(spelling.asked.isEmpty());
    QVERIFY(dialogs.messages().isEmpty());
    const QStringList lines = logLines(modUtility::LogFile::Error);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("clsMessageEdit_SpellingCheck error: ")));
}

void TestMessageEdit::spellingCheckOfAnHtmlBody()
{
    ScriptedDialogs dialogs;
    ScriptedSpelling spelling;
    spelling.answers = {{SpellingAnswer::ChangeAll, QStringLiteral("receive")}};
    FakeHtmlControl control;
    // The same misspelling appears in two text nodes. One ChangeAll answer fixes both, and each
    // node is written back in place.
    control.textNodes = {QStringLiteral("You "), QStringLiteral("recieve"),
                         QStringLiteral(" and recieve")};
    clsMessageEdit edit;
    edit.setSpellingPrompt(&spelling);
    edit.SpellingCheck(&control);
    QCOMPARE(control.textNodes, QStringList({"You ", "receive", " and receive"}));
}

void TestMessageEdit::insertPictureDialog()
{
    FakeHtmlControl control;
    {
        // Each dialog lives in its own block, so each one starts with default fields and is
        // destroyed before the next.
        frmInsertPicture dialog;
        dialog.setEditControl(&control);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Insert Picture"));
        QCOMPARE(dialog.txtSource->text(), QStringLiteral("http://"));
        QCOMPARE(dialog.txtAltText->text(), QString());
        QCOMPARE(dialog.cbodAlign->count(), 10);
        QCOMPARE(dialog.cbodAlign->currentText(), QStringLiteral("Baseline"));
        // OK is not the default button.
        QVERIFY(!dialog.cmdOK->isDefault());
        dialog.cmdCancel->click();
        QVERIFY(control.pasted.isEmpty());
    }
    {
        frmInsertPicture dialog;
        dialog.setEditControl(&control);
        // OK with the defaults pastes the source as it stands plus Align=Baseline, with no alt
        // attribute because the alt text is empty.
        dialog.cmdOK->click();
    }
    {
        frmInsertPicture dialog;
        dialog.setEditControl(&control);
        dialog.txtSource->setText(QStringLiteral("a.gif\" onload=\"x"));
        dialog.txtAltText->setText(QStringLiteral("\"Spring\" & <sale>"));
        // With Not Set, no Align attribute is written.
        dialog.cbodAlign->setCurrentText(QStringLiteral("Not Set"));
        dialog.cmdOK->click();
    }
    // Quotes in the source and alt text become &quot;, & becomes &amp; and < becomes &lt;, while >
    // is left as it is.
    QCOMPARE(control.pasted, QStringList({"<img src=\"http://\" Align=Baseline>",
                                          "<img src=\"a.gif&quot; onload=&quot;x\" "
                                          "alt=\"&quot;Spring&quot; &amp; &lt;sale>\">"}));
}

QTEST_MAIN(TestMessageEdit)
#include "tst_messageedit.moc"
