/*
 * Tests the campaign editor window (frmMail) with CampaignBodyPart as its body, running on the
 * web-engine HTML editing control. init installs CampaignBodyPart::Make as the body factory, saves
 * the real message chooser and creates a Logs folder. cleanup deletes every window the test
 * opened, restores the factory, the chooser and the dictionary folder, then drops the dialogs and
 * the folder. open builds a stored campaign with the given bodies and waits for its page before
 * handing the window back. bodyText and documentHtml wait for the page again before each read,
 * since edits and format changes reload it asynchronously.
 */
#include "CampaignBodyPart.h"
#include "DHTMLEdit.h"
#include "LogFiles.h"
#include "LogLines.h"
#include "MessageBodyPane.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "SpellChecker.h"
#include "TestDataFolder.h"
#include "WebEngineTest.h"
#include "clsPreference.h"
#include "frmMail.h"
#include "globals.h"

#include <QClipboard>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {

// A page with the parts a round trip through the source box must keep.
const QString RichPage = QStringLiteral(
    "<html><head><style>p.note { color: red; }</style></head><body>"
    "<!-- kept comment --><p class=\"note\">Hello\u2122 World</p>"
    "<table border=\"1\"><tr><td>Cell</td></tr></table>"
    "<p><a href=\"http://shop.test/a\">Link text</a> <img src=\"logo.png\" alt=\"Logo\"></p>"
    "</body></html>");

QString bodyText(MessageBodyPane &body)
{
    // Reading before the page settles could return the previous document.
    waitForPage(*body.DHTMLMsg);
    // A failed read yields a marker string, so a comparison fails with a readable value instead of
    // an empty one.
    return body.ReadBodyText().value_or(QStringLiteral("<unreadable>"));
}

// Whether the layout, or one nested in it, holds the widget.
bool holds(QLayout *layout, const QWidget *widget)
{
    // Nested layouts are searched recursively. A widget in a row layout inside the container's
    // grid still counts as held.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(item->layout(), widget)))
            return true;
    }
    return false;
}

// The window's visible controls that sit in a container of ours with a
// layout without being laid out by it: they stand at the container's top
// left whatever its size.
QStringList strayControls(QWidget &window)
{
    QStringList stray;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        QWidget *parent = widget->parentWidget();
        // Top-level windows, hidden widgets and widgets whose parent has no layout cannot be
        // stray.
        if (widget->isWindow() || !widget->isVisible() || !parent || !parent->layout())
            continue;
        // Qt's own composite controls and the main window's frame place
        // their parts themselves.
        const QByteArray container = parent->metaObject()->className();
        // Any container class starting with 'Q', other than a bare QWidget or QFrame, is a Qt
        // control. For example, a QTabWidget positions its own pages.
        if ((container.startsWith('Q') && container != "QWidget" && container != "QFrame")
            || parent->inherits("QMainWindow"))
            continue;
        // Each stray is reported as its class name and object name, for the failure message.
        if (!holds(parent->layout(), widget))
            stray << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                         + widget->objectName();
    }
    return stray;
}

QString documentHtml(MessageBodyPane &body)
{
    waitForPage(*body.DHTMLMsg);
    return body.ReadDocumentHTML().value_or(QStringLiteral("<unreadable>"));
}

} // namespace

// The campaign editor with its real body on the real HTML editing control.
class TestWebCampaignBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensInTheCampaignsModeWithItsFormatChecked();
    void fontListsShowAFontAndSizeFromTheStart();
    void sourceTabRoundTripKeepsThePage();
    void plainTextAndBackAgain();
    void plainTextUndoAndRedo_data();
    void plainTextUndoAndRedo();
    void menusFollowTheEditControl();
    void encodingThroughThePreferences();
    void saveMessageWritesTheBody();
    void openMessageByExtension_data();
    void openMessageByExtension();
    void openMessageOfMissingFileKeepsTheBody();
    void openMessageThroughThePicker();
    void failedSpellingCheckKeepsTheBody();
    void failuresAreLoggedInTheCampaignEditorsWords();

