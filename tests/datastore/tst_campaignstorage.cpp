/*
 * Qt Test cases for how the catalog stores campaign records across three tables: tblMail for the
 * row, tblMessage for the bodies and tblMailRule for the send-rule link. Before each case, init
 * makes a new data folder and a new database. Campaigns come from fullMail, go through AddMail,
 * UpdateMail, UpdateSentMail and DeleteMail, and are read back with GetMail, GetMails and
 * GetNotSendMails, then checked with compareMails. Failure cases add refusing triggers, strip
 * column constraints, drop a table or lower SQLite's bound-variable limit. They then check the
 * returned error, the log, and that none of the three tables is left half written.
 */
#include "IniFile.h"
#include "SendStatus.h"
#include "storage_support.h"

#include <QSqlDriver>
#include <QtTest>

#include <sqlite3.h>

namespace {

clsMailPtr fullMail(const QString &mailTo)
{
    auto m = clsMailPtr::create();
    m->MailType = clsMail::Outbox;
    m->MailTo = mailTo;
    // Field placeholders and both kinds of quote in the subject and bodies must come back
    // unchanged.
    m->Subject = QStringLiteral("Hello [Field:Name], it's \"new\"");
    m->Sent = QStringLiteral("05/June/2009 10:00:00 PM");
    m->Account = QStringLiteral("Work");
    m->MessageHTML123 = QStringLiteral("<p>Hi [Field:Name]</p>");
    m->MessageText123 = QStringLiteral("Hi [Field:Name]");
    m->MessageType = 2;
    m->AttachFile = QStringLiteral("/files/a.pdf,/files/b.pdf");
    m->NumberofEmailSent = 120;
    m->EmailToSend = QStringLiteral("1-500");
    m->Status = clsMail::StatusSending;
    m->Priority = 1;
    m->RequestRead = -1;
    m->BCC = -1;
    // Menu is set even though it is not stored; storesAndReadsEveryField checks that it reads back
    // false.
    m->Menu = true;
    m->Filter = QStringLiteral("[Country]=NZ");
    m->BCCDisplayAddr = QStringLiteral("list@example.org");
    m->TrackingEmail = true;
    m->AutoSubmitted = QStringLiteral("auto-replied");
    return m;
}

// Menu is left out because it is not stored. SendRuleID comes from the link table and the bodies
// from tblMessage, so this one comparison covers all three tables.
void compareMails(const clsMail &read, const clsMail &stored)
{
    QCOMPARE(read.SendRuleID, stored.SendRuleID);
    QCOMPARE(read.id, stored.id);
    QCOMPARE(read.MailType, stored.MailType);
    QCOMPARE(read.MailTo, stored.MailTo);
    QCOMPARE(read.Subject, stored.Subject);
    QCOMPARE(read.Sent, stored.Sent);
    QCOMPARE(read.Account, stored.Account);
    QCOMPARE(read.MessageHTML123, stored.MessageHTML123);
    QCOMPARE(read.MessageText123, stored.MessageText123);
    QCOMPARE(read.MessageType, stored.MessageType);
    QCOMPARE(read.AttachFile, stored.AttachFile);
    QCOMPARE(read.NumberofEmailSent, stored.NumberofEmailSent);
    QCOMPARE(read.EmailToSend, stored.EmailToSend);
    QCOMPARE(read.Status, stored.Status);
    QCOMPARE(read.Priority, stored.Priority);
    QCOMPARE(read.RequestRead, stored.RequestRead);
    QCOMPARE(read.BCC, stored.BCC);
    QCOMPARE(read.Filter, stored.Filter);
    QCOMPARE(read.BCCDisplayAddr, stored.BCCDisplayAddr);
    QCOMPARE(read.TrackingEmail, stored.TrackingEmail);
    QCOMPARE(read.AutoSubmitted, stored.AutoSubmitted);
}

// A failed result and an empty collection both give an empty list.
QStringList mailTos(const CatalogResult<MailCollection> &mails)
{
    QStringList found;
    if (mails) {
        for (const clsMailPtr &mail : *mails)
            found << mail->MailTo;
    }
    return found;
}

// Makes the open catalog's connection bind at most `count` values in one
// statement, as SQLite builds with a lower limit than this machine's do.
bool bindAtMost(int count)
{
    // The catalog's connections are the ones named "vv_catalog_<n>".
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("vv_catalog_")))
            continue;
        // database(name, false) returns the connection without opening it. The driver's handle is
        // a QVariant that holds the sqlite3 pointer, so the catalog's connection must already
        // exist when this is called.
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        // A handle of another type means there is no SQLite connection to limit, so report
        // failure.
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        // sqlite3_limit caps the number of bound parameters per statement on this one connection.
        // Only the first matching connection is changed.
        sqlite3_limit(*static_cast<sqlite3 *const *>(handle.constData()),
                      SQLITE_LIMIT_VARIABLE_NUMBER, count);
        return true;
    }
    return false;
}

