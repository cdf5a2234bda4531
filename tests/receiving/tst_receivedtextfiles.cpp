// The received-message text files: names made from subjects, numbered names
// that never write into an existing file, account folder names that stay
// under "MailBox", and the purge that leaves the mail store alone.
#include "MailStore.h"
#include "ReceivedTextFiles.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QtTest>

using namespace ReceivedTextFiles;

// Qt Test runs each slot as a test and calls init before every one, so each test starts from its
// own empty data folder.
class TestReceivedTextFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void namesFilesAfterTheSubject_data();
    void namesFilesAfterTheSubject();
    void numbersTakenNamesAndNeverWritesIntoAFile();
    void goesOnPastNineHundredNinetyNine();
    void accountFolderStaysUnderMailBox_data();
    void accountFolderStaysUnderMailBox();
    void purgeDeletesOnlyTheTextFiles();

private:
    // The account folder inside the current test's data folder; every test saves into it and then
    // reads or lists it back.
    QString folder() const { return m_folder->path(QStringLiteral("MailBox/Sales")); }
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestReceivedTextFiles::init()
{
    m_folder.reset(); // before the next one takes the program folder over
    m_folder = std::make_unique<TestDataFolder>();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
}

void TestReceivedTextFiles::namesFilesAfterTheSubject_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("names"); // of a first and a second message
    // Colon and question mark each become '_', while '%' and the space stay; the second message
    // with the same subject gets " (1)" before the extension.
    QTest::newRow("colon and question mark")
        << "Offer: 50%?" << QStringList({"Offer_ 50%_.dat", "Offer_ 50%_ (1).dat"});
    // An empty subject gives the bare name ".dat", a hidden file on Unix-like systems, which is
    // why the listing below asks for QDir::Hidden.
    QTest::newRow("empty") << "" << QStringList({".dat", " (1).dat"});
    QTest::newRow("parent folder") << ".." << QStringList({".dat", " (1).dat"});
    // The name that comes out holds no '/', so the file lands inside the account folder and not
    // above it.
    QTest::newRow("path") << "../../x" << QStringList({"_.._x.dat", "_.._x (1).dat"});
    QTest::newRow("device") << "CON" << QStringList({"_CON.dat", "_CON (1).dat"});
    // Each of the quote, '<', '>', '|' and tab becomes one '_': "a\"b<c>|d\te" turns into
    // "a_b_c__d_e".
    QTest::newRow("reserved characters")
        << "a\"b<c>|d\te" << QStringList({"a_b_c__d_e.dat", "a_b_c__d_e (1).dat"});
}

void TestReceivedTextFiles::namesFilesAfterTheSubject()
{
    QFETCH(QString, subject);
    QFETCH(QStringList, names);
    QVERIFY(SaveMailToFile(folder(), subject, QStringLiteral("one\r\ntwo")));
    // The same subject a second time must not overwrite the first file.
    QVERIFY(SaveMailToFile(folder(), subject, QStringLiteral("second")));
    QCOMPARE(TestDataFolder::readFile(folder() + u'/' + names.at(0)), QByteArray("one\r\ntwo"));
    QCOMPARE(TestDataFolder::readFile(folder() + u'/' + names.at(1)), QByteArray("second"));
    QStringList written = QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // entryList was asked for name order, so the expected names are sorted the same way before the
    // compare.
    std::sort(names.begin(), names.end());
    QCOMPARE(written, names);
}

