/*
 * Exercises the mail preview window and its helpers with Qt Test: field merging, text cleaning,
 * click-tracking link rewriting, address parsing, writing the preview page file, and stepping
 * through records with the four navigation buttons. Certificates and a SQLite data source are made
 * once per run. Each test gets a fresh data folder, a tracking service stub, a register holding a
 * tracking account, and a new form with a fixed sender, send time and priority. Results are
 * checked through the PreviewDisplay a call returns, rendered by shown(), and through the bytes of
 * the page file and the error log. Properties must be set before Form_Load, because the opening
 * reads the source into the records that later button presses step through.
 */
#include "FakeClock.h"
#include "HttpRequest.h"
#include "LogFiles.h"
#include "PeerProcess.h"
#include "PreviewForm.h"
#include "PreviewMerge.h"
#include "PreviewPage.h"
#include "PreviewTracking.h"
#include "SecretStore.h"
#include "SqliteDataSource.h"
#include "TestDataFolder.h"
#include "TrackingServiceStub.h"
#include "clsRegister.h"

#include <QtTest>

namespace {

// Tests compare the whole log, so an empty result is how they assert that nothing was logged; any
// extra line fails an exact comparison.
QByteArray errorLog()
{
    return TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error));
}

// Reads the page file at whatever path PreviewPage reports; every page written in these tests ends
// with an added "\r\n".
QByteArray pageBytes()
{
    return TestDataFolder::readFile(PreviewPage::Path());
}

// Given to PreviewTracking as the click page; rewritten links start with it, followed by the
// tracking query.
const QString kClickPage = QStringLiteral("https://t.example/mytracking/tracking.asp");

// What a button or an opening leaves on the window, line by line: the value
// lines, the counter, then the four buttons' states ("+" enabled, "-" not,
// "." untouched).
QString shown(const PreviewDisplay &d)
{
    // An unset optional means the call left that value on the window as it was, so it prints as
    // "<kept>" and can be told apart from an empty string.
    const auto text = [](const std::optional<QString> &value) {
        return value ? *value : QStringLiteral("<kept>");
    };
    const auto state = [](const std::optional<bool> &enabled) {
        return enabled ? (*enabled ? QLatin1Char('+') : QLatin1Char('-')) : QLatin1Char('.');
    };
    // The counter prints as "Current of Total"; the first opening of a three-record list gives "1
    // of 3", while a Next press sets no total, giving "2 of <kept>".
    return QStringList{text(d.To), text(d.MailList), text(d.Subject), text(d.Attachment),
                       text(d.Current) + QStringLiteral(" of ") + text(d.Total)}
               .join(QStringLiteral(" | "))
           + QStringLiteral(" | ") + state(d.FirstEnabled) + state(d.PrevEnabled)
           + state(d.NextEnabled) + state(d.LastEnabled);
}

} // namespace

class TestPreviewForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void merge_data();
    void merge();
    void shortRecordIsNotMerged();
    void cleaning_data();
    void cleaning();
    void convertURL_data();
    void convertURL();
    void parseEmail_data();
    void parseEmail();

    void pageFileBytes_data();
    void pageFileBytes();
    void pageFileReplacesTheOldOne();

    void stepsThroughAListFile();
    void singleAddress();
    void emptySource();
    void shortRecordKeepsWhatWasShown();
    void databaseLocationIsShownMasked();
    void newValuesApplyAtTheNextButton();
    void reopeningReadsTheSourceAgain();

    void trackingCampaignAtEveryOpening();
    void trackingWithoutCampaignId();
    void noRequestWithoutTracking();

private:
    QString writeList(const QByteArray &bytes);
    PreviewForm &form() { return *m_form; }

    // Created once in initTestCase and handed to every stub started in init.
    ServiceCertificates m_certificates;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TrackingServiceStub> m_stub;
    std::unique_ptr<PreviewForm> m_form;
    // Holds the data source definition for the whole run; m_source lives inside it and is emptied
    // before each test.
    QTemporaryDir m_odbcFolder;
    std::unique_ptr<SqliteDataSource> m_source;
};

