// The receive window and its progress window offscreen, on a scripted
// mailbox: the load's choices, the session started from tmrstart, the end
// of every request, the protocol log's size rule, and the progress window's
// texts, errors and closing.
#include "FakeReceiveClient.h"
#include "LogFiles.h"
#include "MailListView.h"
#include "MailStore.h"
#include "MailTls.h"
#include "ReceiveWindowFixture.h"
#include "SavePreferences.h"
#include "WebEngineTest.h"
#include "frmMailBox.h"
#include "frmReceiveMail.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <limits>

namespace {

// Builds a short message with CRLF line ends and a blank line before the body; openWindow seeds
// the fake server with message(1) and message(2), so every full session stores two messages in
// Inbox.
QByteArray message(int n)
{
    return "From: Anna <anna@example.test>\r\nTo: bob@example.test\r\nSubject: message "
           + QByteArray::number(n) + "\r\n\r\nHello\r\n";
}

} // namespace

class TestReceiveWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void receivesFromTheStartTimer();
    void confirmNoShowsTheMailboxOnly();
    void scheduledHiddenWindowReportsItsEnd();
    void aLoadWithoutCatalogStillEnds();
    void popLogSizeRule_data();
    void popLogSizeRule();
    void progressWindowShowsErrorsAndStaysOpen();
    void progressWindowTellsALogOnInClear();
    void progressWindowCounts();

private:
    // A window on the scripted mailbox, loaded; the client is its own.
    frmReceiveMail *openWindow(bool schedule = false, qint16 action = 0);
    bool waitDone(frmReceiveMail *window, QSignalSpy &done);

    // The fixture owns the folder, dialogs, catalog and account; m_dialogs, m_catalog and
    // m_account point into it and are valid only between init and cleanup.
    std::unique_ptr<ReceiveWindowFixture> f;
    ScriptedDialogs *m_dialogs = nullptr;
    QSharedPointer<clsCatalog> m_catalog;
    clsAccountPtr m_account;
    // Replaced by each openWindow; the window gets this client, and the test keeps the raw pointer
    // to script it and read its command log.
    FakeReceiveClient *m_client = nullptr;
    // Every text sent to the main status hook in order, with " [picture]" appended when the
    // picture flag was set.
    QStringList m_mainStatus;
};

void TestReceiveWindow::init()
{
    f = std::make_unique<ReceiveWindowFixture>();
    m_dialogs = &f->dialogs;
    m_catalog = f->catalog;
    QVERIFY(m_catalog);
    m_account = f->account;
    m_mainStatus.clear();
    // mainStatus() is a static, assignable hook. The lambda captures this, so cleanup must set it
    // back to nullptr before the test object can go.
    frmReceiveMail::mainStatus() = [this](const QString &text, bool picture) {
        m_mainStatus << text + (picture ? QStringLiteral(" [picture]") : QString());
    };
}

void TestReceiveWindow::cleanup()
{
    // UnloadMailBox runs while the catalog and fixture still exist; both are released only after
    // it.
    frmReceiveMail::UnloadMailBox();
    frmReceiveMail::mainStatus() = nullptr;
    m_catalog.reset();
    f.reset();
}

frmReceiveMail *TestReceiveWindow::openWindow(bool schedule, qint16 action)
{
    m_client = new FakeReceiveClient;
    m_client->addMessage(QStringLiteral("id1"), message(1));
    m_client->addMessage(QStringLiteral("id2"), message(2));
    auto *window = new frmReceiveMail(m_client);
    window->setAccount(m_account);
    window->setCatalog(m_catalog);
    window->setSchedule(schedule);
    window->setAction(action);
    // The done delay is set to zero, so ReceiveMailDone is not held back after the session ends.
    window->Session().setDoneDelay(0);
    return window;
}

// True only when ReceiveMailDone fired exactly once and the session is idle; the extra 20 ms gives
// a second, duplicate emission time to reach the spy.
bool TestReceiveWindow::waitDone(frmReceiveMail *window, QSignalSpy &done)
{
    // After 10,000 ms it returns false, so a session that never ends fails its QVERIFY instead of
    // hanging.
    if (!QTest::qWaitFor([&] { return done.size() > 0; }, 10000))
        return false;
    QTest::qWait(20);
    return done.size() == 1 && !window->Session().Busy();
}

