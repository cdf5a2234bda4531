/*
 * Checks how ValidatorListLoader reads list files and how ValidatorListFiles writes them, using
 * files that a TestDataFolder holds and crlf builds. Loading is sliced: open returns Reading while
 * rows remain, and readSlice advances until the state becomes Done, Empty or Failed; loadAll
 * drives that loop to its end. The saving tests first load a list and set its ratings with
 * loadRated, then compare the written files byte for byte. SaveSplit writes one file per rating
 * group and, with override, rewrites the list after a backup. SplitFilePaths derives the output
 * names, and SaveAs writes either the valid rows or all rows with their notes.
 */
#include "AppPaths.h"
#include "ListTestHelpers.h"
#include "TestDataFolder.h"
#include "ValidatorList.h"

#include <QtTest>

namespace {

// Runs the loader to its final state, with slice rows per readSlice call. A Failed or Empty open
// returns at once, because the loop only continues on Reading.
ValidatorListLoader::State loadAll(const QString &path, ValidatorList &list, qsizetype slice = 100)
{
    ValidatorListLoader loader;
    ValidatorListLoader::State state = loader.open(path, list);
    while (state == ValidatorListLoader::State::Reading)
        state = loader.readSlice(list, slice);
    return state;
}

// Collects a row's cells from column 1 up to FieldCount, since fields are numbered from 1 here.
QStringList rowCells(const ValidatorList &list, qsizetype row)
{
    QStringList cells;
    for (qsizetype column = 1; column <= list.FieldCount(); ++column)
        cells.append(list.cell(row, column));
    return cells;
}

} // namespace

class TestValidatorList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsHeaderAndRows_data();
    void loadsHeaderAndRows();
    void refusesAnEmptyFirstLineAndAnEmptyFile();
    void savesRowsSplitByRating();
    void overrideReplacesTheListAfterItsBackup();
    void overrideWithoutValidRowsKeepsTheHeader();
    void derivesOutputNames_data();
    void derivesOutputNames();
    void savesValidRowsOrAllWithStatus();

private:
    void loadRated(const QString &path, ValidatorList &list);

    // Temporary folder that the tests write their list files into and derive the expected output
    // paths from.
    TestDataFolder m_data;
};

void TestValidatorList::loadsHeaderAndRows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<QStringList>>("rows");

    // Of the empty line and the blank-space line, only one row of empty cells results, and the
    // padded bob line is trimmed: four data lines give three rows.
    QTest::newRow("two bracketed names")
        << crlf({"[Email],[Name]", "ann@x.test,Ann", "", "   ", "  bob@y.test,Bob  "})
        << QStringList{"[Email]", "[Name]"}
        << QList<QStringList>{{"ann@x.test", "Ann"}, {"", ""}, {"bob@y.test", "Bob"}};
    // A first line without bracketed names counts as data. The headers stay empty, and bob's
    // one-field row is padded to two cells.
    QTest::newRow("no header") << crlf({"ann@x.test,Ann", "bob@y.test"}) << QStringList{"", ""}
                               << QList<QStringList>{{"ann@x.test", "Ann"}, {"bob@y.test", ""}};
    // Splitting at the comma leaves "[Email" and "Name]", neither of them closed, so the line
    // counts as data.
    QTest::newRow("bracket left open")
        << crlf({"[Email,Name]", "ann@x.test,Ann"}) << QStringList{"", ""}
        << QList<QStringList>{{"[Email", "Name]"}, {"ann@x.test", "Ann"}};
    // A padded bracketed name still makes a header and keeps its spaces, while the data row is
    // read as usual.
    QTest::newRow("trimmed header field")
        << crlf({" [Email] ,[Name]", "ann@x.test,Ann"}) << QStringList{" [Email] ", "[Name]"}
        << QList<QStringList>{{"ann@x.test", "Ann"}};
}

void TestValidatorList::loadsHeaderAndRows()
{
    QFETCH(QByteArray, file);
    const QString path = m_data.writeFile(QStringLiteral("list.txt"), file);
    ValidatorList list;
    // Slices of one row: the rows must not depend on where a slice ends.
    QCOMPARE(loadAll(path, list, 1), ValidatorListLoader::State::Done);
    QTEST(list.headers(), "headers");
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(list.rowCount(), rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        QCOMPARE(rowCells(list, row), rows.at(row));
        // Freshly loaded rows carry no rating and no note.
        QCOMPARE(list.status(row), RowStatus::Blank);
        QVERIFY(list.note(row).isEmpty());
    }
}