// Holds only what is costly or shared across the run; everything a test can change is rebuilt in
// init.
void TestPreviewForm::initTestCase()
{
    VV_REQUIRE_PROGRAM(openssl, "openssl");
    QVERIFY2(m_certificates.create(openssl), qPrintable(m_certificates.errorText()));
    m_certificates.trustAuthority();
    QVERIFY(m_odbcFolder.isValid());
    m_source = std::make_unique<SqliteDataSource>(m_odbcFolder.path(),
                                                  QStringLiteral("vvtest_previewform"));
}

void TestPreviewForm::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    SecretStore::setKeychain(nullptr);
    // The stub's address is the base of the click page and of the campaign request seen in the
    // tracking tests.
    m_stub = TrackingServiceStub::startAsService(m_certificates);
    QVERIFY(m_stub);
    // Sent URL-encoded as AccountID=acct+7 when a campaign is created.
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct 7"));
    m_form = std::make_unique<PreviewForm>();
    // From and Send come back unchanged on opening, and Priority comes back as the text "2".
    PreviewProperties &p = form().properties();
    p.From = QStringLiteral("Shop <shop@example.test>");
    p.Send = QStringLiteral("05/March/2024 10:00");
    p.Priority = 2;
    // Emptied so that the table made by the database test cannot reach another test.
    m_source->clear();
}

void TestPreviewForm::cleanup()
{
    // Torn down in reverse order of creation; the register is replaced with a default one so the
    // tracking account does not carry into the next test.
    m_form.reset();
    m_stub.reset();
    m_folder.reset();
    Globals::g_oRegister = clsRegister();
}

// The returned path is what the list tests put in MailTo.
QString TestPreviewForm::writeList(const QByteArray &bytes)
{
    return m_folder->writeFile(QStringLiteral("MailingList/list.txt"), bytes);
}

void TestPreviewForm::merge_data()
{
    // Subject is passed as "S: " plus the text, so each row checks that subject and body are
    // merged the same way.
    QTest::addColumn<QStringList>("fieldNames");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<QString>("mergedAttachment");
    QTest::addColumn<QString>("to");

    const QStringList nameEmail{"[Field:Name]", "[Field:Email]"};
    // Field tokens match regardless of letter case in either the token or the name.
    QTest::newRow("letter case") << nameEmail << QStringList{"Ann", "ann@x.test"}
                                 << "Hi [FIELD:name], [field:EMAIL]"
                                 << ""
                                 << "Hi Ann, ann@x.test"
                                 << ""
                                 << "ann@x.test";
    // Fields are replaced in order, so a token put in by an earlier value is replaced in turn by
    // the later field's value.
    QTest::newRow("a value holding a later field's token")
        << nameEmail << QStringList{"[Field:Email]", "ann@x.test"} << "Hi [Field:Name]"
        << ""
        << "Hi ann@x.test"
        << ""
        << "ann@x.test";
    // Values are inserted as they are, with no HTML escaping.
    QTest::newRow("values go in raw")
        << nameEmail << QStringList{"<script>x()</script>&amp;", "a@x.test"}
        << "<p>[Field:Name]</p>"
        << ""
        << "<p><script>x()</script>&amp;</p>"
        << ""
        << "a@x.test";
    // In the attachment only the bare "[name]" form is replaced, matched without regard to case;
    // the "[Field:Name]" form stays.
    QTest::newRow("attachment takes the bare token only")
        << nameEmail << QStringList{"Ann", "ann@x.test"} << "[Field:Name]"
        << "/files/[name].pdf,/files/[Field:Name].doc"
        << "Ann"
        << "/files/Ann.pdf,/files/[Field:Name].doc"
        << "ann@x.test";
    // With no Email field, To is the last value that is a valid address; the value that is not an
    // address is passed over.
    QTest::newRow("no Email column: the last valid address")
        << QStringList{"[Field:Field1]", "[Field:Field2]", "[Field:Field3]"}
        << QStringList{"a@x.test", "b@x.test", "not an address"} << ""
        << ""
        << ""
        << ""
        << "b@x.test";
    // An empty Email value does not count, so the valid address in another field is used.
    QTest::newRow("an empty Email value gives way to a valid one")
        << QStringList{"[Field:Email]", "[Field:Other]"} << QStringList{"", "o@x.test"} << ""
        << ""
        << ""
        << ""
        << "o@x.test";
    // With no address at all, To is empty but the merge still succeeds.
    QTest::newRow("no address at all") << QStringList{"[Field:Field1]"} << QStringList{"Ann"} << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "";
    // Values beyond the field count are ignored, including a valid address among them, so To stays
    // empty.
    QTest::newRow("more values than fields")
        << QStringList{"[Field:Field1]"} << QStringList{"a", "b@x.test"} << "[Field:Field1]"
        << ""
        << "a"
        << ""
        << "";
}

