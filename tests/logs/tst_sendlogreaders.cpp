/*
 * Tests the code that reads the sender's text logs back into records: the campaign and sent-mail
 * log readers, the byte-bounded line reader beneath them, the address log that indexes jobs and
 * reads their address rows in pieces, and the helpers for date filtering, chart scaling and grid
 * cells. Before each test, init builds a fresh data folder with a Logs directory and a fake clock
 * set to kStart, so every written time is predictable; cleanup drops both. Most tests write logs
 * through the same SendLogs and modUtility writers the sender uses, call
 * modUtility::CloseLogFiles, and then read the files back. Others write raw bytes with writeFile
 * to reach lines the writers never produce.
 */
#include "AddressLog.h"
#include "CampaignChart.h"
#include "CampaignLogModel.h"
#include "FakeClock.h"
#include "LogDateRange.h"
#include "LogFiles.h"
#include "LogLineReader.h"
#include "LogLines.h"
#include "SendLogReaders.h"
#include "SendLogs.h"
#include "TestDataFolder.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

using modUtility::LogFile;

namespace {

// Fixed clock start that tests compare against, both as text such as "2026-12-10 09:15:02" and as
// offsets; for example, three 60-second advances give kStart.addSecs(180).
const QDateTime kStart(QDate(2026, 12, 10), QTime(9, 15, 2));

// Builds a job with a fixed list path as SendTo and "Office" as From, so only the subject and the
// attachments vary between tests.
SendLogJob job(const QString &subject, const QString &attachments = {})
{
    return {QStringLiteral("C:/lists/news.txt"), QStringLiteral("Office"), subject, attachments};
}

// Server host, port and authenticate flag; the readers return them as the strings "smtp1", "25"
// and "1".
const SendLogServer kServer{QStringLiteral("smtp1"), QStringLiteral("25"), 1};

// Reads the error log line by line; callers close the log files first so the lines they compare
// are in the file.
QStringList errorLogLines()
{
    return logLines(LogFile::Error);
}

} // namespace

class TestSendLogReaders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsTheCampaignLogTheSenderWrote();
    void readsTheSentMailLogTheSenderWrote();
    void labelsCountOnlyWhereTheyOpenALine_data();
    void labelsCountOnlyWhereTheyOpenALine();
    void passesOverDamagedLines();
    void aMissingLogGivesNoRecords();
    void lineReaderKeepsPlacesAndBounds();

    void readsAddressLogJobsWithoutKeepingTheirLines();
    void splitsAddressLines_data();
    void splitsAddressLines();
    void findsTheJobOfACampaignRow();

    void filtersByDayIncludingTheToDay();
    void scalesTheChart_data();
    void scalesTheChart();
    void showsCellsAsTheGridDoes();

private:
    // Held in optionals so init can build fresh instances and cleanup can destroy them, the clock
    // before the folder.
    std::optional<TestDataFolder> m_folder;
    std::optional<FakeClock> m_clock;
};

void TestSendLogReaders::init()
{
    m_folder.emplace();
    // The Logs directory must exist before any writer or reader runs in the test.
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_clock.emplace(kStart);
}

void TestSendLogReaders::cleanup()
{
    m_clock.reset();
    m_folder.reset();
}