private:
    frmMail *open(qint32 messageType, const QString &html = QString(),
                  const QString &text = QString());
    // The static_cast is only valid because init installs CampaignBodyPart::Make as the factory.
    CampaignBodyPart &bodyOf(frmMail &window)
    {
        return *static_cast<CampaignBodyPart *>(window.Body());
    }

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // QPointer goes null if a window is already deleted, so cleanup's delete is then a no-op.
    QList<QPointer<frmMail>> m_windows;
    // Holds the chooser from before the test, because several tests replace it with a fake.
    CampaignBodyPart::MessageChooser m_realChooser;
};

void TestWebCampaignBody::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // bodyMaker() returns the factory by reference, so this assignment makes each new frmMail
    // build a CampaignBodyPart.
    CampaignEditorParts::bodyMaker() = &CampaignBodyPart::Make;
    m_realChooser = CampaignBodyPart::messageChooser();
}

void TestWebCampaignBody::cleanup()
{
    for (const QPointer<frmMail> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // An empty factory and the saved chooser keep this test's setup from leaking into the next
    // one.
    CampaignEditorParts::bodyMaker() = {};
    CampaignBodyPart::messageChooser() = m_realChooser;
    SpellChecker::setDictionaryFolder(QString());
    m_dialogs.reset();
    m_folder.reset();
}

frmMail *TestWebCampaignBody::open(qint32 messageType, const QString &html, const QString &text)
{
    auto mail = clsMailPtr::create();
    // A stored campaign, so the window loads its bodies.
    mail->id = 7;
    mail->MessageType = messageType;
    mail->MessageHTML123 = html;
    mail->MessageText123 = text;
    mail->Subject = QStringLiteral("Spring");
    // The window is kept in m_windows, which cleanup later deletes.
    frmMail *window = frmMail::Open({}, mail);
    m_windows << window;
    // Every test starts with the page loaded, so early reads and commands do not race the load.
    waitForPage(*bodyOf(*window).Pane()->DHTMLMsg);
    return window;
}

void TestWebCampaignBody::opensInTheCampaignsModeWithItsFormatChecked()
{
    // Message type 2 opens in mode 2. In that mode the text frame is shown and the second format
    // item is checked.
    frmMail *text = open(2, QString(), QStringLiteral("Plain body"));
    CampaignBodyPart &body = bodyOf(*text);
    QCOMPARE(text->state().m_iMessageMode, 2);
    QVERIFY(!body.mnuFormatItem[0]->isChecked());
    QVERIFY(body.mnuFormatItem[1]->isChecked());
    QVERIFY(body.Pane()->fraText->isVisible());
    QVERIFY(!body.Pane()->sstHTML->isVisible());
    QCOMPARE(body.PlainText(), QStringLiteral("Plain body"));
    // Loading the stored bodies does not mark the campaign changed.
    QVERIFY(!text->state().m_bChanged);
    // The window's File items and tool keys are the body's now.
    QVERIFY(text->mnuFileItem[3]->isEnabled());
    QVERIFY(text->mnuFileItem[6]->isEnabled());
    // The File menu's item 6 carries the body's encoding menu as its submenu.
    QCOMPARE(text->mnuFileItem[6]->menu(), body.mnuEncodingMenu);
    // Undo and Redo are both on as the window opens.
    body.Pane()->setTarget(body.Pane()->rtfMsg);
    // Emitting aboutToShow runs the menu's enabling code without opening the menu.
    Q_EMIT body.mnuEdit->aboutToShow();
    QVERIFY(body.mnuEditItem[0]->isEnabled());
    QVERIFY(body.mnuEditItem[1]->isEnabled());

    frmMail *html = open(1, QStringLiteral("<p>Hi</p>"));
    CampaignBodyPart &htmlBody = bodyOf(*html);
    QVERIFY(htmlBody.mnuFormatItem[0]->isChecked());
    QVERIFY(!htmlBody.mnuFormatItem[1]->isChecked());
    QStringList formatBar;
    for (const QAction *button : htmlBody.Pane()->tlbDHTML->actions())
        formatBar << button->objectName();
    QCOMPARE(formatBar, (QStringList{"Font", "FontSize", "Bold", "Italic", "Underline", "Color",
                                     "Numbers", "Bullets", "Outdent", "Indent", "LeftJustify",
                                     "Center", "RightJustify"}));
    QCOMPARE(bodyText(*htmlBody.Pane()), QStringLiteral("Hi"));
    // QTRY_VERIFY polls until the page reports ready or the default timeout passes.
    QTRY_VERIFY(htmlBody.Pane()->DocumentReady());
    QVERIFY(!htmlBody.IsDirty());
    // Opening wrote the font lists' trace line.
    QVERIFY(TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error))
                .contains("frmMail_InitializeFont: "));
}

