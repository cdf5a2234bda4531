/*
 * Checks the returned-mail helpers with no GUI, each test on a fresh TestDataFolder. A message is
 * first classified from its sender, subject and body. The failed address is then taken from a
 * bounce body, and addresses are cut out around the "@". Two lists are kept: the bounce memory,
 * which decides whether an address bounced twice, and the remove list, which grows through
 * SaveRemovedFile. RemoveBounceBackEmail joins these over ticked list rows and an Inbox reader
 * callback. Failures are checked through the error log's lines and message boxes through a
 * ScriptedDialogs.
 */
#include "AppPaths.h"
#include "LogLines.h"
#include "MessageAddress.h"
#include "RecipientFilters.h"
#include "RemoveListFiles.h"
#include "ReturnedMail.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace ReturnedMail;
using namespace RemoveListFiles;

class TestReturnedMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void isReturnedMail_data();
    void isReturnedMail();
    void getFailedEmailAddress_data();
    void getFailedEmailAddress();
    void getEmailAddress_data();
    void getEmailAddress();
    void bounceMemory();
    void bounceMemoryKeepsWholeLines();
    void bounceMemoryRefusesInvalidAddress();
    void saveRemovedFile();
    void saveRemovedFileAlsoFeedsTheMasterList();
    void removeCommand();
    void removeCommandWithNothingTicked();

private:
    // The bounce memory holds one address per CRLF-ended line, as the expected bytes below show.
    QByteArray memoryBytes() const { return TestDataFolder::readFile(BounceMemoryPath()); }
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestReturnedMail::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // Logs is created up front because many cases compare the error log's lines through logLines.
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
}

void TestReturnedMail::cleanup()
{
    m_folder.reset();
}

void TestReturnedMail::isReturnedMail_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("returned");
    // Rows that expect "Mailbox full" also expect false: that verdict is reported through the
    // status alone. It is reached before any returned-mail phrase, as the first row shows with
    // both Mailer Daemon and Undeliverable present.
    QTest::addColumn<QString>("status");
    QTest::newRow("mailbox full first") << "Mailer Daemon"
                                        << "Undeliverable: offer"
                                        << "The MAILBOX IS FULL here" << false << "Mailbox full";
    // A CRLF inside a phrase, or even inside a word as in "quo\r\nta", still lets the phrase
    // match, while a lone LF keeps the words apart and nothing matches.
    QTest::newRow("words joined across a line break")
        << ""
        << "Undeliverable"
        << "your mailbox\r\nfull" << true << "Returned mail";
    QTest::newRow("mailbox full phrase split inside a word")
        << ""
        << "Undeliverable"
        << "the user is over quo\r\nta today" << false << "Mailbox full";
    QTest::newRow("mailbox full phrase in capitals")
        << ""
        << "hello"
        << "MAILBOX HAS BEEN\r\n EXCEEDED" << false << "Mailbox full";
    QTest::newRow("lone LF keeps words apart") << ""
                                               << "hello"
                                               << "mailbox\nfull" << false << "";
    QTest::newRow("misspelt subject phrase") << ""
                                             << "Re: falied mail"
                                             << "" << true << "Returned mail";
    QTest::newRow("sender phrase") << "Mail Delivery Subsystem <x@y.z>"
                                   << ""
                                   << "" << true << "Returned mail";
    // A hyphen joining "Mailer-Daemon" hides it, but a blank before the hyphen lets "mailer
    // -daemon" match. Requests to be removed from a list are not returned mail.
    QTest::newRow("hyphenated daemon") << "Mailer-Daemon"
                                       << "hello"
                                       << "" << false << "";
    QTest::newRow("hyphen after a blank") << "mailer -daemon"
                                          << "hello"
                                          << "" << true << "Returned mail";
    QTest::newRow("remove me is a request, not returned mail") << "ann@example.com"
                                                               << "Please remove me from your list"
                                                               << "" << false << "";
    QTest::newRow("remove my email") << ""
                                     << "remove my email"
                                     << "" << false << "";
    QTest::newRow("plain message") << "Ann"
                                   << "Lunch"
                                   << "See you" << false << "";
}

