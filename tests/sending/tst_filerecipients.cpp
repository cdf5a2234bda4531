/*
 * Tests FileRecipientReader, which reads a mailing-list file. It counts the records and finds the
 * e-mail, name, date and filter columns, skips to a start position, hands records over in batches
 * and reports the skipped ones. When the job ends, it rewrites the list according to the send
 * rule's move and remove actions. The Engine class receives the reader's events and calls
 * GetFileAddressNumber, OpenForSending, SkipToStart, then LoadFileMailingList repeatedly with
 * Accepted for each accepted record, and finally Finish. Each test gets a new data folder, a clock
 * fixed at kToday 09:00 and scripted dialogs, and two tests fork a child, one to kill a job
 * mid-run and one to measure its memory.
 */
#include "FakeClock.h"
#include "FileRecipients.h"
#include "FileSizeLimit.h"
#include "LogFiles.h"
#include "LogLines.h"
#include "ScriptedDialogs.h"
#include "SendRuleFixture.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// All list dates are written relative to this day, which init also gives the fake clock. The age
// of each record is therefore the same on every run.
const QDate kToday(2024, 3, 10);

// Gives the ISO date that many days before kToday; a negative count gives a later date.
QString daysAgo(int days)
{
    return kToday.addDays(-days).toString(Qt::ISODate);
}

// Stands in for the sending engine: collects what the reader reports and
// runs the batch loop over it.
class Engine : public FileRecipientEvents
{
public:
    // Members are built in declaration order, and reader is declared last. So the filter, rule
    // actions and keyword filters it is given, and this object's event handlers, exist before it
    // is built. The rule is put into m_rule only after the reader exists.
    Engine(const QString &path, const clsRulePtr &rule = {}, const QString &filter = {},
           const QString &keywords = {})
        : m_filter(filter)
        , m_filters(keywords, false)
        , reader(path, m_filter, m_rule, m_filters, *this)
    {
        m_rule.setRule(rule);
    }

    // Records each progress value and ignores the first argument; a 120-record list yields 1, 50
    // and 100.
    void Prepare(qint32, qint32 lValue, const QString &sDescr) override
    {
        prepared << lValue;
        prepareText = sDescr;
    }
    void Skipped(const QString &text) override { skipped << text; }
    // Takes every recipient into the current batch; send() empties the batch before each load.
    bool AddRecipient(const FileRecipient &recipient) override
    {
        m_batch << recipient;
        return true;
    }
    QString ParseEmail(const QString &sFullAddress, QString &sName) override
    {
        const qsizetype open = sFullAddress.indexOf(u'<');
        const qsizetype close = sFullAddress.indexOf(u'>');
        if (open < 0 || close < open)
            return sFullAddress;
        sName = sFullAddress.left(open).trimmed();
        return sFullAddress.mid(open + 1, close - open - 1);
    }

    // Counts, skips to startPos and sends numberToSend records (all when
    // 0) in batches, then ends the job; a recipient's message is accepted
    // when `accept` says so. Stops after `batches` batches when given, as a
    // Stop would.
    QString run(qint32 startPos = 1, qint32 numberToSend = 0, qint32 groupSize = 100,
                std::function<bool(const FileRecipient &)> accept = {}, int batches = -1)
    {
        // Finish runs even when send stopped early with an error, so every run ends the job.
        const QString result = send(startPos, numberToSend, groupSize, accept, batches);
        reader.Finish();
        return result;
    }

