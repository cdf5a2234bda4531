// The mailbox's tool-bar commands on a scripted mailbox: Delete (here and
// then on the server), Reply and Reply All, Address on list files as bytes,
// the web-form line, and the buttons' dispatch.
#include "ListWriteGuard.h"
#include "LogLines.h"
#include "MailboxCommands.h"
#include "ReceiveFixture.h"
#include "ScriptedDialogs.h"

#include <QtTest>

namespace {

// The window's message list as the commands see it.
struct FakeList
{
    // The callbacks are in the order MailList takes them: rows, highlighted id, removal by ids,
    // status setter, view clearing, shown HTML, close. Each captures this, and init assigns a new
    // FakeList into the same member before calling hooks, so the address they hold stays valid.
    MailboxCommands::MailList hooks()
    {
        return {[this] { return rows; },
                [this] { return highlighted; },
                [this](const QStringList &ids) {
                    // Every row whose id is in ids is dropped; an id that matches no row is
                    // ignored.
                    rows.removeIf([&](const MailboxRow &row) { return ids.contains(row.id); });
                },
                [this](const QString &id, const QString &status) { statuses[id] = status; },
                [this] { ++viewCleared; },
                [this] { return shownHtml; },
                [this] {
                    ++closed;
                }};
    }

    // Ids in list order, so a comparison also checks which rows stayed and in what order.
    QStringList ids() const
    {
        QStringList result;
        for (const MailboxRow &row : rows)
            result << row.id;
        return result;
    }

    QList<MailboxRow> rows;
    QString highlighted;
    QHash<QString, QString> statuses;
    QString shownHtml;
    int viewCleared = 0;
    int closed = 0;
};

// A row from Anna with subject "hello" and icon "Read" unless other values are given. ticked marks
// the row for the commands that act on ticked rows rather than on the highlighted one.
MailboxRow row(const QString &id, bool ticked, const QString &icon = QStringLiteral("Read"),
               const QString &subject = QStringLiteral("hello"))
{
    return {id, QStringLiteral("Anna"), subject, icon, ticked};
}

} // namespace

class TestMailboxCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void webFormLine_data();
    void webFormLine();
    void deleteRemovesHereThenOnTheServer();
    void deleteWithoutServerWork();
    void replyAnswersTheHighlightedMessage();
    void replyAllWritesAFileEachTime();
    void addressAppendsCleanLines();
    void addressRefusalsAndCounts();
    void addressWaitsForASendingList();
    void buttonsDispatchByKey();

private:
    // Stores each message in "Inbox" under its id.
    void store(const QString &id, const QByteArray &raw);
    bool waitSession();

    std::unique_ptr<ReceiveFixture> f;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    FakeList m_list;
    std::unique_ptr<MailboxCommands> m_commands;
    QList<clsMailPtr> m_replies;
    QString m_pickedList;
};

void TestMailboxCommands::init()
{
    f = std::make_unique<ReceiveFixture>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_list = FakeList();
    // The commands get no parent widget, the fixture's session and the fake list. setStore then
    // gives them the store that Delete, Reply and Address read from.
    m_commands = std::make_unique<MailboxCommands>(nullptr, *f->session, m_list.hooks());
    m_commands->setStore(f->store);
    // Every test starts with an empty "Inbox" folder, the only folder Reply and Address take
    // messages from.
    QCOMPARE(f->store->CreateFolder(QStringLiteral("Inbox")), MailStore::Ok);
    m_replies.clear();
    m_pickedList.clear();
    // Reply and Reply All hand their mail to this opener instead of an editor, so the tests read
    // each built clsMail from m_replies.
    MailboxCommands::replyOpener() = [this](const QSharedPointer<clsCatalog> &,
                                            const clsMailPtr &mail) {
        m_replies << mail;
    };
    // A null m_pickedList gives std::nullopt, the cancelled picker. Any other string, padded or
    // not, is returned as the picked list.
    MailboxCommands::listPicker() = [this](QWidget *, const QSharedPointer<clsCatalog> &) {
        return m_pickedList.isNull() ? std::nullopt : std::optional<QString>(m_pickedList);
    };
}

void TestMailboxCommands::cleanup()
{
    // The static opener holds a lambda that captures this test object, so it is cleared before the
    // commands, dialogs and fixture go.
    MailboxCommands::replyOpener() = nullptr;
    m_commands.reset();
    m_dialogs.reset();
    f.reset();
}