void TestSendLogReaders::readsTheCampaignLogTheSenderWrote()
{
    // A good job with an attachment and a subject holding a label.
    SendLogs::WriteJobHeaders(job(QStringLiteral("News Error: none"), QStringLiteral("a.pdf")),
                              kServer);
    // One minute passes before the totals, so this job's CompleteAt reads 09:16:02.
    m_clock->advanceSeconds(60);
    SendLogs::WriteJobTotals(10, 0, 2);
    // A job that fails after its header.
    m_clock->advanceSeconds(60);
    // The second job writes its header, then an error and totals; the reader expects the error
    // text without its trailing CRLF.
    SendLogs::WriteJobHeaders(job(QStringLiteral("Offer")), kServer);
    SendLogs::WriteJobError(QStringLiteral("Office"), QStringLiteral("C:/lists/news.txt"),
                            QStringLiteral("Connection refused\r\n"));
    SendLogs::WriteJobTotals(0, 5, 0);
    // A job that fails before its header: its lines follow the totals above.
    m_clock->advanceSeconds(60);
    // No header precedes this error, so the reader must start a new record instead of adding to
    // the "Offer" job. The list text carries a password field.
    SendLogs::WriteJobError(QStringLiteral("Gone"), QStringLiteral("SN:db(DB:x;PW:secret;TB:t)"),
                            QStringLiteral("No account found\r\n"));
    SendLogs::WriteJobTotals(0, 0, 0);
    // The receive window's bounce-count failure fails the job read last.
    modUtility::WriteMailLog(
        QStringLiteral("frmReceiveMail_UpdateBounceBackEmailTracking_Error: 200 refused"));
    // The mail log line written just above becomes the Error of the last record read; the expected
    // text below pins exactly what the reader keeps of it.
    modUtility::CloseLogFiles();

    const SentMailLogList records = SendLogReaders::LoadCampLog();
    // Three records: the headerless job gets its own record instead of merging into the one before
    // it.
    QCOMPARE(records.size(), 3);
    const clsSentMailLog &good = *records.at(0);
    QCOMPARE(good.StartAt, QStringLiteral("2026-12-10 09:15:02"));
    QCOMPARE(good.SendTo, QStringLiteral("C:/lists/news.txt"));
    QCOMPARE(good.From, QStringLiteral("Office"));
    QCOMPARE(good.Subject, QStringLiteral("News Error: none"));
    QCOMPARE(good.Attachment, QStringLiteral("a.pdf"));
    QCOMPARE(good.SMTPServer, QStringLiteral("smtp1"));
    QCOMPARE(good.Port1, QStringLiteral("25"));
    QCOMPARE(good.Authenticate, QStringLiteral("1"));
    // The subject contains "Error: none", but the label does not open a line, so Error stays
    // empty.
    QCOMPARE(good.Error, QString());
    QCOMPARE(good.AddressSent, QStringLiteral("10"));
    QCOMPARE(good.AddressUnSent, QStringLiteral("0"));
    QCOMPARE(good.AddressSkip, QStringLiteral("2"));
    QCOMPARE(good.CompleteAt, QStringLiteral("2026-12-10 09:16:02"));

    const clsSentMailLog &failed = *records.at(1);
    QCOMPARE(failed.Subject, QStringLiteral("Offer"));
    QCOMPARE(failed.Error, QStringLiteral("Connection refused"));
    QCOMPARE(failed.AddressUnSent, QStringLiteral("5"));

    // The headerless job does not overwrite the job before it.
    const clsSentMailLog &headerless = *records.at(2);
    QCOMPARE(headerless.StartAt, QString());
    // 09:18:02 is kStart plus three 60-second advances.
    QCOMPARE(headerless.CompleteAt, QStringLiteral("2026-12-10 09:18:02"));
    QCOMPARE(headerless.Error,
             QStringLiteral("iveMail_UpdateBounceBackEmailTracking_Error: 200 refused"));
    // Although StartAt is empty, the record still has a time, and RecordTime returns its
    // completion time.
    QVERIFY(SendLogReaders::HasTime(headerless));
    QCOMPARE(SendLogReaders::RecordTime(headerless), kStart.addSecs(180));

    // The reader's temporary copy of the log is gone once LoadCampLog returns.
    QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("Logs/MailTmp.Log"))));
}

