/*
 * Tests MessageViewPane on its own: showing a stored message in the web view, listing and opening
 * attachments, an attachment the file system refuses, and the Property command. init opens a
 * MailStore with an Inbox in a fresh folder and starts a local TCP server that no request from the
 * view may reach. It then shows a 640×480 pane that saves attachments under a Temp folder. Each
 * test stores raw messages through store() and shows one through showAndWait(), which returns once
 * the page has loaded. The test then checks the pane's widgets, the ScriptedDialogs records and
 * the URLs that BrowserStandIn saw opened.
 */
#include "BrowserStandIn.h"
#include "LogLines.h"
#include "MailStore.h"
#include "MessageViewPane.h"
#include "ReceivedMailValues.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "WebEngineTest.h"
#include "frmMeaageProperty.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

const QString Inbox = QStringLiteral("Inbox");

// Lets the message literals be written with "\n". The input must not already contain CRLF, or each
// "\r\n" would become "\r\r\n".
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A message that tries every way of reaching out: a remote picture, style
// sheet and frame, a script, a refresh to a remote page and a link over the
// whole page; and a cid picture and two attachments of its own.
QByteArray hostileMessage(quint16 port)
{
    // Every remote reference points at the test's own listening port, so any fetch, navigation or
    // click that leaves the page shows up as a pending connection.
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(port);
    // The parts are the HTML body, a GIF whose Content-ID matches the body's cid reference,
    // setup.exe and notes.txt. All three non-body parts reach the attachment list.
    return crlf("From: Ann <ann@example.test>\n"
                "Subject: Offer\n"
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"b\"\n"
                "\n"
                "--b\n"
                "Content-Type: text/html; charset=utf-8\n"
                "\n"
                "<html><head><title>Offer</title>"
                "<meta http-equiv=\"refresh\" content=\"0; url="
                + remote
                + "/refresh\">"
                  "<link rel=\"stylesheet\" href=\""
                + remote
                + "/style.css\"></head><body>"
                  "<script>document.title = 'script ran';</script>"
                  "<img src=\""
                + remote
                + "/track.gif\"><img src=\"cid:logo@x\">"
                  "<iframe src=\""
                + remote
                + "/frame\"></iframe>"
                  "<a href=\""
                + remote
                + "/link\" style=\"position:fixed;left:0;top:0;"
                  "width:100%;height:100%;display:block\">Click</a></body></html>\n"
                  "--b\n"
                  "Content-Type: image/gif; name=\"logo.gif\"\n"
                  "Content-ID: <logo@x>\n"
                  "Content-Transfer-Encoding: base64\n"
                  "\n"
                  "R0lGODlhAQABAAAAACw=\n"
                  "--b\n"
                  "Content-Type: application/octet-stream\n"
                  "Content-Disposition: attachment; filename=\"setup.exe\"\n"
                  "\n"
                  "MZ\n"
                  "--b\n"
                  "Content-Type: text/plain\n"
                  "Content-Disposition: attachment; filename=\"notes.txt\"\n"
                  "\n"
                  "notes\n"
                  "--b--\n");
}

} // namespace

class TestWebMessageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheMessageWithNothingFromOutside();
    void attachmentCommands();
    void partThatCannotBeSavedIsListed();
    void property();

private:
    void store(const QString &id, const QByteArray &raw);
    void showAndWait(const QString &id, const QString &status);
    QListWidgetItem *attachmentRow(const QString &name) const;

    std::unique_ptr<TestDataFolder> m_folder;
    QSharedPointer<MailStore> m_store;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MessageViewPane> m_pane;
    // The server the view must never connect to; its port is built into hostileMessage.
    QTcpServer m_remote;
};

void TestWebMessageView::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_store = QSharedPointer<MailStore>::create();
    QCOMPARE(m_store->Open(m_folder->path(QStringLiteral("MailBoxMain")),
                           &ReceivedMailValues::SummarizeMessage),
             MailStore::Ok);
    QCOMPARE(m_store->CreateFolder(Inbox), MailStore::Ok);
    // Listens on any free local port; serverPort() gives that port to hostileMessage.
    QVERIFY(m_remote.listen(QHostAddress::LocalHost));
    m_pane = std::make_unique<MessageViewPane>();
    m_pane->setStore(m_store);
    // Attachments are saved under this folder, and the shown page refers to files there.
    m_pane->setTempFolder(m_folder->path(QStringLiteral("Temp")));
    m_pane->resize(640, 480);
    // The pane is shown so the tests' isVisible checks on its attachment widgets are meaningful.
    m_pane->show();
}