qint32 sendRuleOf(FrameCatalog &catalog, qint32 mailId)
{
    const auto rows =
        catalog.Read(QStringLiteral("SELECT rlID FROM tblMailRule WHERE smID = ?"), {mailId});
    // -1 means no link row or more than one, so a single link can be told apart from none or from
    // duplicates.
    return rows && rows->recordCount() == 1 ? rows->record(0).number(QStringLiteral("rlID")) : -1;
}

} // namespace

class TestCampaignStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storesAndReadsEveryField();
    void newIdForgetsTheProgressOfTheLastCampaignWithIt();
    void storesTheBodyRowWithItsType();
    void updateTrimsAndRewritesTheLinks();
    void readsByFolderAndUnsent();
    void updateSentMailChangesOnlyProgress();
    void deletesByIdList();
    void nullColumns();
    void failedAddLeavesNothing_data();
    void failedAddLeavesNothing();
    void failedUpdateIsPassedOn();
    void deletedCampaignIsNotSavedAgain();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FrameCatalog> m_catalog;
};

void TestCampaignStorage::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_catalog = std::make_unique<FrameCatalog>();
    // The path is not kept, since these cases never read the raw file.
    useNewDatabase(*m_catalog);
}

void TestCampaignStorage::cleanup()
{
    m_catalog.reset();
    m_folder.reset();
}

void TestCampaignStorage::storesAndReadsEveryField()
{
    FrameCatalog &catalog = *m_catalog;
    auto rule = clsRulePtr::create();
    rule->rlType = clsRule::SendRule;
    QVERIFY(catalog.AddRule(rule));
    const auto mail = fullMail(QStringLiteral("/lists/customers.txt"));
    mail->SendRuleID = rule->id;
    // A body of over 100000 characters that ends in non-ASCII text checks that long Unicode bodies
    // are stored whole.
    mail->MessageHTML123 = QString(100000, QLatin1Char('x')) + QStringLiteral("ünï ✓");

    const auto added = catalog.AddMail(mail);
    QVERIFY(added);
    // The result holds the same pointer that was passed in, now carrying id 1.
    QCOMPARE(*added, mail);
    QCOMPARE(mail->id, 1);

    const auto read = catalog.GetMail(1);
    QVERIFY(read);
    QVERIFY(read != mail);
    compareMails(*read, *mail);
    QVERIFY(!read->Menu); // never stored
    QVERIFY(!catalog.GetMail(2));
}

void TestCampaignStorage::newIdForgetsTheProgressOfTheLastCampaignWithIt()
{
    FrameCatalog &catalog = *m_catalog;
    // WriteSendStatus keeps progress outside the database. Adding campaign 1 resets its progress
    // to "0".
    modUtility::WriteSendStatus(1, 40);
    modUtility::WriteSendStatus(7, 70);
    const auto first = fullMail(QStringLiteral("a@example.org"));
    QVERIFY(catalog.AddMail(first));
    QCOMPARE(first->id, 1);
    QCOMPARE(modUtility::ReadSendStatus(1), QStringLiteral("0"));

    const auto second = fullMail(QStringLiteral("b@example.org"));
    QVERIFY(catalog.AddMail(second));
    modUtility::WriteSendStatus(2, 20);
    QVERIFY(catalog.DeleteMail(QStringLiteral("2")));
    QCOMPARE(modUtility::ReadSendStatus(2), QStringLiteral("20")); // a delete keeps it

    const auto again = fullMail(QStringLiteral("c@example.org"));
    QVERIFY(catalog.AddMail(again));
    QCOMPARE(again->id, 2);
    // Reusing id 2 resets its progress, while id 7, never added, keeps its 70.
    QCOMPARE(modUtility::ReadSendStatus(2), QStringLiteral("0"));
    QCOMPARE(modUtility::ReadSendStatus(7), QStringLiteral("70"));
}

