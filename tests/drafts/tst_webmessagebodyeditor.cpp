/*
 * Tests the message body editor window against the real HTML editing control, driving it through
 * its toolbar, menus, close paths and body pane. Each test gets a fresh data folder and a
 * ScriptedDialogs object from init(); these answer message boxes and input prompts from queued
 * answers and record what was shown. A test builds a campaign with campaign(), opens it with
 * open(), acts on the window, then checks the campaign's stored type, HTML and text, the editor's
 * changed flag and visibility, and the dialog record.
 */
#include "DHTMLEdit.h"
#include "LogFiles.h"
#include "MessageBodyPane.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "SpellingSession.h"
#include "TestDataFolder.h"
#include "WebEngineTest.h"
#include "clsMessageEdit.h"
#include "frmMessageBodyEditor.h"

#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

namespace {

// Stands in for the user in a spelling check by answering every question with Change to the first
// suggestion; QList::value(0) gives an empty string when there is none.
class ScriptedSpelling : public SpellingPrompt
{
public:
    SpellingAnswer ask(const SpellingQuestion &question) override
    {
        return {SpellingAnswer::Change, question.suggestions.value(0)};
    }
};

// Exact prompt texts that the close tests compare against the recorded dialog messages.
const QString SaveQuestion = QStringLiteral("Do you want to save changes?");
const QString EmptyQuestion =
    QStringLiteral("The message content is empty. Do you still exit Message Content Editor?");

// Waits for the page, then reads the body text; the "<unreadable>" fallback makes a failed read
// fail the comparison instead of matching an empty expectation.
QString bodyText(MessageBodyPane &body)
{
    waitForPage(*body.DHTMLMsg);
    return body.ReadBodyText().value_or(QStringLiteral("<unreadable>"));
}

} // namespace

// The campaign body editor on the real HTML editing control.
class TestWebMessageBodyEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so no test sees another's files, preferences or queued
    // answers.
    void init();
    void cleanup();

    // Rows pair a stored message-format preference with the campaign type that an unset campaign
    // (type 0) must take once opened.
    void unsetTypeTakesThePreference_data();
    void unsetTypeTakesThePreference();
    void plainTextCampaignOpensUnchanged();
    // Checks that custom fields fill both the combo box and the Insert Personalized Field submenu,
    // and that the submenu hides with no fields.
    void fieldsFillListAndSubmenu();
    // Rows give a page, the answers queued for the site prompt, how many prompts are expected and
    // the BASE tag that must land in the saved HTML.
    void saveAsksForThePicturesSite_data();
    void saveAsksForThePicturesSite();
    void savingAgainReplacesTheBaseAddress();
    void plainTextSaveKeepsTheHtmlBody();
    void closeWithoutChangesAsksNothing();
    void closeAfterChangeNoKeepsTheLastSave();
    void closeOfEmptyBodyAsksAndNoStays();
    void failedSaveKeepsWindowOpenAndChanged();
    void formatCommandOfTheShownModeIsOff();
    void fieldGoesWhereTheUserWorks();
    void toolBarUndoStepsBackAndSpellingRuns();

private:
    // Opens an editor window on the campaign with the given custom fields and returns it only once
    // its page has loaded.
    std::unique_ptr<frmMessageBodyEditor> open(const clsMailPtr &mail,
                                               const QStringList &fields = {});
    // Builds a campaign with the given type and stored HTML and text bodies; type 0 leaves the
    // type unset.
    clsMailPtr campaign(qint32 type, const QString &html, const QString &text = QString()) const
    {
        auto mail = clsMailPtr::create();
        mail->MessageType = type;
        mail->MessageHTML123 = html;
        mail->MessageText123 = text;
        return mail;
    }

    // Fresh data folder per test, so preferences and log files from one test cannot leak into the
    // next.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestWebMessageBodyEditor::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The Logs folder must exist because formatCommandOfTheShownModeIsOff reads the error log from
    // it.
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestWebMessageBodyEditor::cleanup()
{
    // Dialog scripting goes first so nothing torn down with the folder can pop a dialog after
    // answers are gone.
    m_dialogs.reset();
    m_folder.reset();
}

