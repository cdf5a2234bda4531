/*
 * Runs the message rule engine through a fixture over a parsed message and a separately passed
 * body, and compares the session log with golden text assembled from the line constants below,
 * along with the delete mark, the outbox and the error log. Each rule logs a Condition Testing
 * line with the message values filled in and closes with completed(); a test run
 * (session.TestRule) adds a numbered Apply line before each rule and a line for each action taken.
 * Further cases cover an evaluator error, message text that looks like script, long values,
 * whole-word matching, an unreadable action text and the test report header.
 */
#include "RuleDescription.h"
#include "RuleEngineFixture.h"
#include "clsScript.h"

#include <QtTest>

namespace {

// The sender's display name and subject are what MessageLines and the Testing lines show; the two
// To addresses appear in the error trace joined by a semicolon.
const QByteArray BossMail = "From: Boss Man <boss@example.test>\r\n"
                            "To: sales@example.test, info@example.test\r\n"
                            "Subject: Free offer inside\r\n"
                            "Date: Sun, 13 Dec 2026 09:00:00 +0000\r\n"
                            "Content-Type: text/plain; charset=utf-8\r\n"
                            "\r\n"
                            "Hello there\r\n";
// Passed to apply as the body, apart from the mail's own body; the error trace ends with this
// string, so the body used is the one passed in.
const QString Body = QStringLiteral("Hello there\r\nSecond line");
// Forty dashes and a line break close each completed rule.
const QString Rule40 = QString(40, u'-') + CrLf;

const QString InvoiceRule = QStringLiteral("((Contains(<SUBJECT>,\"invoice\")))");
const QString BossRule = QStringLiteral("((Contains(<FROM>,\"boss\")))");
const QString FreeRule = QStringLiteral("((Contains(<SUBJECT>,\"free\")))");

// The four rules of the golden logs: empty, not matching, and two matching.
void addGoldenRules(RuleEngineFixture &f)
{
    // A rule with no condition logs True with empty text and has no action to take.
    f.addRule(QStringLiteral("A empty"), QString(), QString());
    f.addRule(QStringLiteral("B invoice"), InvoiceRule, QStringLiteral("Delete(|#|)"));
    f.addRule(QStringLiteral("C boss"), BossRule, QStringLiteral("Delete(|#|)"));
    f.addRule(QStringLiteral("D free"), FreeRule, QStringLiteral("Forward(/lists/staff.txt|#|1)"));
}

// The two header lines every run logs before the rules, then an empty line.
const QString MessageLines = QStringLiteral("Message From: Boss Man") + CrLf
                             + QStringLiteral("Message Subject: Free offer inside") + CrLf + CrLf;

// The Condition Testing lines of the golden rules, as they are logged in
// every run, test or not.
const QString TestingEmpty = QStringLiteral("Condition Testing: True - ") + CrLf;
// The subject stands between two blanks on each side: it is filled in with one blank around it, as
// receivedTextIsNeverScript passes ' s ', and the shown text adds one more inside each quote; the
// sender name only gets that one.
const QString TestingInvoice =
    QStringLiteral("Condition Testing: False - ((Contains( \"  Free offer inside  \" , \" invoice "
                   "\" )))")
    + CrLf;
const QString TestingBoss =
    QStringLiteral("Condition Testing: True - ((Contains( \" Boss Man \" , \" boss \" )))") + CrLf;
const QString TestingFree =
    QStringLiteral("Condition Testing: True - ((Contains( \"  Free offer inside  \" , \" free "
                   "\" )))")
    + CrLf;

// The per-rule closing lines: the rule's name, then forty dashes.
QString completed(const QString &name)
{
    return QStringLiteral("Completed message rule: ") + name + CrLf + Rule40;
}

} // namespace

