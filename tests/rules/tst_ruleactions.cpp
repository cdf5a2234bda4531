/*
 * Tests the actions a message rule can run: replying, forwarding, sending a stored message,
 * filling a web form, changing mailing lists and starting a program. Most tests build a
 * RuleEngineFixture, write message files into its test folder, add a rule whose action text holds
 * one action per CRLF-separated line in the form Name(argument|#|second), and pass subject, sender
 * name, recipients, body, date and the parsed message to ApplyRules. They then read back what was
 * queued in the outbox, the calls the fixture's host recorded, the session log and the error log.
 * The data-driven tests call the address and web-form helpers directly, with no engine.
 * Globals::g_bOutboxChanged is shared state that each queue sets and that tests without a queued
 * message expect to stay 0.
 */
#include "AutomaticAnswers.h"
#include "HtmlHelpers.h"
#include "ReceivedMailTexts.h"
#include "RuleActions.h"
#include "RuleEngineFixture.h"
#include "StoredDateTime.h"

#include <QtTest>

namespace {

// A text message whose Reply-To differs from From and which has two To addresses. Tests pass Body,
// Date and Recipients along with it, as the engine takes these as separate arguments rather than
// from the message.
const QByteArray PlainMail = "From: Boss Man <boss@example.test>\r\n"
                             "Reply-To: Ann Lee <ann@example.test>\r\n"
                             "To: sales@example.test, info@example.test\r\n"
                             "Subject: Free offer inside\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n"
                             "\r\n"
                             "Hello there\r\n"
                             "Second line\r\n";
// The body of PlainMail without its final line break; the quoted blocks in the expected replies
// are built from this value.
const QString Body = QStringLiteral("Hello there\r\nSecond line");
const QString Date = QStringLiteral("Sun, 13 Dec 2026 09:00:00 +0000");
// The To header joined with semicolons, which is how the quote header of a reply or forward shows
// it.
const QString Recipients = QStringLiteral("sales@example.test;info@example.test");

// A message with an HTML body, its text, and attachments of the given names
// and contents.
QByteArray htmlMail(const QList<QPair<QByteArray, QByteArray>> &attachments)
{
    // A multipart/mixed message whose first part is a multipart/alternative of text then HTML, so
    // the parsed message has both a Body and an AltBody. The body tag carries a class attribute so
    // tests can see it is kept.
    QByteArray bytes = "From: Boss Man <boss@example.test>\r\n"
                       "To: sales@example.test\r\n"
                       "Subject: Report\r\n"
                       "MIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
                       "--outer\r\n"
                       "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
                       "--alt\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe text\r\n"
                       "--alt\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                       "<html><body class=\"m\"><p>The HTML</p></body></html>\r\n"
                       "--alt--\r\n";
    // One octet-stream part per pair; the name goes into the filename parameter as given, so tests
    // can feed names with path parts, commas or duplicates.
    for (const auto &[name, content] : attachments)
        bytes += "--outer\r\nContent-Type: application/octet-stream\r\n"
                 "Content-Disposition: attachment; filename=\""
                 + name + "\"\r\n\r\n" + content + "\r\n";
    // Closing boundary; with no attachments the message is just the alternative part.
    return bytes + "--outer--\r\n";
}

// A text message with the given sender and extra header lines.
QByteArray mailFrom(const QByteArray &from, const QByteArray &headers = {})
{
    // Each extra header line must end in CRLF, since it is placed straight after the From line;
    // the default adds nothing.
    return "From: " + from + "\r\n" + headers
           + "To: sales@example.test\r\nSubject: Question\r\n"
             "Content-Type: text/plain; charset=utf-8\r\n\r\nHello\r\n";
}

// Every generated message is queued alike: an Outbox campaign of the
// receiving account, waiting, to all of its recipients.
void verifyQueued(const clsMail &mail, const QDateTime &now)
{
    // Shared checks for anything the engine queues, so each test only compares what is particular
    // to its action.
    QCOMPARE(mail.MailType, qint32(clsMail::Outbox));
    QCOMPARE(mail.Status, qint32(clsMail::StatusWaiting));
    QCOMPARE(mail.EmailToSend, QStringLiteral("1-"));
    QCOMPARE(mail.NumberofEmailSent, 0);
    QCOMPARE(mail.Account, QStringLiteral("Sales"));
    // The fixture's clock, not the wall time, stamps the queued message, so the comparison holds
    // however long the test takes.
    QCOMPARE(mail.Sent, StoredDateTime::ToText(now));
    // A successful queue leaves -1 in this global; tests where nothing is queued expect 0 instead.
    QCOMPARE(Globals::g_bOutboxChanged, qint16(-1));
}

} // namespace

// Each slot builds its own RuleEngineFixture, so no test sees another's database, folder, session
// or host calls; each _data slot feeds rows to the slot of the same name.
class tst_RuleActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyWithTextFile();
    void replyWithHtmlFileAndAttachment();
    void replyAddresses_data();
    void replyAddresses();
    void replyToAListPathIsSkipped();
    void subjectLineBreaksBecomeBlanks();
    void forwardPlainWithHeader();
    void failedQueueIsLoggedNotFlagged();
    void forwardHtmlUnchangedKeepsAttachments();
    void forwardedAttachmentsNeverCollide();
    void sentMessageAndUnreadableFile();
    void webFormData_data();
    void webFormData();
    void webFormField_data();
    void webFormField();
    void sentMessageToWebForm();
    void webFormWithoutAddressQueuesNothing();
    void listActionsGoThroughTheHost_data();
    void listActionsGoThroughTheHost();
    void senderThatIsNoSingleRecord();
    void startProgramWithoutArguments();
    void automaticAnswersAreLeftOut_data();
    void automaticAnswersAreLeftOut();
    void oneReplyPerAddressWithinThePeriod();
    void receivedMarkupStaysText();
    void forwardFoldersGoOnceSent();
    void programThatCannotStartEndsTheRules();
    void aTreatmentRunAgainRepeatsOnlyWhatIsSafe();
};

void tst_RuleActions::replyWithTextFile()
{
    // TestRule makes the engine write each action it runs to the session log, which the checks at
    // the end read.
    RuleEngineFixture f;
    f.session.TestRule = true;
    const QString file =
        f.base.folder.writeFile(QStringLiteral("Messages/thanks.txt"), "Thank you.\r\nThe team");
    // Two actions in one rule run in order: the reply is queued, then the sender is added to the
    // list file.
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("Reply(%1|#|)\r\nAddMailingList(/lists/a.txt|#|)").arg(file));
    const auto mail = RuleEngineFixture::message(PlainMail);
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail));

    const MailCollection queued = f.outbox();
    QCOMPARE(queued.size(), 1);
    const clsMail &reply = *queued.first();
    verifyQueued(reply, f.clock.now());
    // The reply goes to the Reply-To address without its display name, not to From.
    QCOMPARE(reply.MailTo, QStringLiteral("ann@example.test"));
    QCOMPARE(reply.Subject, QStringLiteral("Re: Free offer inside"));
    QCOMPARE(reply.MessageType, 2);
    // A text reply is the file's text, three CRLFs, then a "> "-quoted header and body; the From
    // line of the quote shows only the sender's name.
    QCOMPARE(reply.MessageText123, QStringLiteral("Thank you.\r\nThe team\r\n\r\n\r\n"
                                                  "--------------- Original message --------\r\n"
                                                  "> From: Boss Man\r\n"
                                                  "> To: sales@example.test;info@example.test\r\n"
                                                  "> Date: Sun, 13 Dec 2026 09:00:00 +0000\r\n"
                                                  "> Subject: Free offer inside\r\n"
                                                  "> Hello there\r\n"
                                                  "> Second line"));
    // A reply file with no bracketed path after it attaches nothing.
    QVERIFY(reply.AttachFile.isEmpty());
    // The list gets the sender, not the reply address.
    QCOMPARE(f.host.calls,
             QStringList(QStringLiteral("SubscribeToList(/lists/a.txt|boss@example.test)")));
    // Both log lines come only because TestRule is set.
    QVERIFY(f.session.m_sSessionLog.contains(QStringLiteral("Reply to ann@example.test") + CrLf
                                             + QStringLiteral("Add to Address: boss@example.test "
                                                              "To File: /lists/a.txt")
                                             + CrLf));
}

