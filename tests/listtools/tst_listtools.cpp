/*
 * Drives the list tools end to end on files kept in a TestDataFolder: ListSort sorts and
 * deduplicates address lists, ListCopyTools removes listed addresses, merges and splits, and
 * AddressRetrieval pulls addresses out of mail folders, HTML and plain text and counts lines.
 * Every tool reports through a RecordingReport, which the tests read back for message boxes, panel
 * texts, status lines, the output list and pointer states; its onStatus hook lets a test act
 * partway through a run. As in the sort tests, init points TMPDIR at a fresh temporary folder so
 * run files can be watched and checked removed, and each test gets a new data folder and report.
 */
#include "AddressRetrieval.h"
#include "FileSizeLimit.h"
#include "ListCopyTools.h"
#include "ListSort.h"
#include "ListTestHelpers.h"
#include "RecordingReport.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <map>
#include <memory>
#include <random>

class TestListTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sortsAndDeduplicates_data();
    void sortsAndDeduplicates();
    void sortsOneLineIntoItselfUnchanged();
    void endsAPassOfFewerThanTwoLinesWithoutATrace_data();
    void endsAPassOfFewerThanTwoLinesWithoutATrace();
    void countsEveryLineReadInTheSummary();
    void sortsALargeListThroughRunFiles();
    void keepsTheOldOutputWhenWritingFails();

    void removesListedAddresses_data();
    void removesListedAddresses();
    void removeNeedsARemoveFile();
    void removesIntoItsOwnInput();

    void mergesFiles();
    void mergesIntoItsOwnInput();

    void splitsIntoParts_data();
    void splitsIntoParts();
    void refusesANumberPerPartThatIsNoNumber();

    void retrievesAddresses_data();
    void retrievesAddresses();
    void findsTheAddressOfAHeaderValue_data();
    void findsTheAddressOfAHeaderValue();
    void countsAddressLines();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // Inputs go under in/ so that folder can be listed on its own, as
        // keepsTheOldOutputWhenWritingFails does.
        return m_data->writeFile(QStringLiteral("in/") + name, bytes);
    }

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_oldTmpDir;
    // Reset in init so each test reads only its own messages and panel texts.
    RecordingReport m_report;
};

void TestListTools::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_temp = std::make_unique<QTemporaryDir>();
    m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    m_report = RecordingReport();
}

void TestListTools::cleanup()
{
    qputenv("TMPDIR", m_oldTmpDir);
    m_temp.reset();
    m_data.reset();
}

void TestListTools::sortsAndDeduplicates_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QByteArray>("expected");

    // The three share their first 20 characters; the differently cased repeat of the first is
    // still dropped though another address lies between them, and only those 20 characters come
    // out lowered.
    QTest::newRow("address beyond 20 characters between repeats")
        << QList<QByteArray>{crlf({"christopher.johnson@gmail.com", "christopher.johnson@yahoo.com",
                                   "Christopher.Johnson@gmail.com"})}
        << crlf({"christopher.johnson@gmail.com", "christopher.johnson@yahoo.com"});
    // The missing break at the end of the first file must not join its last line with the next
    // file's first.
    QTest::newRow("first file without final line break")
        << QList<QByteArray>{"b@example.com\r\na@example.com", crlf({"c@example.com"})}
        << crlf({"a@example.com", "b@example.com", "c@example.com"});
    QTest::newRow("one address with three names")
        << QList<QByteArray>{crlf({"ann@example.com,Ann", "zed@example.com,Zed",
                                   "ann@example.com,Annie", "ANN@example.com,A."})}
        << crlf({"ann@example.com,a.", "zed@example.com,zed"});
    QTest::newRow("longer domain stays")
        << QList<QByteArray>{crlf({"ann@example.com.au,B", "ann@example.com,A"})}
        << crlf({"ann@example.com,a", "ann@example.com.au,b"});
    // The bare address sorts before the one with a name and is the one kept.
    QTest::newRow("bare address and the same with a name")
        << QList<QByteArray>{crlf({"ann@example.com,Ann", "ann@example.com"})}
        << crlf({"ann@example.com"});
    // The second pass lowers the first 20 characters of what the first pass
    // wrote without its leading blanks, and meets repeats the first pass
    // kept apart.
    QTest::newRow("leading blanks: lowered again")
        << QList<QByteArray>{crlf({"   ABCDEFGHIJKLMNOPQRSTUVWXYZ@Example.COM", "b@example.com"})}
        << crlf({"abcdefghijklmnopqrstUVWXYZ@Example.COM", "b@example.com"});
    QTest::newRow("leading blanks: repeats meet in the second pass")
        << QList<QByteArray>{crlf({"ann@example.com", " b@example.com", " ann@example.com"})}
        << crlf({"ann@example.com", "b@example.com"});
    // The header is short enough to be lowered whole, while the address keeps its case past the
    // 20th character.
    QTest::newRow("case past the 20th character, header lowered")
        << QList<QByteArray>{crlf({"[Email],[Name]", "ABCDEFGHIJKLMNOPQRSTUVWXYZ@Example.COM"})}
        << crlf({"[email],[name]", "abcdefghijklmnopqrstUVWXYZ@Example.COM"});
    // Both empty lines collapse into one, which sorts ahead of every address.
    QTest::newRow("blank lines come out once")
        << QList<QByteArray>{crlf({"b@example.com", "", "a@example.com", ""})}
        << crlf({"", "a@example.com", "b@example.com"});
    // A CR without LF still splits lines, and the output uses CRLF.
    QTest::newRow("lone CR ends a line") << QList<QByteArray>{"b@example.com\ra@example.com\r"}
                                         << crlf({"a@example.com", "b@example.com"});
    // The two forms with É and é meet as one "émile" line, distinct from "emile", which comes
    // first because its first byte, 0x65, is below é's first UTF-8 byte, 0xC3.
    QTest::newRow("non-ASCII text lowered")
        << QList<QByteArray>{crlf({"ÉMILE@example.com", "emile@example.com", "Émile@example.com"})}
        << crlf({"emile@example.com", "émile@example.com"});
}

