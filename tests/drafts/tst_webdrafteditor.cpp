/*
 * Drives the message draft editor frmTemplate on its real HTML editing page, through a
 * DraftFixture that supplies a temporary folder, a draft catalog and ScriptedDialogs. The expected
 * answer or file name is queued on ScriptedDialogs before each action that asks a question.
 * openEditor gives each test a shown editor with its page loaded, and records every list refresh
 * in m_refreshed. The tests then edit the name, subject, location and body, switch between HTML
 * and plain-text mode, and move between the edit and source tabs. Finally they check what
 * SaveChanges and close write to the catalog and to disk. Page contents are read only after
 * waitForPage, because the HTML control loads in the background.
 */
#include "DHTMLEdit.h"
#include "DraftFixture.h"
#include "FileSizeLimit.h"
#include "MessageBodyPane.h"
#include "SpellingSession.h"
#include "WebEngineTest.h"
#include "clsMessageEdit.h"
#include "frmTemplate.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Answers every spelling question by changing the word to its first suggestion, or to an empty
// string when there is none.
class ScriptedSpelling : public SpellingPrompt
{
public:
    SpellingAnswer ask(const SpellingQuestion &question) override
    {
        return {SpellingAnswer::Change, question.suggestions.value(0)};
    }
};

// The question shown when a changed draft is closed; its CRLF pairs are part of the compared text.
const QString CloseQuestion = QStringLiteral(
    "The contents of current Message Draft have been changed.\r\n\r\nDo you want to save changes?");

// The body text of a loaded document, as the page holds it.
QString bodyText(MessageBodyPane &body)
{
    waitForPage(*body.DHTMLMsg);
    // A failed read returns a marker text, so comparisons fail visibly instead of matching an
    // empty body.
    return body.ReadBodyText().value_or(QStringLiteral("<unreadable>"));
}

} // namespace

// The message draft editor on the real HTML editing control.
class TestWebDraftEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newDraftIsAddedThenUpdated_data();
    void newDraftIsAddedThenUpdated();
    void storedDraftOpensInTheModeOfItsFile();
    void wizardDraftNeverWritesTheDefaultTemplate();
    void closeBoxAsksAboutChanges();
    void failedBodyWriteKeepsTheWindowOpenAndChanged();
    void emptyOrMissingLocation();
    void modeSwitchesBothWays();
    void tabsKeepSourceAndDocumentInStep();
    void plainTextUndoAndEditCommands();
    void menusFollowTheTarget();
    void spellingOnTheEditTabKeepsLinksAndPictures();

private:
    // A shown editor on draft, its first document loaded.
    std::unique_ptr<frmTemplate> openEditor(const clsTemplatePtr &draft, bool wizard = false,
                                            const QString &defaultTemplate = QString());
    // A draft stored in the catalog with the body file at path.
    clsTemplatePtr storedDraft(const QString &name, const QString &path) const
    {
        // Adding the draft to the catalog gives it a stored row before the editor opens, just as
        // for a draft chosen from the list.
        auto draft = clsTemplatePtr::create();
        draft->Name = name;
        draft->Subject = QStringLiteral("Subject");
        draft->FileLocation = path;
        m_fixture->catalog->AddMessageTemplate(draft);
        return draft;
    }
    QString messages(const QString &name) const
    {
        // Paths under the Messages folder that init creates.
        return m_fixture->folder.path(QStringLiteral("Messages/") + name);
    }

    std::unique_ptr<DraftFixture> m_fixture;
    // Each list refresh the editor asks for, as node and key joined by a space, e.g. "template
    // Template_ID=1".
    QStringList m_refreshed;
};

void TestWebDraftEditor::init()
{
    m_fixture = std::make_unique<DraftFixture>();
    // Created here so that drafts saved under Messages have a folder to write into.
    QDir().mkpath(m_fixture->folder.path(QStringLiteral("Messages")));
    m_refreshed.clear();
}