void TestMailboxCommands::store(const QString &id, const QByteArray &raw)
{
    QCOMPARE(f->store->AddMessage(QStringLiteral("Inbox"), raw, id), MailStore::Ok);
}

bool TestMailboxCommands::waitSession()
{
    // Polls for up to 10 seconds for the session's background work to end; false means it was
    // still busy.
    return QTest::qWaitFor([&] { return !f->session->Busy(); }, 10000);
}

void TestMailboxCommands::webFormLine_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("line");
    // A field is a "Name: value" or "Name = value" line. Values are joined with ", " and the line
    // ends with CRLF, and a comma inside a value is dropped, so "Paris, France" becomes "Paris
    // France".
    QTest::newRow("fields") << QStringLiteral(
        "Name: John Smith\r\nEmail: john@example.test\r\nCity = Paris, France")
                            << QStringLiteral("John Smith, john@example.test, Paris France\r\n");
    // The HTML is read as text: <br> separates the lines, and the mailto address is taken out of
    // its escaped angle brackets.
    QTest::newRow("HTML with a mailto link")
        << QStringLiteral("Name: Jo<br>Email: &lt;MailTo:jo@example.test&gt;<br>")
        << QStringLiteral("Jo, jo@example.test\r\n");
    // "10:30" has a colon but is not taken as a field, so only Jo's value is left.
    QTest::newRow("a time is no field")
        << QStringLiteral("Sent at 10:30\r\nName: Jo") << QStringLiteral("Jo\r\n");
    // The tab, U+0001 and the bare newline are removed, not replaced, so X, Y and Z run on
    // straight after Jo.
    QTest::newRow("control characters dropped")
        << QStringLiteral("Name: Jo\tX\u0001Y\nZ") << QStringLiteral("JoXYZ\r\n");
    // Fields are looked for only in the first two lines; a field on the third line gives no line
    // at all.
    QTest::newRow("no field in the first two lines")
        << QStringLiteral("Hello\r\nThanks\r\nName: Jo") << QString();
    // An empty body still gives the line ending by itself.
    QTest::newRow("empty body") << QString() << QStringLiteral("\r\n");
}

void TestMailboxCommands::webFormLine()
{
    QFETCH(QString, body);
    QFETCH(QString, line);
    QCOMPARE(MailboxCommands::GetWebFormLine(body), line);
}

void TestMailboxCommands::deleteRemovesHereThenOnTheServer()
{
    // Four messages are received first, so that the deletion has stored messages and a server to
    // work on.
    f->addMessages(4);
    QVERIFY(f->run());
    QCOMPARE(f->storedIds().size(), 4);
    // Every row is ticked except id2. After the deletion id2 is the only row and the only stored
    // message left. id3's "Delete" icon marks it as already deleted on the server.
    m_list.rows = {row(QStringLiteral("id1"), true), row(QStringLiteral("id2"), false),
                   row(QStringLiteral("id3"), true, QStringLiteral("Delete")),
                   row(QStringLiteral("id4"), true),
                   row(QStringLiteral("header-only"), true, QStringLiteral("Unread"))};
    // The scripted Yes answers the one confirmation that DeleteMail asks before it touches the
    // list.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_commands->DeleteMail();
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Delete emails"));
    QCOMPARE(m_dialogs->messages().first().text,
             QStringLiteral("Are you sure you want to delete the selected emails from the mail "
                            "server?"));
    QCOMPARE(m_list.ids(), QStringList{QStringLiteral("id2")});
    QCOMPARE(f->storedIds(), QStringList{QStringLiteral("id2")});
    // The list and the store are changed at once. The server part runs afterwards as a
    // DeleteListed session, which stays busy until waitSession sees it end.
    QCOMPARE(f->session->Action(), ReceiveSession::DeleteListed);
    QVERIFY(f->session->Busy());
    QVERIFY(waitSession());
    // id3 had been deleted on the server while it was received: not asked again.
    QCOMPARE(f->client.ids(), (QStringList{QStringLiteral("id2"), QStringLiteral("id3")}));
    // Compare deleteWithoutServerWork, where the list ends empty and the view is cleared once.
    QCOMPARE(m_list.viewCleared, 0);
}