void TestListTools::sortsAndDeduplicates()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QByteArray, expected);

    // A longer work file of an earlier run must not leak into this one.
    m_data->writeFile(QStringLiteral("Temp/merglist.tmp"),
                      QByteArray(5000, 'x') + "\r\nleak@example.com\r\n");
    QStringList files;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        files << write(QStringLiteral("list%1.txt").arg(i), inputs[i]);
    const QString output = m_data->path(QStringLiteral("sorted.txt"));
    // One call runs both passes over every input file into the output.
    ListSort(m_report).StartSort(files, output);

    QCOMPARE(TestDataFolder::readFile(output), expected);
    // A second pass that reads a single line ends without a summary.
    if (expected.count("\r\n") < 2) {
        QVERIFY(m_report.messages.isEmpty());
    } else {
        QCOMPARE(m_report.messages.size(), 1);
        QCOMPARE(m_report.messages.front().title, QStringLiteral("Sorting"));
        QVERIFY(m_report.lastMessage().startsWith(QLatin1String("Done !\r\n\r\n")));
        QCOMPARE(m_report.panel1.last(), QStringLiteral("Finished!"));
    }
    // The work file of the passes is gone once the output is written.
    QVERIFY(!QFile::exists(ListSort::WorkFilePath()));
    // Whatever was shown during the sort, the last pointer state is back to normal.
    QCOMPARE(m_report.pointers.last(), ListToolReport::Pointer::Normal);
}

void TestListTools::sortsOneLineIntoItselfUnchanged()
{
    // Mixed case and a name that a pass would lower; they survive because a single line makes no
    // pass write.
    const QByteArray list = "Only@Example.com,Name\r\n";
    const QString path = write(QStringLiteral("one.txt"), list);
    ListSort(m_report).StartSort({path}, path);
    QCOMPARE(TestDataFolder::readFile(path), list);
    QVERIFY(m_report.messages.isEmpty());
}

void TestListTools::endsAPassOfFewerThanTwoLinesWithoutATrace_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output"); // what the output file holds after
    // Whether ListSort's work file still exists after the run.
    QTest::addColumn<bool>("workFileLeft");
    // The first pass reads one line: it writes, deletes and shows nothing.
    QTest::newRow("one line") << QByteArray("Only@Example.com\r\n") << QByteArray("old list\r\n")
                              << true;
    // The first pass leaves one line, which the second reads alone.
    QTest::newRow("two lines of one address")
        << crlf({"ann@example.com", "ANN@example.com"}) << crlf({"ann@example.com"}) << false;
}