void TestReceiveWindow::receivesFromTheStartTimer()
{
    frmReceiveMail *window = openWindow();
    QSignalSpy done(window, &frmReceiveMail::ReceiveMailDone);
    QVERIFY(window->Form_Load());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Receive Mail - pop.example.test"));
    QCOMPARE(window->trwMailFolder->topLevelItem(0)->text(0), QStringLiteral("Mailbox - Sales"));
    QVERIFY(window->tmrstart->isActive());
    // The session is started by tmrstart after Form_Load returns, so right after the load the
    // client has received no command.
    QVERIFY(m_client->commands.isEmpty()); // never inside the load
    QVERIFY(waitDone(window, done));

    QCOMPARE(window->lvwMailList->model()->rowCount(), 2);
    QCOMPARE(window->StatusBar1Panel1->text(), QStringLiteral("2 Message(s)"));
    QCOMPARE(window->Store()->MessageCount(QStringLiteral("Inbox")), 2);
    QVERIFY(window->tlbReceivedMail->isEnabled());
    QVERIFY(window->lvwMailList->isEnabled());
    QVERIFY(!window->ProgressWindow()); // no errors: unloaded at the end
    // Status order: an empty text with the picture, then the connecting text with the picture, and
    // finally an empty text without it once the session ends.
    QCOMPARE(m_mainStatus.first(), QStringLiteral(" [picture]"));
    QCOMPARE(m_mainStatus.at(1),
             QStringLiteral("Please wait while connecting to the mail server... [picture]"));
    QCOMPARE(m_mainStatus.last(), QString());
    const QStringList columns = {"From", "To", "Subject", "Date", "Status"};
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(window->lvwMailList->model()->headerData(i, Qt::Horizontal), columns.at(i));
}

void TestReceiveWindow::confirmNoShowsTheMailboxOnly()
{
    // With ConfirmRetrieve at 1 the load asks first; the scripted No leaves tmrstart stopped.
    savePreferences([](clsPreference &p) { p.setConfirmRetrieve(1); });
    frmReceiveMail *window = openWindow();
    m_dialogs->setNextAnswer(QMessageBox::No);
    QVERIFY(window->Form_Load());
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Do you want to receive mail now?"));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Receive Mail"));
    QVERIFY(!window->tmrstart->isActive());
    // 400 ms gives a wrongly started timer time to fire, so an empty command log shows that no
    // session began.
    QTest::qWait(400);
    QVERIFY(m_client->commands.isEmpty());
    QVERIFY(window->isVisible());
}

void TestReceiveWindow::scheduledHiddenWindowReportsItsEnd()
{
    // A scheduled run with HideMailPopup keeps the window hidden, yet ReceiveMailDone must still
    // come exactly once, counted by both the spy and the lambda.
    savePreferences([](clsPreference &p) { p.setHideMailPopup(1); });
    int calls = 0;
    frmReceiveMail *window = openWindow(true);
    QSignalSpy done(window, &frmReceiveMail::ReceiveMailDone);
    connect(window, &frmReceiveMail::ReceiveMailDone, this, [&] { ++calls; });
    QVERIFY(window->Form_Load());
    QVERIFY(!window->isVisible());
    QVERIFY(waitDone(window, done));
    QCOMPARE(calls, 1);
    QVERIFY(!window->ProgressWindow());
    QCOMPARE(window->Store()->MessageCount(QStringLiteral("Inbox")), 2);
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestReceiveWindow::aLoadWithoutCatalogStillEnds()
{
    frmReceiveMail *window = openWindow(true);
    // Without a catalog Form_Load fails, yet ReceiveMailDone still comes once, no command reaches
    // the server and no box is shown.
    window->setCatalog({});
    QSignalSpy done(window, &frmReceiveMail::ReceiveMailDone);
    QVERIFY(!window->Form_Load());
    QVERIFY(waitDone(window, done));
    QVERIFY(m_client->commands.isEmpty());
    QVERIFY(m_dialogs->messages().isEmpty()); // scheduled: nobody to tell
}

void TestReceiveWindow::popLogSizeRule_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    // A POP log of exactly 60,000 bytes survives the load; at 60,001 bytes the load deletes it.
    QTest::newRow("60000 bytes") << 60000 << true;
    QTest::newRow("60001 bytes") << 60001 << false;
}