void TestWebDraftEditor::cleanup()
{
    m_fixture.reset();
}

std::unique_ptr<frmTemplate> TestWebDraftEditor::openEditor(const clsTemplatePtr &draft,
                                                            bool wizard,
                                                            const QString &defaultTemplate)
{
    // The catalog and template must be set before show; with wizard set, Prepare(true,
    // defaultTemplate) makes the editor take its body from the default template file.
    auto editor = std::make_unique<frmTemplate>();
    editor->setCatalog(m_fixture->catalog);
    editor->setTemplate(draft);
    if (wizard)
        editor->Prepare(true, defaultTemplate);
    // Replaces the list view refresh, so tests can count and compare refreshes.
    editor->setRefreshListView([this](const QString &node, const QString &key) {
        m_refreshed << node + QLatin1Char(' ') + key;
    });
    editor->show();
    // A page that does not load only warns here; the checks that follow then fail.
    if (!waitForPage(*editor->Body()->DHTMLMsg))
        qWarning("the editor's page did not load");
    return editor;
}

void TestWebDraftEditor::newDraftIsAddedThenUpdated_data()
{
    QTest::addColumn<bool>("plainText");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("stored");
    // The typed extension is replaced by the one that fits the mode: HTML saves d.TXT as d.html,
    // and plain text saves d.htm as d.txt.
    QTest::newRow("HTML") << false << "d.TXT"
                          << "d.html";
    QTest::newRow("plain text") << true << "d.htm"
                                << "d.txt";
}

