/*
 * Tests DHTMLEdit, an editor that loads HTML from a file or a string into a page, runs and queries
 * editing commands on the selection, reads the document back and saves it. Loads are asynchronous:
 * the editor is busy until DocumentComplete, and reads or saves made meanwhile fail with NotReady
 * unless the read timeout lets them wait. Selections are mostly made with FindText and
 * DontPromptUser, and commands then act on the found text. The Latin-1 Fixture holds markup and
 * scripts that must come back unchanged. An edited document is compared with serialised(), which
 * yields what the page's parser and serialiser make of the expected source.
 */
#include "DHTMLEdit.h"
#include "TestDataFolder.h"
#include "WebEngineTest.h"

#include <QSignalSpy>
#include <QStringDecoder>

namespace {

// A message as a designer writes it, in Latin-1: everything the editor must
// keep that a rich-text box would lose, and scripts that must stay inert.
const QByteArray Fixture =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
    "<html>\r\n<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
    "<title>Spring offer</title>\r\n"
    "<style type=\"text/css\">\r\n"
    "  .hdr { color: #336699; font-family: Arial, sans-serif; }\r\n"
    "  td { padding: 8px; }\r\n"
    "</style>\r\n</head>\r\n"
    "<body bgcolor=\"#ffffff\" onload=\"document.title='ran'\">\r\n"
    "<!-- plain comment -->\r\n"
    "<!--[if mso]><p>Outlook only</p><![endif]-->\r\n"
    "<table width=\"600\" cellpadding=\"4\" cellspacing=\"0\" border=\"1\" bgcolor=\"#ffffee\" "
    "style=\"border:2px solid #336699\">\r\n"
    "<tr><td class=\"hdr\">Caf\xE9 news</td></tr>\r\n"
    "<tr><td><font color=\"#ff0000\" face=\"Georgia\">Red text</font> and "
    "<span id=\"target\">important</span> words</td></tr>\r\n"
    "</table>\r\n"
    "<center>Centred</center>\r\n"
    "<x-note data-x=\"1\">custom</x-note>\r\n"
    "<div style=\"border-left:3px solid #ccc; margin:4px\">quoted \xFC</div>\r\n"
    "<script>document.body.setAttribute('data-ran', '1');</script>\r\n"
    "</body>\r\n</html>\r\n";

// The document as the page's parser and serialiser give it back once edited:
// what an edit must leave alone, to compare an edited document with.
QString serialised(const QString &source)
{
    // Loads the source into its own editor and makes an empty edit, so the result has passed
    // through the same serialiser as an edited document.
    DHTMLEdit edit;
    edit.setDocumentHTML(source);
    // Returns an empty string when the page never becomes ready, which then fails the comparison.
    if (!waitForPage(edit))
        return QString();
    edit.collapseToStart();
    edit.pasteHTML(QString()); // changes nothing, but counts as an edit
    return edit.DocumentHTML().value_or(QString());
}

} // namespace

class TestWebHtmlEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEverythingButTheEdit();
    void savesAnUneditedDocumentByteForByte();
    void savesInTheDocumentsCharset();
    void newDocumentIsUtf8();
    void answersCommandStates_data();
    void answersCommandStates();
    void pastesHtmlAsTyped();
    void readsFailWhileThePageIsNotReady();
    void longDocumentsGoThroughAWorkFile();
    void bodyTextNodesTakeCorrectionsInPlace();

private:
    void load(DHTMLEdit &edit, const QString &path);
};

void TestWebHtmlEdit::load(DHTMLEdit &edit, const QString &path)
{
    QSignalSpy complete(&edit, &DHTMLEdit::DocumentComplete);
    // LoadDocument returns Ok at once and the editor stays busy until the page has loaded.
    QCOMPARE(edit.LoadDocument(path), DhtmlError::Ok);
    QVERIFY(edit.Busy());
    // Accepts a DocumentComplete that came before wait began, as long as exactly one was recorded.
    QVERIFY(complete.wait(PageTimeout) || complete.count() == 1);
    QVERIFY(!edit.Busy());
}