    // run() without the end of the job.
    QString send(qint32 startPos, qint32 numberToSend, qint32 groupSize,
                 const std::function<bool(const FileRecipient &)> &accept, int batches)
    {
        qint32 code = 0;
        QString text;
        const qint32 total = reader.GetFileAddressNumber(code, text);
        // A counting error ends the run with its code and text, before the file is opened for
        // sending.
        if (code != 0)
            return QString::number(code) + u' ' + text;
        if (numberToSend == 0)
            numberToSend = total;
        QString error;
        if (!reader.OpenForSending(error))
            return error;
        // SkipToStart fails with an empty error text when the start lies past the last record, as
        // a start of 6 does in a list of five. That case is reported as "over the end".
        if (!reader.SkipToStart(startPos, error))
            return error.isEmpty() ? QStringLiteral("over the end") : error;
        // NumberAddressCount includes refused records, as refusesAndCountsBadRecords shows.
        // batches is decremented only when the count check passes, because && stops at the first
        // false. The default of -1 keeps going negative and so never stops the loop.
        while (reader.NumberAddressCount() < numberToSend && batches-- != 0) {
            m_batch.clear();
            if (!reader.LoadFileMailingList(groupSize, numberToSend, error))
                return error;
            // An empty batch ends the loop, so a load that hands over nobody cannot repeat
            // forever.
            if (m_batch.isEmpty())
                break;
            // Every handed-over recipient is recorded as address|name, accepted or not. Only the
            // accepted ones are reported back by their workLine, and
            // keepsRecipientsWhoseMessageWasNotAccepted checks that the others stay in the list.
            for (const FileRecipient &recipient : std::as_const(m_batch)) {
                sent << recipient.address + u'|' + recipient.name;
                if (!accept || accept(recipient))
                    reader.Accepted(recipient.workLine);
            }
        }
        return QString();
    }

    QList<qint32> prepared;
    QString prepareText;
    QStringList skipped;
    QStringList sent;

private:
    CampaignFilter m_filter;
    SendRuleActions m_rule;
    RecipientFilters m_filters;
    // Holds only the recipients of the latest load.
    QList<FileRecipient> m_batch;

public:
    // Public so tests can drive the reader's steps themselves, as countsAndFindsColumns and
    // keepsTheListWhenRebuildingFails do.
    FileRecipientReader reader;
};

QString addressOf(const QString &sent)
{
    return sent.section(u'|', 0, 0);
}

// The sanitizer's allocator statistics, when the tests run under it.
extern "C" {
// Weak declarations: each pointer is null unless a sanitizer runtime defines the function, and
// peakMemoryOf checks both before calling either.
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                              void (*)(const volatile void *))
    __attribute__((weak));
size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
}

// The most memory `work` holds at once beyond what was in use before it:
// the allocator's own count under the sanitizer (whose quarantine keeps
// freed memory resident), else the growth of the resident set.
qint64 peakMemoryOf(const std::function<void()> &work)
{
    // Static so that the hook lambda, which has no captures and must convert to a plain function
    // pointer, can update it.
    static size_t peak = 0;
    if (__sanitizer_install_malloc_and_free_hooks && __sanitizer_get_current_allocated_bytes) {
        const size_t before = __sanitizer_get_current_allocated_bytes();
        peak = before;
        // The hook raises the peak after every allocation. No free hook is passed, since freeing
        // only lowers the count.
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void *, size_t) {
                peak = qMax(peak, __sanitizer_get_current_allocated_bytes());
            },
            nullptr);
        work();
        return qint64(peak - before);
    }
    // ru_maxrss is the highest resident size the process has reached, in kilobytes on Linux, hence
    // the factor of 1024. The result is only the growth above any earlier peak, which is why the
    // caller measures in a new child.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 before = usage.ru_maxrss;
    work();
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_maxrss - before) * 1024;
}

// Strips the names, for tests that compare addresses only.
QStringList addresses(const QStringList &sent)
{
    QStringList result;
    for (const QString &entry : sent)
        result << addressOf(entry);
    return result;
}

} // namespace

class TestFileRecipients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countsAndFindsColumns_data();
    void countsAndFindsColumns();
    void reportsCountingProgress();
    void startsAtTheStartPosition_data();
    void startsAtTheStartPosition();
    void refusesAndCountsBadRecords();
    void appliesTheKeywordListAndCampaignFilter();
    void sendRuleSendsAndRemoves();
    void sendRuleMovesWithoutRemoving();
    void removeOnlyRuleRemoves();
    void keepsRecipientsWhoseMessageWasNotAccepted();
    void keepsRecordsWhoseMoveFailed();
    void keepsTheListWhenRebuildingFails();
    void leavesTheListAloneWithoutMoveOrRemove();
    void killedJobLeavesTheListIntact();
    void readsALongLineOnlyAsFarAsItsColumns_data();
    void readsALongLineOnlyAsFarAsItsColumns();

private:
    // Writes the bytes as MailingList/list.txt inside the test folder and returns the full path.
    QString writeList(const QByteArray &bytes)
    {
        return m_folder->writeFile(QStringLiteral("MailingList/list.txt"), bytes);
    }

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

