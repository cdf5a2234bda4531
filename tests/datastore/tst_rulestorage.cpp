/*
 * Checks how FrameCatalog stores rules of the message and send kinds in tblRule, and how it links
 * them to accounts in tblAccountRule and to mails in tblMailRule. Each test function, and each
 * data row, starts from a new TestDataFolder and a new database prepared by init. The tests use
 * refuse, rowCount and errorLog from storage_support.h to make one statement fail through a
 * trigger, count rows and read the error log. Catalog calls return CatalogResult values that test
 * false on failure and carry an error with a source and a description. Some reads instead return
 * plain values, and their failures show up only in the log.
 */
#include "storage_support.h"

#include <QtTest>

namespace {

// Leaves id unset, so AddRule assigns it.
clsRulePtr makeRule(const QString &name, qint32 kind = clsRule::MessageRule,
                    const QString &condition = {}, const QString &action = {})
{
    auto rule = clsRulePtr::create();
    rule->Name = name;
    rule->rlType = kind;
    rule->Condition = condition;
    rule->Action = action;
    return rule;
}

// Fills SMTPServer and AccountType as well, so tests can see which fields a read leaves out.
clsAccountPtr makeAccount(const QString &name)
{
    auto account = clsAccountPtr::create();
    account->AccountType = 1;
    account->Name = name;
    account->UserEmail = name.toLower() + QStringLiteral("@example.org");
    account->POPServer = QStringLiteral("pop.") + name.toLower() + QStringLiteral(".example");
    account->SMTPServer = QStringLiteral("smtp.example");
    return account;
}

// A failed result gives an empty list, so a comparison fails instead of dereferencing an error.
QStringList ruleNames(const CatalogResult<RuleCollection> &rules)
{
    QStringList names;
    if (rules) {
        for (const clsRulePtr &rule : *rules)
            names << rule->Name;
    }
    return names;
}

} // namespace

class TestRuleStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storesAndReadsRulesOfBothKinds();
    void idsStartAtOneAndAreGivenOutAgain();
    void updateTrimsNameAndCondition();
    void deleteTakesTheLinksAlong();
    void findsNamesWithoutCase_data();
    void findsNamesWithoutCase();
    void proposesAutoReplyNames_data();
    void proposesAutoReplyNames();
    void linksRulesAndAccounts();
    void failedLinkWriteKeepsTheOldLinks();
    void failuresAreReportedOrPassedOn();

private:
    // The folder the catalog writes its error log into.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FrameCatalog> m_catalog;
};

void TestRuleStorage::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_catalog = std::make_unique<FrameCatalog>();
    // Gives each test its own empty database, so no rows carry over between tests or rows.
    useNewDatabase(*m_catalog);
}

void TestRuleStorage::cleanup()
{
    // The catalog goes before the folder it writes into.
    m_catalog.reset();
    m_folder.reset();
}

