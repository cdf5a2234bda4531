// The mailbox's folder tree offscreen: mailbox.ini read and written back
// (only after a change), new and deleted folders with their refusals, a
// node click listing a folder, and messages dropped on a folder moving in
// the store.
#include "LogLines.h"
#include "MailFolderTree.h"
#include "MailStore.h"
#include "ReceivedMailValues.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"

#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Custom MIME format handed to MailFolderTree; a drag enter carrying only text is refused, and one
// carrying this format is accepted (see dragFromTheListReachesTheDrop).
const QString DragType = QStringLiteral("application/x-test-mail-rows");

QByteArray message(const QString &subject)
{
    return "From: Anna <anna@example.test>\r\nTo: bob@example.test\r\nSubject: " + subject.toUtf8()
           + "\r\n\r\nHello\r\n";
}

// A window's tree over a fake message list.
struct Window
{
    // Wires MailFolderTree to six lambdas that stand in for the message list: current folder, load
    // a folder, selected ids, remove rows, row count and clear the view, in that order. Each one
    // records its calls for the tests to check. The root is added here, before any populate, so
    // even a window whose store never opened has a root.
    explicit Window(const QString &mailBoxPath)
        : path(mailBoxPath)
    {
        folders = std::make_unique<MailFolderTree>(
            &tree, DragType,
            MailFolderTree::MailList{[this] { return currentFolder; },
                                     [this](const QString &folder) {
                                         // Each load is recorded and also becomes the current
                                         // folder, so clicking the same node twice loads it only
                                         // once.
                                         loaded << folder;
                                         currentFolder = folder;
                                     },
                                     [this] { return selected; },
                                     [this](const QStringList &ids) {
                                         // Removed ids collect across drops; removeAll drops every
                                         // row equal to each id.
                                         removed << ids;
                                         for (const QString &id : ids)
                                             rows.removeAll(id);
                                     },
                                     [this] { return int(rows.size()); },
                                     [this] {
                                         // Counts requests to blank the view;
                                         // dropMovesSelectedMessages expects one only when the
                                         // last row goes.
                                         ++viewCleared;
                                     }});
        folders->AddRoot(QStringLiteral("Sales"));
    }

    void populate(const QSharedPointer<MailStore> &store)
    {
        // Reads mailbox.ini under path into the tree and uses store to check the folders.
        folders->PopulateMailFolder(store, path);
    }

