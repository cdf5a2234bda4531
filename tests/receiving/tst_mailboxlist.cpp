// The receive window's message list offscreen: loadMails from a stored
// folder, the rows a session adds, sorting by column, the tick commands,
// the list's mouse and keys, the refused close while a session runs, and
// the panes at a few window sizes.
#include "FakeReceiveClient.h"
#include "LogLines.h"
#include "MailListModel.h"
#include "MailListView.h"
#include "MailStore.h"
#include "MailboxLayout.h"
#include "MessageViewPane.h"
#include "ReceiveWindowFixture.h"
#include "ReceivedMailValues.h"
#include "ReceivedTextFiles.h"
#include "SavePreferences.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "WebEngineTest.h"
#include "clsCatalog.h"
#include "frmMeaageProperty.h"
#include "frmReceiveMail.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A raw message with the given From, Subject and Date, two To addresses, and an X-Mail-Status
// header only when a status is given, followed by the body "Hello".
QByteArray message(const QByteArray &from, const QByteArray &subject, const QByteArray &date,
                   const QByteArray &status = {})
{
    QByteArray raw = "From: " + from + "\r\nTo: bob@example.test, eve@example.test\r\nSubject: "
                     + subject + "\r\nDate: " + date + "\r\n";
    if (!status.isEmpty())
        raw += "X-Mail-Status: " + status + "\r\n";
    return raw + "\r\nHello\r\n";
}

// The ids in the model's display order, top row first.
QStringList shownIds(const MailListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.IdAt(row);
    return ids;
}

} // namespace

class TestMailboxList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsAFolderFromTheIndex();
    void emptyAndMissingFolders();
    void columnClicksFlipTheOrder();
    void sessionRowsAndTheirReload();
    void aHeaderRowIsNotAddedTwice();
    void mouseAndKeys();
    void theCloseBoxWaitsForTheSession();
    void panesFollowTheWindow_data();
    void panesFollowTheWindow();
    void barsShowTheWorkspaceColourWhilePressed();
    void messageViewShowsTheClickedRow();
    void messageViewProperty();

private:
    // The account's store, filled before the window opens.
    QSharedPointer<MailStore> store();
    // A loaded window showing the mailbox; no session unless receive.
    frmReceiveMail *openWindow(bool receive = false, qint16 action = 0);
    void clickHeader(frmReceiveMail *window, int column);
    // Two messages in Inbox and a window showing them: m2 above m1.
    frmReceiveMail *openTwoMessages();

    std::unique_ptr<ReceiveWindowFixture> f;
    ScriptedDialogs *m_dialogs = nullptr;
    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_account;
    FakeReceiveClient *m_client = nullptr;
    QSharedPointer<MailStore> m_store;
};

void TestMailboxList::init()
{
    f = std::make_unique<ReceiveWindowFixture>();
    m_dialogs = &f->dialogs;
    m_catalog = f->catalog;
    // Every test needs the fixture's catalog, so a failed database creation stops the test here.
    QVERIFY(m_catalog);
    m_account = f->account;
    // ConfirmRetrieve is 1, so Form_Load asks whether to receive. openWindow scripts the answer to
    // that question.
    savePreferences([](clsPreference &p) { p.setConfirmRetrieve(1); });
}

void TestMailboxList::cleanup()
{
    // The window is unloaded before the store and catalog it was given are released.
    frmReceiveMail::UnloadMailBox();
    m_store.reset();
    m_catalog.reset();
    f.reset();
}

QSharedPointer<MailStore> TestMailboxList::store()
{
    // Made once per test and reused afterwards. It is built over the account's mailbox folder,
    // with SummarizeMessage as the store's summary function.
    if (!m_store)
        m_store = MailStore::ForFolder(ReceivedTextFiles::MailBoxPath(m_account->Name),
                                       &ReceivedMailValues::SummarizeMessage);
    return m_store;
}

frmReceiveMail *TestMailboxList::openWindow(bool receive, qint16 action)
{
    // Each window gets a new scripted client, and m_client points to it so the test can add
    // messages and watch commands.
    m_client = new FakeReceiveClient;
    auto *window = new frmReceiveMail(m_client);
    window->setAccount(m_account);
    window->setCatalog(m_catalog);
    window->setAction(action);
    window->Session().setDoneDelay(0);
    // The first dialog, the receive question at Form_Load, is answered Yes only when receive is
    // true. Windows opened without receive therefore start no session.
    m_dialogs->setNextAnswer(receive ? QMessageBox::Yes : QMessageBox::No);
    return window;
}

