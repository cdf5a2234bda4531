/*
 * Tests the helper script and the functions of clsScript that turn rule conditions into script. It
 * checks the script text's shape and line breaks, and how ReplaceConditionField fills the
 * <SUBJECT>, <FROM>, <TO> and <BODY> placeholders with encoded literals and cuts them at a cap.
 * Most conditions are evaluated two ways: once with the values written into the script (the logged
 * form) and once with the values passed as bindings. The tests require both ways to give the same
 * result. A FakeClock fixes the time so that TimeBetween gives a known answer, and the last group
 * checks that bound message text stays data even when it looks like script.
 */
#include "FakeClock.h"
#include "clsScript.h"
#include "modStringParse.h"

#include <QtTest>

namespace {

// The four message fields a condition can name, each filled into its own placeholder.
struct Message
{
    QString subject;
    QString from;
    QString to;
    QString body;
};

// Builds a new evaluator with the helper script loaded, so each evaluation below starts from a new
// object. A script that refuses to load ends the whole test run through qFatal rather than failing
// one test.
ScriptEvaluator helperEvaluator()
{
    ScriptEvaluator evaluator;
    QString error;
    if (!evaluator.AddCode(clsScript::ScriptCode(), &error))
        qFatal("helper script refused: %s", qPrintable(error));
    return evaluator;
}

// The engine passes the subject with a blank at each end.
QString loggedForm(const QString &condition, const Message &m)
{
    // Placeholders are filled before QuoteSpaced runs, so QuoteSpaced also works on the filled
    // literals. In logsTheQuoteSpacedForm the padded subject " Free stuff " ends up as "  Free
    // stuff  ".
    return clsScript::QuoteSpaced(
        clsScript::ReplaceConditionField(condition, u' ' + m.subject + u' ', m.from, m.to, m.body));
}

ConditionResult evaluateLogged(const QString &condition, const Message &m)
{
    return helperEvaluator().EvalCondition(loggedForm(condition, m));
}

// Keeps the placeholders in the script text and hands the values over as bindings. The subject
// gets the same blank at each end as in loggedForm, so both paths compare equal values.
ConditionResult evaluateBound(const QString &condition, const Message &m)
{
    return helperEvaluator().EvalCondition(
        clsScript::QuoteSpaced(condition),
        clsScript::ConditionFieldBindings(u' ' + m.subject + u' ', m.from, m.to, m.body));
}

QString contains(const QString &placeholder, const QString &words, bool negated = false)
{
    // Builds a condition of the shape ((Contains(<SUBJECT>,"free"))), or ((NOT Contains(...)))
    // when negated, with the words passed through QuoteScriptString.
    return QStringLiteral("((%1Contains(%2,%3)))")
        .arg(negated ? QStringLiteral("NOT ") : QString(), placeholder,
             modStringParse::QuoteScriptString(words));
}

} // namespace

// Needed so that Message can be a column type in the data-driven tests.
Q_DECLARE_METATYPE(Message)

class TestScriptHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helperScriptHasItsShape();
    void replacesFields_data();
    void replacesFields();
    void cutsFilledValues_data();
    void cutsFilledValues();
    void logsTheQuoteSpacedForm();
    void evaluatesConditions_data();
    void evaluatesConditions();
    void boundValuesGiveTheLoggedResult();
    void receivedTextIsNeverScript_data();
    void receivedTextIsNeverScript();
};