// Each test starts with a new folder that has a Logs folder, the clock at kToday 09:00, and new
// scripted dialogs.
void TestFileRecipients::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_clock = std::make_unique<FakeClock>(QDateTime(kToday, QTime(9, 0)));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// Releases in the reverse order of init, the folder last.
void TestFileRecipients::cleanup()
{
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
}

// The result is the record count, or the error code and text with %1 standing for the list's path.
// Columns are zero-based, in the order e-mail, name, date, filter, and -1 means not found. Every
// row uses the campaign filter [Country]=de, so the filter column is [Country]'s index when it
// exists. In "columns from the header", blank lines are not records and the count is 2.
void TestFileRecipients::countsAndFindsColumns_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("withRule");
    QTest::addColumn<QString>("result"); // count, or code and text
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qsizetype>>("columns"); // e-mail, name, date, filter

    using Cols = QList<qsizetype>;
    QTest::newRow("empty lines only") << QByteArray("\r\n\r\n") << false << "30015 %1 is empty."
                                      << QStringList() << Cols{-1, -1, -1, -1};
    QTest::newRow("header only: one record") << QByteArray("[Email]\r\n") << false << "1"
                                             << QStringList{"[Email]"} << Cols{0, -1, -1, -1};
    QTest::newRow("columns from the header")
        << QByteArray(
               "[FirstName], [LastName] ,[E-Mail],[date],[Country]\r\n\r\nAnn,Lee,ann@example.com,"
               "x,de\r\n\r\nBob,Ray,bob@example.com,x,at")
        << false << "2"
        << QStringList{"[FirstName]", "[LastName]", "[E-Mail]", "[date]", "[Country]"}
        << Cols{2, 1, 3, 4};
    QTest::newRow("e-mail column from the first record")
        << QByteArray("[Name],[Mail]\r\nAnn,ann@example.com\r\n") << false << "1"
        << QStringList{"[Name]", "[Mail]"} << Cols{1, 0, -1, -1};
    // The first record has no address in any field, so counting fails even though a later record
    // has one.
    QTest::newRow("no e-mail column")
        << QByteArray("[Name],[Mail]\r\nAnn,none\r\nBob,bob@example.com\r\n") << false
        << "30001 Invalid mailling list format: can not find the email address field in file: %1"
        << QStringList{"[Name]", "[Mail]"} << Cols{-1, 0, -1, -1};
    // A line counts as a header only when all its fields are bracketed. Here the first line is
    // read as a record, the fields are named [Field1] and [Field2], and "[Email]" is no address.
    QTest::newRow("last field not bracketed: no header")
        << QByteArray("[Email],Name\r\nann@example.com,Ann\r\n") << false
        << "30001 Invalid mailling list format: can not find the email address field in file: %1"
        << QStringList{"[Field1]", "[Field2]"} << Cols{-1, -1, -1, -1};
    QTest::newRow("no header") << QByteArray("Ann,ann@example.com\r\n\r\nBob,bob@example.com")
                               << false << "2" << QStringList{"[Field1]", "[Field2]"}
                               << Cols{1, -1, -1, -1};
    // Any send rule requires a date column; here the e-mail column is still found before counting
    // fails.
    QTest::newRow("send rule without a date column")
        << QByteArray("[Email]\r\nann@example.com\r\n") << true
        << "30001 Invalid mailling list format: can not find the Date field for Rule."
        << QStringList{"[Email]"} << Cols{0, -1, -1, -1};
}

void TestFileRecipients::countsAndFindsColumns()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, withRule);
    QFETCH(QString, result);
    QFETCH(QStringList, names);
    QFETCH(QList<qsizetype>, columns);

    const QString path = writeList(bytes);
    // The rule's only effect in this test is to demand a date column.
    Engine engine(path, withRule ? sendRule(QStringLiteral("3"), {10}) : clsRulePtr(),
                  QStringLiteral("[Country]=de"));
    qint32 code = 0;
    QString text;
    const qint32 count = engine.reader.GetFileAddressNumber(code, text);
    const QString expected = QString(result).replace(QStringLiteral("%1"), path);
    QCOMPARE(code == 0 ? QString::number(count) : QString::number(code) + u' ' + text, expected);
    QCOMPARE(engine.reader.FieldNames(), names);
    QCOMPARE((QList<qsizetype>{engine.reader.EmailColumn(), engine.reader.NameColumn(),
                               engine.reader.DateColumn(), engine.reader.FilterColumn()}),
             columns);
    // A failed count also writes one line to the error log: the text prefixed with the function's
    // name.
    if (code != 0)
        QCOMPARE(logLines(modUtility::LogFile::Error),
                 QStringList{QStringLiteral("GetFileAddressNumber: ") + text});
}

