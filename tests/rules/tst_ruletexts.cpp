// The words of message rules without a window: the description lines and
// text of the rule editors and the test report, and the value rules of the
// dialogs, pickers and the auto-reply wizard.
#include "ActionTargets.h"
#include "AutoReplyRule.h"
#include "RuleDescription.h"
#include "RuleValues.h"
#include "clsScript.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a shared clsCondition holding only the join word, field code and value; every other
// member keeps whatever clsConditionPtr::create() leaves in it, which the time tests below depend
// on.
clsConditionPtr condition(const QString &andOr, qint32 field, const QString &value)
{
    auto made = clsConditionPtr::create();
    made->AndOR = andOr;
    made->Field = field;
    made->value = value;
    return made;
}

// Builds an action from a numeric code; File1 and File2 default to empty strings, so action(5) is
// a delete with no targets.
clsActionPtr action(qint32 code, const QString &file1 = {}, const QString &file2 = {})
{
    auto made = clsActionPtr::create();
    made->Action = code;
    made->File1 = file1;
    made->File2 = file2;
    return made;
}

} // namespace

class TestRuleTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesARuleAsTheReportPrintsIt();
    void describesMissingAndEmptyCollections();
    void buildsDescriptionLines_data();
    void buildsDescriptionLines();
    void namesKindsAndWeekdays();
    void fillsActionValuesOnce();
    void keepsWordsAndDays();
    void acceptsOnlyProgramFiles();
    void picksAndWritesTargets();
    void makesTheAutoReplyRule_data();
    void makesTheAutoReplyRule();
};

// The report puts a header line before each section and ends every line with \r\n. The first
// condition has an empty join word, so it starts with "Where"; the second starts with "Or". Unlike
// ConditionLine (see the "joined by Or" row), the report drops the four-space indent. The words
// "free|#|offer" print as "free; offer". The reply keeps its bracketed attachment exactly as
// stored, and the second action gets "And ".
void TestRuleTexts::describesARuleAsTheReportPrintsIt()
{
    const ConditionCollection conditions = {
        condition({}, clsCondition::SubjectContains, QStringLiteral("free|#|offer")),
        condition(QStringLiteral("Or"), clsCondition::FromNotContains, QStringLiteral("boss"))};
    const ActionCollection actions = {action(1, QStringLiteral("/msgs/thanks.htm[/docs/p.pdf]")),
                                      action(5)};
    QCOMPARE(RuleDescription::RulesDescription(&conditions, &actions),
             QStringLiteral("Condition : \r\n"
                            "Where the Subject contains 'free; offer'\r\n"
                            "Or Where the From line does not contain 'boss'\r\n"
                            "Action : \r\n"
                            "Reply with \" /msgs/thanks.htm[/docs/p.pdf] \"\r\n"
                            "And Delete it from server\r\n"));
}

// A null pointer and an empty collection both print "Not Condition". A null action pointer leaves
// the Action section with only its header. A time condition with an empty value and no days set
// prints empty quotes rather than a time range.
void TestRuleTexts::describesMissingAndEmptyCollections()
{
    const ConditionCollection time = {condition({}, clsCondition::TimeRange, {})};
    const ConditionCollection none;
    QCOMPARE(RuleDescription::RulesDescription(nullptr, nullptr),
             QStringLiteral("Condition : \r\nNot Condition\r\nAction : \r\n"));
    QCOMPARE(RuleDescription::RulesDescription(&none, nullptr),
             QStringLiteral("Condition : \r\nNot Condition\r\nAction : \r\n"));
    QCOMPARE(RuleDescription::RulesDescription(&time, nullptr),
             QStringLiteral("Condition : \r\nWhen time between ''\r\nAction : \r\n"));
}

// Each row gives a join word, a field code, a stored value and the single line ConditionLine must
// return for them.
void TestRuleTexts::buildsDescriptionLines_data()
{
    QTest::addColumn<QString>("andOr");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("first words") << QString() << 3 << QStringLiteral("free|#|offer")
                                 << QStringLiteral("Where the Subject contains 'free; offer'");
    QTest::newRow("joined by Or") << QStringLiteral("Or") << 5 << QStringLiteral("boss")
                                  << QStringLiteral(
                                         "    Or Where the From line does not contain 'boss'");
    // A semicolon inside a word is written as "&;", so the "; " between words stays unambiguous:
    // "a;b|#|c" gives "a&;b; c".
    QTest::newRow("semicolon in a word")
        << QString() << 1 << QStringLiteral("a;b|#|c")
        << QStringLiteral("Where the From line contains 'a&;b; c'");
    // Code 12 has no phrase, so only the leading space and the quoted value remain.
    QTest::newRow("code outside 1-9")
        << QString() << 12 << QStringLiteral("x") << QStringLiteral(" 'x'");
}

