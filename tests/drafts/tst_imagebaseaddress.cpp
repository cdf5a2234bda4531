/*
 * Checks the helper that decides whether an HTML body has a picture with a relative source, asks
 * the user for a base address through scripted dialogs, and puts the resulting BASE tag into the
 * body. ScriptedDialogs queues the answers before each call and records every question and error
 * message. Each test then compares both the returned text and what the user was shown.
 */
#include "ImageBaseAddress.h"
#include "ScriptedDialogs.h"

#include <QtTest>

#include <optional>

using Answers = QList<std::optional<QString>>;

// Which pictures need a base address, the question for it, and where the
// kept line goes in the body.
class TestImageBaseAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relativePictures_data();
    void relativePictures();
    void answers_data();
    void answers();
    void oneQuestionForTwoRelativePictures();
    void baseHrefReplacesTheEarlierOne();
};

void TestImageBaseAddress::relativePictures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("relative");
    QTest::newRow("no picture") << "<html><body>text</body></html>" << false;
    QTest::newRow("bare file name") << "<p><img src=\"a.png\"></p>" << true;
    // Tag and attribute names are expected to match in any case.
    QTest::newRow("upper-case tag") << "<IMG SRC=\"pics/a.png\">" << true;
    // The scheme is expected to be recognised in upper case as well.
    QTest::newRow("web address") << "<img src=\"HTTP://x.test/a.png\">" << false;
    QTest::newRow("drive path") << "<img src=\"C:\\pics\\a.png\">" << false;
    QTest::newRow("network path") << "<img src=\"\\\\srv\\pics\\a.png\">" << false;
    // The row expects false although the src value is relative, so "http" in the alt text alone is
    // expected to make the tag count as not relative.
    QTest::newRow("http in the alternative text")
        << "<img alt=\"see http\" src=\"a.png\">" << false;
    QTest::newRow("absolute path") << "<img src=\"/home/ann/a.png\">" << false;
    QTest::newRow("file address") << "<img src=\"file:///home/ann/a.png\">" << false;
    QTest::newRow("content id") << "<img src=\"CID:part1@x\">" << false;
    QTest::newRow("inline data") << "<img src=\"data:image/png;base64,AAAA\">" << false;
    // Each tag is judged on its own: a full address in the first tag does not hide the relative
    // second one.
    QTest::newRow("relative after a full one")
        << "<img src=\"http://x.test/a.png\"><img src=\"b.png\">" << true;
    // A tag with no closing ">" is expected not to count.
    QTest::newRow("unclosed tag") << "<p>text <img src=\"a.png\"" << false;
}

void TestImageBaseAddress::relativePictures()
{
    QFETCH(QString, html);
    QFETCH(bool, relative);
    QCOMPARE(ImageBaseAddress::HasRelativePicture(html), relative);
}

void TestImageBaseAddress::answers_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QString>("baseHref");
    QTest::addColumn<int>("refusals");
    QTest::newRow("dot at position 9")
        << Answers{QStringLiteral("http://a.test")} << "<BASE HREF=\"http://a.test\">" << 0;
    QTest::newRow("short name refused, then accepted")
        << Answers{QStringLiteral("www.x.test"), QStringLiteral("http://pics.x.test")}
        << "<BASE HREF=\"http://pics.x.test\">" << 1;
    // A refusal is followed by a new question; cancelling that one yields an empty result after
    // exactly one error message.
    QTest::newRow("no dot refused, then cancelled")
        << Answers{QStringLiteral("http://localhost"), std::nullopt} << "" << 1;
    // Only the scheme and host are kept: the path is dropped, and the next row shows that any
    // scheme is rewritten to http.
    QTest::newRow("path dropped") << Answers{QStringLiteral("http://pics.x.test/img/a.png")}
                                  << "<BASE HREF=\"http://pics.x.test\">" << 0;
    QTest::newRow("other scheme becomes http") << Answers{QStringLiteral("https://pics.x.test/img")}
                                               << "<BASE HREF=\"http://pics.x.test\">" << 0;
    QTest::newRow("cancelled") << Answers{std::nullopt} << "" << 0;
    // An empty answer, unlike a cancel (nullopt), is not refused, and it still yields an empty
    // result.
    QTest::newRow("cleared") << Answers{QString()} << "" << 0;
}

void TestImageBaseAddress::answers()
{
    QFETCH(Answers, answers);
    QFETCH(QString, baseHref);
    QFETCH(int, refusals);
    ScriptedDialogs dialogs;
    for (const std::optional<QString> &answer : answers)
        dialogs.setNextInput(answer);

    QCOMPARE(ImageBaseAddress::AskBaseHref(nullptr), baseHref);

    // Every scripted answer must be consumed: one question per answer, so each refusal leads to
    // exactly one new question.
    QCOMPARE(dialogs.inputs().size(), answers.size());
    // Every row scripts at least one answer, so there is always a first question; only that one is
    // checked for title, default text and prompt.
    const UserDialogs::InputRequest &asked = dialogs.inputs().constFirst();
    QCOMPARE(asked.title, "Enter Base URL");
    QCOMPARE(asked.defaultText, "http://");
    QVERIFY(asked.prompt.contains("(For example: "));
    // Each refusal shows one critical message with the same text.
    QCOMPARE(dialogs.messages().size(), refusals);
    for (const UserDialogs::MessageRequest &message : dialogs.messages()) {
        QCOMPARE(message.text, "Invalid URL, please try again.");
        QCOMPARE(message.icon, QMessageBox::Critical);
    }
}

void TestImageBaseAddress::oneQuestionForTwoRelativePictures()
{
    ScriptedDialogs dialogs;
    dialogs.setNextInput(QStringLiteral("http://pics.x.test"));
    dialogs.setNextInput(QStringLiteral("http://never.x.test"));
    const QString html = "<html><img src=\"a.png\"><img src=\"b.png\"></html>";
    // Two relative pictures lead to a single question, and the second scripted answer stays
    // unused.
    QCOMPARE(ImageBaseAddress::BaseHrefFor(nullptr, html), "<BASE HREF=\"http://pics.x.test\">");
    QCOMPARE(dialogs.inputs().size(), 1);

    // With only a full address there is nothing to ask: the result is empty and the question count
    // stays at one.
    QCOMPARE(ImageBaseAddress::BaseHrefFor(nullptr, "<img src=\"http://x.test/a.png\">"),
             QString());
    QCOMPARE(dialogs.inputs().size(), 1);
}

void TestImageBaseAddress::baseHrefReplacesTheEarlierOne()
{
    const QString base = "<BASE HREF=\"http://pics.x.test\">";
    const QString once =
        ImageBaseAddress::WithBaseHref("<HTML><body><img src=\"a.png\"></body></html>", base);
    // The opening tag comes back in lower case, followed by CRLF and then the base tag, ahead of
    // the rest of the body.
    QCOMPARE(once, "<html>\r\n" + base + "<body><img src=\"a.png\"></body></html>");
    const QString other = "<BASE HREF=\"http://other.x.test\">";
    // A second base replaces the first rather than adding another tag.
    QCOMPARE(ImageBaseAddress::WithBaseHref(once, other),
             "<html>\r\n" + other + "<body><img src=\"a.png\"></body></html>");
    // An empty base leaves the body exactly as it was.
    QCOMPARE(ImageBaseAddress::WithBaseHref(once, QString()), once);
}

QTEST_MAIN(TestImageBaseAddress)
#include "tst_imagebaseaddress.moc"