void tst_RuleActions::replyWithHtmlFileAndAttachment()
{
    RuleEngineFixture f;
    // The tags differ in case, so the check below shows the quote is placed before the closing
    // body tag whatever its case.
    const QString html = QStringLiteral("<html><BODY><p>Thanks &amp; more</p></body></html>");
    // An upper-case .HTM extension still gives an HTML reply, as MessageType 1 below shows.
    const QString file =
        f.base.folder.writeFile(QStringLiteral("Messages/thanks.HTM"), html.toUtf8());
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("Reply(%1[/docs/price.pdf]|#|)").arg(file));
    const auto mail = RuleEngineFixture::message(PlainMail);
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail));

    const MailCollection queued = f.outbox();
    QCOMPARE(queued.size(), 1);
    const clsMail &reply = *queued.first();
    QCOMPARE(reply.MessageType, 1);
    // The quote goes before the closing body tag: three <br>, a separator line, then each body
    // line ended by <br> and CRLF.
    QCOMPARE(reply.MessageHTML123,
             QStringLiteral("<html><BODY><p>Thanks &amp; more</p><br><br><br>--------------- "
                            "Original message -----------<br>\r\n"
                            "Hello there<br>\r\nSecond line</body></html>"));
    // The text part is the HTML file turned into text, three CRLFs and the same quote a text reply
    // gets.
    QCOMPARE(reply.MessageText123, modStringParse::HTMLToText(html) + CrLf + CrLf + CrLf
                                       + ReceivedMailTexts::TextQuote(mail->FromName(), Recipients,
                                                                      Date, mail->Subject(), Body));
    QCOMPARE(reply.AttachFile, QStringLiteral("/docs/price.pdf"));
    QVERIFY(!f.session.m_sSessionLog.contains(QStringLiteral("Reply to"))); // no test run
}

// Rows give Reply-To and From; ReplyAddress must yield the expected address or, when none is
// given, nothing at all.
void tst_RuleActions::replyAddresses_data()
{
    QTest::addColumn<QString>("replyTo");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("expected"); // empty: no reply
    QTest::newRow("display name") << QStringLiteral("Ann Lee <ann@example.test>")
                                  << QStringLiteral("boss@example.test")
                                  << QStringLiteral("ann@example.test");
    // An empty Reply-To falls back to From.
    QTest::newRow("empty Reply-To")
        << QString() << QStringLiteral("boss@example.test") << QStringLiteral("boss@example.test");
    // Addresses whose local part looks like a list file path or a database location are refused,
    // since the same text also names list locations elsewhere in the rules.
    QTest::newRow("list file path") << QStringLiteral("/home/u/list.txt@example.test")
                                    << QStringLiteral("boss@example.test") << QString();
    QTest::newRow("Windows list path") << QStringLiteral("C:\\lists\\all.txt@example.test")
                                       << QStringLiteral("boss@example.test") << QString();
    QTest::newRow("database location")
        << QStringLiteral("SN:s(DB:Access;DN:d;UN:u;PW:p;TB:t)@example.test")
        << QStringLiteral("boss@example.test") << QString();
    // A comma would make the address read as two, so it is refused.
    QTest::newRow("comma") << QStringLiteral("a,b@example.test")
                           << QStringLiteral("boss@example.test") << QString();
    // With neither header there is no address and a reason must still be given.
    QTest::newRow("no address at all") << QString() << QString() << QString();
}

void tst_RuleActions::replyAddresses()
{
    QFETCH(QString, replyTo);
    QFETCH(QString, from);
    QFETCH(QString, expected);
    QString reason;
    // The reason is written through the pointer only for a refusal.
    const auto address = RuleActions::ReplyAddress(replyTo, from, &reason);
    // value_or turns "no address" into an empty string, matching the empty expected column.
    QCOMPARE(address.value_or(QString()), expected);
    // Checks both ways: a reason exactly when there is no address.
    QCOMPARE(reason.isEmpty(), !expected.isEmpty());
}

void tst_RuleActions::replyToAListPathIsSkipped()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    const QString file = f.base.folder.writeFile(QStringLiteral("Messages/t.txt"), "Thanks");
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Reply(%1|#|)").arg(file));
    // A message whose Reply-To is a list file path with a domain appended.
    const auto mail = RuleEngineFixture::message("From: x@example.test\r\n"
                                                 "Reply-To: /home/u/list.txt@example.test\r\n"
                                                 "Subject: s\r\n\r\nb\r\n");
    // The parser keeps the Reply-To as written, so the refusal below comes from the reply action
    // and not from parsing.
    QCOMPARE(mail->ReplyTo(), QStringLiteral("/home/u/list.txt@example.test"));
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), QStringLiteral("b"),
                                Date, *mail));
    QVERIFY(f.outbox().isEmpty());
    // The same reason goes to the session log after "Reply skipped: " and to the error log after
    // the action's heading.
    const QString why = QStringLiteral("not a valid e-mail address (Invalid character), no reply "
                                       "queued: /home/u/list.txt@example.test");
    QVERIFY(f.session.m_sSessionLog.contains(QStringLiteral("Reply skipped: ") + why + CrLf));
    QVERIFY(f.errorLog().contains(QStringLiteral("frmReceiveMail_Reply: ") + why));
}