    QTreeWidgetItem *node(const QString &text) const
    {
        const QList<QTreeWidgetItem *> found =
            tree.findItems(text, Qt::MatchFixedString | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QString path;
    // Declared before folders, so the tree is destroyed after the MailFolderTree that holds a
    // pointer to it.
    QTreeWidget tree;
    std::unique_ptr<MailFolderTree> folders;
    // Starts as "Inbox", the folder that populate selects.
    QString currentFolder = QStringLiteral("Inbox");
    QStringList loaded;
    QStringList rows;
    QStringList selected;
    QStringList removed;
    int viewCleared = 0;
};

} // namespace

class TestMailFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsTheFolderList_data();
    void readsTheFolderList();
    void newAndDeletedFoldersComeBack();
    void refusesNames_data();
    void refusesNames();
    void writesOnlyAfterAChange();
    void rootCannotBeDeleted();
    void deletingEveryFolderBringsBackInbox();
    void nodeClickListsOtherFolders();
    void dropMovesSelectedMessages();
    void dropOnRootOrNowhere();
    void dragFromTheListReachesTheDrop();

private:
    // Every test uses the Sales mailbox under the per-test data folder, and ini() is the folder
    // list file inside it.
    QString mailBox() const { return m_folder->path(QStringLiteral("MailBox/Sales")); }
    QString ini() const { return mailBox() + QStringLiteral("/mailbox.ini"); }
    QSharedPointer<MailStore> openStore();

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestMailFolders::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestMailFolders::cleanup()
{
    // The dialogs are destroyed before the data folder, the reverse of the order init() creates
    // them.
    m_dialogs.reset();
    m_folder.reset();
}

QSharedPointer<MailStore> TestMailFolders::openStore()
{
    auto store = QSharedPointer<MailStore>::create();
    // A null pointer is returned when Open fails; callers either check it or pass it on to
    // populate.
    if (store->Open(mailBox(), &ReceivedMailValues::SummarizeMessage) != MailStore::Ok)
        return {};
    return store;
}

void TestMailFolders::readsTheFolderList_data()
{
    // An empty optional means no mailbox.ini is written at all, which is not the same as an empty
    // file.
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QStringList>("folders");
    const QStringList inbox{QStringLiteral("Inbox")};
    // A missing file, an empty one and one holding only CRLF all give just Inbox.
    QTest::newRow("missing") << std::optional<QByteArray>() << inbox;
    QTest::newRow("empty") << std::optional<QByteArray>("") << inbox;
    QTest::newRow("only a line end") << std::optional<QByteArray>("\r\n") << inbox;
    // Names keep file order and their spaces, so " Old " stays padded; a repeat that differs only
    // in case is dropped and the first spelling kept, so "Inbox;Sent;sent" gives Inbox and Sent.
    QTest::newRow("in file order, blanks kept")
        << std::optional<QByteArray>("Sent;Inbox; Old \r\n")
        << QStringList{QStringLiteral("Sent"), QStringLiteral("Inbox"), QStringLiteral(" Old ")};
    QTest::newRow("a name twice is listed once")
        << std::optional<QByteArray>("Inbox;Sent;sent\r\n")
        << QStringList{QStringLiteral("Inbox"), QStringLiteral("Sent")};
}

void TestMailFolders::readsTheFolderList()
{
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QStringList, folders);
    const QSharedPointer<MailStore> store = openStore();
    QVERIFY(store);
    if (file)
        m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), *file);
    Window window(mailBox());
    window.populate(store);
    QCOMPARE(window.folders->FolderNames(), folders);
    for (const QString &name : folders)
        QCOMPARE(store->CheckFolder(name), MailStore::Ok);
    QCOMPARE(window.tree.currentItem(), window.node(QStringLiteral("Inbox")));
    // Populate makes Inbox current without calling the load callback.
    QVERIFY(window.loaded.isEmpty()); // selecting Inbox is no click
}

void TestMailFolders::newAndDeletedFoldersComeBack()
{
    // One store is shared by both windows, so folders made by the first are still in it when the
    // second window reads the file.
    const QSharedPointer<MailStore> store = openStore();
    {
        Window window(mailBox());
        window.populate(store);
        // Spaces around a new name are trimmed, so "  Archive 2026 " is saved as "Archive 2026",
        // unlike names read from the file, which keep theirs.
        m_dialogs->setNextInput(QStringLiteral("  Archive 2026 "));
        window.folders->mnuMailFolder_Click(1);
        QCOMPARE(m_dialogs->inputs().last().title, QStringLiteral("Create New Mail Folder"));
        QCOMPARE(m_dialogs->inputs().last().prompt,
                 QStringLiteral("Please enter the name of the new mail folder:"));
        m_dialogs->setNextInput(QStringLiteral("Customers"));
        window.folders->mnuMailFolder_Click(1);
        // A null answer (the dialog cancelled or left empty) adds no folder.
        m_dialogs->setNextInput(QString()); // an empty answer adds nothing
        window.folders->mnuMailFolder_Click(1);
        // The first window is saved and destroyed at the closing brace, before the file is read.
        window.folders->SaveMailFolder();
    }
    // Inbox comes first, then new folders in the order they were made.
    QCOMPARE(TestDataFolder::readFile(ini()), QByteArray("Inbox;Archive 2026;Customers\r\n"));

    Window window(mailBox());
    window.populate(store);
    QCOMPARE(window.folders->FolderNames(),
             (QStringList{QStringLiteral("Inbox"), QStringLiteral("Archive 2026"),
                          QStringLiteral("Customers")}));
    QCOMPARE(store->CheckFolder(QStringLiteral("Archive 2026")), MailStore::Ok);
    QVERIFY(store->AddMessage(QStringLiteral("Customers"), message(QStringLiteral("kept")),
                              QStringLiteral("id1"))
            == MailStore::Ok);

    window.tree.setCurrentItem(window.node(QStringLiteral("Customers")));
    const QStringList loaded = window.loaded;
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // The Delete key on the tree asks the same confirmation as menu entry 2.
    QTest::keyClick(&window.tree, Qt::Key_Delete);
    // Deleting the current node does not make the tree list another folder.
    QCOMPARE(window.loaded, loaded); // the list is not reloaded
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Delete Mail Folder"));
    QCOMPARE(m_dialogs->messages().last().text,
             QStringLiteral("Are you sure you want to delete mail folder 'Customers'?"));
    QVERIFY(!window.node(QStringLiteral("Customers")));
    window.folders->SaveMailFolder();
    // Deleting removes the name only from the tree and the file; the store still has the folder
    // and its message.
    QCOMPARE(TestDataFolder::readFile(ini()), QByteArray("Inbox;Archive 2026\r\n"));
    // The store keeps the folder and its message.
    QCOMPARE(store->FindMessage(QStringLiteral("Customers"), QStringLiteral("id1")), MailStore::Ok);

    // No keeps the folder.
    window.tree.setCurrentItem(window.node(QStringLiteral("Archive 2026")));
    m_dialogs->setNextAnswer(QMessageBox::No);
    // With No as the answer, menu entry 2 leaves the node in place.
    window.folders->mnuMailFolder_Click(2);
    QVERIFY(window.node(QStringLiteral("Archive 2026")));
}

