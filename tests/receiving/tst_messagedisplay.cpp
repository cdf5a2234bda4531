/*
 * These tests cover how stored messages are shown: plain text or HTML bodies are turned into a
 * page, and attachments are saved into a work folder of their own for each message under a temp
 * folder. Showing an unread message writes the read mark into the stored file and its index.
 * Before each test, init builds a fresh data folder and a MailStore with an Inbox; store() adds
 * raw messages to it, with entries made by the same summariser the store was opened with. Other
 * tests check which addresses a page may load, which files count as runnable, the Inbox-only
 * header lookup and copying a saved file.
 */
#include "MailStore.h"
#include "MessageDisplay.h"
#include "MimeMessage.h"
#include "ReceivedMailValues.h"
#include "TestDataFolder.h"

#include <QtTest>

namespace {

const QString Inbox = QStringLiteral("Inbox");

// This turns every LF into CRLF. It assumes the text holds no CRLF already, which would become CR
// CR LF.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A message whose lines end in LF alone except where the text says "\r\n".
const QByteArray PlainText = "From: Ann <ann@example.test>\r\n"
                             "Subject: Prices\r\n"
                             "Content-Type: text/plain; charset=us-ascii\r\n"
                             "\r\n"
                             "a < b & c\r\nsecond\nthird\r\n";

// The body is 8bit with bytes in the 0x80–0x9F range, which ISO-8859-1 leaves to control codes;
// the display maps them the Windows-1252 way only for this charset.
const QByteArray Latin1 = "From: ann@example.test\r\n"
                          "Subject: Quote\r\n"
                          "Content-Type: text/plain; charset=ISO-8859-1\r\n"
                          "Content-Transfer-Encoding: 8bit\r\n"
                          "\r\n"
                          "it\x92s \x80 \x8e\r\n";

// The same quote byte under iso-8859-2 must stay the plain code point, with no Windows-1252
// mapping.
const QByteArray Latin2 = "From: ann@example.test\r\n"
                          "Subject: Quote\r\n"
                          "Content-Type: text/plain; charset=iso-8859-2\r\n"
                          "Content-Transfer-Encoding: 8bit\r\n"
                          "\r\n"
                          "it\x92s\r\n";

// An HTML body with a cid picture, a picture without content id, a picture
// of another extension and a file whose name tries to leave the folder and
// to end the attribute it is put in.
const QByteArray Pictures = crlf("From: ann@example.test\n"
                                 "Subject: Pictures\n"
                                 "MIME-Version: 1.0\n"
                                 "Content-Type: multipart/related; boundary=\"b\"\n"
                                 "\n"
                                 "--b\n"
                                 "Content-Type: text/html; charset=utf-8\n"
                                 "\n"
                                 "<p>Logo <img src=\"CID:logo@x\"></p>\n"
                                 "--b\n"
                                 "Content-Type: image/gif; name=\"logo.gif\"\n"
                                 "Content-ID: <logo@x>\n"
                                 "Content-Transfer-Encoding: base64\n"
                                 "\n"
                                 "R0lGODlhAQABAAAAACw=\n"
                                 "--b\n"
                                 "Content-Type: image/jpeg\n"
                                 "Content-Disposition: attachment; filename=\"../It's & Co.JPG\"\n"
                                 "Content-Transfer-Encoding: base64\n"
                                 "\n"
                                 "/9j/4AAQ\n"
                                 "--b\n"
                                 "Content-Type: image/jpeg\n"
                                 "Content-Disposition: attachment; filename=\"photo.jpeg\"\n"
                                 "Content-Transfer-Encoding: base64\n"
                                 "\n"
                                 "/9j/4AAQ\n"
                                 "--b--\n");

// The attachment content ends right before "\n--b--". Since the line break in front of a MIME
// boundary belongs to the boundary, the saved file holds exactly `content`.
QByteArray withAttachment(const QByteArray &subject, const QByteArray &content)
{
    return crlf("From: ann@example.test\nSubject: " + subject
                + "\nMIME-Version: 1.0\n"
                  "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                  "--b\nContent-Type: text/plain\n\nSee the file.\n"
                  "--b\nContent-Type: text/plain; name=\"notes.txt\"\n"
                  "Content-Disposition: attachment; filename=\"notes.txt\"\n\n"
                + content + "\n--b--\n");
}

} // namespace

class TestMessageDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void plainTextBecomesHtml_data();
    void plainTextBecomesHtml();
    void windows1252OnlyForIso88591();
    void picturesAndAttachments();
    void partThatCannotBeSavedIsNamed();
    void readMarkChangesOnlyTheHeader();
    void rowsNotMarkedUnreadWriteNothing();
    void messagesKeepTheirOwnAttachments();
    void messageNotInTheFolder();
    void onlyTheMessagesOwnFilesLoad_data();
    void onlyTheMessagesOwnFilesLoad();
    void headerTextOnlyFromInbox();
    void filesThatRunCode_data();
    void filesThatRunCode();
    void copySavedFile();

private:
    void store(const QString &folder, const QString &id, const QByteArray &raw);
    // This is the temp root handed to MessageDisplay; the work folders and pages are made under
    // it.
    QString temp() const { return m_folder->path(QStringLiteral("Temp")); }

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<MailStore> m_store;
};

// Runs before every test function, so each one starts from an empty store with only an Inbox.
void TestMessageDisplay::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_store = std::make_unique<MailStore>();
    QCOMPARE(m_store->Open(m_folder->path(QStringLiteral("MailBoxMain")),
                           &ReceivedMailValues::SummarizeMessage),
             MailStore::Ok);
    QCOMPARE(m_store->CreateFolder(Inbox), MailStore::Ok);
}

// The store is reset before the data folder it lives in is removed.
void TestMessageDisplay::cleanup()
{
    m_store.reset();
    m_folder.reset();
}

// The entry is summarised from the raw text, and then the id is overridden so each test picks its
// own.
void TestMessageDisplay::store(const QString &folder, const QString &id, const QByteArray &raw)
{
    MailStoreEntry entry = ReceivedMailValues::SummarizeMessage(raw);
    entry.id = id;
    QCOMPARE(m_store->AddMessage(folder, raw, entry), MailStore::Ok);
}

void TestMessageDisplay::plainTextBecomesHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // Blanks around an escaped character become &nbsp;.
    QTest::newRow("less-than between blanks") << "a < b"
                                              << "a&nbsp;&lt;&nbsp;b";
    // The ampersand is escaped before the other characters, so a literal "&lt;" in the text stays
    // visible as text instead of turning into a live entity.
    QTest::newRow("ampersand first, so entities stay text") << "&lt; & >"
                                                            << "&amp;lt;&nbsp;&amp;&nbsp;&gt;";
    // Only CR LF pairs become <br>; a lone LF or a lone CR is left as it is.
    QTest::newRow("CR LF only") << "1\r\n2\n3\r4"
                                << "1<br>2\n3\r4";
}

void TestMessageDisplay::plainTextBecomesHtml()
{
    QFETCH(QString, text);
    QTEST(MessageDisplay::PlainTextToHtml(text), "html");
}

void TestMessageDisplay::windows1252OnlyForIso88591()
{
    store(Inbox, QStringLiteral("latin"), Latin1);
    store(Inbox, QStringLiteral("other"), Latin2);
    MessageDisplay display(*m_store, temp());

    const DisplayedMessage latin =
        display.Show(Inbox, QStringLiteral("latin"), QStringLiteral("Read"));
    QCOMPARE(latin.outcome, DisplayedMessage::Shown);
    // 146 is the right single quotation mark; 128 and 142 are kept.
    QVERIFY2(latin.html.startsWith(QStringLiteral("it\u2019s&nbsp;\u0080&nbsp;\u008e")),
             qPrintable(latin.html));

    const DisplayedMessage other =
        display.Show(Inbox, QStringLiteral("other"), QStringLiteral("Read"));
    QCOMPARE(other.outcome, DisplayedMessage::Shown);
    // Under iso-8859-2 the byte is not mapped and stays U+0092.
    QVERIFY(other.html.startsWith(QStringLiteral("it\u0092s")));

    // Called directly, FixWindows1252 replaces some code points and passes others through
    // unchanged, as the expected text shows.
    const QString all =
        MessageDisplay::FixWindows1252(QString::fromLatin1("\x82\x8c\x8d\x91\x9c\x9d\x9f"));
    QCOMPARE(all, QStringLiteral("\u201a\u0152\u008d\u2018\u0153\u009d\u0178"));
}