void TestReceivedTextFiles::numbersTakenNamesAndNeverWritesIntoAFile()
{
    // The plain name is already taken by a file that must keep its "old" content.
    m_folder->writeFile(QStringLiteral("MailBox/Sales/News.dat"), "old");
    QVERIFY(SaveMailToFile(folder(), QStringLiteral("News"), QStringLiteral("line 1\r\nline 2")));
    QCOMPARE(TestDataFolder::readFile(folder() + QStringLiteral("/News.dat")), QByteArray("old"));
    QCOMPARE(TestDataFolder::readFile(folder() + QStringLiteral("/News (1).dat")),
             QByteArray("line 1\r\nline 2"));
    // Saved again unless saved (a treatment cut off and run again): only a
    // body no file holds yet is written.
    QVERIFY(
        SaveMailToFile(folder(), QStringLiteral("News"), QStringLiteral("line 1\r\nline 2"), true));
    // With the last argument true, the body already held by "News (1).dat" writes nothing, while
    // "old!" matches no file's content and goes to the next free name, "News (2).dat".
    QVERIFY(SaveMailToFile(folder(), QStringLiteral("News"), QStringLiteral("old!"), true));
    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
             QStringList({"News (1).dat", "News (2).dat", "News.dat"}));
    QCOMPARE(TestDataFolder::readFile(folder() + QStringLiteral("/News (2).dat")),
             QByteArray("old!"));
}

void TestReceivedTextFiles::goesOnPastNineHundredNinetyNine()
{
    // The plain name and "x (1)" to "x (999)" take 1000 names, so the next save must go on to four
    // digits.
    m_folder->writeFile(QStringLiteral("MailBox/Sales/x.dat"), "0");
    for (int n = 1; n <= 999; ++n)
        m_folder->writeFile(QStringLiteral("MailBox/Sales/x (%1).dat").arg(n), "taken");
    QVERIFY(SaveMailToFile(folder(), QStringLiteral("x"), QStringLiteral("new")));
    QCOMPARE(TestDataFolder::readFile(folder() + QStringLiteral("/x (1000).dat")),
             QByteArray("new"));
    // Numbering past 999 must not wrap round onto an existing file.
    QCOMPARE(TestDataFolder::readFile(folder() + QStringLiteral("/x (999).dat")),
             QByteArray("taken"));
}

void TestReceivedTextFiles::accountFolderStaysUnderMailBox_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("folderName");
    QTest::newRow("colon") << "Sales: EU"
                           << "Sales_ EU";
    // An empty account name still gives a folder name, "_".
    QTest::newRow("empty") << ""
                           << "_";
    QTest::newRow("dot") << "."
                         << "_.";
    // Dots alone get a leading '_', so the name never means the current or the parent folder.
    QTest::newRow("dot dot") << ".."
                             << "_..";
    // The slash becomes '_', leaving one path segment.
    QTest::newRow("path") << "../other"
                          << ".._other";
}

void TestReceivedTextFiles::accountFolderStaysUnderMailBox()
{
    QFETCH(QString, account);
    QFETCH(QString, folderName);
    QCOMPARE(AccountFolderName(account), folderName);
    const QString path = MailBoxPath(account);
    QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral("MailBox"));
    // A path equal to its cleaned form has no "." or ".." segments and no doubled separators.
    QCOMPARE(QDir::cleanPath(path), path);
}

void TestReceivedTextFiles::purgeDeletesOnlyTheTextFiles()
{
    MailStore store;
    QCOMPARE(store.Open(folder()), MailStore::Ok);
    QCOMPARE(store.CreateFolder(QStringLiteral("Inbox")), MailStore::Ok);
    QCOMPARE(store.AddMessage(QStringLiteral("Inbox"), "raw", QStringLiteral("ID.dat")),
             MailStore::Ok);
    QVERIFY(SaveMailToFile(folder(), QString(), QStringLiteral("a")));
    QVERIFY(SaveMailToFile(folder(), QStringLiteral("b"), QStringLiteral("b")));
    m_folder->writeFile(QStringLiteral("MailBox/Sales/mailbox.ini"), "Inbox");

    PurgeMailCache(folder());
    // Both saved text files are gone and mailbox.ini stays, yet the next line still reads the
    // store's message back, so the purge left the store's data alone.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"mailbox.ini"}));
    QCOMPARE(store.ReadMessage(QStringLiteral("Inbox"), QStringLiteral("ID.dat")).value(),
             QByteArray("raw"));
    PurgeMailCache(m_folder->path(QStringLiteral("MailBox/none"))); // no folder: nothing happens
}

QTEST_GUILESS_MAIN(TestReceivedTextFiles)
#include "tst_receivedtextfiles.moc"