void TestRuleStorage::storesAndReadsRulesOfBothKinds()
{
    FrameCatalog &catalog = *m_catalog;
    // The quote and the CRLF must be stored and read back unchanged.
    const QString condition = QStringLiteral("If InStr(1, Subject, \"it's\") > 0 Then\r\n");
    const auto message = makeRule(QStringLiteral("zeta"), clsRule::MessageRule, condition,
                                  QStringLiteral("DeleteMessage"));
    const auto added = catalog.AddRule(message);
    QVERIFY(added);
    QCOMPARE(*added, message); // the same object, now with its id
    QCOMPARE(message->id, 1);
    for (const char *name : {"Beta", "alpha"})
        QVERIFY(catalog.AddRule(
            makeRule(QString::fromLatin1(name), clsRule::SendRule, QStringLiteral("30"))));

    // Rules are looked up by kind and id together.
    const auto read = catalog.GetRule(clsRule::MessageRule, 1);
    QVERIFY(read);
    // A new object read back from storage, not the one that was added.
    QVERIFY(read != message);
    QCOMPARE(read->id, 1);
    QCOMPARE(read->Name, QStringLiteral("zeta"));
    QCOMPARE(read->Condition, condition);
    QCOMPARE(read->Action, QStringLiteral("DeleteMessage"));
    QCOMPARE(read->rlType, qint32(clsRule::MessageRule));

    QVERIFY(!catalog.GetRule(clsRule::SendRule, 1)); // a rule of the other kind
    // No rule has id 0, yet the call returns alpha, the send rule that GetRules lists first.
    QCOMPARE(catalog.GetRule(clsRule::SendRule, 0)->Name, QStringLiteral("alpha"));
    // alpha comes before Beta, so the name order ignores case.
    QCOMPARE(ruleNames(catalog.GetRules(clsRule::SendRule)),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta")}));
    QCOMPARE(catalog.GetRules(clsRule::SendRule)->first()->rlType, qint32(clsRule::SendRule));
    QCOMPARE(ruleNames(catalog.GetRules(clsRule::MessageRule)),
             QStringList{QStringLiteral("zeta")});
}

void TestRuleStorage::idsStartAtOneAndAreGivenOutAgain()
{
    FrameCatalog &catalog = *m_catalog;
    // Ids are given out from 1 in the order rules are added.
    for (int id = 1; id <= 3; ++id)
        QCOMPARE((*catalog.AddRule(makeRule(QStringLiteral("r%1").arg(id))))->id, id);
    // DeleteRule takes the id as text.
    QVERIFY(catalog.DeleteRule(QStringLiteral("3")));
    // After the highest id is deleted, the next rule receives that id again.
    QCOMPARE((*catalog.AddRule(makeRule(QStringLiteral("again"))))->id, 3);

    // Links left under a reused id do not give the new rule to anyone; a
    // campaign's link to no rule (0) stays.
    QVERIFY(catalog.DeleteRule(QStringLiteral("3")));
    // Stale links are written directly, under the id that is about to be reused.
    QVERIFY(
        catalog.Execute(QStringLiteral("INSERT INTO tblAccountRule (acID, rlID) VALUES (7, 3)")));
    QVERIFY(catalog.Execute(
        QStringLiteral("INSERT INTO tblMailRule (smID, rlID) VALUES (4, 3), (5, 0)")));
    // Adding the rule removes the links left under its id but keeps the link to rule 0.
    QCOMPARE((*catalog.AddRule(makeRule(QStringLiteral("clean"))))->id, 3);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccountRule")), 0);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMailRule")), 1);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblMailRule"), QStringLiteral("rlID = 0")), 1);
}

void TestRuleStorage::updateTrimsNameAndCondition()
{
    FrameCatalog &catalog = *m_catalog;
    const auto rule = makeRule(QStringLiteral("  spaced  "), clsRule::SendRule,
                               QStringLiteral(" 30 "), QStringLiteral(" action "));
    QVERIFY(catalog.AddRule(rule));
    // AddRule stores the name untrimmed.
    QCOMPARE(catalog.GetRule(clsRule::SendRule, rule->id)->Name, QStringLiteral("  spaced  "));

    // The kind is changed too, so only a read by the new kind finds the updated rule.
    rule->rlType = clsRule::MessageRule;
    QVERIFY(catalog.UpdateRule(rule));
    const auto read = catalog.GetRule(clsRule::MessageRule, rule->id);
    QVERIFY(read);
    // UpdateRule trims Name and Condition but not Action, and leaves the caller's object
    // untouched.
    QCOMPARE(read->Name, QStringLiteral("spaced"));
    QCOMPARE(read->Condition, QStringLiteral("30"));
    QCOMPARE(read->Action, QStringLiteral(" action "));
    QCOMPARE(rule->Name, QStringLiteral("  spaced  "));
}