// The row's values are passed to the condition helper and the resulting object is dereferenced,
// because ConditionLine takes a condition rather than a pointer.
void TestRuleTexts::buildsDescriptionLines()
{
    QFETCH(QString, line);
    QFETCH(QString, andOr);
    QFETCH(int, field);
    QFETCH(QString, value);
    QCOMPARE(RuleDescription::ConditionLine(*condition(andOr, field, value)), line);
}

// CheckDate lists day numbers each followed by '-', with 1 as Sunday and 7 as Saturday, so
// "2-3-4-5-6-" names Mon to Fri. Hours and minutes print with two digits; the unset start minute
// shows as 00, giving "09:00 To 17:30".
void TestRuleTexts::namesKindsAndWeekdays()
{
    auto time = condition(QStringLiteral("And"), clsCondition::TimeRange, {});
    time->StartHour = 9;
    time->EndHour = 17;
    time->EndMinute = 30;
    time->CheckDate = QStringLiteral("2-3-4-5-6-");
    QCOMPARE(RuleDescription::ConditionLine(*time),
             QStringLiteral("    And When time between 09:00 To 17:30 (Mon,Tue,Wed,Thu,Fri)"));
    // Names follow the order of the string rather than the week: "7-1-" gives "Sun,Sat". An empty
    // string gives an empty result.
    QCOMPARE(RuleDescription::GetWeekdayNames(QStringLiteral("7-1-")), QStringLiteral("Sun,Sat"));
    QCOMPARE(RuleDescription::GetWeekdayNames(QString()), QString());
    QCOMPARE(RuleDescription::ConditionRowText(9),
             QStringLiteral("When time between <Start time> and <End time>"));
    QCOMPARE(RuleDescription::ConditionRowText(4),
             QStringLiteral("Where the message body contains <specific word>"));
    QCOMPARE(RuleDescription::ActionRowText(6),
             QStringLiteral("Send <message> to people in the <mailing list>"));
    // The second argument marks the first action. False adds the four-space "And " prefix; true,
    // as for the web form reply below, prints the phrase alone. Code 11 has no phrase and yields
    // an empty string.
    QCOMPARE(RuleDescription::ActionLine(*action(5), false),
             QStringLiteral("    And Delete it from server"));
    QCOMPARE(RuleDescription::ActionLine(*action(11), true), QString());
    QCOMPARE(RuleDescription::ActionLine(*action(9, QStringLiteral("/m.htm")), true),
             QStringLiteral("Send \" /m.htm \" to people in web form "));
}

void TestRuleTexts::fillsActionValuesOnce()
{
    // A value holding a placeholder is not filled again; a database list's
    // password is shown masked.
    const auto sent = action(6, QStringLiteral("<FILE2>.htm"),
                             QStringLiteral("SN:srv(DB:Access;DN:d;UN:u;PW:secret;TB:t)"));
    // The shown wording here is "Sent", while ActionRowText(6) says "Send". Only the PW part of
    // the list spec is masked; the server, database, user and table parts stay as stored.
    QCOMPARE(RuleDescription::ShownAction(*sent),
             QStringLiteral("Sent \" <FILE2>.htm \" to people in the \" "
                            "SN:srv(DB:Access;DN:d;UN:u;PW:***;TB:t) \""));
}

// WordsOf splits on "|#|" and keeps empty words between adjacent separators, so "free|#||#|offer"
// gives three entries. An empty string gives no words at all, not one empty word.
void TestRuleTexts::keepsWordsAndDays()
{
    QCOMPARE(RuleValues::WordsOf(QStringLiteral("free|#||#|offer")),
             QStringList({QStringLiteral("free"), QString(), QStringLiteral("offer")}));
    QCOMPARE(RuleValues::WordsOf(QString()), QStringList());
    QCOMPARE(RuleValues::ValueOf({QStringLiteral("free"), QStringLiteral("offer")}),
             QStringLiteral("free|#|offer"));
    // The seven flags are taken in order as days 1 to 7; ticks at positions 0 and 6 give "1-7-".
    QCOMPARE(RuleValues::CheckDateOf({true, false, false, false, false, false, true}),
             QStringLiteral("1-7-"));
    QVERIFY(RuleValues::HasDay(QStringLiteral("1-2-3-4-5-6-7-"), 7));
    QVERIFY(!RuleValues::HasDay(QStringLiteral("2-3-"), 1));
}