void TestPreviewForm::merge()
{
    QFETCH(QStringList, fieldNames);
    QFETCH(QStringList, values);
    QFETCH(QString, text);
    QFETCH(QString, attachment);
    QFETCH(QString, merged);
    QFETCH(QString, mergedAttachment);
    QFETCH(QString, to);

    QString error;
    // The arguments are field names, values, subject, body and attachment, with the error text as
    // an out-parameter.
    const auto record = PreviewMerge::Merge(fieldNames, values, QStringLiteral("S: ") + text, text,
                                            attachment, &error);
    QVERIFY(record);
    QCOMPARE(record->Body, merged);
    QCOMPARE(record->Subject, QStringLiteral("S: ") + merged);
    QCOMPARE(record->Attachment, mergedAttachment);
    QCOMPARE(record->To, to);
}

void TestPreviewForm::shortRecordIsNotMerged()
{
    QString error;
    // Fewer values than fields gives no record, and the error states both counts.
    QVERIFY(!PreviewMerge::Merge({"[Field:A]", "[Field:B]"}, {"a"}, {}, {}, {}, &error));
    QCOMPARE(error, QStringLiteral("the record has 1 values for 2 fields"));
}

void TestPreviewForm::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("removeReturn");
    QTest::addColumn<QString>("body");

    // Inside brackets, "&nbsp;" in any letter case and tabs each become a space.
    QTest::newRow("nbsp and tab inside brackets") << "[Field:First&NBSP;Name] [Field:Job\tTitle]"
                                                  << "[Field:First Name] [Field:Job Title]"
                                                  << "[Field:First Name] [Field:Job Title]";
    QTest::newRow("nbsp and tab outside brackets stay") << "a&nbsp;b\tc [x] d&nbsp;"
                                                        << "a&nbsp;b\tc [x] d&nbsp;"
                                                        << "a&nbsp;b\tc [x] d&nbsp;";
    // RemoveReturn keeps line breaks everywhere; CleanBody also drops CR and LF, but only inside
    // brackets, so the <pre> text keeps its breaks.
    QTest::newRow("line breaks inside brackets go in the body")
        << "<pre>one\r\ntwo</pre>[Field:First\r\nName]\n"
        << "<pre>one\r\ntwo</pre>[Field:First\r\nName]\n"
        << "<pre>one\r\ntwo</pre>[Field:FirstName]\n";
    // An unclosed bracket counts as inside up to the end of the text.
    QTest::newRow("a bracket left open runs to the end") << "[Field:a&nbsp;\r\nb"
                                                         << "[Field:a \r\nb"
                                                         << "[Field:a b";
    // "&nbsp" without its semicolon is not recognised and is copied unchanged.
    QTest::newRow("a half nbsp is copied") << "[a&nbsp]"
                                           << "[a&nbsp]"
                                           << "[a&nbsp]";
}

void TestPreviewForm::cleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, removeReturn);
    QFETCH(QString, body);

    QCOMPARE(PreviewMerge::RemoveReturn(text), removeReturn);
    QCOMPARE(PreviewMerge::CleanBody(text), body);
}

