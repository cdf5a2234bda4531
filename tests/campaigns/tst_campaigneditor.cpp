/*
 * Drives the campaign editor window (frmMail) through loading, checks, saving, closing and
 * sending, using a fixed clock, scripted dialogs and fake body and options parts. init gives each
 * test function a fresh data folder and database with two accounts and two send rules. It also
 * hooks the main-window refresh callback, so every "node key" refresh the editor asks for is
 * collected in m_refreshed. Tests open windows through open(), which tracks them with QPointer so
 * that windows that delete themselves on close are safe to clean up. cleanup tears everything down
 * in the reverse order of init and resets the shared outbox-changed flag, because that global
 * would otherwise carry over to the next test.
 */
#include "ApplicationDatabase.h"
#include "DropTable.h"
#include "FakeCampaignParts.h"
#include "FakeClock.h"
#include "LogFiles.h"
#include "ScriptedDialogs.h"
#include "SendStatus.h"
#include "SendWindowQueue.h"
#include "StartUp.h"
#include "StoredDateTime.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "frmMail.h"
#include "frmSelectAddress.h"
#include "frmSendMailX.h"
#include "globals.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The instant the fake clock reports; stored send times in the tests are built as offsets from it.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));

// Returns the whole error log file; tests search it for the entry a failing step writes.
QByteArray errorLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
}

// Finds a toolbar action by its exact object name, such as "Sent" or "preview"; findChild gives
// null when no action has that name.
QAction *toolButton(frmMail &window, const char *key)
{
    return window.tlbMail->findChild<QAction *>(QLatin1String(key));
}

} // namespace

// Each test function runs between init and cleanup, so the members below are rebuilt for every
// test and every data row.
class TestCampaignEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loading_data();
    void loading();
    void newCampaignOpensEmpty();
    void replyShowsItsFields();
    void unreadableSendTimeOpensAsNow();
    void captionFollowsTheSubject();
    void checksShowTheirMessageAndFocus();
    void resumeQuestion_data();
    void resumeQuestion();
    void saveLaterFilesNewAsDraft();
    void sendNowReachesTheSendWindow();
    void sendAtOrWhileSendingQueuesNothing_data();
    void sendAtOrWhileSendingQueuesNothing();
    void saveLaterOfOutboxRunsTheChecks();
    void closeAsksAndSaves();
    void closeBoxAsksToo();
    void sentItemsClosedWithYesStaysThere();
    void reSendAsksThenSendsNow();
    void failedStoreKeepsWindowAndEdits();
    void editorNotReadyStoresNothing();
    void roundTrip();
    void recipientFieldsAndFilter();
    void sendRulesRefusedForSingleAddress();
    void pickedLocationTooLong();
    void toolKeysFollowTheirOwners();
    void resizeToNothingAndBack();

private:
    // Adds a campaign with fixed contents to the catalog in the given folder and returns it as
    // read back from the catalog.
    clsMailPtr storedCampaign(qint32 folder, const QString &sent);
    // Opens an editor window on the campaign and records it for cleanup.
    frmMail *open(const clsMailPtr &mail, bool isReply = false);
    // Writes the mailing-list file and returns its path; the default content has a header row and
    // one recipient, which gives two custom fields.
    QString listFile(const QByteArray &bytes = "[Email],[Name]\r\na@x.test,Ann\r\n");

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeCampaignParts> m_parts;
    clsCatalogPtr m_catalog;
    // Id of the send rule the tests expect to see selected.
    qint32 m_ruleId = 0;
    // Every refresh the editor asked the main window for, as node and key joined by a space, for
    // example "draft Mail_ID=3".
    QStringList m_refreshed;
    // QPointer becomes null when a window deletes itself, so cleanup only deletes windows that are
    // still alive.
    QList<QPointer<frmMail>> m_windows;
};

void TestCampaignEditor::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // Creates the Logs folder inside the test data folder before any window is opened.
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    // Replaces the time source with the fixed instant, so new campaigns store kNow as their send
    // time.
    m_clock = std::make_unique<FakeClock>(kNow);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_parts = std::make_unique<FakeCampaignParts>();
    // A new database each time, so mail ids and counts start from nothing in every test.
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    m_catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    QVERIFY(m_catalog);
    // Pairs of name and address read two at a time; "Zeta" is added first, yet the tests expect
    // "Shop" at combo index 0.
    const QStringList accounts = {"Zeta", "z@x.test", "Shop", "shop@x.test"};
    for (qsizetype i = 0; i < accounts.size(); i += 2) {
        auto account = clsAccountPtr::create();
        account->AccountType = 1;
        account->Name = accounts[i];
        account->UserEmail = accounts[i + 1];
        QVERIFY(m_catalog->AddAccount(account));
    }
    for (const char *name : {"Weekly", "Daily"}) {
        auto rule = clsRulePtr::create();
        rule->Name = QLatin1String(name);
        rule->rlType = clsRule::SendRule;
        const auto added = m_catalog->AddRule(rule);
        QVERIFY(added);
        m_ruleId = rule->id; // the last: "Daily"
    }
    m_refreshed.clear();
    // Refreshes the editor requests land here instead of in a real main window.
    frmMail::AttachMainWindow([this](const QString &node, const QString &key) {
        m_refreshed << node + QLatin1Char(' ') + key;
    });
}