void TestWebCampaignBody::fontListsShowAFontAndSizeFromTheStart()
{
    auto mail = clsMailPtr::create();
    mail->MessageType = 1;
    // With no id and no bodies, the page starts empty.
    frmMail *window = frmMail::Open({}, mail);
    m_windows << window;
    MessageBodyPane &pane = *bodyOf(*window).Pane();
    const auto listsShowAFontAndSize = [&pane](const char *when) {
        for (QComboBox *list : {pane.cboFont, pane.cboFontSize}) {
            QVERIFY2(list->isEnabled(), when);
            QVERIFY2(list->count() > 0, when);
            QVERIFY2(!list->currentText().isEmpty(), when);
        }
        // The size list has exactly seven entries.
        QCOMPARE(pane.cboFontSize->count(), 7);
    };

    // Shown, before the page is ready: the lists hold their entries and
    // show the first of each.
    QVERIFY(window->isVisible());
    QVERIFY(pane.sstHTML->isVisible());
    listsShowAFontAndSize("as the window shows");
    // The strays are listed by class and name in the failure message.
    QVERIFY2(strayControls(*window).isEmpty(), qPrintable(strayControls(*window).join(", ")));

    // Ready, with nothing clicked yet: the page answers from its caret at
    // the start, so the lists show the font there instead of going blank
    // and grey, and the format buttons are on.
    QVERIFY(waitForPage(*pane.DHTMLMsg));
    QTRY_VERIFY(pane.DocumentReady());
    // Lets the queued updates that follow the ready state reach the lists before they are checked.
    QCoreApplication::processEvents();
    listsShowAFontAndSize("once the page is ready");
    QCOMPARE(pane.cboFontSize->currentText(), QStringLiteral("3"));
    QVERIFY(pane.tlbDHTML->findChild<QAction *>(QStringLiteral("Bold"))->isEnabled());
    QVERIFY2(strayControls(*window).isEmpty(), qPrintable(strayControls(*window).join(", ")));
}

void TestWebCampaignBody::sourceTabRoundTripKeepsThePage()
{
    frmMail *window = open(1, RichPage);
    MessageBodyPane &pane = *bodyOf(*window).Pane();
    // Captured after the load, as the reference the round trip must reproduce.
    const QString before = documentHtml(pane);

    // Switching to the source tab fills the box with markup and makes the box the edit target. It
    // also marks the campaign changed, with the trade mark written as "&trade;" rather than the
    // raw character.
    pane.sstHTML->setCurrentIndex(1);
    const QString source = pane.rtfHTMLSource->toPlainText();
    QVERIFY2(source.contains(QStringLiteral("Hello&trade; World")), qPrintable(source));
    QVERIFY(!source.contains(QChar(0x2122)));
    QCOMPARE(pane.Target(), static_cast<QWidget *>(pane.rtfHTMLSource));
    QVERIFY(window->state().m_bChanged);

    // An edit in the source box comes back into the page, which keeps the
    // rest of itself: style block, comment, table, link and picture.
    pane.rtfHTMLSource->setPlainText(
        QString(source).replace(QStringLiteral("World"), QStringLiteral("There")));
    // Returning to tab 0 puts the edited source back into the page.
    pane.sstHTML->setCurrentIndex(0);
    const QString after = documentHtml(pane);
    // Undoing both the word edit and the entity must give back the exact document from before. So
    // the round trip changes nothing else.
    QCOMPARE(QString(after)
                 .replace(QStringLiteral("There"), QStringLiteral("World"))
                 .replace(QStringLiteral("&trade;"), QString(QChar(0x2122))),
             before);
    for (const char *part :
         {"<style>p.note { color: red; }</style>", "<!-- kept comment -->", "<td>Cell</td>",
          "<a href=\"http://shop.test/a\">Link text</a>", "<img src=\"logo.png\" alt=\"Logo\">"})
        QVERIFY2(after.contains(QLatin1String(part)), part);
    QVERIFY(bodyText(pane).contains(QStringLiteral("Hello\u2122 There")));
    QCOMPARE(pane.Target(), static_cast<QWidget *>(pane.DHTMLMsg));
}