void TestRuleStorage::deleteTakesTheLinksAlong()
{
    FrameCatalog &catalog = *m_catalog;
    const auto first = *catalog.AddRule(makeRule(QStringLiteral("first"), clsRule::SendRule));
    const auto second = *catalog.AddRule(makeRule(QStringLiteral("second"), clsRule::SendRule));
    // Each rule gets one account link and one mail that uses it as its send rule, which makes four
    // links in all.
    for (const auto &rule : {first, second}) {
        const auto account = makeAccount(QStringLiteral("Acc") + rule->Name);
        account->Rules->append(rule);
        QVERIFY(catalog.AddAccount(account));
        auto mail = clsMailPtr::create();
        mail->SendRuleID = rule->id;
        QVERIFY(catalog.AddMail(mail));
    }
    const auto links = [&] {
        return rowCount(catalog, QStringLiteral("tblAccountRule"))
               + rowCount(catalog, QStringLiteral("tblMailRule"));
    };
    QCOMPARE(links(), 4);

    // An empty id matches no rule, yet the call reports success.
    QVERIFY(catalog.DeleteRule(QString()));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblRule")), 2);

    // All or nothing: a failing last statement keeps the rule and its links.
    QVERIFY(refuse(catalog, QStringLiteral("tblMailRule"), QStringLiteral("DELETE")));
    QVERIFY(!catalog.DeleteRule(QStringLiteral("1")));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblRule")), 2);
    QCOMPARE(links(), 4);
    // Removes the refusal so the same delete can succeed.
    QVERIFY(catalog.Execute(QStringLiteral("DROP TRIGGER refusetblMailRuleDELETE")));

    QVERIFY(catalog.DeleteRule(QStringLiteral("1")));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblRule")), 1);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccountRule"), QStringLiteral("rlID = 1")), 0);
    QCOMPARE(links(), 2);
    // The campaign of the deleted send rule now has none.
    QCOMPARE(catalog.GetMail(1)->SendRuleID, 0);
    QCOMPARE(catalog.GetMail(2)->SendRuleID, 2);
}

void TestRuleStorage::findsNamesWithoutCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("message rule") << "Bounces" << true;
    QTest::newRow("send rule") << "Every 30 days" << true;
    QTest::newRow("other case") << "EVERY 30 DAYS" << true;
    QTest::newRow("single quote") << "Ann's rule" << true;
    QTest::newRow("no such rule") << "Bounce" << false;
}

void TestRuleStorage::findsNamesWithoutCase()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    FrameCatalog &catalog = *m_catalog;
    // Rules of both kinds are added, so the name lookup searches both.
    QVERIFY(catalog.AddRule(makeRule(QStringLiteral("Bounces"))));
    QVERIFY(catalog.AddRule(makeRule(QStringLiteral("Every 30 days"), clsRule::SendRule)));
    QVERIFY(catalog.AddRule(makeRule(QStringLiteral("Ann's rule"))));
    QCOMPARE(catalog.IsExistRuleName(name), exists);
}

void TestRuleStorage::proposesAutoReplyNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("none") << QStringList{} << "AutoReply";
    QTest::newRow("only a name that is no number") << QStringList{"AutoReplyX"} << "AutoReply";
    QTest::newRow("the bare name in other case") << QStringList{"autoreply"} << "AutoReply1";
    QTest::newRow("highest plus one")
        << QStringList{"AutoReply", "AutoReply7", "AutoReply3"} << "AutoReply8";
    QTest::newRow("send rules count too") << QStringList{"AUTOREPLY12"} << "AutoReply13";
    QTest::newRow("halves round to even") << QStringList{"AutoReply2.5"} << "AutoReply3";
    QTest::newRow("blank before the number") << QStringList{"AutoReply 4"} << "AutoReply5";
    QTest::newRow("negative numbers add nothing") << QStringList{"AutoReply-3"} << "AutoReply";
    QTest::newRow("name not starting so") << QStringList{"My AutoReply9"} << "AutoReply";
    QTest::newRow("largest that fits") << QStringList{"AutoReply32766"} << "AutoReply32767";
    QTest::newRow("sum too large") << QStringList{"AutoReply32767"} << "";
    QTest::newRow("number too large") << QStringList{"AutoReply", "AutoReply40000"} << "";
}