void tst_RuleActions::subjectLineBreaksBecomeBlanks()
{
    RuleEngineFixture f;
    // The second argument 1 keeps the subject unchanged, so the check below sees no "Fw: " prefix.
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Forward(/l.txt|#|1)"));
    const auto mail = RuleEngineFixture::message(PlainMail);
    // The subject argument, not the message's own, is what the forward uses.
    f.engine.ApplyRules(QStringLiteral("Hello\r\nBcc: x"), mail->FromName(), Recipients, Body, Date,
                        *mail);
    // Each of CR and LF becomes one blank, so "Hello\r\nBcc: x" turns into "Hello  Bcc: x" with
    // two blanks and the subject stays on a single line.
    QCOMPARE(f.outbox().value(0)->Subject, QStringLiteral("Hello  Bcc: x"));
}

void tst_RuleActions::forwardPlainWithHeader()
{
    RuleEngineFixture f;
    // A list file path as target; the forward is queued to that path as its MailTo.
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Forward(/lists/staff.txt|#|)"));
    const auto mail = RuleEngineFixture::message(PlainMail);
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail);
    const MailCollection queued = f.outbox();
    QCOMPARE(queued.size(), 1);
    const clsMail &forward = *queued.first();
    verifyQueued(forward, f.clock.now());
    QCOMPARE(forward.MailTo, QStringLiteral("/lists/staff.txt"));
    // Without a second argument the subject gets the "Fw: " prefix.
    QCOMPARE(forward.Subject, QStringLiteral("Fw: Free offer inside"));
    QVERIFY(forward.MessageType != 1);
    // The forward's header differs from a reply's separator, has no "> " body lines, and is
    // followed by the message's own body rather than the body argument.
    QCOMPARE(forward.MessageText123, QStringLiteral("---------- Original message --------\r\n"
                                                    "> From: Boss Man\r\n"
                                                    "> To: sales@example.test;info@example.test\r\n"
                                                    "> Date: Sun, 13 Dec 2026 09:00:00 +0000\r\n"
                                                    "> Subject: Free offer inside\r\n\r\n")
                                         + mail->Body());
    QVERIFY(forward.AttachFile.isEmpty());
}

void tst_RuleActions::failedQueueIsLoggedNotFlagged()
{
    RuleEngineFixture f;
    // Every insert into tblMail now aborts, so the forward cannot be queued.
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblMail"), QStringLiteral("INSERT")));
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Forward(/l.txt|#|)\r\nDelete(|#|)"));
    const auto mail = RuleEngineFixture::message(PlainMail);
    // ApplyRules still reports success; a failed queue does not stop the treatment of the message.
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail));
    QVERIFY(f.outbox().isEmpty());
    // The outbox flag is left alone when nothing was queued.
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
    QVERIFY(f.errorLog().join(CrLf).contains(
        QStringLiteral("frmReceiveMail_SaveMailToOutBox error: ")));
    QCOMPARE(f.session.m_sDeleteMark, QStringLiteral("Delete")); // the next action still runs
    QVERIFY(f.base.dialogs.messages().isEmpty());                // a receive may run hidden
}

void tst_RuleActions::forwardHtmlUnchangedKeepsAttachments()
{
    RuleEngineFixture f;
    const auto mail = RuleEngineFixture::message(htmlMail({{"price.pdf", "PDF"}}));
    // The message must be parsed as HTML with a text alternative for the checks below to mean
    // anything.
    QCOMPARE(mail->BodyType(), 2);
    // The same message is forwarded twice, first with no second argument, then with "1" to keep it
    // unchanged.
    for (const QString &file2 : {QString(), QStringLiteral("1")}) {
        // Clearing the rules keeps the previous round's Forward rule from running again.
        f.session.Account->Rules->clear();
        f.addRule(QStringLiteral("A"), QString(),
                  QStringLiteral("Forward(/lists/f%1.txt|#|%1)").arg(file2));
        f.engine.ApplyRules(mail->Subject(), mail->FromName(), QStringLiteral("sales@example.test"),
                            mail->Body(), Date, *mail);
    }
    const MailCollection queued = f.outbox(); // by MailTo: "f.txt", then "f1.txt"
    QCOMPARE(queued.size(), 2);
    const QString header = QStringLiteral("---------- Original message --------\r\n"
                                          "> From: Boss Man\r\n> To: sales@example.test\r\n"
                                          "> Date: ")
                           + Date + QStringLiteral("\r\n> Subject: Report\r\n\r\n");
    // Received text, so escaped: the ">" of each line shows as it is.
    QString htmlHeader = header;
    // In the HTML part the header is received text, so ">" is escaped and each CRLF becomes <br>.
    htmlHeader.replace(u'>', QStringLiteral("&gt;")).replace(CrLf, QStringLiteral("<br>"));
    const clsMail &withHeader = *queued.at(0);
    QCOMPARE(withHeader.Subject, QStringLiteral("Fw: Report"));
    QCOMPARE(withHeader.MessageType, 1);
    // The header goes right after the opening body tag, whose attributes are kept, and before the
    // original content.
    QVERIFY(withHeader.MessageHTML123.startsWith(QStringLiteral("<html><body class=\"m\">")
                                                 + htmlHeader + QStringLiteral("<p>The HTML</p>")));
    // The text part gets the plain header followed by the message's text alternative.
    QCOMPARE(withHeader.MessageText123, header + mail->AltBody());

    const clsMail &unchanged = *queued.at(1);
    // With "1" neither the subject nor either body is touched.
    QCOMPARE(unchanged.Subject, QStringLiteral("Report"));
    QCOMPARE(unchanged.MessageHTML123, mail->Body());
    QCOMPARE(unchanged.MessageText123, mail->AltBody());
    // Both forms of forward carry the received attachment, copied to a file of the same name with
    // the same content.
    for (const clsMailPtr &forward : queued) {
        QVERIFY(forward->AttachFile.endsWith(QStringLiteral("/price.pdf")));
        QCOMPARE(TestDataFolder::readFile(forward->AttachFile), QByteArray("PDF"));
    }
    // Each forward gets its own copy, so removing one forward's files cannot take the other's.
    QVERIFY(queued.at(0)->AttachFile != queued.at(1)->AttachFile);
}