void TestValidatorList::refusesAnEmptyFirstLineAndAnEmptyFile()
{
    ValidatorList list;
    // An empty first line gives Empty even though an address follows it. An empty file and a
    // missing file both fail at open, and the empty one leaves an error text.
    QCOMPARE(loadAll(m_data.writeFile(QStringLiteral("a.txt"), crlf({"", "ann@x.test"})), list),
             ValidatorListLoader::State::Empty);
    ValidatorListLoader loader;
    QCOMPARE(loader.open(m_data.writeFile(QStringLiteral("b.txt"), QByteArray()), list),
             ValidatorListLoader::State::Failed);
    QVERIFY(!loader.errorString().isEmpty());
    QCOMPARE(loader.open(m_data.path(QStringLiteral("missing.txt")), list),
             ValidatorListLoader::State::Failed);
}

// Sets the ratings Valid, Invalid, UnConfirm, Blank, Valid in row order and gives row n the note
// "note n+1". The list must hold at most five rows, or ratings.at runs past its end.
void TestValidatorList::loadRated(const QString &path, ValidatorList &list)
{
    loadAll(path, list);
    const QList<RowStatus> ratings = {RowStatus::Valid, RowStatus::Invalid, RowStatus::UnConfirm,
                                      RowStatus::Blank, RowStatus::Valid};
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        list.setStatus(row, ratings.at(row));
        list.setNote(row, QStringLiteral("note %1").arg(row + 1));
    }
}

void TestValidatorList::savesRowsSplitByRating()
{
    const QByteArray original =
        crlf({"[Email],[Name],[City]", "ann@x.test,Ann,Rome", "bob@y.test,Bob,Oslo", "cy@z.test,Cy",
              "dan@w.test,Dan,Bonn", ",Eve,Nice"});
    const QString path = m_data.writeFile(QStringLiteral("club.txt"), original);
    ValidatorList list;
    loadRated(path, list);

    ValidatorListFiles::SplitResult result;
    QString error;
    // With override false, the three group files are written beside the list and the list file
    // itself stays as it was.
    QVERIFY2(ValidatorListFiles::SaveSplit(list, path, false, result, &error), qPrintable(error));
    // club.txt gives club_valid.txt, because the group name goes in front of the extension.
    QCOMPARE(result.paths.valid, m_data.path(QStringLiteral("club_valid.txt")));
    QCOMPARE(TestDataFolder::readFile(result.paths.valid),
             crlf({"[Email],[Name],[City]", "ann@x.test,Ann,Rome", ",Eve,Nice"}));
    QCOMPARE(TestDataFolder::readFile(result.paths.invalid),
             crlf({"[Email],[Name],[City]", "bob@y.test,Bob,Oslo"}));
    // Never checked rows go with the unconfirmed ones; a short row keeps its
    // columns.
    QCOMPARE(TestDataFolder::readFile(result.paths.unconfirm),
             crlf({"[Email],[Name],[City]", "cy@z.test,Cy,", "dan@w.test,Dan,Bonn"}));
    QCOMPARE(TestDataFolder::readFile(path), original);
    // The counts follow the file contents: 2 valid, 1 invalid, and 2 unconfirmed, which includes
    // the Blank row.
    QCOMPARE(
        ValidatorListFiles::SplitSummary(result),
        QStringLiteral("2 Valid email addresses have been saved under the file : %1\r\n\r\n"
                       "1 Invalid email addresses have been saved under the file : %2\r\n\r\n"
                       "2 UnConfirm email addresses have been saved under the file : %3\r\n\r\n")
            .arg(result.paths.valid, result.paths.invalid, result.paths.unconfirm));
}