// Order matters: the campaign is set before the fields are filled, and the window is shown before
// waiting, so every test starts on a loaded page.
std::unique_ptr<frmMessageBodyEditor> TestWebMessageBodyEditor::open(const clsMailPtr &mail,
                                                                     const QStringList &fields)
{
    auto editor = std::make_unique<frmMessageBodyEditor>();
    editor->setObject(mail);
    editor->PopulateCustomField(fields);
    editor->show();
    waitForPage(*editor->Body()->DHTMLMsg);
    return editor;
}

void TestWebMessageBodyEditor::unsetTypeTakesThePreference_data()
{
    QTest::addColumn<qint32>("format");
    QTest::addColumn<qint32>("type");
    QTest::newRow("html") << qint32(1) << qint32(1);
    QTest::newRow("plain text") << qint32(2) << qint32(2);
    // A preference value that is neither 1 nor 2 falls back to HTML.
    QTest::newRow("unknown opens as html") << qint32(5) << qint32(1);
}

void TestWebMessageBodyEditor::unsetTypeTakesThePreference()
{
    QFETCH(qint32, format);
    QFETCH(qint32, type);
    // Stores the preference the editor reads when the campaign has no type.
    savePreferences([format](clsPreference &preference) { preference.setMessageFormat(format); });
    const clsMailPtr mail = campaign(0, QString());
    const auto editor = open(mail);
    // Opening alone writes the chosen type back into the campaign.
    QCOMPARE(mail->MessageType, type);
    QCOMPARE(editor->Mode(), type == 1 ? DraftFile::HtmlMode : DraftFile::PlainTextMode);
    QCOMPARE(editor->Body()->sstHTML->isVisible(), type == 1);
    QCOMPARE(editor->Body()->fraText->isVisible(), type == 2);
    // Closed without a save, the campaign keeps its type.
    editor->CloseForm();
    // No changes were made, so closing must not prompt.
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(mail->MessageType, type);
}

void TestWebMessageBodyEditor::plainTextCampaignOpensUnchanged()
{
    // The HTML body is present but must not be shown; only the text body fills the plain text box.
    const auto editor =
        open(campaign(2, QStringLiteral("<p>Hidden</p>"), QStringLiteral("Shown text")));
    QCOMPARE(editor->Body()->rtfMsg->toPlainText(), QStringLiteral("Shown text"));
    // Loading the stored text must not count as a user change.
    QVERIFY(!editor->IsChanged());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Message Content Editor"));
}

void TestWebMessageBodyEditor::fieldsFillListAndSubmenu()
{
    const auto editor = open(campaign(1, QStringLiteral("<p>Hi</p>")),
                             {QStringLiteral("[Email]"), QStringLiteral("[Name]")});
    QCOMPARE(editor->cboCustomField->count(), 2);
    QCOMPARE(editor->cboCustomField->currentText(), QStringLiteral("[Email]"));
    // The submenu's action is visible only because fields were given; the second editor below
    // checks the opposite.
    QVERIFY(editor->mnuInsertPersonalizedField->menuAction()->isVisible());
    QCOMPARE(editor->mnuInsertPersonalizedFieldItem.size(), 2);
    QCOMPARE(editor->mnuInsertPersonalizedFieldItem[1]->text(), QStringLiteral("[Name]"));
    // Filling inserted nothing.
    QVERIFY(!editor->IsChanged());
    // Populating the fields must leave the page body as loaded.
    QCOMPARE(bodyText(*editor->Body()), QStringLiteral("Hi"));

    const auto none = open(campaign(1, QString()));
    QCOMPARE(none->cboCustomField->count(), 0);
    QVERIFY(!none->mnuInsertPersonalizedField->menuAction()->isVisible());
}

void TestWebMessageBodyEditor::saveAsksForThePicturesSite_data()
{
    QTest::addColumn<QString>("page");
    // Type order matters for QFETCH: the rows below stream page, answers, prompt count, BASE tag.
    QTest::addColumn<QStringList>("answers"); // "" cancels
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("baseTag");
    const QString relative = QStringLiteral(
        "<html><head></head><body><p>Sale</p><img src=\"pics/a.png\"></body></html>");
    QTest::newRow("one-letter host accepted")
        << relative << QStringList{"http://a.shop/x"} << 1 << "<BASE HREF=\"http://a.shop\">";
    QTest::newRow("no dot, then a site")
        << relative << QStringList{"http://shop", "https://www.shop.test/path"} << 2
        << "<BASE HREF=\"http://www.shop.test\">";
    // Cancelling the prompt still saves, only without a BASE tag.
    QTest::newRow("cancelled") << relative << QStringList{""} << 1 << "";
    // Pictures with full addresses need no site, so the prompt never appears.
    QTest::newRow("full address asks nothing")
        << QStringLiteral("<html><head></head><body><img src=\"http://cdn.test/a.png\"></body>"
                          "</html>")
        << QStringList{} << 0 << "";
}