void TestPreviewForm::convertURL_data()
{
    QTest::addColumn<QString>("campaignId");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("converted");

    // The prefix carries the campaign id, the name with its space as "+", the email with "@" as
    // "%40", do=Click, and then the fully percent-encoded target.
    const QString click =
        kClickPage + QStringLiteral("?cpid=42&name=Ann+Lee&email=ann%40x.test&do=Click&URL=");
    // A link text equal to the target is rewritten as well as the href.
    QTest::newRow("a link and its text")
        << "42"
        << "<a href=\"http://shop.test/a\">http://shop.test/a</a>"
        << QString("<a href=\"" + click + "http%3A%2F%2Fshop.test%2Fa\">" + click
                   + "http%3A%2F%2Fshop.test%2Fa</a>");
    // "&amp;" in the target is decoded to "&" before encoding; an upper-case tag and attribute and
    // single quotes are handled.
    QTest::newRow("&amp; in the target")
        << "42"
        << "<A HREF='https://s.test/?a=1&amp;b=2'>x</A>"
        << QString("<A HREF='" + click + "https%3A%2F%2Fs.test%2F%3Fa%3D1%26b%3D2'>x</A>");
    // Every occurrence of a link is rewritten, not just the first.
    QTest::newRow("one link in two places")
        << "42"
        << "<a href=\"http://a.test\">A</a><p><a href=\"http://a.test\">A</a>"
        << QString("<a href=\"" + click + "http%3A%2F%2Fa.test\">A</a><p><a href=\"" + click
                   + "http%3A%2F%2Fa.test\">A</a>");
    // Fragments, mailto links, relative links and name anchors are left unchanged.
    QTest::newRow("anchors, mailto and relative links stay")
        << "42"
        << "<a href=\"#top\">t</a><a href=\"mailto:x@y.test\">m</a><a href=\"page.htm\">p</a>"
           "<a name=\"n\">n</a>"
        << "<a href=\"#top\">t</a><a href=\"mailto:x@y.test\">m</a><a href=\"page.htm\">p</a>"
           "<a name=\"n\">n</a>";
    // Once a BASE tag with a web address appears, links before it stay as they are and only later
    // links are rewritten.
    QTest::newRow("only links after a base tag")
        << "42"
        << "<a href=\"http://a.test\">1</a><BASE HREF=\"http://b.test/\"><a "
           "href=\"http://c.test\">2</a>"
        << QString("<a href=\"http://a.test\">1</a><BASE HREF=\"http://b.test/\"><a href=\"" + click
                   + "http%3A%2F%2Fc.test\">2</a>");
    // After a base tag whose href is not a web address, the following link is left as it is.
    QTest::newRow("a base tag without a web address")
        << "42"
        << "<base href=\"/local/\"><a href=\"http://c.test\">2</a>"
        << "<base href=\"/local/\"><a href=\"http://c.test\">2</a>";
    // An "<a" with no closing "</a>" stops the rewriting; that link and anything after it are
    // unchanged.
    QTest::newRow("an <a without /a> ends the scan")
        << "42"
        << "<a href=\"http://a.test\">1</a><a href=\"http://b.test\">2"
        << QString("<a href=\"" + click + "http%3A%2F%2Fa.test\">1</a><a href=\"http://b.test\">2");
    // With an empty campaign id nothing is rewritten, but "&amp;" inside hrefs is still decoded.
    QTest::newRow("no campaign id: only &amp; changes")
        << ""
        << "<a href=\"http://s.test/?a=1&amp;b=2\">x</a><a href=\"http://t.test\">y</a>"
        << "<a href=\"http://s.test/?a=1&b=2\">x</a><a href=\"http://t.test\">y</a>";
}

void TestPreviewForm::convertURL()
{
    QFETCH(QString, campaignId);
    QFETCH(QString, page);
    QFETCH(QString, converted);

    const PreviewTracking tracking(campaignId, kClickPage);
    // The name and email given here are the ones that appear, encoded, in the click prefix.
    QCOMPARE(tracking.ConvertURL(page, QStringLiteral("Ann Lee"), QStringLiteral("ann@x.test")),
             converted);
}