void TestReturnedMail::isReturnedMail()
{
    QFETCH(QString, sender);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    // Status starts as "old", so rows expecting "" show that a non-matching call overwrites it
    // with an empty text.
    QString status = QStringLiteral("old");
    QTEST(ReturnedMail::isReturnedMail(sender, subject, body, status), "returned");
    QTEST(status, "status");
}

void TestReturnedMail::getFailedEmailAddress_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("address");
    // Markers are tried in a fixed order, not by place: the ">>> RCPT To:" marker wins although
    // "Transcript of session follows" stands earlier, followed by another address.
    QTest::newRow("marker order over position")
        << "Transcript of session follows\r\nuser@one.com said\r\n>>> RCPT To:<bad@two.com>\r\n"
        << "bad@two.com";
    // For this marker the address is taken from before it, not from the To: line after it.
    QTest::newRow("marker 5 looks before it")
        << "Delivery to <gone@example.com> failed.\r\nBelow this line is a copy of the "
           "message\r\nTo: other@example.com"
        << "gone@example.com";
    QTest::newRow("marker found across a line break")
        << "sender@me.com wrote\r\nThe following addresses had permanent fatal\r\nerrors "
           "<x@y.com>"
        << "x@y.com";
    // Without any marker the first address wins and stops at the semicolon; with no "@" at all the
    // result is empty. The last row puts the marker past 40,000 characters, so the search is not
    // cut at 32,767.
    QTest::newRow("no marker: first address") << "hello\r\nann@example.com; bob@example.com"
                                              << "ann@example.com";
    QTest::newRow("no at sign") << "nothing here"
                                << "";
    QTest::newRow("beyond 32,767 characters")
        << QString(40000, QLatin1Char('x'))
               + " Your message was not delivered to the following "
                 "recipients: far@example.com"
        << "far@example.com";
}

void TestReturnedMail::getFailedEmailAddress()
{
    QFETCH(QString, body);
    QTEST(ReturnedMail::getFailedEmailAddress(body), "address");
}

void TestReturnedMail::getEmailAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("logged");
    // Angle brackets are dropped and "+aea-" is read as "@". Quotes, commas and tabs stay. At most
    // 99 characters are kept on each side: 120 a's and 120 b's give 99 + 1 + 99 = 199 characters.
    QTest::newRow("angle brackets") << "Ann <ann@example.com>"
                                    << "ann@example.com"
                                    << "";
    QTest::newRow("UTF-7 at sign") << "ann+aea-example.com"
                                   << "ann@example.com"
                                   << "";
    QTest::newRow("commas and quotes stay") << "\"a,b\"@x.com\tz"
                                            << "\"a,b\"@x.com\tz"
                                            << "";
    QTest::newRow("99 characters each side")
        << QString(120, QLatin1Char('a')) + "@" + QString(120, QLatin1Char('b'))
        << QString(99, QLatin1Char('a')) + "@" + QString(99, QLatin1Char('b')) << "";
    QTest::newRow("stops at blank, CR, LF, semicolon") << "x y@z;w\r\nq"
                                                       << "y@z"
                                                       << "";
    QTest::newRow("none") << "no address"
                          << ""
                          << "";
    // The "@" may stand at character 32,767 at most.
    QTest::newRow("at sign at the limit") << QString(32766, QLatin1Char(' ')) + "@x.com"
                                          << "@x.com"
                                          << "";
    QTest::newRow("at sign beyond the limit")
        << QString(32767, QLatin1Char(' ')) + "@x.com"
        << ""
        << "getEmailAddress_Error: the \"@\" stands at character 32768, beyond character 32767";
}

void TestReturnedMail::getEmailAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QTEST(MessageAddress::getEmailAddress(text), "address");
    // The error log must stay empty unless the row names its single expected line.
    QCOMPARE(logLines(modUtility::LogFile::Error),
             logged.isEmpty() ? QStringList() : QStringList{logged});
}