void tst_RuleActions::forwardedAttachmentsNeverCollide()
{
    RuleEngineFixture f;
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Forward(/l.txt|#|1)"));
    const QString root = f.base.folder.path(QStringLiteral("ForwardAttachs"));
    QStringList firstFiles;
    // Two rounds forward messages whose attachments share names, so the second must not overwrite
    // the first.
    for (const QByteArray &round : {QByteArray("one"), QByteArray("two")}) {
        // One name climbs out of folders and holds a comma; two attachments share the name
        // doc.txt.
        const auto mail = RuleEngineFixture::message(htmlMail({{"../../evil,1.sh", "E" + round},
                                                               {"doc.txt", "D" + round},
                                                               {"doc.txt", "d" + round}}));
        f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), mail->Body(), Date,
                            *mail);
        const MailCollection queued = f.outbox();
        // The outbox grows by one forward each round; the newest is taken as the last.
        QCOMPARE(queued.size(), round == "one" ? 1 : 2);
        // AttachFile is a comma-separated list, which is why a comma in an attachment name cannot
        // be kept as it is.
        const QStringList files = queued.last()->AttachFile.split(u',');
        QCOMPARE(files.size(), 3);
        for (const QString &path : files) {
            // Every copy must resolve to a path under ForwardAttachs, so "../../" in a name cannot
            // place a file elsewhere.
            QVERIFY2(QFileInfo(path).canonicalFilePath().startsWith(root + u'/'), qPrintable(path));
            // All copies of one forward share one folder.
            QCOMPARE(QFileInfo(path).path(), QFileInfo(files.first()).path());
        }
        // The folder part of the name is dropped and the comma replaced, so "../../evil,1.sh" is
        // stored as "evil_1.sh".
        QCOMPARE(QFileInfo(files.at(0)).fileName(), QStringLiteral("evil_1.sh"));
        QCOMPARE(TestDataFolder::readFile(files.at(0)), "E" + round);
        // The two doc.txt attachments land in two files, each with its own content.
        QCOMPARE(TestDataFolder::readFile(files.at(1)), "D" + round);
        QCOMPARE(TestDataFolder::readFile(files.at(2)), "d" + round);
        // Keeps the first round's files to check after the second round.
        if (firstFiles.isEmpty())
            firstFiles = files;
    }
    // The second forward left the first one's files as they were.
    QCOMPARE(TestDataFolder::readFile(firstFiles.at(1)), QByteArray("Done"));
    // One folder per forward: two rounds leave two folders.
    QCOMPARE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void tst_RuleActions::sentMessageAndUnreadableFile()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    const QString file =
        f.base.folder.writeFile(QStringLiteral("Messages/offer.html"), "<p>Offer</p>");
    // A database location holding a password, used as the target list.
    const QString list = QStringLiteral("SN:db(DB:SQL Server;DN:d;UN:u;PW:secret;TB:t)");
    // SentMessage sends the stored file to the list in its second argument, not to the sender.
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("SentMessage(%1|#|%2)").arg(file, list));
    // Rule B names a message file that does not exist.
    f.addRule(QStringLiteral("B"), QString(), QStringLiteral("SentMessage(/no/such.txt|#|/l.txt)"));
    const auto mail = RuleEngineFixture::message(htmlMail({{"a.pdf", "A"}}));
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), mail->Body(), Date,
                                *mail));

    // Only rule A's message is queued; rule B is skipped and logged.
    const MailCollection queued = f.outbox();
    QCOMPARE(queued.size(), 1);
    const clsMail &sent = *queued.first();
    verifyQueued(sent, f.clock.now());
    QCOMPARE(sent.MailTo, list);
    // The received subject is used as it is, with no "Re: " or "Fw: ".
    QCOMPARE(sent.Subject, QStringLiteral("Report"));
    QCOMPARE(sent.MessageHTML123, QStringLiteral("<p>Offer</p>"));
    QCOMPARE(sent.MessageType, 1);
    // The received message's attachment is not passed on.
    QVERIFY(sent.AttachFile.isEmpty());
    const QString &log = f.session.m_sSessionLog;
    // The log shows the target with its password replaced by asterisks.
    QVERIFY(log.contains(QStringLiteral("Sent message to address in file: SN:db(DB:SQL "
                                        "Server;DN:d;UN:u;PW:***;TB:t)")
                         + CrLf));
    QVERIFY(!log.contains(QStringLiteral("secret")));
    // The unreadable file is reported, and its target list never appears as a logged target.
    QVERIFY(log.contains(QStringLiteral("SentMessage skipped: the message file cannot be read (")));
    QVERIFY(!log.contains(QStringLiteral("/l.txt") + CrLf));
    QVERIFY(f.base.dialogs.messages().isEmpty()); // a receive may run hidden
}

void tst_RuleActions::webFormData_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // GetWebFormData keeps the value of each "Field: value" or "Field=value" line, joins them with
    // ", " and ends with CRLF; a line whose only colon belongs to a time is not a field.
    QTest::newRow("names dropped, times skipped")
        << QStringLiteral("Name: Ann\r\nCity=Oslo\r\nTime 10:30")
        << QStringLiteral("Ann, Oslo\r\n");
    QTest::newRow("time with seconds and PM")
        << QStringLiteral("Name: Ann\r\nsent at 9:05:10 PM") << QStringLiteral("Ann\r\n");
    // The first colon is the field's, so the time is kept as the value.
    QTest::newRow("colon of a field before a time")
        << QStringLiteral("Start: 10:30") << QStringLiteral("10:30\r\n");
    // A time followed by a date in any of these forms is skipped as well.
    QTest::newRow("time followed by a date")
        << QStringLiteral("Name: Ann\r\nSent 10:30 12/05/2024\r\nOn 9:05 PM 05/June/2024\r\n"
                          "At 23:59 2024-12-31\r\nAt 0:15 31.12.2024")
        << QStringLiteral("Ann\r\n");
    // A time followed by other text is split at its colon, giving "30 room 4".
    QTest::newRow("time followed by other text")
        << QStringLiteral("Slot 10:30 room 4") << QStringLiteral("30 room 4\r\n");
    // A MailTo: prefix is dropped from the value.
    QTest::newRow("mailto link") << QStringLiteral("Email: MailTo:ann@example.test")
                                 << QStringLiteral("ann@example.test\r\n");
    // A comma in a value becomes a blank, so with the blank after it "1 Main St, Oslo" gives two
    // blanks; lone CR and LF also become blanks.
    QTest::newRow("comma and line breaks in a value")
        << QStringLiteral("Address: 1 Main St, Oslo\r\nNote: a\rb\nc")
        << QStringLiteral("1 Main St  Oslo, a b c\r\n");
    // An empty value still takes its place in the list, hence the leading ", ".
    QTest::newRow("empty value keeps its place")
        << QStringLiteral("Phone:\r\nName: Ann") << QStringLiteral(", Ann\r\n");
    // With no field the result is just the line break.
    QTest::newRow("no field") << QStringLiteral("just text") << QStringLiteral("\r\n");
    // HTML tags and <br> separate fields like line breaks do.
    QTest::newRow("HTML form") << QStringLiteral("<p>Name: Ann</p><br>City: Oslo")
                               << QStringLiteral("Ann, Oslo\r\n");
}

void tst_RuleActions::webFormData()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReceivedMailTexts::GetWebFormData(text), expected);
}

void tst_RuleActions::webFormField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // GetFromWebForm gives the value of the first line whose field name matches, to the end of
    // that line or of the text.
    QTest::newRow("last line without a break")
        << QStringLiteral("Name: Ann\r\nEmail: ann@example.test") << QStringLiteral("Email")
        << QStringLiteral("ann@example.test");
    // The field name matches whatever its case, and a blank before the colon is allowed.
    QTest::newRow("blank before the colon")
        << QStringLiteral("EMAIL : c@example.test\nx") << QStringLiteral("Email")
        << QStringLiteral("c@example.test");
    // "Name" is found inside "First Name", which comes first, so the result is Ann, not Bo.
    QTest::newRow("first occurrence anywhere") << QStringLiteral("First Name: Ann\r\nName: Bo")
                                               << QStringLiteral("Name") << QStringLiteral("Ann");
    // An empty Email field falls back to an address found elsewhere in the text.
    QTest::newRow("empty Email falls back to an address")
        << QStringLiteral("Email:\r\nwrite to bob@example.test today") << QStringLiteral("Email")
        << QStringLiteral("bob@example.test");
    // A missing field gives an empty string.
    QTest::newRow("missing field")
        << QStringLiteral("City: Oslo") << QStringLiteral("Name") << QString();
}

void tst_RuleActions::webFormField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(ReceivedMailTexts::GetFromWebForm(text, field), expected);
}

