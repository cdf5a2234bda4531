/*
 * Exercises clsDSort, a key-based external sort: records go in one at a time through sRelease,
 * come back in key order through sReturn, and spill to srt* run files in the temporary folder once
 * more records arrive than the sort size holds. Each test points TMPDIR at its own QTemporaryDir
 * in init, so run files can be counted and checked gone afterwards, and cleanup puts TMPDIR back.
 * The tests cover the release and return codes, when spilling starts, how equal keys from runs and
 * buffer are ordered, merging beyond MaxRuns, the tie-break key and two ways a run can fail to be
 * written.
 */
#include "FileSizeLimit.h"
#include "clsDSort.h"

#include <QtTest>

#include <algorithm>
#include <random>

namespace {

// The run files in the folder the sort writes to.
QStringList srtFiles(const QString &folder)
{
    // Counts only plain files named srt*; a run file left behind by a finished or failed sort
    // shows up here.
    return QDir(folder).entryList({QStringLiteral("srt*")}, QDir::Files);
}

// Every record the sort gives back, and the code that ended the returning.
QStringList returnAll(clsDSort &sort, qint16 *endCode = nullptr)
{
    // Reads until sReturn gives anything other than Ok; the string filled on that last call is
    // dropped, and the ending code is passed out only when endCode is given.
    QStringList records;
    QString record;
    qint16 code;
    while ((code = sort.sReturn(record)) == clsDSort::Ok)
        records << record;
    if (endCode)
        *endCode = code;
    return records;
}

// True when each record's first keyLength characters, case-folded and compared as UTF-8 bytes, are
// not below the previous one's; equal folded prefixes may come in any order, so with a key of 3
// "Key b" before "key a" passes.
bool isSortedCaseFree(const QStringList &records, qsizetype keyLength)
{
    for (qsizetype i = 1; i < records.size(); ++i) {
        if (records[i - 1].left(keyLength).toCaseFolded().toUtf8()
            > records[i].left(keyLength).toCaseFolded().toUtf8())
            return false;
    }
    return true;
}

} // namespace

class TestDSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusesAndAccepts_data();
    void refusesAndAccepts();
    void spillsOnlyPastSortSize();
    void breaksTiesByRunHighestFirst();
    void mergesPastTheRunLimit();
    void breaksEqualKeysWithTheTieKey();
    void failsWhenARunCannotBeWritten();
    void failsWhenTheTemporaryFolderIsMissing();

private:
    // Made fresh for each test so run files from one test never count in another.
    std::unique_ptr<QTemporaryDir> m_temp;
    // TMPDIR as it was before init, put back in cleanup.
    QByteArray m_oldTmpDir;
};

void TestDSort::init()
{
    // Run files go to the system's temporary folder: one of this test's own.
    m_temp = std::make_unique<QTemporaryDir>();
    m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_temp->path().toLocal8Bit());
}

void TestDSort::cleanup()
{
    qputenv("TMPDIR", m_oldTmpDir);
    // Deleting the folder also removes any run files a failing test left.
    m_temp.reset();
}

void TestDSort::refusesAndAccepts_data()
{
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<QStringList>("released");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QStringList>("returned");

    // With no record released, sReturn must answer Refused rather than EndOfData.
    QTest::newRow("nothing released") << 20 << QStringList() << QList<int>() << QStringList();
    // The 19-character record gets code 2000 and never comes back; the two 20-character ones
    // return ordered case-free, the upper-case one first.
    QTest::newRow("record shorter than the key")
        << 20
        << QStringList{QStringLiteral("bbbbbbbbbbbbbbbbbbbb"),
                       QStringLiteral("aaaaaaaaaaaaaaaaaaa"),
                       QStringLiteral("AAAAAAAAAAAAAAAAAAAA")}
        << QList<int>{0, 2000, 0}
        << QStringList{QStringLiteral("AAAAAAAAAAAAAAAAAAAA"),
                       QStringLiteral("bbbbbbbbbbbbbbbbbbbb")};
    // With key length 0 the first record, "delta", sets the key to 5 characters, so the
    // 3-character "abc" gets 2000 while the 6-character "Alpha!" is taken and sorts first
    // case-free.
    QTest::newRow("key length from the first record")
        << 0
        << QStringList{QStringLiteral("delta"), QStringLiteral("abc"), QStringLiteral("Alpha!"),
                       QStringLiteral("bravo")}
        << QList<int>{0, 2000, 0, 0}
        << QStringList{QStringLiteral("Alpha!"), QStringLiteral("bravo"), QStringLiteral("delta")};
    // With a key of 3 the folded keys are "zzz" and "zza", so "ZZAhead" comes first, and both come
    // back with the case they were released with.
    QTest::newRow("case past the key is kept")
        << 3 << QStringList{QStringLiteral("zzzTail"), QStringLiteral("ZZAhead")}
        << QList<int>{0, 0} << QStringList{QStringLiteral("ZZAhead"), QStringLiteral("zzzTail")};
}