void TestListTools::endsAPassOfFewerThanTwoLinesWithoutATrace()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(bool, workFileLeft);
    const QString path = write(QStringLiteral("list.txt"), input);
    // The output starts as "old list" so the test can tell whether any pass wrote it.
    const QString sorted = write(QStringLiteral("sorted.txt"), "old list\r\n");
    ListSort(m_report).StartSort({path}, sorted);
    QCOMPARE(TestDataFolder::readFile(sorted), output);
    QCOMPARE(QFile::exists(ListSort::WorkFilePath()), workFileLeft);
    QVERIFY(m_report.messages.isEmpty());
    QCOMPARE(m_report.pointers.last(), ListToolReport::Pointer::Normal);
}

void TestListTools::countsEveryLineReadInTheSummary()
{
    const QString first = write(QStringLiteral("a.txt"), crlf({"[Email]", "b@example.com", ""}));
    const QString second = write(QStringLiteral("b.txt"), crlf({"b@example.com", "a@example.com"}));
    // Sorted into one of its own inputs.
    ListSort(m_report).StartSort({first, second}, second);
    QCOMPARE(TestDataFolder::readFile(second),
             crlf({"", "[email]", "a@example.com", "b@example.com"}));
    QCOMPARE(m_report.lastMessage(),
             QStringLiteral("Done !\r\n\r\nNumber of email addresses read:    5\r\n"
                            "Number of email addresses write:   4\r\n"
                            "Number of email addresses remove:  1"));
    // Panel 2 ends on the elapsed time in whole seconds.
    QVERIFY(QRegularExpression(QStringLiteral("^Time: \\d+ secs$"))
                .match(m_report.panel2.last())
                .hasMatch());
}

void TestListTools::sortsALargeListThroughRunFiles()
{
    // More lines than the sort holds in memory, with repeats in mixed case
    // spread across the runs.
    std::mt19937 random(11);
    // Each address by its lower-case form, as the output writes it: the
    // first 20 characters lower-cased, the rest as given.
    std::map<QByteArray, QByteArray> unique;
    QByteArray bytes;
    // Three buffers' worth of lines plus 1234 more, so three run files are expected during the
    // first pass.
    const int lines = 3 * ListSort::SortSize + 1234;
    for (int i = 0; i < lines; ++i) {
        // Numbers are drawn below 90% of the line count, fewer values than lines, so repeats are
        // certain.
        const quint32 n = random() % quint32(lines * 9 / 10);
        QByteArray address = "user" + QByteArray::number(n) + "@domain" + QByteArray::number(n % 97)
                             + ".example.com";
        // Every third number is written in upper case; its expected line keeps the first KeyLength
        // characters in their lower form and the rest upper, as the output writes it.
        if (n % 3 == 0) {
            unique[address] =
                address.left(ListSort::KeyLength) + address.mid(ListSort::KeyLength).toUpper();
            address = address.toUpper();
        } else {
            unique[address] = address;
        }
        bytes += address + "\r\n";
    }
    const QString input = write(QStringLiteral("large.txt"), bytes);
    const QString output = m_data->path(QStringLiteral("large-sorted.txt"));
    QStringList runFiles;
    // Watch the temporary folder while the first pass writes its output.
    m_report.onStatus = [&](const QString &text) {
        // The isEmpty check keeps the snapshot from the first such status only.
        if (text.startsWith(QLatin1String("Please wait while deduplicating (write"))
            && runFiles.isEmpty())
            runFiles = QDir(m_temp->path()).entryList({QStringLiteral("srt*")}, QDir::Files);
    };
    ListSort(m_report).StartSort({input}, output);

    QCOMPARE(runFiles.size(), 3);
    QByteArray expected;
    // The map's byte order of the lower forms is the order the output is expected in, each address
    // once.
    for (const auto &[lower, written] : unique)
        expected += written + "\r\n";
    QCOMPARE(TestDataFolder::readFile(output), expected);
    // All run files are gone once the sort ends.
    QVERIFY(QDir(m_temp->path()).entryList({QStringLiteral("srt*")}, QDir::Files).isEmpty());
    // The summary's write count equals the number of distinct addresses.
    QVERIFY(m_report.lastMessage().contains(QStringLiteral("write:   %1\r\n").arg(unique.size())));
}

