/*
 * Checks the campaign window's rules without opening the window. CampaignChecks turns the send
 * fields into an ordered list of findings and parses the Send ... Message range. CampaignRecipient
 * strips notes from recipient text and builds account entries. CampaignSave copies window fields
 * into a clsMail and lists the refresh calls. PersonaliseFields gives the merge fields for a list
 * file, an Outlook folder or a database table. A fixed kNow keeps time checks apart from the
 * clock. Each test gets a fresh TestDataFolder, and one SqliteDataSource, made once in a temporary
 * folder, is cleared before each test.
 */
#include "CampaignChecks.h"
#include "CampaignRecipient.h"
#include "CampaignSave.h"
#include "IniFile.h"
#include "LogFiles.h"
#include "PersonaliseFields.h"
#include "RecipientSources.h"
#include "SendStatus.h"
#include "SqliteDataSource.h"
#include "StoredDateTime.h"
#include "TestDataFolder.h"

#include <QtTest>

using CampaignChecks::Focus;

namespace {

// A fixed moment used both as the chosen send time and as now, so in a findings row only atSeconds
// decides whether the time is in the past.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));

// Reads the error log file, used to show that PersonaliseFields reports a database failure without
// writing the log itself.
QByteArray errorLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
}

// A finding as one line a table can name: the focus, Q for a question, and
// the first words of the text.
QStringList outline(const QList<CampaignChecks::Finding> &findings)
{
    // A focus missing from this map gives an empty name, so it would show up as an empty entry in
    // a failed comparison.
    static const QMap<Focus, QString> names = {{Focus::cboFrom, "cboFrom"},
                                               {Focus::txtTo, "txtTo"},
                                               {Focus::txtSubject, "txtSubject"},
                                               {Focus::txtNumMessage, "txtNumMessage"},
                                               {Focus::cboSentTime, "cboSentTime"},
                                               {Focus::dtSentTime, "dtSentTime"},
                                               {Focus::Body, "Body"}};
    QStringList lines;
    for (const CampaignChecks::Finding &finding : findings)
        lines << names.value(finding.focus) + (finding.question ? "?" : "");
    return lines;
}

// Fields that pass every check: an account, a list file, subject Spring, range All, send now, with
// both times at kNow and a non-empty body. Tests change one field to reach one finding.
CampaignChecks::Input validInput()
{
    return {QStringLiteral("Shop (shop@x.test)"),
            modUtility::ListFile,
            QStringLiteral("Spring"),
            QStringLiteral("All"),
            CampaignChecks::SendNow,
            kNow,
            kNow,
            false};
}

} // namespace

// Each test feeds plain values to one helper and compares the result, so no campaign window is
// built.
class TestCampaignRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void findings_data();
    void findings();
    void findingTexts();
    void parseSendRange_data();
    void parseSendRange();
    void sendRangeOf_data();
    void sendRangeOf();
    void sentBeforeTakesTheLarger();
    void recipientNote_data();
    void recipientNote();
    void accountEntries();
    void copyFields();
    void refreshCalls();
    void listFileFields_data();
    void listFileFields();
    void outlookFields();
    void databaseFields();
    void unknownDatabaseKindLogsNothingHere();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    // A member so the temporary folder lasts for the whole test case, as long as the source made
    // inside it in initTestCase.
    QTemporaryDir m_odbcFolder;
    std::unique_ptr<SqliteDataSource> m_source;
};

void TestCampaignRules::initTestCase()
{
    QVERIFY(m_odbcFolder.isValid());
    m_source =
        std::make_unique<SqliteDataSource>(m_odbcFolder.path(), QStringLiteral("vvtest_campaign"));
}

void TestCampaignRules::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // The source is made only once, so clearing it here is what gives each test an empty data
    // source.
    m_source->clear();
}

void TestCampaignRules::cleanup()
{
    m_folder.reset();
}