void TestMessageDisplay::picturesAndAttachments()
{
    store(Inbox, QStringLiteral("pics"), Pictures);
    MessageDisplay display(*m_store, temp());
    const DisplayedMessage shown =
        display.Show(Inbox, QStringLiteral("pics"), QStringLiteral("Read"));
    QCOMPARE(shown.outcome, DisplayedMessage::Shown);

    // Only the three picture parts are attachments, in part order; the HTML part becomes the body.
    QCOMPARE(shown.attachments.size(), 3);
    QCOMPARE(shown.attachments.at(0).name, QStringLiteral("logo.gif"));
    QCOMPARE(shown.attachments.at(1).name, QStringLiteral("../It's & Co.JPG"));
    QCOMPARE(shown.attachments.at(2).name, QStringLiteral("photo.jpeg"));
    for (const DisplayedAttachment &attachment : shown.attachments) {
        // Every file is saved directly in the work folder, even the one whose name starts with
        // "../", so nothing lands outside it.
        QCOMPARE(QFileInfo(attachment.path).absolutePath(), shown.workFolder);
        QVERIFY(QFileInfo::exists(attachment.path));
    }
    // The cid picture is saved in decoded form, and the check is that its contents begin with the
    // GIF signature.
    QCOMPARE(TestDataFolder::readFile(shown.attachments.at(0).path).left(6), QByteArray("GIF89a"));

    // The cid reference, matched without regard to case, now names the file.
    const QString logo = MessageDisplay::FileUrl(shown.attachments.at(0).path);
    QVERIFY2(shown.html.contains(QStringLiteral("<img src=\"") + logo + u'"'),
             qPrintable(shown.html));
    QVERIFY(!shown.html.contains(QStringLiteral("cid:"), Qt::CaseInsensitive));
    // The upper-case .JPG without content id is appended, its address
    // escaped so it cannot end the attribute; .jpeg is only listed.
    const QString hostile = MessageDisplay::FileUrl(shown.attachments.at(1).path);
    QVERIFY(!hostile.contains(u'\'') && !hostile.contains(u' '));
    QVERIFY(hostile.contains(QStringLiteral("%27")) && hostile.contains(QStringLiteral("&amp;")));
    QVERIFY(
        shown.html.endsWith(QStringLiteral("<BR><BR><img src='") + hostile + QStringLiteral("'>")));
    // There are two images: the cid reference, and the upper-case .JPG appended at the end.
    QCOMPARE(shown.html.count(QStringLiteral("<img")), 2);

    // The page holds the body, marked as UTF-8.
    QCOMPARE(TestDataFolder::readFile(shown.page), "\xEF\xBB\xBF" + shown.html.toUtf8());
}