void TestMailboxCommands::deleteWithoutServerWork()
{
    // With no rows at all, DeleteMail only reports it, under the title "Vevivade".
    m_commands->DeleteMail();
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("No message in the mail list."));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Vevivade"));

    store(QStringLiteral("id1"), ReceiveFixture::message(QStringLiteral("a")));
    m_list.rows = {row(QStringLiteral("id1"), false)};
    // No to the confirmation leaves the list as it was.
    m_dialogs->setNextAnswer(QMessageBox::No);
    m_commands->DeleteMail();
    QCOMPARE(m_list.rows.size(), 1);

    // With Yes but nothing ticked, the answer is a second message titled "Deleted email", and the
    // row stays.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_commands->DeleteMail();
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Deleted email"));
    QCOMPARE(m_list.rows.size(), 1);

    // Rows already deleted on the server only leave the list and the store.
    m_list.rows = {row(QStringLiteral("id1"), true, QStringLiteral("Delete"))};
    // clear() empties the recorded dialogs, so size() below counts only the dialogs of this call.
    m_dialogs->clear();
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    m_commands->DeleteMail();
    // Only the confirmation is shown. The scripted client gets no command, and the emptied list
    // clears the view once.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_list.rows.isEmpty());
    QVERIFY(f->storedIds().isEmpty());
    QVERIFY(!f->session->Busy());
    QVERIFY(f->client.commands.isEmpty());
    QCOMPARE(m_list.viewCleared, 1);
}

void TestMailboxCommands::replyAnswersTheHighlightedMessage()
{
    store(QStringLiteral("id1"),
          ReceiveFixture::message(QStringLiteral("Re: offer"), "Reply-To: sales@example.test\r\n"));
    store(QStringLiteral("id2"), ReceiveFixture::message(QStringLiteral("plain")));
    m_list.rows = {
        row(QStringLiteral("id1"), false, QStringLiteral("Read"), QStringLiteral("Re: offer")),
        row(QStringLiteral("id2"), false), row(QStringLiteral("elsewhere"), false)};
    // The shown page holds scripts and event attributes. The quoted part of the expected reply
    // keeps only the body's markup: the script elements and the on... attributes are gone, and
    // entities such as &amp; stay as they are.
    m_list.shownHtml =
        QStringLiteral("<html><head><script>steal()</script></head><body onload=\"go()\">"
                       "<p onclick='x()' class=a>Hi &amp; bye</p><script src=x.js></script>"
                       "<img src=\"cid:1\" onerror=alert(1)></body></html>");

    m_list.highlighted = QStringLiteral("id1");
    // ReplyMail(0) answers the highlighted row only; ReplyMail(1) is Reply All, which answers the
    // ticked rows.
    m_commands->ReplyMail(0);
    QCOMPARE(m_replies.size(), 1);
    const clsMailPtr reply = m_replies.first();
    // The reply is a new mail with id 0. Its subject gets "Re: " even when it already has one, its
    // MessageType is 1, and the quoted page comes after the separator line.
    QCOMPARE(reply->id, 0);
    QCOMPARE(reply->MailTo, QStringLiteral("sales@example.test"));
    QCOMPARE(reply->Subject, QStringLiteral("Re: Re: offer"));
    QCOMPARE(reply->MessageType, 1);
    QCOMPARE(reply->MessageHTML123,
             QStringLiteral("\r\n<br><br><br>--------------- Original message ---------------<br>"
                            "\r\n<p class=a>Hi &amp; bye</p><img src=\"cid:1\"><br>\r\n"));

    m_list.highlighted = QStringLiteral("id2");
    m_commands->ReplyMail(0);
    QCOMPARE(m_replies.last()->MailTo, QStringLiteral("anna@example.test"));

    // A message that is not in "Inbox" has no address to answer.
    m_list.highlighted = QStringLiteral("elsewhere");
    // The mail is not in the store, so nothing is opened and m_replies keeps its 2 entries.
    m_commands->ReplyMail(0);
    QCOMPARE(m_replies.size(), 2);

    // With no row highlighted, the failure is shown under "Reply Mail", the same text is the last
    // line of the error log, and no editor opens.
    m_list.highlighted.clear();
    m_commands->ReplyMail(0);
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Reply Mail"));
    QVERIFY(m_dialogs->lastMessageText().startsWith(QLatin1String("ReplyMail_Error: ")));
    QCOMPARE(logLines(modUtility::LogFile::Error).last(), m_dialogs->lastMessageText());
    QCOMPARE(m_replies.size(), 2);
}