void TestPreviewForm::parseEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("singleMail");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");

    // "Name <address>" splits at the angle brackets; surrounding quotes are removed from the name.
    QTest::newRow("name and address") << "Ann Lee <ann@x.test>" << false << "ann@x.test"
                                      << "Ann Lee";
    QTest::newRow("quoted name") << "\"Lee, Ann\" <ann@x.test>" << false << "ann@x.test"
                                 << "Lee, Ann";
    // For a single mail the name falls back to the part before "@" when none is given; for a list
    // a bare address gets an empty name.
    QTest::newRow("brackets only, single") << "<ann@x.test>" << true << "ann@x.test"
                                           << "ann";
    QTest::newRow("bare address, single") << "ann@x.test" << true << "ann@x.test"
                                          << "ann";
    QTest::newRow("bare address, list") << "ann@x.test" << false << "ann@x.test"
                                        << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void TestPreviewForm::parseEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, singleMail);
    QFETCH(QString, address);
    QFETCH(QString, name);

    QString parsedAddress;
    QString parsedName;
    // Results come back through the two out-parameters.
    PreviewTracking::ParseEmail(text, singleMail, parsedAddress, parsedName);
    QCOMPARE(parsedAddress, address);
    QCOMPARE(parsedName, name);
}

void TestPreviewForm::pageFileBytes_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("bytes");

    // Without a charset declaration the page is written as UTF-8.
    QTest::newRow("no charset: UTF-8") << QStringLiteral("<p>Z\u00FCrich \u20AC</p>")
                                       << QByteArray("<p>Z\xC3\xBCrich \xE2\x82\xAC</p>\r\n");
    // With a Latin-1 declaration, characters Latin-1 holds become single bytes and any other
    // becomes a decimal character reference of its code point.
    QTest::newRow("declared Latin-1, a character it lacks")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=iso-8859-1\"><p>Z\u00FCrich \u20AC</p>")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                      "charset=iso-8859-1\"><p>Z\xFCrich &#8364;</p>\r\n");
    // Existing CR LF pairs are kept, and one more "\r\n" is appended at the end.
    QTest::newRow("line breaks kept")
        << QStringLiteral("<pre>a\r\nb</pre>") << QByteArray("<pre>a\r\nb</pre>\r\n");
}

void TestPreviewForm::pageFileBytes()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, bytes);

    QString error;
    // Write returns false and fills the error text on failure; the page always goes to
    // Temp/Pre.html in the data folder.
    QVERIFY2(PreviewPage::Write(page, &error), qPrintable(error));
    QCOMPARE(PreviewPage::Path(), m_folder->path(QStringLiteral("Temp/Pre.html")));
    QCOMPARE(pageBytes(), bytes);
}

void TestPreviewForm::pageFileReplacesTheOldOne()
{
    // The old file is longer than the new page, so the comparison shows that no old bytes remain
    // after the write.
    m_folder->writeFile(QStringLiteral("Temp/Pre.html"), QByteArray(5000, 'x'));
    QString error;
    QVERIFY(PreviewPage::Write(QStringLiteral("new"), &error));
    QCOMPARE(pageBytes(), QByteArray("new\r\n"));

    // A file where the folder should be: the failure names the folder.
    QVERIFY(QDir(m_folder->path(QStringLiteral("Temp"))).removeRecursively());
    m_folder->writeFile(QStringLiteral("Temp"), "not a folder");
    QVERIFY(!PreviewPage::Write(QStringLiteral("new"), &error));
    QVERIFY2(error.contains(QStringLiteral("Temp")), qPrintable(error));
}