void TestCampaignEditor::cleanup()
{
    // Deleting a null QPointer's data is a no-op, so windows that already closed are skipped
    // without a check.
    for (const QPointer<frmMail> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    frmSendMailX::UnloadSendWindow();
    // The send window goes away asynchronously, so this waits until it is gone; the next test
    // relies on no send window being loaded.
    QTRY_VERIFY(!frmSendMailX::loaded());
    // Detaches the callback before its captured this and members go away.
    frmMail::AttachMainWindow({});
    m_catalog.reset();
    m_parts.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
    // Sending or queueing sets this global to -1, and it is reset here so the next test starts
    // from 0.
    Globals::g_bOutboxChanged = 0;
}

QString TestCampaignEditor::listFile(const QByteArray &bytes)
{
    return m_folder->writeFile(QStringLiteral("MailingList/spring.txt"), bytes);
}

clsMailPtr TestCampaignEditor::storedCampaign(qint32 folder, const QString &sent)
{
    auto mail = clsMailPtr::create();
    mail->MailType = folder;
    // A list file rather than a single address, which gives address type 1 and two custom fields
    // on load.
    mail->MailTo = listFile();
    mail->Subject = QStringLiteral("Spring");
    mail->Sent = sent;
    mail->Account = QStringLiteral("shop");
    mail->MessageType = 1;
    mail->MessageHTML123 = QStringLiteral("<p>Hi [Field:Name]</p>");
    mail->MessageText123 = QStringLiteral("Hi [Field:Name]");
    // "1-" means from the first recipient to the end; the tests read it back to see whether a save
    // happened.
    mail->EmailToSend = QStringLiteral("1-");
    mail->Status = clsMail::StatusWaiting;
    mail->Priority = 3;
    mail->RequestRead = -1;
    mail->TrackingEmail = true;
    mail->AttachFile = QStringLiteral("/a.pdf");
    // qFatal stops the whole run, because the test functions that use this helper cannot go on
    // without the record.
    if (!m_catalog->AddMail(mail))
        qFatal("cannot add the campaign");
    // Read back so the window gets the record as the catalog stores it, not the object that was
    // built here.
    return m_catalog->GetMail(mail->id);
}

frmMail *TestCampaignEditor::open(const clsMailPtr &mail, bool isReply)
{
    frmMail *window = frmMail::Open(m_catalog, mail, isReply);
    m_windows << window;
    return window;
}

void TestCampaignEditor::loading_data()
{
    QTest::addColumn<qint32>("folder");
    // Seconds added to kNow for the stored send time; the send-rule row uses 0 because the rule,
    // not the time, decides the mode.
    QTest::addColumn<int>("sentSeconds"); // from now; 0 with rule
    QTest::addColumn<bool>("rule");
    // Expected send-time index: 0 sends now, 1 sends at the date shown, 2 uses send rules.
    QTest::addColumn<int>("sendTime");
    QTest::addColumn<QString>("sendButton");
    QTest::newRow("draft, time passed")
        << qint32(clsMail::Draft) << -60 << false << 0 << "Send Mail";
    QTest::newRow("draft, time to come")
        << qint32(clsMail::Draft) << 3600 << false << 1 << "Send Mail";
    QTest::newRow("outbox, time passed")
        << qint32(clsMail::Outbox) << -60 << false << 1 << "Send Mail";
    // Sent items open with the stored time and the send key renamed "Re-Send".
    QTest::newRow("sent items") << qint32(clsMail::SentItems) << -3600 << false << 1 << "Re-Send";
    QTest::newRow("send rule") << qint32(clsMail::Outbox) << 0 << true << 2 << "Send Mail";
}

void TestCampaignEditor::loading()
{
    QFETCH(qint32, folder);
    QFETCH(int, sentSeconds);
    QFETCH(bool, rule);
    QFETCH(int, sendTime);
    QFETCH(QString, sendButton);
    const QDateTime sent = kNow.addSecs(sentSeconds);
    auto stored = storedCampaign(folder, StoredDateTime::ToText(sent));
    // The rule id is stored before the window reads the campaign, so loading picks the rule combo.
    if (rule) {
        stored->SendRuleID = m_ruleId;
        QVERIFY(m_catalog->UpdateMail(stored));
    }
    frmMail &window = *open(m_catalog->GetMail(stored->id));

    QCOMPARE(window.windowTitle(), "SendMail - Spring");
    QCOMPARE(window.cboFrom->currentText(), "Shop (shop@x.test)");
    // Both accounts added in init are listed.
    QCOMPARE(window.cboFrom->count(), 2);
    QCOMPARE(window.txtTo->text(), stored->MailTo);
    QCOMPARE(window.txtSubject->text(), "Spring");
    QCOMPARE(window.txtNumMessage->text(), "1-");
    QCOMPARE(window.cboSentTime->currentIndex(), sendTime);
    QCOMPARE(window.dtSentTime->isVisibleTo(&window), sendTime == 1);
    QCOMPARE(window.cboSendRules->isVisibleTo(&window), sendTime == 2);
    if (sendTime == 1)
        QCOMPARE(window.dtSentTime->dateTime(), sent);
    if (sendTime == 0)
        QCOMPARE(window.dtSentTime->dateTime(), kNow);
    if (rule)
        QCOMPARE(window.cboSendRules->currentText(), "Daily");
    QCOMPARE(toolButton(window, "Sent")->text(), sendButton);
    // The first File item is disabled only for sent items.
    QCOMPARE(window.mnuFileItem[0]->isEnabled(), folder != clsMail::SentItems);
    QCOMPARE(m_parts->body->html, stored->MessageHTML123);
    // The fake body records "mode 1" when it is switched to HTML, the stored MessageType.
    QVERIFY(m_parts->body->calls.contains("mode 1"));
    QCOMPARE(m_parts->options->checkedPriority, qint16(3));
    QVERIFY(m_parts->options->requestRead);
    QVERIFY(m_parts->options->tracking);
    QVERIFY(m_parts->options->calls.contains("attachments"));
    // Two fields come from the list file's header, [Email] and [Name].
    QCOMPARE(window.cboCustomFields->count(), 2);
    QCOMPARE(window.state().m_iAddressType, 1);
    // Loading alone must not mark the campaign as edited, or closing would ask to save.
    QVERIFY(!window.state().m_bChanged);
    QVERIFY(!window.state().m_bNewMail);
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestCampaignEditor::newCampaignOpensEmpty()
{
    frmMail &window = *open(clsMailPtr::create());
    QCOMPARE(window.windowTitle(), "Send Mail - New Mail");
    QCOMPARE(window.cboSentTime->currentIndex(), 0);
    QVERIFY(!window.dtSentTime->isVisibleTo(&window));
    QVERIFY(!window.cboSendRules->isVisibleTo(&window));
    // A new campaign's count box shows "All" instead of a range.
    QCOMPARE(window.txtNumMessage->text(), "All");
    // A new campaign defaults to priority 2, both in the window state and in the options part.
    QCOMPARE(window.state().m_iPriority, qint16(2));
    QCOMPARE(m_parts->options->checkedPriority, qint16(2));
    QVERIFY(!window.state().m_bRequestRead);
    QVERIFY(window.state().m_bNewMail);
    // The preference's message format: HTML unless set otherwise.
    QCOMPARE(window.state().m_iMessageMode, 1);
    // The first account in the combo is chosen for a new campaign.
    QCOMPARE(window.cboFrom->currentIndex(), 0);
    QCOMPARE(window.cboFrom->currentText(), "Shop (shop@x.test)");
    // Nothing typed: File > Close asks nothing.
    window.mnuFileItem_Click(9);
    QVERIFY(m_dialogs->messages().isEmpty());
    // The window deletes itself once closed, so the wait ends when the tracked pointer becomes
    // null.
    QTRY_VERIFY(m_windows.constLast().isNull());
}

void TestCampaignEditor::replyShowsItsFields()
{
    auto reply = clsMailPtr::create();
    reply->MailTo = QStringLiteral("ann@x.test");
    reply->Subject = QStringLiteral("Re: Hello");
    reply->MessageType = 1;
    reply->MessageHTML123 = QStringLiteral("<br>original");
    // The true flag opens the window as a reply, which is why no attachments call and no custom
    // fields are expected.
    frmMail &first = *open(reply, true);
    QCOMPARE(first.windowTitle(), "SendMail - Re: Hello");
    QCOMPARE(first.txtTo->text(), "ann@x.test");
    QCOMPARE(first.txtNumMessage->text(), "All");
    QCOMPARE(m_parts->body->html, "<br>original");
    // A reply does not load attachments into the options part.
    QVERIFY(!m_parts->options->calls.contains("attachments"));
    // A single address has no list file, so no custom fields are offered.
    QCOMPARE(first.cboCustomFields->count(), 0);
    QVERIFY(first.state().m_bNewMail);
    // A second reply gets a window of its own.
    frmMail &second = *open(clsMailPtr::create(), true);
    QVERIFY(&second != &first);
    QVERIFY(first.isVisible() && second.isVisible());
}

void TestCampaignEditor::unreadableSendTimeOpensAsNow()
{
    auto stored = storedCampaign(clsMail::Outbox, QStringLiteral("not a date"));
    frmMail &window = *open(stored);
    // A send time that cannot be parsed falls back to send now, and the error is written to the
    // error log instead of being shown.
    QCOMPARE(window.cboSentTime->currentIndex(), 0);
    QVERIFY(errorLog().contains("frmMail_Load_Error: The send time 'not a date' cannot be read"));
}

void TestCampaignEditor::captionFollowsTheSubject()
{
    auto stored = storedCampaign(clsMail::Draft, QString());
    // Clearing the stored subject lets the test watch the caption change in both directions.
    stored->Subject.clear();
    QVERIFY(m_catalog->UpdateMail(stored));
    frmMail &window = *open(m_catalog->GetMail(stored->id));
    // With no subject at load the caption has no suffix; once a subject has been typed and
    // cleared, it reads "SendMail - New Mail".
    QCOMPARE(window.windowTitle(), "Send Mail");
    // No send time stored: no mode is chosen.
    QCOMPARE(window.cboSentTime->currentIndex(), -1);
    window.txtSubject->setText(QStringLiteral("Offer"));
    QCOMPARE(window.windowTitle(), "SendMail - Offer");
    window.txtSubject->clear();
    QCOMPARE(window.windowTitle(), "SendMail - New Mail");
    // Typing in the subject marks the campaign as edited.
    QVERIFY(window.state().m_bChanged);
}

void TestCampaignEditor::checksShowTheirMessageAndFocus()
{
    frmMail &window = *open(clsMailPtr::create());
    // Focus checks only work once the window is active, so the test waits for that before it
    // starts.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.txtTo->setText(QStringLiteral("nobody"));
    // A To text that is not an address fails the checks with one warning, and focus moves to the
    // To box.
    QVERIFY(!window.ValidForm());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().constFirst().title, "Vevivade");
    QCOMPARE(m_dialogs->messages().constFirst().icon, QMessageBox::Warning);
    QCOMPARE(QApplication::focusWidget(), window.txtTo);

    // An empty subject and body asked in turn; Cancel at the body stops.
    m_dialogs->clear();
    window.txtTo->setText(QStringLiteral("ann@x.test"));
    window.txtSubject->clear();
    // Ok to the empty-subject question goes on to the body check; Cancel at the empty-body
    // question stops it, so exactly two questions are shown.
    m_dialogs->setNextAnswer(QMessageBox::Ok);
    m_dialogs->setNextAnswer(QMessageBox::Cancel);
    QVERIFY(!window.ValidForm());
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().at(1).title, window.windowTitle());
    // A failed body check focuses the editor of mode 1, the HTML editor.
    QCOMPARE(QApplication::focusWidget(), m_parts->body->Editor(1));

    // Passing runs the base-address check and clears the typed-time flags.
    m_dialogs->clear();
    m_parts->body->html = QStringLiteral("<p>x</p>");
    window.txtSubject->setText(QStringLiteral("S"));
    // With a base address in the options part, the passing check copies it into the window state.
    m_parts->options->baseHref = QStringLiteral("<BASE HREF=\"http://x.test\">");
    // Set by hand so the test can see that a passing check clears it.
    window.state().m_bSendTimeTyped = true;
    QVERIFY(window.ValidForm());
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(window.state().m_sBaseHref, m_parts->options->baseHref);
    QVERIFY(!window.state().m_bSendTimeTyped);
}

