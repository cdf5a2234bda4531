/*
 * Tests DraftFile's path rules and DraftRecord's storing of a draft row. The path checks need no
 * database: the mode follows the final extension regardless of case, renaming swaps only that
 * extension, and a usable location needs an existing folder. The storing checks use DraftFixture's
 * new database. A new record is inserted once and then updated, and a failed insert leaves it new
 * so that the next Store inserts again.
 */
#include "DraftFile.h"
#include "DraftFixture.h"
#include "DraftRecord.h"

#include <QtTest>

// The draft file's kind and renaming rules, and the storing of its row.
class TestDraftFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindFollowsThePath_data();
    void kindFollowsThePath();
    void saveRenamesTheFinalExtensionOnly_data();
    void saveRenamesTheFinalExtensionOnly();
    void usableLocationNeedsAnExistingFolder();
    void newDraftIsAddedOnceThenUpdated();
    void failedAddIsTriedAgain();
};

void TestDraftFile::kindFollowsThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::newRow("htm") << "/m/a.htm" << int(DraftFile::HtmlMode);
    QTest::newRow("HTML upper case") << "C:\\m\\a.HTML" << int(DraftFile::HtmlMode);
    QTest::newRow("txt") << "/m/a.txt" << int(DraftFile::PlainTextMode);
    // Only the last extension counts, so .bak makes this plain text.
    QTest::newRow("htm inside the name") << "/m/a.htm.bak" << int(DraftFile::PlainTextMode);
    QTest::newRow("no extension") << "/m/a" << int(DraftFile::PlainTextMode);
    // An empty path maps to HTML mode, yet IsHtmlPath is false for it; the test body checks that
    // case separately.
    QTest::newRow("empty") << "" << int(DraftFile::HtmlMode);
}

void TestDraftFile::kindFollowsThePath()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QCOMPARE(int(DraftFile::ModeOfPath(path)), mode);
    QCOMPARE(DraftFile::IsHtmlPath(path), path.isEmpty() ? false : mode == DraftFile::HtmlMode);
}

void TestDraftFile::saveRenamesTheFinalExtensionOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("renamed");
    const int text = DraftFile::PlainTextMode;
    const int html = DraftFile::HtmlMode;
    QTest::newRow("html to txt") << "/m/a.html" << text << "/m/a.txt";
    QTest::newRow("htm to txt") << "/m/a.htm" << text << "/m/a.txt";
    QTest::newRow("HTM to txt") << "/m/a.HTM" << text << "/m/a.txt";
    QTest::newRow("txt to html") << "/m/a.txt" << html << "/m/a.html";
    QTest::newRow("TXT to html") << "C:\\m\\a.TXT" << html << "C:\\m\\a.html";
    // Dots in folder names are ignored; only the file's own extension is replaced.
    QTest::newRow("folder names stay") << "C:\\a.txt.d\\m.txt" << html << "C:\\a.txt.d\\m.html";
    QTest::newRow("folder names stay in text mode")
        << "/a.html.d/b.htm.d/m.html" << text << "/a.html.d/b.htm.d/m.txt";
    QTest::newRow("html kept in html mode") << "/m/a.html" << html << "/m/a.html";
    QTest::newRow("txt kept in text mode") << "/m/a.txt" << text << "/m/a.txt";
    // An extension of neither kind is left as it is, even when the mode differs.
    QTest::newRow("other extension kept") << "/m/a.doc" << text << "/m/a.doc";
    QTest::newRow("empty") << "" << html << "";
}

void TestDraftFile::saveRenamesTheFinalExtensionOnly()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(QString, renamed);
    QCOMPARE(DraftFile::WithExtensionForMode(path, DraftFile::Mode(mode)), renamed);
}

void TestDraftFile::usableLocationNeedsAnExistingFolder()
{
    TestDataFolder folder;
    const QString messages = folder.path(QStringLiteral("Messages"));
    QDir().mkpath(messages);
    QVERIFY(DraftFile::IsUsableLocation(messages + QStringLiteral("/new.html")));
    QVERIFY(!DraftFile::IsUsableLocation(messages + QStringLiteral("/missing/new.html")));
    // An empty path is not usable.
    QVERIFY(!DraftFile::IsUsableLocation(QString()));
    // Without a separator the whole text must name a folder.
    QVERIFY(!DraftFile::IsUsableLocation(QStringLiteral("new.html")));
}

void TestDraftFile::newDraftIsAddedOnceThenUpdated()
{
    DraftFixture fixture;
    auto draft = clsTemplatePtr::create();
    // true marks the record as new, so the first Store inserts a row and writes the id the
    // database gave it into the shared draft object.
    DraftRecord record(fixture.catalog, draft, true);
    QVERIFY(
        record.Store(QStringLiteral("One"), QStringLiteral("Hello"), QStringLiteral("/m/1.txt")));
    QCOMPARE(draft->id, 1);
    QVERIFY(!record.IsNew());
    QVERIFY(record.Store(QStringLiteral("One"), QStringLiteral("Hello again"),
                         QStringLiteral("/m/1.html")));
    // The second Store updates the same row: the id is unchanged and only one row is stored.
    QCOMPARE(draft->id, 1);
    QCOMPARE(fixture.storedDrafts(), QStringList{QStringLiteral("1|One|Hello again|/m/1.html")});

    // A second draft takes the next id.
    auto second = clsTemplatePtr::create();
    DraftRecord other(fixture.catalog, second, true);
    QVERIFY(other.Store(QStringLiteral("Two"), QStringLiteral("Hi"), QString()));
    QCOMPARE(second->id, 2);
}

void TestDraftFile::failedAddIsTriedAgain()
{
    DraftFixture fixture;
    auto draft = clsTemplatePtr::create();
    DraftRecord record(fixture.catalog, draft, true);
    // Renaming the table makes the insert fail. The record must then stay new with id 0, so that
    // the next Store inserts instead of updating a row that does not exist.
    fixture.renameDraftTable(QStringLiteral("tblTemplate"), QStringLiteral("tblAside"));
    QVERIFY(!record.Store(QStringLiteral("One"), QStringLiteral("Hello"), QString()));
    QVERIFY(record.IsNew());
    QCOMPARE(draft->id, 0);

    fixture.renameDraftTable(QStringLiteral("tblAside"), QStringLiteral("tblTemplate"));
    QVERIFY(record.Store(QStringLiteral("One"), QStringLiteral("Hello"), QString()));
    QVERIFY(!record.IsNew());
    QCOMPARE(fixture.storedDrafts(), QStringList{QStringLiteral("1|One|Hello|")});
}

QTEST_MAIN(TestDraftFile)
#include "tst_draftfile.moc"