void tst_RuleActions::sentMessageToWebForm()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    // The file's first line is a Subject header; bracketed names are filled from the form whatever
    // their case.
    const QString file =
        f.base.folder.writeFile(QStringLiteral("Messages/thanks.txt"),
                                "Subject: Thanks [Name]\r\nDear [name], we write to [EMAIL].");
    const QString reply = f.base.folder.writeFile(QStringLiteral("Messages/r.txt"), "R");
    // Three actions: the web form answer, a reply to the sender, and adding the form's data to a
    // list file.
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("SentMessageToWebForm(%1[/docs/a.pdf]|#|)\r\nReply(%2|#|)\r\n"
                             "ProcessWebForm(/lists/form.txt|#|)")
                  .arg(file, reply));
    const auto mail = RuleEngineFixture::message(PlainMail);
    const QString form = QStringLiteral("<html>Name: Ann<br>Email: ann@form.test<br></html>");
    // The form is passed as the body argument; it is HTML with <br> between fields.
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, form, Date, *mail));

    const MailCollection queued = f.outbox(); // by MailTo
    QCOMPARE(queued.size(), 2);
    const clsMail &answer = *queued.at(1);
    verifyQueued(answer, f.clock.now());
    QCOMPARE(answer.MailTo, QStringLiteral("ann@form.test"));
    // The subject from the file gets its placeholder filled and the "Re: " prefix.
    QCOMPARE(answer.Subject, QStringLiteral("Re: Thanks Ann"));
    QCOMPARE(answer.MessageText123, QStringLiteral("Dear Ann, we write to ann@form.test."));
    QCOMPARE(answer.MessageType, 2);
    QCOMPARE(answer.AttachFile, QStringLiteral("/docs/a.pdf"));
    // The next action still sees the received subject.
    QCOMPARE(queued.at(0)->Subject, QStringLiteral("Re: Free offer inside"));
    // ProcessWebForm adds the whole form line built by GetWebFormData, line break included, to the
    // list.
    QCOMPARE(f.host.calls, QStringList(QStringLiteral(
                               "SubscribeToList(/lists/form.txt|Ann, ann@form.test\r\n)")));
    QVERIFY(f.session.m_sSessionLog.contains(
        QStringLiteral("Sent Message to WebForm: Send message to  ann@form.test") + CrLf));
    QVERIFY(f.session.m_sSessionLog.contains(
        QStringLiteral("Process Web Form -- add address to file: /lists/form.txt") + CrLf));
}

void tst_RuleActions::webFormWithoutAddressQueuesNothing()
{
    RuleEngineFixture f;
    const QString file = f.base.folder.writeFile(QStringLiteral("Messages/t.txt"), "T");
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("SentMessageToWebForm(%1|#|)").arg(file));
    const auto mail = RuleEngineFixture::message(PlainMail);
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients,
                        QStringLiteral("Name: Ann\r\nEmail: none given"), Date, *mail);
    QVERIFY(f.outbox().isEmpty());
    // Nothing queued, so the outbox flag stays 0.
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
}

void tst_RuleActions::listActionsGoThroughTheHost_data()
{
    // A database location whose password must never reach the log.
    const QString db = QStringLiteral("SN:db(DB:SQL Server;DN:d;UN:u;PW:pw;TB:t)");
    const QString sender = QStringLiteral("boss@example.test");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("call"); // empty: nothing asked of the host
    // Rows give an action and the one call the host must receive for it.
    QTest::newRow("add to a file") << QStringLiteral("AddMailingList(/l/a.txt|#|)")
                                   << QStringLiteral("SubscribeToList(/l/a.txt|%1)").arg(sender);
    QTest::newRow("add to a Windows file")
        << QStringLiteral("AddMailingList(C:\\l\\a.txt|#|)")
        << QStringLiteral("SubscribeToList(C:\\l\\a.txt|%1)").arg(sender);
    // A database location adds through SubscribeToDB with a last field of 1; removal below uses 0.
    QTest::newRow("add to a table") << QStringLiteral("AddMailingList(%1|#|)").arg(db)
                                    << QStringLiteral("SubscribeToDB(%1|%2|1)").arg(db, sender);
    QTest::newRow("remove from a file") << QStringLiteral("RemoveMailingList(/l/a.txt|#|)")
                                        << QStringLiteral("RemoveAddress(/l/a.txt|%1)").arg(sender);
    QTest::newRow("remove from a table")
        << QStringLiteral("RemoveMailingList(%1|#|)").arg(db)
        << QStringLiteral("SubscribeToDB(%1|%2|0)").arg(db, sender);
    // Targets that are no list file or database location ask nothing of the host and are logged as
    // skipped.
    QTest::newRow("add to an address")
        << QStringLiteral("AddMailingList(x@example.test|#|)") << QString();
    QTest::newRow("remove from Outlook")
        << QStringLiteral("RemoveMailingList(Outlook:1|#|)") << QString();
    QTest::newRow("web form to a table")
        << QStringLiteral("ProcessWebForm(%1|#|)").arg(db) << QString();
}

void tst_RuleActions::listActionsGoThroughTheHost()
{
    QFETCH(QString, action);
    QFETCH(QString, call);
    RuleEngineFixture f;
    f.session.TestRule = true;
    f.addRule(QStringLiteral("A"), QString(), action);
    const auto mail = RuleEngineFixture::message(PlainMail);
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail);
    QCOMPARE(f.host.calls, call.isEmpty() ? QStringList() : QStringList(call));
    const QString &log = f.session.m_sSessionLog;
    // The password of the database location is masked in every row.
    QVERIFY(!log.contains(QStringLiteral("PW:pw")));
    // Only the skipped rows check that the refusal reaches both logs.
    if (call.isEmpty()) {
        QVERIFY(log.contains(QStringLiteral(" skipped: not a list file: ")));
        QVERIFY(f.errorLog().join(CrLf).contains(QStringLiteral("not a list file: ")));
    }
}

void tst_RuleActions::senderThatIsNoSingleRecord()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("AddMailingList(/l/a.txt|#|)\r\nRemoveMailingList(/l/a.txt|#|)"));
    // A quoted local part holding a comma, which is legal in a header but cannot be stored as one
    // list record.
    const auto mail =
        RuleEngineFixture::message("From: \"a,b\"@example.test\r\nSubject: s\r\n\r\nb\r\n");
    // The parser keeps the comma, so it is the list actions that must refuse it.
    QVERIFY(mail->FromAddress().contains(u','));
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), QStringLiteral("b"), Date,
                        *mail);
    // Neither the addition nor the removal reaches the host.
    QVERIFY(f.host.calls.isEmpty());
    // Each of the two actions logs its own refusal.
    QCOMPARE(f.session.m_sSessionLog.count(QStringLiteral("holds a line break or a comma")), 2);
}