void TestMailboxCommands::replyAllWritesAFileEachTime()
{
    store(QStringLiteral("id1"),
          ReceiveFixture::message(QStringLiteral("one"), "Reply-To: sales@example.test\r\n"));
    store(QStringLiteral("id2"), ReceiveFixture::message(QStringLiteral("two")));
    // All three rows are ticked and id1 is highlighted. The second call unticks id1, so id1's
    // Reply-To address is left out of that file.
    m_list.rows = {row(QStringLiteral("id1"), true, QStringLiteral("Read"), QStringLiteral("one")),
                   row(QStringLiteral("id2"), true), row(QStringLiteral("elsewhere"), true)};
    m_list.highlighted = QStringLiteral("id1");
    // For Reply All, MailTo holds the path of a file in the Temp folder with one address per CRLF
    // line. Each call writes a new file, so the two paths differ.
    m_commands->ReplyMail(1);
    m_list.rows[0].ticked = false;
    m_commands->ReplyMail(1);
    QCOMPARE(m_replies.size(), 2);
    const QString first = m_replies.at(0)->MailTo;
    const QString second = m_replies.at(1)->MailTo;
    QVERIFY(first != second);
    QCOMPARE(QFileInfo(first).absolutePath(), f->folder.path(QStringLiteral("Temp")));
    // The addresses follow the rows: sales from id1's Reply-To, then anna from id2. "elsewhere" is
    // not in "Inbox" and adds nothing.
    QCOMPARE(TestDataFolder::readFile(first),
             QByteArray("sales@example.test\r\nanna@example.test\r\n"));
    QCOMPARE(TestDataFolder::readFile(second), QByteArray("anna@example.test\r\n"));
    // The subject comes from the highlighted row, id1's "one", even after id1 was unticked.
    QCOMPARE(m_replies.at(1)->Subject, QStringLiteral("Re: one"));

    // No ticked message in "Inbox": the editor opens on an empty file.
    m_list.rows = {row(QStringLiteral("elsewhere"), true)};
    m_list.highlighted = QStringLiteral("elsewhere");
    // With no address found, the editor still opens, on an empty file.
    m_commands->ReplyMail(1);
    QCOMPARE(m_replies.size(), 3);
    QCOMPARE(TestDataFolder::readFile(m_replies.last()->MailTo), QByteArray());
}

void TestMailboxCommands::addressAppendsCleanLines()
{
    // A list file with a header line and one entry, and no CRLF after the last line. The expected
    // text shows that one is added before the new lines.
    const QString list = f->folder.writeFile(QStringLiteral("MailingList/leads.txt"),
                                             "[Email],[Name]\r\nold@example.test,Old");
    // Three sources of an address: a web-form body, a quoted display name with a comma, and an
    // encoded display name. The expected text shows that the encoded name loses its control
    // characters and comma, giving "Evebccx".
    store(QStringLiteral("form"),
          ReceiveFixture::message(QStringLiteral("Web form"), QByteArray(),
                                  "Name: Jo\r\nEmail: jo@example.test\r\n"));
    store(QStringLiteral("comma"),
          "From: \"Smith, John\" <john@example.test>\r\nSubject: hi\r\n\r\nHello there\r\n");
    store(QStringLiteral("break"),
          "From: =?utf-8?q?Eve=0D=0Abcc=2Cx?= <eve@example.test>\r\nSubject: hi\r\n\r\nHi\r\n");
    store(QStringLiteral("unticked"), ReceiveFixture::message(QStringLiteral("no")));
    m_list.rows = {row(QStringLiteral("form"), true), row(QStringLiteral("comma"), true),
                   row(QStringLiteral("break"), true), row(QStringLiteral("unticked"), false),
                   row(QStringLiteral("elsewhere"), true)};
    // The picked path is padded with spaces. The lines still reach the file, so the path is
    // trimmed before the file is opened.
    m_pickedList = QStringLiteral("  ") + list + QStringLiteral(" ");
    m_commands->AddToAddressList();
    QCOMPARE(TestDataFolder::readFile(list), QByteArray("[Email],[Name]\r\nold@example.test,Old\r\n"
                                                        "Jo, jo@example.test\r\n"
                                                        "john@example.test,Smith John\r\n"
                                                        "eve@example.test,Evebccx\r\n"));
    // One dialog only: the success report with the count and the file's path.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Save Email Address"));
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("3 email Addresses have been added to the following mailing list "
                            "file successfully.\r\n\r\n")
                 + list);
}