// Only an existing regular file with the owner's execute bit counts as a program. A plain file, a
// directory, a nonexistent path and an empty path are all refused.
void TestRuleTexts::acceptsOnlyProgramFiles()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("run.sh"));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    // Opening each path for writing creates it empty; the QFile closes when it goes out of scope
    // at the end of each pass.
    for (const QString &path : {program, text}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(text, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(RuleValues::IsProgramFile(program));
    QVERIFY(!RuleValues::IsProgramFile(text));
    QVERIFY(!RuleValues::IsProgramFile(dir.path()));
    QVERIFY(!RuleValues::IsProgramFile(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!RuleValues::IsProgramFile(QString()));
}

// With "/B.csv" and "/b.csv" both matching "/b.CSV" when case is ignored, the expected index is 2,
// the later one. A path with no match falls back to 0, and an empty list gives -1.
void TestRuleTexts::picksAndWritesTargets()
{
    const QList<ActionTargets::Entry> entries = {{QStringLiteral("/a.csv"), {}},
                                                 {QStringLiteral("/B.csv"), {}},
                                                 {QStringLiteral("/b.csv"), {}}};
    QCOMPARE(ActionTargets::FirstSelection(entries, QStringLiteral("/b.CSV")), 2);
    QCOMPARE(ActionTargets::FirstSelection(entries, QStringLiteral("/none")), 0);
    QCOMPARE(ActionTargets::FirstSelection({}, QStringLiteral("/a.csv")), -1);
    // The attachment is appended in brackets only when the tick is set and the attachment is
    // non-empty.
    QCOMPARE(
        ActionTargets::MessageFileSpec(QStringLiteral("/m.htm"), true, QStringLiteral("/p.pdf")),
        QStringLiteral("/m.htm[/p.pdf]"));
    QCOMPARE(ActionTargets::MessageFileSpec(QStringLiteral("/m.htm"), true, QString()),
             QStringLiteral("/m.htm"));
    QCOMPARE(ActionTargets::MessageFileSpec(QStringLiteral("/m.htm"), false, QStringLiteral("/p")),
             QStringLiteral("/m.htm"));
    // AttachmentOf trims blanks inside the brackets. An unclosed bracket yields no attachment.
    QCOMPARE(ActionTargets::AttachmentOf(QStringLiteral("/m.htm[ /p.pdf ]")),
             QStringLiteral("/p.pdf"));
    QCOMPARE(ActionTargets::AttachmentOf(QStringLiteral("/m.htm[/p.pdf")), QString());
    QCOMPARE(ActionTargets::KindOf(4).caption,
             QStringLiteral("Forward It to People in the Selected Mailing List"));
    QVERIFY(ActionTargets::KindOf(9).attachment);
    QCOMPARE(ActionTargets::KindOf(12).source, ActionTargets::Source::MailingLists);
    QCOMPARE(ActionTargets::KindOf(5).source, ActionTargets::Source::None);
}

// HasWord gives the "accepted" column and WordValue gives the "value" column. Empty lines and the
// trailing \r\n are dropped, so "free\n\noffer\r\n" gives "free|#|offer". A line of blanks is kept
// untrimmed as a word. Blanks alone still produce a value, "  |#| ", but are not accepted.
void TestRuleTexts::makesTheAutoReplyRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty lines between")
        << QStringLiteral("free\n\noffer\r\n") << true << QStringLiteral("free|#|offer");
    QTest::newRow("a line of blanks is a word")
        << QStringLiteral("free\n  ") << true << QStringLiteral("free|#|  ");
    QTest::newRow("line breaks only") << QStringLiteral("\n\r\n\n") << false << QString();
    QTest::newRow("blanks only") << QStringLiteral("  \n ") << false << QStringLiteral("  |#| ");
}

// Conditions always makes one Subject-contains condition (field 3) with WordValue's text, even for
// typed text HasWord refuses. The reply action's script carries the attachment in brackets and an
// empty second argument.
void TestRuleTexts::makesTheAutoReplyRule()
{
    QFETCH(bool, accepted);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QCOMPARE(AutoReplyRule::HasWord(typed), accepted);
    QCOMPARE(AutoReplyRule::WordValue(typed), value);
    const ConditionCollection conditions = AutoReplyRule::Conditions(typed);
    QCOMPARE(conditions.size(), 1);
    QCOMPARE(conditions.first()->Field, 3);
    QCOMPARE(conditions.first()->value, value);
    const ActionCollection actions =
        AutoReplyRule::Actions(QStringLiteral("/m.htm"), true, QStringLiteral("/p.pdf"));
    QCOMPARE(clsScript::ConvertActionColToScript(actions),
             QStringLiteral("Reply(/m.htm[/p.pdf]|#|)"));
}

QTEST_MAIN(TestRuleTexts)
#include "tst_ruletexts.moc"