class tst_RuleEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accountWithoutRules();
    void normalRunGoldenLog();
    void testRunGoldenLog();
    void evaluatorErrorEndsTheRules();
    void receivedTextIsNeverScript();
    void conditionLogShowsTheValues_data();
    void conditionLogShowsTheValues();
    void wordListsMatchWholeWords_data();
    void wordListsMatchWholeWords();
    void unreadableActionTextSkipsTheRule();
    void reportHeaderListsEveryRule();
    void reportHeaderWithoutRules();
};

void tst_RuleEngine::accountWithoutRules()
{
    RuleEngineFixture f;
    const auto mail = RuleEngineFixture::message(BossMail);
    // With no rules apply returns false and the log holds only the message lines and forty equals
    // signs; the error log keeps just the start and end trace lines.
    QVERIFY(!f.apply(*mail, Body));
    QCOMPARE(f.session.m_sSessionLog, MessageLines + QString(40, u'='));
    QCOMPARE(f.errorLog(),
             QStringList({QStringLiteral("ApplyRules: From=Boss Man, Subject=Free offer inside"),
                          QStringLiteral("ApplyRulesEnd: bApplyRule=False")}));
}

void tst_RuleEngine::normalRunGoldenLog()
{
    RuleEngineFixture f;
    addGoldenRules(f);
    const auto mail = RuleEngineFixture::message(BossMail);
    // C's Delete sets the delete mark and D's Forward puts one message in the outbox; B does not
    // hold but still logs its test and completion.
    QVERIFY(f.apply(*mail, Body));
    QCOMPARE(f.session.m_sSessionLog,
             MessageLines + TestingEmpty + completed(QStringLiteral("A empty")) + TestingInvoice
                 + completed(QStringLiteral("B invoice")) + TestingBoss
                 + completed(QStringLiteral("C boss")) + TestingFree
                 + completed(QStringLiteral("D free")) + QString(40, u'='));
    QCOMPARE(f.session.m_sDeleteMark, QStringLiteral("Delete"));
    QCOMPARE(f.outbox().size(), 1);
    QCOMPARE(f.errorLog().last(), QStringLiteral("ApplyRulesEnd: bApplyRule=True"));
}

void tst_RuleEngine::testRunGoldenLog()
{
    RuleEngineFixture f;
    // A test run numbers each rule in an Apply line and logs one line per action that ran, after
    // the test line and before completion.
    f.session.TestRule = true;
    addGoldenRules(f);
    const auto mail = RuleEngineFixture::message(BossMail);
    QVERIFY(f.apply(*mail, Body));
    QCOMPARE(f.session.m_sSessionLog,
             MessageLines + QStringLiteral("Apply Rule1: A empty") + CrLf + TestingEmpty
                 + completed(QStringLiteral("A empty")) + QStringLiteral("Apply Rule2: B invoice")
                 + CrLf + TestingInvoice + completed(QStringLiteral("B invoice"))
                 + QStringLiteral("Apply Rule3: C boss") + CrLf + TestingBoss
                 + QStringLiteral("Deleted from server") + CrLf
                 + completed(QStringLiteral("C boss")) + QStringLiteral("Apply Rule4: D free")
                 + CrLf + TestingFree
                 + QStringLiteral("Forward to address in file: /lists/staff.txt") + CrLf
                 + completed(QStringLiteral("D free")) + QString(40, u'='));
}