void TestListTools::keepsTheOldOutputWhenWritingFails()
{
    QList<QByteArray> lines;
    for (int i = 0; i < 500; ++i)
        lines << "person" + QByteArray::number(i) + "@example.com";
    const QString input = write(QStringLiteral("list.txt"), crlf(lines));
    const QString output = write(QStringLiteral("out.txt"), "old list\r\n");
    std::unique_ptr<FileSizeLimit> limit;
    m_report.onStatus = [&](const QString &text) {
        // The limit starts only at the write phase of deduplication, so just the work from that
        // status on runs under it.
        if (text.startsWith(QLatin1String("Please wait while deduplicating (write")))
            limit = std::make_unique<FileSizeLimit>(1000);
    };
    ListSort(m_report).StartSort({input}, output);
    // Dropped before the checks so the test's own file reads run without it.
    limit.reset();

    QCOMPARE(TestDataFolder::readFile(output), QByteArray("old list\r\n"));
    // Only list.txt and out.txt remain in in/: the failed write leaves no partial or temporary
    // file beside the output.
    QCOMPARE(QDir(m_data->path(QStringLiteral("in"))).entryList(QDir::Files).size(), 2);
    QCOMPARE(m_report.messages.size(), 1);
    QCOMPARE(m_report.messages.front().icon, QMessageBox::Critical);
    QVERIFY(m_report.lastMessage().startsWith(QLatin1String("SortError: ")));
}

void TestListTools::removesListedAddresses_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("removeList");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("counts");

    // The header puts the address in the second column; the blank line and "Cid" count in Input
    // yet appear in neither the output nor the other counts, and BOB matches case-free.
    QTest::newRow("header names the column")
        << crlf({"[Name],[Email],[City]", "Ann,ann@example.com,Rome", "Bob,BOB@example.com,Oslo",
                 "", "Cid"})
        << crlf({"bob@example.com"}) << crlf({"[Name],[Email],[City]", "Ann,ann@example.com,Rome"})
        << QStringLiteral("Input: 4,  Removed:  1,  New Addresses:  1");
    // Without a header the first line is checked like the rest, and the column is the one holding
    // an @.
    QTest::newRow("no header: first line tested, column by its @")
        << crlf({"Bob,bob@example.com", "Ann,ann@example.com"}) << crlf({"bob@example.com"})
        << crlf({"Ann,ann@example.com"})
        << QStringLiteral("Input: 2,  Removed:  1,  New Addresses:  1");
    QTest::newRow("part of a longer listed address stays")
        << crlf({"ann@example.co", "joann@example.com"}) << crlf({"joann@example.com"})
        << crlf({"ann@example.co"}) << QStringLiteral("Input: 2,  Removed:  1,  New Addresses:  1");
    QTest::newRow("empty address kept, blanks and brackets ignored")
        << crlf({"x@example.com,Name", ",No address", " <Bob@Example.com> ,Bob", "dan@example.com"})
        << crlf({"Robert <bob@example.com>", "dan@example.com,Dan"})
        << crlf({"x@example.com,Name", ",No address"})
        << QStringLiteral("Input: 4,  Removed:  2,  New Addresses:  2");
}

void TestListTools::removesListedAddresses()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, removeList);
    QFETCH(QByteArray, expected);
    QFETCH(QString, counts);

    const QString inputPath = write(QStringLiteral("list.txt"), input);
    const QString removePath = write(QStringLiteral("remove.txt"), removeList);
    const QString output = m_data->path(QStringLiteral("clean.txt"));
    ListCopyTools(m_report).StartRemove(
        inputPath, {QString(), m_data->path(QStringLiteral("missing.txt")), removePath}, output);

    QCOMPARE(TestDataFolder::readFile(output), expected);
    QCOMPARE(m_report.panel1.last(), counts);
    // Panel 2 ends on the time as two two-digit fields.
    QVERIFY(QRegularExpression(QStringLiteral("^Time: \\d\\d:\\d\\d$"))
                .match(m_report.panel2.last())
                .hasMatch());
    QCOMPARE(m_report.lastMessage(), QStringLiteral("Remove done !"));
    QCOMPARE(m_report.messages.last().title, QStringLiteral("Vevivade"));
    QVERIFY(!m_report.progressShown);
}