void TestPreviewForm::stepsThroughAListFile()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    // The first line of the file names the fields; the blank line is skipped, so the four data
    // lines give three records.
    p.MailTo = writeList("[Name],[Email]\r\nAnn,ann@x.test\r\n\r\nBob,bob@x.test\r\n"
                         "Cy,cy@x.test\r\n");
    // The lower-case "name" in the subject still matches the "[Name]" field.
    p.Subject = QStringLiteral("For [Field:name]");
    p.MailBody = QStringLiteral("<p>Dear\r\n[Field:Name]</p>");
    p.AttachFile = QStringLiteral("/files/[Name].pdf");

    // The opening fills every value: the counter reads "1 of 3", First and Prev are off and Next
    // and Last are on; the page holds the merged body with its line break outside brackets kept.
    PreviewDisplay d = form().Form_Load();
    QCOMPARE(*d.From, p.From);
    QCOMPARE(*d.Date, p.Send);
    QCOMPARE(*d.Priority, QStringLiteral("2"));
    QCOMPARE(shown(d),
             QString("ann@x.test | " + p.MailTo + " | For Ann | /files/Ann.pdf | 1 of 3 | --++"));
    QCOMPARE(*d.Page, PreviewPage::Path());
    QCOMPARE(pageBytes(), QByteArray("<p>Dear\r\nAnn</p>\r\n"));

    // Each button press rewrites the page for the record it moves to; at a middle record all four
    // buttons are on.
    QCOMPARE(
        shown(form().cmdNext_Click()),
        QString("bob@x.test | " + p.MailTo + " | For Bob | /files/Bob.pdf | 2 of <kept> | ++++"));
    // Last reaches record 3 and turns Next and Last off.
    QCOMPARE(shown(form().cmdLast_Click()),
             QString("cy@x.test | " + p.MailTo + " | For Cy | /files/Cy.pdf | 3 of <kept> | ++--"));
    QCOMPARE(pageBytes(), QByteArray("<p>Dear\r\nCy</p>\r\n"));
    QCOMPARE(shown(form().cmdPrev_Click()).right(4), QStringLiteral("++++"));
    QCOMPARE(shown(form().cmdFirst_Click()).right(4), QStringLiteral("--++"));
    // The current record is counted from 1.
    QCOMPARE(form().current(), 1);
    QVERIFY(errorLog().isEmpty());
}

void TestPreviewForm::singleAddress()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    // An address rather than a list file gives one mail with no merge: the tokens stay in subject
    // and attachment, MailList is empty, the counter reads "1 of 0" and every button is off.
    p.MailTo = QStringLiteral("ann@x.test");
    p.Subject = QStringLiteral("For [Field:Name]");
    p.MailBody = QStringLiteral("[Field:Name]&nbsp;[Field:First&nbsp;Name]");
    p.AttachFile = QStringLiteral("/a/[Name].pdf");

    const PreviewDisplay d = form().Form_Load();
    QCOMPARE(shown(d), QStringLiteral("ann@x.test |  | For [Field:Name] | /a/[Name].pdf | 1 of 0 "
                                      "| ----"));
    // The body is still cleaned, so the "&nbsp;" inside brackets becomes a space while the one
    // outside stays.
    QCOMPARE(pageBytes(), QByteArray("[Field:Name]&nbsp;[Field:First Name]\r\n"));
    QVERIFY(errorLog().isEmpty());
}

void TestPreviewForm::emptySource()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    // A list file that does not exist yields no records.
    p.MailTo = QStringLiteral("/no/such/list.txt");

    const PreviewDisplay d = form().Form_Load();
    QCOMPARE(*d.From, p.From);
    QCOMPARE(*d.Priority, QStringLiteral("2"));
    // Sender and priority are still shown while the other values are blank; First, Next and Last
    // are on and Prev is off.
    QCOMPARE(shown(d), QStringLiteral(" |  |  |  |  of 0 | +-++"));
    QCOMPARE(*d.Page, QString());
    // No page file is written and the Page value is empty; the failed opening is logged once.
    QVERIFY(!QFile::exists(PreviewPage::Path()));
    QCOMPARE(errorLog(), QByteArray("frmPreview_ShowFirstMail_Error:  there is no record 1\r\n"));

    // The buttons only log further failures.
    QCOMPARE(shown(form().cmdNext_Click()),
             QStringLiteral("<kept> | <kept> | <kept> | <kept> | <kept> of <kept> | ...."));
    form().cmdLast_Click();
    QCOMPARE(errorLog().count("frmPreview_ShowFirstMail_Error:  "), 3);
    QVERIFY(errorLog().contains("there is no record 0"));
}