void TestMailFolders::refusesNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("icon");
    // A ";" or a line break in a name gives a warning titled after the dialog. A name that matches
    // an existing one without case after trimming, such as " inbox", is refused with a critical
    // error, and so is "RootMailbox".
    QTest::newRow("semicolon") << QStringLiteral("A;B") << QStringLiteral("warning");
    QTest::newRow("line break") << QStringLiteral("A\nB") << QStringLiteral("warning");
    QTest::newRow("carriage return") << QStringLiteral("A\rB") << QStringLiteral("warning");
    QTest::newRow("taken, other case") << QStringLiteral(" inbox") << QStringLiteral("critical");
    QTest::newRow("the root's key") << QStringLiteral("RootMailbox") << QStringLiteral("critical");
}

void TestMailFolders::refusesNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, icon);
    // The file holds only Inbox, so any accepted name would show up as a second entry.
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox\r\n");
    Window window(mailBox());
    window.populate(openStore());
    m_dialogs->setNextInput(typed);
    window.folders->mnuMailFolder_Click(1);
    QCOMPARE(window.folders->FolderNames(), QStringList{QStringLiteral("Inbox")});
    // A refused name leaves Changed() false, so a later save would not write.
    QVERIFY(!window.folders->Changed());
    // value(0) takes the first message shown, or a default request when none was shown, which then
    // fails the comparisons below.
    const UserDialogs::MessageRequest shown = m_dialogs->messages().value(0);
    if (icon == QLatin1String("critical")) {
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.title, QStringLiteral("Vevivade"));
        // The critical message is also logged as an error line: "MailFolder_Click" followed by the
        // message text.
        QCOMPARE(logLines(modUtility::LogFile::Error).last(),
                 QStringLiteral("MailFolder_Click") + shown.text);
    } else {
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.title, QStringLiteral("Create New Mail Folder"));
        QVERIFY(shown.text.contains(QLatin1String("\";\" or a line break")));
    }
}

void TestMailFolders::writesOnlyAfterAChange()
{
    const QByteArray names = "Inbox;Sent\r\n";
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), names);
    const QSharedPointer<MailStore> store = openStore();

    // A window whose store did not open lists no folders and keeps the file,
    // even when a folder was added to its tree.
    {
        // This window is never populated, so it lists no folders; even with "Lost" added, its save
        // leaves the file unchanged.
        Window failed(mailBox());
        m_dialogs->setNextInput(QStringLiteral("Lost"));
        failed.folders->mnuMailFolder_Click(1);
        failed.folders->SaveMailFolder();
    }
    QCOMPARE(TestDataFolder::readFile(ini()), names);

    // Two windows of the account: the one that changed the folders writes
    // them, the other one (a scheduled check) leaves them.
    Window shown(mailBox());
    shown.populate(store);
    Window scheduled(mailBox());
    scheduled.populate(store);
    m_dialogs->setNextInput(QStringLiteral("Leads"));
    shown.folders->mnuMailFolder_Click(1);
    shown.folders->SaveMailFolder();
    scheduled.folders->SaveMailFolder();
    QCOMPARE(TestDataFolder::readFile(ini()), QByteArray("Inbox;Sent;Leads\r\n"));
}