void TestCampaignEditor::resumeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("menu");
    // The count stored in the send status file after the save; it starts at 30.
    QTest::addColumn<int>("progressAfter"); // send.sts after the save
    // Yes resumes the earlier run: the record is stored, the status stays at 30 and Menu stays
    // false.
    QTest::newRow("yes resumes") << int(QMessageBox::Yes) << true << false << 30;
    // No starts again: the record is stored with the sent count and the status reset to 0 and Menu
    // set true.
    QTest::newRow("no starts again") << int(QMessageBox::No) << true << true << 0;
    // Cancel stops the save, so the record keeps "1-" and the window stays edited.
    QTest::newRow("cancel stores nothing") << int(QMessageBox::Cancel) << false << false << 30;
}

void TestCampaignEditor::resumeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, menu);
    QFETCH(int, progressAfter);
    auto campaign = storedCampaign(clsMail::Draft, StoredDateTime::ToText(kNow.addDays(1)));
    // The record says 20 sent while the status file says 30; the question quotes 30, so it reads
    // the status file.
    campaign->NumberofEmailSent = 20;
    QVERIFY(m_catalog->UpdateMail(campaign));
    modUtility::WriteSendStatus(campaign->id, 30);
    frmMail &window = *open(m_catalog->GetMail(campaign->id));
    window.txtNumMessage->clear();
    // The range is typed with spaces and is kept as "5-20" in the window's object whatever the
    // answer is.
    QTest::keyClicks(window.txtNumMessage, QStringLiteral("5 - 20"));
    m_dialogs->setNextAnswer(QMessageBox::StandardButton(answer));
    QCOMPARE(window.SaveToSendLater(), stored);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->messages().constFirst().text.startsWith(
        "You have already sent 30 emails last time."));
    QCOMPARE(m_dialogs->messages().constFirst().title, window.windowTitle());
    QCOMPARE(window.Object()->Menu, menu);
    // The window's object takes the new range even when Cancel stored nothing, so only the catalog
    // copy shows whether a save happened.
    QCOMPARE(window.Object()->EmailToSend, "5-20");
    const clsMailPtr read = m_catalog->GetMail(campaign->id);
    QCOMPARE(read->EmailToSend, stored ? "5-20" : "1-");
    // Only No zeroes the stored sent count; Yes keeps 20 and Cancel leaves the old record
    // untouched.
    QCOMPARE(read->NumberofEmailSent, answer == QMessageBox::No ? 0 : 20);
    QCOMPARE(modUtility::ReadSendStatus(campaign->id).toInt(), progressAfter);
    QCOMPARE(window.state().m_bChanged, !stored);
}