void TestRuleStorage::proposesAutoReplyNames()
{
    QFETCH(QStringList, names);
    QFETCH(QString, proposed);
    FrameCatalog &catalog = *m_catalog;
    // Names starting with AUTO, matched with case, become send rules; all others become message
    // rules.
    for (const QString &name : names)
        QVERIFY(catalog.AddRule(makeRule(name, name.startsWith(QLatin1String("AUTO"))
                                                   ? clsRule::SendRule
                                                   : clsRule::MessageRule)));
    // Worked example from the data rows: AutoReply2.5 rounds half to even to 2, which gives
    // AutoReply3. A bare AutoReply counts as 0 and gives AutoReply1. With AutoReply32767 the sum
    // no longer fits, so the proposal is empty.
    QCOMPARE(catalog.GetAutoReplyRuleName(), proposed);
    const QString logLine = QStringLiteral("clsCatalog_GetAutoReplyRuleName error: Overflow\r\n");
    // The Overflow line appears in the log exactly when no name can be proposed.
    QCOMPARE(errorLog(*m_folder).contains(logLine), proposed.isEmpty());
}

void TestRuleStorage::linksRulesAndAccounts()
{
    FrameCatalog &catalog = *m_catalog;
    const auto rule = *catalog.AddRule(makeRule(QStringLiteral("Bounces")));
    const auto sendRule =
        *catalog.AddRule(makeRule(QStringLiteral("Anniversary"), clsRule::SendRule));
    const auto zulu = makeAccount(QStringLiteral("zulu"));
    zulu->POPPassword = QStringLiteral("pop-secret");
    const auto alpha = makeAccount(QStringLiteral("Alpha"));
    QVERIFY(catalog.AddAccount(zulu));
    QVERIFY(catalog.AddAccount(alpha));

    // zulu is listed twice.
    QVERIFY(catalog.AddRuleAccounts(rule->id, {zulu, alpha, zulu}));
    const auto accounts = catalog.GetRuleAccounts(rule->id);
    QVERIFY(accounts);
    QCOMPARE(accounts->size(), 2); // a link listed twice is one link
    const clsAccountPtr first = accounts->first();
    // Alpha comes first although zulu was added and linked first.
    QCOMPARE(first->id, alpha->id);
    QCOMPARE(first->Name, QStringLiteral("Alpha"));
    QCOMPARE(first->UserEmail, QStringLiteral("alpha@example.org"));
    QCOMPARE(first->POPServer, QStringLiteral("pop.alpha.example"));
    QCOMPARE(first->SMTPServer, QString()); // only those four are read
    QCOMPARE(first->AccountType, 0);
    // The password set on zulu is not read back either.
    QCOMPARE(accounts->last()->POPPassword, QString());

    // An account's rules come in name order; their kind is not read.
    zulu->Rules->append(sendRule);
    // zulu now has links to one rule of each kind.
    QVERIFY(catalog.AddRuleAccounts(sendRule->id, {zulu}));
    const auto rules = catalog.GetAccountRules(zulu->id);
    QCOMPARE(ruleNames(rules),
             (QStringList{QStringLiteral("Anniversary"), QStringLiteral("Bounces")}));
    // Their kind is not read, so it stays 0.
    QCOMPARE(rules->first()->rlType, 0);

    // An empty list removes this rule's links but leaves zulu's link to sendRule.
    QVERIFY(catalog.AddRuleAccounts(rule->id, {}));
    QCOMPARE(catalog.GetRuleAccounts(rule->id)->size(), 0);
    QCOMPARE(ruleNames(catalog.GetAccountRules(zulu->id)),
             QStringList{QStringLiteral("Anniversary")});
}