void TestMailFolders::rootCannotBeDeleted()
{
    Window window(mailBox());
    window.populate(openStore());
    QTreeWidgetItem *root = window.node(QStringLiteral("Mailbox - Sales"));
    window.tree.setCurrentItem(root);
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // Deleting the root with the answer Yes queued shows two messages, the last one critical and
    // logged; the root, the folder list and Changed() stay the same.
    window.folders->mnuMailFolder_Click(2);
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().last().icon, QMessageBox::Critical);
    QCOMPARE(logLines(modUtility::LogFile::Error).last(),
             QStringLiteral("MailFolder_Click") + m_dialogs->messages().last().text);
    QCOMPARE(window.node(QStringLiteral("Mailbox - Sales")), root);
    QCOMPARE(window.folders->FolderNames(), QStringList{QStringLiteral("Inbox")});
    QVERIFY(!window.folders->Changed());
}

void TestMailFolders::deletingEveryFolderBringsBackInbox()
{
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox;Sent\r\n");
    const QSharedPointer<MailStore> store = openStore();
    {
        Window window(mailBox());
        window.populate(store);
        // Both folders are deleted in turn with Yes answered, which leaves the tree holding only
        // its root.
        for (const QString &name : {QStringLiteral("Inbox"), QStringLiteral("Sent")}) {
            window.tree.setCurrentItem(window.node(name));
            m_dialogs->setNextAnswer(QMessageBox::Yes);
            window.folders->mnuMailFolder_Click(2);
        }
        window.folders->SaveMailFolder();
    }
    // An empty list is saved as a bare CRLF, and reading that back gives Inbox again.
    QCOMPARE(TestDataFolder::readFile(ini()), QByteArray("\r\n"));
    Window window(mailBox());
    window.populate(store);
    QCOMPARE(window.folders->FolderNames(), QStringList{QStringLiteral("Inbox")});
}

void TestMailFolders::nodeClickListsOtherFolders()
{
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox;Sent\r\n");
    Window window(mailBox());
    window.populate(openStore());
    // The current folder is set in capitals, so clicking the Inbox node loads nothing: the
    // comparison with the current folder ignores case.
    window.currentFolder = QStringLiteral("INBOX");
    window.folders->trwMailFolder_NodeClick(window.node(QStringLiteral("Inbox")));
    QVERIFY(window.loaded.isEmpty());
    window.folders->trwMailFolder_NodeClick(window.node(QStringLiteral("Sent")));
    // Clicking the root loads a folder named after the root's text, "Mailbox - Sales".
    window.folders->trwMailFolder_NodeClick(window.node(QStringLiteral("Mailbox - Sales")));
    QCOMPARE(window.loaded,
             (QStringList{QStringLiteral("Sent"), QStringLiteral("Mailbox - Sales")}));
    // Moving through the tree by keyboard lists the folder too.
    window.tree.setCurrentItem(window.node(QStringLiteral("Sent")));
    QCOMPARE(window.loaded.size(), 3);
    QCOMPARE(window.loaded.last(), QStringLiteral("Sent"));
}