// expected lists the findings in the order outline names them. A refusal stops all later checks,
// but the subject and body questions do not. The checks run in this order: account, recipient
// kind, subject, range, send time, body.
void TestCampaignRules::findings_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("sendTime");
    QTest::addColumn<int>("atSeconds");
    QTest::addColumn<bool>("bodyEmpty");
    QTest::addColumn<QStringList>("expected");

    const int file = modUtility::ListFile;
    const int single = modUtility::SingleAddress;
    const int outlook = modUtility::OutlookFolder;
    const int db = modUtility::DatabaseTable;
    const QString a = "Shop (shop@x.test)";
    const QStringList none;
    // For a list file, an empty count, letters, a start above the end, a negative number, or
    // letters on either side of the dash give the txtNumMessage refusal; 10, 5 - 20 and 5- pass.
    const QStringList range{"txtNumMessage"};
    // Later checks do not run after a refusal.
    QTest::newRow("no account") << "" << int(modUtility::InvalidAddress) << ""
                                << "" << 0 << 0 << true << QStringList{"cboFrom"};
    QTest::newRow("recipient not recognised before the subject")
        << a << int(modUtility::InvalidAddress) << ""
        << "All" << 0 << 0 << false << QStringList{"txtTo"};
    QTest::newRow("all passes") << a << file << "S"
                                << "All" << 0 << 0 << false << none;
    QTest::newRow("no subject asks, then the range")
        << a << file << ""
        << "x" << 0 << 0 << false << QStringList{"txtSubject?", "txtNumMessage"};
    QTest::newRow("empty count") << a << file << "S"
                                 << "" << 0 << 0 << false << range;
    QTest::newRow("letters") << a << file << "S"
                             << "abc" << 0 << 0 << false << range;
    QTest::newRow("list 10") << a << file << "S"
                             << "10" << 0 << 0 << false << none;
    QTest::newRow("list 5 - 20") << a << file << "S"
                                 << "5 - 20" << 0 << 0 << false << none;
    QTest::newRow("list 5-") << a << file << "S"
                             << "5-" << 0 << 0 << false << none;
    QTest::newRow("list 20-5") << a << file << "S"
                               << "20-5" << 0 << 0 << false << range;
    QTest::newRow("list -5") << a << file << "S"
                             << "-5" << 0 << 0 << false << range;
    QTest::newRow("list x-5") << a << file << "S"
                              << "x-5" << 0 << 0 << false << range;
    QTest::newRow("list 5-x") << a << file << "S"
                              << "5-x" << 0 << 0 << false << range;
    // A single address accepts these five counts, including 1-3, but refuses 2-3.
    for (const char *count : {"1", "1-1", "1-3", "7", "ALL"})
        QTest::newRow(qPrintable(QStringLiteral("single %1").arg(count)))
            << a << single << "S" << count << 0 << 0 << false << none;
    QTest::newRow("single 2-3") << a << single << "S"
                                << "2-3" << 0 << 0 << false << range;
    QTest::newRow("outlook all") << a << outlook << "S"
                                 << "all" << 0 << 0 << false << none;
    QTest::newRow("outlook 1-") << a << outlook << "S"
                                << "1-" << 0 << 0 << false << none;
    // For an Outlook folder only all and 1- pass; these three are refused.
    for (const char *count : {"1", "1-5", "3-"})
        QTest::newRow(qPrintable(QStringLiteral("outlook %1").arg(count)))
            << a << outlook << "S" << count << 0 << 0 << false << range;
    // The rows named rules use sendTime 2, which is refused for a single address and an Outlook
    // folder but passes for a list file or a database table.
    QTest::newRow("rules, single") << a << single << "S"
                                   << "All" << 2 << 0 << false << QStringList{"cboSentTime"};
    QTest::newRow("rules, outlook") << a << outlook << "S"
                                    << "All" << 2 << 0 << false << QStringList{"cboSentTime"};
    QTest::newRow("rules, file") << a << file << "S"
                                 << "All" << 2 << 0 << false << none;
    QTest::newRow("rules, database") << a << db << "S"
                                     << "All" << 2 << 0 << false << none;
    // With sendTime 1, a time one minute before now is refused, a time equal to now passes, and
    // under sendTime 0 a past time is ignored.
    QTest::newRow("at a minute ago") << a << file << "S"
                                     << "All" << 1 << -60 << false << QStringList{"dtSentTime"};
    QTest::newRow("at this second") << a << file << "S"
                                    << "All" << 1 << 0 << false << none;
    QTest::newRow("at, past but now chosen") << a << file << "S"
                                             << "All" << 0 << -60 << false << none;
    QTest::newRow("empty body asks last")
        << a << file << ""
        << "All" << 0 << 0 << true << QStringList{"txtSubject?", "Body?"};
}