void TestReturnedMail::bounceMemory()
{
    // Asking alone records nothing.
    QVERIFY(!HasBouncedBefore(QStringLiteral("ann@example.com")));
    QVERIFY(!QFileInfo::exists(BounceMemoryPath()));
    QVERIFY(!CheckBounceBackTwice(QStringLiteral("ann@example.com")));
    QCOMPARE(memoryBytes(), QByteArray("ann@example.com\r\n"));
    QVERIFY(HasBouncedBefore(QStringLiteral("ANN@example.com")));
    QVERIFY(CheckBounceBackTwice(QStringLiteral("ANN@example.com")));
    QCOMPARE(memoryBytes(), QByteArray("ann@example.com\r\n"));

    // Part of a longer address is another address.
    QVERIFY(!CheckBounceBackTwice(QStringLiteral("nn@example.com")));
    QCOMPARE(memoryBytes(), QByteArray("ann@example.com\r\nnn@example.com\r\n"));
}

void TestReturnedMail::bounceMemoryKeepsWholeLines()
{
    // 60,000 characters of 20-character lines: the kept part starts at a line.
    QByteArray old;
    for (int i = 0; i < 3000; ++i)
        old += QStringLiteral("ab%1@example.com\r\n").arg(i, 4, 10, QLatin1Char('0')).toLatin1();
    QCOMPARE(old.size(), 60000);
    m_folder->writeFile(QStringLiteral("MailingList/Removed_bak.dat"), old);
    QVERIFY(!CheckBounceBackTwice(QStringLiteral("new@example.com")));
    QCOMPARE(memoryBytes(), old.right(50000) + "new@example.com\r\n");

    // A cut that falls inside a line moves on to the next line.
    m_folder->writeFile(QStringLiteral("MailingList/Removed_bak.dat"), old + "x@ab.com\r\n");
    QVERIFY(!CheckBounceBackTwice(QStringLiteral("new@example.com")));
    QCOMPARE(memoryBytes(), old.right(49980) + "x@ab.com\r\nnew@example.com\r\n");
}

void TestReturnedMail::bounceMemoryRefusesInvalidAddress()
{
    // An address with quotes and a comma is refused: false, no memory file, and an error-log line
    // with the CheckBounceBackTwice prefix.
    QVERIFY(!CheckBounceBackTwice(QStringLiteral("\"ann\"@x,y")));
    QVERIFY(!QFileInfo::exists(BounceMemoryPath()));
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("frmReceiveMail_CheckBounceBackTwice error: ")));
}

void TestReturnedMail::saveRemovedFile()
{
    const QString removed = RemoveList::FilePath();
    // With false nothing is written and the file is not even created. With true each call appends,
    // duplicates included. Text without an address, and empty text, are not written and leave an
    // error-log line.
    SaveRemovedFile(QStringLiteral("ann@example.com"), false, removed);
    QVERIFY(!QFileInfo::exists(removed));
    SaveRemovedFile(QStringLiteral("ann@example.com"), true, removed);
    SaveRemovedFile(QStringLiteral("ann@example.com"), true, removed);
    SaveRemovedFile(QStringLiteral("not an address"), true, removed);
    SaveRemovedFile(QString(), true, removed);
    QCOMPARE(TestDataFolder::readFile(removed),
             QByteArray("ann@example.com\r\nann@example.com\r\n"));
    QVERIFY(logLines(modUtility::LogFile::Error)
                .last()
                .startsWith(QLatin1String("SaveRemovedFile_Error: ")));
}

void TestReturnedMail::saveRemovedFileAlsoFeedsTheMasterList()
{
    const QString own = m_folder->writeFile(QStringLiteral("lists/removed.txt"), "old@x.com\r\n");
    SaveRemovedFile(QStringLiteral("ann@example.com"), true, own);
    // Saved again unless listed (a treatment cut off and run again), an
    // address goes only to the files that lack it.
    SaveRemovedFile(QStringLiteral("ann@example.com"), true, own, true);
    SaveRemovedFile(QStringLiteral("old@x.com"), true, own, true);
    QCOMPARE(TestDataFolder::readFile(own), QByteArray("old@x.com\r\nann@example.com\r\n"));
    QCOMPARE(TestDataFolder::readFile(RemoveList::FilePath()),
             QByteArray("ann@example.com\r\nold@x.com\r\n"));
}