void tst_RuleEngine::evaluatorErrorEndsTheRules()
{
    RuleEngineFixture f;
    f.addRule(QStringLiteral("A boss"), BossRule, QStringLiteral("Delete(|#|)"));
    // The condition's parentheses do not balance: three open, two close.
    f.addRule(QStringLiteral("B broken"), QStringLiteral("((Contains(<SUBJECT>,\"x\"))"),
              QStringLiteral("Delete(|#|)"));
    f.addRule(QStringLiteral("C free"), FreeRule, QStringLiteral("Forward(/l.txt|#|)"));
    const auto mail = RuleEngineFixture::message(BossMail);

    QVERIFY(f.apply(*mail, Body)); // the first rule's result stands

    const QString log = f.session.m_sSessionLog;
    const QString errorStart = QStringLiteral("Error: ");
    // The evaluator's own wording is not fixed here; it is read from the log between 'Error: ' and
    // the next line break and reused in the later checks.
    const qsizetype at = log.indexOf(errorStart);
    QVERIFY(at > 0);
    QCOMPARE(log.left(at), MessageLines + TestingBoss + completed(QStringLiteral("A boss")));
    // The trace lists the raw condition, the subject, the sender name, the To addresses joined by
    // ';' and the body, separated by commas.
    const QString trace = QStringLiteral("Condition: ((Contains(<SUBJECT>,\"x\")), Free offer "
                                         "inside, Boss Man, sales@example.test;info@example.test, ")
                          + Body;
    const QString description = log.mid(at + errorStart.size()).section(CrLf, 0, 0);
    QVERIFY(!description.isEmpty());
    QCOMPARE(log.mid(at), errorStart + description + CrLf + QStringLiteral(" - ") + trace + CrLf
                              + QString(40, u'='));
    QVERIFY(f.outbox().isEmpty()); // the third rule was not tried
    const QStringList errors = f.errorLog();
    QVERIFY(errors.join(CrLf).endsWith(QStringLiteral("frmReceiveMail_ApplyRules error: ")
                                       + description + QStringLiteral(" - ") + trace));
    // The error ends the run before its closing trace line, so no ApplyRulesEnd entry is written,
    // while the session log still ends with the equals signs.
    QVERIFY(!errors.join(CrLf).contains(QStringLiteral("ApplyRulesEnd")));
}

void tst_RuleEngine::receivedTextIsNeverScript()
{
    RuleEngineFixture f;
    f.session.TestRule = true;
    // Were the message's text spliced into the condition, the body would
    // close the literal and make the condition true.
    f.addRule(QStringLiteral("A"), QStringLiteral("((Contains(<FROM>,\"zzz\")))"),
              QStringLiteral("Delete(|#|)"));
    // The display name looks like the <BODY> field name; it stays plain text and is not replaced
    // by the body.
    const auto mail = RuleEngineFixture::message("From: \"<BODY>\" <x@example.test>\r\n"
                                                 "Subject: s\r\n\r\nb\r\n");
    QCOMPARE(mail->FromName(), QStringLiteral("<BODY>"));
    const QString body = QStringLiteral("\") Or (\"");
    // The sender does not contain 'zzz', so the rule does not hold and nothing is deleted.
    QVERIFY(!f.apply(*mail, body));
    QVERIFY(f.session.m_sDeleteMark.isEmpty());
    // The report shows the text with the values filled in.
    const QString shown = clsScript::QuoteSpaced(clsScript::ReplaceConditionField(
        f.session.Account->Rules->first()->Condition, QStringLiteral(" s "),
        QStringLiteral("<BODY>"), QString(), body));
    QVERIFY(f.session.m_sSessionLog.contains(QStringLiteral("Condition Testing: False - ") + shown
                                             + CrLf));
}