void TestCampaignRules::findings()
{
    QFETCH(QString, account);
    QFETCH(int, kind);
    QFETCH(QString, subject);
    QFETCH(QString, count);
    QFETCH(int, sendTime);
    QFETCH(int, atSeconds);
    QFETCH(bool, bodyEmpty);
    QFETCH(QStringList, expected);
    // atSeconds moves only the chosen time; now stays at kNow.
    const CampaignChecks::Input input{
        account, kind, subject, count, sendTime, kNow.addSecs(atSeconds), kNow, bodyEmpty};
    QCOMPARE(outline(CampaignChecks::Findings(input)), expected);
}

// A missing account gives a Warning with no caption title. Send rules with a single address give
// an Information finding with a caption title. An empty body gives a question with a caption
// title. The range texts differ for an empty count and for a start above the end.
void TestCampaignRules::findingTexts()
{
    CampaignChecks::Input input = validInput();
    input.account.clear();
    auto finding = CampaignChecks::Findings(input).constFirst();
    QCOMPARE(finding.text, "The message could not be sent.\r\nPlease select a mail account you "
                           "want to send the message From.");
    QCOMPARE(finding.icon, QMessageBox::Warning);
    QVERIFY(!finding.captionTitle);

    input = validInput();
    input.count.clear();
    QCOMPARE(CampaignChecks::Findings(input).constFirst().text,
             "Please specify a valid message range or enter 'All' to send all messages.");
    input.count = "20-5";
    QCOMPARE(CampaignChecks::Findings(input).constFirst().text,
             "Invalid message range in the 'Send ... Message' box.\r\nThe start position can not "
             "bigger than end position.");

    input = validInput();
    input.addressType = modUtility::SingleAddress;
    input.sendTime = CampaignChecks::SendRules;
    finding = CampaignChecks::Findings(input).constFirst();
    QCOMPARE(finding.icon, QMessageBox::Information);
    QVERIFY(finding.captionTitle);

    input = validInput();
    input.bodyEmpty = true;
    finding = CampaignChecks::Findings(input).constFirst();
    QCOMPARE(finding.text, "The message body is empty, Select OK to sent anyway.");
    QVERIFY(finding.question && finding.captionTitle);
}

// All, in any case and with blanks around it, gives start 1 and an empty end. A lone number n
// gives 1 to n even when negative, since -5 is refused only later by Findings. Blanks around the
// numbers and the dash are trimmed. Empty text, or letters on either side, refuse.
void TestCampaignRules::parseSendRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("all") << " aLL " << true << "1"
                         << "";
    QTest::newRow("number") << "10" << true << "1"
                            << "10";
    QTest::newRow("negative number") << "-5" << true << "1"
                                     << "-5";
    QTest::newRow("range with blanks") << " 5 - 20 " << true << "5"
                                       << "20";
    QTest::newRow("open end") << "5-" << true << "5"
                              << "";
    QTest::newRow("letters") << "abc" << false << ""
                             << "";
    QTest::newRow("letter start") << "a-5" << false << ""
                                  << "";
    QTest::newRow("letter end") << "5-b" << false << ""
                                << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void TestCampaignRules::parseSendRange()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QString start;
    QString end;
    // On a refusal, start and end are not compared.
    QCOMPARE(CampaignChecks::ParseSendRange(text, start, end), accepted);
    if (accepted) {
        QTEST(start, "start");
        QTEST(end, "end");
    }
}

// SendRangeOf gives a compact start-end text: All gives 1-, 10 gives 1-10, blanks are dropped, and
// 5- stays open.
void TestCampaignRules::sendRangeOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("range"); // "-" for none
    QTest::newRow("all") << "All"
                         << "1-";
    QTest::newRow("ALL") << "ALL"
                         << "1-";
    QTest::newRow("number") << "10"
                            << "1-10";
    QTest::newRow("range") << "5-20"
                           << "5-20";
    QTest::newRow("blanks") << "5 - 20"
                            << "5-20";
    QTest::newRow("open") << "5-"
                          << "5-";
    QTest::newRow("letters") << "abc"
                             << "-";
}

void TestCampaignRules::sendRangeOf()
{
    QFETCH(QString, text);
    QFETCH(QString, range);
    // value_or turns an empty result into the row's "-" marker.
    QCOMPARE(CampaignChecks::SendRangeOf(text).value_or(QStringLiteral("-")), range);
}