void TestSendLogReaders::readsTheSentMailLogTheSenderWrote()
{
    SendLogs::WriteJobHeaders(job(QStringLiteral("News")), kServer);
    SendLogs::WriteFailedMessage(QStringLiteral("a@example.com"), QStringLiteral("first"));
    SendLogs::WriteFailedMessage(QStringLiteral("b@example.com"), QStringLiteral("second"));
    // The account test starts 5 seconds later, at 09:15:07.
    m_clock->advanceSeconds(5);
    SendLogs::WriteAccountTestStart();
    SendLogs::WriteAccountTestOutgoing(QStringLiteral("smtp2"), QStringLiteral("587"),
                                       QStringLiteral("pop1"), QStringLiteral("110"),
                                       QStringLiteral("me@example.com"));
    modUtility::CloseLogFiles();

    const SentMailLogList records = SendLogReaders::LoadSentLog();
    // The first record read carries no time; the job and the account test follow it.
    QCOMPARE(records.size(), 3);
    QVERIFY(!SendLogReaders::HasTime(*records.at(0)));
    const clsSentMailLog &sent = *records.at(1);
    QCOMPARE(sent.Subject, QStringLiteral("News"));
    QCOMPARE(sent.SMTPServer, QStringLiteral("smtp1"));
    QCOMPARE(sent.Port1, QStringLiteral("25"));
    QCOMPARE(sent.Authenticate, QStringLiteral("1"));
    QCOMPARE(sent.Error, QStringLiteral("b@example.com second"));
    // An account test: its start, POP3 host and port, nothing of SMTP.
    const clsSentMailLog &test = *records.at(2);
    QCOMPARE(test.StartAt, QStringLiteral("2026-12-10 09:15:07"));
    QCOMPARE(test.POP, QStringLiteral("pop1"));
    QCOMPARE(test.Port2, QStringLiteral("110"));
    QCOMPARE(test.SMTPServer, QString());
    QCOMPARE(test.Port1, QString());
    QCOMPARE(test.Error, QString());
}

void TestSendLogReaders::labelsCountOnlyWhereTheyOpenALine_data()
{
    // Each row gives one raw log line, the record field to inspect, and the value that field
    // should hold.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("label in other case") << QByteArray("# SUBJECT  : Hi") << "Subject"
                                         << "Hi";
    // A "# From" label inside a subject value does not set From.
    QTest::newRow("label inside a subject")
        << QByteArray("# Subject  : Re: # From     : x") << "From"
        << "";
    QTest::newRow("error inside a subject") << QByteArray("# Subject  : Error: no") << "Error"
                                            << "";
    QTest::newRow("server without port") << QByteArray("SMTPServer: smtp9") << "SMTPServer"
                                         << "smtp9";
    // Port is read only from the SMTPServer line, so a Port on another line leaves Port1 empty.
    QTest::newRow("port outside the server line") << QByteArray("Account: a, Port: 99") << "Port1"
                                                  << "";
    // Port1 stops before ", Authenticate", so here it reads "2525".
    QTest::newRow("authenticate as written")
        << QByteArray("SMTPServer: h, Port: 2525, Authenticate: 0") << "Port1"
        << "2525";
    QTest::newRow("attachment") << QByteArray("# Attachment: a.pdf,b.doc") << "Attachment"
                                << "a.pdf,b.doc";
    // The byte 0xE9 is read as Windows-1252 and becomes é.
    QTest::newRow("windows-1252 subject")
        << QByteArray("# Subject  : Caf\xe9") << "Subject" << QStringLiteral("Caf\u00e9");
}

void TestSendLogReaders::labelsCountOnlyWhereTheyOpenALine()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, field);
    QFETCH(QString, value);
    // The smallest log that makes one record: a blank line, the separator, a Start At line, then
    // the line under test, all ending in CRLF.
    m_folder->writeFile(QStringLiteral("Logs/Mail.log"),
                        "\r\n=====\r\n# Start At : 2026-12-10 09:15:02\r\n" + line + "\r\n");
    const SentMailLogList records = SendLogReaders::LoadCampLog();
    QCOMPARE(records.size(), 1);
    const clsSentMailLog &r = *records.first();
    // Maps field names to record members so a single data column chooses which member to compare.
    const QHash<QString, QString> fields = {
        {QStringLiteral("Subject"), r.Subject}, {QStringLiteral("From"), r.From},
        {QStringLiteral("Error"), r.Error},     {QStringLiteral("SMTPServer"), r.SMTPServer},
        {QStringLiteral("Port1"), r.Port1},     {QStringLiteral("Attachment"), r.Attachment}};
    QCOMPARE(fields.value(field), value);
}