namespace {

// A plain-text message: From, To, Subject and a text/plain Content-Type, then a blank line and the
// raw body.
QByteArray message(const QString &from, const QString &subject, const QByteArray &body)
{
    return "From: " + from.toUtf8() + "\r\nTo: me@example.com\r\nSubject: " + subject.toUtf8()
           + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

} // namespace

void TestReturnedMail::removeCommand()
{
    // The reader callback looks ids up here. m4 is absent, so its read gives std::nullopt, which
    // counts as a message not in the Inbox.
    const QHash<QString, QByteArray> inbox = {
        {QStringLiteral("m1"),
         message(QStringLiteral("postmaster@x.com"), QStringLiteral("Undeliverable"),
                 ">>> RCPT To:<gone@example.com>\r\n")},
        {QStringLiteral("m2"),
         message(QStringLiteral("MAILER DAEMON"), QStringLiteral("hi"), "no address in here\r\n")},
        {QStringLiteral("m3"),
         message(QStringLiteral("Ann"), QStringLiteral("Lunch"), "see ann@example.com\r\n")},
        {QStringLiteral("m5"), message(QStringLiteral("x"), QStringLiteral("Returned mail"),
                                       ">>> RCPT To:<other@example.com>\r\n")},
    };
    // Each row holds the key, sender, subject, tick and status; "Key=m1" leads to the Inbox id
    // "m1".
    QList<MailListRow> rows = {
        {QStringLiteral("Key=m1"),
         QStringLiteral("postmaster"),
         QStringLiteral("Undeliverable"),
         true,
         {}},
        {QStringLiteral("Key=m2"), QStringLiteral("Mailer Daemon"), QStringLiteral("hi"), true, {}},
        {QStringLiteral("Key=m3"), QStringLiteral("Ann"), QStringLiteral("Lunch"), true, {}},
        {QStringLiteral("Key=m4"), QStringLiteral("x"), QStringLiteral("Returned mail"), true, {}},
        {QStringLiteral("Key=m5"), QStringLiteral("x"), QStringLiteral("Returned mail"), false, {}},
    };
    ScriptedDialogs dialogs;
    const QString removed = RemoveList::FilePath();
    RemoveBounceBackEmail(
        nullptr, rows,
        [&inbox](const QString &id) -> std::optional<QByteArray> {
            if (!inbox.contains(id))
                return std::nullopt;
            return inbox.value(id);
        },
        removed);
    QCOMPARE(rows[0].status, QStringLiteral("Returned mail(gone@example.com)"));
    QCOMPARE(rows[1].status, QStringLiteral("Returned mail()"));
    QCOMPARE(rows[2].status, QString());
    QCOMPARE(rows[3].status, QString()); // not in the Inbox
    QCOMPARE(rows[4].status, QString()); // not ticked
    QCOMPARE(TestDataFolder::readFile(removed), QByteArray("gone@example.com\r\n"));
    QVERIFY(dialogs.messages().isEmpty());
}

void TestReturnedMail::removeCommandWithNothingTicked()
{
    // With nothing ticked, the reader is never called and the remove file is created empty. One
    // information box asks for a ticked item.
    QList<MailListRow> rows = {{QStringLiteral("Key=m1"),
                                QStringLiteral("Mailer Daemon"),
                                QStringLiteral("x"),
                                false,
                                {}}};
    ScriptedDialogs dialogs;
    const QString removed = RemoveList::FilePath();
    int reads = 0;
    RemoveBounceBackEmail(
        nullptr, rows,
        [&reads](const QString &) -> std::optional<QByteArray> {
            ++reads;
            return std::nullopt;
        },
        removed);
    QCOMPARE(reads, 0);
    QVERIFY(QFileInfo::exists(removed));
    QCOMPARE(TestDataFolder::readFile(removed), QByteArray());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages()[0].title, QStringLiteral("Remove BounceBack Email"));
    QCOMPARE(dialogs.messages()[0].icon, QMessageBox::Information);
    QCOMPARE(dialogs.messages()[0].text,
             QStringLiteral("There is no email item selected. Please select the email item by "
                            "tick the 'Check box' then try again."));
}

QTEST_GUILESS_MAIN(TestReturnedMail)
#include "tst_returnedmail.moc"