void TestPreviewForm::shortRecordKeepsWhatWasShown()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    // The second data line has only one value for the two fields.
    p.MailTo = writeList("[Name],[Email]\r\nAnn,ann@x.test\r\nBob\r\nCy,cy@x.test\r\n");
    p.MailBody = QStringLiteral("[Field:Name]");
    form().Form_Load();

    // Next to the short record changes nothing on the window and leaves the first record's page in
    // place, logging the record number with the merge error.
    const PreviewDisplay d = form().cmdNext_Click();
    QCOMPARE(*d.From, p.From);
    QCOMPARE(shown(d),
             QStringLiteral("<kept> | <kept> | <kept> | <kept> | <kept> of <kept> | ...."));
    QCOMPARE(pageBytes(), QByteArray("Ann\r\n"));
    QCOMPARE(errorLog(), QByteArray("frmPreview_ShowFirstMail_Error:  record 2: the record has 1 "
                                    "values for 2 fields\r\n"));
    // The next press moves on from the record that could not be shown.
    QCOMPARE(shown(form().cmdNext_Click()).left(10), QStringLiteral("cy@x.test "));
}

void TestPreviewForm::databaseLocationIsShownMasked()
{
    // The column name holds a space and its only value is NULL.
    QVERIFY(m_source->exec({QStringLiteral("CREATE TABLE People (Email TEXT, \"Last Name\" TEXT)"),
                            QStringLiteral("INSERT INTO People VALUES ('a@x.test', NULL)")}));
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::Database;
    // The connection text names the data source, user, password and table; the database's column
    // names become the field names.
    p.MailTo = QStringLiteral("SN:%1(DB:SQL Server6.5;DN:;UN:me;PW:s3cret;TB:People)")
                   .arg(m_source->dataSource());
    p.MailBody = QStringLiteral("[[Field:Last&nbsp;Name]]");

    const PreviewDisplay d = form().Form_Load();
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
    QCOMPARE(*d.To, QStringLiteral("a@x.test"));
    // The window shows the connection text with the password replaced by asterisks, while the
    // property keeps it unchanged.
    QCOMPARE(*d.MailList,
             QString(p.MailTo).replace(QStringLiteral("s3cret"), QStringLiteral("***")));
    // Cleaning turns the "&nbsp;" into a space so the token matches the "Last Name" column; the
    // NULL value merges as empty, leaving only the outer brackets.
    QCOMPARE(pageBytes(), QByteArray("[]\r\n"));
    QVERIFY(p.MailTo.contains(QStringLiteral("s3cret")));
}

void TestPreviewForm::newValuesApplyAtTheNextButton()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = writeList("[Name]\r\nAnn\r\nBob\r\n");
    p.Subject = QStringLiteral("Old [Field:Name]");
    form().Form_Load();

    // The editor hands new values while the window is open: they apply to
    // the records of the opening.
    p.Subject = QStringLiteral("New [Field:Name]");
    p.MailTo = writeList("[Name]\r\nZed\r\n");
    p.ListType = PreviewListType::Database;
    const PreviewDisplay d = form().cmdNext_Click();
    QCOMPARE(*d.Subject, QStringLiteral("New Bob"));
    QCOMPARE(form().records()->Records.size(), 2);
}

void TestPreviewForm::reopeningReadsTheSourceAgain()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = writeList("[Name]\r\nAnn\r\nBob\r\n");
    form().Form_Load();
    form().cmdNext_Click();
    // Unload drops the records but keeps the properties, so the next opening reads the file again.
    form().Unload();
    QVERIFY(!form().records());
    QCOMPARE(form().properties().MailTo, p.MailTo);

    writeList("[Name]\r\nCy\r\n");
    const PreviewDisplay d = form().Form_Load();
    // The reopened list has one record, so it starts at record 1 with Next off.
    QCOMPARE(*d.Total, QStringLiteral("1"));
    QCOMPARE(form().current(), 1);
    QCOMPARE(d.NextEnabled, false);
}