void TestMailboxList::clickHeader(frmReceiveMail *window, int column)
{
    QHeaderView *header = window->lvwMailList->horizontalHeader();
    // The middle of the column's header section in viewport coordinates, where a user clicks to
    // sort.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

void TestMailboxList::loadsAFolderFromTheIndex()
{
    const QString inbox = QStringLiteral("Inbox");
    QVERIFY(store()->CreateFolder(inbox) == MailStore::Ok);
    store()->AddMessage(inbox,
                        message("=?utf-8?B?SsO8cmdlbg==?= <j@example.test>",
                                "=?iso-8859-1?Q?Gr=FC=DFe?=", "Tue, 3 Mar 2026 10:00:00 +0000"),
                        QStringLiteral("m1"));
    store()->AddMessage(inbox, message("Rita <r@example.test>", "read", "", "Read"),
                        QStringLiteral("m2"));
    store()->AddMessage(inbox, message("Dora <d@example.test>", "deleted", "", "Delete"),
                        QStringLiteral("m3"));
    store()->AddMessage(inbox, message("Sam <s@example.test>", "seen", "", "Seen"),
                        QStringLiteral("m4"));
    // The explicit length of 18 keeps the leading zero byte in the data. This data is not a mail,
    // but it still gets a row, m5, at the top.
    store()->AddMessage(inbox, QByteArray("\x00\xff\xfe not a message", 18), QStringLiteral("m5"));

    frmReceiveMail *window = openWindow();
    QSignalSpy clicked(window, &frmReceiveMail::MailClicked);
    QVERIFY(window->Form_Load());
    MailListModel &list = *window->MailList();
    QCOMPARE(window->lvwMailList->model(), &list);
    QCOMPARE(window->CurrentFolder(), inbox);
    QCOMPARE(shownIds(list), (QStringList{"m5", "m4", "m3", "m2", "m1"}));
    // "Read" stays Read and "Delete" stays Delete. "Seen" shows as Unread, as does no status. m5
    // is Read only because it is shown at load.
    QStringList statuses;
    for (int row = 0; row < list.rowCount(); ++row)
        statuses << list.StatusAt(row);
    // The first row is shown at load, which marks it read.
    QCOMPARE(statuses, (QStringList{"Read", "Unread", "Delete", "Read", "Unread"}));
    // Stored rows show the sender's decoded name alone and no outcome.
    QCOMPARE(list.index(4, MailListModel::From).data().toString(), QStringLiteral("Jürgen"));
    // The encoded subject is shown decoded, and the two To addresses are joined with ';'.
    QCOMPARE(list.index(4, MailListModel::Subject).data().toString(), QStringLiteral("Grüße"));
    QCOMPARE(list.index(4, MailListModel::To).data().toString(),
             QStringLiteral("bob@example.test;eve@example.test"));
    QVERIFY(!list.index(4, MailListModel::Date).data().toString().isEmpty());
    QCOMPARE(list.index(4, MailListModel::Status).data().toString(), QString());
    // The count in panel 1 covers every row, the unreadable m5 included.
    QCOMPARE(window->StatusBar1Panel1->text(), QStringLiteral("Total 5 email(s)."));
    // The first row is shown as a click on it would.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toString(), QStringLiteral("m5"));
    QCOMPARE(window->SelectedIds(), QStringList{"m5"});

    // A tick by the user enables the commands on ticked rows.
    QStringList keys = {"Delete", "Reply", "ReplyAll", "AddEmailAddress", "Refresh"};
    // Each button gets its key as data and starts disabled, so each one's state afterwards shows
    // what the tick enabled.
    QList<QAction *> buttons;
    for (const QString &key : keys) {
        buttons << window->tlbReceivedMail->addAction(key);
        buttons.last()->setData(key);
        buttons.last()->setEnabled(false);
    }
    // Ticking row 2 (m3) through the model enables the four commands that act on ticked rows;
    // Refresh stays disabled.
    list.setData(list.index(2, 0), Qt::Checked, Qt::CheckStateRole);
    QList<bool> enabled;
    for (const QAction *button : std::as_const(buttons))
        enabled << button->isEnabled();
    QCOMPARE(enabled, (QList<bool>{true, true, true, true, false}));
    QCOMPARE(window->CheckedIds(), QStringList{"m3"});
    // Removes the tick, so the menu commands below start from no ticked row.
    window->mnuDeSelectAll->trigger();

    // The tick commands of the pop-up menu.
    window->mnuSelectUnReadMsg->trigger();
    // Select Un-Read ticks exactly the Unread rows, m4 and m1. After Select Opened, only m3,
    // marked Delete, is left unticked.
    QCOMPARE(window->CheckedIds(), (QStringList{"m4", "m1"}));
    window->mnuSelectOpenMail->trigger();
    QCOMPARE(window->CheckedIds(), (QStringList{"m5", "m4", "m2", "m1"}));
    window->mnuDeSelectAll->trigger();
    QVERIFY(window->CheckedIds().isEmpty());
    // Select All ticks all five rows, m3 included.
    window->mnuSelectAllMsg->trigger();
    QCOMPARE(window->CheckedIds().size(), 5);
    // The pop-up menu's captions in order; the two separators have empty text.
    const QStringList captions = {"Select All Opened Messages",
                                  "Select Un-Read Messages",
                                  "Select All Messages",
                                  "",
                                  "De-Select All",
                                  "",
                                  "Property"};
    QStringList shown;
    for (const QAction *action : window->mnuPopup->actions())
        shown << action->text();
    QCOMPARE(shown, captions);
}

void TestMailboxList::emptyAndMissingFolders()
{
    QVERIFY(store()->CreateFolder(QStringLiteral("Inbox")) == MailStore::Ok);
    QVERIFY(store()->CreateFolder(QStringLiteral("Empty")) == MailStore::Ok);
    store()->AddMessage(QStringLiteral("Inbox"), message("A <a@example.test>", "s", ""),
                        QStringLiteral("m1"));
    frmReceiveMail *window = openWindow();
    QVERIFY(window->Form_Load());
    QSignalSpy clicked(window, &frmReceiveMail::MailClicked);

    // An empty folder loads as no rows and a count of 0. No row is shown, so MailClicked is not
    // emitted.
    window->loadMails(QStringLiteral("Empty"));
    QCOMPARE(window->MailList()->rowCount(), 0);
    QCOMPARE(window->CurrentFolder(), QStringLiteral("Empty"));
    QCOMPARE(window->StatusBar1Panel1->text(), QStringLiteral("Total 0 email(s)."));
    QVERIFY(clicked.isEmpty());

    // A folder the store cannot read stops the load: the list stays.
    window->loadMails(QStringLiteral("Inbox"));
    // "Gone" was never created. CurrentFolder stays "Inbox", and the error line with its debug
    // point goes to the error log.
    window->loadMails(QStringLiteral("Gone"));
    QCOMPARE(shownIds(*window->MailList()), QStringList{"m1"});
    QCOMPARE(window->CurrentFolder(), QStringLiteral("Inbox"));
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .contains(QStringLiteral(
                    "loadMails_Error: the folder Gone cannot be read from the mail store. "
                    "debug point 1")));
}