void TestWebCampaignBody::plainTextAndBackAgain()
{
    frmMail *window = open(1, RichPage);
    CampaignBodyPart &body = bodyOf(*window);
    MessageBodyPane &pane = *body.Pane();

    // No keeps the page.
    m_dialogs->setNextAnswer(QMessageBox::No);
    // Asking for plain text warns that formatting will be lost. No keeps mode 1.
    body.mnuFormatItem_Click(2);
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Message Draft"));
    QVERIFY(m_dialogs->lastMessageText().endsWith(QStringLiteral("\r\n\r\nSlect OK to continue.")));
    QCOMPARE(window->state().m_iMessageMode, 1);

    m_dialogs->setNextAnswer(QMessageBox::Yes);
    body.mnuFormatItem_Click(2);
    QCOMPARE(window->state().m_iMessageMode, 2);
    QVERIFY(body.mnuFormatItem[1]->isChecked());
    const QString text = pane.rtfMsg->toPlainText();
    // Yes converts the page to its text: the trade mark and the link text remain, and no markup
    // does.
    QVERIFY2(text.contains(QStringLiteral("Hello\u2122 World")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Link text")));
    QVERIFY(!text.contains(QLatin1Char('<')));
    QCOMPARE(pane.Target(), static_cast<QWidget *>(pane.rtfMsg));

    // Plain text again asks, then changes nothing.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // In plain text mode the request still asks, but the text is left as it was.
    body.mnuFormatItem_Click(2);
    QCOMPARE(pane.rtfMsg->toPlainText(), text);

    pane.rtfMsg->setPlainText(QStringLiteral("First line\nSecond line"));
    const qsizetype asked = m_dialogs->messages().size();
    // Switching back to HTML through the tool button asks nothing and wraps the text in a page set
    // in Arial.
    body.ToolButtonClick(QStringLiteral("Format"), 1);
    QCOMPARE(m_dialogs->messages().size(), asked);
    QCOMPARE(window->state().m_iMessageMode, 1);
    QVERIFY(body.mnuFormatItem[0]->isChecked());
    QCOMPARE(bodyText(pane), QStringLiteral("First line\nSecond line"));
    QVERIFY2(documentHtml(pane).contains(QStringLiteral("Arial")), qPrintable(documentHtml(pane)));
    QCOMPARE(pane.Target(), static_cast<QWidget *>(pane.DHTMLMsg));
}

void TestWebCampaignBody::plainTextUndoAndRedo_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("edited");
    // Each row selects from anchor to position in "abcdef" and then acts. For example, Paste over
    // 1..3 replaces "bc" with "[P]", giving "a[P]def".
    QTest::newRow("typing") << 6 << 6 << "type xy"
                            << "abcdefxy";
    QTest::newRow("delete") << 2 << 2 << "Delete"
                            << "abdef";
    QTest::newRow("backspace") << 2 << 2 << "Backspace"
                               << "acdef";
    // Backspace at the start changes nothing, yet Undo is still expected on afterwards.
    QTest::newRow("backspace at start") << 0 << 0 << "Backspace"
                                        << "abcdef";
    QTest::newRow("enter") << 3 << 3 << "Enter"
                           << "abc\ndef";
    QTest::newRow("paste") << 1 << 3 << "Paste"
                           << "a[P]def";
    QTest::newRow("typing over a selection") << 1 << 4 << "type X"
                                             << "aXef";
    QTest::newRow("cut") << 1 << 4 << "Cut"
                         << "aef";
}

void TestWebCampaignBody::plainTextUndoAndRedo()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, action);
    QFETCH(QString, edited);
    frmMail *window = open(2, QString(), QStringLiteral("abcdef"));
    CampaignBodyPart &body = bodyOf(*window);
    QPlainTextEdit &box = *body.Pane()->rtfMsg;
    window->activateWindow();
    // The pane's target follows keyboard focus. Focus needs an active window and arrives through
    // events, hence the QTRY.
    QApplication::setActiveWindow(window);
    box.setFocus();
    QTRY_COMPARE(body.Pane()->Target(), static_cast<QWidget *>(&box));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    // The clipboard content that the Paste row inserts.
    QGuiApplication::clipboard()->setText(QStringLiteral("[P]"));

    if (action.startsWith(QStringLiteral("type ")))
        QTest::keyClicks(&box, action.mid(5));
    else if (action == QStringLiteral("Delete"))
        QTest::keyClick(&box, Qt::Key_Delete);
    else if (action == QStringLiteral("Backspace"))
        QTest::keyClick(&box, Qt::Key_Backspace);
    else if (action == QStringLiteral("Enter"))
        QTest::keyClick(&box, Qt::Key_Return);
    else if (action == QStringLiteral("Paste"))
        body.mnuEditItem[5]->trigger();
    else if (action == QStringLiteral("Cut"))
        body.mnuEditItem[3]->trigger();
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(body.mnuEditItem[0]->isEnabled());

    // Edit item 0 undoes and item 1 redoes. One undo restores "abcdef" and disables Undo, so every
    // action is a single undo step.
    body.mnuEditItem[0]->trigger();
    QCOMPARE(box.toPlainText(), QStringLiteral("abcdef"));
    QVERIFY(!body.mnuEditItem[0]->isEnabled());
    QVERIFY(body.mnuEditItem[1]->isEnabled());
    body.mnuEditItem[1]->trigger();
    QCOMPARE(box.toPlainText(), edited);
    QVERIFY(body.mnuEditItem[0]->isEnabled());
    QVERIFY(!body.mnuEditItem[1]->isEnabled());

    // The main tool bar's button undoes and then redoes, changing caption.
    QAction *undo = window->tlbMail->findChild<QAction *>(QStringLiteral("Undo"));
    // The tool bar's Undo button toggles between undo and redo, and its caption follows.
    window->tlbMail_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), QStringLiteral("abcdef"));
    QCOMPARE(undo->text(), QStringLiteral("Redo"));
    window->tlbMail_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(box.toPlainText(), edited);
}