void TestRuleStorage::failedLinkWriteKeepsTheOldLinks()
{
    FrameCatalog &catalog = *m_catalog;
    const auto rule = *catalog.AddRule(makeRule(QStringLiteral("Bounces")));
    const auto first = makeAccount(QStringLiteral("First"));
    const auto second = makeAccount(QStringLiteral("Second"));
    QVERIFY(catalog.AddAccount(first));
    QVERIFY(catalog.AddAccount(second));
    QVERIFY(catalog.AddRuleAccounts(rule->id, {first}));

    QVERIFY(refuse(catalog, QStringLiteral("tblAccountRule"), QStringLiteral("INSERT")));
    // Replacing the links fails at the insert, and the old link to First survives, so the removal
    // of old links is undone too.
    const auto replaced = catalog.AddRuleAccounts(rule->id, {second});
    QVERIFY(!replaced);
    // The source ends with a blank.
    QCOMPARE(replaced.error().source, QStringLiteral("clsCatalog_AddRuleAccounts "));
    QCOMPARE(replaced.error().description, QStringLiteral("refused"));
    const auto accounts = catalog.GetRuleAccounts(rule->id);
    QCOMPARE(accounts->size(), 1);
    QCOMPARE(accounts->first()->Name, QStringLiteral("First"));
}

void TestRuleStorage::failuresAreReportedOrPassedOn()
{
    FrameCatalog &catalog = *m_catalog;
    QVERIFY(refuse(catalog, QStringLiteral("tblRule"), QStringLiteral("INSERT")));
    const auto rule = makeRule(QStringLiteral("r"));
    const auto added = catalog.AddRule(rule);
    QVERIFY(!added);
    QCOMPARE(added.error().source, QStringLiteral("AddRule()"));
    // The rule keeps the id it was given before the failed insert.
    QCOMPARE(rule->id, 1); // given before the insert failed

    // No row has id 1, so the update runs, changes nothing and succeeds without logging.
    QVERIFY(catalog.UpdateRule(rule)); // no row: runs and changes nothing
    QVERIFY(catalog.Execute(QStringLiteral("DROP TABLE tblAccountRule")));
    const auto accounts = catalog.GetRuleAccounts(1);
    QVERIFY(!accounts);
    QVERIFY(accounts.error().description.startsWith(
        QStringLiteral("clsCatalog_GetRuleAccounts error: no such table")));
    // Reading an account's rules fails as well once the link table is gone.
    QVERIFY(!catalog.GetAccountRules(1));

    QVERIFY(catalog.Execute(QStringLiteral("DROP TABLE tblRule")));
    QVERIFY(!catalog.GetRules(0));
    QVERIFY(!catalog.GetRule(0, 1));
    // This call returns a plain bool, so a failure looks the same as a name that was not found.
    QVERIFY(!catalog.IsExistRuleName(QStringLiteral("r")));
    QVERIFY(!catalog.UpdateRule(rule));
    // On failure the proposal is empty, the same as on overflow.
    QCOMPARE(catalog.GetAutoReplyRuleName(), QString());

    const QString log = errorLog(*m_folder);
    // Failures that return no error object still leave a line in the log naming their source.
    for (const char *source :
         {"Source: GetAccountRules()SELECT tblRule.rlID", "Source: GetRules()\r\n",
          "Source: GetRule(): \r\n", "Source: IsExistRuleName() - SELECT rlID FROM tblRule",
          "Source: UpdateRule(): UPDATE tblRule SET",
          "clsCatalog_GetAutoReplyRuleName error: no such table: tblRule\r\n"})
        QVERIFY2(log.contains(QLatin1String(source)), source);
    // Only the second UpdateRule, the one that failed, wrote to the log.
    QCOMPARE(log.count(QStringLiteral("Source: UpdateRule(): ")), 1);
}

// Creates a QCoreApplication and runs every slot of TestRuleStorage.
QTEST_GUILESS_MAIN(TestRuleStorage)
#include "tst_rulestorage.moc"