void TestCampaignEditor::saveLaterFilesNewAsDraft()
{
    frmMail &window = *open(clsMailPtr::create());
    window.txtTo->setText(QStringLiteral("ann@x.test"));
    window.txtSubject->setText(QStringLiteral("Hello"));
    QVERIFY(window.SaveToSendLater());
    const qint32 id = window.Object()->id;
    // Saving gives a new campaign its database id, and the window stays open as a stored, no
    // longer new, campaign.
    QVERIFY(id > 0);
    QVERIFY(window.isVisible());
    QVERIFY(!window.state().m_bNewMail);
    const clsMailPtr read = m_catalog->GetMail(id);
    QCOMPARE(read->MailType, qint32(clsMail::Draft));
    QCOMPARE(read->Status, qint32(clsMail::StatusWaiting));
    // A new campaign saved for later takes the clock's time as its send time.
    QCOMPARE(read->Sent, StoredDateTime::ToText(kNow));
    QCOMPARE(m_refreshed, QStringList{"draft Mail_ID=" + QString::number(id)});
    // Saving a draft leaves the outbox-changed flag at 0.
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
    // A second save without edits stores nothing but refreshes again.
    m_clock->advanceSeconds(60);
    // The clock moved on 60 seconds, yet the stored time is still kNow, which shows the second
    // save wrote nothing.
    QVERIFY(window.SaveToSendLater());
    QCOMPARE(m_catalog->GetMail(id)->Sent, StoredDateTime::ToText(kNow));
    QCOMPARE(m_refreshed.size(), 2);
}

void TestCampaignEditor::sendNowReachesTheSendWindow()
{
    auto campaign = storedCampaign(clsMail::Draft, StoredDateTime::ToText(kNow.addSecs(-60)));
    // The send window may start the job before the checks below, and a job
    // under a send rule moves its time to the next day, so what the editor
    // stored is read when it tells the outbox to refresh.
    clsMailPtr queued;
    // Replaces init's callback so that it still records the refresh and also takes a copy of the
    // record at the moment the outbox is refreshed.
    frmMail::AttachMainWindow([&](const QString &node, const QString &key) {
        m_refreshed << node + QLatin1Char(' ') + key;
        if (node == QLatin1String("outbox"))
            queued = m_catalog->GetMail(campaign->id);
    });
    QPointer<frmMail> window = open(m_catalog->GetMail(campaign->id));
    // Chooses send rules before the send item, so the queued record must carry the rule id.
    window->cboSentTime->setCurrentIndex(CampaignChecks::SendRules);
    // File item 1 sends the campaign: it is moved to the outbox, the window closes and the send
    // window is loaded.
    window->mnuFileItem_Click(1);
    QTRY_VERIFY(window.isNull());
    // The send window holds this campaign.
    QVERIFY(sendWindowHolds(campaign->id));
    QVERIFY(frmSendMailX::loaded()->isVisible());
    QVERIFY(queued);
    QCOMPARE(queued->MailType, qint32(clsMail::Outbox));
    QCOMPARE(queued->SendRuleID, m_ruleId);
    // The copy taken at refresh time still has kNow as its time, before any move to the next day
    // under the rule.
    QCOMPARE(queued->Sent, StoredDateTime::ToText(kNow));
    QCOMPARE(Globals::g_bOutboxChanged, qint16(-1));
    const QString key = "Mail_ID=" + QString::number(campaign->id);
    // The editor first refreshes the draft folder it came from, then the outbox it moved to.
    QCOMPARE(m_refreshed, (QStringList{"draft " + key, "outbox " + key}));
}