void TestWebCampaignBody::menusFollowTheEditControl()
{
    frmMail *window = open(1, QStringLiteral("<p>Hi</p>"));
    CampaignBodyPart &body = bodyOf(*window);
    MessageBodyPane &pane = *body.Pane();
    // Encodes each Insert item as '-' for a separator, '1' for enabled and '0' for disabled, after
    // running the enabling code.
    const auto insertItems = [&body] {
        Q_EMIT body.mnuInsert->aboutToShow();
        QString shown;
        for (QAction *item : std::as_const(body.mnuInsertItem))
            shown += item->isSeparator() ? QLatin1Char('-')
                     : item->isEnabled() ? QLatin1Char('1')
                                         : QLatin1Char('0');
        return shown;
    };
    pane.setTarget(pane.DHTMLMsg);
    QCOMPARE(insertItems(), QStringLiteral("1-1111-1"));
    pane.setTarget(pane.rtfHTMLSource);
    // On the source box only the first item and the first entry after the separator stay on.
    QCOMPARE(insertItems(), QStringLiteral("1-1000-0"));
    // A header box leaves the attachment item as it was.
    body.mnuInsertItem[0]->setEnabled(false);
    pane.setTarget(window->txtTo);
    QCOMPARE(insertItems(), QStringLiteral("0-0000-0"));
    body.mnuInsertItem[0]->setEnabled(true);
    QCOMPARE(insertItems(), QStringLiteral("1-0000-0"));

    // The personalise-field list follows the edit control.
    pane.setTarget(pane.rtfHTMLSource);
    // The personalise-field list is on for the source box and the subject, and off for the To box.
    QVERIFY(window->cboCustomFields->isEnabled());
    pane.setTarget(window->txtTo);
    QVERIFY(!window->cboCustomFields->isEnabled());
    pane.setTarget(window->txtSubject);
    QVERIFY(window->cboCustomFields->isEnabled());

    // Edit items of a text box: Find only for the rich-text boxes, Select
    // All only with text.
    window->txtSubject->clear();
    Q_EMIT body.mnuEdit->aboutToShow();
    QVERIFY(!body.mnuEditItem[8]->isEnabled());
    QVERIFY(!body.mnuEditItem[10]->isEnabled());
    pane.setTarget(pane.rtfHTMLSource);
    Q_EMIT body.mnuEdit->aboutToShow();
    QVERIFY(body.mnuEditItem[10]->isEnabled());

    // "Text from File..." in HTML mode goes into the page.
    const QString file = m_folder->writeFile(QStringLiteral("insert.txt"), "  Inserted  ");
    m_dialogs->setNextFileName(file);
    pane.sstHTML->setCurrentIndex(0);
    body.mnuInsertItem_Click(3);
    QTRY_VERIFY(bodyText(pane).contains(QStringLiteral("Inserted")));
    // In HTML mode the plain text box stays empty.
    QVERIFY(pane.rtfMsg->toPlainText().isEmpty());
}