void TestFileRecipients::reportsCountingProgress()
{
    // 120 records, each followed by a blank line that does not count.
    QByteArray bytes("[Email]\r\n");
    for (int i = 0; i < 120; ++i)
        bytes += "user" + QByteArray::number(i) + "@example.com\r\n\r\n";
    Engine engine(writeList(bytes));
    qint32 code = 0;
    QString text;
    QCOMPARE(engine.reader.GetFileAddressNumber(code, text), 120);
    QCOMPARE(engine.prepared, (QList<qint32>{1, 50, 100}));
    QCOMPARE(engine.prepareText, QStringLiteral("Please wait while loading mailing list ..."));
}

// Start positions are one-based record numbers, and a number of 0 sends everything from the start
// on.
void TestFileRecipients::startsAtTheStartPosition_data()
{
    QTest::addColumn<qint32>("start");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("result");

    QTest::newRow("from 3") << 3 << 0 << QStringList{"c@xy.com", "d@xy.com", "e@xy.com"} << "";
    QTest::newRow("3 records from 2")
        << 2 << 3 << QStringList{"b@xy.com", "c@xy.com", "d@xy.com"} << "";
    QTest::newRow("the last") << 5 << 0 << QStringList{"e@xy.com"} << "";
    QTest::newRow("beyond the last") << 6 << 0 << QStringList() << "over the end";
}

void TestFileRecipients::startsAtTheStartPosition()
{
    QFETCH(qint32, start);
    QFETCH(qint32, number);
    QFETCH(QStringList, sent);
    QFETCH(QString, result);

    // The list mixes CRLF, a lone CR between c and d, blank lines and a missing final line break,
    // yet it holds five records, a to e. Batches of two are used.
    Engine engine(
        writeList("[Email]\r\n\r\na@xy.com\r\nb@xy.com\r\n\r\nc@xy.com\rd@xy.com\r\ne@xy.com"));
    QCOMPARE(engine.run(start, number, 2), result);
    QCOMPARE(addresses(engine.sent), sent);
}

void TestFileRecipients::refusesAndCountsBadRecords()
{
    // Ten records to send, four of them refused: six messages.
    const QString path = writeList("[Name],[Email],[City]\r\n"
                                   "Ann,ann@example.com,Rome\r\n"
                                   "No address at all\r\n"
                                   "Bob,'bob@example.com',Oslo\r\n"
                                   "Short@line\r\n"
                                   ",Carl Lee <carl@example.com>,Bonn\r\n"
                                   "Dora,dora@example,Lima\r\n"
                                   "Eve, \"eve@example.com\" ,Kiev\r\n"
                                   "Finn,o'neil@example.com,Cork\r\n"
                                   "Gus,gus@example.com,Pisa\r\n"
                                   "Hal,hal@example.com,Nice\r\n"
                                   "Ida,ida@example.com,Graz\r\n");
    Engine engine(path);
    QCOMPARE(engine.run(1, 10, 4), QString());
    QCOMPARE(engine.sent,
             (QStringList{"ann@example.com|Ann", "bob@example.com|Bob", "carl@example.com|Carl Lee",
                          "eve@example.com|Eve", "gus@example.com|Gus", "hal@example.com|Hal"}));
    QCOMPARE(engine.skipped,
             (QStringList{"No address at all, Reason: invalid email address",
                          "Short@line, Reason: email field not found",
                          "Dora,dora@example,Lima, Reason: invalid email address",
                          "Finn,o'neil@example.com,Cork, Reason: invalid email address"}));
    QCOMPARE(engine.reader.NumberAddressCount(), 10);
}