void TestCampaignEditor::sendAtOrWhileSendingQueuesNothing_data()
{
    QTest::addColumn<bool>("at");
    QTest::newRow("at a time to come") << true;
    QTest::newRow("now while a send runs") << false;
}

void TestCampaignEditor::sendAtOrWhileSendingQueuesNothing()
{
    QFETCH(bool, at);
    Globals::SendingMailHold hold;
    // take() marks a send as already running, so the row named "now while a send runs" sends into
    // a busy sender.
    if (!at)
        hold.take();
    auto campaign = storedCampaign(clsMail::Draft, StoredDateTime::ToText(kNow.addSecs(-60)));
    QPointer<frmMail> window = open(m_catalog->GetMail(campaign->id));
    if (at) {
        window->cboSentTime->setCurrentIndex(CampaignChecks::SendAt);
        // One hour ahead, so the campaign is due later rather than now.
        window->dtSentTime->setDateTime(kNow.addSecs(3600));
    }
    window->mnuFileItem_Click(1);
    QTRY_VERIFY(window.isNull());
    // In both rows the campaign goes to the outbox but no send window is loaded.
    QVERIFY(!frmSendMailX::loaded());
    const clsMailPtr read = m_catalog->GetMail(campaign->id);
    QCOMPARE(read->MailType, qint32(clsMail::Outbox));
    // Send at stores the chosen time; sending now while another send runs stores kNow.
    QCOMPARE(read->Sent, StoredDateTime::ToText(at ? kNow.addSecs(3600) : kNow));
    QCOMPARE(Globals::g_bOutboxChanged, qint16(-1));
}

void TestCampaignEditor::saveLaterOfOutboxRunsTheChecks()
{
    auto campaign = storedCampaign(clsMail::Outbox, StoredDateTime::ToText(kNow.addDays(1)));
    frmMail &window = *open(m_catalog->GetMail(campaign->id));
    // A range whose start is after its end fails the checks, so the outbox campaign is not stored.
    window.txtNumMessage->setText(QStringLiteral("20-5"));
    QVERIFY(!window.SaveToSendLater());
    QVERIFY(m_dialogs->lastMessageText().contains("The start position can not bigger"));
    QCOMPARE(m_catalog->GetMail(campaign->id)->EmailToSend, "1-");
    // Nothing was stored, so no folder was refreshed.
    QVERIFY(m_refreshed.isEmpty());
}

void TestCampaignEditor::closeAsksAndSaves()
{
    // No: closes without storing.
    QPointer<frmMail> window = open(clsMailPtr::create());
    window->txtSubject->setText(QStringLiteral("Typed"));
    m_dialogs->setNextAnswer(QMessageBox::No);
    window->CloseForm();
    QTRY_VERIFY(window.isNull());
    // The close question names the campaign and defaults to No.
    QCOMPARE(m_dialogs->messages().constFirst().text,
             "Do you want to save changes to this Mail campaign?");
    QCOMPARE(m_dialogs->messages().constFirst().defaultButton, QMessageBox::No);
    // Answering No left no campaign stored.
    QVERIFY(m_catalog->GetMails(0)->isEmpty());

    // Yes: a new campaign becomes a Draft, and the window goes.
    window = open(clsMailPtr::create());
    // An address and a subject are needed for the checks to pass, so Yes can store the campaign
    // before closing.
    window->txtTo->setText(QStringLiteral("ann@x.test"));
    window->txtSubject->setText(QStringLiteral("Typed"));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    window->CloseForm();
    QTRY_VERIFY(window.isNull());
    const auto mails = m_catalog->GetMails(0);
    QCOMPARE(mails->size(), 1);
    // Yes on a new campaign stores it as a draft, not in the outbox.
    QCOMPARE(mails->constFirst()->MailType, qint32(clsMail::Draft));
    QCOMPARE(mails->constFirst()->Subject, "Typed");
}

void TestCampaignEditor::closeBoxAsksToo()
{
    QPointer<frmMail> window = open(clsMailPtr::create());
    window->txtSubject->setText(QStringLiteral("Typed"));
    // An outbox campaign must pass the checks before closing with Yes can store it.
    auto campaign = storedCampaign(clsMail::Outbox, StoredDateTime::ToText(kNow.addDays(1)));
    // Yes on an Outbox campaign whose checks refuse keeps it open.
    QPointer<frmMail> outbox = open(m_catalog->GetMail(campaign->id));
    outbox->txtNumMessage->clear();
    // Typed as keys, so the box holds text that the range check refuses.
    QTest::keyClicks(outbox->txtNumMessage, QStringLiteral("abc"));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // close() goes through the window's close event, and the event is refused when the save fails.
    QVERIFY(!outbox->close());
    QVERIFY(!outbox.isNull() && outbox->isVisible());
    // The refused close leaves the typed text as it was.
    QCOMPARE(outbox->txtNumMessage->text(), "abc");

    m_dialogs->clear();
    m_dialogs->setNextAnswer(QMessageBox::No);
    // No on the other window lets it close, after exactly one question.
    QVERIFY(window->close());
    QCOMPARE(m_dialogs->messages().size(), 1);
}