void TestMessageDisplay::partThatCannotBeSavedIsNamed()
{
    // A temp folder so deep that a short name still fits in a path and a
    // long one does not: the file system refuses that one part.
    QString deep = temp();
    constexpr qsizetype workFolderBytes = 3995;    // PATH_MAX is 4096 with the NUL
    const qsizetype wanted = workFolderBytes - 25; // "/" and the 24-character key
    // Each pass adds "/" plus up to 200 'd's, with the last chunk sized so the total reaches
    // exactly 3970 bytes. The key then adds 25 bytes, for a work folder of 3995. Adding "/" and
    // the 154-byte long name gives 4150, over the limit, while "/notes.txt" gives 4005, which
    // fits.
    while (deep.toUtf8().size() < wanted)
        deep += u'/' + QString(qMin<qsizetype>(200, wanted - deep.toUtf8().size() - 1), u'd');
    QVERIFY(QDir().mkpath(deep));
    const QByteArray longName = QByteArray(150, 'n') + ".txt";
    store(Inbox, QStringLiteral("two"),
          crlf("From: ann@example.test\nSubject: Two files\nMIME-Version: 1.0\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
               "--b\nContent-Type: text/plain\n\nSee the files.\n"
               "--b\nContent-Type: text/plain\n"
               "Content-Disposition: attachment; filename=\""
               + longName
               + "\"\n\nlong\n"
                 "--b\nContent-Type: text/plain\n"
                 "Content-Disposition: attachment; filename=\"notes.txt\"\n\nshort\n"
                 "--b--\n"));

    MessageDisplay display(*m_store, deep);
    const DisplayedMessage shown =
        display.Show(Inbox, QStringLiteral("two"), QStringLiteral("Read"));
    QCOMPARE(shown.outcome, DisplayedMessage::Shown);
    QCOMPARE(shown.workFolder.toUtf8().size(), workFolderBytes);
    QVERIFY(shown.html.contains(QStringLiteral("See&nbsp;the&nbsp;files.")));
    // The refused part is still listed by name with an empty path, and the part after it is saved
    // normally.
    QCOMPARE(shown.attachments.size(), 2);
    QCOMPARE(shown.attachments.at(0).name, QString::fromLatin1(longName));
    QCOMPARE(shown.attachments.at(0).path, QString());
    QCOMPARE(shown.attachments.at(1).name, QStringLiteral("notes.txt"));
    QCOMPARE(TestDataFolder::readFile(shown.attachments.at(1).path), QByteArray("short"));
    // Exactly one problem is reported, naming the attachment and the work folder.
    QCOMPARE(shown.problems,
             QStringList(QStringLiteral("The attachment \"") + QString::fromLatin1(longName)
                         + QStringLiteral("\" cannot be saved into ") + shown.workFolder));
}

void TestMessageDisplay::readMarkChangesOnlyTheHeader()
{
    // Folded header lines and a body with odd line ends and trailing blanks:
    // the mark must not re-serialise any of it.
    const QByteArray raw = "From: ann@example.test\r\n"
                           "Subject: a long\r\n"
                           "  folded subject\r\n"
                           "X-Mail-Status: \r\n"
                           "\r\n"
                           "body \n with\r odd\r\n\r\n.\r\n  ends  \r\n";
    store(Inbox, QStringLiteral("id-1"), raw);
    MessageDisplay display(*m_store, temp());
    // The status "UNREAD", in upper case, still counts as unread, so the message is marked.
    const DisplayedMessage shown =
        display.Show(Inbox, QStringLiteral("id-1"), QStringLiteral("UNREAD"));
    QCOMPARE(shown.outcome, DisplayedMessage::Shown);
    QVERIFY(shown.markedRead);

    const QByteArray written =
        TestDataFolder::readFile(m_store->MessagePath(Inbox, QStringLiteral("id-1")));
    // The split is at the first blank line. The body must be byte-identical, and the header must
    // differ only in the filled-in X-Mail-Status value.
    const qsizetype end = written.indexOf("\r\n\r\n");
    QCOMPARE(written.mid(end), raw.mid(raw.indexOf("\r\n\r\n")));
    QCOMPARE(written.left(end), QByteArray("From: ann@example.test\r\n"
                                           "Subject: a long\r\n"
                                           "  folded subject\r\n"
                                           "X-Mail-Status: Read"));

    // The index follows, also for a store opened afresh.
    MailStore reopened;
    // A second store reads the index from disk, proving the mark was written there and not only
    // kept in memory.
    QCOMPARE(reopened.Open(m_store->Path()), MailStore::Ok);
    const QList<MailStoreEntry> entries = reopened.Entries(Inbox);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().status, QStringLiteral("Read"));
    // Unfolding removes only the line break, so the blanks on both sides of the fold, three in
    // total, stay in the subject.
    QCOMPARE(entries.first().subject, QStringLiteral("a long  folded subject"));
}

void TestMessageDisplay::rowsNotMarkedUnreadWriteNothing()
{
    store(Inbox, QStringLiteral("id-1"), PlainText);
    const QString path = m_store->MessagePath(Inbox, QStringLiteral("id-1"));
    MessageDisplay display(*m_store, temp());
    // Rows shown as "Read" or "Delete" are not marked. The file stays byte-identical, and the HTML
    // turns only the CR LF pairs into <br>.
    for (const QString &status : {QStringLiteral("Read"), QStringLiteral("Delete")}) {
        const DisplayedMessage shown = display.Show(Inbox, QStringLiteral("id-1"), status);
        QCOMPARE(shown.outcome, DisplayedMessage::Shown);
        QVERIFY(!shown.markedRead);
        QCOMPARE(TestDataFolder::readFile(path), PlainText);
        QCOMPARE(shown.html,
                 QStringLiteral("a&nbsp;&lt;&nbsp;b&nbsp;&amp;&nbsp;c<br>second\nthird<br>"));
        QVERIFY(shown.attachments.isEmpty());
    }
    // The index status stays empty, since nothing was marked.
    QCOMPARE(m_store->Entries(Inbox).first().status, QString());
}