void TestWebHtmlEdit::keepsEverythingButTheEdit()
{
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("offer.htm"), Fixture);
    DHTMLEdit edit;
    load(edit, path);
    QVERIFY(!edit.IsDirty());

    // FindText selects the word "important", and Bold then acts on that selection.
    QCOMPARE(edit.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser,
                              QStringLiteral("important")),
             DhtmlError::Ok);
    QCOMPARE(edit.QueryStatus(DhtmlCommand::Bold), int(DhtmlState::Enabled));
    QSignalSpy displayChanged(&edit, &DHTMLEdit::DisplayChanged);
    QCOMPARE(edit.ExecCommand(DhtmlCommand::Bold), DhtmlError::Ok);
    // Bold on the selection turns its state from Enabled to Latched and marks the document dirty.
    QCOMPARE(edit.QueryStatus(DhtmlCommand::Bold), int(DhtmlState::Latched));
    QVERIFY(edit.IsDirty());
    QVERIFY(displayChanged.count() > 0);

    const QString html = edit.DocumentHTML().value_or(QString());
    QString expectedSource = QString::fromLatin1(Fixture);
    // The only change expected is the bold tag inside the target span.
    expectedSource.replace(QStringLiteral("<span id=\"target\">important</span>"),
                           QStringLiteral("<span id=\"target\"><b>important</b></span>"));
    // The edited output is compared with the serialised form of the expected source, not with the
    // raw file, because once edited the document comes back as the page's serialiser writes it.
    QCOMPARE(html, serialised(expectedSource));
    // Nothing of the editing shows, and the page's scripts never ran.
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 "
                                           "Transitional//EN\">")));
    // The editing attribute the editor uses must not leak into the document.
    QVERIFY(!html.contains(QStringLiteral("contenteditable"), Qt::CaseInsensitive));
    QVERIFY(!html.contains(QStringLiteral("data-ran=\"1\"")));
    QVERIFY(html.contains(QStringLiteral("<title>Spring offer</title>")));
    // Each fragment, including conditional comments, custom elements and the onload attribute,
    // must survive as text.
    for (const char *kept :
         {"<!-- plain comment -->", "<!--[if mso]><p>Outlook only</p><![endif]-->",
          ".hdr { color: #336699; font-family: Arial, sans-serif; }",
          "<x-note data-x=\"1\">custom</x-note>", "<center>Centred</center>",
          "<font color=\"#ff0000\" face=\"Georgia\">Red text</font>",
          "style=\"border-left:3px solid #ccc; margin:4px\"", "onload=\"document.title='ran'\""})
        QVERIFY2(html.contains(QLatin1String(kept)), kept);
}

void TestWebHtmlEdit::savesAnUneditedDocumentByteForByte()
{
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("offer.htm"), Fixture);
    DHTMLEdit edit;
    load(edit, path);
    // Unedited, the document reads back as the file decoded with windows-1252, the decoding that
    // web pages use for the iso-8859-1 label.
    QCOMPARE(edit.DocumentHTML(), QStringDecoder("windows-1252").decode(Fixture));
    const QString copy = folder.path(QStringLiteral("copy.htm"));
    QCOMPARE(edit.SaveDocument(copy), DhtmlError::Ok);
    // Saving an unedited document writes the original bytes exactly, CRLF line ends included, and
    // the new path becomes the current one.
    QCOMPARE(TestDataFolder::readFile(copy), Fixture);
    QCOMPARE(edit.CurrentDocumentPath(), copy);
}

void TestWebHtmlEdit::savesInTheDocumentsCharset()
{
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("offer.htm"), Fixture);
    DHTMLEdit edit;
    load(edit, path);
    edit.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser, QStringLiteral("words"));
    // The insert replaces the selected "words". For example, the euro sign has no Latin-1 byte and
    // is saved as the reference &#8364;, while ü is saved as the single byte 0xFC.
    QCOMPARE(edit.insertText(QStringLiteral("5 \u20AC \u00FC")), DhtmlError::Ok);
    QCOMPARE(edit.SaveDocument(path), DhtmlError::Ok);
    // A save clears the dirty flag.
    QVERIFY(!edit.IsDirty());
    const QByteArray saved = TestDataFolder::readFile(path);
    QVERIFY(saved.contains("5 &#8364; \xFC</td>"));
    QVERIFY(saved.contains("Caf\xE9 news"));
    // The document's own charset declaration is kept, and it decides how the file is encoded.
    QVERIFY(saved.contains("charset=iso-8859-1"));
}

