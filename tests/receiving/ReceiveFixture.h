/*
 * Sets up a ReceiveSession on a FakeReceiveClient mailbox, with a MailStore opened in the
 * account's folder inside a fresh TestDataFolder, a RecordingReceiveView and a host whose list
 * hooks do nothing. Tests seed the mailbox with addMessages, call run with an action and read back
 * storedIds. newSession replaces only the session and its view, so a second run finds the client,
 * store and account as the first run left them.
 */
#pragma once

// A receive session on a scripted mailbox: a fresh program folder, the
// account's mail store, a recording view and a host that records list edits.
#include "FakeReceiveClient.h"
#include "MailStore.h"
#include "ReceiveSession.h"
#include "ReceivedMailValues.h"
#include "RecordingReceiveView.h"
#include "TestDataFolder.h"
#include "clsAccount.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class NoListHost final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &, const QString &, bool) override {}
    void RemoveAddress(const QString &, const QString &) override {}
    void SubscribeToDB(const QString &, const QString &, qint16, bool) override {}
};

class ReceiveFixture
{
public:
    ReceiveFixture()
    {
        QDir().mkpath(folder.path(QStringLiteral("Logs")));
        account->Name = QStringLiteral("Sales");
        account->POPServer = QStringLiteral("pop.example.test");
        account->POPPort = QStringLiteral("110");
        account->POPUserName = QStringLiteral("tester");
        // This matches the client's default expectedPassword, so log-on succeeds unless a test
        // changes one of the two.
        account->POPPassword = QStringLiteral("secret");
        store = QSharedPointer<MailStore>::create();
        // The store is opened on the same mailbox path that each session is given.
        store->Open(folder.path(QStringLiteral("MailBox/Sales")),
                    &ReceivedMailValues::SummarizeMessage);
        newSession();
    }

    // A new session object on the same mailbox and store, as a new window
    // of the account would have.
    void newSession()
    {
        // The old session is destroyed before its view is replaced, because the session was built
        // with a reference to that view.
        session.reset();
        view = std::make_unique<RecordingReceiveView>();
        session = std::make_unique<ReceiveSession>(client, *view, host);
        session->setAccount(account);
        session->setMailStore(store);
        session->setMailBoxPath(folder.path(QStringLiteral("MailBox/Sales")));
        session->setRemovedFile(folder.path(QStringLiteral("MailingList/Removed.dat")));
        // With no done delay, ReceiveMailDone follows the end of the work directly.
        session->setDoneDelay(0);
    }

    // Runs one session to its ReceiveMailDone; false when it never came or
    // came more than once.
    bool run(qint16 action = ReceiveSession::RetrieveNew)
    {
        session->setAction(action);
        QSignalSpy done(session.get(), &ReceiveSession::ReceiveMailDone);
        session->StartTask();
        // Waits up to ten seconds for the first ReceiveMailDone.
        if (!QTest::qWaitFor([&] { return done.size() > 0; }, 10000))
            return false;
        // The short extra wait lets a second ReceiveMailDone arrive, so a duplicate makes run
        // return false.
        QTest::qWait(20);
        return done.size() == 1 && !session->Busy();
    }

    static QByteArray message(const QString &subject, const QByteArray &extra = QByteArray(),
                              const QByteArray &body = "Hello\r\n")
    {
        // Extra header lines go before the blank line that ends the headers, and the body comes
        // after it.
        return "From: Anna <anna@example.test>\r\nTo: bob@example.test, carl@example.test\r\n"
               "Date: Sun, 13 Dec 2026 10:00:00 +0000\r\nSubject: "
               + subject.toUtf8() + "\r\n" + extra + "\r\n" + body;
    }

    void addMessages(int count, const QString &prefix = QStringLiteral("id"))
    {
        // For example, addMessages(2) adds ids "id1" and "id2" with subjects "message 1" and
        // "message 2".
        for (int i = 1; i <= count; ++i)
            client.addMessage(prefix + QString::number(i),
                              message(QStringLiteral("message %1").arg(i)));
    }

    QStringList storedIds() const
    {
        QStringList ids;
        // Lists the Inbox in the order the store returns its entries.
        for (const MailStoreEntry &entry : store->Entries(QStringLiteral("Inbox")))
            ids << entry.id;
        return ids;
    }

    TestDataFolder folder;
    clsAccountPtr account = clsAccountPtr::create();
    QSharedPointer<MailStore> store;
    FakeReceiveClient client;
    NoListHost host;
    std::unique_ptr<RecordingReceiveView> view;
    // The session is declared last, so it is destroyed before the view, host and client it refers
    // to.
    std::unique_ptr<ReceiveSession> session;
};