void TestDSort::refusesAndAccepts()
{
    QFETCH(int, keyLength);
    QFETCH(QStringList, released);
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, returned);

    clsDSort sort;
    // Every key length in the rows, 0 included, must be accepted before any release.
    QVERIFY(sort.setSortKeyLen(qint16(keyLength)));
    for (qsizetype i = 0; i < released.size(); ++i)
        QCOMPARE(sort.sRelease(released[i]), codes[i]);
    if (released.isEmpty()) {
        QString value = QStringLiteral("unchanged");
        // The value goes in non-empty; only the Refused code is checked, not what happens to it.
        QCOMPARE(sort.sReturn(value), qint16(clsDSort::Refused));
        return;
    }
    qint16 end = 0;
    QCOMPARE(returnAll(sort, &end), returned);
    QCOMPARE(end, qint16(clsDSort::EndOfData));
    QString value = QStringLiteral("x");
    // A further sReturn after the end still gives EndOfData and clears the string it is handed.
    QCOMPARE(sort.sReturn(value), qint16(clsDSort::EndOfData));
    QCOMPARE(value, QString());
    // Past the release phase nothing more is taken.
    QCOMPARE(sort.sRelease(QStringLiteral("later record of any length")),
             qint16(clsDSort::Refused));
}

void TestDSort::spillsOnlyPastSortSize()
{
    clsDSort sort;
    // A size below 100 is refused and leaves the default of 10000 in place.
    QVERIFY(!sort.setSortSize(99));
    QCOMPARE(sort.sortSize(), 10000);
    QVERIFY(sort.setSortSize(100));
    QVERIFY(sort.setSortKeyLen(4));
    QStringList released;
    for (int i = 0; i < 100; ++i)
        released << QStringLiteral("%1").arg((i * 37) % 100, 4, 10, QLatin1Char('0'));
    for (const QString &record : released)
        QCOMPARE(sort.sRelease(record), qint16(0));
    // A full buffer alone writes nothing; the spill waits for a record that does not fit.
    QCOMPARE(srtFiles(m_temp->path()).size(), 0);
    // During the sort the key may be set to what it is, nothing else.
    QVERIFY(sort.setSortKeyLen(4));
    QVERIFY(!sort.setSortKeyLen(5));
    QVERIFY(!sort.setSortSize(200));

    // The 101st record makes the sort write the 100 buffered records as one run; "0050b" shares
    // the 4-character key "0050" with a record now in that run.
    QCOMPARE(sort.sRelease(QStringLiteral("0050b")), qint16(0));
    QCOMPARE(srtFiles(m_temp->path()).size(), 1);
    QCOMPARE(sort.runFiles().size(), 1);
    QVERIFY(QFileInfo(sort.runFiles().front()).fileName().startsWith(QLatin1String("srt")));

    released << QStringLiteral("0050b");
    const QStringList returned = returnAll(sort);
    QCOMPARE(returned.size(), released.size());
    QVERIFY(isSortedCaseFree(returned, 4));
    // The buffer loses the tie with the run.
    QCOMPARE(returned.indexOf(QStringLiteral("0050b")),
             returned.indexOf(QStringLiteral("0050")) + 1);
    // Returning every record removes the run files.
    QVERIFY(srtFiles(m_temp->path()).isEmpty());
}

void TestDSort::breaksTiesByRunHighestFirst()
{
    clsDSort sort;
    QVERIFY(sort.setSortSize(100));
    QVERIFY(sort.setSortKeyLen(3));
    // Equal keys (case ignored) from run 1, run 2 and the buffer.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(sort.sRelease(QStringLiteral("key run1 %1").arg(i)), qint16(0));
    // The first "KEY run2" record spills the 100 "key run1" records as run 1; the first "Key
    // buffer" record later spills the run2 records, leaving 50 in memory.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(sort.sRelease(QStringLiteral("KEY run2 %1").arg(i)), qint16(0));
    for (int i = 0; i < 50; ++i)
        QCOMPARE(sort.sRelease(QStringLiteral("Key buffer %1").arg(i)), qint16(0));
    QCOMPARE(sort.runFiles().size(), 2);

    const QStringList returned = returnAll(sort);
    QCOMPARE(returned.size(), 250);
    // All 250 keys are equal, so only the sources order them: run 2 first, then run 1, with the
    // buffer last.
    for (int i = 0; i < 250; ++i) {
        const char *source = i < 100 ? "run2" : (i < 200 ? "run1" : "buffer");
        QVERIFY2(returned[i].contains(QLatin1String(source)), qPrintable(returned[i]));
    }
}

