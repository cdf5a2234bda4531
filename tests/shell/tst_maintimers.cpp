// The main window's own timers and the send command: the start folder, the
// mailing-list poll, the send timer's run and Mail > Send Mail.
#include "FakeClock.h"
#include "FolderTree.h"
#include "ListViewHelpers.h"
#include "MainWindowFixture.h"
#include "StoredDateTime.h"
#include "clsPreference.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// FakeClock reports this fixed moment as now, so due times and the next send time can be compared
// exactly.
const QDateTime kNow(QDate(2024, 6, 5), QTime(10, 15, 20));

// Reads the stored settings first so that only the two given values change, then saves them; the
// slots call it before makeWindow so the new window sees them.
void storePreferences(qint16 interfaceMode, qint16 defaultFolder)
{
    clsPreference preference;
    preference.GetSettings();
    preference.setInterface(interfaceMode);
    preference.setDefaultFolder(defaultFolder);
    preference.SaveSettings();
}

QString selectedKey(const frmMain &window)
{
    // A window with no selected folder yields an empty key.
    return window.SelectedFolderKey().value_or(QString());
}

} // namespace

class TestMainTimers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void startFolderOpensTheMailFolderOnce_data();
    void startFolderOpensTheMailFolderOnce();
    void wizardStartFolderClicksTheFirstListBarItem();
    void mailingListPollRefillsOnceAfterAChange();
    void sendCommandQueuesDueCampaignsUnseen();
    void sendTimerRunsTheScheduler();
};

void TestMainTimers::cleanup()
{
    // These flags are globals shared by every window and slot, and the poll test sets one, so they
    // are reset after each test.
    Globals::g_bMailingListChanged = 0;
    Globals::g_bOutboxChanged = 0;
}

void TestMainTimers::startFolderOpensTheMailFolderOnce_data()
{
    QTest::addColumn<qint16>("defaultFolder");
    QTest::newRow("on") << qint16(1);
    QTest::newRow("off") << qint16(0);
}

void TestMainTimers::startFolderOpensTheMailFolderOnce()
{
    QFETCH(qint16, defaultFolder);
    MainWindowFixture fixture;
    storePreferences(0, defaultFolder);
    auto window = fixture.makeWindow();
    window->Show();
    // The start-folder timer fires once: after one tick it stops. Only defaultFolder 1 moves the
    // selection to the mail folder; 0 leaves whatever was selected.
    auto *timer = child<QTimer>(*window, "tmrDefaultFolder");
    QVERIFY(timer->isActive());
    const QString before = selectedKey(*window);
    window->tmrDefaultFolder_Timer();
    QVERIFY(!timer->isActive());
    QCOMPARE(selectedKey(*window), defaultFolder == 1 ? FolderKeys::Mail : before);
}

void TestMainTimers::wizardStartFolderClicksTheFirstListBarItem()
{
    MainWindowFixture fixture;
    // Interface mode 1 makes the start timer click the first item of the first list bar group,
    // exactly once.
    storePreferences(1, 1);
    auto window = fixture.makeWindow();
    window->Show();
    auto *group = child<QListWidget>(*window, "ctListBarGroup1");
    QList<QListWidgetItem *> clicked;
    connect(group, &QListWidget::itemClicked, this,
            [&clicked](QListWidgetItem *item) { clicked << item; });
    window->tmrDefaultFolder_Timer();
    QCOMPARE(clicked, QList<QListWidgetItem *>{group->item(0)});
}

void TestMainTimers::mailingListPollRefillsOnceAfterAChange()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    auto *poll = child<QTimer>(*window, "tmrPopulateMailingList");
    // The poll is armed at construction, before Show, at 600 ms; a tick with no change keeps it
    // running.
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 600);
    window->Show();
    window->tmrPopulateMailingList_Timer();
    QVERIFY(poll->isActive());

    auto list = clsMailingListPtr::create();
    list->Name = QStringLiteral("Customers");
    list->FileLocation = QStringLiteral("/lists/customers.txt");
    QVERIFY(window->Catalog()->AddMailingList(list));
    // A nonzero flag marks a change. One tick refills the list from the catalog, clears the flag
    // to 0 and stops the poll until ArmMailingListPoll starts it again.
    Globals::g_bMailingListChanged = -1;
    window->tmrPopulateMailingList_Timer();
    QVERIFY(!poll->isActive());
    QCOMPARE(Globals::g_bMailingListChanged, qint16(0));
    auto *records = child<QTreeWidget>(*window, "lvwList");
    QCOMPARE(records->topLevelItemCount(), 1);
    QCOMPARE(records->topLevelItem(0)->text(0), QStringLiteral("Customers"));

    window->ArmMailingListPoll();
    QVERIFY(poll->isActive());
}

void TestMainTimers::sendCommandQueuesDueCampaignsUnseen()
{
    MainWindowFixture fixture;
    FakeClock clock(kNow);
    QList<qint32> queued;
    QList<bool> starts;
    WindowFactory factory;
    factory.QueueSendMail = [&queued](const clsMailPtr &mail) {
        queued << mail->id;
    };
    factory.StartSendWindow = [&starts](const clsCatalogPtr &, bool hidden) {
        starts << hidden;
    };
    auto window = fixture.makeWindow(factory);
    window->Show();
    // An outbox mail that is waiting and fell due a minute before now, so Send Mail must queue it.
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Outbox;
    mail->MailTo = QStringLiteral("ann@example.test");
    mail->Status = clsMail::StatusWaiting;
    mail->Sent = StoredDateTime::ToText(kNow.addSecs(-60));
    QVERIFY(window->Catalog()->AddMail(mail));

    QAction *send = child<QAction>(*window, "mnuMailItems_1");
    QVERIFY(send->isEnabled());
    QCOMPARE(send->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Triggering queues the due mail through the factory, starts the send window hidden (true) and
    // schedules the next send one day after now.
    send->trigger();
    QCOMPARE(queued, QList<qint32>{mail->id});
    QCOMPARE(starts, QList<bool>{true});
    QCOMPARE(window->NextSendTime(), StoredDateTime::ToGeneralText(kNow.addDays(1)));
}

void TestMainTimers::sendTimerRunsTheScheduler()
{
    MainWindowFixture fixture;
    FakeClock clock(kNow);
    auto window = fixture.makeWindow();
    window->Show();
    // Without a send window the command stays off.
    QVERIFY(!child<QAction>(*window, "mnuMailItems_1")->isEnabled());
    QVERIFY(window->NextSendTime().isEmpty());
    // A scheduler tick alone, with no send window, still sets the next send time one day ahead.
    window->tmrSentMail_Timer();
    QCOMPARE(window->NextSendTime(), StoredDateTime::ToGeneralText(kNow.addDays(1)));
}

QTEST_MAIN(TestMainTimers)
#include "tst_maintimers.moc"
