/*
 * Tests, with Qt Test, the helpers of HtmlDocumentFile and PictureTag: encoding text into a named
 * charset with numeric references for characters it lacks, finding a charset declared in markup,
 * refusing framesets and server script, reporting why a file cannot be read or written, and
 * building img tags. Each data-driven check has a _data function that adds rows under named
 * columns. Its test function then fetches those columns by the same names and compares the result
 * of one call. The write check uses FileSizeLimit to make a write run out of room.
 */
#include "FileSizeLimit.h"
#include "HtmlDocumentFile.h"
#include "PictureTag.h"
#include "TestDataFolder.h"

#include <QFile>
#include <QtTest>

class TestHtmlDocumentFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodesMissingCharactersAsReferences_data();
    void encodesMissingCharactersAsReferences();
    void findsDeclaredCharset_data();
    void findsDeclaredCharset();
    void refusesFramesetsAndServerPages_data();
    void refusesFramesetsAndServerPages();
    void tellsWhyAFileCannotBeRead();
    void writeFailuresCarryTheirCodes();
    void buildsPictureTags_data();
    void buildsPictureTags();
};

void TestHtmlDocumentFile::encodesMissingCharactersAsReferences_data()
{
    // The column names here must match the QFETCH names in the test function, or the fetch fails
    // at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QByteArray>("bytes");

    // é exists in ISO-8859-1, so it stays a single byte and no reference is made.
    QTest::newRow("latin1 has é") << QStringLiteral("café") << "iso-8859-1"
                                  << QByteArray("caf\xE9");
    // Neither € (U+20AC) nor 日 (U+65E5) is in ISO-8859-1, so each becomes a decimal reference:
    // 0x20AC is 8364 and 0x65E5 is 26085. The digit and the spaces pass through as plain bytes.
    QTest::newRow("latin1 lacks € and 日")
        << QStringLiteral("5 € 日") << "iso-8859-1" << QByteArray("5 &#8364; &#26085;");
    // The same € that needs a reference in ISO-8859-1 has a byte of its own in windows-1252, so
    // the charset name decides whether a reference is made.
    QTest::newRow("windows-1252 has €")
        << QStringLiteral("€") << "windows-1252" << QByteArray("\x80");
    // QString holds U+1F600 as two UTF-16 units. The single reference 128512 (0x1F600) shows the
    // encoder joins the pair into one code point instead of writing a reference for each half.
    QTest::newRow("character beyond the BMP")
        << QStringLiteral("a\U0001F600b") << "iso-8859-1" << QByteArray("a&#128512;b");
    // An unknown charset name falls back to UTF-8, where é takes two bytes instead of a reference.
    QTest::newRow("unknown charset is UTF-8")
        << QStringLiteral("é") << "no-such-charset" << QByteArray("\xC3\xA9");
}

void TestHtmlDocumentFile::encodesMissingCharactersAsReferences()
{
    QFETCH(QString, text);
    QFETCH(QString, charset);
    QFETCH(QByteArray, bytes);
    QCOMPARE(HtmlDocumentFile::encode(text, charset), bytes);
}

void TestHtmlDocumentFile::findsDeclaredCharset_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("charset");

    // A quoted charset in the meta charset attribute is returned without its quotes.
    QTest::newRow("meta charset") << "<head><meta charset=\"windows-1250\"></head>"
                                  << "windows-1250";
    // Tag and attribute names in capitals, with the charset inside the CONTENT value after a
    // semicolon, must still be found.
    QTest::newRow("http-equiv") << "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                                   "charset=iso-8859-2\">"
                                << "iso-8859-2";
    // The text charset=x in the body is not a declaration, so nothing is found and the result is
    // an empty string.
    QTest::newRow("none") << "<html><body>charset=x</body></html>"
                          << "";
}

void TestHtmlDocumentFile::findsDeclaredCharset()
{
    QFETCH(QString, source);
    QFETCH(QString, charset);
    QCOMPARE(HtmlDocumentFile::declaredCharset(source), charset);
}

void TestHtmlDocumentFile::refusesFramesetsAndServerPages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");

    // The word frameset as body text is not a frameset element, so this page is accepted.
    QTest::newRow("plain page") << QByteArray("<html><body>frameset</body></html>")
                                << int(DhtmlError::Ok);
    // The element is found even when it is written in capitals.
    QTest::newRow("frameset") << QByteArray("<html><FRAMESET cols=\"50%,50%\"></FRAMESET></html>")
                              << int(DhtmlError::Frameset);
    QTest::newRow("server script")
        << QByteArray("<html><% Response.Write(1) %></html>") << int(DhtmlError::ServerScript);
}