void TestCampaignEditor::sentItemsClosedWithYesStaysThere()
{
    auto campaign = storedCampaign(clsMail::SentItems, StoredDateTime::ToText(kNow.addDays(-1)));
    // Marked as sent so the test can see that saving puts the status back to waiting.
    campaign->Status = clsMail::StatusSent;
    QVERIFY(m_catalog->UpdateMail(campaign));
    QPointer<frmMail> window = open(m_catalog->GetMail(campaign->id));
    window->txtSubject->setText(QStringLiteral("Spring again"));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    window->CloseForm();
    QTRY_VERIFY(window.isNull());
    const clsMailPtr read = m_catalog->GetMail(campaign->id);
    // Saving a sent campaign keeps it in sent items, but its status goes back to waiting.
    QCOMPARE(read->MailType, qint32(clsMail::SentItems));
    QCOMPARE(read->Status, qint32(clsMail::StatusWaiting));
    QCOMPARE(read->Subject, "Spring again");
    // The refresh names the "sentitem" node for this campaign.
    QCOMPARE(m_refreshed.constLast(), "sentitem Mail_ID=" + QString::number(campaign->id));
}

void TestCampaignEditor::reSendAsksThenSendsNow()
{
    auto campaign = storedCampaign(clsMail::SentItems, StoredDateTime::ToText(kNow.addDays(-1)));
    campaign->NumberofEmailSent = 100;
    QVERIFY(m_catalog->UpdateMail(campaign));
    QPointer<frmMail> window = open(m_catalog->GetMail(campaign->id));
    m_dialogs->setNextAnswer(QMessageBox::No);
    // Toolbar keys match regardless of case; No to the re-send question keeps the window open in
    // send-at mode.
    window->tlbMail_ButtonClick(QStringLiteral("sent"));
    QCOMPARE(window->cboSentTime->currentIndex(), 1);
    QCOMPARE(m_dialogs->lastMessageText(), "Are you sure you want to re-send this mail campaign?");

    m_dialogs->setNextAnswer(QMessageBox::Yes); // re-send
    // Yes to re-sending, then No to the resume question, so sending starts again from the first
    // recipient.
    m_dialogs->setNextAnswer(QMessageBox::No);  // from the beginning
    window->tlbMail_ButtonClick(QStringLiteral("Sent"));
    QTRY_VERIFY(window.isNull());
    // The third message is the resume question: one re-send question for each click, then this
    // one.
    QVERIFY(m_dialogs->messages().at(2).text.startsWith("You have already sent 100 emails"));
    QVERIFY(sendWindowHolds(campaign->id));
    const clsMailPtr read = m_catalog->GetMail(campaign->id);
    QCOMPARE(read->MailType, qint32(clsMail::Outbox));
    QCOMPARE(read->NumberofEmailSent, 0);
    // Re-sending queues the campaign into the outbox with zero sent and the time set to now.
    QCOMPARE(read->Sent, StoredDateTime::ToText(kNow));
}

void TestCampaignEditor::failedStoreKeepsWindowAndEdits()
{
    // Without the message table every store fails, so the test sees the path that handles a failed
    // save.
    QVERIFY(dropTable(QStringLiteral("tblMessage")));
    QPointer<frmMail> window = open(clsMailPtr::create());
    window->txtTo->setText(QStringLiteral("ann@x.test"));
    window->txtSubject->setText(QStringLiteral("Kept"));
    m_parts->body->html = QStringLiteral("<p>body</p>");
    // Sends the new campaign, which first tries to store it.
    window->mnuFileItem_Click(1);
    // Runs pending events, so a close the window had queued would already have happened.
    QTest::qWait(0);
    QVERIFY(!window.isNull() && window->isVisible());
    QVERIFY(m_dialogs->lastMessageText().startsWith("Error occured while save mail to database("));
    // The message ends by naming the support address given in MakerValues.
    QVERIFY(m_dialogs->lastMessageText().endsWith("Please report this error to '"
                                                  + MakerValues::SupportEmail + "'."));
    QVERIFY(errorLog().contains("SaveDatabase_Error: "));
    QCOMPARE(window->txtSubject->text(), "Kept");
    // A failed store keeps the campaign marked as edited and as new, so another save will try
    // again.
    QVERIFY(window->state().m_bChanged && window->state().m_bNewMail);
    // The send key is enabled again after the failure.
    QVERIFY(toolButton(*window, "Sent")->isEnabled());
    QVERIFY(!frmSendMailX::loaded());
    QVERIFY(m_refreshed.isEmpty());
}

void TestCampaignEditor::editorNotReadyStoresNothing()
{
    QPointer<frmMail> window = open(clsMailPtr::create());
    QCOMPARE(window->state().m_iMessageMode, 1);
    window->txtTo->setText(QStringLiteral("ann@x.test"));
    window->txtSubject->setText(QStringLiteral("Kept"));
    m_parts->body->html = QStringLiteral("<p>body</p>");
    // The fake body reports that its source cannot be applied, so the body text cannot be taken
    // yet.
    m_parts->body->sourceApplies = false;
    window->mnuFileItem_Click(1);
    QTest::qWait(0);
    QVERIFY(!window.isNull() && window->isVisible());
    // Nothing was stored and the object has no id; the window stays open with its flags as they
    // were.
    QVERIFY(m_catalog->GetMails(0)->isEmpty());
    QCOMPARE(window->Object()->id, 0);
    QVERIFY(window->state().m_bChanged && window->state().m_bNewMail);

    m_parts->body->sourceApplies = true;
    // The same send, once the body is ready, stores the campaign.
    window->mnuFileItem_Click(1);
    QTest::qWait(0);
    QCOMPARE(m_catalog->GetMails(0)->size(), 1);
}