// Both messages carry a file named notes.txt. Each needs its own work folder, or the second would
// overwrite the first.
void TestMessageDisplay::messagesKeepTheirOwnAttachments()
{
    store(Inbox, QStringLiteral("first"), withAttachment("one", "first notes"));
    store(Inbox, QStringLiteral("second"), withAttachment("two", "second notes"));
    MessageDisplay display(*m_store, temp());
    const DisplayedMessage first =
        display.Show(Inbox, QStringLiteral("first"), QStringLiteral("Read"));
    const DisplayedMessage second =
        display.Show(Inbox, QStringLiteral("second"), QStringLiteral("Read"));
    QCOMPARE(first.attachments.size(), 1);
    QCOMPARE(second.attachments.size(), 1);
    QVERIFY(first.attachments.first().path != second.attachments.first().path);
    QCOMPARE(TestDataFolder::readFile(first.attachments.first().path), QByteArray("first notes"));
    QCOMPARE(TestDataFolder::readFile(second.attachments.first().path), QByteArray("second notes"));

    // Another account's store with the same id has a folder of its own.
    MailStore other;
    QCOMPARE(other.Open(m_folder->path(QStringLiteral("MailBoxOther"))), MailStore::Ok);
    // The work folder depends on the store as well as the id, so the same id in another store
    // gives a different folder; no message has to be stored for that.
    QVERIFY(MessageDisplay(other, temp()).WorkFolder(QStringLiteral("first")) != first.workFolder);
}

void TestMessageDisplay::messageNotInTheFolder()
{
    store(Inbox, QStringLiteral("id-1"), PlainText);
    QCOMPARE(m_store->CreateFolder(QStringLiteral("Kept")), MailStore::Ok);
    MessageDisplay display(*m_store, temp());
    // The message exists in Inbox but is asked for in Kept, so the outcome is NotStored.
    QCOMPARE(display.Show(QStringLiteral("Kept"), QStringLiteral("id-1"), QStringLiteral("Unread"))
                 .outcome,
             DisplayedMessage::NotStored);
    // An id that was never stored also gives NotStored, and the stored file is left untouched.
    QCOMPARE(display.Show(Inbox, QStringLiteral("header-only"), QStringLiteral("Unread")).outcome,
             DisplayedMessage::NotStored);
    QCOMPARE(TestDataFolder::readFile(m_store->MessagePath(Inbox, QStringLiteral("id-1"))),
             PlainText);
}

void TestMessageDisplay::onlyTheMessagesOwnFilesLoad_data()
{
    // {page}, {work} and {other} stand for the page and work folder of the
    // message shown and the work folder of another message.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("page") << "{page}" << true;
    QTest::newRow("own file") << "{work}/a b.gif" << true;
    QTest::newRow("data") << "data:image/gif;base64,R0lGOD" << true;
    QTest::newRow("blank") << "about:blank" << true;
    QTest::newRow("other message") << "{other}/a.gif" << false;
    // The "../.." steps lead out of the work folder and must be refused once the path is resolved.
    QTest::newRow("climbs out") << "{work}/../../Vevivade.db" << false;
    // A folder whose name starts with the work folder's name is a sibling, so a bare string-prefix
    // test would wrongly let it pass.
    QTest::newRow("folder prefix") << "{work}x/a.gif" << false;
    QTest::newRow("elsewhere") << "file:///etc/passwd" << false;
    QTest::newRow("http") << "http://127.0.0.1/track.gif" << false;
    QTest::newRow("https") << "https://example.test/a.css" << false;
}

