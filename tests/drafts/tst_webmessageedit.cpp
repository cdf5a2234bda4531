/*
 * Tests the message editing controller against a real HTML editing control with no editor window
 * around it. Each test loads HTML into a control, waits for the page, attaches a clsMessageEdit,
 * runs one command and checks the document HTML that the control returns. A ScriptedDialogs object
 * answers file and message prompts and records messages; ScriptedSpelling answers spelling
 * questions and records the words asked.
 */
#include "DHTMLEdit.h"
#include "FileSizeLimit.h"
#include "HtmlDocumentFile.h"
#include "ScriptedDialogs.h"
#include "SpellingSession.h"
#include "TestDataFolder.h"
#include "WebEngineTest.h"
#include "clsMessageEdit.h"
#include "frmInsertHTMLDlg.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Records each misspelled word and answers Change with its first suggestion, or an empty string
// when there is none.
class ScriptedSpelling : public SpellingPrompt
{
public:
    SpellingAnswer ask(const SpellingQuestion &question) override
    {
        asked << question.word;
        return {SpellingAnswer::Change, question.suggestions.value(0)};
    }
    QStringList asked;
};

} // namespace

// The editing controller on the real HTML editing control.
class TestWebMessageEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatCommandsWriteFontTags();
    void fieldsAndFilesGoInAsText();
    void htmlCodeGoesInAsTyped();
    void spellingKeepsLinksAndPictures();
    void saveOnAFullDiskIsReported();
    void missingFileGivesAnEmptyDocument();
};

void TestWebMessageEdit::formatCommandsWriteFontTags()
{
    DHTMLEdit control;
    control.setDocumentHTML(QStringLiteral("<html><body><p>one two</p></body></html>"));
    QVERIFY(waitForPage(control));
    clsMessageEdit edit;
    edit.setEditControl(&control);
    // Selects "two" without prompting, so the format commands below apply to that word alone.
    control.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser, QStringLiteral("two"));
    edit.ExecFormatCommand(QStringLiteral("Setfontname"), QStringLiteral("Georgia"));
    // The asserted tag shows 0x0000FF written as #ff0000.
    edit.ExecFormatCommand(QStringLiteral("Color"), *clsMessageEdit::FormatRGBString(0x0000FF));
    edit.ExecFormatCommand(QStringLiteral("Setfontsize"), QStringLiteral("5"));
    edit.ExecFormatCommand(QStringLiteral("BOLD"));
    const QString html = control.DocumentHTML().value_or(QString());
    // All three font settings must merge into one font tag around the bold word, with no style
    // attribute.
    QVERIFY2(html.contains(QStringLiteral("<font face=\"Georgia\" color=\"#ff0000\" size=\"5\">"
                                          "<b>two</b></font>")),
             qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("style=")));
    QVERIFY(edit.IsDHTMLEditMenuButtonEnable(DhtmlCommand::Bold));
    // Bold is reported as both enabled and latched on the selection.
    QCOMPARE(control.QueryStatus(DhtmlCommand::Bold), int(DhtmlState::Latched));

    // The page's own undo works on the focused page, as the user's would.
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    control.setFocus();
    edit.Undo();
    // Undo acts on the page asynchronously, so the check retries up to PageTimeout.
    QTRY_VERIFY_WITH_TIMEOUT(
        !control.DocumentHTML().value_or(QString()).contains(QStringLiteral("<b>")), PageTimeout);
}

void TestWebMessageEdit::fieldsAndFilesGoInAsText()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    DHTMLEdit control;
    control.setDocumentHTML(QStringLiteral("<html><body><p>Dear X,</p></body></html>"));
    QVERIFY(waitForPage(control));
    clsMessageEdit edit;
    edit.setEditControl(&control);
    // The field replaces the selected "X".
    control.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser, QStringLiteral("X"));
    QCOMPARE(edit.InsertStringField(QStringLiteral("[Field:First Name]")), DhtmlError::Ok);
    // Insert(1) reads the file named by the next file prompt; its content goes in as escaped text,
    // outer spaces trimmed, not as markup.
    dialogs.setNextFileName(folder.writeFile(QStringLiteral("in.htm"), "  <b>bold?</b> "));
    QCOMPARE(edit.Insert(1), DhtmlError::Ok);
    QVERIFY(control.DocumentHTML().value_or(QString()).contains(
        QStringLiteral("<p>Dear [Field:First Name]&lt;b&gt;bold?&lt;/b&gt;,</p>")));

    edit.MoveToEnd(&control);
    // Insert(4) adds a horizontal rule; the assertion expects it in its own div before the first
    // paragraph.
    QCOMPARE(edit.Insert(4), DhtmlError::Ok);
    QVERIFY(control.DocumentHTML().value_or(QString()).contains(
        QStringLiteral("<body><div><hr></div><p>Dear")));
}