void TestFileRecipients::appliesTheKeywordListAndCampaignFilter()
{
    const QString path = writeList("[Email],[Country]\r\n"
                                   "ann@example.com,Sweden\r\n"
                                   "bob@spam.example.com,Austria\r\n"
                                   "carl@example.com,France\r\n"
                                   "dora@example.com,at\r\n");
    // The keyword spam; drops bob by his address. Of the countries, Sweden passes the de,at filter
    // while France does not, and the filter's [country] finds the [Country] column.
    Engine engine(path, {}, QStringLiteral("[country]=de,at"), QStringLiteral("spam;"));
    QCOMPARE(engine.run(), QString());
    QCOMPARE(addresses(engine.sent), (QStringList{"ann@example.com", "dora@example.com"}));
    // The checks wrote their own lines; the skip events carry nothing more.
    QCOMPARE(engine.skipped, (QStringList{QString(), QString()}));
    QCOMPARE(logLines(modUtility::LogFile::Skip),
             (QStringList{"bob@spam.example.com, Reason: email found in filter",
                          "France, Reason: do not match send condition"}));
}

void TestFileRecipients::sendRuleSendsAndRemoves()
{
    const QString path =
        writeList(("[Email],[Date]\r\n"
                   "three@example.com,"
                   + daysAgo(3) + "\r\nfive@example.com," + daysAgo(5) + "\r\none@example.com,"
                   + daysAgo(1) + "\r\nbad address," + daysAgo(3) + "\r\n")
                      .toUtf8());
    // Only the three-day-old record is sent. The five-day-old one is not sent but still leaves the
    // list. The one-day-old record and the record without an address are skipped and kept, yet
    // only the first of these writes a skip log line. The work file used for rebuilding is gone
    // afterwards.
    Engine engine(path, sendRule(QStringLiteral("3"), {10, 11}));
    QCOMPARE(engine.run(), QString());
    QCOMPARE(addresses(engine.sent), QStringList{"three@example.com"});
    QCOMPARE(engine.skipped.size(), 3);
    QCOMPARE(logLines(modUtility::LogFile::Skip),
             QStringList{"one@example.com," + daysAgo(1) + ", Reason: do not match send rules"});
    QCOMPARE(TestDataFolder::readFile(path), ("[Email],[Date]\r\none@example.com," + daysAgo(1)
                                              + "\r\nbad address," + daysAgo(3) + "\r\n")
                                                 .toUtf8());
    QVERIFY(!QFileInfo::exists(ListWorkFile::FilePath()));
}

void TestFileRecipients::sendRuleMovesWithoutRemoving()
{
    const QString target = m_folder->path(QStringLiteral("MailingList/old.txt"));
    const QString path =
        writeList(("[Email],[Date]\r\nthree@example.com," + daysAgo(3) + "\r\nseven@example.com,"
                   + daysAgo(7) + "\r\ntwo@example.com," + daysAgo(2) + "\r\n")
                      .toUtf8());
    // With a move target, the sent three-day record and the older seven-day record are both copied
    // to the target without the header line; the two-day record stays.
    Engine engine(path, sendRule(QStringLiteral("3"), {10, 12}, target));
    QCOMPARE(engine.run(), QString());
    QCOMPARE(addresses(engine.sent), QStringList{"three@example.com"});
    QCOMPARE(TestDataFolder::readFile(target),
             ("three@example.com," + daysAgo(3) + "\r\nseven@example.com," + daysAgo(7) + "\r\n")
                 .toUtf8());
    // The sent record leaves the list, the older one stays.
    QCOMPARE(TestDataFolder::readFile(path), ("[Email],[Date]\r\nseven@example.com," + daysAgo(7)
                                              + "\r\ntwo@example.com," + daysAgo(2) + "\r\n")
                                                 .toUtf8());
}

void TestFileRecipients::removeOnlyRuleRemoves()
{
    const QString path = writeList(("\r\n[Email],[Date]\r\nold@example.com," + daysAgo(30)
                                    + "\r\n\r\nnew@example.com," + daysAgo(0)
                                    + "\r\nten@example.com," + daysAgo(10) + "\r\n")
                                       .toUtf8());
    // This rule sends nobody. The 30-day and 10-day records leave the list, and today's stays. The
    // blank line before the header does not stop the header from being found.
    Engine engine(path, sendRule(QStringLiteral("10"), {11}));
    QCOMPARE(engine.run(), QString());
    QVERIFY(engine.sent.isEmpty());
    // Empty lines in the range read are not kept.
    QCOMPARE(TestDataFolder::readFile(path),
             ("[Email],[Date]\r\nnew@example.com," + daysAgo(0) + "\r\n").toUtf8());
}