void TestScriptHelper::helperScriptHasItsShape()
{
    const QString code = clsScript::ScriptCode();
    QVERIFY(code.startsWith("Function Contains(sStr1, sStr2)\r\n Const sSEPARE =\"|#|\"\r\n"
                            " Dim Field, icount\r\n"));
    QVERIFY(code.contains("\r\nEnd Function\r\n\r\nFunction TimeBetween(sday, iHourFrom, "
                          "iMinFrom, iHourTo, iMinTo)\r\n Dim dStartTime, dEndTime, dNow, "
                          "bReturn, sWeekday, bTemp\r\n"));
    QVERIFY(code.endsWith("\r\n End Function\r\n"));
    // Every line break must be CR LF: the pattern finds any LF without a CR before it, or any CR
    // without an LF after it.
    QVERIFY(!code.contains(QRegularExpression("[^\r]\n|\r[^\n]")));

    ScriptEvaluator evaluator;
    QString error;
    QVERIFY2(evaluator.AddCode(code, &error), qPrintable(error));
    // Contains takes the text and a list of words joined by |#|, the separator the script
    // declares. Here "offer" matches "OFFER", so the match ignores case.
    QCOMPARE(evaluator.Eval(R"(Contains("Special OFFER today","free|#|offer"))").value,
             ScriptValue::fromBool(true));
}

// A quote inside a value becomes " & Chr(34) & ", and CR and LF become Chr(13) and Chr(10) joined
// the same way. As a result the literal holds no raw quote or line break.
void TestScriptHelper::replacesFields_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<Message>("message");
    QTest::addColumn<QString>("replaced");

    QTest::newRow("subject") << R"(((Contains(<SUBJECT>,"free"))))"
                             << Message{"Hello free world", "", "", ""}
                             << R"(((Contains("Hello free world","free"))))";
    // Placeholders are found whatever their case.
    QTest::newRow("placeholder in other case")
        << R"(((Contains(<subject>,"x"))))" << Message{"s", "", "", ""}
        << R"(((Contains("s","x"))))";
    // Each placeholder becomes its own quoted literal, in the order it appears in the condition.
    QTest::newRow("every field") << "(<FROM><TO><SUBJECT><BODY>)" << Message{"s", "f", "t", "b"}
                                 << R"(("f""t""s""b"))";
    QTest::newRow("quotes and line breaks encoded")
        << "(<BODY>)" << Message{"", "", "", "say \"hi\"\r\n"}
        << R"(("say " & Chr(34) & "hi" & Chr(34) & "" & Chr(13) & "" & Chr(10) & ""))";
    // The logged form keeps the old order of replacement: a From text that
    // holds a later placeholder receives that field's literal.
    QTest::newRow("later placeholder inside a value")
        << R"(((Contains(<FROM>,"x"))))" << Message{"", "<BODY>", "", "b"}
        << R"(((Contains(""b"","x"))))";
}

void TestScriptHelper::replacesFields()
{
    QFETCH(QString, condition);
    QFETCH(Message, message);
    QTEST(clsScript::ReplaceConditionField(condition, message.subject, message.from, message.to,
                                           message.body),
          "replaced");
}

// The cap counts characters of the value, not of its encoded literal. A longer value keeps cap
// characters and then gets an ellipsis and the number of characters left out. For example,
// "abcdef" with a cap of 5 keeps "abcde" and reports 1 more.
void TestScriptHelper::cutsFilledValues_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<Message>("message");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QString>("replaced");

    QTest::newRow("value of the cap's length")
        << "(<SUBJECT>)" << Message{"abcde", "", "", ""} << 5 << R"(("abcde"))";
    QTest::newRow("longer value") << "(<SUBJECT>)" << Message{"abcdef", "", "", ""} << 5
                                  << QStringLiteral("(\"abcde\u2026[1 more characters]\")");
    // With a cap of 3, "a\"b\"c" keeps a, the quote and b, with the quote written as Chr(34). The
    // second quote and c are the 2 characters left out.
    QTest::newRow("a quote counts as one character")
        << "(<BODY>)" << Message{"", "", "", "a\"b\"c"} << 3
        << QStringLiteral("(\"a\" & Chr(34) & \"b\u2026[2 more characters]\")");
    // With a cap of 2, "a\r\nb" keeps a and the CR; the LF and b are the 2 characters reported.
    QTest::newRow("cut after a line break")
        << "(<BODY>)" << Message{"", "", "", "a\r\nb"} << 2
        << QStringLiteral("(\"a\" & Chr(13) & \"\u2026[2 more characters]\")");
    QTest::newRow("each placeholder cut on its own")
        << "(<BODY><FROM>)" << Message{"", "xyz", "", "abc"} << 2
        << QStringLiteral("(\"ab\u2026[1 more characters]\"\"xy\u2026[1 more characters]\")");
    // The emoji takes two UTF-16 units, and a cap of 2 would split them. The cut therefore keeps
    // only "a" and counts both halves plus b as 3 more.
    QTest::newRow("a character of two halves left out whole")
        << "(<BODY>)" << Message{"", "", "", QStringLiteral("a\U0001F600b")} << 2
        << QStringLiteral("(\"a\u2026[3 more characters]\")");
    // A literal filled in inside a value counts with its two quotes.
    QTest::newRow("later placeholder inside a cut value")
        << "(<FROM>)" << Message{"", "ab<BODY>cd", "", "xyz"} << 5
        << QStringLiteral("(\"ab\"xy\u2026[4 more characters]\")");
    // Each <BODY> inside the from is filled with the empty body's literal, which is two quotes.
    // The thousand of them give 2000 characters, so a cap of 10 keeps ten quote characters and
    // reports 1990 more.
    QTest::newRow("empty literals inside a value")
        << "(<FROM>)" << Message{"", QStringLiteral("<BODY>").repeated(1000), "", ""} << 10
        << QStringLiteral("(\"") + QString(10, u'"')
               + QStringLiteral("\u2026[1990 more characters]\")");
    // Filled in whole, these values would make a text of 10^12 characters.
    QTest::newRow("placeholders nested three deep")
        << "(<FROM>)"
        << Message{QStringLiteral("<TO>").repeated(1000),
                   QStringLiteral("<SUBJECT>").repeated(1000),
                   QStringLiteral("<BODY>").repeated(1000), QString(1000, u'x')}
        << 1000
        << QStringLiteral("(\"\"\"\"") + QString(997, u'x')
               + QStringLiteral("\u2026[1002002001000 more characters]\")");
}