void TestSendLogReaders::passesOverDamagedLines()
{
    QByteArray log = "\r\n=====\r\n# Start At : 2026-12-10 09:15:02\r\n";
    log += "# Subject  : " + QByteArray(1 << 20, 'x') + "\r\n"; // line 4
    // The length of 23 keeps the two NUL bytes inside the array; From is still read as "Office".
    log += QByteArray("# From\0\0     : Office\r\n", 23);
    log += "# Number of addresses sent   : 7\r\n";
    log += "=====\r\n# Start At : not a date\r\n";     // line 8
    // The last line has no line ending, so it is reported as cut off and CompleteAt stays empty.
    log += "# Completed at               : 2026-12-1"; // line 9, cut
    m_folder->writeFile(QStringLiteral("Logs/Mail.log"), log);

    const SentMailLogList records = SendLogReaders::LoadCampLog();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0)->Subject, QString());
    QCOMPARE(records.at(0)->From, QStringLiteral("Office"));
    QCOMPARE(records.at(0)->AddressSent, QStringLiteral("7"));
    QCOMPARE(records.at(1)->StartAt, QStringLiteral("not a date"));
    QCOMPARE(records.at(1)->CompleteAt, QString());

    // Closes the logs before reading the error log so the three messages can be checked.
    modUtility::CloseLogFiles();
    const QStringList errors = errorLogLines();
    const QString prefix = QStringLiteral("frmMailCampaignLog_LoadCampLog_Error:  line ");
    QVERIFY(errors.contains(prefix + "4 is longer than 262144 bytes and was passed over"));
    QVERIFY(errors.contains(prefix + "8: the date 'not a date' cannot be read"));
    QVERIFY(errors.contains(prefix + "9 is cut off and was passed over"));
}

void TestSendLogReaders::aMissingLogGivesNoRecords()
{
    // With no log file, both readers return empty lists and each writes one error line, in the
    // order the readers ran.
    QVERIFY(SendLogReaders::LoadCampLog().isEmpty());
    QVERIFY(SendLogReaders::LoadSentLog().isEmpty());
    modUtility::CloseLogFiles();
    const QStringList errors = errorLogLines();
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.at(0).startsWith(QStringLiteral("frmMailCampaignLog_LoadCampLog_Error:  ")));
    QVERIFY(errors.at(1).startsWith(QStringLiteral("frmMailCampaignLog_LoadSentLog_Error:  ")));
}

void TestSendLogReaders::lineReaderKeepsPlacesAndBounds()
{
    // Bytes 0 to 4 hold "one\r\n", 5 to 8 hold "two\n", 9 to 15 hold "three\r\n", and "four"
    // starts at 16.
    QByteArray bytes("one\r\ntwo\nthree\r\nfour");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(5);
    // Reading starts at offset 5 and stops at the bound of 16, so "four" is never read. Both LF
    // and CRLF endings are removed from the text.
    LogLineReader reader(buffer, 16); // "two\nthree\r\n"
    QStringList lines;
    QList<qint64> starts;
    while (reader.next()) {
        QCOMPARE(reader.damage(), LogLineReader::Damage::None);
        lines.append(reader.text());
        starts.append(reader.lineStart());
    }
    QVERIFY(!reader.failed());
    QCOMPARE(lines, QStringList({QStringLiteral("two"), QStringLiteral("three")}));
    // Line starts are absolute file offsets rather than offsets from the seek point, and lineEnd
    // is 16 after the last line.
    QCOMPARE(starts, QList<qint64>({5, 9}));
    QCOMPARE(reader.lineEnd(), qint64(16));
}

