/*
 * Tests what the receive window's message view shows after a folder load, a row click or a Shift
 * move, and what the list's Property command shows. init builds fresh data for each test: a
 * database and catalog, a "Sales" account and an Inbox holding two messages. openWindow then loads
 * a frmReceiveMail over a FakeReceiveClient, with ScriptedDialogs answering its questions. The
 * tests read the captions, the pane's HTML and each row's status, and wait for the web view to
 * settle. cleanup unloads the mailbox before it releases the store, catalog, dialogs and folder.
 */
#include "ApplicationDatabase.h"
#include "FakeReceiveClient.h"
#include "MailListModel.h"
#include "MailStore.h"
#include "MessageViewPane.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "WebEngineTest.h"
#include "clsCatalog.h"
#include "frmMeaageProperty.h"
#include "frmReceiveMail.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTreeView>

namespace {

const QString Inbox = QStringLiteral("Inbox");

// Builds a raw message with CRLF line ends and a fixed To and Date. The empty line after Date
// separates the headers from the body.
QByteArray message(const QByteArray &from, const QByteArray &subject, const QByteArray &body)
{
    return "From: " + from + "\r\nTo: bob@example.test\r\nSubject: " + subject
           + "\r\nDate: Tue, 3 Mar 2026 10:00:00 +0000\r\n\r\n" + body;
}

} // namespace

// The message view inside the receive window: what a row's click, a folder
// load and the list's Property item show.
class TestWebMailboxView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadShowsTheFirstRowAndMarksItRead();
    void clickAndShiftClick();
    void propertyOfTheSelectedRow();

private:
    frmReceiveMail *openWindow();
    void waitForPage(frmReceiveMail *window);
    void clickRow(frmReceiveMail *window, int row);

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_account;
    QSharedPointer<MailStore> m_store;
};

void TestWebMailboxView::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    m_catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    QVERIFY(m_catalog);
    m_account = clsAccountPtr::create();
    m_account->Name = QStringLiteral("Sales");
    m_account->POPServer = QStringLiteral("pop.example.test");
    // Saves the retrieve-confirmation preference as on. openWindow scripts a No for the question
    // asked during Form_Load.
    savePreferences([](clsPreference &p) { p.setConfirmRetrieve(1); });
    // The store sits at the account's mailbox path, so the window opened for the same account
    // reads these messages. SummarizeMessage builds each message's list entry.
    m_store = MailStore::ForFolder(ReceivedTextFiles::MailBoxPath(m_account->Name),
                                   &ReceivedMailValues::SummarizeMessage);
    QCOMPARE(m_store->CreateFolder(Inbox), MailStore::Ok);
    // Added oldest first: the list shows m2 above m1.
    QCOMPARE(m_store->AddMessage(Inbox, message("Ann <a@example.test>", "First", "one & two\r\n"),
                                 QStringLiteral("m1")),
             MailStore::Ok);
    // m2 is added last, so it becomes row 0, the row a load shows and marks read.
    QCOMPARE(m_store->AddMessage(Inbox, message("Ben <b@example.test>", "Second", "three\r\n"),
                                 QStringLiteral("m2")),
             MailStore::Ok);
}

void TestWebMailboxView::cleanup()
{
    // Runs first, while the store and catalog the mailbox used are still held here.
    frmReceiveMail::UnloadMailBox();
    m_store.reset();
    m_catalog.reset();
    m_dialogs.reset();
    m_folder.reset();
}

frmReceiveMail *TestWebMailboxView::openWindow()
{
    auto *window = new frmReceiveMail(new FakeReceiveClient);
    window->setAccount(m_account);
    window->setCatalog(m_catalog);
    // The answer is set before Form_Load because the question comes during the load.
    m_dialogs->setNextAnswer(QMessageBox::No); // no session
    window->Form_Load();
    return window;
}

// Finishes only when the browser has reached the pane's current page and is no longer busy, or
// fails after PageTimeout.
void TestWebMailboxView::waitForPage(frmReceiveMail *window)
{
    WebBrowser *browser = window->MessageView()->webHTMLMsg;
    QTRY_VERIFY_WITH_TIMEOUT(browser->LocationURL() == window->MessageView()->PageUrl()
                                 && !browser->Busy(),
                             PageTimeout);
}