void TestHtmlDocumentFile::refusesFramesetsAndServerPages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    // The column holds the code as an int, so the DhtmlError result is compared as a number.
    QCOMPARE(HtmlDocumentFile::checkContent(bytes), code);
}

void TestHtmlDocumentFile::tellsWhyAFileCannotBeRead()
{
    TestDataFolder folder;
    const QString page = folder.writeFile(QStringLiteral("page.htm"), "<p>x</p>");
    QCOMPARE(HtmlDocumentFile::checkReadable(page), DhtmlError::Ok);
    // An empty path is rejected as an argument before any lookup. A missing file in an existing
    // folder and a missing folder give different codes.
    QCOMPARE(HtmlDocumentFile::checkReadable(QString()), DhtmlError::InvalidArgument);
    QCOMPARE(HtmlDocumentFile::checkReadable(folder.path(QStringLiteral("none.htm"))),
             DhtmlError::FileNotFound);
    QCOMPARE(HtmlDocumentFile::checkReadable(folder.path(QStringLiteral("no/page.htm"))),
             DhtmlError::PathNotFound);
}

void TestHtmlDocumentFile::writeFailuresCarryTheirCodes()
{
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("page.htm"), "old");
    // Writing does not create missing folders; it reports the missing path instead.
    QCOMPARE(HtmlDocumentFile::write(folder.path(QStringLiteral("no/page.htm")), "x"),
             DhtmlError::PathNotFound);
    {
        // The limit lasts only for this inner scope. The 5000-byte write goes past its 1000 bytes,
        // and the later write of "new" runs without the limit.
        FileSizeLimit limit(1000);
        QCOMPARE(HtmlDocumentFile::write(path, QByteArray(5000, 'x')), DhtmlError::DiskFull);
    }
    // The old file stays whole after a failed write.
    QCOMPARE(TestDataFolder::readFile(path), QByteArray("old"));
    // After the failed write, an ordinary write still replaces the content in full.
    QCOMPARE(HtmlDocumentFile::write(path, "new"), DhtmlError::Ok);
    QCOMPARE(TestDataFolder::readFile(path), QByteArray("new"));
}

void TestHtmlDocumentFile::buildsPictureTags_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("tag");

    // The starting values: an empty alt is left out, and the alignment is written unquoted.
    QTest::newRow("initial values") << "http://"
                                    << ""
                                    << "Baseline"
                                    << "<img src=\"http://\" Align=Baseline>";
    // Not Set leaves out the Align attribute altogether.
    QTest::newRow("alt, not set") << "a.gif"
                                  << "Logo"
                                  << "Not Set"
                                  << "<img src=\"a.gif\" alt=\"Logo\">";
    // Not Set is matched in any case.
    QTest::newRow("not set in any case") << "a.gif"
                                         << ""
                                         << "NOT SET"
                                         << "<img src=\"a.gif\">";
    // An alignment that is not Not Set is copied as given, with no change to its case.
    QTest::newRow("list spelling") << "a.gif"
                                   << ""
                                   << "Asbottom"
                                   << "<img src=\"a.gif\" Align=Asbottom>";
    // Quotes become &quot;, & becomes &amp; and < becomes &lt;, so a value cannot end its
    // attribute or open a tag. The > is left as it is.
    QTest::newRow("quotes and markup escaped")
        << "x.gif\" onerror=\"alert(1)"
        << "say \"hi\" & <b>"
        << "Left"
        << "<img src=\"x.gif&quot; onerror=&quot;alert(1)\" "
           "alt=\"say &quot;hi&quot; &amp; &lt;b>\" Align=Left>";
    // An & in a URL query is escaped too, so a src is escaped the same way as an alt.
    QTest::newRow("query string") << "p.gif?a=1&b=2"
                                  << ""
                                  << "Not Set"
                                  << "<img src=\"p.gif?a=1&amp;b=2\">";
}

void TestHtmlDocumentFile::buildsPictureTags()
{
    QFETCH(QString, source);
    QFETCH(QString, alt);
    QFETCH(QString, alignment);
    QFETCH(QString, tag);
    QCOMPARE(PictureTag::build(source, alt, alignment), tag);
}

QTEST_MAIN(TestHtmlDocumentFile)
#include "tst_htmldocumentfile.moc"