// WriteSendStatus records 30 against 12. SentBefore returns the larger of the record and the given
// count, so 20 gives 30 and 40 gives 40, and 13 with no record gives 0. The resume question quotes
// the count.
void TestCampaignRules::sentBeforeTakesTheLarger()
{
    modUtility::WriteSendStatus(12, 30);
    QCOMPARE(CampaignChecks::SentBefore(12, 20), 30);
    QCOMPARE(CampaignChecks::SentBefore(12, 40), 40);
    QCOMPARE(CampaignChecks::SentBefore(13, 0), 0);
    QVERIFY(CampaignChecks::ResumeQuestion(30).startsWith(
        "You have already sent 30 emails last time. Do you want to continue"));
}

// WithoutNote drops only a trailing ' (...)' after a path. A '(' inside the path or at the very
// start stays, and addresses, database locations and Outlook folder texts come back whole.
// StoredMailTo cuts a long path to 250 characters but keeps a longer database location whole.
void TestCampaignRules::recipientNote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withoutNote");
    QTest::addColumn<QString>("stored");
    // 7 + 300 + 4 gives 311 characters, over the 250 kept.
    const QString longPath = "/lists/" + QString(300, 'a') + ".txt";
    QTest::newRow("path and note") << "/lists/a.txt (Spring)"
                                   << "/lists/a.txt"
                                   << "/lists/a.txt";
    QTest::newRow("path holding (") << "/lists/(old)/a.txt"
                                    << "/lists/(old)/a.txt"
                                    << "/lists/(old)/a.txt";
    QTest::newRow("path holding ( and a note") << "/lists/x (2)/a.txt (Spring)"
                                               << "/lists/x (2)/a.txt"
                                               << "/lists/x (2)/a.txt";
    QTest::newRow("starts with (") << "(note)"
                                   << "(note)"
                                   << "(note)";
    QTest::newRow("address") << "ann@x.test"
                             << "ann@x.test"
                             << "ann@x.test";
    QTest::newRow("long path cut") << longPath << longPath << longPath.left(250);
    const QString db = "SN:srv(DB:SQL Server6.5;DN:d;UN:u;PW:p;TB:" + QString(300, 't') + ")";
    QTest::newRow("database whole") << db << db << db;
    const QString outlook = "OutLook-Inbox(ID:0a0b;Field:From)";
    QTest::newRow("outlook whole") << outlook << outlook << outlook;
}

void TestCampaignRules::recipientNote()
{
    QFETCH(QString, text);
    QTEST(CampaignRecipient::WithoutNote(text), "withoutNote");
    QTEST(CampaignRecipient::StoredMailTo(text), "stored");
}

// AccountEntry joins name and address as 'name (address)', and AccountNameOf takes back the whole
// name even when it holds parentheses of its own.
void TestCampaignRules::accountEntries()
{
    const QString entry = CampaignRecipient::AccountEntry("Shop (EU)", "shop@x.test");
    QCOMPARE(entry, "Shop (EU) (shop@x.test)");
    QCOMPARE(CampaignRecipient::AccountNameOf(entry), "Shop (EU)");
    // A file whose whole name holds a note form stays whole.
    const QString odd = m_folder->writeFile("MailingList/a (b)", "x@y.z\r\n");
    QCOMPARE(CampaignRecipient::WithoutNote(odd), odd);
}