void TestMailboxCommands::addressRefusalsAndCounts()
{
    // With an empty list, the command refuses before the picker is asked.
    m_commands->AddToAddressList();
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("No message in the list"));

    store(QStringLiteral("id1"), ReceiveFixture::message(QStringLiteral("a")));
    m_list.rows = {row(QStringLiteral("id1"), false)};
    m_dialogs->clear();
    // A null string is the cancelled picker: nothing is shown.
    m_pickedList = QString(); // cancelled
    m_commands->AddToAddressList();
    QVERIFY(m_dialogs->messages().isEmpty());

    // A database connection string is picked, and Address writes only to list files. The refusal
    // shows the string, and the logged line leaves it out.
    const QString database = QStringLiteral("SN:[](DB:x.mdb;DN:Access;UN:;PW:;TB:People)");
    m_pickedList = database;
    m_commands->AddToAddressList();
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Save Email Address"));
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("The mailing list is not a list file.\r\n") + database);
    QCOMPARE(logLines(modUtility::LogFile::Error).last(),
             QStringLiteral("AddToAddressList_Error: The mailing list is not a list file."));

    // A new file is made; nothing ticked adds nothing and says so.
    const QString created = f->folder.path(QStringLiteral("new.txt"));
    // The path does not exist yet, and the file is made even though the only row is unticked. Two
    // dialogs follow: the first titled "Add from Address to mailing list", the last reporting 0
    // addresses.
    m_pickedList = created;
    m_dialogs->clear();
    m_commands->AddToAddressList();
    QVERIFY(QFileInfo::exists(created));
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages().first().title,
             QStringLiteral("Add from Address to mailing list"));
    QVERIFY(m_dialogs->lastMessageText().startsWith(QLatin1String("0 email Addresses")));
}

void TestMailboxCommands::addressWaitsForASendingList()
{
    // The list ends with CRLF, so the new line is expected right after it.
    const QByteArray before = "[Email]\r\nold@example.test\r\n";
    const QString list = f->folder.writeFile(QStringLiteral("MailingList/sent.txt"), before);
    store(QStringLiteral("id1"), ReceiveFixture::message(QStringLiteral("a")));
    m_list.rows = {row(QStringLiteral("id1"), true)};
    m_pickedList = list;
    {
        // While the guard holds the list, as a sending run would, the file is unchanged when the
        // call returns. The new line is only checked after the guard is destroyed at the closing
        // brace.
        const ListWriteGuard sending(list);
        m_commands->AddToAddressList();
        QCOMPARE(TestDataFolder::readFile(list), before);
    }
    QVERIFY(m_dialogs->lastMessageText().startsWith(QLatin1String("1 email Addresses")));
    // Address and name are both written, although the file's header names only [Email].
    QCOMPARE(TestDataFolder::readFile(list), before + "anna@example.test,Anna\r\n");
}

void TestMailboxCommands::buttonsDispatchByKey()
{
    // Eight buttons are defined. The test clicks four keys, one of which matches none of them.
    QCOMPARE(MailboxCommands::Buttons().size(), 8);
    f->addMessages(2);
    // checkHEADER starts a HeadersOnly session at once. waitSession lets it end before GetMessage
    // starts RetrieveNew, which stores both messages.
    m_commands->tlbReceivedMail_ButtonClick(QStringLiteral("checkHEADER"));
    QCOMPARE(f->session->Action(), ReceiveSession::HeadersOnly);
    QVERIFY(f->session->Busy());
    QVERIFY(waitSession());
    m_commands->tlbReceivedMail_ButtonClick(QStringLiteral("GetMessage"));
    QCOMPARE(f->session->Action(), ReceiveSession::RetrieveNew);
    QVERIFY(waitSession());
    QCOMPARE(f->storedIds().size(), 2);
    // An unknown key does nothing that the fake list sees. "close" calls the list's close hook
    // once.
    m_commands->tlbReceivedMail_ButtonClick(QStringLiteral("Nothing"));
    m_commands->tlbReceivedMail_ButtonClick(QStringLiteral("close"));
    QCOMPARE(m_list.closed, 1);
}

QTEST_MAIN(TestMailboxCommands)
#include "tst_mailboxcommands.moc"