void TestListTools::removeNeedsARemoveFile()
{
    const QString input = write(QStringLiteral("list.txt"), crlf({"a@example.com"}));
    const QString output = m_data->path(QStringLiteral("clean.txt"));
    // With no remove file at all the tool stops at a message and creates no output.
    ListCopyTools(m_report).StartRemove(input, {}, output);
    QCOMPARE(m_report.lastMessage(),
             QStringLiteral("Please add a remove list file to the Remove List Box and try again."));
    QCOMPARE(m_report.messages.last().title, QStringLiteral("Remove"));
    QVERIFY(!QFile::exists(output));
}

void TestListTools::removesIntoItsOwnInput()
{
    const QString input = write(QStringLiteral("list.txt"),
                                crlf({"a@example.com", "b@example.com", "c@example.com"}));
    const QString removes = write(QStringLiteral("remove.txt"), crlf({"b@example.com"}));
    // The input file is also the output.
    ListCopyTools(m_report).StartRemove(input, {removes}, input);
    QCOMPARE(TestDataFolder::readFile(input), crlf({"a@example.com", "c@example.com"}));
}

void TestListTools::mergesFiles()
{
    const QString first = write(QStringLiteral("a.txt"), "a@example.com");
    const QString empty = write(QStringLiteral("empty.txt"), "");
    const QString second = write(QStringLiteral("b.txt"), crlf({"b@example.com"}));
    // The output starts longer than the merged result, so a leftover tail would show.
    const QString output = write(QStringLiteral("out.txt"), QByteArray(4000, 'o'));
    ListCopyTools(m_report).StartMerge({first, empty, second}, output);
    // The first file gets its missing line break, and the empty file adds one empty line between
    // the two.
    QCOMPARE(TestDataFolder::readFile(output), crlf({"a@example.com", "", "b@example.com"}));
    QCOMPARE(m_report.simple, QStringList{QStringLiteral("Merging address list .....")});
    QCOMPARE(m_report.panel1.last(), QStringLiteral("Finished."));
    QVERIFY(m_report.panel2.last().startsWith(QLatin1String("Merge file done. Time: ")));
    QCOMPARE(m_report.messages.last().title, QStringLiteral("Vevivade - Merge"));
    QCOMPARE(m_report.lastMessage(), QStringLiteral("Done !"));
}

void TestListTools::mergesIntoItsOwnInput()
{
    const QString first = write(QStringLiteral("a.txt"), crlf({"a@example.com", "aa@example.com"}));
    const QString second = write(QStringLiteral("b.txt"), crlf({"b@example.com"}));
    // Merged in the order given, second before first, into a file that is also an input.
    ListCopyTools(m_report).StartMerge({second, first}, first);
    QCOMPARE(TestDataFolder::readFile(first),
             crlf({"b@example.com", "a@example.com", "aa@example.com"}));
}

void TestListTools::splitsIntoParts_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("perPart");
    QTest::addColumn<QList<int>>("parts");

    // 25,000 lines at 10000 per part give two full parts and a third of 5000.
    QTest::newRow("25,000 by 10000")
        << 25000 << QStringLiteral("10000") << QList<int>{10000, 10000, 5000};
    // An exact multiple gives no empty third part, checked below through the next part file not
    // existing.
    QTest::newRow("20,000 by 10000")
        << 20000 << QStringLiteral("10000") << QList<int>{10000, 10000};
    QTest::newRow("zero puts all in one") << 30 << QStringLiteral("0") << QList<int>{30};
    // Empty input writes no part at all.
    QTest::newRow("empty input") << 0 << QStringLiteral("10") << QList<int>{};
}

void TestListTools::splitsIntoParts()
{
    QFETCH(int, lines);
    QFETCH(QString, perPart);
    QFETCH(QList<int>, parts);

    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "person" + QByteArray::number(i) + "@example.com\r\n";
    const QString input = write(QStringLiteral("big.txt"), bytes);
    // Parts go to MailingList/Spliter1.txt, Spliter2.txt and so on, numbered from 1.
    ListCopyTools(m_report).StartSplit(input, perPart, QStringLiteral("Spliter"));

    QStringList entries;
    QByteArray joined;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = m_data->path(QStringLiteral("MailingList/Spliter%1.txt").arg(i + 1));
        const QByteArray content = TestDataFolder::readFile(part);
        QCOMPARE(content.count("\r\n"), parts[i]);
        joined += content;
        entries << QStringLiteral("%1 addresses to %2").arg(parts[i]).arg(part);
    }
    // The parts joined in order give back the input byte for byte.
    QCOMPARE(joined, bytes);
    QVERIFY(!QFile::exists(
        m_data->path(QStringLiteral("MailingList/Spliter%1.txt").arg(parts.size() + 1))));
    // The report lists each part with its count and path, in order.
    QCOMPARE(m_report.outputList, entries);
    QCOMPARE(m_report.panel1.last(), QStringLiteral("Finished."));
    QVERIFY(m_report.messages.isEmpty());
}