void TestWebCampaignBody::encodingThroughThePreferences()
{
    // Stores the preferences unchanged, so the later GetSettings has a stored record to read.
    savePreferences([](clsPreference &) {});
    // The window reads the global charset as it opens. ISO-8859-1 checks item 0.
    Globals::g_sLanguageCharSet = QStringLiteral("ISO-8859-1");
    frmMail *window = open(2);
    CampaignBodyPart &body = bodyOf(*window);
    const auto checked = [&body] {
        QList<int> items;
        for (int i = 0; i < body.mnuEncoding.size(); ++i)
            if (body.mnuEncoding[i]->isChecked())
                items << i;
        return items;
    };
    QCOMPARE(checked(), QList<int>{0});
    QCOMPARE(body.mnuEncoding[8]->text(), QStringLiteral("Greek(Window-1253)"));
    // Triggering an item sets the global charset and writes it to the stored preferences.
    body.mnuEncoding[8]->trigger();
    QCOMPARE(checked(), QList<int>{8});
    QCOMPARE(Globals::g_sLanguageCharSet, QStringLiteral("windows-1253"));
    clsPreference stored;
    stored.GetSettings();
    QCOMPARE(stored.LanguageCharSet(), QStringLiteral("windows-1253"));
    // Triggering the checked item again keeps it checked rather than clearing it.
    body.mnuEncoding[8]->trigger();
    QCOMPARE(checked(), QList<int>{8});

    // A charset no item stands for checks none.
    Globals::g_sLanguageCharSet = QStringLiteral("utf-8");
    frmMail *other = open(2);
    QVERIFY(bodyOf(*other).mnuEncoding[0]->isCheckable());
    for (QAction *item : std::as_const(bodyOf(*other).mnuEncoding))
        QVERIFY(!item->isChecked());
    // Cleared so later tests start without a charset.
    Globals::g_sLanguageCharSet.clear();
}