void tst_RuleEngine::conditionLogShowsTheValues_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QByteArray>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("testRun");
    QTest::addColumn<QString>("testing");

    QTest::newRow("subject, normal run")
        << QStringLiteral("((Contains(<SUBJECT>,\"join\")))") << QByteArray("Please join us")
        << QStringLiteral("b") << false
        << QStringLiteral("True - ((Contains( \"  Please join us  \" , \" join \" )))");
    // Each quote and line break of a value stands between blanks.
    QTest::newRow("quotes and line breaks, normal run")
        << QStringLiteral("((Contains(<BODY>,\"hi\")))") << QByteArray("s")
        << QStringLiteral("say \"hi\"\r\nbye") << false
        << QStringLiteral("True - ((Contains( \" say  \"  & Chr(34) &  \" hi \"  & Chr(34) &  \"  "
                          "\"  & Chr(13) &  \"  \"  & Chr(10) &  \" bye \" , \" hi \" )))");
    // A normal run keeps the first 1,000 characters of a value and says how
    // many it left out; a test run's report shows the value whole.
    const QString large(2'000'000, u'x');
    const QString zzz = QStringLiteral("((Contains(<BODY>,\"zzz\")))");
    // Keeping 1,000 of 2,000,000 characters leaves 1,999,000, reported after an ellipsis.
    QTest::newRow("large body, normal run")
        << zzz << QByteArray("s") << large << false
        << QStringLiteral("False - ((Contains( \" ") + QString(1000, u'x')
               + QStringLiteral("\u2026[1999000 more characters] \" , \" zzz \" )))");
    QTest::newRow("large body, test run") << zzz << QByteArray("s") << large << true
                                          << QStringLiteral("False - ((Contains( \" ") + large
                                                 + QStringLiteral(" \" , \" zzz \" )))");
}

void tst_RuleEngine::conditionLogShowsTheValues()
{
    QFETCH(QString, condition);
    QFETCH(QByteArray, subject);
    QFETCH(QString, body);
    QFETCH(bool, testRun);
    QFETCH(QString, testing);
    RuleEngineFixture f;
    f.session.TestRule = testRun;
    f.addRule(QStringLiteral("A"), condition, QString());
    const auto mail = RuleEngineFixture::message(
        "From: Ann <ann@example.test>\r\nSubject: " + subject + "\r\n\r\nb\r\n");
    // Only the text after the label up to the first CR LF is compared; line breaks in a value are
    // logged as Chr(13) and Chr(10), so the line stays whole.
    f.apply(*mail, body);
    const QString label = QStringLiteral("Condition Testing: ");
    const QString &log = f.session.m_sSessionLog;
    const qsizetype at = log.indexOf(label);
    QVERIFY(at > 0);
    QCOMPARE(log.mid(at + label.size()).section(CrLf, 0, 0), testing);
}

void tst_RuleEngine::wordListsMatchWholeWords_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("holds");
    // 'boss' inside 'Bossman' is not a word of its own, so it fails; case does not matter, since
    // 'Boss' matches.
    QTest::newRow("word inside a name")
        << BossRule << QByteArray("From: Bossman <b@x.test>") << false;
    QTest::newRow("word of a name") << BossRule << QByteArray("From: Boss Man <b@x.test>") << true;
    QTest::newRow("first word of the subject")
        << FreeRule << QByteArray("Subject: Free offer inside") << true;
    QTest::newRow("start of a longer word") << FreeRule << QByteArray("Subject: Freedom") << false;
    // With the word list, 'Freebies offered' holds, although the single word 'free' fails on
    // 'Freedom'.
    QTest::newRow("word list, inner ends free")
        << QStringLiteral("((Contains(<SUBJECT>,\"free|#|offer\")))")
        << QByteArray("Subject: Freebies offered") << true;
    // The negation turns the failing Bossman case into a match.
    QTest::newRow("negated") << QStringLiteral("((NOT Contains(<FROM>,\"boss\")))")
                             << QByteArray("From: Bossman <b@x.test>") << true;
}

void tst_RuleEngine::wordListsMatchWholeWords()
{
    QFETCH(QString, condition);
    QFETCH(QByteArray, header);
    QFETCH(bool, holds);
    RuleEngineFixture f;
    f.addRule(QStringLiteral("A"), condition, QStringLiteral("Delete(|#|)"));
    const auto mail = RuleEngineFixture::message(header + "\r\n\r\nbody\r\n");
    // The rule's Delete is its only effect, so apply's result and the delete mark agree in every
    // row.
    QCOMPARE(f.apply(*mail, QStringLiteral("body")), holds);
    QCOMPARE(f.session.m_sDeleteMark == QLatin1String("Delete"), holds);
}