void TestMailboxList::columnClicksFlipTheOrder()
{
    QVERIFY(store()->CreateFolder(QStringLiteral("Inbox")) == MailStore::Ok);
    // The dates are out of order: m0 is the 2nd, m1 the 4th, m2 the 3rd.
    const QList<QByteArray> dates = {"Mon, 2 Mar 2026 10:00:00 +0000",
                                     "Wed, 4 Mar 2026 10:00:00 +0000",
                                     "Tue, 3 Mar 2026 10:00:00 +0000"};
    for (int i = 0; i < dates.size(); ++i)
        store()->AddMessage(QStringLiteral("Inbox"),
                            message("A <a@example.test>", "s" + QByteArray::number(i), dates.at(i)),
                            QStringLiteral("m%1").arg(i));
    frmReceiveMail *window = openWindow();
    QVERIFY(window->Form_Load());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MailListModel &list = *window->MailList();
    QCOMPARE(shownIds(list), (QStringList{"m2", "m1", "m0"})); // by Status: all equal

    // Sorted by Status ascending at load: the first click on Date descends.
    clickHeader(window, MailListModel::Date);
    // Descending by date: m1 (4th), m2 (3rd), m0 (2nd). The second click on the same column turns
    // it to ascending.
    QCOMPARE(shownIds(list), (QStringList{"m1", "m2", "m0"}));
    QCOMPARE(window->lvwMailList->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(window, MailListModel::Date);
    QCOMPARE(shownIds(list), (QStringList{"m0", "m2", "m1"}));
    // Another column flips the order too.
    clickHeader(window, MailListModel::Subject);
    // Subjects s0 to s2 in descending order give m2, m1, m0, and the sort indicator moves to
    // Subject.
    QCOMPARE(shownIds(list), (QStringList{"m2", "m1", "m0"}));
    QCOMPARE(window->lvwMailList->horizontalHeader()->sortIndicatorSection(),
             int(MailListModel::Subject));
}

void TestMailboxList::sessionRowsAndTheirReload()
{
    QVERIFY(store()->CreateFolder(QStringLiteral("Archive")) == MailStore::Ok);
    // The receive question is answered Yes, so Form_Load starts a session that retrieves id1 from
    // the scripted client.
    frmReceiveMail *window = openWindow(true);
    m_client->addMessage(QStringLiteral("id1"),
                         message("Anna <anna@example.test>", "hello", "Tue, 3 Mar 2026 10:00:00"));
    QVERIFY(window->Form_Load());
    // Archive is shown while the session runs. The received row still appears in the list, but the
    // message is stored in "Inbox", not in "Archive".
    window->loadMails(QStringLiteral("Archive")); // another folder shown meanwhile
    QVERIFY(
        QTest::qWaitFor([&] { return !window->Busy() && m_client->commands.size() > 0; }, 10000));
    MailListModel &list = *window->MailList();
    QCOMPARE(shownIds(list), QStringList{"id1"});
    // A row added by the session shows its From text as "Anna()"; the row loaded from the store
    // shows differently below.
    QCOMPARE(list.index(0, MailListModel::From).data().toString(), QStringLiteral("Anna()"));
    QCOMPARE(store()->FindMessage(QStringLiteral("Inbox"), QStringLiteral("id1")),
             qint32(MailStore::Ok));
    QCOMPARE(store()->MessageCount(QStringLiteral("Archive")), 0);

    // The row was shown while another folder was loaded: still unread.
    QCOMPARE(list.StatusAt(0), QStringLiteral("Unread"));
    // Reloading "Inbox" reads the stored row: the name alone, no outcome in the Status column, and
    // Read, because the load shows the first row.
    window->loadMails(QStringLiteral("Inbox"));
    QCOMPARE(list.index(0, MailListModel::From).data().toString(), QStringLiteral("Anna"));
    QCOMPARE(list.index(0, MailListModel::Status).data().toString(), QString());
    QCOMPARE(list.StatusAt(0), QStringLiteral("Read"));
}

void TestMailboxList::aHeaderRowIsNotAddedTwice()
{
    // Action 3 retrieves headers only: the row is listed and nothing is stored.
    frmReceiveMail *window = openWindow(true, 3); // headers only
    m_client->addMessage(QStringLiteral("id1"),
                         message("Anna <anna@example.test>", "hello", "Tue, 3 Mar 2026 10:00:00"));
    QVERIFY(window->Form_Load());
    QVERIFY(
        QTest::qWaitFor([&] { return !window->Busy() && m_client->commands.size() > 0; }, 10000));
    QCOMPARE(window->MailList()->rowCount(), 1);
    QCOMPARE(store()->MessageCount(QStringLiteral("Inbox")), 0);

    // A second session, with action 0, stores the message. Its row is refused once because the key
    // is already listed, and the refusal is logged, so the list still has one row.
    window->Session().setAction(0);
    window->Session().StartTask();
    QVERIFY(QTest::qWaitFor([&] { return !window->Busy(); }, 10000));
    QCOMPARE(window->MailList()->rowCount(), 1);
    QCOMPARE(store()->MessageCount(QStringLiteral("Inbox")), 1);
    const QStringList refused =
        logLines(modUtility::LogFile::Error)
            .filter(QStringLiteral("OnGetMsgHeader_AddEmail_Error: the key is listed already. "
                                   "MsgID=id1"));
    QCOMPARE(refused.size(), 1);
}

void TestMailboxList::mouseAndKeys()
{
    QVERIFY(store()->CreateFolder(QStringLiteral("Inbox")) == MailStore::Ok);
    for (int i = 0; i < 3; ++i)
        store()->AddMessage(QStringLiteral("Inbox"), message("A <a@example.test>", "s", ""),
                            QStringLiteral("m%1").arg(i));
    frmReceiveMail *window = openWindow();
    QVERIFY(window->Form_Load());
    // A child folder under the tree's root item, made current later so that a press on the list
    // takes it as the current folder.
    auto *node = new QTreeWidgetItem(window->trwMailFolder->topLevelItem(0), {"Archive"});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy clicked(window, &frmReceiveMail::MailClicked);
    MailListView *view = window->lvwMailList;
    // The middle of row 1's cell in column 2, the target of each click below.
    const QPoint second = view->visualRect(window->MailList()->index(1, 2)).center();

    // A press takes the tree's selected folder; the mailbox's root is none.
    window->trwMailFolder->setCurrentItem(window->trwMailFolder->topLevelItem(0));
    // The root item is current, which counts as no folder, so the press keeps CurrentFolder at
    // "Inbox" and shows m1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(window->CurrentFolder(), QStringLiteral("Inbox"));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.last().first().toString(), QStringLiteral("m1"));
    window->trwMailFolder->setCurrentItem(node);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(window->CurrentFolder(), QStringLiteral("Archive"));

    // By key: a move shows the row; with Shift held it only selects.
    QTest::keyClick(view, Qt::Key_Down);
    // Down from row 1 moves to m0 and shows it.
    QCOMPARE(clicked.last().first().toString(), QStringLiteral("m0"));
    const auto before = clicked.size();
    // Shift is pressed by itself first so that the view sees the modifier held. Up then extends
    // the selection to m1 without emitting MailClicked.
    QTest::keyPress(view, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(view, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(clicked.size(), before);
    QCOMPARE(window->SelectedIds(), (QStringList{"m1", "m0"}));
    QTest::keyRelease(view, Qt::Key_Up, Qt::ShiftModifier);
    // Without Shift, Up from m1 reaches m2 and shows it.
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(clicked.last().first().toString(), QStringLiteral("m2"));

    // The right button opens the tick menu.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, second);
    // The pop-up is polled for up to 2 seconds, then closed so that it does not stay open after
    // the test.
    QVERIFY(QTest::qWaitFor([&] { return window->mnuPopup->isVisible(); }, 2000));
    window->mnuPopup->close();
}

void TestMailboxList::theCloseBoxWaitsForTheSession()
{
    frmReceiveMail *window = openWindow(true);
    m_client->addMessage(QStringLiteral("id1"), message("A <a@example.test>", "s", ""));
    QPointer<frmReceiveMail> watched = window;
    // The close box's event comes from the window system: spontaneous.
    auto closeBox = [&] {
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window, &event); // sendEvent clears the mark
        return event.isAccepted();
    };
    std::optional<bool> whileBusy;
    // The hook runs on each client command. At "quit" the session is still busy, and that is when
    // the close box is tried.
    m_client->onCommand = [&](const QString &command) {
        if (command == QStringLiteral("quit") && window->Busy())
            whileBusy = closeBox();
    };
    QVERIFY(window->Form_Load());
    QVERIFY(QTest::qWaitFor([&] { return whileBusy.has_value(); }, 10000));
    // The close is refused while busy, and no dialog is added beyond the receive question.
    QVERIFY(!*whileBusy);
    QCOMPARE(m_dialogs->messages().size(), 1); // the receive question only

    QVERIFY(QTest::qWaitFor([&] { return !window->Busy(); }, 10000));
    // Once the session is idle the close box is accepted. After close(), the QPointer must go null
    // within 2 seconds, showing that the window was destroyed.
    QVERIFY(closeBox());
    window->close();
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
}

void TestMailboxList::panesFollowTheWindow_data()
{
    QTest::addColumn<QSize>("size");
    // Too small a window leaves the bar where the panes' least sizes put it.
    QTest::addColumn<bool>("barInTheMiddle");
    QTest::newRow("1024x768") << QSize(1024, 768) << true;
    QTest::newRow("1600x1000") << QSize(1600, 1000) << true;
    QTest::newRow("small") << QSize(300, 200) << false;
}

void TestMailboxList::panesFollowTheWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, barInTheMiddle);
    frmReceiveMail *window = openWindow();
    QVERIFY(window->Form_Load());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    MailListView *view = window->lvwMailList;
    // The Status column's width is kept to check that resizing leaves it as it was.
    const int statusWidth = view->columnWidth(MailListModel::Status);
    window->resize(size);
    QTest::qWait(20);

    // Whole twips per pixel, 15 at 96 dpi. The layout's twips are divided by it, so they can be
    // compared with pixel widths.
    const int twipsPerPixel = 1440 / window->logicalDpiY();
    // Columns 0 to 3 follow ColumnWidths for the view's width in twips, with each width cut to
    // whole pixels by the division.
    const QList<int> widths = MailboxLayout::ColumnWidths(view->width() * twipsPerPixel);
    QCOMPARE(widths.size(), 4);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(view->columnWidth(column), widths.at(column) / twipsPerPixel);
    QCOMPARE(view->columnWidth(MailListModel::Status), statusWidth);
    QVERIFY(window->trwMailFolder->width() >= MailboxLayout::MinimumTreeWidth / twipsPerPixel);

    // The bar between list and view sits in the window's middle.
    const QWidget *bar = window->findChild<QWidget *>(QStringLiteral("picSpliter"));
    QVERIFY(bar);
    // The bar's top in window coordinates, in twips. It must be within two pixels of ResizedBarTop
    // for the frame height.
    const int top = bar->mapTo(window, QPoint()).y() * twipsPerPixel;
    const int wanted =
        MailboxLayout::ResizedBarTop(window->frameGeometry().height() * twipsPerPixel);
    if (barInTheMiddle)
        QVERIFY2(qAbs(top - wanted) <= 2 * twipsPerPixel,
                 qPrintable(QStringLiteral("bar at %1, wanted %2").arg(top).arg(wanted)));
    QVERIFY(view->height() > 0);
}