// CopyFields takes the account name from the entry ('Shop'), drops the recipient's note, cuts the
// 160-character subject to 150 and stores a true requestRead as -1. With send rules, Sent takes
// now and the rule id is kept; with SendAt, Sent takes sendAt and the rule id becomes 0.
void TestCampaignRules::copyFields()
{
    CampaignSave::WindowFields fields;
    fields.from = "Shop (shop@x.test)";
    fields.to = "/lists/a.txt (Spring)";
    fields.subject = QString(160, 's');
    fields.sendTime = CampaignChecks::SendRules;
    fields.sendRuleId = 4;
    fields.sendAt = kNow.addDays(1);
    fields.now = kNow;
    fields.messageMode = 2;
    fields.priority = 3;
    fields.requestRead = true;
    fields.tracking = true;
    fields.html = "<html><body>new</body></html>";
    fields.text = "plain";
    fields.attachments = "/a,/b,/c";
    clsMail mail;
    mail.MessageHTML123 = "<p>kept</p>";
    CampaignSave::CopyFields(fields, mail);
    QCOMPARE(mail.Account, "Shop");
    QCOMPARE(mail.MailTo, "/lists/a.txt");
    QCOMPARE(mail.Subject, QString(150, 's'));
    QCOMPARE(mail.Sent, StoredDateTime::ToText(kNow));
    QCOMPARE(mail.SendRuleID, 4);
    QCOMPARE(mail.MessageType, 2);
    QCOMPARE(mail.Priority, qint16(3));
    QCOMPARE(mail.RequestRead, qint16(-1));
    // Plain text: no tracking, the HTML stays as it was.
    QVERIFY(!mail.TrackingEmail);
    QCOMPARE(mail.MessageHTML123, "<p>kept</p>");
    QCOMPARE(mail.MessageText123, "plain");
    QCOMPARE(mail.AttachFile, "/a,/b,/c");

    fields.sendTime = CampaignChecks::SendAt;
    // Mode 1 turns tracking on and overwrites the HTML body, unlike the plain-text mode 2 before
    // it.
    fields.messageMode = 1;
    CampaignSave::CopyFields(fields, mail);
    QCOMPARE(mail.Sent, StoredDateTime::ToText(kNow.addDays(1)));
    QCOMPARE(mail.SendRuleID, 0);
    QVERIFY(mail.TrackingEmail);
    QCOMPARE(mail.MessageHTML123, fields.html);

    // No send time chosen: neither field is written.
    fields.sendTime = CampaignChecks::NoSendTime;
    // now moves five days ahead, so any write to Sent would show in the comparison.
    fields.now = kNow.addDays(5);
    mail.SendRuleID = 9;
    CampaignSave::CopyFields(fields, mail);
    QCOMPARE(mail.Sent, StoredDateTime::ToText(kNow.addDays(1)));
    QCOMPARE(mail.SendRuleID, 9);
}

// RefreshCalls returns pairs of a name and a 'Mail_ID=' filter built from the id. An Outbox mail
// gives two pairs, a Draft or SentItems mail one each, and type 0 none.
void TestCampaignRules::refreshCalls()
{
    using Calls = QList<QPair<QString, QString>>;
    clsMail mail;
    mail.id = 7;
    mail.MailType = clsMail::Draft;
    QCOMPARE(CampaignSave::RefreshCalls(mail), (Calls{{"draft", "Mail_ID=7"}}));
    mail.MailType = clsMail::Outbox;
    QCOMPARE(CampaignSave::RefreshCalls(mail),
             (Calls{{"draft", "Mail_ID=7"}, {"outbox", "Mail_ID=7"}}));
    mail.MailType = clsMail::SentItems;
    QCOMPARE(CampaignSave::RefreshCalls(mail), (Calls{{"sentitem", "Mail_ID=7"}}));
    mail.MailType = 0;
    QVERIFY(CampaignSave::RefreshCalls(mail).isEmpty());
}

// A bracketed first line becomes the field list, with the BOM skipped and blanks after commas
// trimmed, and [A],B,[C] is kept as written. A data line, or a header with a blank after its last
// ']', gives [Field1] onward, one per item. Only CRLF ends the line, so a lone LF stays inside an
// item, and a file with no line end is read whole. An empty file gives no items, is not complete
// and sets listFileError; a missing one gives the same without the error.
void TestCampaignRules::listFileFields_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "-" for no file
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("logged");
    QTest::newRow("header") << QByteArray("[Email],[Name]\r\na@x.test,Ann\r\n") << ""
                            << QStringList{"[Email]", "[Name]"} << true << false;
    QTest::newRow("header with a BOM and a note")
        << QByteArray("\xEF\xBB\xBF[Email], [Name]\r\n") << " (Spring)"
        << QStringList{"[Email]", "[Name]"} << true << false;
    QTest::newRow("no header") << QByteArray("a@x.test,Ann,Lee\r\n") << ""
                               << QStringList{"[Field1]", "[Field2]", "[Field3]"} << true << false;
    QTest::newRow("[A],B,[C]") << QByteArray("[A],B,[C]\r\n") << ""
                               << QStringList{"[A]", "B", "[C]"} << true << false;
    QTest::newRow("blank after ]")
        << QByteArray("[A],[B] \r\n") << "" << QStringList{"[Field1]", "[Field2]"} << true << false;
    QTest::newRow("lone LF inside the line")
        << QByteArray("[A],[B\nC]\r\n") << "" << QStringList{"[A]", "[B\nC]"} << true << false;
    QTest::newRow("no line end") << QByteArray("[A]") << "" << QStringList{"[A]"} << true << false;
    QTest::newRow("empty") << QByteArray("") << "" << QStringList{} << false << true;
    QTest::newRow("missing") << QByteArray("-") << "" << QStringList{} << false << false;
}