void TestWebHtmlEdit::newDocumentIsUtf8()
{
    TestDataFolder folder;
    DHTMLEdit edit;
    // A new editor starts with an empty page that has no file path.
    QVERIFY(waitForPage(edit));
    QCOMPARE(edit.CurrentDocumentPath(), QString());
    QCOMPARE(edit.insertText(QStringLiteral("\u65E5\u672C \u20AC")), DhtmlError::Ok);
    const QString path = folder.path(QStringLiteral("new.htm"));
    QCOMPARE(edit.SaveDocument(path), DhtmlError::Ok);
    const QByteArray saved = TestDataFolder::readFile(path);
    QVERIFY(saved.contains("charset=utf-8"));
    // A document with no declared charset is saved as UTF-8, with a utf-8 declaration added.
    QVERIFY(saved.contains(QStringLiteral("<body>\u65E5\u672C \u20AC").toUtf8()));
}

void TestWebHtmlEdit::answersCommandStates_data()
{
    // Each row selects a piece of text in one fixed paragraph and expects the state that a single
    // command reports for it.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("state");

    QTest::newRow("bold word is latched")
        << "two" << int(DhtmlCommand::Bold) << int(DhtmlState::Latched);
    QTest::newRow("plain word is enabled")
        << "one" << int(DhtmlCommand::Bold) << int(DhtmlState::Enabled);
    // "one two" spans plain and bold text, so Bold can be neither latched nor enabled alone.
    QTest::newRow("plain and bold are mixed")
        << "one two" << int(DhtmlCommand::Bold) << int(DhtmlState::Mixed);
    QTest::newRow("two fonts are mixed")
        << "three four" << int(DhtmlCommand::GetFontName) << int(DhtmlState::Mixed);
    QTest::newRow("one font is enabled")
        << "four" << int(DhtmlCommand::GetFontName) << int(DhtmlState::Enabled);
    QTest::newRow("underline latched")
        << "five" << int(DhtmlCommand::Underline) << int(DhtmlState::Latched);
    // An empty selection leaves the caret collapsed at the start, so there is nothing to cut.
    QTest::newRow("cut without a selection is disabled")
        << "" << int(DhtmlCommand::Cut) << int(DhtmlState::Disabled);
    QTest::newRow("cut with a selection is enabled")
        << "one" << int(DhtmlCommand::Cut) << int(DhtmlState::Enabled);
    // 5001 is not one of the editor's commands and is reported as NotSupported.
    QTest::newRow("an unknown command is not supported")
        << "one" << 5001 << int(DhtmlState::NotSupported);
}

void TestWebHtmlEdit::answersCommandStates()
{
    QFETCH(QString, selection);
    QFETCH(int, command);
    QFETCH(int, state);

    DHTMLEdit edit;
    edit.setDocumentHTML(
        QStringLiteral("<html><body><p>one <b>two</b> three <font face=\"Georgia\">four</font> "
                       "<u>five</u></p></body></html>"));
    QVERIFY(waitForPage(edit));
    if (selection.isEmpty())
        edit.collapseToStart();
    else
        QCOMPARE(edit.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser, selection),
                 DhtmlError::Ok);
    QCOMPARE(edit.QueryStatus(command), state);
}

void TestWebHtmlEdit::pastesHtmlAsTyped()
{
    DHTMLEdit edit;
    edit.setDocumentHTML(QStringLiteral("<html><body><p>before after</p></body></html>"));
    QVERIFY(waitForPage(edit));
    edit.ExecCommand(DhtmlCommand::FindText, DhtmlOption::DontPromptUser, QStringLiteral("after"));
    // The pasted markup replaces the selected "after", and its attributes, comment and custom
    // element are all kept as given.
    QCOMPARE(edit.pasteHTML(QStringLiteral("<span class=\"k\" style=\"color:red\">x</span>"
                                           "<!-- kept --><x-y a=\"1\">z</x-y>")),
             DhtmlError::Ok);
    const QString html = edit.DocumentHTML().value_or(QString());
    QVERIFY2(html.contains(QStringLiteral("<p>before <span class=\"k\" style=\"color:red\">x</span>"
                                          "<!-- kept --><x-y a=\"1\">z</x-y></p>")),
             qPrintable(html));
    // bodyText holds only the text: "before " plus "x" and "z", with the markup and the comment
    // dropped.
    QCOMPARE(edit.bodyText(), QStringLiteral("before xz"));
}