void TestMailboxList::barsShowTheWorkspaceColourWhilePressed()
{
    frmReceiveMail *window = openWindow();
    QVERIFY(window->Form_Load());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const char *name : {"picVerticalBar", "picSpliter"}) {
        auto *bar = window->findChild<QWidget *>(QLatin1String(name));
        QVERIFY(bar);
        // At rest each bar is filled with the Button role. A press of any mouse button switches it
        // to Dark until the release, or until the next layout.
        QVERIFY(bar->autoFillBackground());
        QCOMPARE(bar->backgroundRole(), QPalette::Button);
        const QPoint middle = bar->rect().center();
        // A drag: the workspace colour until the layout after the release.
        QTest::mousePress(bar, Qt::LeftButton, {}, middle);
        QCOMPARE(bar->backgroundRole(), QPalette::Dark);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, middle + QPoint(4, 4));
        QCOMPARE(bar->backgroundRole(), QPalette::Button);
        // Any button presses it; a resize's layout ends a press as well.
        QTest::mousePress(bar, Qt::RightButton, {}, middle);
        QCOMPARE(bar->backgroundRole(), QPalette::Dark);
        QTest::mouseRelease(bar, Qt::RightButton, {}, middle);
        QCOMPARE(bar->backgroundRole(), QPalette::Button);
        QTest::mousePress(bar, Qt::LeftButton, {}, middle);
        // A resize while the button is still held ends the press at its layout; QTRY polls until
        // the role is Button again.
        window->resize(window->size() + QSize(10, 10));
        QTRY_COMPARE(bar->backgroundRole(), QPalette::Button);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
    }
}