void TestSendLogReaders::readsAddressLogJobsWithoutKeepingTheirLines()
{
    // This skip line comes before any job header, yet the test expects it among the first job's
    // rows.
    modUtility::WriteSkipLog(QStringLiteral("early@example.com, Reason: invalid email address"));
    SendLogs::WriteJobHeaders(job(QStringLiteral("News")), kServer);
    // 2500 rows make the first job span three reads of 1000: 1000, 1000 and 501 rows, the early
    // line included.
    for (int i = 0; i < 2500; ++i)
        modUtility::WriteSkipLog(
            QStringLiteral("user%1@example.com, Reason: email found in filter").arg(i));
    m_clock->advanceSeconds(30);
    SendLogs::WriteJobHeaders(job(QStringLiteral("Offer")), kServer);
    modUtility::CloseLogFiles();

    // AddressLog works on this copy of the skip log. The copy exists while the object lives and is
    // removed when the scope below ends.
    const QString copy = m_folder->path(QStringLiteral("Logs/SkipTmp.log"));
    {
        AddressLog log;
        log.LoadSkipLog();
        QVERIFY(QFileInfo::exists(copy));
        const SentMailLogList &jobs = log.records();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0)->StartAt, QStringLiteral("2026-12-10 09:15:02"));
        QCOMPARE(jobs.at(0)->Account, QStringLiteral("Office"));
        QCOMPARE(jobs.at(0)->Desc, QStringLiteral("News"));
        QCOMPARE(jobs.at(0)->MailList, QStringLiteral("C:/lists/news.txt"));
        QCOMPARE(jobs.at(1)->Desc, QStringLiteral("Offer"));
        // The second job has no address lines, so its AddressBegin is -1.
        QCOMPARE(jobs.at(1)->AddressBegin, qint64(-1));

        // The first job's rows: the line before the header, then its own,
        // read a piece at a time.
        qint64 position = 0;
        // position carries the read offset between calls; each call returns at most 1000 rows and
        // moves position forward.
        QList<AddressRow> rows = log.ReadAddresses(*jobs.at(0), &position, 1000);
        QCOMPARE(rows.size(), 1000);
        QCOMPARE(rows.at(0).Email, QStringLiteral("early@example.com"));
        QCOMPARE(rows.at(1).Email, QStringLiteral("user0@example.com"));
        // The reason keeps the space that followed the comma.
        QCOMPARE(rows.at(1).Reason, QStringLiteral(" Reason: email found in filter"));
        rows += log.ReadAddresses(*jobs.at(0), &position, 1000);
        rows += log.ReadAddresses(*jobs.at(0), &position, 1000);
        QCOMPARE(rows.size(), 2501);
        QCOMPARE(rows.last().Email, QStringLiteral("user2499@example.com"));
        // After the last piece, position equals the job's AddressEnd, and a read for the empty
        // second job returns nothing.
        QCOMPARE(position, jobs.at(0)->AddressEnd);
        QVERIFY(log.ReadAddresses(*jobs.at(1), &position, 1000).isEmpty());
    }
    QVERIFY(!QFileInfo::exists(copy));
}

void TestSendLogReaders::splitsAddressLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("reason");
    QTest::newRow("address and error") << "a@x.com,Error on close: 421" << true << "a@x.com"
                                       << "Error on close: 421";
    QTest::newRow("semicolon") << "a@x.com;mailbox full" << true << "a@x.com"
                               << "mailbox full";
    // Fields after the email are joined with spaces; the double space comes from the reason's own
    // leading space.
    QTest::newRow("list line of three fields")
        << "a@x.com,Bob,Smith, Reason: invalid email address" << true << "a@x.com"
        << "Bob Smith  Reason: invalid email address";
    // Parts after the fourth are dropped: "a,b,c,d,e" gives "b c d", and "e" is lost.
    QTest::newRow("parts after the fourth") << "a,b,c,d,e" << true << "a"
                                            << "b c d";
    QTest::newRow("bare address") << "a@x.com" << true << "a@x.com"
                                  << "";
    // Semicolons inside the address part are removed once a comma splits off the reason.
    QTest::newRow("semicolons in the address")
        << "a@x.com;b@x.com,refused" << true << "a@x.comb@x.com"
        << "refused";
    // A line with an empty address, or a blank line, yields no row.
    QTest::newRow("opens with a comma") << ",refused" << false << ""
                                        << "";
    QTest::newRow("blank") << "   " << false << ""
                           << "";
}