void TestWebDraftEditor::newDraftIsAddedThenUpdated()
{
    QFETCH(bool, plainText);
    QFETCH(QString, location);
    QFETCH(QString, stored);
    const auto editor = openEditor(clsTemplatePtr::create());
    MessageBodyPane &body = *editor->Body();
    // A new draft starts in HTML mode, captioned New Message.
    QCOMPARE(editor->windowTitle(), QStringLiteral("Message Draft - New Message"));
    QCOMPARE(body.Mode(), DraftFile::HtmlMode);
    if (plainText) {
        // Switching to plain text asks first; Yes is queued so that the switch goes through.
        m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
        editor->mnuFormatItem_Click(2);
        QCOMPARE(body.Mode(), DraftFile::PlainTextMode);
        body.rtfMsg->setPlainText(QStringLiteral("Hello there"));
    } else {
        QCOMPARE(body.WriteBodyText(QStringLiteral("Hello there")), DhtmlError::Ok);
    }
    editor->txtName->setText(QStringLiteral("Spring"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Message Draft - Spring"));
    editor->txtSubject->setText(QStringLiteral("Our spring offer"));
    editor->txtFileLocation->setText(messages(location));

    // SaveChanges(false) saves to the location in the box: it rewrites the box with the corrected
    // extension, adds row 1 to the catalog and asks for one list refresh.
    QVERIFY(editor->SaveChanges(false));
    QCOMPARE(editor->txtFileLocation->text(), messages(stored));
    QCOMPARE(m_fixture->storedDrafts(),
             QStringList{QStringLiteral("1|Spring|Our spring offer|") + messages(stored)});
    QCOMPARE(m_refreshed, QStringList{QStringLiteral("template Template_ID=1")});
    QVERIFY(QFile::exists(messages(stored)));
    QVERIFY(TestDataFolder::readFile(messages(stored)).contains("Hello there"));
    // No file is left at the location as typed.
    QVERIFY(!QFile::exists(messages(location)));

    editor->txtSubject->setText(QStringLiteral("Changed subject"));
    if (plainText)
        body.rtfMsg->setPlainText(QStringLiteral("Second text"));
    else
        QCOMPARE(body.WriteBodyText(QStringLiteral("Second text")), DhtmlError::Ok);
    // A second save updates the same row instead of adding one: the id stays 1 and only the
    // subject changes.
    QVERIFY(editor->SaveChanges(false));
    QCOMPARE(m_fixture->storedDrafts(),
             QStringList{QStringLiteral("1|Spring|Changed subject|") + messages(stored)});
    QVERIFY(TestDataFolder::readFile(messages(stored)).contains("Second text"));
    QCOMPARE(editor->Template()->id, 1);
    // Only the mode switch asked a question.
    QVERIFY(m_fixture->dialogs.messages().size() == (plainText ? 1 : 0));
}

void TestWebDraftEditor::storedDraftOpensInTheModeOfItsFile()
{
    // A .txt body file opens in plain-text mode: the text box shows, the HTML tab set hides and
    // the second format item is checked.
    const QString path =
        m_fixture->folder.writeFile(QStringLiteral("Messages/s.txt"), "Stored text");
    const clsTemplatePtr draft = storedDraft(QStringLiteral("Stored"), path);
    const auto editor = openEditor(draft);
    MessageBodyPane &body = *editor->Body();
    QCOMPARE(body.Mode(), DraftFile::PlainTextMode);
    QVERIFY(body.rtfMsg->isVisible());
    QVERIFY(!body.sstHTML->isVisible());
    QVERIFY(body.rtfMsg->toPlainText().startsWith(QStringLiteral("Stored text")));
    QVERIFY(editor->mnuFormatItem[1]->isChecked());
    QVERIFY(!editor->mnuFormatItem[0]->isChecked());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Message Draft - Stored"));
    // Loading a stored draft does not mark it changed.
    QVERIFY(!editor->IsChanged());

    // Clearing the name keeps the last caption.
    editor->txtName->clear();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Message Draft - Stored"));
    QVERIFY(editor->IsChanged());
}

void TestWebDraftEditor::wizardDraftNeverWritesTheDefaultTemplate()
{
    const QByteArray templateBytes = "<html><body><h1>Offer</h1><p>Dear reader</p></body></html>";
    const QString defaultTemplate =
        m_fixture->folder.writeFile(QStringLiteral("templates/offer.html"), templateBytes);
    // The draft's location differs from the template file, so the save must write there and leave
    // the template's bytes untouched.
    auto draft = clsTemplatePtr::create();
    draft->Name = QStringLiteral("From wizard");
    draft->Subject = QStringLiteral("Subject");
    draft->FileLocation = messages(QStringLiteral("w.html"));
    const auto editor = openEditor(draft, true, defaultTemplate);
    MessageBodyPane &body = *editor->Body();
    QCOMPARE(body.Mode(), DraftFile::HtmlMode);
    QVERIFY(bodyText(body).contains(QStringLiteral("Dear reader")));
    // A body taken from the template already counts as a change.
    QVERIFY(editor->IsChanged());

    QVERIFY(editor->SaveChanges(false));
    QCOMPARE(TestDataFolder::readFile(defaultTemplate), templateBytes);
    QVERIFY(TestDataFolder::readFile(messages(QStringLiteral("w.html"))).contains("Dear reader"));
    QCOMPARE(m_fixture->storedDrafts().size(), 1);
    // Saving gives the draft object passed in the first catalog id.
    QCOMPARE(draft->id, 1);
}

void TestWebDraftEditor::closeBoxAsksAboutChanges()
{
    ScriptedDialogs &dialogs = m_fixture->dialogs;
    {
        const auto editor = openEditor(clsTemplatePtr::create());
        editor->txtName->setText(QStringLiteral("Unsaved"));
        // Yes with no subject: the save is refused and the window stays.
        dialogs.setNextAnswer(QMessageBox::Yes);
        QVERIFY(!editor->close());
        QVERIFY(editor->isVisible());
        // The first message is the save question with No as its default button; the last is the
        // refusal caused by the missing subject.
        QCOMPARE(dialogs.messages().first().text, CloseQuestion);
        QCOMPARE(dialogs.messages().first().defaultButton, QMessageBox::No);
        QCOMPARE(dialogs.lastMessageText(),
                 QStringLiteral("Please enter subject for your message."));

        // No discards the changes: the window closes and nothing is stored.
        dialogs.setNextAnswer(QMessageBox::No);
        QVERIFY(editor->close());
        QVERIFY(m_fixture->storedDrafts().isEmpty());
    }
    // Empties the recorded messages, so the second editor is checked on its own.
    dialogs.clear();
    {
        // Without changes nothing is asked.
        const auto editor = openEditor(clsTemplatePtr::create());
        QVERIFY(editor->close());
        QVERIFY(dialogs.messages().isEmpty());
    }
}

void TestWebDraftEditor::failedBodyWriteKeepsTheWindowOpenAndChanged()
{
    ScriptedDialogs &dialogs = m_fixture->dialogs;
    const QString path =
        m_fixture->folder.writeFile(QStringLiteral("Messages/full.txt"), "Old body");
    const clsTemplatePtr draft = storedDraft(QStringLiteral("Full"), path);
    const auto editor = openEditor(draft);
    MessageBodyPane &body = *editor->Body();
    // Larger than the limit, which leaves room for the database's own writes.
    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    // 20000 lines of 100 characters give 2,000,000 characters, well above the 1 MiB limit set
    // below.
    const QString text = line.repeated(20000);
    body.rtfMsg->setPlainText(text);
    {
        // The limit is scoped to this block; the retry below runs after it is gone.
        const FileSizeLimit limit(1 << 20);
        // Yes answers the close question; the write then fails and the close is refused.
        dialogs.setNextAnswer(QMessageBox::Yes);
        QVERIFY(!editor->close());
    }
    QVERIFY(editor->isVisible());
    QVERIFY(editor->IsChanged());
    // Message 0 is the close question and message 1 the Save File error.
    QCOMPARE(dialogs.messages().at(1).title, QStringLiteral("Save File"));
    // The failed write leaves the old body on disk.
    QCOMPARE(TestDataFolder::readFile(path), QByteArray("Old body"));
    // The row is still stored.
    QCOMPARE(m_refreshed.size(), 1);

    // With room again the save goes through and the window closes.
    dialogs.setNextAnswer(QMessageBox::Yes);
    QVERIFY(editor->close());
    QVERIFY(!editor->isVisible());
    // The file now holds the new text and is at least as long as it.
    QVERIFY(TestDataFolder::readFile(path).startsWith(text.left(1000).toLatin1()));
    QVERIFY(QFileInfo(path).size() >= text.size());
}

void TestWebDraftEditor::emptyOrMissingLocation()
{
    ScriptedDialogs &dialogs = m_fixture->dialogs;
    const auto editor = openEditor(clsTemplatePtr::create());
    MessageBodyPane &body = *editor->Body();
    QCOMPARE(body.WriteBodyText(QStringLiteral("Body")), DhtmlError::Ok);
    editor->txtName->setText(QStringLiteral("N"));
    editor->txtSubject->setText(QStringLiteral("S"));

    // HTML without a location: asked; No stores the row and writes nothing.
    dialogs.setNextAnswer(QMessageBox::No);
    // SaveChanges returns true although no file was written, and the draft stays changed.
    QVERIFY(editor->SaveChanges(false));
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("The file location you specified is invalid, please specify a valid "
                            "filename and path."));
    QCOMPARE(m_fixture->storedDrafts(), QStringList{QStringLiteral("1|N|S|")});
    QVERIFY(editor->IsChanged());

    // Yes saves through the control's dialog, and the box takes the path.
    const QString chosen = messages(QStringLiteral("chosen.html"));
    dialogs.setNextAnswer(QMessageBox::Yes);
    // The queued file name answers the save dialog that Yes opens.
    dialogs.setNextFileName(chosen);
    QVERIFY(editor->SaveChanges(false));
    QCOMPARE(editor->txtFileLocation->text(), chosen);
    QVERIFY(TestDataFolder::readFile(chosen).contains("Body"));
    QCOMPARE(m_fixture->storedDrafts(), QStringList{QStringLiteral("1|N|S|") + chosen});
    QVERIFY(!editor->IsChanged());

    // Save As cancelled writes nothing and keeps the location.
    QVERIFY(!editor->SaveChanges(true));
    // The cancelled Save As leaves the location box as it was.
    QCOMPARE(editor->txtFileLocation->text(), chosen);

    // HTML, a folder that does not exist: no question; the write's own
    // message tells, and the row is stored with the location.
    const QString nowhere = m_fixture->folder.path(QStringLiteral("none/h.html"));
    editor->txtFileLocation->setText(nowhere);
    QCOMPARE(body.WriteBodyText(QStringLiteral("Changed body")), DhtmlError::Ok);
    const qsizetype asked = dialogs.messages().size();
    // The failed write makes SaveChanges return false after exactly one more message.
    QVERIFY(!editor->SaveChanges(false));
    QCOMPARE(dialogs.messages().size(), asked + 1);
    QCOMPARE(dialogs.messages().last().title, QStringLiteral("Save File"));
    QVERIFY(!QFile::exists(nowhere));
    // The row is updated with the new location even though no file was written.
    QCOMPARE(m_fixture->storedDrafts(), QStringList{QStringLiteral("1|N|S|") + nowhere});
    QVERIFY(editor->IsChanged());

    // Plain text, a folder that does not exist: No writes nothing but stores.
    dialogs.setNextAnswer(QMessageBox::Yes);
    editor->mnuFormatItem_Click(2);
    const QString missing = m_fixture->folder.path(QStringLiteral("none/p.txt"));
    editor->txtFileLocation->setText(missing);
    dialogs.setNextAnswer(QMessageBox::No);
    QVERIFY(editor->SaveChanges(false));
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(m_fixture->storedDrafts(), QStringList{QStringLiteral("1|N|S|") + missing});
}

void TestWebDraftEditor::modeSwitchesBothWays()
{
    ScriptedDialogs &dialogs = m_fixture->dialogs;
    const QString path =
        m_fixture->folder.writeFile(QStringLiteral("Messages/m.html"),
                                    "<html><body><p>Hello <b>bold</b> world</p></body></html>");
    const clsTemplatePtr draft = storedDraft(QStringLiteral("Mode"), path);
    const auto editor = openEditor(draft);
    MessageBodyPane &body = *editor->Body();
    QCOMPARE(body.Mode(), DraftFile::HtmlMode);
    QVERIFY(editor->mnuFormatItem[0]->isChecked());

    // HTML while HTML: nothing asked.
    editor->mnuFormatItem_Click(1);
    // Choosing the mode already in use asks nothing.
    QVERIFY(dialogs.messages().isEmpty());

    // No keeps HTML.
    dialogs.setNextAnswer(QMessageBox::No);
    editor->mnuFormatItem_Click(2);
    QCOMPARE(body.Mode(), DraftFile::HtmlMode);
    // The switch warning carries the editor's title.
    QCOMPARE(dialogs.messages().last().title, QStringLiteral("Message Draft"));
    QCOMPARE(dialogs.lastMessageText(),
             QStringLiteral("Warning: By changing the format of this message from HTML to plain "
                            "text, you will lose any current formating in the message.\r\n\r\n"
                            "Select OK to continue."));

    dialogs.setNextAnswer(QMessageBox::Yes);
    editor->mnuFormatItem_Click(2);
    QCOMPARE(body.Mode(), DraftFile::PlainTextMode);
    // Switching to plain text keeps only the page's text; tags are dropped, so the bold word stays
    // as plain text.
    QCOMPARE(body.rtfMsg->toPlainText(), QStringLiteral("Hello bold world"));
    QVERIFY(editor->mnuFormatItem[1]->isChecked());
    QVERIFY(!editor->mnuFormatItem[0]->isChecked());
    // The plain-text box becomes the target of edit commands.
    QCOMPARE(body.Target(), static_cast<QWidget *>(body.rtfMsg));

    // Plain text while plain text: asked, nothing changes.
    body.rtfMsg->setPlainText(QStringLiteral("Line one\nLine two"));
    dialogs.setNextAnswer(QMessageBox::Yes);
    editor->mnuFormatItem_Click(2);
    // The third message is the repeated question; the text is kept as it was.
    QCOMPARE(dialogs.messages().size(), 3);
    QCOMPARE(body.rtfMsg->toPlainText(), QStringLiteral("Line one\nLine two"));

    // Back to HTML through the tool button: the text in Arial size 2.
    editor->tlbTemplate_ButtonClick(QStringLiteral("Format"));
    QCOMPARE(body.Mode(), DraftFile::HtmlMode);
    // The edit tab, index 0, is shown after the switch.
    QCOMPARE(body.sstHTML->currentIndex(), 0);
    QCOMPARE(bodyText(body), QStringLiteral("Line one\nLine two"));
    const QString html = body.ReadDocumentHTML().value_or(QString());
    QVERIFY2(html.contains(QStringLiteral("face=\"Arial\""))
                 && html.contains(QStringLiteral("size=\"2\"")),
             qPrintable(html));
    QCOMPARE(body.Target(), static_cast<QWidget *>(body.DHTMLMsg));
    QCOMPARE(dialogs.messages().size(), 3);
}

void TestWebDraftEditor::tabsKeepSourceAndDocumentInStep()
{
    const QString path = m_fixture->folder.writeFile(QStringLiteral("Messages/t.html"),
                                                     "<html><body><p>Original</p></body></html>");
    const clsTemplatePtr draft = storedDraft(QStringLiteral("Tabs"), path);
    const auto editor = openEditor(draft);
    MessageBodyPane &body = *editor->Body();
    QVERIFY(!editor->IsChanged());

    // Index 1 is the source tab: it shows the document's HTML and becomes the target.
    body.sstHTML->setCurrentIndex(1);
    QVERIFY(body.rtfHTMLSource->toPlainText().contains(QStringLiteral("<p>Original</p>")));
    QCOMPARE(body.Target(), static_cast<QWidget *>(body.rtfHTMLSource));
    // Back without an edit: the document stays as it was, unchanged.
    body.sstHTML->setCurrentIndex(0);
    QVERIFY(!editor->IsChanged());

    // An edit in the source box reaches the document only on the way back.
    body.sstHTML->setCurrentIndex(1);
    body.rtfHTMLSource->setPlainText(
        QStringLiteral("<html><body><p>From source</p></body></html>"));
    // Editing the source alone neither marks a change nor touches the document.
    QVERIFY(!editor->IsChanged());
    QCOMPARE(bodyText(body), QStringLiteral("Original"));
    body.sstHTML->setCurrentIndex(0);
    // Returning to tab 0 loads the source into the document and marks the draft changed.
    QCOMPARE(bodyText(body), QStringLiteral("From source"));
    QVERIFY(editor->IsChanged());
    QCOMPARE(body.Target(), static_cast<QWidget *>(body.DHTMLMsg));

    // An empty source box leaves the document.
    body.sstHTML->setCurrentIndex(1);
    // An empty source is not loaded back, so the document keeps its text.
    body.rtfHTMLSource->clear();
    body.sstHTML->setCurrentIndex(0);
    QCOMPARE(bodyText(body), QStringLiteral("From source"));
}

void TestWebDraftEditor::plainTextUndoAndEditCommands()
{
    const auto editor = openEditor(clsTemplatePtr::create());
    MessageBodyPane &body = *editor->Body();
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    editor->mnuFormatItem_Click(2);
    QPlainTextEdit &box = *body.rtfMsg;
    box.setPlainText(QStringLiteral("abcdef"));
    box.setFocus();
    // setTarget chooses the widget that the Edit menu commands act on.
    body.setTarget(&box);
    // Selects from anchor to position, or puts the caret at position when no anchor is given; e.g.
    // on "abdef", caretAt(4, 1) selects "bde", and typing X then gives "aXf".
    const auto caretAt = [&box](int position, int anchor = -1) {
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
    };
    // Actions 0 and 1 are Undo and Redo, while mnuEditItem_Click takes 1 for undo, 2 for redo, 4
    // for cut and 6 for paste.
    QAction *undo = editor->mnuEditItem[0];
    QAction *redo = editor->mnuEditItem[1];

    // Delete a character, undo puts it back, redo takes it again.
    caretAt(2);
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));
    QVERIFY(undo->isEnabled());
    editor->mnuEditItem_Click(1);
    QCOMPARE(box.toPlainText(), QStringLiteral("abcdef"));
    // Once the only step is undone, Undo is disabled and Redo enabled.
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
    editor->mnuEditItem_Click(2);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    // Typing over a selection: undo gives the overwritten text back.
    caretAt(4, 1);
    QTest::keyClicks(&box, QStringLiteral("X"));
    QCOMPARE(box.toPlainText(), QStringLiteral("aXf"));
    editor->mnuEditItem_Click(1);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));

    // Backspace over a selection, then undo.
    caretAt(3, 1);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.toPlainText(), QStringLiteral("aef"));
    editor->mnuEditItem_Click(1);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));

    // Backspace at the start changes nothing.
    caretAt(0);
    // With the caret at position 0 there is nothing to delete.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));

    // Enter, then undo: the text before the key.
    caretAt(2);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.toPlainText(), QStringLiteral("ab\ndef"));
    editor->mnuEditItem_Click(1);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));

    // Paste inserts the clipboard once; the tool button toggles its caption.
    QGuiApplication::clipboard()->setText(QStringLiteral("[P]"));
    caretAt(5);
    editor->mnuEditItem_Click(6);
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef[P]"));
    // The Undo tool button is found by its object name; each click switches between undo and redo
    // and flips its caption to match.
    QAction *undoButton = editor->tlbTemplate->findChild<QAction *>(QStringLiteral("Undo"));
    editor->tlbTemplate_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef"));
    QCOMPARE(undoButton->text(), QStringLiteral("Redo"));
    editor->tlbTemplate_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef[P]"));
    QCOMPARE(undoButton->text(), QStringLiteral("Undo"));

    // Cut with the name box as target leaves the body alone.
    editor->txtName->setText(QStringLiteral("Name"));
    editor->txtName->setFocus();
    editor->txtName->selectAll();
    // With the name box as target, Cut works on the name box: its text goes to the clipboard and
    // the body keeps its text.
    body.setTarget(editor->txtName);
    editor->mnuEditItem_Click(4);
    QCOMPARE(editor->txtName->text(), QString());
    QCOMPARE(box.toPlainText(), QStringLiteral("abdef[P]"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Name"));
}

void TestWebDraftEditor::menusFollowTheTarget()
{
    const auto editor = openEditor(clsTemplatePtr::create());
    MessageBodyPane &body = *editor->Body();
    // Refreshes the Insert menu for the current target and lists the enabled items as 1-based
    // numbers, leaving index 4 out.
    const auto enabledInsertItems = [&] {
        body.UpdateInsertMenuUI(editor->mnuInsertItem);
        QList<int> items;
        for (int i = 0; i < editor->mnuInsertItem.size(); ++i)
            if (i != 4 && editor->mnuInsertItem[i]->isEnabled())
                items << i + 1;
        return items;
    };
    body.setTarget(editor->txtSubject);
    // A line edit enables no insert item, the source box only item 1, and the HTML page items 1 to
    // 4 and 6.
    QCOMPARE(enabledInsertItems(), QList<int>{});
    body.setTarget(body.rtfHTMLSource);
    QCOMPARE(enabledInsertItems(), QList<int>{1});
    body.setTarget(body.DHTMLMsg);
    QCOMPARE(enabledInsertItems(), (QList<int>{1, 2, 3, 4, 6}));

    // Focus alone moves the target.
    editor->activateWindow();
    QApplication::setActiveWindow(editor.get());
    editor->txtFileLocation->setFocus();
    QTRY_COMPARE(body.Target(), static_cast<QWidget *>(editor->txtFileLocation));

    // Edit menu on a text box: Find only for the rich-text boxes.
    editor->txtFileLocation->setText(QStringLiteral("x"));
    // On a line edit with text, item 8 is enabled and items 10 and 3 are not; on the source box,
    // item 10 is enabled and item 8 is not.
    body.UpdateEditMenuUI(editor->mnuEditItem);
    QVERIFY(editor->mnuEditItem[8]->isEnabled());
    QVERIFY(!editor->mnuEditItem[10]->isEnabled());
    QVERIFY(!editor->mnuEditItem[3]->isEnabled());
    body.setTarget(body.rtfHTMLSource);
    body.UpdateEditMenuUI(editor->mnuEditItem);
    QVERIFY(editor->mnuEditItem[10]->isEnabled());
    QVERIFY(!editor->mnuEditItem[8]->isEnabled());

    // "Text form File..." in HTML mode goes into the document.
    const QString file = m_fixture->folder.writeFile(QStringLiteral("insert.txt"), "  Inserted  ");
    // The queued file name answers the open dialog of Insert item 1.
    m_fixture->dialogs.setNextFileName(file);
    body.DHTMLMsg->setFocus();
    body.setTarget(body.DHTMLMsg);
    editor->mnuInsertItem_Click(1);
    QTRY_VERIFY(bodyText(body).contains(QStringLiteral("Inserted")));
    // The inserted text goes into the page, not into the plain-text box.
    QVERIFY(body.rtfMsg->toPlainText().isEmpty());
}

void TestWebDraftEditor::spellingOnTheEditTabKeepsLinksAndPictures()
{
    const QString path = m_fixture->folder.writeFile(
        QStringLiteral("Messages/sp.html"),
        "<html><body><p>You will <a href=\"http://shop.test/a\">recieve</a> "
        "<img src=\"logo.png\" alt=\"Logo\"> tommorow.</p></body></html>");
    const clsTemplatePtr draft = storedDraft(QStringLiteral("Spelling"), path);
    const auto editor = openEditor(draft);
    MessageBodyPane &body = *editor->Body();
    // The prompt replaces the interactive spelling dialog, so each misspelled word becomes its
    // first suggestion.
    ScriptedSpelling spelling;
    body.MessageEdit()->setSpellingPrompt(&spelling);
    // Runs the check on the edit tab, then waits for the page before its HTML is read.
    editor->tlbTemplate_ButtonClick(QStringLiteral("Spelling"));
    QVERIFY(waitForPage(*body.DHTMLMsg));

    const QString html = body.ReadDocumentHTML().value_or(QString());
    // Correcting the link text keeps the anchor and its href, and the image element stays
    // unchanged.
    QVERIFY2(html.contains(QStringLiteral("<a href=\"http://shop.test/a\">receive</a>")),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<img src=\"logo.png\" alt=\"Logo\">")),
             qPrintable(html));
    QVERIFY(bodyText(body).contains(QStringLiteral("tomorrow.")));
    // The corrections mark the draft changed.
    QVERIFY(editor->IsChanged());
}

VV_WEBENGINE_TEST_MAIN(TestWebDraftEditor)
#include "tst_webdrafteditor.moc"