void TestScriptHelper::cutsFilledValues()
{
    QFETCH(QString, condition);
    QFETCH(Message, message);
    QFETCH(int, cap);
    // In the three-deep row, the body's literal is 1002 characters. Each <BODY> then makes the to
    // literal 2 + 1000 × 1002 = 1,002,002 characters, and each <TO> makes the subject literal 2 +
    // 1000 × 1,002,002 = 1,002,002,002. The from holds 1000 of those, and keeping 1000 characters
    // leaves 1,002,002,001,000.
    QTEST(clsScript::ReplaceConditionField(condition, message.subject, message.from, message.to,
                                           message.body, cap),
          "replaced");
}

void TestScriptHelper::logsTheQuoteSpacedForm()
{
    // QuoteSpaced puts a blank inside each end of every string literal and a blank around it. So
    // the rule word "free" becomes " free ".
    QCOMPARE(loggedForm(R"(((Contains(<SUBJECT>,"free"))))", {"Free stuff", "", "", ""}),
             QString(R"(((Contains( "  Free stuff  " , " free " ))))"));
}

// In the subject and the from, a word matches only where it stands between blanks: "free" misses
// "Freedom" and "boss" misses "Bossman". The words next to a |#| separator do match inside a word.
// An empty list holds for the subject but not for the from.
void TestScriptHelper::evaluatesConditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<Message>("message");
    QTest::addColumn<bool>("holds");

    QTest::newRow("word at a blank")
        << contains("<SUBJECT>", "free") << Message{"Free offer inside", "", "", ""} << true;
    QTest::newRow("word inside a word")
        << contains("<SUBJECT>", "free") << Message{"Freedom", "", "", ""} << false;
    QTest::newRow("inner ends of a list match anywhere")
        << contains("<SUBJECT>", "free|#|offer") << Message{"Freebies offered", "", "", ""} << true;
    QTest::newRow("from word, not a prefix")
        << contains("<FROM>", "boss") << Message{"", "Bossman", "", ""} << false;
    QTest::newRow("from word") << contains("<FROM>", "boss") << Message{"", "Boss Man", "", ""}
                               << true;
    QTest::newRow("empty list in the subject")
        << contains("<SUBJECT>", "") << Message{"x", "", "", ""} << true;
    QTest::newRow("empty list in the from")
        << contains("<FROM>", "") << Message{"", "a b", "", ""} << false;
    QTest::newRow("word on a later line")
        << contains("<BODY>", "two") << Message{"", "", "", "line one\r\ntwo\r\n"} << true;
    QTest::newRow("word beside a quote")
        << contains("<BODY>", "hi") << Message{"", "", "", "say \"hi\""} << true;
    QTest::newRow("negated") << contains("<TO>", "x@y", true) << Message{"", "", "a@b;c@d", ""}
                             << true;
    // These rows rely on the Monday 10:00 clock set in evaluatesConditions. The Or row holds
    // through its subject, whatever its "1-" window gives.
    QTest::newRow("monday window") << R"(((TimeBetween("2-",9,0,17,0))))" << Message{} << true;
    QTest::newRow("unset window or subject")
        << R"((((TimeBetween("1-",9,0,17,0)))Or (Contains(<SUBJECT>,"x"))))"
        << Message{"x", "", "", ""} << true;
    QTest::newRow("window and false subject")
        << R"((((TimeBetween("2-",9,0,17,0)))And (Contains(<SUBJECT>,"y"))))"
        << Message{"x", "", "", ""} << false;
}