void TestWebMessageView::cleanup()
{
    // The pane goes first, while the store it was given is still held here.
    m_pane.reset();
    m_remote.close();
    m_store.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestWebMessageView::store(const QString &id, const QByteArray &raw)
{
    // Starts from the summary the store would build itself, then replaces the id so tests can
    // refer to the message by a known id.
    MailStoreEntry entry = ReceivedMailValues::SummarizeMessage(raw);
    entry.id = id;
    QCOMPARE(m_store->AddMessage(Inbox, raw, entry), MailStore::Ok);
}

void TestWebMessageView::showAndWait(const QString &id, const QString &status)
{
    // The spy is made before ShowMessage, so a DocumentComplete that fires at once is not missed.
    QSignalSpy complete(m_pane->webHTMLMsg, &WebBrowser::DocumentComplete);
    m_pane->ShowCaptions(QStringLiteral("Ann"), QStringLiteral("Offer"));
    m_pane->ShowMessage(Inbox, id, status);
    const QUrl page = m_pane->PageUrl();
    QVERIFY(page.isLocalFile());
    // Waits for a DocumentComplete whose URL is this message's page. Other pages' signals are
    // ignored.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(complete.cbegin(), complete.cend(),
                    [&](const QList<QVariant> &args) { return args.at(0).toUrl() == page; }),
        PageTimeout);
}

QListWidgetItem *TestWebMessageView::attachmentRow(const QString &name) const
{
    // Matches the whole row text exactly. Returns the first match, or nullptr when no row has that
    // name.
    const QList<QListWidgetItem *> rows = m_pane->lswAttachments->findItems(name, Qt::MatchExactly);
    return rows.isEmpty() ? nullptr : rows.first();
}

void TestWebMessageView::showsTheMessageWithNothingFromOutside()
{
    // Records every URL handed to the outside browser, so the test can check that nothing was
    // opened.
    BrowserStandIn browser;
    store(QStringLiteral("id-1"), hostileMessage(m_remote.serverPort()));
    QSignalSpy marked(m_pane.get(), &MessageViewPane::MarkedRead);
    showAndWait(QStringLiteral("id-1"), QStringLiteral("Unread"));
    // Showing with the status "Unread" emits MarkedRead exactly once, with the message's id.
    QCOMPARE(marked.count(), 1);
    QCOMPARE(marked.first().first().toString(), QStringLiteral("id-1"));
    QCOMPARE(m_pane->lblFrom->text(), QStringLiteral("Ann"));
    QCOMPARE(m_pane->lblSubject->text(), QStringLiteral("Offer"));

    // Each attachment is listed, the last one first, with its saved file.
    QVERIFY(m_pane->lswAttachments->isVisible() && m_pane->lblAttachments->isVisible());
    // Three rows in reverse part order: notes.txt, setup.exe and logo.gif. The cid picture is
    // listed too. Each row keeps its saved file's path in Qt::UserRole.
    QCOMPARE(m_pane->lswAttachments->count(), 3);
    QCOMPARE(m_pane->lswAttachments->item(0)->text(), QStringLiteral("notes.txt"));
    QCOMPARE(m_pane->lswAttachments->item(2)->text(), QStringLiteral("logo.gif"));
    QVERIFY(QFileInfo::exists(m_pane->lswAttachments->item(0)->data(Qt::UserRole).toString()));

    // Click the link that covers the page, then give any request time to
    // arrive.
    QWidget *surface = m_pane->webHTMLMsg->focusWidget()
                           ? m_pane->webHTMLMsg->focusWidget()
                           : m_pane->webHTMLMsg->findChildren<QWidget *>().last();
    // The link is fixed over the whole page, so the point (40, 40) falls on it. The surface is the
    // browser's focus widget, or else its last child widget.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::qWait(1500);
    QVERIFY2(!m_remote.hasPendingConnections(), "the view reached the network");
    // Neither the refresh, the frame nor the click moved the browser off the message page.
    QCOMPARE(m_pane->webHTMLMsg->LocationURL(), m_pane->PageUrl());
    // The page's script did not run.
    QCOMPARE(m_pane->webHTMLMsg->LocationName(), QStringLiteral("Offer"));
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(m_pane->Html().contains(QStringLiteral("Temp/")));

    // A folder loaded: an empty page and no attachments.
    m_pane->Clear();
    QVERIFY(!m_pane->lswAttachments->isVisible());
    QCOMPARE(m_pane->lswAttachments->count(), 0);
    QVERIFY(m_pane->Html().isEmpty());
}