void TestSendLogReaders::splitsAddressLines()
{
    QFETCH(QString, line);
    QFETCH(bool, shown);
    QFETCH(QString, email);
    QFETCH(QString, reason);
    const std::optional<AddressRow> row = AddressLog::SplitAddressLine(line);
    QCOMPARE(row.has_value(), shown);
    if (row) {
        QCOMPARE(row->Email, email);
        QCOMPARE(row->Reason, reason);
    }
}

void TestSendLogReaders::findsTheJobOfACampaignRow()
{
    auto jobAt = [](const QString &date, const QString &desc) {
        auto record = clsSentMailLogPtr::create();
        record->StartAt = date;
        record->Desc = desc;
        return record;
    };
    // Trace: "news" at 09:15:02 matches job 1 (NEWS at 09:15:03, one second later, case ignored)
    // rather than job 0, which is two seconds earlier. 09:15:01 matches job 0. 09:15:06 and
    // "Other" match nothing and return -1.
    const SentMailLogList jobs = {
        jobAt(QStringLiteral("2026-12-10 09:15:00"), QStringLiteral("News")),
        jobAt(QStringLiteral("2026-12-10 09:15:03"), QStringLiteral("NEWS")),
        jobAt(QStringLiteral("2026-12-10 09:15:02"), QStringLiteral("Offer"))};
    // The header of "Unsent.log" may read the clock a second later.
    QCOMPARE(
        AddressLog::FindJob(jobs, QStringLiteral("2026-12-10 09:15:02"), QStringLiteral("news")),
        1);
    QCOMPARE(
        AddressLog::FindJob(jobs, QStringLiteral("2026-12-10 09:15:01"), QStringLiteral("News")),
        0);
    QCOMPARE(
        AddressLog::FindJob(jobs, QStringLiteral("2026-12-10 09:15:06"), QStringLiteral("News")),
        -1);
    QCOMPARE(
        AddressLog::FindJob(jobs, QStringLiteral("2026-12-10 09:15:02"), QStringLiteral("Other")),
        -1);
}

void TestSendLogReaders::filtersByDayIncludingTheToDay()
{
    auto startingAt = [](const QString &text) {
        clsSentMailLog record;
        record.StartAt = text;
        return record;
    };
    // The range includes the whole to-day up to 23:59:59; the day before from-day and the day
    // after to-day are excluded.
    const LogDateRange range{false, QDate(2026, 12, 9), QDate(2026, 12, 10)};
    QVERIFY(range.Lists(startingAt(QStringLiteral("2026-12-10 23:59:59"))));
    QVERIFY(range.Lists(startingAt(QStringLiteral("2026-12-09 00:00:00"))));
    QVERIFY(!range.Lists(startingAt(QStringLiteral("2026-12-11 00:00:00"))));
    QVERIFY(!range.Lists(startingAt(QStringLiteral("2026-12-08 23:59:59"))));
    // An unreadable StartAt is listed only when the range starts on 1900-01-01 or lists
    // everything.
    QVERIFY(!range.Lists(startingAt(QStringLiteral("garbled"))));
    const LogDateRange old{false, QDate(1900, 1, 1), QDate(1900, 1, 1)};
    QVERIFY(old.Lists(startingAt(QStringLiteral("garbled"))));
    // A range whose from-day is later than its to-day lists nothing.
    const LogDateRange reversed{false, QDate(2026, 12, 11), QDate(2026, 12, 9)};
    QVERIFY(!reversed.Lists(startingAt(QStringLiteral("2026-12-10 12:00:00"))));
    const LogDateRange all{true, {}, {}};
    QVERIFY(all.Lists(startingAt(QStringLiteral("garbled"))));
    // Even the list-all range rejects a record with no fields set.
    QVERIFY(!all.Lists(clsSentMailLog()));

    // The fake clock's date counts as today: today is allowed as a from-day, tomorrow is not.
    QVERIFY(FromDayAllowed(kStart.date()));
    QVERIFY(!FromDayAllowed(kStart.date().addDays(1)));
}