void tst_RuleActions::startProgramWithoutArguments()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    // A folder name with a blank and a semicolon, so a split at either would break the program
    // path.
    const QString folder = f.base.folder.path(QStringLiteral("my tools;x"));
    const QString marker = folder + QStringLiteral("/ran.txt");
    // The script appends its argument count to ran.txt beside it.
    const QString program =
        f.base.folder.writeFile(QStringLiteral("my tools;x/note it.sh"),
                                "#!/bin/sh\necho \"$#\" >> \"$(dirname \"$0\")/ran.txt\"\n");
    // The written script must be executable to start.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("StartProgram(%1|#|)\r\nDelete(|#|)").arg(program));
    const auto mail = RuleEngineFixture::message(PlainMail);
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail));
    // QTRY_COMPARE polls, since the program may still be running when ApplyRules returns; "0"
    // shows it got no arguments.
    QTRY_COMPARE(TestDataFolder::readFile(marker), QByteArray("0\n"));
    // Starting a program does not stop the actions after it.
    QCOMPARE(f.session.m_sDeleteMark, QStringLiteral("Delete"));
    QVERIFY(f.session.m_sSessionLog.contains(QStringLiteral("Start Program: ") + program + CrLf));
}

void tst_RuleActions::programThatCannotStartEndsTheRules()
{
    RuleEngineFixture f;
    // A path in the test folder that names no file.
    const QString missing = f.base.folder.path(QStringLiteral("no such program"));
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("StartProgram(%1|#|)\r\nDelete(|#|)").arg(missing));
    // A second rule, which must not run once the first cannot start its program.
    f.addRule(QStringLiteral("B"), QString(), QStringLiteral("Forward(/l.txt|#|)"));
    const auto mail = RuleEngineFixture::message(PlainMail);
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients, Body, Date, *mail));
    // The Delete after the failed start did not run.
    QVERIFY(f.session.m_sDeleteMark.isEmpty());
    // Rule B's forward was never queued.
    QVERIFY(f.outbox().isEmpty());
    const QString &log = f.session.m_sSessionLog;
    QVERIFY(log.contains(QStringLiteral("Error: The program cannot be started: ") + missing));
    // The log names the action that failed.
    QVERIFY(log.contains(CrLf + QStringLiteral("Action: StartProgram(")));
    // The log ends with a line of forty "=" characters.
    QVERIFY(log.endsWith(QString(40, u'=')));
    // Rule A is not reported as completed.
    QVERIFY(!log.contains(QStringLiteral("Completed message rule: A")));
}

void tst_RuleActions::aTreatmentRunAgainRepeatsOnlyWhatIsSafe()
{
    // The treatment of the message was cut off in an earlier session; this
    // is no rule test run, and still the log says what was left out.
    RuleEngineFixture f;
    // Repeat marks the message as one whose treatment was cut off before.
    f.session.Repeat = true;
    const QString db = QStringLiteral("SN:db(DB:SQL Server;DN:d;UN:u;PW:pw;TB:t)");
    const QString file =
        f.base.folder.writeFile(QStringLiteral("Messages/thanks.txt"), "Thank you.");
    // Started, it would end the rules before the deletion.
    const QString missing = f.base.folder.path(QStringLiteral("no such program"));
    // Every kind of action in one rule, in this order, followed by a second rule that adds to a
    // database list.
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("Reply(%1|#|)\r\nAddMailingList(/l/a.txt|#|)\r\nForward(%2|#|)\r\n"
                             "SentMessage(%1|#|/l/b.txt)\r\nStartProgram(%3|#|)\r\n"
                             "RemoveMailingList(/l/c.txt|#|)\r\nProcessWebForm(/l/form.txt|#|)\r\n"
                             "SentMessageToWebForm(%1|#|)\r\nDelete(|#|)")
                  .arg(file, db, missing));
    f.addRule(QStringLiteral("B"), QString(), QStringLiteral("AddMailingList(%1|#|)").arg(db));
    const auto mail = RuleEngineFixture::message(PlainMail);
    QVERIFY(f.engine.ApplyRules(mail->Subject(), mail->FromName(), Recipients,
                                QStringLiteral("Name: Ann\r\nEmail: ann@example.test"), Date,
                                *mail));

    // What takes an address out or deletes runs as before; additions are
    // made unless the list has them already.
    const QString sender = QStringLiteral("boss@example.test");
    // Additions carry "unless listed" so a repeated run adds no duplicate; removal runs as usual.
    // The calls come in rule order, rule B's last.
    QCOMPARE(f.host.calls,
             QStringList({QStringLiteral("SubscribeToList(/l/a.txt|%1|unless listed)").arg(sender),
                          QStringLiteral("RemoveAddress(/l/c.txt|%1)").arg(sender),
                          QStringLiteral("SubscribeToList(/l/form.txt|Ann, ann@example.test\r\n"
                                         "|unless listed)"),
                          QStringLiteral("SubscribeToDB(%1|%2|1|unless listed)").arg(db, sender)}));
    // Deletion runs again as before.
    QCOMPARE(f.session.m_sDeleteMark, QStringLiteral("Delete"));
    // Nothing is queued or started again.
    QVERIFY(f.outbox().isEmpty());
    // Nothing was queued, so the flag stays 0.
    QCOMPARE(Globals::g_bOutboxChanged, qint16(0));
    const QString heading = QStringLiteral("frmReceiveMail_ApplyRules: rule 'A': ");
    const QString why = QStringLiteral(" left out: the treatment of this message was cut off in "
                                       "an earlier session, which may have run it already");
    // Each left-out action is named with its argument; the Forward's database location has its
    // password masked.
    const QStringList leftOut = {heading + QStringLiteral("Reply(") + file + u')' + why,
                                 heading
                                     + QStringLiteral("Forward(SN:db(DB:SQL Server;DN:d;UN:u;"
                                                      "PW:***;TB:t))")
                                     + why,
                                 heading + QStringLiteral("SentMessage(") + file + u')' + why,
                                 heading + QStringLiteral("StartProgram(") + missing + u')' + why,
                                 heading + QStringLiteral("SentMessageToWebForm(") + file + u')'
                                     + why};
    // Exactly these lines, in the rule's action order, carry " left out: " in the error log.
    QCOMPARE(f.errorLog().filter(QStringLiteral(" left out: ")), leftOut);
    // The same lines appear in the session log just before the rule's completion line, though
    // TestRule is not set.
    QVERIFY2(f.session.m_sSessionLog.contains(leftOut.join(CrLf) + CrLf
                                              + QStringLiteral("Completed message rule: A")),
             qPrintable(f.session.m_sSessionLog));
}