void TestFileRecipients::keepsRecipientsWhoseMessageWasNotAccepted()
{
    // Batches of two; the server refuses b and d, and the job stops after
    // two batches, so f and g are never handed over. The refused record
    // in between and every line after the stop stay, in file order.
    QByteArray bytes("[Email],[Date]\r\n");
    for (const char *name : {"a", "b", "x", "c", "d", "e", "f", "g"}) {
        const bool young = QByteArray(name) == "x";
        bytes += QByteArray(name) + "@example.com," + daysAgo(young ? -1 : 0).toUtf8() + "\r\n";
    }
    bytes += "\r\nlast@example.com," + daysAgo(0).toUtf8() + "\r\n";
    const QString path = writeList(bytes);
    // x is dated one day after kToday and is not handed over, so the first batch is a and b and
    // the second is c and d. a and c are accepted and leave the list, while the refused b and d
    // stay in their places.
    Engine engine(path, sendRule(QStringLiteral("0"), {10, 11}));
    const auto accept = [](const FileRecipient &r) {
        return r.address != QLatin1String("b@example.com")
               && r.address != QLatin1String("d@example.com");
    };
    QCOMPARE(engine.run(1, 0, 2, accept, 2), QString());
    QCOMPARE(addresses(engine.sent),
             (QStringList{"a@example.com", "b@example.com", "c@example.com", "d@example.com"}));
    QByteArray expected("[Email],[Date]\r\n");
    for (const char *name : {"b", "x", "d", "e", "f", "g"}) {
        const bool young = QByteArray(name) == "x";
        expected += QByteArray(name) + "@example.com," + daysAgo(young ? -1 : 0).toUtf8() + "\r\n";
    }
    expected += "\r\nlast@example.com," + daysAgo(0).toUtf8() + "\r\n";
    QCOMPARE(TestDataFolder::readFile(path), expected);
}

void TestFileRecipients::keepsRecordsWhoseMoveFailed()
{
    const QString target = m_folder->path(QStringLiteral("no/such/folder/old.txt"));
    const QByteArray list = ("[Email],[Date]\r\nthree@example.com," + daysAgo(3)
                             + "\r\nfive@example.com," + daysAgo(5) + "\r\n")
                                .toUtf8();
    const QString path = writeList(list);
    // The target's folder does not exist, so the move fails for each record and logs one error
    // apiece.
    Engine engine(path, sendRule(QStringLiteral("3"), {10, 11, 12}, target));
    QCOMPARE(engine.run(), QString());
    QCOMPARE(addresses(engine.sent), QStringList{"three@example.com"});
    // Neither record reached the target, so neither leaves the list.
    QCOMPARE(TestDataFolder::readFile(path), list);
    QCOMPARE(
        logLines(modUtility::LogFile::Error).filter(QStringLiteral("clsSendMail_MoveAddr")).size(),
        2);
}

void TestFileRecipients::keepsTheListWhenRebuildingFails()
{
    // One record is removed, the others are too young and stay.
    QByteArray list("[Email],[Date]\r\nold@example.com," + daysAgo(9).toUtf8() + "\r\n");
    for (int i = 1; i < 50; ++i)
        list += "user" + QByteArray::number(i) + "@example.com," + daysAgo(1).toUtf8() + "\r\n";
    const QString path = writeList(list);
    Engine engine(path, sendRule(QStringLiteral("3"), {11}));
    qint32 code = 0;
    QString text;
    // The steps are called one by one so that only the load and Finish run under the size limit.
    // Counting and opening run without it.
    QCOMPARE(engine.reader.GetFileAddressNumber(code, text), 50);
    QString error;
    QVERIFY(engine.reader.OpenForSending(error));
    QVERIFY(engine.reader.SkipToStart(1, error));
    {
        // The work file cannot grow past a few lines.
        const FileSizeLimit limit(100);
        QVERIFY(engine.reader.LoadFileMailingList(100, 50, error));
        engine.reader.Finish();
    }
    QCOMPARE(TestDataFolder::readFile(path), list);
    QVERIFY(!logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("clsSendMail_ReBuildMailingList error: "))
                 .isEmpty());
    // Besides an error log line, no work file or other file is left beside the unchanged list.
    QCOMPARE(QDir(m_folder->path(QStringLiteral("MailingList"))).entryList(QDir::Files),
             QStringList{"list.txt"});
}