void TestWebHtmlEdit::readsFailWhileThePageIsNotReady()
{
    DHTMLEdit edit;
    QVERIFY(waitForPage(edit));
    // With a read timeout of zero, reads do not wait for a page that is still loading.
    edit.setReadTimeout(0);
    edit.setDocumentHTML(QStringLiteral("<p>late</p>"));
    // setDocumentHTML makes the editor busy at once, so the reads that follow fail.
    QVERIFY(edit.Busy());
    QCOMPARE(edit.DocumentHTML(), std::nullopt);
    DhtmlResult error = DhtmlError::Ok;
    // QueryStatus reports its failure through the out parameter.
    edit.QueryStatus(DhtmlCommand::Bold, &error);
    QCOMPARE(error, DhtmlError::NotReady);
    QCOMPARE(edit.SaveDocument(QStringLiteral("/tmp/never.htm")), DhtmlError::NotReady);
    // Once the page has caught up, the same read succeeds.
    edit.setReadTimeout(PageTimeout);
    // With a read timeout again, the read waits for the page and returns the source unchanged.
    QCOMPARE(edit.DocumentHTML(), QStringLiteral("<p>late</p>"));
}

void TestWebHtmlEdit::longDocumentsGoThroughAWorkFile()
{
    TestDataFolder folder;
    // A body of DirectLoadLimit characters puts the whole source over the limit, so this load has
    // to use a work file.
    const QString body = QString(DHTMLEdit::DirectLoadLimit, QLatin1Char('a'));
    const QString source = QStringLiteral("<html><head><meta charset=\"iso-8859-1\"></head><body>")
                           + body + QStringLiteral("<p>\u00FC end</p></body></html>");
    DHTMLEdit edit;
    edit.setDocumentHTML(source);
    QVERIFY(waitForPage(edit));
    // The long source reads back exactly, including the ü after the long run of letters.
    QCOMPARE(edit.DocumentHTML(), source);
    QVERIFY(edit.bodyText().value_or(QString()).endsWith(QStringLiteral("\u00FC end")));
    // Exactly one file is left in the folder's Temp directory after loading.
    QCOMPARE(QDir(folder.path(QStringLiteral("Temp"))).entryList(QDir::Files).size(), 1);
}

void TestWebHtmlEdit::bodyTextNodesTakeCorrectionsInPlace()
{
    DHTMLEdit edit;
    edit.setDocumentHTML(QStringLiteral(
        "<html><head><style>p{}</style></head><body><p>Teh <a href=\"http://x.test/\">link</a> "
        "<img src=\"p.gif\"> recieve</p><script>var teh;</script></body></html>"));
    QVERIFY(waitForPage(edit));
    // Text nodes of the body come in document order: the style in the head and the script content
    // are left out, the image adds none, and the space before the image is a node of its own.
    const QStringList nodes = edit.bodyTextNodes().value_or(QStringList());
    QCOMPARE(nodes, QStringList({QStringLiteral("Teh "), QStringLiteral("link"),
                                 QStringLiteral(" "), QStringLiteral(" recieve")}));
    // Replacements are given node for node in the same order. The link, the image and the script
    // stay as they were, so "teh" in the script is not corrected.
    QCOMPARE(edit.setBodyTextNodes({QStringLiteral("The "), QStringLiteral("link"),
                                    QStringLiteral(" "), QStringLiteral(" receive")}),
             DhtmlError::Ok);
    QVERIFY(edit.DocumentHTML().value_or(QString()).contains(
        QStringLiteral("<p>The <a href=\"http://x.test/\">link</a> <img src=\"p.gif\"> receive</p>"
                       "<script>var teh;</script>")));
}

VV_WEBENGINE_TEST_MAIN(TestWebHtmlEdit)
#include "tst_webhtmledit.moc"