void TestCampaignStorage::storesTheBodyRowWithItsType()
{
    FrameCatalog &catalog = *m_catalog;
    const auto withBodies = fullMail(QStringLiteral("a@example.org"));
    withBodies->MessageText123.clear();
    const auto without = fullMail(QStringLiteral("b@example.org"));
    without->MessageHTML123.clear();
    without->MessageText123.clear();
    without->MessageType = 2;
    QVERIFY(catalog.AddMail(withBodies));
    QVERIFY(catalog.AddMail(without));

    // Each campaign gets one tblMessage row, even the one whose bodies are both empty.
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMessage")), 2);
    // The empty text body is stored as Null, not as empty text.
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMessage"),
                      QStringLiteral("smID = 1 AND msgMessageText IS NULL")),
             1);
    // GetMails(0) reads every folder.
    const auto mails = catalog.GetMails(0);
    QCOMPARE(mailTos(mails),
             (QStringList{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
    QCOMPARE(mails->at(0)->MessageHTML123, withBodies->MessageHTML123);
    QCOMPARE(mails->at(0)->MessageType, 2);
    // A plain-text campaign without text stays a plain-text campaign.
    QCOMPARE(mails->at(1)->MessageHTML123, QString());
    QCOMPARE(mails->at(1)->MessageText123, QString());
    QCOMPARE(mails->at(1)->MessageType, 2);

    // An update rewrites the row, whatever the bodies hold.
    withBodies->MessageHTML123.clear();
    // After the HTML body is cleared, the update writes Null over the old body instead of keeping
    // it.
    QVERIFY(catalog.UpdateMail(withBodies));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMessage"),
                      QStringLiteral("smID = 1 AND msgMessageHTML IS NULL")),
             1);
    // Updating a campaign with no bodies keeps exactly one row for it.
    QVERIFY(catalog.UpdateMail(without));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMessage")), 2);
    without->MessageText123 = QStringLiteral("now a text");
    QVERIFY(catalog.UpdateMail(without));
    QCOMPARE(catalog.GetMail(2)->MessageText123, QStringLiteral("now a text"));
    QCOMPARE(catalog.GetMail(2)->MessageType, 2);
}

void TestCampaignStorage::updateTrimsAndRewritesTheLinks()
{
    FrameCatalog &catalog = *m_catalog;
    const auto mail = fullMail(QStringLiteral(" list.txt "));
    mail->Subject = QStringLiteral("  Hello  ");
    mail->Filter = QStringLiteral(" [A]=1 ");
    QVERIFY(catalog.AddMail(mail));
    // AddMail stores MailTo as given; only UpdateMail trims.
    QCOMPARE(catalog.GetMail(1)->MailTo, QStringLiteral(" list.txt "));
    QCOMPARE(sendRuleOf(catalog, 1), -1); // no send rule, no link

    QVERIFY(catalog.UpdateMail(mail));
    const auto read = catalog.GetMail(1);
    // The update trims MailTo and Subject but not Filter, leaves the caller's record unchanged,
    // and writes a link row even for send rule 0.
    QCOMPARE(read->MailTo, QStringLiteral("list.txt"));
    QCOMPARE(read->Subject, QStringLiteral("Hello"));
    QCOMPARE(read->Filter, QStringLiteral(" [A]=1 "));
    QCOMPARE(read->SendRuleID, 0);
    QCOMPARE(sendRuleOf(catalog, 1), 0); // exactly one link row, rule 0
    QCOMPARE(mail->MailTo, QStringLiteral(" list.txt "));

    mail->SendRuleID = 5;
    QVERIFY(catalog.UpdateMail(mail));
    // The new rule replaces the link row; if a second row were left, sendRuleOf would give -1.
    QCOMPARE(sendRuleOf(catalog, 1), 5);
    QCOMPARE(catalog.GetMail(1)->SendRuleID, 5);
}