void TestPreviewForm::trackingCampaignAtEveryOpening()
{
    // The campaign name comes from this fixed clock as month/day/two-digit year plus hours and
    // minutes.
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    // One reply per request; the spaces around the first reply are trimmed, so the id becomes
    // "42".
    m_stub->setReplies({"  100 42  ", "100 43"});
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = writeList("[Name],[Email]\r\nAnn Lee,ann@x.test\r\n");
    p.Subject = QStringLiteral("Hi [Field:Name]");
    p.IsMailTracking = true;
    p.MailBody = QStringLiteral("<a href=\"http://shop.test/?a=1&amp;b=2\">[Field:Name]</a>");

    // With tracking on, each opening sends a campaign request before the page is written.
    form().Form_Load();
    QCOMPARE(form().campaignID(), QStringLiteral("42"));
    // The name is empty in the link because To is a bare address parsed as a list entry, while the
    // link text is still merged with the record's name.
    const QByteArray click = m_stub->address().toUtf8()
                             + "mytracking/tracking.asp?cpid=42&name=&email=ann%40x.test"
                               "&do=Click&URL=http%3A%2F%2Fshop.test%2F%3Fa%3D1%26b%3D2";
    QCOMPARE(pageBytes(), QByteArray("<a href=\"" + click + "\">Ann Lee</a>\r\n"));

    form().Unload();
    form().Form_Load();
    // A second opening makes a new campaign and takes the id from the second reply.
    QCOMPARE(form().campaignID(), QStringLiteral("43"));
    QCOMPARE(m_stub->requests().size(), 2);
    const TrackingServiceStub::Request &request = m_stub->requests().first();
    QCOMPARE(request.requestLine, QByteArray("POST /mytracking/server.asp HTTP/1.1"));
    // The POST body carries the unmerged subject, the list path URL-encoded, the account, and
    // fixed empty Filename, zero Cost and zero DefRev.
    QCOMPARE(
        request.body,
        QByteArray(
            "action=CreateCampaign&name=Campaign+03%2F05%2F24+09%3A07&Subject=Hi+%5BField%3AName%5D"
            "&MailingList="
            + modUtility::URLEncode(p.MailTo).toUtf8()
            + "&AccountID=acct+7&Filename=&Cost=0&DefRev=0"));
    QVERIFY2(errorLog().isEmpty(), errorLog().constData());
}

void TestPreviewForm::trackingWithoutCampaignId()
{
    // A reply that yields no id leaves the campaign id empty after one request.
    m_stub->setReplies({"200 unknown account"});
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = QStringLiteral("ann@x.test");
    p.IsMailTracking = true;
    p.MailBody = QStringLiteral("<a href=\"http://shop.test/?a=1&amp;b=2\">x</a>");

    form().Form_Load();
    QCOMPARE(form().campaignID(), QString());
    QCOMPARE(m_stub->requests().size(), 1);
    // Without an id no link is rewritten, but "&amp;" is still decoded, as in the no-campaign
    // rewriting row.
    QCOMPARE(pageBytes(), QByteArray("<a href=\"http://shop.test/?a=1&b=2\">x</a>\r\n"));
}

void TestPreviewForm::noRequestWithoutTracking()
{
    PreviewProperties &p = form().properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = QStringLiteral("ann@x.test");
    p.MailBody = QStringLiteral("<a href=\"http://shop.test/?a=1&amp;b=2\">x</a>");
    form().Form_Load();
    // With tracking off the stub gets no connection, and the page keeps "&amp;" as written.
    QCOMPARE(m_stub->connections(), 0);
    QCOMPARE(pageBytes(), QByteArray("<a href=\"http://shop.test/?a=1&amp;b=2\">x</a>\r\n"));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestPreviewForm)
#include "tst_previewform.moc"