void TestCampaignEditor::roundTrip()
{
    const QString list = listFile();
    frmMail &first = *open(clsMailPtr::create());
    // Index 1 is "Zeta", which is stored as the account's name.
    first.cboFrom->setCurrentIndex(1);
    // The note after the path is dropped on save, so only the list path is stored.
    first.txtTo->setText(list + QStringLiteral(" (Spring list)"));
    first.txtSubject->setText(QStringLiteral("Round"));
    first.txtNumMessage->setText(QStringLiteral("3-9"));
    first.cboSentTime->setCurrentIndex(CampaignChecks::SendAt);
    first.dtSentTime->setDateTime(kNow.addDays(2));
    // Switches the fake body to plain text, mode 2, and fills its plain-text widget.
    m_parts->body->SetMode(2);
    static_cast<QPlainTextEdit *>(m_parts->body->widget())->setPlainText(QStringLiteral("Plain"));
    m_parts->options->attachments = QStringLiteral("/a,/b,/c");
    // Set on in the options part, yet this plain-text campaign is stored with tracking off.
    m_parts->options->tracking = true;
    QVERIFY(first.SaveToSendLater());
    const clsMailPtr read = m_catalog->GetMail(first.Object()->id);
    QCOMPARE(read->Account, "Zeta");
    QCOMPARE(read->MailTo, list);
    QCOMPARE(read->EmailToSend, "3-9");
    QCOMPARE(read->Sent, StoredDateTime::ToText(kNow.addDays(2)));
    QCOMPARE(read->MessageType, 2);
    QCOMPARE(read->MessageText123, "Plain");
    QVERIFY(!read->TrackingEmail);
    QCOMPARE(read->AttachFile, "/a,/b,/c");
    // Priority was never changed, so the default 2 is stored.
    QCOMPARE(read->Priority, qint16(2));

    frmMail &second = *open(read);
    // Reopening the stored record selects the same account, send mode, date and body text.
    QCOMPARE(second.cboFrom->currentIndex(), 1);
    QCOMPARE(second.txtTo->text(), list);
    QCOMPARE(second.txtSubject->text(), "Round");
    QCOMPARE(second.txtNumMessage->text(), "3-9");
    QCOMPARE(second.cboSentTime->currentIndex(), 1);
    QCOMPARE(second.dtSentTime->dateTime(), kNow.addDays(2));
    QCOMPARE(second.state().m_iMessageMode, 2);
    QCOMPARE(m_parts->body->PlainText(), "Plain");
    // Stored again unchanged, it reads back the same.
    second.state().m_bChanged = true;
    QVERIFY(second.SaveToSendLater());
    const clsMailPtr again = m_catalog->GetMail(read->id);
    // Each stored field is read back equal, so saving what was loaded changes nothing.
    QCOMPARE(again->MailTo, read->MailTo);
    QCOMPARE(again->Subject, read->Subject);
    QCOMPARE(again->Sent, read->Sent);
    QCOMPARE(again->Account, read->Account);
    QCOMPARE(again->EmailToSend, read->EmailToSend);
    QCOMPARE(again->MessageText123, read->MessageText123);
    QCOMPARE(again->AttachFile, read->AttachFile);
    QCOMPARE(again->MessageType, read->MessageType);
    QCOMPARE(again->Priority, read->Priority);
}

void TestCampaignEditor::recipientFieldsAndFilter()
{
    frmMail &window = *open(clsMailPtr::create());
    // Leaving the To box is driven by focus changes, which need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString missing = m_folder->path(QStringLiteral("MailingList/later.txt"));
    window.txtTo->setFocus();
    // A list path that does not exist yet, read when the To box is left.
    window.txtTo->setText(missing);
    window.txtSubject->setFocus();
    // A missing file gives no fields and clears the filter once.
    QCOMPARE(window.cboCustomFields->count(), 0);
    QCOMPARE(m_parts->options->calls.count("clear filter"), 1);
    // Created later, the file is read at the next leaving.
    m_folder->writeFile(QStringLiteral("MailingList/later.txt"), "a@x.test,Ann,Lee\r\n");
    window.txtTo->setFocus();
    window.txtSubject->setFocus();
    // The new file has no header row, so its three columns are named [Field1] and so on.
    QCOMPARE(window.cboCustomFields->count(), 3);
    QCOMPARE(window.cboCustomFields->currentText(), "[Field1]");
    // Leaving the box unchanged keeps the filter.
    QCOMPARE(m_parts->options->calls.count("clear filter"), 1);
    // A single address keeps the list file's fields.
    window.txtTo->setFocus();
    // Changing To to a single address clears the filter again, but the fields from the list file
    // stay.
    window.txtTo->setText(QStringLiteral("ann@x.test"));
    window.txtSubject->setFocus();
    QCOMPARE(window.cboCustomFields->count(), 3);
    QCOMPARE(m_parts->options->calls.count("clear filter"), 2);
    // An Outlook folder sets the count box to "All" and disables it.
    window.txtTo->setText(QStringLiteral("OutLook-Inbox(ID:0a;Field:From)"));
    QCOMPARE(window.txtNumMessage->text(), "All");
    QVERIFY(!window.txtNumMessage->isEnabled());
    // The combo takes fields only for the subject and the body.
    window.txtTo->setFocus();
    // The field combo is disabled while the To box has focus.
    QVERIFY(!window.cboCustomFields->isEnabled());
    window.txtSubject->setFocus();
    QVERIFY(window.cboCustomFields->isEnabled());
    // With the subject focused the combo is enabled and now lists two fields.
    QCOMPARE(window.cboCustomFields->count(), 2);
    window.txtSubject->setText(QStringLiteral("Hi "));
    window.cboCustomFields->setCurrentIndex(0);
    // Activating item 0 appends "[Field:Name]" at the end of the subject.
    Q_EMIT window.cboCustomFields->activated(0);
    QCOMPARE(window.txtSubject->text(), "Hi [Field:Name]");
}