void TestWebMessageView::attachmentCommands()
{
    store(QStringLiteral("id-1"), hostileMessage(m_remote.serverPort()));
    showAndWait(QStringLiteral("id-1"), QStringLiteral("Read"));
    BrowserStandIn browser;

    // A program asks first; No opens nothing.
    m_pane->lswAttachments->setCurrentItem(attachmentRow(QStringLiteral("setup.exe")));
    const QString program = m_pane->lswAttachments->currentItem()->data(Qt::UserRole).toString();
    m_dialogs->setNextAnswer(QMessageBox::No);
    // Item 1 is Open and item 2 is Save As.
    m_pane->mnuAttachment_Click(1);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().icon, QMessageBox::Warning);
    QVERIFY(m_dialogs->lastMessageText().contains(QStringLiteral("\"setup.exe\"")));
    QVERIFY(browser.opened.isEmpty());
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_pane->mnuAttachment_Click(1);
    // Yes opens the saved file by its local-file URL.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(program)});

    // A text file opens without a question.
    m_dialogs->clear();
    m_pane->lswAttachments->setCurrentItem(attachmentRow(QStringLiteral("notes.txt")));
    const QString notes = m_pane->lswAttachments->currentItem()->data(Qt::UserRole).toString();
    m_pane->mnuAttachment_Click(1);
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(browser.opened.last(), QUrl::fromLocalFile(notes));

    // Save As proposes the saved file and copies that very file, even when
    // it has changed since and another message is shown.
    QFile::remove(notes);
    // Writes new content at the same path as the saved notes.txt (Temp, then the saved file's
    // folder name). Save As must therefore copy the file as it is now.
    m_folder->writeFile(QStringLiteral("Temp/") + QFileInfo(notes).dir().dirName()
                            + QStringLiteral("/notes.txt"),
                        "notes as saved");
    const QString target = m_folder->path(QStringLiteral("saved.txt"));
    m_dialogs->setNextFileName(target);
    m_pane->mnuAttachment_Click(2);
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    QCOMPARE(m_dialogs->fileDialogs().first().kind, UserDialogs::FileDialogKind::Save);
    QVERIFY(m_dialogs->fileDialogs().first().directory.endsWith(QStringLiteral("/notes.txt")));
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("notes as saved"));

    // Onto the proposed file itself: nothing copied, nothing said.
    m_dialogs->setNextFileName(notes);
    // The target is the source file itself. Nothing is copied and no message appears, so the
    // content is unchanged.
    m_pane->mnuAttachment_Click(2);
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(TestDataFolder::readFile(notes), QByteArray("notes as saved"));

    // A cancelled dialog, and no selected row, do nothing.
    m_pane->mnuAttachment_Click(2);
    m_pane->lswAttachments->setCurrentItem(nullptr);
    m_pane->mnuAttachment_Click(1);
    // Three Save dialogs ran (the two Save As above and the cancelled one); Open with no current
    // row asked nothing.
    QCOMPARE(m_dialogs->fileDialogs().size(), 3);
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestWebMessageView::partThatCannotBeSavedIsListed()
{
    // A temp folder so deep that a short name still fits in a path and a
    // long one does not: the file system refuses that one part.
    QString deep = m_folder->path(QStringLiteral("Temp"));
    // The key folder (3995 bytes) plus "/notes.txt" is 4005 bytes and fits in PATH_MAX. The
    // 154-character long name makes 4150 bytes and does not, although the name alone is within a
    // file name's limit.
    constexpr qsizetype workFolderBytes = 3995;    // PATH_MAX is 4096 with the NUL
    const qsizetype wanted = workFolderBytes - 25; // "/" and the 24-character key
    // Each round adds "/" and up to 200 "d"s, sized so the last round lands exactly on 3970 bytes.
    // For example, from 3900 bytes the next round adds "/" and 69 d's.
    while (deep.toUtf8().size() < wanted)
        deep += u'/' + QString(qMin<qsizetype>(200, wanted - deep.toUtf8().size() - 1), u'd');
    QVERIFY(QDir().mkpath(deep));
    m_pane->setTempFolder(deep);
    const QString longName = QString(150, u'n') + QStringLiteral(".txt");
    store(QStringLiteral("id-1"),
          crlf("From: ann@example.test\nSubject: Two files\nMIME-Version: 1.0\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
               "--b\nContent-Type: text/plain\n\nSee the files.\n"
               "--b\nContent-Type: text/plain\n"
               "Content-Disposition: attachment; filename=\""
               + longName.toLatin1()
               + "\"\n\nlong\n"
                 "--b\nContent-Type: text/plain\n"
                 "Content-Disposition: attachment; filename=\"notes.txt\"\n\nshort\n"
                 "--b--\n"));
    // Counts the log lines first, so the check below sees only the errors this showing writes.
    const qsizetype errorsBefore = logLines(modUtility::LogFile::Error).size();
    showAndWait(QStringLiteral("id-1"), QStringLiteral("Read"));

    // The message shows; the part is named, marked and cannot be opened.
    QVERIFY(m_pane->Html().contains(QStringLiteral("See&nbsp;the&nbsp;files.")));
    QCOMPARE(m_pane->lswAttachments->count(), 2);
    QCOMPARE(m_pane->lswAttachments->item(0)->text(), QStringLiteral("notes.txt"));
    QVERIFY(QFileInfo::exists(m_pane->lswAttachments->item(0)->data(Qt::UserRole).toString()));
    QListWidgetItem *refused = m_pane->lswAttachments->item(1);
    QCOMPARE(refused->text(), QStringLiteral("(cannot be saved) ") + longName);
    // The refused row is disabled and has no saved path, so no command can act on it.
    QVERIFY(!(refused->flags() & Qt::ItemIsEnabled));
    QVERIFY(refused->data(Qt::UserRole).toString().isEmpty());
    const QStringList errors = logLines(modUtility::LogFile::Error).mid(errorsBefore);
    // Exactly one error line is logged, naming the refused attachment.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("frmReceiveMail_lvwMailList_ItemClick_Error: "
                                                    "The attachment \"")
                                     + longName + QStringLiteral("\" cannot be saved into ")),
             qPrintable(errors.first()));

    // Open and Save As on it do nothing.
    BrowserStandIn browser;
    m_pane->lswAttachments->setCurrentItem(refused);
    m_pane->mnuAttachment_Click(1);
    m_pane->mnuAttachment_Click(2);
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(m_dialogs->fileDialogs().isEmpty());
    // Neither command opened anything, asked anything or opened a file dialog.
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestWebMessageView::property()
{
    // X-Long is a folded header; its continuation line " b" must survive into the viewer.
    const QByteArray raw =
        "From: ann@example.test\r\nSubject: Hi\r\nX-Long: a\r\n b\r\n\r\nbody\r\n";
    store(QStringLiteral("id-1"), raw);

    // An empty id gets an information box titled "Property" instead of the viewer.
    m_pane->mnuProperty_Click(QString());
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Please select a message from the list and try again."));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Property"));
    QCOMPARE(m_dialogs->messages().last().icon, QMessageBox::Information);

    QString shown;
    bool readOnly = false;
    // The viewer is modal, so this timer checks it from inside its event loop and closes it with
    // Escape.
    QTimer::singleShot(0, [&] {
        auto *viewer = qobject_cast<frmMeaageProperty *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Message Property"));
        shown = viewer->txtProperty->toPlainText();
        readOnly = viewer->txtProperty->isReadOnly();
        // Typing into the read-only text must not change what the shown text holds.
        QTest::keyClick(viewer->txtProperty, Qt::Key_X);
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    m_pane->mnuProperty_Click(QStringLiteral("id-1"));
    // Only the headers are shown, with LF line ends and the fold kept; the body is left out.
    QCOMPARE(shown, QStringLiteral("From: ann@example.test\nSubject: Hi\nX-Long: a\n b"));
    QVERIFY(readOnly);

    // Moved out of Inbox: the command looks only there.
    QCOMPARE(m_store->CreateFolder(QStringLiteral("Kept")), MailStore::Ok);
    QCOMPARE(m_store->MoveMessage(Inbox, QStringLiteral("Kept"), QStringLiteral("id-1")),
             MailStore::Ok);
    // The command looks only in Inbox, so the moved message gives the error message instead.
    m_pane->mnuProperty_Click(QStringLiteral("id-1"));
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Can not get message property!"));
}

VV_WEBENGINE_TEST_MAIN(TestWebMessageView)
#include "tst_webmessageview.moc"