void TestFileRecipients::leavesTheListAloneWithoutMoveOrRemove()
{
    const QByteArray list = ("[Email],[Date]\r\nthree@example.com," + daysAgo(3) + "\r\n").toUtf8();
    const QString path = writeList(list);
    const QDateTime modified = QFileInfo(path).lastModified();
    // This rule has neither a move nor a remove action. The list is not rewritten, so both its
    // bytes and its modification time stay the same.
    Engine engine(path, sendRule(QStringLiteral("3"), {10}));
    QCOMPARE(engine.run(), QString());
    QCOMPARE(addresses(engine.sent), QStringList{"three@example.com"});
    QCOMPARE(TestDataFolder::readFile(path), list);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QVERIFY(!QFileInfo::exists(ListWorkFile::FilePath()));
}

void TestFileRecipients::killedJobLeavesTheListIntact()
{
    // Every record is old enough to be removed, and the first batch was
    // sent and accepted when the process dies.
    QByteArray list("[Email],[Date]\r\n");
    for (int i = 0; i < 300; ++i)
        list += "user" + QByteArray::number(i) + "@example.com," + daysAgo(5).toUtf8() + "\r\n";
    const QString path = writeList(list);

    // The pipe lets the child say that its first batch has been sent and accepted. The parent then
    // sends SIGKILL, so nothing in the child gets to clean up, and the list must still hold all
    // 300 records.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        Engine engine(path, sendRule(QStringLiteral("5"), {10, 11}));
        // send rather than run, so Finish never runs in the child.
        engine.send(1, 0, 100, {}, 1);
        const char done = 1;
        // pause keeps the child alive until the kill arrives. If the write fails, _exit ends the
        // child without running exit handlers or the test framework.
        if (write(ready[1], &done, 1) == 1)
            pause();
        _exit(1);
    }
    char done = 0;
    QCOMPARE(read(ready[0], &done, 1), ssize_t(1));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    QCOMPARE(TestDataFolder::readFile(path), list);
}

// Both rows end with the long line and then a line for bob. With the header, the long record gets
// an empty name. Without it, no name column is found, so every name is empty.
void TestFileRecipients::readsALongLineOnlyAsFarAsItsColumns_data()
{
    QTest::addColumn<QByteArray>("head"); // the lines before the long one
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("first record after the header")
        << QByteArray("[Email],[Name]\r\n")
        << QStringList{"long@example.com|", "bob@example.com|Bob"};
    QTest::newRow("later record without a header")
        << QByteArray("ann@example.com,Ann\r\n")
        << QStringList{"ann@example.com|", "long@example.com|", "bob@example.com|"};
}

void TestFileRecipients::readsALongLineOnlyAsFarAsItsColumns()
{
    QFETCH(QByteArray, head);
    QFETCH(QStringList, sent);

    // The long line is the address followed by 8 MiB of commas, each one starting another empty
    // field.
    const qsizetype length = 8 * 1024 * 1024;
    const QString path = writeList(head + "long@example.com" + QByteArray(length, ',')
                                   + "\r\nbob@example.com,Bob\r\n");
    // In a child process of its own, so the memory counted is this job's.
    int channel[2];
    QCOMPARE(pipe(channel), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // result[0] receives the peak memory and result[1] is 1 when the run succeeded with the
        // expected entries. Both go to the parent through the pipe as raw bytes.
        qint64 result[2] = {0, 0};
        result[0] = peakMemoryOf([&] {
            Engine engine(path);
            result[1] = engine.run().isEmpty() && engine.sent == sent ? 1 : 0;
        });
        _exit(write(channel[1], result, sizeof result) == sizeof result ? 0 : 1);
    }
    qint64 result[2] = {0, 0};
    // The parent reads both values before it reaps the child.
    QCOMPARE(read(channel[0], result, sizeof result), ssize_t(sizeof result));
    waitpid(child, nullptr, 0);
    close(channel[0]);
    close(channel[1]);
    QCOMPARE(result[1], qint64(1));
    // The line is held as its bytes and its text (two bytes a character)
    // a few times over; a field per comma is 24 bytes a comma.
    QVERIFY2(result[0] < 10 * length, qPrintable(QString::number(result[0])));
}

QTEST_GUILESS_MAIN(TestFileRecipients)
#include "tst_filerecipients.moc"