void TestMailFolders::dropMovesSelectedMessages()
{
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox;Sent\r\n");
    const QSharedPointer<MailStore> store = openStore();
    Window window(mailBox());
    window.populate(store);
    for (const char *id : {"a", "b", "c"})
        QCOMPARE(store->AddMessage(QStringLiteral("Inbox"), message(QString::fromLatin1(id)),
                                   QString::fromLatin1(id)),
                 MailStore::Ok);
    window.rows = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                   QStringLiteral("gone")};
    // "gone" is not in the store: its move fails and its row stays.
    window.selected = {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("gone")};
    window.folders->DropOn(window.node(QStringLiteral("Sent")));
    QCOMPARE(window.removed, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(window.rows, (QStringList{QStringLiteral("b"), QStringLiteral("gone")}));
    QCOMPARE(store->FindMessage(QStringLiteral("Sent"), QStringLiteral("a")), MailStore::Ok);
    QCOMPARE(store->FindMessage(QStringLiteral("Sent"), QStringLiteral("c")), MailStore::Ok);
    QCOMPARE(store->FindMessage(QStringLiteral("Inbox"), QStringLiteral("b")), MailStore::Ok);
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("trwMailFolder_DragDrop_Error: the message gone")));
    // Rows remain after the drop, so the view is not blanked.
    QCOMPARE(window.viewCleared, 0);

    // Emptying the list blanks the view.
    window.selected = {QStringLiteral("b")};
    window.rows = {QStringLiteral("b")};
    window.folders->DropOn(window.node(QStringLiteral("Sent")));
    QCOMPARE(window.viewCleared, 1);
    QCOMPARE(store->MessageCount(QStringLiteral("Inbox")), 0);
}

void TestMailFolders::dropOnRootOrNowhere()
{
    const QSharedPointer<MailStore> store = openStore();
    Window window(mailBox());
    window.populate(store);
    for (const char *id : {"a", "b"})
        QCOMPARE(store->AddMessage(QStringLiteral("Inbox"), message(QString::fromLatin1(id)),
                                   QString::fromLatin1(id)),
                 MailStore::Ok);
    window.rows = {QStringLiteral("a"), QStringLiteral("b")};
    window.selected = {QStringLiteral("a")};

    // Dropping on no node or on the folder already shown (Inbox) moves nothing.
    window.folders->DropOn(nullptr);
    window.folders->DropOn(window.node(QStringLiteral("Inbox"))); // the folder shown
    QVERIFY(window.removed.isEmpty());

    // The root is a folder named after its text.
    window.folders->DropOn(window.node(QStringLiteral("Mailbox - Sales")));
    QCOMPARE(window.removed, QStringList{QStringLiteral("a")});
    QCOMPARE(store->FindMessage(QStringLiteral("Mailbox - Sales"), QStringLiteral("a")),
             MailStore::Ok);
    window.folders->trwMailFolder_NodeClick(window.node(QStringLiteral("Mailbox - Sales")));
    QCOMPARE(window.loaded.last(), QStringLiteral("Mailbox - Sales"));
}

void TestMailFolders::dragFromTheListReachesTheDrop()
{
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox;Sent\r\n");
    const QSharedPointer<MailStore> store = openStore();
    Window window(mailBox());
    window.populate(store);
    QCOMPARE(store->AddMessage(QStringLiteral("Inbox"), message(QStringLiteral("a")),
                               QStringLiteral("a")),
             MailStore::Ok);
    // The tree is shown and exposed so that visualItemRect gives a real position for the drag
    // events to hit.
    window.tree.resize(300, 200);
    window.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window.tree));
    window.rows = {QStringLiteral("a")};
    window.selected = {QStringLiteral("a")};
    const QPoint at = window.tree.visualItemRect(window.node(QStringLiteral("Sent"))).center();

    // Data with only text, not DragType, is refused on enter.
    QMimeData other;
    other.setText(QStringLiteral("a"));
    QDragEnterEvent refused(at, Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.tree.viewport(), &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData rows;
    rows.setData(DragType, QByteArray());
    QDragEnterEvent enter(at, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.tree.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    // The drop at the Sent node's centre moves the selected message there, and afterwards the node
    // has no background data.
    QDropEvent drop(at, Qt::MoveAction, &rows, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.tree.viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(store->FindMessage(QStringLiteral("Sent"), QStringLiteral("a")), MailStore::Ok);
    QCOMPARE(window.node(QStringLiteral("Sent"))->data(0, Qt::BackgroundRole), QVariant());
}

QTEST_MAIN(TestMailFolders)
#include "tst_mailfolders.moc"