void TestCampaignStorage::readsByFolderAndUnsent()
{
    FrameCatalog &catalog = *m_catalog;
    // Added in this order, they get ids 1 to 4, and only two of them are Outbox.
    const std::pair<const char *, qint32> campaigns[] = {{"d@x.org", clsMail::Draft},
                                                         {"B@x.org", clsMail::Outbox},
                                                         {"c@x.org", clsMail::SentItems},
                                                         {"a@x.org", clsMail::Outbox}};
    for (const auto &[mailTo, folder] : campaigns) {
        const auto mail = fullMail(QString::fromLatin1(mailTo));
        mail->MailType = folder;
        QVERIFY(catalog.AddMail(mail));
    }

    // Outbox reads are sorted by address without regard to case, so a@ comes before B@ even though
    // B@ was added first.
    QCOMPARE(mailTos(catalog.GetMails(clsMail::Outbox)),
             (QStringList{QStringLiteral("a@x.org"), QStringLiteral("B@x.org")}));
    QCOMPARE(mailTos(catalog.GetMails(0)).size(), 4);
    // GetNotSendMails leaves out the SentItems campaign and sorts the Draft and Outbox ones by
    // address.
    const auto unsent = catalog.GetNotSendMails();
    QCOMPARE(mailTos(unsent), (QStringList{QStringLiteral("a@x.org"), QStringLiteral("B@x.org"),
                                           QStringLiteral("d@x.org")}));
    // Read without their filter, blind-copy and tracking settings.
    const clsMail &first = *unsent->first();
    QCOMPARE(first.Filter, QString());
    QCOMPARE(first.BCC, qint16(0));
    QCOMPARE(first.BCCDisplayAddr, QString());
    QVERIFY(!first.TrackingEmail);
    // RequestRead is still read and keeps fullMail's -1.
    QCOMPARE(first.RequestRead, qint16(-1));
    QCOMPARE(first.MessageText123, QStringLiteral("Hi [Field:Name]"));
    // The send timer sends what it reads here: the header goes along.
    QCOMPARE(first.AutoSubmitted, QStringLiteral("auto-replied"));
}

void TestCampaignStorage::updateSentMailChangesOnlyProgress()
{
    FrameCatalog &catalog = *m_catalog;
    // A null campaign gives a failed result.
    QVERIFY(!catalog.UpdateSentMail(nullptr));
    const auto mail = fullMail(QStringLiteral("a@x.org"));
    QVERIFY(catalog.AddMail(mail));

    // Only folder, status, count, range and sent time are expected to be written. The subject,
    // text body and send rule changed here must stay as stored.
    mail->MailType = clsMail::SentItems;
    mail->Status = clsMail::StatusSent;
    mail->NumberofEmailSent = 500;
    mail->EmailToSend = QStringLiteral("1-");
    mail->Sent = QStringLiteral("06/June/2009 10:00:00 PM");
    mail->Subject = QStringLiteral("not stored");
    mail->MessageText123 = QStringLiteral("not stored");
    mail->SendRuleID = 9;
    QCOMPARE(catalog.UpdateSentMail(mail), mail);

    const auto read = catalog.GetMail(1);
    QCOMPARE(read->MailType, qint32(clsMail::SentItems));
    QCOMPARE(read->Status, qint32(clsMail::StatusSent));
    QCOMPARE(read->NumberofEmailSent, 500);
    QCOMPARE(read->EmailToSend, QStringLiteral("1-"));
    QCOMPARE(read->Sent, QStringLiteral("06/June/2009 10:00:00 PM"));
    QCOMPARE(read->Subject, fullMail({})->Subject);
    QCOMPARE(read->MessageText123, fullMail({})->MessageText123);
    // It reads 0 rather than 9, so this call writes no link row.
    QCOMPARE(read->SendRuleID, 0);
}