void tst_RuleActions::automaticAnswersAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("headers");
    // Sets the session's returned-mail flag for the row.
    QTest::addColumn<bool>("returned");   // the session took it for returned mail
    // The refusal reason expected for the reply; an empty value means the reply is queued.
    QTest::addColumn<QString>("refused"); // why the reply is left out; empty: queued
    // Whether the forward to the staff list is still queued.
    QTest::addColumn<bool>("forwarded");
    const QByteArray boss = "Boss Man <boss@example.test>";
    QTest::newRow("a person's message") << boss << QByteArray() << false << QString() << true;
    QTest::newRow("auto-replied")
        << boss << QByteArray("Auto-Submitted: auto-replied\r\n") << false
        << QStringLiteral("the message was sent automatically (Auto-Submitted: auto-replied)")
        << false;
    // A comment in parentheses is dropped from the reason; the value keeps its case.
    QTest::newRow("auto-generated with a comment")
        << boss << QByteArray("Auto-Submitted: Auto-Generated (daily report)\r\n") << false
        << QStringLiteral("the message was sent automatically (Auto-Submitted: Auto-Generated)")
        << false;
    // "no" is the one Auto-Submitted value that allows a reply.
    QTest::newRow("Auto-Submitted: no")
        << boss << QByteArray("Auto-Submitted: no\r\n") << false << QString() << true;
    // Bulk, list and junk are refused whatever their case; "LIST" is echoed as written.
    for (const QByteArray &precedence :
         {QByteArray("bulk"), QByteArray("LIST"), QByteArray("junk")})
        QTest::newRow(QByteArray("Precedence: " + precedence).constData())
            << boss << QByteArray("Precedence: " + precedence + "\r\n") << false
            << QStringLiteral("the message is bulk or list mail (Precedence: %1)")
                   .arg(QString::fromLatin1(precedence))
            << false;
    // Other Precedence values do not stop the reply.
    QTest::newRow("other precedence")
        << boss << QByteArray("Precedence: first-class\r\n") << false << QString() << true;
    QTest::newRow("List-Id") << boss << QByteArray("List-Id: <news.example.test>\r\n") << false
                             << QStringLiteral("the message comes from a mailing list (List-Id)")
                             << false;
    // Either list header alone is enough; the reason echoes the header name as written in the
    // message.
    QTest::newRow("List-Unsubscribe alone")
        << boss << QByteArray("list-unsubscribe: <mailto:off@example.test>\r\n") << false
        << QStringLiteral("the message comes from a mailing list (list-unsubscribe)") << false;
    // A Return-Path holding only a blank counts as empty and is shown as "<>".
    QTest::newRow("empty Return-Path")
        << boss << QByteArray("Return-Path: < >\r\n") << false
        << QStringLiteral("the message is a delivery report (Return-Path: <>)") << false;
    QTest::newRow("a person's Return-Path")
        << boss << QByteArray("Return-Path: <boss@example.test>\r\n") << false << QString() << true;
    // Local parts such as MAILER-DAEMON and postmaster mark a mail system address.
    QTest::newRow("MAILER-DAEMON")
        << QByteArray("Mail Delivery System <MAILER-DAEMON@mx.example.test>") << QByteArray()
        << false
        << QStringLiteral("the address belongs to a mail system (MAILER-DAEMON@mx.example.test)")
        << false;
    QTest::newRow("postmaster")
        << QByteArray("postmaster@example.test") << QByteArray() << false
        << QStringLiteral("the address belongs to a mail system (postmaster@example.test)")
        << false;
    // Comes from the session flag, not from any header.
    QTest::newRow("returned mail")
        << boss << QByteArray() << true << QStringLiteral("the message is returned mail") << false;
    QTest::newRow("from the account itself")
        << QByteArray("sales@example.test") << QByteArray() << false
        << QStringLiteral("the address is one of this program's own accounts (sales@example.test)")
        << false;
    // Matched against another account's reply address whatever its case.
    QTest::newRow("from another account's reply address")
        << QByteArray("Replies@Example.test") << QByteArray() << false
        << QStringLiteral(
               "the address is one of this program's own accounts (Replies@Example.test)")
        << false;
    // The self-loop: each reply answered the one before. A forward goes to
    // the rule's list, not to the Reply-To, and still goes.
    QTest::newRow("Reply-To naming the account")
        << boss << QByteArray("Reply-To: Sales <SALES@example.test>\r\n") << false
        << QStringLiteral("the address is one of this program's own accounts (SALES@example.test)")
        << true;
    // The reply address is refused, but the message itself was not sent automatically, so the
    // forward goes.
    QTest::newRow("Reply-To naming a mail system")
        << boss << QByteArray("Reply-To: mailer-daemon@example.test\r\n") << false
        << QStringLiteral("the address belongs to a mail system (mailer-daemon@example.test)")
        << true;
}

void tst_RuleActions::automaticAnswersAreLeftOut()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, headers);
    QFETCH(bool, returned);
    QFETCH(QString, refused);
    QFETCH(bool, forwarded);

    RuleEngineFixture f;
    f.session.TestRule = true;
    // The receiving account's own address, compared with From and Reply-To.
    f.session.Account->UserEmail = QStringLiteral("sales@example.test");
    // A second account whose reply address the rows also check.
    auto shop = clsAccountPtr::create();
    shop->Name = QStringLiteral("Shop");
    shop->AccountType = 1;
    shop->UserEmail = QStringLiteral("shop@example.test");
    shop->ReplyEmail = QStringLiteral("replies@example.test");
    QVERIFY(f.base.catalog->AddAccount(shop));
    const QString file = f.base.folder.writeFile(QStringLiteral("Messages/t.txt"), "Thanks");
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("Reply(%1|#|)\r\nForward(/lists/staff.txt|#|)").arg(file));
    f.session.ReturnedMail = returned;
    const auto mail = RuleEngineFixture::message(mailFrom(from, headers));
    f.apply(*mail, QStringLiteral("Hello"));

    clsMailPtr reply;
    clsMailPtr forward;
    const MailCollection queued = f.outbox();
    // The forward goes to a path starting with "/", the reply to an address, so the first
    // character tells them apart.
    for (const clsMailPtr &mail : queued)
        (mail->MailTo.startsWith(u'/') ? forward : reply) = mail;
    // One for an allowed reply plus one for an allowed forward; for "Reply-To naming the account"
    // that is 0 + 1 = 1.
    QCOMPARE(queued.size(), qsizetype(refused.isEmpty()) + qsizetype(forwarded));
    const QString errors = f.errorLog().join(CrLf);
    if (refused.isEmpty()) {
        QVERIFY(reply);
        QCOMPARE(reply->Subject, QStringLiteral("Re: Question"));
        // A queued reply is marked auto-replied, so a program on the other side can refuse to
        // answer it.
        QCOMPARE(reply->AutoSubmitted, QStringLiteral("auto-replied"));
    } else {
        // The address in the refusal depends on the row (From or Reply-To), so a pattern matches
        // it and the reason is compared exactly.
        QVERIFY2(QRegularExpression(QStringLiteral("frmReceiveMail_Reply: no automatic reply to "
                                                   "\\S+@\\S+: ")
                                    + QRegularExpression::escape(refused))
                     .match(errors)
                     .hasMatch(),
                 qPrintable(errors));
        QVERIFY(f.session.m_sSessionLog.contains(QStringLiteral("Reply skipped: no automatic")));
    }
    if (forwarded) {
        QVERIFY(forward);
        QCOMPARE(forward->MailTo, QStringLiteral("/lists/staff.txt"));
        QCOMPARE(forward->AutoSubmitted, QStringLiteral("auto-generated"));
    } else {
        // A refused forward names its list and gives the same reason as the reply.
        QVERIFY2(
            errors.contains(
                QStringLiteral("frmReceiveMail_Forward: no automatic forward to /lists/staff.txt: ")
                + refused),
            qPrintable(errors));
    }
}