void tst_RuleEngine::unreadableActionTextSkipsTheRule()
{
    RuleEngineFixture f;
    // Two Delete lines make this action text unreadable: rule A is skipped without deleting yet
    // still logs its completion, and rule B still forwards.
    f.addRule(QStringLiteral("A"), QString(), QStringLiteral("Delete(|#|)\r\nDelete(|#|)"));
    f.addRule(QStringLiteral("B"), QString(), QStringLiteral("Forward(/l.txt|#|)"));
    const auto mail = RuleEngineFixture::message(BossMail);
    QVERIFY(f.apply(*mail, Body));
    QVERIFY(f.session.m_sDeleteMark.isEmpty());
    QCOMPARE(f.outbox().size(), 1);
    QVERIFY(f.session.m_sSessionLog.contains(completed(QStringLiteral("A"))));
}

void tst_RuleEngine::reportHeaderListsEveryRule()
{
    RuleEngineFixture f;
    // The database action holds a password after PW:; the header shows it as *** and 'secret'
    // appears nowhere in the log.
    const QString listAction =
        QStringLiteral("SentMessage(/m/offer.txt|#|SN:db(DB:SQL Server;DN:d;UN:u;PW:secret;TB:t))");
    f.addRule(QStringLiteral("Boss"), BossRule, QStringLiteral("Delete(|#|)"));
    f.addRule(QStringLiteral("Offer"), QString(), listAction);
    // Initializing the report replaces whatever the session log held, so this earlier text is
    // gone.
    f.session.m_sSessionLog = QStringLiteral("an earlier session");
    f.engine.InitializeTestRuleReport();

    QString bossCondition = BossRule;
    const auto bossConditions = clsScript::ConvertScriptToCondition(bossCondition);
    const auto bossActions = clsScript::ConvertScriptToAction(QStringLiteral("Delete(|#|)"));
    const auto offerActions = clsScript::ConvertScriptToAction(listAction);
    QVERIFY(bossConditions && bossActions && offerActions);
    // Offer has no condition, so its description is built from an empty condition collection and
    // its Condition line is empty.
    const ConditionCollection none;
    // Each rule gets a numbered name line, its description, the raw condition and the action; the
    // header opens with 46 dashes and ends with Processing Rules and forty dashes.
    const QString expected = QStringLiteral("Message Rules:") + CrLf + QString(46, u'-') + CrLf
                             + QStringLiteral("Rule1: Boss") + CrLf
                             + RuleDescription::RulesDescription(&*bossConditions, &*bossActions)
                             + QStringLiteral("Condition : ") + BossRule + CrLf
                             + QStringLiteral("Action: Delete(|#|)") + CrLf + CrLf
                             + QStringLiteral("Rule2: Offer") + CrLf
                             + RuleDescription::RulesDescription(&none, &*offerActions)
                             + QStringLiteral("Condition : ") + CrLf
                             + QStringLiteral("Action: SentMessage(/m/offer.txt|#|SN:db(DB:SQL "
                                              "Server;DN:d;UN:u;PW:***;TB:t))")
                             + CrLf + CrLf + QStringLiteral("Processing Rules") + CrLf + Rule40;
    QCOMPARE(f.session.m_sSessionLog, expected);
    QVERIFY(!f.session.m_sSessionLog.contains(QStringLiteral("secret")));
    // The descriptions say what the rules do in words.
    QVERIFY(expected.contains(QStringLiteral("Where the From line contains")));
}

void tst_RuleEngine::reportHeaderWithoutRules()
{
    RuleEngineFixture f;
    f.engine.InitializeTestRuleReport();
    // Without rules the header says so between two 46-dash lines and has no Processing Rules part.
    QCOMPARE(f.session.m_sSessionLog, QStringLiteral("Message Rules:") + CrLf + QString(46, u'-')
                                          + CrLf + QStringLiteral("Not rule apply to this account")
                                          + CrLf + QString(46, u'-') + CrLf);
}

QTEST_MAIN(tst_RuleEngine)
#include "tst_ruleengine.moc"