void TestCampaignRules::listFileFields()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    QFETCH(QStringList, items);
    QFETCH(bool, complete);
    QFETCH(bool, logged);
    const QString path = bytes == "-" ? m_folder->path("MailingList/none.txt")
                                      : m_folder->writeFile("MailingList/list.txt", bytes);
    // The note is added to the path to show it is stripped before the file is read.
    const auto fields = PersonaliseFields::ForRecipient(path + note, modUtility::ListFile);
    // For a list file the item list is always present, even when it is empty.
    QVERIFY(fields.items);
    QCOMPARE(*fields.items, items);
    QCOMPARE(fields.complete, complete);
    QCOMPARE(!fields.listFileError.isEmpty(), logged);
}

// A mail folder with Field:From+TO gives [Name] and [Email], and a contacts folder gives a fixed
// list of 36 fields from [Email1Address] to [OtherFaxNumber].
void TestCampaignRules::outlookFields()
{
    const auto mailFolder =
        PersonaliseFields::ForRecipient("OutLook-Inbox(ID:0a;Field:From+TO)", 4);
    QCOMPARE(*mailFolder.items, (QStringList{"[Name]", "[Email]"}));
    const auto contacts = PersonaliseFields::ForRecipient("OutLook-Contacts(ID:0b)", 4);
    QCOMPARE(contacts.items->size(), 36);
    QCOMPARE(contacts.items->constFirst(), "[Email1Address]");
    QCOMPARE(contacts.items->constLast(), "[OtherFaxNumber]");
    // A single address and a text not recognised keep what the list had.
    QVERIFY(!PersonaliseFields::ForRecipient("a@x.test", 0).items);
    QVERIFY(!PersonaliseFields::ForRecipient("nothing", 3).items);
}

// Quoted column names, spaces included, come back bracketed and in table order. A missing table
// gives an empty list and an error text, yet complete is still true.
void TestCampaignRules::databaseFields()
{
    QVERIFY(m_source->exec({QStringLiteral("CREATE TABLE \"Spring Sale\" (ID INTEGER, \"First "
                                           "Name\" TEXT, Email TEXT)")}));
    const auto fields = PersonaliseFields::ForRecipient(
        m_source->location(QStringLiteral("Spring Sale")), modUtility::DatabaseTable);
    QVERIFY2(fields.databaseError.isEmpty(), qPrintable(fields.databaseError));
    QCOMPARE(*fields.items, (QStringList{"[ID]", "[First Name]", "[Email]"}));

    const auto missing = PersonaliseFields::ForRecipient(
        m_source->location(QStringLiteral("No Table")), modUtility::DatabaseTable);
    QVERIFY(missing.items->isEmpty());
    QVERIFY(!missing.databaseError.isEmpty());
    QVERIFY(missing.complete);
}

void TestCampaignRules::unknownDatabaseKindLogsNothingHere()
{
    // An incomplete location stops quietly; an unknown kind is a failure the
    // window logs, with the password masked.
    const auto incomplete = PersonaliseFields::ForRecipient("SN:x(DB:Access;DN:d)", 2);
    // A location with only DB and DN parts gives an empty list and no error text.
    QVERIFY(incomplete.items->isEmpty() && incomplete.databaseError.isEmpty());
    const auto unknown = PersonaliseFields::ForRecipient("SN:x(DB:Oracle;DN:d;UN:u;PW:secret;TB:t)",
                                                         modUtility::DatabaseTable);
    QVERIFY(unknown.items->isEmpty());
    QVERIFY(!unknown.databaseError.isEmpty());
    // The error text must not contain the password given after PW:.
    QVERIFY(!unknown.databaseError.contains("secret"));
    // ForRecipient writes nothing to the error log itself.
    QVERIFY(errorLog().isEmpty());
}

QTEST_GUILESS_MAIN(TestCampaignRules)
#include "tst_campaignrules.moc"