frmReceiveMail *TestMailboxList::openTwoMessages()
{
    const QString inbox = QStringLiteral("Inbox");
    // Returns null if any store step or the load fails, so each caller's QVERIFY(window) catches a
    // failed setup.
    if (store()->CreateFolder(inbox) != MailStore::Ok
        || store()->AddMessage(inbox, message("Ann <a@example.test>", "First", "", ""),
                               QStringLiteral("m1"))
               != MailStore::Ok
        || store()->AddMessage(inbox, message("Ben <b@example.test>", "Second & more", "", ""),
                               QStringLiteral("m2"))
               != MailStore::Ok)
        return nullptr;
    frmReceiveMail *window = openWindow();
    return window->Form_Load() ? window : nullptr;
}

void TestMailboxList::messageViewShowsTheClickedRow()
{
    frmReceiveMail *window = openTwoMessages();
    QVERIFY(window);
    MailListModel &list = *window->MailList();
    MessageViewPane *view = window->MessageView();
    // The window's webHTMLMsg is the pane's own browser, not a second one.
    QCOMPARE(window->webHTMLMsg, view->webHTMLMsg);
    QCOMPARE(window->webHTMLMsg->objectName(), QStringLiteral("webHTMLMsg"));

    // The first row is shown at load and marked read, in the store too.
    QCOMPARE(shownIds(list), (QStringList{"m2", "m1"}));
    QCOMPARE(view->lblFrom->text(), QStringLiteral("Ben"));
    QCOMPARE(view->lblSubject->text(), QStringLiteral("Second & more"));
    // The plain body is shown as HTML, with its line break as <br>. m2 is shown at load and marked
    // Read.
    QCOMPARE(view->Html(), QStringLiteral("Hello<br>"));
    QCOMPARE(list.StatusAt(0), QStringLiteral("Read"));
    QCOMPARE(list.StatusAt(1), QStringLiteral("Unread"));
    // After a reload m2 is still Read, so the mark reached the store and not only the model.
    window->loadMails(QStringLiteral("Inbox"));
    QCOMPARE(list.StatusAt(list.RowOf(QStringLiteral("m2"))), QStringLiteral("Read"));

    // With Shift held, a move to a row changes only the captions.
    window->lvwMailList->setFocus();
    // With Shift held, moving to m1 only updates the captions: the body stays empty and m1 stays
    // Unread.
    QTest::keyPress(window->lvwMailList, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(window->lvwMailList, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(view->lblFrom->text(), QStringLiteral("Ann"));
    QCOMPARE(view->lblSubject->text(), QStringLiteral("First"));
    QCOMPARE(list.StatusAt(1), QStringLiteral("Unread"));
    QVERIFY(view->Html().isEmpty());
    QTest::keyRelease(window->lvwMailList, Qt::Key_Down, Qt::ShiftModifier);

    // A click shows it.
    window->lvwMailList->clearSelection();
    const QRect row = window->lvwMailList->visualRect(list.index(1, MailListModel::Subject));
    QTest::mouseClick(window->lvwMailList->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(list.StatusAt(1), QStringLiteral("Read"));
    QCOMPARE(view->Html(), QStringLiteral("Hello<br>"));
    // The page loads without blocking, so the test waits up to PageTimeout for the browser to
    // reach the pane's URL and stop being busy.
    QTRY_VERIFY_WITH_TIMEOUT(view->webHTMLMsg->LocationURL() == view->PageUrl()
                                 && !view->webHTMLMsg->Busy(),
                             PageTimeout);
}

void TestMailboxList::messageViewProperty()
{
    frmReceiveMail *window = openTwoMessages();
    QVERIFY(window);
    QString headers;
    // The property dialog is modal, so a zero timer queued before the trigger finds it while it is
    // open, reads the text, and closes it with OK.
    QTimer::singleShot(0, [&] {
        auto *viewer = qobject_cast<frmMeaageProperty *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        headers = viewer->txtProperty->toPlainText();
        viewer->cmdOK->click();
    });
    window->mnuProperty->trigger();
    // The selected row's headers, the read mark of its showing among them.
    QVERIFY2(headers.startsWith(QStringLiteral("From: Ben <b@example.test>\n")),
             qPrintable(headers));
    // Showing m2 at load wrote X-Mail-Status: Read into its stored headers, and that header ends
    // the text.
    QVERIFY(headers.endsWith(QStringLiteral("X-Mail-Status: Read")));

    window->lvwMailList->clearSelection();
    // With no row selected, Property asks for a selection.
    window->mnuProperty->trigger();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Please select a message from the list and try again."));
}

VV_WEBENGINE_TEST_MAIN(TestMailboxList)
#include "tst_mailboxlist.moc"
