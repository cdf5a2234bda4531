// The receive window's folder tree and tool bar offscreen, on a scripted
// mailbox: the buttons and their enabling around a session, messages
// dragged onto a new folder, the folders written at unload, and Delete
// through to the server.
#include "FakeReceiveClient.h"
#include "MailListModel.h"
#include "MailListView.h"
#include "MailStore.h"
#include "ReceiveWindowFixture.h"
#include "WebEngineTest.h"
#include "frmReceiveMail.h"

#include <QAction>
#include <QMimeData>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds a minimal message from a header block, a blank line and a one-line body, all with CRLF
// line ends; n only changes the Subject, so message(1) and message(2) differ only in "message 1"
// and "message 2".
QByteArray message(int n)
{
    return "From: Anna <anna@example.test>\r\nTo: bob@example.test\r\nSubject: message "
           + QByteArray::number(n) + "\r\n\r\nHello\r\n";
}

// MatchFixedString compares the whole text without case, and MatchRecursive also searches child
// nodes, so "inbox" would find the Inbox node under the root; when several nodes match, the first
// one returned is used, and nullptr comes back when none match.
QTreeWidgetItem *node(const frmReceiveMail *window, const QString &text)
{
    const QList<QTreeWidgetItem *> found =
        window->trwMailFolder->findItems(text, Qt::MatchFixedString | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestMailboxToolbar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void buttonsFollowTheSession();
    void dropMovesRowsAndUnloadKeepsFolders();
    void deleteReachesTheServer();
    void removeMarksReturnedMail();

private:
    // A loaded window on a mailbox of two messages, received already.
    frmReceiveMail *openReceived();
    bool waitIdle(frmReceiveMail *window);
    QAction *button(frmReceiveMail *window, const QString &key) const;

    // The fixture is rebuilt by init() for each test slot, and m_dialogs points into it, so that
    // pointer is valid only until cleanup() resets the fixture.
    std::unique_ptr<ReceiveWindowFixture> f;
    ScriptedDialogs *m_dialogs = nullptr;
    // Set by openReceived() to the client handed to the window; the tests later add messages to it
    // and read its ids to see what the server kept.
    FakeReceiveClient *m_client = nullptr;
};

void TestMailboxToolbar::init()
{
    f = std::make_unique<ReceiveWindowFixture>();
    // A failed check in init() fails the slot before its body runs.
    QVERIFY(f->catalog);
    m_dialogs = &f->dialogs;
}

void TestMailboxToolbar::cleanup()
{
    // The mailbox is unloaded before f.reset(), while the account and catalog that the window was
    // given still exist.
    frmReceiveMail::UnloadMailBox();
    f.reset();
}

// Two messages are queued on the fake server before the window exists, so the receive that follows
// Form_Load lists both; nullptr is returned when loading fails or the session does not settle
// within ten seconds, and callers check it with QVERIFY.
frmReceiveMail *TestMailboxToolbar::openReceived()
{
    m_client = new FakeReceiveClient;
    m_client->addMessage(QStringLiteral("id1"), message(1));
    m_client->addMessage(QStringLiteral("id2"), message(2));
    auto *window = new frmReceiveMail(m_client);
    window->setAccount(f->account);
    window->setCatalog(f->catalog);
    // The done delay is set before Form_Load, so the receive started at load already uses it.
    window->Session().setDoneDelay(0);
    if (!window->Form_Load() || !waitIdle(window))
        return nullptr;
    return window;
}

bool TestMailboxToolbar::waitIdle(frmReceiveMail *window)
{
    // Polls for up to 10000 ms until three conditions hold together: the session's Action() is
    // non-negative, the window is not Busy, and tmrstart is stopped; returns false on timeout.
    return QTest::qWaitFor(
        [&] {
            return window->Session().Action() >= 0 && !window->Busy()
                   && !window->tmrstart->isActive();
        },
        10000);
}

QAction *TestMailboxToolbar::button(frmReceiveMail *window, const QString &key) const
{
    // Tool bar actions are found by object name, for example "tlbReceivedMail_Close"; callers call
    // trigger() straight on the result, so the key must match an existing action.
    return window->tlbReceivedMail->findChild<QAction *>(QStringLiteral("tlbReceivedMail_") + key);
}

void TestMailboxToolbar::buttonsFollowTheSession()
{
    frmReceiveMail *window = openReceived();
    QVERIFY(window);
    QCOMPARE(window->MailList()->rowCount(), 2);
    QStringList captions;
    QStringList tooltips;
    // Once idle after the first receive, every action must be enabled; captions and tooltips are
    // gathered in tool bar order so the index of each can be checked.
    for (QAction *action : window->tlbReceivedMail->actions()) {
        captions << action->text();
        tooltips << action->toolTip();
        QVERIFY(action->isEnabled());
    }
    QCOMPARE(captions, (QStringList{"Get Msg", "Header", "Delete", "Reply", "Reply All", "Remove",
                                    "Address", "Close"}));
    // Index 5 is the sixth caption, "Remove".
    QCOMPARE(tooltips.at(5), QStringLiteral("Add bounced back email address to remove list file"));

    // The tree: the root, then Inbox selected.
    QTreeWidgetItem *root = window->trwMailFolder->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Mailbox - Sales"));
    QCOMPARE(root->child(0)->text(0), QStringLiteral("Inbox"));
    QCOMPARE(window->trwMailFolder->currentItem(), root->child(0));

    // The third message reaches the fake server only after the first receive, so it can show up
    // only through Get Msg.
    m_client->addMessage(QStringLiteral("id3"), message(3));
    button(window, QStringLiteral("GetMessage"))->trigger();
    // Busy is true straight after trigger(), before the event loop has run, and for that time the
    // tool bar and the list are disabled.
    QVERIFY(window->Busy());
    for (QAction *action : window->tlbReceivedMail->actions())
        QVERIFY(!action->isEnabled());
    QVERIFY(!window->lvwMailList->isEnabled());
    QVERIFY(waitIdle(window));
    // After the session ends, Close is enabled again and the list shows 3 rows.
    QVERIFY(button(window, QStringLiteral("Close"))->isEnabled());
    QVERIFY(window->lvwMailList->isEnabled());
    QCOMPARE(window->MailList()->rowCount(), 3);
}

void TestMailboxToolbar::dropMovesRowsAndUnloadKeepsFolders()
{
    frmReceiveMail *window = openReceived();
    QVERIFY(window);
    const QString mailBox = window->Store()->Path();
    // Queues the name that the new-folder input dialog of menu entry 1 will receive.
    m_dialogs->setNextInput(QStringLiteral("Kept"));
    window->trwMailFolder->setCurrentItem(node(window, QStringLiteral("Inbox")));
    QMetaObject::invokeMethod(window->findChild<QAction *>(QStringLiteral("mnuMailFolder_1")),
                              &QAction::trigger);
    QTreeWidgetItem *kept = node(window, QStringLiteral("Kept"));
    QVERIFY(kept);

    const QString moved = window->MailList()->IdAt(0);
    window->lvwMailList->setCurrentIndex(window->MailList()->index(0, 0));
    QCOMPARE(window->SelectedIds(), QStringList{moved});
    // The drag data carries only the list's drag format with an empty payload; the moved rows come
    // from the window's selection, which is why the first row is made current and checked through
    // SelectedIds() beforehand.
    QMimeData rows;
    rows.setData(QString::fromLatin1(MailListModel::DragMimeType), QByteArray());
    const QPoint at = window->trwMailFolder->visualItemRect(kept).center();
    // The enter event goes to the viewport before the drop, just as a real drag would, so the tree
    // accepts the drag before it is dropped.
    QDragEnterEvent enter(at, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->trwMailFolder->viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->trwMailFolder->viewport(), &drop);
    // The row count goes from 2 to 1, and the moved id is now in the store under Kept.
    QCOMPARE(window->MailList()->rowCount(), 1);
    QCOMPARE(window->Store()->FindMessage(QStringLiteral("Kept"), moved), MailStore::Ok);

    // A click on the folder lists it.
    window->trwMailFolder->setCurrentItem(kept);
    QCOMPARE(window->CurrentFolder(), QStringLiteral("Kept"));
    QCOMPARE(window->MailList()->IdAt(0), moved);

    // The QPointer becomes null once the window is deleted; Close deletes it later, not during
    // trigger(), so QTRY_VERIFY waits for that.
    const QPointer<frmReceiveMail> unloaded = window;
    button(window, QStringLiteral("Close"))->trigger();
    QTRY_VERIFY(!unloaded);
    // A new folder changed the tree, so unloading writes the names separated by ";" and ending in
    // CRLF, in tree order.
    QCOMPARE(TestDataFolder::readFile(mailBox + QStringLiteral("/mailbox.ini")),
             QByteArray("Inbox;Kept\r\n"));
}

void TestMailboxToolbar::deleteReachesTheServer()
{
    frmReceiveMail *window = openReceived();
    QVERIFY(window);
    const int row = window->MailList()->RowOf(QStringLiteral("id2"));
    // Row 2 (id2) is ticked, and Yes is queued for the confirmation that Delete asks.
    window->MailList()->SetTicked(row, true);
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    button(window, QStringLiteral("Delete"))->trigger();
    // The window's own Action() is checked straight after trigger(), before waitIdle lets the
    // session run.
    QCOMPARE(window->Action(), 1);
    QVERIFY(waitIdle(window));
    // The message is gone from the fake server, the list and the local Inbox.
    QCOMPARE(m_client->ids(), QStringList{QStringLiteral("id1")});
    QCOMPARE(window->MailList()->rowCount(), 1);
    QCOMPARE(window->Store()->FindMessage(QStringLiteral("Inbox"), QStringLiteral("id2")),
             MailStore::NotFound);
    // No mailbox.ini is written for an unchanged tree.
    const QString ini = window->Store()->Path() + QStringLiteral("/mailbox.ini");
    delete window;
    QVERIFY(!QFileInfo::exists(ini));
}

void TestMailboxToolbar::removeMarksReturnedMail()
{
    frmReceiveMail *window = openReceived();
    QVERIFY(window);
    QCOMPARE(window->Store()->AddMessage(
                 QStringLiteral("Inbox"),
                 "From: postmaster@example.test\r\nTo: sales@example.test\r\nSubject: "
                 "Undeliverable\r\n\r\n>>> RCPT To:<gone@example.com>\r\n",
                 QStringLiteral("bounce")),
             MailStore::Ok);
    // Reloading Inbox is what puts the stored bounce into the list.
    window->loadMails(QStringLiteral("Inbox"));
    const int row = window->MailList()->RowOf(QStringLiteral("bounce"));
    window->MailList()->SetTicked(row, true);
    button(window, QStringLiteral("Remove"))->trigger();
    // The row is looked up again after Remove instead of reusing the earlier one.
    const QModelIndex status =
        window->MailList()->index(window->MailList()->RowOf("bounce"), MailListModel::Status);
    // The address taken from the body shows in the Status column, and the session's
    // removed-address file gets it as one CRLF-ended line.
    QCOMPARE(status.data().toString(), QStringLiteral("Returned mail(gone@example.com)"));
    QCOMPARE(TestDataFolder::readFile(window->Session().RemovedFile()),
             QByteArray("gone@example.com\r\n"));
}

VV_WEBENGINE_TEST_MAIN(TestMailboxToolbar)
#include "tst_mailboxtoolbar.moc"