void TestDSort::mergesPastTheRunLimit()
{
    clsDSort sort;
    QVERIFY(sort.setSortSize(100));
    QVERIFY(sort.setSortKeyLen(8));
    // A fixed seed makes the same records on every test run.
    std::mt19937 random(7);
    QStringList released;
    const int count = 100 * 262 + 37; // 262 full buffers: 7 merged into runs 1 to 7
    for (int i = 0; i < count; ++i) {
        const QString record =
            QStringLiteral("%1:%2").arg(random() % 50000000, 8, 10, QLatin1Char('0')).arg(i);
        released << record;
        QCOMPARE(sort.sRelease(record), qint16(0));
    }
    // However many buffers were spilled, the run files on disk number exactly MaxRuns once
    // releasing ends.
    QCOMPARE(sort.runFiles().size(), clsDSort::MaxRuns);
    QCOMPARE(srtFiles(m_temp->path()).size(), clsDSort::MaxRuns);

    qint16 end = 0;
    QStringList returned = returnAll(sort, &end);
    QCOMPARE(end, qint16(clsDSort::EndOfData));
    QVERIFY(isSortedCaseFree(returned, 8));
    // Sorting both lists plainly turns the check into a multiset comparison: no record lost, none
    // doubled.
    std::sort(returned.begin(), returned.end());
    std::sort(released.begin(), released.end());
    QCOMPARE(returned, released);
    QVERIFY(srtFiles(m_temp->path()).isEmpty());
}

void TestDSort::breaksEqualKeysWithTheTieKey()
{
    // Two lines of one address with another between them by a 20-character
    // key: the tie key brings them together.
    clsDSort sort;
    QVERIFY(sort.setSortSize(100));
    QVERIFY(sort.setSortKeyLen(20));
    // The callback appends the whole record, lowered, to the key it is handed, so records matching
    // in their first 20 characters are ordered by the rest, case ignored.
    sort.setTieBreak(
        [](QByteArrayView record, QByteArray &key) { key += record.toByteArray().toLower(); });
    const QStringList released{QStringLiteral("christopher.johnson@gmail.com"),
                               QStringLiteral("christopher.johnson@yahoo.com"),
                               QStringLiteral("christopher.johnson@GMAIL.com"),
                               QStringLiteral("christopher.johnson@aol.com")};
    for (const QString &record : released)
        QCOMPARE(sort.sRelease(record), qint16(0));
    const QStringList returned = returnAll(sort);
    QCOMPARE(returned[0], released[3]);
    // The two records differing only by case get equal tie keys, so their order between themselves
    // is left unchecked.
    QCOMPARE(QSet<QString>({returned[1], returned[2]}), QSet<QString>({released[0], released[2]}));
    QCOMPARE(returned[3], released[1]);
}

void TestDSort::failsWhenARunCannotBeWritten()
{
    clsDSort sort;
    QVERIFY(sort.setSortSize(100));
    QVERIFY(sort.setSortKeyLen(4));
    for (int i = 0; i < 100; ++i)
        QCOMPARE(sort.sRelease(QStringLiteral("%1 with a tail to fill the run").arg(i, 4)),
                 qint16(0));
    {
        // The limit object lives only for the next release, the one that must write the first run.
        const FileSizeLimit limit(512);
        QCOMPARE(sort.sRelease(QStringLiteral("next record")), qint16(clsDSort::RunFileError));
    }
    // The failed spill leaves no srt file behind.
    QVERIFY(srtFiles(m_temp->path()).isEmpty());
    // The object is back to idle, empty.
    QString value;
    QCOMPARE(sort.sReturn(value), qint16(clsDSort::Refused));
}

void TestDSort::failsWhenTheTemporaryFolderIsMissing()
{
    // The folder is read when the sort is made, and gone when it spills.
    const QString folder = m_temp->filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    qputenv("TMPDIR", QFile::encodeName(folder));
    clsDSort sort;
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(sort.setSortSize(100));
    // No key length is set here; the 100 records fill the buffer without touching the missing
    // folder.
    for (int i = 0; i < 100; ++i)
        QCOMPARE(sort.sRelease(QStringLiteral("record %1").arg(i, 3)), qint16(0));
    // The 101st release is the first that needs a run file, so only now does the missing folder
    // surface as RunFileError.
    QCOMPARE(sort.sRelease(QStringLiteral("record 100")), qint16(clsDSort::RunFileError));
    QString value;
    QCOMPARE(sort.sReturn(value), qint16(clsDSort::Refused));
}

QTEST_GUILESS_MAIN(TestDSort)
#include "tst_dsort.moc"