void TestCampaignEditor::sendRulesRefusedForSingleAddress()
{
    frmMail &window = *open(clsMailPtr::create());
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.txtTo->setText(QStringLiteral("ann@x.test"));
    // Choosing send rules while To holds a single address shows one message at once.
    window.cboSentTime->setCurrentIndex(CampaignChecks::SendRules);
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        "The 'Send Rules' option can not be applied to a single mail address, this option"));
    window.txtTo->setFocus();
    // Changing To to another single address and leaving it shows a second, longer message.
    window.txtTo->setText(QStringLiteral("bob@x.test"));
    window.txtSubject->setFocus();
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        "The 'Send Rules' option can not be applied to a single mail address or OutLook "
        "address.This option"));
    QCOMPARE(QApplication::focusWidget(), window.cboSentTime);
    // The combo keeps send rules selected and takes focus, so the user is the one who changes it.
    QCOMPARE(window.cboSentTime->currentIndex(), 2);
}

void TestCampaignEditor::pickedLocationTooLong()
{
    // A catalog list whose file lies deep enough to pass 255 characters.
    const QString deep =
        m_folder->writeFile(QStringLiteral("MailingList/") + QString(120, 'd') + QLatin1Char('/')
                                + QString(120, 'e') + QStringLiteral(".txt"),
                            "[Email],[Name],[City]\r\n");
    QVERIFY(deep.size() > 255);
    auto list = clsMailingListPtr::create();
    list->Name = QStringLiteral("Deep");
    list->FileLocation = deep;
    QVERIFY(m_catalog->AddMailingList(list));
    frmMail &window = *open(clsMailPtr::create());
    // The picker is modal, so the double-click is queued to run once its event loop starts; it
    // picks the first list, which closes the picker.
    QTimer::singleShot(0, this, [] {
        auto *picker = qobject_cast<frmSelectAddress *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        auto *lists = picker->findChild<QTreeWidget *>(QStringLiteral("lvwMailingList"));
        Q_EMIT lists->itemDoubleClicked(lists->topLevelItem(0), 0);
    });
    // Returns only after the picker has closed.
    window.cmdAddress_Click();
    QCOMPARE(window.txtTo->text(), deep);
    // The long path is placed in To and fully selected, and one warning is shown.
    QVERIFY(window.txtTo->hasSelectedText() && window.txtTo->selectedText() == deep);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().constFirst().title, "Send Mail");
    QVERIFY(m_dialogs->lastMessageText().startsWith("Mailing list filename is too long."));
    QVERIFY(m_dialogs->lastMessageText().endsWith(
        "\r\n\r\nPlease contact '" + MakerValues::SupportEmail + "' for further assistance."));
    // The pick refreshed the fields and cleared the filter.
    QCOMPARE(window.cboCustomFields->count(), 3);
    QCOMPARE(m_parts->options->calls.count("clear filter"), 1);
}

void TestCampaignEditor::toolKeysFollowTheirOwners()
{
    frmMail &window = *open(clsMailPtr::create());
    QVERIFY(toolButton(window, "Sent")->isEnabled());
    QVERIFY(toolButton(window, "Cut")->isEnabled());
    QVERIFY(toolButton(window, "Attach")->isEnabled());
    QVERIFY(!toolButton(window, "preview")->isEnabled());
    QVERIFY(!toolButton(window, "Spelling")->isVisible());
    // A plain click on the Priority key sends "Priority 1"; choosing menu entry 3 sends "Priority
    // 3".
    window.tlbMail_ButtonClick(QStringLiteral("PRIORITY"));
    window.tlbMail_ButtonMenuClick(QStringLiteral("Priority"), 3);
    // The first Undo click sends "Undo 0" and the second sends "Redo 0", after which the key's
    // text reads "Undo" again.
    window.tlbMail_ButtonClick(QStringLiteral("Undo"));
    window.tlbMail_ButtonClick(QStringLiteral("Undo"));
    QCOMPARE(m_parts->options->calls.filter("Priority"), (QStringList{"Priority 1", "Priority 3"}));
    QVERIFY(m_parts->body->calls.contains("Undo 0"));
    QVERIFY(m_parts->body->calls.contains("Redo 0"));
    QCOMPARE(toolButton(window, "Undo")->text(), "Undo");

    // Without its parts the window keeps their keys and items disabled.
    m_parts.reset();
    frmMail &bare = *open(clsMailPtr::create());
    // Only the send key stays enabled when the parts are missing.
    QVERIFY(toolButton(bare, "Sent")->isEnabled());
    for (const char *key : {"Open", "Cut", "Attach", "Priority", "Format", "preview"})
        QVERIFY2(!toolButton(bare, key)->isEnabled(), key);
    // File items 3 and 6 are disabled too.
    QVERIFY(!bare.mnuFileItem[3]->isEnabled());
    QVERIFY(!bare.mnuFileItem[6]->isEnabled());
}

void TestCampaignEditor::resizeToNothingAndBack()
{
    frmMail &window = *open(clsMailPtr::create());
    // True when the address button's right edge lines up with the From combo's and the subject box
    // is as wide as the combo.
    const auto aligned = [&window] {
        const int right = window.cboFrom->geometry().right();
        return window.cmdAddress->geometry().right() == right
               && window.txtSubject->width() == window.cboFrom->width();
    };
    // Layout may finish after the window is shown, so the check is retried until it holds.
    QTRY_VERIFY(aligned());
    const int wide = window.cboFrom->width();
    // The window is shrunk to almost nothing, then grown, to show that the layout recovers from a
    // zero size.
    window.resize(1, 1);
    QTRY_VERIFY(window.width() < 100);
    window.resize(1024, 700);
    // Wider than before, and the edges still line up after growing again.
    QTRY_VERIFY(window.cboFrom->width() > wide);
    QVERIFY(aligned());
}

// QTEST_MAIN makes the main function that runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCampaignEditor)
#include "tst_campaigneditor.moc"