void TestSendLogReaders::scalesTheChart_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<qint64>>("labels");
    // In every row, Top is the largest count plus two; for 3, 0, 1 that gives a top of 5 with
    // steps of 1.
    QTest::newRow("3, 0, 1") << QList<qint64>{3, 0, 1} << 5.0 << 1.0
                             << QList<qint64>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("40, 5, 0") << QList<qint64>{40, 5, 0} << 42.0 << 8.0
                              << QList<qint64>{0, 8, 16, 24, 32, 40, 48};
    QTest::newRow("nothing") << QList<qint64>{0, 0, 0} << 2.0 << 1.0 << QList<qint64>{0, 1, 2, 3};
    // Largest count 12 gives top 14 and step 12/5 = 2.4. The labels are the multiples 0, 2.4, 4.8,
    // 7.2, 9.6, 12, 14.4, 16.8, rounded to 0, 2, 5, 7, 10, 12, 14, 17.
    QTest::newRow("a fifth, rounded")
        << QList<qint64>{0, 12, 3} << 14.0 << 2.4 << QList<qint64>{0, 2, 5, 7, 10, 12, 14, 17};
}

void TestSendLogReaders::scalesTheChart()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(double, top);
    QFETCH(double, step);
    QFETCH(QList<qint64>, labels);
    const ChartScale scale = ComputeChartScale(counts.at(0), counts.at(1), counts.at(2));
    QCOMPARE(scale.Top, top);
    QCOMPARE(scale.Step, step);
    QCOMPARE(scale.Labels, labels);
}

void TestSendLogReaders::showsCellsAsTheGridDoes()
{
    // Only "1" and "-1" show as Yes; empty, "0" and the word "yes" show as No.
    QCOMPARE(CampaignLogModel::AuthenticateText(QStringLiteral("1")), QStringLiteral("Yes"));
    QCOMPARE(CampaignLogModel::AuthenticateText(QStringLiteral("-1")), QStringLiteral("Yes"));
    QCOMPARE(CampaignLogModel::AuthenticateText(QStringLiteral("0")), QStringLiteral("No"));
    QCOMPARE(CampaignLogModel::AuthenticateText(QString()), QStringLiteral("No"));
    QCOMPARE(CampaignLogModel::AuthenticateText(QStringLiteral("yes")), QStringLiteral("No"));
    QCOMPARE(CountValue(QStringLiteral("12")), qint64(12));
    // Text that is not a number counts as 0.
    QCOMPARE(CountValue(QStringLiteral("x")), qint64(0));

    auto record = clsSentMailLogPtr::create();
    record->SendTo = QStringLiteral("SN:srv(DB:d;DN:;UN:u;PW:secret;TB:t)");
    record->Error = QStringLiteral("cannot open PW:secret;");
    CampaignLogModel model;
    model.setRecords({record});
    // The grid shows the list text with only the PW value masked as ***.
    QCOMPARE(model.cell(0, CampaignLogModel::CampSendTo),
             QStringLiteral("SN:srv(DB:d;DN:;UN:u;PW:***;TB:t)"));
    QCOMPARE(model.cell(0, CampaignLogModel::CampStatus), QStringLiteral("Failed"));
    // The error text offered for row 0 no longer contains the password from the record's Error.
    QVERIFY(!model.errorText(0).contains(QStringLiteral("secret")));
}

QTEST_MAIN(TestSendLogReaders)
#include "tst_sendlogreaders.moc"