void TestScriptHelper::evaluatesConditions()
{
    QFETCH(QString, condition);
    QFETCH(Message, message);
    QFETCH(bool, holds);
    // The clock is set before both evaluations, so TimeBetween reads the same fixed time on each
    // path.
    const FakeClock clock(QDateTime(QDate(2024, 1, 1), QTime(10, 0))); // a Monday
    for (const ConditionResult &result :
         {evaluateBound(condition, message), evaluateLogged(condition, message)}) {
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.holds, holds);
    }
}

// Crosses every value with every rule, with the value placed in all four fields. The values hold
// blanks, quotes, each kind of line break, brackets, the list separator, text shaped like the
// Chr(34) encoding, and non-ASCII letters.
void TestScriptHelper::boundValuesGiveTheLoggedResult()
{
    const QStringList values{"",
                             "plain words",
                             "  blanks  ",
                             "\"quoted\"",
                             "\"",
                             "line\r\nbreaks\rand\nfeeds",
                             "brackets ) ( )",
                             "sep|#|arator",
                             "\" & Chr(34) & \"",
                             "Grüße"};
    const QStringList rules{contains("<SUBJECT>", "quoted"), contains("<FROM>", "words"),
                            contains("<TO>", ")"),           contains("<BODY>", "breaks"),
                            contains("<BODY>", "", true),    contains("<FROM>", "\" & Chr(34)"),
                            contains("<SUBJECT>", "ÜSS"),    contains("<TO>", "and|#|line")};
    for (const QString &value : values) {
        const Message message{value, value, value, value};
        for (const QString &rule : rules) {
            const ConditionResult bound = evaluateBound(rule, message);
            const ConditionResult logged = evaluateLogged(rule, message);
            // The rule and the value are named in the failure message, so a failing pair can be
            // found among the eighty.
            QVERIFY2(bound.ok() && logged.ok(), qPrintable(rule + " on " + value));
            QVERIFY2(bound.holds == logged.holds, qPrintable(rule + " on " + value));
        }
    }
}

// breakOut has a from that names the body placeholder and a body that would close a string literal
// and add an Or if pasted into the script. Bound, both are searched as plain text. The from's own
// text "<BODY>" matches the rule word "<body>", and the body contains the word "or".
void TestScriptHelper::receivedTextIsNeverScript_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<Message>("message");
    QTest::addColumn<bool>("holds");

    const Message breakOut{"hello", "<BODY>", "me@here", "\") Or (\""};
    QTest::newRow("from naming the body, word absent")
        << contains("<FROM>", "zzz") << breakOut << false;
    QTest::newRow("from naming the body, its own text")
        << contains("<FROM>", "<body>") << breakOut << true;
    QTest::newRow("from naming the body, negated")
        << contains("<FROM>", ") Or (", true) << breakOut << true;
    QTest::newRow("body that closes a literal") << contains("<BODY>", "or") << breakOut << true;
    QTest::newRow("body that closes a literal, negated")
        << contains("<BODY>", "zzz", true) << breakOut << true;

    // Placeholders inside the rule's own words are not filled in either. "<body>" does not match a
    // subject that equals the body; it matches only a subject holding the text "<BODY>".
    QTest::newRow("rule word naming the body")
        << contains("<SUBJECT>", "<body>") << Message{"hello", "", "", "hello"} << false;
    QTest::newRow("rule word naming the body, present")
        << contains("<SUBJECT>", "<body>") << Message{"see <BODY> tag", "", "", "x"} << true;
}

void TestScriptHelper::receivedTextIsNeverScript()
{
    QFETCH(QString, condition);
    QFETCH(Message, message);
    // Only the bound path runs here, because the logged form fills a from of "<BODY>" with the
    // body's literal, as replacesFields shows.
    const ConditionResult result = evaluateBound(condition, message);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QTEST(result.holds, "holds");
}

QTEST_GUILESS_MAIN(TestScriptHelper)
#include "tst_scripthelper.moc"