void TestWebMessageBodyEditor::saveAsksForThePicturesSite()
{
    QFETCH(QString, page);
    QFETCH(QStringList, answers);
    QFETCH(int, asked);
    QFETCH(QString, baseTag);
    const clsMailPtr mail = campaign(1, page);
    const auto editor = open(mail);
    for (const QString &answer : answers)
        m_dialogs->setNextInput(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
    editor->tlbEdit_ButtonClick(QStringLiteral("Save"));
    QCOMPARE(m_dialogs->inputs().size(), asked);
    if (asked == 2)
        QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Invalid URL, please try again."));
    QCOMPARE(mail->MessageType, 1);
    QVERIFY(mail->MessageHTML123.contains(QStringLiteral("<img")));
    if (baseTag.isEmpty())
        QVERIFY(!mail->MessageHTML123.contains(QStringLiteral("<BASE"), Qt::CaseInsensitive));
    else
        QVERIFY2(mail->MessageHTML123.contains(QStringLiteral("<html>\r\n") + baseTag),
                 qPrintable(mail->MessageHTML123));
    // Saving in HTML mode also stores the page's text as the text body.
    QCOMPARE(mail->MessageText123, bodyText(*editor->Body()));
    // The full-address row's page has no "Sale", so only rows that prompted are checked for it.
    QVERIFY(mail->MessageText123.contains(QStringLiteral("Sale")) || asked == 0);
    // A save, even a cancelled prompt, clears the changed flag and leaves the window open.
    QVERIFY(!editor->IsChanged());
    QVERIFY(editor->isVisible());
}

void TestWebMessageBodyEditor::savingAgainReplacesTheBaseAddress()
{
    const clsMailPtr mail =
        campaign(1, QStringLiteral("<html><head></head><body><img src=\"a.png\">Hi</body></html>"));
    const auto editor = open(mail);
    m_dialogs->setNextInput(QStringLiteral("http://one.test"));
    // File menu item 1 saves; saving twice must replace the first BASE tag, not add a second.
    editor->mnuFileItem_Click(1);
    m_dialogs->setNextInput(QStringLiteral("http://two.test"));
    editor->mnuFileItem_Click(1);
    QCOMPARE(m_dialogs->inputs().size(), 2);
    QCOMPARE(mail->MessageHTML123.count(QStringLiteral("<BASE"), Qt::CaseInsensitive), 1);
    QVERIFY(mail->MessageHTML123.contains(QStringLiteral("<BASE HREF=\"http://two.test\">")));
}

void TestWebMessageBodyEditor::plainTextSaveKeepsTheHtmlBody()
{
    const clsMailPtr mail = campaign(2, QStringLiteral("<p>Old html</p>"), QStringLiteral("Old"));
    const auto editor = open(mail);
    // Typing into the plain text box marks the editor changed.
    editor->Body()->rtfMsg->setPlainText(QStringLiteral("New text"));
    QVERIFY(editor->IsChanged());
    editor->mnuFileItem_Click(1);
    QCOMPARE(mail->MessageType, 2);
    QCOMPARE(mail->MessageText123, QStringLiteral("New text"));
    // A plain text save writes only the text body; the stored HTML stays byte for byte.
    QCOMPARE(mail->MessageHTML123, QStringLiteral("<p>Old html</p>"));
    QVERIFY(!editor->IsChanged());
}

void TestWebMessageBodyEditor::closeWithoutChangesAsksNothing()
{
    const auto editor = open(campaign(1, QStringLiteral("<p>Hi</p>")));
    // Continue closes at once when nothing changed.
    editor->cmdContinue->click();
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(!editor->isVisible());
}

void TestWebMessageBodyEditor::closeAfterChangeNoKeepsTheLastSave()
{
    const clsMailPtr mail = campaign(2, QString(), QStringLiteral("Saved"));
    const auto editor = open(mail);
    editor->Body()->rtfMsg->setPlainText(QStringLiteral("Unsaved"));
    // No to the save question closes without saving.
    m_dialogs->setNextAnswer(QMessageBox::No);
    editor->close();
    QCOMPARE(m_dialogs->lastMessageText(), SaveQuestion);
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Vevivade"));
    // The save question defaults to No.
    QCOMPARE(m_dialogs->messages().last().defaultButton, QMessageBox::No);
    QVERIFY(!editor->isVisible());
    QCOMPARE(mail->MessageText123, QStringLiteral("Saved"));

    // Yes saves, then closes.
    const auto again = open(mail);
    again->Body()->rtfMsg->setPlainText(QStringLiteral("Second"));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // File menu item 4 closes; with Yes queued it saves first.
    again->mnuFileItem_Click(4);
    QVERIFY(!again->isVisible());
    QCOMPARE(mail->MessageText123, QStringLiteral("Second"));
}

void TestWebMessageBodyEditor::closeOfEmptyBodyAsksAndNoStays()
{
    const clsMailPtr mail =
        campaign(1, QStringLiteral("<html><head></head><body><p>Gone soon</p></body></html>"));
    const auto editor = open(mail);
    MessageBodyPane &body = *editor->Body();
    // Page 1 of the stacked widget is the HTML source view, edited directly here.
    body.sstHTML->setCurrentIndex(1);
    body.rtfHTMLSource->setPlainText(
        QStringLiteral("<html><head></head><body><img src=\"http://x.test/a.png\"></body></html>"));
    // Two answers in order: Yes to the save question, then No to the empty-body question, which
    // keeps the window open and the campaign untouched.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_dialogs->setNextAnswer(QMessageBox::No);
    editor->close();
    QCOMPARE(m_dialogs->lastMessageText(), EmptyQuestion);
    QCOMPARE(m_dialogs->messages().last().icon, QMessageBox::Information);
    QVERIFY(editor->isVisible());
    QCOMPARE(mail->MessageHTML123,
             QStringLiteral("<html><head></head><body><p>Gone soon</p></body></html>"));

    // Yes to both saves the empty body and closes.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    editor->CloseForm();
    QVERIFY(!editor->isVisible());
    // The empty body was still saved as HTML, picture included, with an empty text body.
    QVERIFY(mail->MessageHTML123.contains(QStringLiteral("http://x.test/a.png")));
    QCOMPARE(mail->MessageText123, QString());
}

void TestWebMessageBodyEditor::failedSaveKeepsWindowOpenAndChanged()
{
    const clsMailPtr mail = campaign(1, QStringLiteral("<p>Stored</p>"));
    const auto editor = open(mail);
    MessageBodyPane &body = *editor->Body();
    // A control that never gets ready in time: the page is reloading and
    // reads give up at once.
    body.DHTMLMsg->setReadTimeout(0);
    body.sstHTML->setCurrentIndex(1);
    body.rtfHTMLSource->setPlainText(QStringLiteral("<p>Edited</p>"));
    // Yes to save; the failed read must leave the window open, the changed flag set and the stored
    // HTML as it was.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    editor->close();
    QVERIFY(editor->isVisible());
    QVERIFY(editor->IsChanged());
    QCOMPARE(mail->MessageHTML123, QStringLiteral("<p>Stored</p>"));
    // The save question plus one more message.
    QCOMPARE(m_dialogs->messages().size(), 2);
    // Restores the read timeout before the editor is torn down.
    body.DHTMLMsg->setReadTimeout(10000);
}

void TestWebMessageBodyEditor::formatCommandOfTheShownModeIsOff()
{
    const auto editor = open(campaign(1, QStringLiteral("<p>Hi there</p>")));
    // In HTML mode the HTML entry of both the Format menu and the Format drop-down is disabled,
    // the plain text entry enabled.
    QVERIFY(!editor->mnuFormatItem[0]->isEnabled());
    QVERIFY(editor->mnuFormatItem[1]->isEnabled());
    QVERIFY(!editor->mnuFormatDropDown->actions()[0]->isEnabled());
    // Switching to plain text asks first; Yes confirms.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    editor->mnuFormatDropDown->actions()[1]->trigger();
    // The prompt's last 22 characters are exactly "Select OK to continue.".
    QCOMPARE(m_dialogs->lastMessageText().right(22), QStringLiteral("Select OK to continue."));
    QCOMPARE(editor->Mode(), DraftFile::PlainTextMode);
    // The switch keeps the visible text and drops the markup.
    QCOMPARE(editor->Body()->rtfMsg->toPlainText(), QStringLiteral("Hi there"));
    // The enabled entries swap once plain text is shown.
    QVERIFY(editor->mnuFormatItem[0]->isEnabled());
    QVERIFY(!editor->mnuFormatItem[1]->isEnabled());
    QVERIFY(editor->IsChanged());
    // The "Format" button itself is item 1: back to HTML.
    editor->tlbEdit_ButtonClick(QStringLiteral("Format"));
    QCOMPARE(editor->Mode(), DraftFile::HtmlMode);
    QCOMPARE(bodyText(*editor->Body()), QStringLiteral("Hi there"));
    // Every read of the page during both switches had its answer: a read
    // left waiting until it gave up is logged as an error.
    const QByteArray errors =
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
    QVERIFY2(errors.isEmpty(), errors.constData());
}

void TestWebMessageBodyEditor::fieldGoesWhereTheUserWorks()
{
    const auto editor = open(campaign(1, QStringLiteral("<p>Hi </p>")),
                             {QStringLiteral("[Email]"), QStringLiteral("[Name]")});
    MessageBodyPane &body = *editor->Body();
    body.sstHTML->setCurrentIndex(1);
    QTextCursor cursor = body.rtfHTMLSource->textCursor();
    cursor.setPosition(0);
    body.rtfHTMLSource->setTextCursor(cursor);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it to act as the user picking "[Name]".
    editor->cboCustomField->setCurrentIndex(1);
    Q_EMIT editor->cboCustomField->activated(1);
    // In the source view the field goes in at the cursor, set to position 0, wrapped as
    // "[Field:Name]".
    QVERIFY(body.rtfHTMLSource->toPlainText().startsWith(QStringLiteral("[Field:Name]")));

    body.sstHTML->setCurrentIndex(0);
    editor->mnuInsertPersonalizedFieldItem[0]->trigger();
    // Back in the page view the field goes into the page, which updates asynchronously, so the
    // check retries.
    QTRY_VERIFY(bodyText(body).contains(QStringLiteral("[Field:Email]")));
}

void TestWebMessageBodyEditor::toolBarUndoStepsBackAndSpellingRuns()
{
    const auto editor = open(campaign(2, QString(), QStringLiteral("Helo")));
    QPlainTextEdit &box = *editor->Body()->rtfMsg;
    // The window must be active for the mouse click to give the box focus; the body pane's
    // Target() follows that focus.
    editor->activateWindow();
    QApplication::setActiveWindow(editor.get());
    QTest::mouseClick(box.viewport(), Qt::LeftButton);
    QCOMPARE(editor->Body()->Target(), static_cast<QWidget *>(&box));
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral(" you"));
    QTest::keyClick(&box, Qt::Key_Return);
    // Typing " you" and Return are two undo steps, undone one per click below.
    QCOMPARE(box.toPlainText(), QStringLiteral("Helo you\n"));
    // The button always undoes: a second click takes the step before.
    editor->tlbEdit_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Helo you"));
    editor->tlbEdit_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Helo"));

    ScriptedSpelling spelling;
    // The spelling object is passed by pointer; it is a local.
    editor->Body()->MessageEdit()->setSpellingPrompt(&spelling);
    editor->tlbEdit_ButtonClick(QStringLiteral("Spelling"));
    // The first suggestion the dictionary offers took the misspelling's place.
    QVERIFY(!box.toPlainText().isEmpty());
    QVERIFY(box.toPlainText() != QStringLiteral("Helo"));
    // The check reports completion when done.
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("The spelling check is complete."));
}

// Supplies main() for this test class.
VV_WEBENGINE_TEST_MAIN(TestWebMessageBodyEditor)
#include "tst_webmessagebodyeditor.moc"