void TestListTools::refusesANumberPerPartThatIsNoNumber()
{
    const QString input = write(QStringLiteral("list.txt"), crlf({"a@example.com"}));
    ListCopyTools(m_report).StartSplit(input, QStringLiteral("abc"), QStringLiteral("Spliter"));
    QCOMPARE(m_report.messages.size(), 1);
    QCOMPARE(m_report.messages.front().title, QStringLiteral("Extract File"));
    QCOMPARE(m_report.lastMessage(), QStringLiteral("Type mismatch"));
    QVERIFY(!QFile::exists(m_data->path(QStringLiteral("MailingList/Spliter1.txt"))));
}

void TestListTools::retrievesAddresses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<bool>>("fields");
    QTest::addColumn<QString>("keyString");
    QTest::addColumn<bool>("emailOnly");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // "Subject: hi: x@y" holds no From or To, and "From:@nobody" is a From line every expected
    // list leaves out.
    const QByteArray folder =
        crlf({"From: Ann Smith <ann@example.com>", "To: bob@example.com",
              "Reply-To: reply@example.com", "From: Cid [mailto:cid@example.com]",
              "Subject: hi: x@y", "X-Note: see From: dan@example.com", "From:@nobody"});
    // Only the first of the five field flags set, used by the rows named From.
    const QList<bool> from{true, false, false, false, false};
    // The text after each header name is kept; a [mailto:...] address comes out in angle brackets,
    // and the X-Note line is taken for the "From:" inside it.
    QTest::newRow("folder, From") << 0 << from << QString() << false << folder
                                  << crlf({"Ann Smith <ann@example.com>", "Cid <cid@example.com>",
                                           "see From: dan@example.com"});
    // With emailOnly the bracketed lines reduce to the bare address, while the X-Note value stays
    // whole.
    QTest::newRow("folder, From, address only")
        << 0 << from << QString() << true << folder
        << crlf({"ann@example.com", "cid@example.com", "see From: dan@example.com"});
    // "To:" also stands in "Reply-To:" and in "mailto:".
    QTest::newRow("folder, To takes Reply-To")
        << 0 << QList<bool>{false, true, false, false, false} << QString() << false << folder
        << crlf({"bob@example.com", "reply@example.com", "Cid <cid@example.com>"});
    // Only the fifth flag, with a key of blanks: the To: line gives just its value, the plain line
    // comes whole, and "@start" is left out.
    QTest::newRow("folder, field of blanks takes every line with @")
        << 0 << QList<bool>{false, false, false, false, true} << QStringLiteral("  ") << false
        << crlf({"To: bob@example.com", "plain line x@example.com", "@start"})
        << crlf({"bob@example.com", "plain line x@example.com"});
    // Addresses follow mailto: in either case, come out lowered and end at the closing quote, so
    // "?subject=hi" stays.
    QTest::newRow("html") << 1 << from << QString() << false
                          << crlf({"<a href=\"mailto:Ann@Example.com?subject=Hi\">Ann</a>, <a "
                                   "href='MAILTO:bob@example.com'>",
                                   "text MAILTO:cid@example.com"})
                          << crlf({"ann@example.com?subject=hi", "bob@example.com",
                                   "cid@example.com"});
    // Expected are ann and cd from the first line, not b; the unclosed one on the second keeps its
    // opening bracket.
    QTest::newRow("brackets") << 2 << from << QString() << false
                              << crlf({"Ann <ann@example.com>, Bo <b@example.com> <cd@example.com>",
                                       "tail <xy@example.com"})
                              << crlf({"ann@example.com", "cd@example.com", "<xy@example.com"});
    // Of the four items only ann and c come out.
    QTest::newRow("comma separated") << 3 << from << QString() << false
                                     << crlf({"ann@example.com,b@example.com, c@example.com,plain"})
                                     << crlf({"ann@example.com", "c@example.com"});
}