void TestMessageDisplay::onlyTheMessagesOwnFilesLoad()
{
    QFETCH(QString, address);
    MessageDisplay display(*m_store, temp());
    const QString id = QStringLiteral("id-1");
    QUrl url(address);
    // Placeholder rows are filled with real paths and turned into file URLs; the other rows are
    // parsed as given.
    if (address.startsWith(u'{')) {
        address.replace(QStringLiteral("{page}"), display.PagePath(id));
        address.replace(QStringLiteral("{work}"), display.WorkFolder(id));
        address.replace(QStringLiteral("{other}"), display.WorkFolder(QStringLiteral("id-2")));
        url = QUrl::fromLocalFile(address);
    }
    QTEST(display.IsLocalResource(url, id), "allowed");
}

void TestMessageDisplay::headerTextOnlyFromInbox()
{
    store(Inbox, QStringLiteral("id-1"), PlainText);
    // HeaderText gives the header block of the Inbox message without its closing blank line.
    QCOMPARE(MessageDisplay::HeaderText(*m_store, QStringLiteral("id-1")),
             QStringLiteral("From: Ann <ann@example.test>\r\nSubject: Prices\r\n"
                            "Content-Type: text/plain; charset=us-ascii"));
    QCOMPARE(m_store->CreateFolder(QStringLiteral("Kept")), MailStore::Ok);
    QCOMPARE(m_store->MoveMessage(Inbox, QStringLiteral("Kept"), QStringLiteral("id-1")),
             MailStore::Ok);
    // Once the message is moved out of the Inbox, the lookup gives an empty string.
    QCOMPARE(MessageDisplay::HeaderText(*m_store, QStringLiteral("id-1")), QString());
}

void TestMessageDisplay::filesThatRunCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("runs");
    QTest::newRow("exe") << "setup.EXE" << QByteArray("MZ") << true;
    QTest::newRow("script") << "run.sh" << QByteArray("echo") << true;
    QTest::newRow("launcher") << "app.desktop" << QByteArray("[Desktop Entry]\n") << true;
    // With no extension, only the content can show that this is a script.
    QTest::newRow("script in disguise") << "notes" << QByteArray("#!/bin/sh\nrm -rf ~\n") << true;
    // The literal is split after \x7f because a hex escape would otherwise swallow the hex-digit
    // letters that follow. The length 18 is given explicitly because the literal holds NUL bytes,
    // which would end the QByteArray early.
    QTest::newRow("program in disguise") << "photo"
                                         << QByteArray("\x7f"
                                                       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0",
                                                       18)
                                         << true;
    QTest::newRow("text") << "notes.txt" << QByteArray("hello") << false;
    QTest::newRow("picture") << "logo.gif" << QByteArray("GIF89a") << false;
}

void TestMessageDisplay::filesThatRunCode()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    // writeFile returns the path of the file it made, and RunsCode judges that file.
    QTEST(MessageDisplay::RunsCode(m_folder->writeFile(QStringLiteral("Temp/") + name, content)),
          "runs");
}

void TestMessageDisplay::copySavedFile()
{
    const QString saved = m_folder->writeFile(QStringLiteral("Temp/a/Report.pdf"), "%PDF");
    // The target is longer than the source, so the exact "%PDF" result shows the old contents were
    // replaced, not written over in place.
    const QString target = m_folder->writeFile(QStringLiteral("out/report.pdf"), "old and longer");
    QCOMPARE(MessageDisplay::CopySavedFile(saved, target), QString());
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("%PDF"));

    // Onto itself, in any case: nothing copied, nothing reported.
    QCOMPARE(MessageDisplay::CopySavedFile(saved, saved.toUpper()), QString());
    QCOMPARE(TestDataFolder::readFile(saved), QByteArray("%PDF"));

    // A missing source gives a non-empty message, and the target keeps what the earlier copy
    // wrote.
    QVERIFY(!MessageDisplay::CopySavedFile(m_folder->path(QStringLiteral("Temp/gone.pdf")), target)
                 .isEmpty());
    QCOMPARE(TestDataFolder::readFile(target), QByteArray("%PDF"));
}

// Runs under a QCoreApplication, since nothing in these tests draws.
QTEST_GUILESS_MAIN(TestMessageDisplay)
#include "tst_messagedisplay.moc"