void tst_RuleActions::oneReplyPerAddressWithinThePeriod()
{
    RuleEngineFixture f;
    // Replies are recorded per account id.
    f.session.Account->id = 7;
    const QString file = f.base.folder.writeFile(QStringLiteral("Messages/t.txt"), "Thanks");
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Reply(%1|#|)").arg(file));
    const auto boss = RuleEngineFixture::message(mailFrom("boss@example.test"));
    const auto bossAgain = RuleEngineFixture::message(mailFrom("BOSS@example.test"));
    const auto ann = RuleEngineFixture::message(mailFrom("ann@example.test"));

    // First reply at time t.
    f.apply(*boss, QStringLiteral("Hello"));
    f.clock.advanceSeconds(3600);
    // An hour later the same address in upper case gets no reply.
    f.apply(*bossAgain, QStringLiteral("Hello"));
    // Another address still gets one.
    f.apply(*ann, QStringLiteral("Hello"));
    QCOMPARE(f.outbox().size(), 2); // boss once, ann once
    // The skipped reply is logged once.
    QCOMPARE(f.errorLog().filter(QStringLiteral("replied to it automatically on")).size(), 1);

    // Another account answers for itself.
    f.session.Account->id = 8;
    // Account 8 has not answered this address yet, so it replies.
    f.apply(*boss, QStringLiteral("Hello"));
    QCOMPARE(f.outbox().size(), 3);

    // A restarted program still knows whom it answered.
    f.session.Account->id = 7;
    // A new engine on the same session and host, to show the record is kept outside the engine.
    RuleEngine restarted(f.session, f.host);
    const auto applyAfterRestart = [&] {
        restarted.ApplyRules(boss->Subject(), boss->FromName(), QString(), QStringLiteral("Hello"),
                             QString(), *boss);
    };
    applyAfterRestart();
    // The reply from the restarted engine is refused.
    QCOMPARE(f.outbox().size(), 3);

    // Past the period the address gets a reply again, and the record keeps
    // only what is younger than the period.
    f.clock.advanceSeconds(7 * 24 * 3600 - 3600 + 1);
    applyAfterRestart();
    // The address gets a reply again.
    QCOMPARE(f.outbox().size(), 4);
    const QStringList record =
        QString::fromUtf8(TestDataFolder::readFile(AutomaticAnswers::ReplyRecord::DefaultPath()))
            .split(u'\n', Qt::SkipEmptyParts);
    // The old account 7 boss entry is gone; ann's and account 8's entries, written an hour after
    // it, are 601201 seconds old and stay, and the new reply adds one.
    QCOMPARE(record.size(), 3);
    // Each record line starts with account id, a tab, the address and another tab.
    QVERIFY(record.at(0).startsWith(QStringLiteral("7\tann@example.test\t")));
    QVERIFY(record.at(1).startsWith(QStringLiteral("8\tboss@example.test\t")));
    QVERIFY(record.at(2).startsWith(QStringLiteral("7\tboss@example.test\t")));
}

void tst_RuleActions::receivedMarkupStaysText()
{
    RuleEngineFixture f;
    // An HTML reply file, so the received text is quoted into HTML.
    const QString reply = f.base.folder.writeFile(QStringLiteral("Messages/reply.htm"),
                                                  "<html><body><p>Thanks</p></body></html>");
    // An HTML web form answer with a subject line and a placeholder.
    const QString form = f.base.folder.writeFile(QStringLiteral("Messages/form.html"),
                                                 "Subject: Hi [Name]\r\n<p>Dear [Name]</p>");
    f.addRule(QStringLiteral("A"), QString(),
              QStringLiteral("Reply(%1|#|)\r\nSentMessageToWebForm(%2|#|)").arg(reply, form));
    // A text message whose Reply-To names a third party.
    const QByteArray hostile = "<a href=\"http://phish.test/\">Click to verify</a>"
                               "<img src=\"http://tracker.test/p.gif\">";
    // A text message whose body is markup, with a Reply-To different from From.
    const auto mail = RuleEngineFixture::message(
        "From: boss@example.test\r\nReply-To: victim@example.test\r\nSubject: s\r\n"
        "Content-Type: text/plain\r\n\r\n"
        + hostile + "\r\n");
    // The body argument holds the markup followed by form fields whose Name value is markup too.
    const QString body = QString::fromLatin1(hostile)
                         + QStringLiteral("\r\nName: <b onmouseover=x>Eve</b>\r\n"
                                          "Email: eve@example.test");
    f.apply(*mail, body);

    const MailCollection queued = f.outbox(); // eve, then victim
    QCOMPARE(queued.size(), 2);
    const QString replyHtml = queued.at(1)->MessageHTML123;
    QCOMPARE(queued.at(1)->MailTo, QStringLiteral("victim@example.test"));
    // The received markup is quoted escaped, with quotes as &quot;, so it shows as text.
    QVERIFY2(replyHtml.contains(QStringLiteral("&lt;a href=&quot;http://phish.test/&quot;&gt;Click "
                                               "to verify&lt;/a&gt;&lt;img src=&quot;"
                                               "http://tracker.test/p.gif&quot;&gt;<br>\r\n")),
             qPrintable(replyHtml));
    // No live link or image tag reaches the reply.
    QVERIFY(!replyHtml.contains(QStringLiteral("<a "))
            && !replyHtml.contains(QStringLiteral("<img")));

    const clsMail &answer = *queued.at(0);
    QCOMPARE(answer.MailTo, QStringLiteral("eve@example.test"));
    // The subject is plain text, so the form value stays as typed there.
    QCOMPARE(answer.Subject, QStringLiteral("Re: Hi <b onmouseover=x>Eve</b>")); // text, as typed
    // In the HTML body the form value is escaped.
    QCOMPARE(answer.MessageHTML123,
             QStringLiteral("<p>Dear &lt;b onmouseover=x&gt;Eve&lt;/b&gt;</p>"));
}

void tst_RuleActions::forwardFoldersGoOnceSent()
{
    RuleEngineFixture f;
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Forward(/l.txt|#|1)"));
    const QString root = f.base.folder.path(QStringLiteral("ForwardAttachs"));
    // Two attachments, both copied into one folder under ForwardAttachs.
    const auto mail = RuleEngineFixture::message(htmlMail({{"a.pdf", "A"}, {"b.pdf", "B"}}));
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), mail->Body(), Date, *mail);
    const QStringList files = f.outbox().value(0)->AttachFile.split(u',');
    QCOMPARE(files.size(), 2);
    const QString folder = QFileInfo(files.first()).path();
    QVERIFY(QFileInfo(folder).isDir());

    // The forward's own folder goes; a file the user listed stays, as does
    // a folder that only looks like a forward's.
    const QString mine = f.base.folder.writeFile(QStringLiteral("docs/forward-x/price.pdf"), "P");
    // The list passed holds both copies and a user's file whose folder name is like a forward's.
    RuleActions::RemoveForwardFolders(files.join(u',') + u',' + mine);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo::exists(mine));
    // The root folder itself stays.
    QVERIFY(QFileInfo(root).isDir());

    // A forward that cannot be queued leaves nothing behind.
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblMail"), QStringLiteral("INSERT")));
    // The failed queue must also remove the attachments it copied.
    f.engine.ApplyRules(mail->Subject(), mail->FromName(), QString(), mail->Body(), Date, *mail);
    // After the earlier removal the root was empty, so an empty listing shows the failed forward's
    // folder was removed.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Creates the application object that the dialogs and timers need, then runs every slot in order.
QTEST_MAIN(tst_RuleActions)
#include "tst_ruleactions.moc"