void TestWebMailboxView::clickRow(frmReceiveMail *window, int row)
{
    QTreeView *list = window->lvwMailList;
    // Takes the cell's rectangle from the list model, so the click lands on that row wherever it
    // is drawn.
    const QRect rect = list->visualRect(window->MailList()->index(row, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestWebMailboxView::loadShowsTheFirstRowAndMarksItRead()
{
    frmReceiveMail *window = openWindow();
    MessageViewPane *view = window->MessageView();
    // The window exposes the pane's own browser, not a second one.
    QCOMPARE(window->webHTMLMsg, view->webHTMLMsg);
    QCOMPARE(window->webHTMLMsg->objectName(), QStringLiteral("webHTMLMsg"));
    QCOMPARE(view->lblFrom->text(), QStringLiteral("Ben"));
    QCOMPARE(view->lblSubject->text(), QStringLiteral("Second"));
    // Row 0 is m2 (Ben, "Second"), which the load marked; m1 below it stays unread.
    QCOMPARE(window->MailList()->StatusAt(0), QStringLiteral("Read"));
    QCOMPARE(window->MailList()->StatusAt(1), QStringLiteral("Unread"));
    // The plain body "three\r\n" becomes "three<br>".
    QCOMPARE(view->Html(), QStringLiteral("three<br>"));
    waitForPage(window);
    // The mark is in the store: a reload keeps it.
    window->loadMails(Inbox);
    // The row is found again by id because a reload rebuilds the list.
    QCOMPARE(window->MailList()->StatusAt(window->MailList()->RowOf(QStringLiteral("m2"))),
             QStringLiteral("Read"));
}

void TestWebMailboxView::clickAndShiftClick()
{
    frmReceiveMail *window = openWindow();
    MessageViewPane *view = window->MessageView();
    const int first = window->MailList()->RowOf(QStringLiteral("m1"));

    // With Shift held, a move to the row changes only the captions.
    QCOMPARE(first, 1);
    QTest::keyPress(window->lvwMailList, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(window->lvwMailList, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->lblFrom->text(), QStringLiteral("Ann"));
    QCOMPARE(view->lblSubject->text(), QStringLiteral("First"));
    QCOMPARE(window->MailList()->StatusAt(first), QStringLiteral("Unread"));
    // The body is not loaded during a Shift move, so the HTML is still empty.
    QVERIFY2(view->Html().isEmpty(), qPrintable(view->Html()));

    QTest::keyRelease(window->lvwMailList, Qt::Key_Down, Qt::ShiftModifier);
    // Clearing the selection makes the click below a fresh selection of just this row.
    window->lvwMailList->clearSelection();
    clickRow(window, first);
    QCOMPARE(view->lblFrom->text(), QStringLiteral("Ann"));
    // Shows the escaping: each space becomes &nbsp;, "&" becomes &amp; and the line end becomes
    // <br>.
    QCOMPARE(view->Html(), QStringLiteral("one&nbsp;&amp;&nbsp;two<br>"));
    QCOMPARE(window->MailList()->StatusAt(first), QStringLiteral("Read"));
    waitForPage(window);
}

void TestWebMailboxView::propertyOfTheSelectedRow()
{
    frmReceiveMail *window = openWindow();
    QString headers;
    // trigger() blocks while the property dialog is modal. This zero-delay timer runs inside the
    // dialog's event loop, reads the text and closes the dialog with OK.
    QTimer::singleShot(0, [&] {
        auto *viewer = qobject_cast<frmMeaageProperty *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        headers = viewer->txtProperty->toPlainText();
        viewer->cmdOK->click();
    });
    window->mnuProperty->trigger();
    // The headers come back with LF line ends, although the stored message uses CRLF.
    QVERIFY2(headers.startsWith(QStringLiteral("From: Ben <b@example.test>\nTo: bob@example.test")),
             qPrintable(headers));
    // The read mark shows among the headers.
    QVERIFY(headers.endsWith(QStringLiteral("X-Mail-Status: Read")));

    // With no row selected, Property shows a prompt through the scripted dialogs instead of the
    // viewer.
    window->lvwMailList->clearSelection();
    window->mnuProperty->trigger();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Please select a message from the list and try again."));
}

VV_WEBENGINE_TEST_MAIN(TestWebMailboxView)
#include "tst_webmailboxview.moc"