void TestListTools::retrievesAddresses()
{
    QFETCH(int, type);
    QFETCH(QList<bool>, fields);
    QFETCH(QString, keyString);
    QFETCH(bool, emailOnly);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    RetrieveOptions options;
    options.inputFile = write(QStringLiteral("source.txt"), input);
    // The old content is longer than any expected result, so leftover bytes would show if the file
    // were not replaced whole.
    options.outputFile = write(QStringLiteral("found.txt"), "old output that is longer\r\n");
    options.type = type;
    for (qsizetype i = 0; i < fields.size(); ++i)
        options.fields[size_t(i)] = fields[i];
    options.keyString = keyString;
    options.emailOnly = emailOnly;
    AddressRetrieval(m_report).StartRetrieve(options);

    QCOMPARE(TestDataFolder::readFile(options.outputFile), expected);
    QCOMPARE(m_report.lastMessage(), QStringLiteral("Retrieve Done !"));
    // Only the mail-folder type, 0, uses the longer message title.
    QCOMPARE(m_report.messages.last().title,
             type == 0 ? QStringLiteral("Vevivade - Retrieve") : QStringLiteral("Vevivade"));
    const int count = int(expected.count("\r\n"));
    // The count line has one extra blank before the number for type 3.
    const QString counted = QStringLiteral("Email Addresses Retrieved: ")
                            + (type == 3 ? QStringLiteral(" ") : QString())
                            + QString::number(count);
    QCOMPARE(m_report.panel1.last(), counted);
    QCOMPARE(m_report.pointers.last(), ListToolReport::Pointer::Normal);
}

void TestListTools::findsTheAddressOfAHeaderValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");
    QTest::newRow("angle brackets")
        << QStringLiteral(" Ann <ann@example.com>") << QStringLiteral("ann@example.com");
    // Escaped brackets are found whatever their case.
    QTest::newRow("escaped brackets")
        << QStringLiteral("Ann &LT;ann@example.com&gt;") << QStringLiteral("ann@example.com");
    QTest::newRow("unclosed") << QStringLiteral("Ann <ann@example.com")
                              << QStringLiteral("ann@example.com");
    QTest::newRow("mailto with bracket")
        << QStringLiteral("Ann [MAILTO:ann@example.com]") << QStringLiteral("ann@example.com");
    QTest::newRow("bracket before mailto")
        << QStringLiteral("] mailto:ann@example.com") << QStringLiteral("ann@example.com");
    // A value with no brackets or mailto comes back unchanged, blanks included.
    QTest::newRow("plain") << QStringLiteral(" ann@example.com ")
                           << QStringLiteral(" ann@example.com ");
}

void TestListTools::findsTheAddressOfAHeaderValue()
{
    QFETCH(QString, value);
    QFETCH(QString, address);
    QCOMPARE(AddressRetrieval::GetEmailAddress(value), address);
}

void TestListTools::countsAddressLines()
{
    const QString small =
        write(QStringLiteral("small.txt"),
              crlf({"[Email]", "a@example.com", "b@example.com", "", "c@example.com"}));
    AddressRetrieval(m_report).StartCount(small);
    // Five lines are counted as 4.
    QCOMPARE(m_report.panel2.last(), QStringLiteral("Count: 4"));
    QCOMPARE(m_report.lastMessage(), QStringLiteral("Count Address Done !"));

    m_report = RecordingReport();
    QList<QByteArray> lines;
    for (int i = 0; i < 2500; ++i)
        lines << "p" + QByteArray::number(i) + "@example.com";
    // 2,500 lines show the running count at each full thousand, then the final total.
    AddressRetrieval(m_report).StartCount(write(QStringLiteral("big.txt"), crlf(lines)));
    QCOMPARE(m_report.panel2,
             (QStringList{QStringLiteral("Count: 1000"), QStringLiteral("Count: 2000"),
                          QStringLiteral("Count: 2500")}));
    QCOMPARE(m_report.panel1.first(), QStringLiteral("Please wait while counting .... "));
    QCOMPARE(m_report.panel1.last(), QStringLiteral("Finished."));
}

QTEST_GUILESS_MAIN(TestListTools)
#include "tst_listtools.moc"