void TestWebCampaignBody::saveMessageWritesTheBody()
{
    frmMail *window = open(1, QStringLiteral("<html><body><p>Old</p></body></html>"));
    MessageBodyPane &pane = *bodyOf(*window).Pane();
    // Edited markup on the "Source" tab is what is saved.
    pane.sstHTML->setCurrentIndex(1);
    pane.rtfHTMLSource->setPlainText(QStringLiteral("<html><head></head><body><p>New</p></body>"
                                                    "</html>"));
    const QString htmlPath = m_folder->path(QStringLiteral("saved.htm"));
    m_dialogs->setNextFileName(htmlPath);
    // File item 4 saves the HTML body through a file dialog filtered to HTML files.
    window->mnuFileItem[4]->trigger();
    const QByteArray saved = TestDataFolder::readFile(htmlPath);
    QVERIFY2(saved.contains("<p>New</p>"), saved.constData());
    QVERIFY(saved.endsWith("</html>\r\n"));
    QVERIFY(m_dialogs->fileDialogs().last().filter.startsWith(QStringLiteral("HTML files")));

    frmMail *text = open(2, QString(), QStringLiteral("Dear reader,\nbye"));
    const QString textPath = m_folder->path(QStringLiteral("saved.txt"));
    m_dialogs->setNextFileName(textPath);
    text->mnuFileItem_Click(5);
    // Newlines inside the text are written as they are, and a CRLF is added at the end.
    QCOMPARE(TestDataFolder::readFile(textPath), QByteArray("Dear reader,\nbye\r\n"));
    QVERIFY(m_dialogs->fileDialogs().last().filter.startsWith(QStringLiteral("Text files")));
}

void TestWebCampaignBody::openMessageByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("startMode");
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<QString>("subject");
    // The extension is matched without regard to case. .HTML and .Htm open as HTML, while .txt or
    // no extension opens as plain text with the markup kept literally. An empty subject leaves the
    // window's subject unchanged.
    QTest::newRow(".HTML") << "news.HTML" << qint32(2) << qint32(1) << "Draft subject";
    QTest::newRow(".Htm") << "news.Htm" << qint32(2) << qint32(1) << "";
    QTest::newRow(".txt") << "news.txt" << qint32(1) << qint32(2) << "Draft subject";
    QTest::newRow("no extension") << "news" << qint32(1) << qint32(2) << "";
}

void TestWebCampaignBody::openMessageByExtension()
{
    QFETCH(QString, name);
    QFETCH(qint32, startMode);
    QFETCH(qint32, mode);
    QFETCH(QString, subject);
    const QString path = m_folder->writeFile(name, "<html><body><p>Opened body</p></body></html>");
    qint32 askedMode = 0;
    // The fake chooser records the mode it is asked in and returns the file and subject from the
    // row.
    CampaignBodyPart::messageChooser() = [&](QWidget *, const clsCatalogPtr &, qint32 current) {
        askedMode = current;
        return std::optional<frmSelectMessage::Choice>({path, subject});
    };
    frmMail *window = open(startMode, QStringLiteral("<p>Before</p>"), QStringLiteral("Before"));
    window->tlbMail_ButtonClick(QStringLiteral("Open"));
    QCOMPARE(askedMode, startMode);
    QCOMPARE(window->state().m_iMessageMode, mode);
    MessageBodyPane &pane = *bodyOf(*window).Pane();
    if (mode == 1)
        QCOMPARE(bodyText(pane), QStringLiteral("Opened body"));
    else
        QCOMPARE(pane.rtfMsg->toPlainText(),
                 QStringLiteral("<html><body><p>Opened body</p></body></html>"));
    QCOMPARE(window->txtSubject->text(), subject.isEmpty() ? QStringLiteral("Spring") : subject);
}

void TestWebCampaignBody::openMessageOfMissingFileKeepsTheBody()
{
    const QString path = m_folder->path(QStringLiteral("gone.txt"));
    // This path is never written, so opening it fails.
    CampaignBodyPart::messageChooser() = [&](QWidget *, const clsCatalogPtr &, qint32) {
        return std::optional<frmSelectMessage::Choice>({path, QStringLiteral("Gone")});
    };
    // mnuFileItem_Click(4) runs the open, which reports the missing file and leaves mode, body and
    // subject as they were.
    frmMail *window = open(1, QStringLiteral("<p>Kept</p>"));
    window->mnuFileItem_Click(4);
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("File '") + path + QStringLiteral("' not found."));
    QCOMPARE(window->state().m_iMessageMode, 1);
    QCOMPARE(bodyText(*bodyOf(*window).Pane()), QStringLiteral("Kept"));
    QCOMPARE(window->txtSubject->text(), QStringLiteral("Spring"));
    QVERIFY(!QFile::exists(path));

    // Cancelled: nothing changes.
    CampaignBodyPart::messageChooser() = [](QWidget *, const clsCatalogPtr &, qint32) {
        return std::optional<frmSelectMessage::Choice>();
    };
    const qsizetype shown = m_dialogs->messages().size();
    window->mnuFileItem_Click(4);
    QCOMPARE(m_dialogs->messages().size(), shown);
}