void TestWebMessageEdit::htmlCodeGoesInAsTyped()
{
    DHTMLEdit control;
    control.setDocumentHTML(QStringLiteral("<html><body><p>a</p></body></html>"));
    QVERIFY(waitForPage(control));
    clsMessageEdit edit;
    edit.setEditControl(&control);
    // Insert(5) opens a modal dialog and blocks, so this zero-delay timer runs inside the dialog's
    // event loop, waits for the dialog, fills it and presses OK.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<frmInsertHTMLDlg *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<frmInsertHTMLDlg *>(QApplication::activeModalWidget());
        dialog->TXThtml->setPlainText(
            QStringLiteral("<table class=\"offer\" style=\"color:red\"><tr><td>x</td></tr></table>"
                           "<!-- note -->"));
        dialog->cmdOK->click();
    });
    edit.Insert(5);
    // The typed code keeps its class, style and comment; only the tbody that the page adds is new.
    QVERIFY(control.DocumentHTML().value_or(QString()).contains(
        QStringLiteral("<table class=\"offer\" style=\"color:red\"><tbody><tr><td>x</td></tr>"
                       "</tbody></table><!-- note -->")));
}

void TestWebMessageEdit::spellingKeepsLinksAndPictures()
{
    ScriptedDialogs dialogs;
    DHTMLEdit control;
    // The misspellings sit inside bold text and next to a link and a picture; only the two
    // misspelled words may be asked about, and all markup must survive.
    control.setDocumentHTML(QStringLiteral(
        "<html><body><p class=\"x\">You will <b>recieve</b> the <a href=\"http://shop.test/a\">"
        "catalog</a> <img src=\"cid:logo\" alt=\"Logo\"> tommorow.</p></body></html>"));
    QVERIFY(waitForPage(control));
    ScriptedSpelling spelling;
    clsMessageEdit edit;
    edit.setSpellingPrompt(&spelling);
    edit.SpellingCheck(&control);
    QCOMPARE(spelling.asked, QStringList({"recieve", "tommorow"}));
    QVERIFY(control.DocumentHTML().value_or(QString()).contains(QStringLiteral(
        "<p class=\"x\">You will <b>receive</b> the <a href=\"http://shop.test/a\">catalog</a> "
        "<img src=\"cid:logo\" alt=\"Logo\"> tomorrow.</p>")));
    QCOMPARE(dialogs.lastMessageText(), QStringLiteral("The spelling check is complete."));
}

void TestWebMessageEdit::saveOnAFullDiskIsReported()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    // The file is over 2000 bytes, so a 1000-byte limit makes any save of it fail.
    const QString path =
        folder.writeFile(QStringLiteral("body.htm"),
                         "<html><body><p>" + QByteArray(2000, 'x') + "</p></body></html>");
    DHTMLEdit control;
    clsMessageEdit edit;
    // The file is opened before the controller is attached to the control.
    edit.OpenFile(&control, path, false);
    QVERIFY(waitForPage(control));
    edit.setEditControl(&control);
    // With no selection the string goes in at the start of the body, giving "<body>y<p>xxx" once
    // saved.
    edit.InsertStringField(QStringLiteral("y"));
    {
        // The limit lasts only for this block; the second save below runs without it.
        FileSizeLimit limit(1000);
        QVERIFY(!edit.SaveDocument(&control, false, QString()));
    }
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Error occurred while saving document: Disk is full."));
    // A failed save leaves the file on disk as it was and the control still dirty.
    QVERIFY(TestDataFolder::readFile(path).startsWith("<html><body><p>xxx"));
    QVERIFY(control.IsDirty());
    QVERIFY(edit.SaveDocument(&control, false, QString()));
    QVERIFY(TestDataFolder::readFile(path).contains("<body>y<p>xxx"));
}

void TestWebMessageEdit::missingFileGivesAnEmptyDocument()
{
    TestDataFolder folder;
    ScriptedDialogs dialogs;
    DHTMLEdit control;
    control.setDocumentHTML(QStringLiteral("<p>old</p>"));
    QVERIFY(waitForPage(control));
    clsMessageEdit edit;
    // A missing file reports an error and replaces "<p>old</p>" with a new empty document.
    edit.OpenFile(&control, folder.path(QStringLiteral("none.htm")), false);
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Error occurred while loading document: File not found."));
    QCOMPARE(control.DocumentHTML(), HtmlDocumentFile::newDocumentSource());

    const QString frames = folder.writeFile(QStringLiteral("frames.htm"),
                                            "<html><frameset><frame src=a.htm></frameset></html>");
    // A frameset page is refused with its own error.
    edit.OpenFile(&control, frames, false);
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Error occurred while loading document: Document contains a "
                            "frameset."));
}

// Supplies main() for this test class.
VV_WEBENGINE_TEST_MAIN(TestWebMessageEdit)
#include "tst_webmessageedit.moc"