void TestReceiveWindow::popLogSizeRule()
{
    QFETCH(int, size);
    QFETCH(bool, kept);
    const QString log = modUtility::LogFilePath(modUtility::LogFile::PopMail);
    f->folder.writeFile(QStringLiteral("Logs/") + QFileInfo(log).fileName(), QByteArray(size, 'x'));
    // Answering No ends the run after the load, so any deletion comes from the load itself, not
    // from a session.
    savePreferences([](clsPreference &p) { p.setConfirmRetrieve(1); });
    frmReceiveMail *window = openWindow();
    m_dialogs->setNextAnswer(QMessageBox::No);
    QVERIFY(window->Form_Load());
    QCOMPARE(QFileInfo::exists(log), kept);
}

void TestReceiveWindow::progressWindowShowsErrorsAndStaysOpen()
{
    // The fake server rejects this password, giving error code 8 with the server's -ERR line.
    m_account->POPPassword = QStringLiteral("wrong");
    frmReceiveMail *window = openWindow();
    QSignalSpy done(window, &frmReceiveMail::ReceiveMailDone);
    QVERIFY(window->Form_Load());
    QVERIFY(waitDone(window, done));
    frmMailBox *progress = window->ProgressWindow();
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->rtfErrorLog->toPlainText(),
             QStringLiteral("ErrCode: 8, -ERR Authentication failed."));
    QVERIFY(!progress->cmdStop->isEnabled());
    QCOMPARE(progress->cmdHide->text(), QStringLiteral("Close"));
    QCOMPARE(progress->cmdShowDetail->text(), QStringLiteral("<< Detail"));
    QVERIFY(progress->imgError->isVisibleTo(progress));
    QVERIFY(!progress->imgAnimation->isVisibleTo(progress));
    QCOMPARE(window->StatusBar1Panel1->text(), QStringLiteral("No Message"));

    // The next session starts with Stop enabled in the same window.
    m_account->POPPassword = QStringLiteral("secret");
    // StartTask reruns a session on the same window, and Stop must be enabled again at once,
    // before that session ends.
    window->Session().setAction(0);
    window->Session().StartTask();
    QVERIFY(progress->cmdStop->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !window->Session().Busy(); }, 10000));

    // Closable now: the close box unloads it.
    QPointer<frmMailBox> watched = progress;
    progress->close();
    QVERIFY(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
}

void TestReceiveWindow::progressWindowTellsALogOnInClear()
{
    frmReceiveMail *window = openWindow();
    // inClear makes the fake client log on in clear text, which must produce the
    // passwordInClearWarning text.
    m_client->inClear = true;
    const QString warning = MailTls::passwordInClearWarning();
    // Told as soon as it happened, in the error list, which opens; the
    // session goes on and can still be stopped.
    bool toldAtOnce = false;
    // Runs as each command is sent. At "stat" the warning must already be listed, the detail open
    // and Stop enabled.
    m_client->onCommand = [&](const QString &command) {
        const frmMailBox *progress = window->ProgressWindow();
        if (command == QLatin1String("stat") && progress)
            toldAtOnce = progress->rtfErrorLog->toPlainText() == warning
                         && progress->cmdShowDetail->text() == QLatin1String("<< Detail")
                         && progress->cmdStop->isEnabled();
    };
    QSignalSpy done(window, &frmReceiveMail::ReceiveMailDone);
    QVERIFY(window->Form_Load());
    QVERIFY(waitDone(window, done));
    QVERIFY(toldAtOnce);
    QCOMPARE(window->Store()->MessageCount(QStringLiteral("Inbox")), 2);
    // No error: the list holds the warning alone, and the window stays open
    // with it once the session is over.
    frmMailBox *progress = window->ProgressWindow();
    QVERIFY(progress);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->rtfErrorLog->toPlainText(), warning);
    QCOMPARE(progress->cmdHide->text(), QStringLiteral("Close"));
    QVERIFY(!progress->cmdStop->isEnabled());
    // Unlike the error case, the animation stays and the error picture stays hidden, since a
    // warning alone is no error.
    QVERIFY(!progress->imgError->isVisibleTo(progress));
    QVERIFY(progress->imgAnimation->isVisibleTo(progress));
}