void TestCampaignStorage::deletesByIdList()
{
    FrameCatalog &catalog = *m_catalog;
    for (int i = 1; i <= 3; ++i) {
        const auto mail = fullMail(QStringLiteral("m%1@x.org").arg(i));
        // Each campaign links to rule 1, so each has a row in all three tables: nine rows in all.
        mail->SendRuleID = 1;
        QVERIFY(catalog.AddMail(mail));
    }
    const auto total = [&] {
        return rowCount(catalog, QStringLiteral("tblMail"))
               + rowCount(catalog, QStringLiteral("tblMessage"))
               + rowCount(catalog, QStringLiteral("tblMailRule"));
    };
    // An empty id list succeeds and deletes nothing.
    QVERIFY(catalog.DeleteMail(QString()));
    QCOMPARE(total(), 9);

    QVERIFY(refuse(catalog, QStringLiteral("tblMailRule"), QStringLiteral("DELETE")));
    // The refused link delete fails the whole call, and all nine rows stay.
    QVERIFY(!catalog.DeleteMail(QStringLiteral("1,3")));
    QCOMPARE(total(), 9);
    QVERIFY(errorLog(*m_folder).contains(
        QStringLiteral("description: refused\r\nSource: DeleteMail(): \r\n")));
    QVERIFY(catalog.Execute(QStringLiteral("DROP TRIGGER refusetblMailRuleDELETE")));

    QVERIFY(catalog.DeleteMail(QStringLiteral("1,3")));
    QCOMPARE(total(), 3);
    QCOMPARE(mailTos(catalog.GetMails(0)), QStringList{QStringLiteral("m2@x.org")});

    // More ids than SQLite binds in one statement: deleted in parts, all
    // or nothing.
    QVERIFY(bindAtMost(999));
    // Id 2500 falls in the last part, and its link row is the one the trigger below refuses.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMail (smID, smType) VALUES (2500, 2)")));
    QVERIFY(
        catalog.Execute(QStringLiteral("INSERT INTO tblMailRule (smID, rlID) VALUES (2500, 1)")));
    QStringList ids;
    for (int id = 2; id <= 2500; ++id)
        ids << QString::number(id);
    const QString longList = ids.join(QLatin1Char(','));
    QVERIFY(catalog.Execute(QStringLiteral("CREATE TRIGGER keepLast BEFORE DELETE ON tblMailRule "
                                           "WHEN old.smID = 2500 "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!catalog.DeleteMail(longList));
    // The refusal in the last part undoes the earlier parts too: campaign 2 keeps its three rows
    // and 2500 its two, five in all.
    QCOMPARE(total(), 5);
    QVERIFY(catalog.Execute(QStringLiteral("DROP TRIGGER keepLast")));
    QVERIFY(catalog.DeleteMail(longList));
    QCOMPARE(total(), 0);
}

void TestCampaignStorage::nullColumns()
{
    FrameCatalog &catalog = *m_catalog;
    QVERIFY(withoutConstraints(catalog, QStringLiteral("tblMail")));
    // Null in every column but the id, and in the bodies' type.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMail (smID) VALUES (1)")));
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMessage (smID, msgMessageText) "
                                           "VALUES (1, 'Hi')")));
    const auto read = catalog.GetMail(1);
    QVERIFY(read);
    // A Null status reads as StatusWaiting and a Null msgType as 1; the other fields keep
    // clsMail's defaults.
    clsMail defaults;
    defaults.id = 1;
    defaults.Status = clsMail::StatusWaiting;
    defaults.Priority = 2; // the column's default
    defaults.MessageType = 1;
    defaults.MessageText123 = QStringLiteral("Hi");
    compareMails(*read, defaults);

    // A row whose value cannot be read is left out and logged; the folder
    // shows the rows around it.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMail (smID, smType, smMailto, "
                                           "smRequestRead) VALUES (2, 2, 'bad.txt', 'yes')")));
    // Row 3 has Null in smPriority, which reads as the default, while row 2's text 'yes' cannot be
    // read as RequestRead.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMail (smID, smType, smMailto, "
                                           "smPriority) VALUES (3, 2, 'good.txt', NULL)")));
    QCOMPARE(mailTos(catalog.GetMails(clsMail::Outbox)), QStringList{QStringLiteral("good.txt")});
    QCOMPARE(mailTos(catalog.GetNotSendMails()), QStringList{QStringLiteral("good.txt")});
    QVERIFY(!catalog.GetMail(2));
    // Counted three times, since GetMails, GetNotSendMails and GetMail each met row 2.
    QCOMPARE(errorLog(*m_folder).count(
                 QStringLiteral("RaiseError: 13 - description: The row smID=2 cannot be read and "
                                "is left out: Type mismatch\r\nSource: ReadMails()\r\n")),
             3);
    // A campaign whose send rule cannot be read fails the read, passed on.
    QVERIFY(catalog.Execute(QStringLiteral("DROP TABLE tblMailRule")));
    const auto failed = catalog.GetNotSendMails();
    // The failure comes back as the result's error, with its source and description, not as an
    // empty collection.
    QVERIFY(!failed);
    QCOMPARE(failed.error().source, QStringLiteral("GetNotSendMails()"));
    QCOMPARE(failed.error().description,
             QStringLiteral("GetNotSendMails error: no such table: tblMailRule"));
    // The lower-level read of the rule link also logs a line of its own.
    const QString log = errorLog(*m_folder);
    QVERIFY(log.contains(
        QStringLiteral("clsCateLog_GetMailRule Error: no such table: tblMailRule\r\n")));
}

void TestCampaignStorage::failedAddLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the campaign row") << "tblMail";
    QTest::newRow("the bodies") << "tblMessage";
    QTest::newRow("the send-rule link") << "tblMailRule";
}