void TestValidatorList::overrideReplacesTheListAfterItsBackup()
{
    const QByteArray original = crlf({"ann@x.test,Ann", "bob@y.test,Bob"});
    const QString path = m_data.writeFile(QStringLiteral("members.txt"), original);
    ValidatorList list;
    loadAll(path, list);
    list.setStatus(0, RowStatus::Invalid);
    list.setStatus(1, RowStatus::Valid);

    ValidatorListFiles::SplitResult result;
    QString error;
    // With override true, the list file is rewritten with only its Valid row, after a copy is kept
    // at the path plus _bak.
    QVERIFY2(ValidatorListFiles::SaveSplit(list, path, true, result, &error), qPrintable(error));
    QCOMPARE(TestDataFolder::readFile(path), crlf({"bob@y.test,Bob"}));
    QCOMPARE(TestDataFolder::readFile(path + "_bak"), original);
    QCOMPARE(TestDataFolder::readFile(result.paths.invalid), crlf({"ann@x.test,Ann"}));
    // With override, the valid rows go into the list file, so no _valid file is made. No row is
    // UnConfirm or Blank, so no unconfirm file is made either.
    QVERIFY(!QFile::exists(m_data.path(QStringLiteral("members_valid.txt"))));
    QVERIFY(!QFile::exists(result.paths.unconfirm));
    QVERIFY(ValidatorListFiles::SplitSummary(result).endsWith(
        QStringLiteral("A back up copy of your original mailing list file has been saved under "
                       "the file : ")
        + path + "_bak"));
}

void TestValidatorList::overrideWithoutValidRowsKeepsTheHeader()
{
    const QByteArray original = crlf({"[Email]", "ann@x.test"});
    const QString path = m_data.writeFile(QStringLiteral("club.txt"), original);
    ValidatorList list;
    loadAll(path, list);
    list.setStatus(0, RowStatus::Invalid);
    ValidatorListFiles::SplitResult result;
    QVERIFY(ValidatorListFiles::SaveSplit(list, path, true, result, nullptr));
    // Even with no Valid row, the rewritten list keeps its header line, and the summary names the
    // list path as the valid file.
    QCOMPARE(TestDataFolder::readFile(path), crlf({"[Email]"}));
    QCOMPARE(TestDataFolder::readFile(path + "_bak"), original);
    QVERIFY(ValidatorListFiles::SplitSummary(result).startsWith(
        QStringLiteral("0 Valid email addresses have been saved under the file : ") + path));
}

void TestValidatorList::derivesOutputNames_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("valid");

    // The fallback name is List_ plus today's short system-locale date with slashes removed,
    // placed in the program folder.
    const QString date =
        QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).remove(u'/');
    const QString folderName = AppPaths::inProgramFolder(QStringLiteral("List_") + date);
    // _valid goes in front of the last dot of the file name. A name without a dot, even one in a
    // dotted folder, falls back to folderName with .txt.
    QTest::newRow("extension") << "/lists/club.txt"
                               << "/lists/club_valid.txt";
    QTest::newRow("last dot") << "/lists/club.2024.csv"
                              << "/lists/club.2024_valid.csv";
    QTest::newRow("no dot") << "/lists/club" << folderName + "_valid.txt";
    QTest::newRow("dot only in a folder") << "/lists.old/club" << folderName + "_valid.txt";
}

void TestValidatorList::derivesOutputNames()
{
    QFETCH(QString, list);
    QTEST(ValidatorListFiles::SplitFilePaths(list).valid, "valid");
}

void TestValidatorList::savesValidRowsOrAllWithStatus()
{
    const QString path = m_data.writeFile(
        QStringLiteral("club.txt"),
        crlf({"[Email],[Name]", "ann@x.test,Ann", "bob@y.test,Bob", "cy@z.test,Cy"}));
    ValidatorList list;
    loadRated(path, list);
    const QString validOnly = m_data.path(QStringLiteral("valid.txt"));
    const QString all = m_data.path(QStringLiteral("all.txt"));
    // false writes the header and only the Valid row. true writes every row with its note as an
    // extra trailing field and leaves the header unchanged.
    QVERIFY(ValidatorListFiles::SaveAs(list, validOnly, false, nullptr));
    QVERIFY(ValidatorListFiles::SaveAs(list, all, true, nullptr));
    QCOMPARE(TestDataFolder::readFile(validOnly), crlf({"[Email],[Name]", "ann@x.test,Ann"}));
    QCOMPARE(TestDataFolder::readFile(all), crlf({"[Email],[Name]", "ann@x.test,Ann,note 1",
                                                  "bob@y.test,Bob,note 2", "cy@z.test,Cy,note 3"}));
}

QTEST_GUILESS_MAIN(TestValidatorList)
#include "tst_validatorlist.moc"