void TestWebCampaignBody::openMessageThroughThePicker()
{
    const QString path = m_folder->writeFile(QStringLiteral("offer.txt"), "Offer text");
    frmMail *window = open(1, QStringLiteral("<p>Before</p>"));
    // The timer answers the real picker from inside its modal loop. It picks the second option
    // with a file location and clicks OK.
    QTimer::singleShot(0, window, [path] {
        auto *picker = qobject_cast<frmSelectMessage *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        QCOMPARE(picker->MessageMode(), 1);
        picker->optSelectMessage_1->setChecked(true);
        picker->txtFileLocation->setText(path);
        picker->cmdOK->click();
    });
    window->mnuFileItem[3]->trigger();
    // A .txt file switches the window to plain text mode.
    QCOMPARE(window->state().m_iMessageMode, 2);
    QCOMPARE(bodyOf(*window).PlainText(), QStringLiteral("Offer text"));
    QCOMPARE(window->txtSubject->text(), QStringLiteral("Spring"));
}

void TestWebCampaignBody::failedSpellingCheckKeepsTheBody()
{
    // An empty dictionary folder makes the spelling check fail.
    QTemporaryDir noDictionaries;
    SpellChecker::setDictionaryFolder(noDictionaries.path());
    frmMail *text = open(2, QString(), QStringLiteral("Helo wrld"));
    bodyOf(*text).SpellingCheck();
    QCOMPARE(bodyOf(*text).PlainText(), QStringLiteral("Helo wrld"));

    frmMail *html =
        open(1, QStringLiteral("<p><b>Helo</b> <a href=\"http://x.test/\">wrld</a></p>"));
    MessageBodyPane &pane = *bodyOf(*html).Pane();
    const QString before = documentHtml(pane);
    // The Spelling tool button fails the same way. The page stays unchanged, and the failure is
    // written to the error log.
    bodyOf(*html).ToolButtonClick(QStringLiteral("Spelling"), 0);
    QCOMPARE(documentHtml(pane), before);
    QVERIFY(TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error))
                .contains("clsMessageEdit_SpellingCheck error: "));
}

void TestWebCampaignBody::failuresAreLoggedInTheCampaignEditorsWords()
{
    QTemporaryDir noDictionaries;
    SpellChecker::setDictionaryFolder(noDictionaries.path());
    frmMail *window = open(1, QStringLiteral("<p>Helo</p>"));
    CampaignBodyPart &body = bodyOf(*window);
    MessageBodyPane &pane = *body.Pane();
    // A control that never gets ready in time: the page is reloading and
    // commands give up at once.
    pane.DHTMLMsg->setReadTimeout(0);
    // Reloading leaves the page not ready, so the commands below run against it.
    body.LoadHtml(QStringLiteral("<p>Again</p>"));
    pane.setTarget(pane.DHTMLMsg);
    // Edit item 2 fails, and the failure is logged under the window's name with the NotReady
    // description.
    body.mnuEditItem_Click(2);
    body.SpellingCheck();
    // Restored before anything else reads the page.
    pane.DHTMLMsg->setReadTimeout(10000);
    const QStringList lines = logLines(modUtility::LogFile::Error);
    QVERIFY2(lines.contains(QStringLiteral("frmMail_mnuEditItem_Click Error: ")
                            + DhtmlError::description(DhtmlError::NotReady)),
             qPrintable(lines.join(u'|')));
    // The spelling check passes over its own failures without a line.
    for (const QString &line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("mnu")), qPrintable(line));
}

VV_WEBENGINE_TEST_MAIN(TestWebCampaignBody)
#include "tst_webcampaignbody.moc"