void TestReceiveWindow::progressWindowCounts()
{
    frmMailBox progress;
    QSignalSpy stop(&progress, &frmMailBox::StopProcess);
    progress.show();
    // The expected height is (ClosedHeightTwips - FrameTwips) / 12; after an error the same
    // formula with OpenHeightTwips applies.
    QCOMPARE(progress.height(), (frmMailBox::ClosedHeightTwips - frmMailBox::FrameTwips) / 12);
    progress.setTotalMessage(3);
    // A total of 3 gives a bar maximum of 4, while the label still reads "of 3".
    QCOMPARE(progress.pbrProgress->maximum(), 4);
    progress.Progress(2);
    QCOMPARE(progress.pbrProgress->value(), 2);
    QCOMPARE(progress.lblStatus->text(), QStringLiteral("Checking 2 of 3 ..."));
    // A step past the total leaves the bar at 2 but still puts 5 into the label.
    progress.Progress(5);
    QCOMPARE(progress.pbrProgress->value(), 2);
    QCOMPARE(progress.lblStatus->text(), QStringLiteral("Checking 5 of 3 ..."));
    // The third argument picks the wording: -1 gives "message ID", 0 gives "message list"; the 99
    // shows in neither text.
    progress.UpdateProgress(1, 99, -1);
    QCOMPARE(progress.lblStatus->text(),
             QStringLiteral("Please wait while retrieving message ID 1 of 3"));
    progress.UpdateProgress(1, 99, 0);
    QCOMPARE(progress.lblStatus->text(),
             QStringLiteral("Please wait while retrieving message list 1 of 3"));
    // Any count a server gives, the largest number too.
    progress.setTotalMessage(std::numeric_limits<qint32>::max());
    // At the largest qint32 the maximum stays at that value instead of total + 1, which would
    // overflow; Progress(7) then sets the bar normally.
    QCOMPARE(progress.pbrProgress->maximum(), std::numeric_limits<qint32>::max());
    progress.Progress(7);
    QCOMPARE(progress.pbrProgress->value(), 7);
    progress.setTotalMessage(3);

    // Not closable yet: the close box and Hide only hide it.
    progress.close();
    QVERIFY(!progress.isVisible());
    progress.show();
    QTest::mouseClick(progress.cmdStop, Qt::LeftButton);
    // One click emits StopProcess once and leaves Stop disabled.
    QCOMPARE(stop.size(), 1);
    QVERIFY(!progress.cmdStop->isEnabled());

    // Each error appends "ErrCode: n, text" on its own line, opens the detail to the open height
    // and makes the window closable; clicking Detail then folds it and relabels it "Detail >>".
    progress.ErrorDisplay(1, QStringLiteral("first"));
    progress.ErrorDisplay(2, QStringLiteral("second"));
    QCOMPARE(progress.rtfErrorLog->toPlainText(),
             QStringLiteral("ErrCode: 1, first\nErrCode: 2, second"));
    QCOMPARE(progress.height(), (frmMailBox::OpenHeightTwips - frmMailBox::FrameTwips) / 12);
    QVERIFY(progress.Closable());
    QTest::mouseClick(progress.cmdShowDetail, Qt::LeftButton);
    QCOMPARE(progress.cmdShowDetail->text(), QStringLiteral("Detail >>"));
}

VV_WEBENGINE_TEST_MAIN(TestReceiveWindow)
#include "tst_receivewindow.moc"