void TestCampaignStorage::failedAddLeavesNothing()
{
    QFETCH(QString, table);
    FrameCatalog &catalog = *m_catalog;
    // Per run, exactly one of the three inserts a campaign needs is refused.
    QVERIFY(refuse(catalog, table, QStringLiteral("INSERT")));
    const auto mail = fullMail(QStringLiteral("list.txt"));
    mail->SendRuleID = 3;
    mail->Subject = QStringLiteral("secret-subject");

    const auto added = catalog.AddMail(mail);
    QVERIFY(!added);
    // The record still receives id 1 even though the add fails.
    QCOMPARE(mail->id, 1);
    QCOMPARE(added.error().source, QStringLiteral("AddMail(): "));
    QVERIFY2(added.error().description.startsWith(QStringLiteral("refused - INSERT INTO ") + table),
             qPrintable(added.error().description));
    // Whichever insert failed, none of the three tables keeps a row.
    for (const char *stored : {"tblMail", "tblMessage", "tblMailRule"})
        QCOMPARE(rowCount(catalog, QLatin1String(stored)), 0);
    const QString log = errorLog(*m_folder);
    QVERIFY(log.contains(QStringLiteral("AddMail_SQL: INSERT INTO ") + table));
    // The log names the failed statement but not the subject being stored.
    QVERIFY(!log.contains(QStringLiteral("secret-subject")));
}

void TestCampaignStorage::failedUpdateIsPassedOn()
{
    FrameCatalog &catalog = *m_catalog;
    const auto mail = fullMail(QStringLiteral("list.txt"));
    QVERIFY(catalog.AddMail(mail));
    QVERIFY(refuse(catalog, QStringLiteral("tblMessage"), QStringLiteral("UPDATE")));

    mail->Subject = QStringLiteral("changed");
    mail->SendRuleID = 4;
    // Bodies refuse updates, so this update cannot finish.
    const auto updated = catalog.UpdateMail(mail);
    QVERIFY(!updated);
    QCOMPARE(updated.error().source, QStringLiteral("Updatemail(): "));
    QVERIFY(updated.error().description.startsWith(QStringLiteral("refused - UPDATE tblMessage")));
    const auto read = catalog.GetMail(1);
    QCOMPARE(read->Subject, fullMail({})->Subject);
    // The subject in tblMail stays as first stored and no link to rule 4 exists, so nothing of the
    // failed update remains.
    QCOMPARE(sendRuleOf(catalog, 1), -1);
}

void TestCampaignStorage::deletedCampaignIsNotSavedAgain()
{
    FrameCatalog &catalog = *m_catalog;
    // A campaign still open in its editor while it is deleted.
    const auto open = fullMail(QStringLiteral("list.txt"));
    open->SendRuleID = 5;
    QVERIFY(catalog.AddMail(open));
    QVERIFY(catalog.DeleteMail(QStringLiteral("1")));

    const auto updated = catalog.UpdateMail(open);
    QVERIFY(!updated);
    // The deleted campaign is not written back; the error carries NoCurrentRecord and names the
    // UPDATE on tblMail.
    QCOMPARE(updated.error().number, CatalogErrorNumber::NoCurrentRecord);
    QCOMPARE(updated.error().source, QStringLiteral("Updatemail(): "));
    QVERIFY2(updated.error().description.startsWith(
                 QStringLiteral("The record no longer exists. - UPDATE tblMail SET")),
             qPrintable(updated.error().description));
    for (const char *table : {"tblMail", "tblMessage", "tblMailRule"})
        QCOMPARE(rowCount(catalog, QLatin1String(table)), 0);

    // Bodies and a send rule left under the id do not become the next
    // campaign's.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMessage (smID, msgType, "
                                           "msgMessageText) VALUES (1, 2, 'old body')")));
    // Leftover body and link rows under id 1, as if a delete had left them.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblMailRule (smID, rlID) VALUES (1, 5)")));
    const auto fresh = fullMail(QStringLiteral("new.txt"));
    fresh->MessageHTML123.clear();
    fresh->MessageText123.clear();
    QVERIFY(catalog.AddMail(fresh));
    QCOMPARE(fresh->id, 1);
    const auto read = catalog.GetMail(1);
    // The add of id 1 must replace those rows, so the body reads empty and the send rule reads 0.
    QCOMPARE(read->MessageText123, QString());
    QCOMPARE(read->SendRuleID, 0);
}

QTEST_GUILESS_MAIN(TestCampaignStorage)
#include "tst_campaignstorage.moc"
