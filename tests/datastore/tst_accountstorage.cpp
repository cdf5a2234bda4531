/*
 * Qt Test cases for how the catalog stores account records. Before each case, init makes a new
 * data folder and a new, empty application database. Accounts are built by fullAccount, written
 * with AddAccount or UpdateAccount, read back through the catalog's getters, and checked field by
 * field with compareAccounts. Several cases search the raw database file and the secret store's
 * fallback file with fileBytes to see where passwords end up. Others add refusing triggers or
 * strip column constraints to reach the failure and Null paths, then check the result and the
 * error log.
 */
#include "SecretStore.h"
#include "storage_support.h"

#include <QDir>
#include <QtTest>

namespace {

// Every field different from its default and from the others.
clsAccountPtr fullAccount(const QString &name)
{
    auto a = clsAccountPtr::create();
    a->AccountType = 1;
    a->Name = name;
    // The apostrophe, ampersand and umlaut here, and the quotes in both passwords, go through
    // every store and read, so the round-trip comparisons also cover quoting and non-ASCII text.
    a->Username = QStringLiteral("Ann O'Neil");
    a->UserOrganization = QStringLiteral("Ärzte & Co");
    a->UserEmail = QStringLiteral("ann@example.org");
    a->ReplyEmail = QStringLiteral("reply@example.org");
    a->POPServer = QStringLiteral("pop.example.org");
    a->POPPort = QStringLiteral("995");
    a->POPUserName = QStringLiteral("ann.pop");
    a->POPPassword = QStringLiteral("pop-Secr3t'");
    a->Timeout = QStringLiteral("60");
    a->SubscribeList = QStringLiteral("/lists/subscribe.txt");
    a->SMTPServer = QStringLiteral("smtp.example.org");
    a->STMPPort = QStringLiteral("465");
    a->Authenticate = 1;
    a->AuthUserName = QStringLiteral("ann.smtp");
    a->AuthPassword = QStringLiteral("auth-Secr3t\"");
    a->CheckTime = 15;
    // LastCheck is a plain string, so the round trip compares this exact text; the update case
    // later uses a different date format to show the text is not reformatted.
    a->LastCheck = QStringLiteral("05/June/2009 10:00:00 PM");
    a->MsgPerTime = 200;
    a->IdleTime = 30;
    a->SendGroup = 50;
    a->ExtraInteger1 = 1;
    a->ExtraInteger2 = 2;
    a->ExtraString1 = QStringLiteral("SSL");
    a->ExtraString2 = QStringLiteral("spare");
    return a;
}

// Covers every field except Rules, which callers check through ruleIds. A failed QCOMPARE returns
// only from this helper, which is why storesAndReadsEveryField checks QTest::currentTestFailed
// before going on.
void compareAccounts(const clsAccount &read, const clsAccount &stored)
{
    QCOMPARE(read.id, stored.id);
    QCOMPARE(read.AccountType, stored.AccountType);
    QCOMPARE(read.Name, stored.Name);
    QCOMPARE(read.Username, stored.Username);
    QCOMPARE(read.UserOrganization, stored.UserOrganization);
    QCOMPARE(read.UserEmail, stored.UserEmail);
    QCOMPARE(read.ReplyEmail, stored.ReplyEmail);
    QCOMPARE(read.POPServer, stored.POPServer);
    QCOMPARE(read.POPPort, stored.POPPort);
    QCOMPARE(read.POPUserName, stored.POPUserName);
    QCOMPARE(read.POPPassword, stored.POPPassword);
    QCOMPARE(read.Timeout, stored.Timeout);
    QCOMPARE(read.SubscribeList, stored.SubscribeList);
    QCOMPARE(read.SMTPServer, stored.SMTPServer);
    QCOMPARE(read.STMPPort, stored.STMPPort);
    QCOMPARE(read.Authenticate, stored.Authenticate);
    QCOMPARE(read.AuthUserName, stored.AuthUserName);
    QCOMPARE(read.AuthPassword, stored.AuthPassword);
    QCOMPARE(read.CheckTime, stored.CheckTime);
    QCOMPARE(read.LastCheck, stored.LastCheck);
    QCOMPARE(read.MsgPerTime, stored.MsgPerTime);
    QCOMPARE(read.IdleTime, stored.IdleTime);
    QCOMPARE(read.SendGroup, stored.SendGroup);
    QCOMPARE(read.ExtraInteger1, stored.ExtraInteger1);
    QCOMPARE(read.ExtraInteger2, stored.ExtraInteger2);
    QCOMPARE(read.ExtraString1, stored.ExtraString1);
    QCOMPARE(read.ExtraString2, stored.ExtraString2);
}

// In a fresh database, rules get ids in the order they are stored, 1 then 2, and the ruleIds
// comparisons rely on that. A failed AddRule yields a null pointer, which the caller would then
// append.
clsRulePtr storedRule(clsCatalog &catalog, const QString &name)
{
    auto rule = clsRulePtr::create();
    rule->Name = name;
    return catalog.AddRule(rule) ? rule : nullptr;
}

// A failed result and an empty collection both give an empty list, so a name comparison fails in
// either case without dereferencing the result.
QStringList accountNames(const CatalogResult<AccountCollection> &accounts)
{
    QStringList names;
    if (accounts) {
        for (const clsAccountPtr &account : *accounts)
            names << account->Name;
    }
    return names;
}

// Keeps the order of the account's list, so comparing the ids also checks the order in which the
// catalog reads the links back.
QStringList ruleIds(const clsAccount &account)
{
    QStringList ids;
    for (const clsRulePtr &rule : *account.Rules)
        ids << QString::number(rule->id);
    return ids;
}

} // namespace

class TestAccountStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newRecordAndConversions_data();
    void newRecordAndConversions();
    void rulesAreSharedByReference();
    void storesAndReadsEveryField();
    void readsByKindIdAndName();
    void idsStartAtOneAndAreGivenOutAgain();
    void reusedIdDoesNotInheritPasswords();
    void deletedAccountIsNotSavedAgain();
    void noPasswordReachesTheDatabase();
    void movesPlainPasswordsOfAnOlderDatabase();
    void keepsPlainPasswordWhenTheStoreFails();
    void updateTrimsNameAndSender();
    void failedRuleLinkRollsTheSaveBack();
    void deletesByIdList();
    void nullColumns();

private:
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FrameCatalog> m_catalog;
    // Path of the new database file, kept for the cases that search its raw bytes.
    QString m_database;
};

void TestAccountStorage::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_catalog = std::make_unique<FrameCatalog>();
    // Each case starts from an empty database, so ids handed out by the catalog begin at 1.
    m_database = useNewDatabase(*m_catalog);
}

void TestAccountStorage::cleanup()
{
    // The catalog goes first, so its connection is released before the folder that holds its
    // database.
    m_catalog.reset();
    m_folder.reset();
}

void TestAccountStorage::newRecordAndConversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<qint16>("stored");
    // Rows fed to both setAuthenticate and setPriority. True stores -1 and false stores 0, and 2.5
    // must store 2, rounding half to even. 40000 is above qint16's 32767, so it has to fail like
    // Null and text.
    QTest::newRow("True") << QVariant(true) << true << qint16(-1);
    QTest::newRow("False") << QVariant(false) << true << qint16(0);
    QTest::newRow("text of a digit") << QVariant(QStringLiteral("1")) << true << qint16(1);
    QTest::newRow("field value") << QVariant(qlonglong(1)) << true << qint16(1);
    QTest::newRow("half rounds to even") << QVariant(2.5) << true << qint16(2);
    QTest::newRow("Null") << QVariant() << false << qint16(7);
    QTest::newRow("no number") << QVariant(QStringLiteral("yes")) << false << qint16(7);
    QTest::newRow("too large") << QVariant(40000) << false << qint16(7);
}

void TestAccountStorage::newRecordAndConversions()
{
    QFETCH(QVariant, value);
    QFETCH(bool, converts);
    QFETCH(qint16, stored);

    clsAccount account;
    QCOMPARE(account.id, 0);
    QCOMPARE(account.Authenticate, qint16(0));
    QVERIFY(account.Name.isEmpty() && account.LastCheck.isEmpty());
    QVERIFY(account.Rules);
    QCOMPARE(account.Rules->size(), 0);

    // No row expects a conversion to give 7, so a 7 still present after a failed call shows the
    // setter left the field untouched.
    account.Authenticate = 7;
    QCOMPARE(account.setAuthenticate(value).ok(), converts);
    QCOMPARE(account.Authenticate, stored);

    // clsMail's Priority setter takes the same rows, so both record types must convert values
    // alike.
    clsMail mail;
    QCOMPARE(mail.Priority, qint16(0));
    QVERIFY(!mail.Menu && !mail.TrackingEmail);
    mail.Priority = 7;
    QCOMPARE(mail.setPriority(value).ok(), converts);
    QCOMPARE(mail.Priority, stored);
}

void TestAccountStorage::rulesAreSharedByReference()
{
    FrameCatalog &catalog = *m_catalog;
    const auto first = fullAccount(QStringLiteral("First"));
    const auto second = fullAccount(QStringLiteral("Second"));
    // Assigning Rules copies the pointer, so both accounts share one list, and the append through
    // first is seen in second.
    second->Rules = first->Rules;
    first->Rules->append(storedRule(catalog, QStringLiteral("Bounces")));
    QCOMPARE(second->Rules->size(), 1);

    QVERIFY(catalog.AddAccount(first));
    QVERIFY(catalog.AddAccount(second));
    // Two reads of one account give two records, each with rules of its own.
    const auto one = catalog.GetAllTypeAccount(second->id);
    const auto other = catalog.GetAllTypeAccount(second->id);
    QCOMPARE(ruleIds(*one), QStringList{QStringLiteral("1")});
    // Each read builds its own list and its own rule objects, so clearing one read's list leaves
    // the other read's list intact.
    QVERIFY(one->Rules != other->Rules);
    QVERIFY(one->Rules->first() != other->Rules->first());
    one->Rules->clear();
    QCOMPARE(other->Rules->size(), 1);

    clsAccount secure;
    secure.ExtraString1 = QStringLiteral("ssl");
    // The check ignores case for "ssl" and does not accept "TLS".
    QVERIFY(secure.UsesSecureConnection());
    secure.ExtraString1 = QStringLiteral("TLS");
    QVERIFY(!secure.UsesSecureConnection());
}

void TestAccountStorage::storesAndReadsEveryField()
{
    FrameCatalog &catalog = *m_catalog;
    const auto account = fullAccount(QStringLiteral("Ann's account"));
    account->Rules->append(storedRule(catalog, QStringLiteral("zeta")));
    account->Rules->append(storedRule(catalog, QStringLiteral("Alpha")));
    // AddAccount gives back the same pointer it was given and writes the new id into that record.
    QCOMPARE(catalog.AddAccount(account), account);
    QCOMPARE(account->id, 1);

    // The first argument is the account type. GetAccount finds an id only among accounts of that
    // type, as readsByKindIdAndName shows for the type 2 account.
    const auto read = catalog.GetAccount(1, 1);
    QVERIFY(read);
    QVERIFY(read != account);
    compareAccounts(*read, *account);
    // compareAccounts only leaves itself on failure, so stop here rather than run on with a broken
    // read.
    if (QTest::currentTestFailed())
        return;
    // The expected order, Alpha's id 2 before zeta's id 1, is neither insertion order nor id
    // order; it is the rule names in alphabetical order.
    QCOMPARE(ruleIds(*read), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));

    // Every field again after an update, now with other values.
    const auto changed = fullAccount(QStringLiteral("Renamed"));
    changed->id = account->id;
    changed->POPPassword = QStringLiteral("new-pop");
    // Clearing AuthPassword and changing the LastCheck format check that an update removes a
    // stored secret and rewrites the text as given.
    changed->AuthPassword.clear();
    changed->Authenticate = 0;
    changed->LastCheck = QStringLiteral("6/5/2009 10:00:07 PM");
    QCOMPARE(catalog.UpdateAccount(changed), changed);
    compareAccounts(*catalog.GetAllTypeAccount(1), *changed);
    // changed has an empty Rules list, so the update must remove the two links the add wrote.
    QCOMPARE(catalog.GetAllTypeAccount(1)->Rules->size(), 0);
}

void TestAccountStorage::readsByKindIdAndName()
{
    FrameCatalog &catalog = *m_catalog;
    const auto empty = catalog.GetAccounts(1);
    QVERIFY(empty); // a collection, with nothing in it
    QCOMPARE(empty->size(), 0);
    // Single-account reads on an empty database fail, unlike the empty but valid collection above.
    QVERIFY(!catalog.GetAccount(1, 1));
    QVERIFY(!catalog.GetAllTypeAccount(1));

    for (const char *name : {"work", "Home", "O'Hara"})
        QVERIFY(catalog.AddAccount(fullAccount(QString::fromLatin1(name))));
    auto other = fullAccount(QStringLiteral("Archive"));
    other->AccountType = 2;
    QVERIFY(catalog.AddAccount(other));

    // Only the type 1 accounts are returned, sorted by name without regard to case, so "work"
    // comes after "O'Hara".
    QCOMPARE(
        accountNames(catalog.GetAccounts(1)),
        (QStringList{QStringLiteral("Home"), QStringLiteral("O'Hara"), QStringLiteral("work")}));
    QCOMPARE(accountNames(catalog.GetAllTypeAccounts()),
             (QStringList{QStringLiteral("Archive"), QStringLiteral("Home"),
                          QStringLiteral("O'Hara"), QStringLiteral("work")}));
    // Only Home comes back, the account added second and so holding id 2. Archive is the type 2
    // account, so the argument here selects by id, not by type.
    QCOMPARE(accountNames(catalog.GetALLAccountsCollection(2)),
             QStringList{QStringLiteral("Home")});
    QVERIFY(!catalog.GetAccount(1, other->id));
    QCOMPARE(catalog.GetAllTypeAccount(other->id)->Name, QStringLiteral("Archive"));

    // Name lookups ignore case ("WORK" finds id 1) but need the whole name ("Hom" finds nothing).
    QCOMPARE(catalog.GetAccountByName(QStringLiteral("WORK"))->id, 1);
    QCOMPARE(catalog.GetAccountByName(QStringLiteral("O'Hara"))->id, 3);
    QVERIFY(!catalog.GetAccountByName(QStringLiteral("Hom")));
    QVERIFY(catalog.IsExistAccountName(QStringLiteral("o'hara")));
    QVERIFY(!catalog.IsExistAccountName(QStringLiteral("Nobody")));
}

void TestAccountStorage::idsStartAtOneAndAreGivenOutAgain()
{
    FrameCatalog &catalog = *m_catalog;
    for (int id = 1; id <= 3; ++id) {
        const auto account = fullAccount(QStringLiteral("a%1").arg(id));
        QVERIFY(catalog.AddAccount(account));
        QCOMPARE(account->id, id);
    }
    // DeleteAccount takes its ids as text. After the highest id, 3, is deleted, the next add gets
    // 3 again rather than 4.
    QVERIFY(catalog.DeleteAccount(QStringLiteral("3")));
    const auto again = fullAccount(QStringLiteral("again"));
    QVERIFY(catalog.AddAccount(again));
    QCOMPARE(again->id, 3);
}

void TestAccountStorage::reusedIdDoesNotInheritPasswords()
{
    FrameCatalog &catalog = *m_catalog;
    const auto old = fullAccount(QStringLiteral("Old"));
    QVERIFY(catalog.AddAccount(old));
    // Passwords live in the secret store's fallback file, so the delete has to remove them there.
    QVERIFY(fileBytes(SecretStore::fallbackFile()).contains("pop-Secr3t"));
    QVERIFY(catalog.DeleteAccount(QStringLiteral("1")));
    QVERIFY(!fileBytes(SecretStore::fallbackFile()).contains("pop-Secr3t"));
    QVERIFY(!fileBytes(SecretStore::fallbackFile()).contains("auth-Secr3t"));

    // Fresh takes the freed id 1 with empty passwords and must read back empty, not Old's secrets.
    const auto fresh = fullAccount(QStringLiteral("Fresh"));
    fresh->POPPassword.clear();
    fresh->AuthPassword.clear();
    QVERIFY(catalog.AddAccount(fresh));
    QCOMPARE(fresh->id, 1);
    const auto read = catalog.GetAccount(1, 1);
    QCOMPARE(read->POPPassword, QString());
    QCOMPARE(read->AuthPassword, QString());

    // A secret left behind under an id (a delete whose secret removal
    // failed) is cleared by the next add of that id too.
    QVERIFY(SecretStore::write(QStringLiteral("Account/2/acPOPPassword"), QStringLiteral("left")));
    const auto next = fullAccount(QStringLiteral("Next"));
    next->POPPassword.clear();
    QVERIFY(catalog.AddAccount(next));
    QCOMPARE(next->id, 2);
    // The key written above has the form Account/<id>/<column>, so the add of id 2 has to clear it
    // for this read to come back empty.
    QCOMPARE(catalog.GetAccount(1, 2)->POPPassword, QString());
}

void TestAccountStorage::deletedAccountIsNotSavedAgain()
{
    FrameCatalog &catalog = *m_catalog;
    // An account still open in its editor while it is deleted.
    const auto open = fullAccount(QStringLiteral("Old"));
    open->Rules->append(storedRule(catalog, QStringLiteral("rule")));
    QVERIFY(catalog.AddAccount(open));
    QVERIFY(catalog.DeleteAccount(QStringLiteral("1")));

    // Updating the deleted record fails instead of writing it back, and no row, rule link or
    // password reappears.
    QVERIFY(!catalog.UpdateAccount(open));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount")), 0);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccountRule")), 0);
    QVERIFY(!fileBytes(SecretStore::fallbackFile()).contains("pop-Secr3t"));
    // The log entry holds the error number and description, then, after CRLF, the source naming
    // the UPDATE statement.
    const QString log = errorLog(*m_folder);
    QVERIFY2(log.contains(QStringLiteral("RaiseError: 3021 - description: The record no longer "
                                         "exists.\r\nSource: UpdateAccount(): UPDATE tblAccount")),
             qPrintable(log));

    const auto fresh = fullAccount(QStringLiteral("Fresh"));
    QVERIFY(catalog.AddAccount(fresh));
    QCOMPARE(fresh->id, 1);
    // The reused id 1 does not pick up the deleted account's rule link.
    QVERIFY(catalog.GetAccount(1, 1)->Rules->isEmpty());
}

void TestAccountStorage::noPasswordReachesTheDatabase()
{
    FrameCatalog &catalog = *m_catalog;
    const auto account = fullAccount(QStringLiteral("Work"));
    QVERIFY(catalog.AddAccount(account));
    account->POPPassword = QStringLiteral("second-pop-pw");
    QVERIFY(catalog.UpdateAccount(account));
    // The catalog is closed before the raw file is read, so the check covers what the closed
    // database holds; none of the three passwords may appear in it.
    catalog.CloseCatalog();

    const QByteArray file = fileBytes(m_database);
    QVERIFY(!file.isEmpty());
    for (const char *secret : {"pop-Secr3t", "auth-Secr3t", "second-pop-pw"})
        QVERIFY2(!file.contains(secret), secret);
    // rowCount reopens the catalog on demand. The password columns hold empty text, while the read
    // below still gets the updated POP password from the store.
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount"),
                      QStringLiteral("acPOPPassword = '' AND acAuthPassword = ''")),
             1);
    QCOMPARE(catalog.GetAccount(1, 1)->POPPassword, QStringLiteral("second-pop-pw"));
}

void TestAccountStorage::movesPlainPasswordsOfAnOlderDatabase()
{
    FrameCatalog &catalog = *m_catalog;
    catalog.CheckConnection();
    // Plain passwords are written straight into the row, as an older database holds them, without
    // passing through the store.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblAccount (acID, acType, acName, "
                                           "acAuthenticate, acPOPPassword, acAuthPassword) "
                                           "VALUES (4, 1, 'Old', 1, 'old-pop', 'old-auth')")));
    catalog.CloseCatalog();
    QVERIFY(fileBytes(m_database).contains("old-pop"));

    // This first read returns the plain passwords, moves them into the store and blanks both
    // columns.
    const auto read = catalog.GetAccount(1, 4);
    QVERIFY(read);
    QCOMPARE(read->POPPassword, QStringLiteral("old-pop"));
    QCOMPARE(read->AuthPassword, QStringLiteral("old-auth"));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount"),
                      QStringLiteral("acPOPPassword = '' AND acAuthPassword = ''")),
             1);
    QVERIFY(fileBytes(SecretStore::fallbackFile()).contains("old-auth"));

    catalog.CloseCatalog(); // and read from the store alone
    QCOMPARE(catalog.GetAccountByName(QStringLiteral("old"))->POPPassword,
             QStringLiteral("old-pop"));
    // After the move, the plain password is gone from the database file as well.
    QVERIFY(!fileBytes(m_database).contains("old-pop"));
}

void TestAccountStorage::keepsPlainPasswordWhenTheStoreFails()
{
    FrameCatalog &catalog = *m_catalog;
    catalog.CheckConnection();
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblAccount (acID, acType, acName, "
                                           "acAuthenticate, acPOPPassword) "
                                           "VALUES (1, 1, 'Old', 0, 'old-pop')")));
    // A folder where the store's file should be: the store cannot write.
    QVERIFY(QDir().mkpath(SecretStore::fallbackFile()));

    // When the store cannot write, the read still returns the plain password and leaves it in the
    // column, logging the store error.
    QCOMPARE(catalog.GetAccount(1, 1)->POPPassword, QStringLiteral("old-pop"));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount"),
                      QStringLiteral("acPOPPassword = 'old-pop'")),
             1);
    QVERIFY(errorLog(*m_folder).contains(QStringLiteral("clsCatalog_StoredPassword error: ")));

    // A save that cannot store its passwords is no success.
    const auto account = catalog.GetAccount(1, 1);
    QVERIFY(!catalog.UpdateAccount(account));
    // The failed save is logged with its source and an empty statement.
    QVERIFY(errorLog(*m_folder).contains(QStringLiteral("Source: UpdateAccount(): \r\n")));
}

void TestAccountStorage::updateTrimsNameAndSender()
{
    FrameCatalog &catalog = *m_catalog;
    const auto account = fullAccount(QStringLiteral("  Work  "));
    account->Username = QStringLiteral(" Ann ");
    account->UserEmail = QStringLiteral(" ann@example.org ");
    QVERIFY(catalog.AddAccount(account));
    // AddAccount stores the name as given, spaces included; only UpdateAccount trims it.
    QCOMPARE(catalog.GetAccount(1, 1)->Name, QStringLiteral("  Work  "));

    QVERIFY(catalog.UpdateAccount(account));
    const auto read = catalog.GetAccount(1, 1);
    QCOMPARE(read->Name, QStringLiteral("Work"));
    QCOMPARE(read->Username, QStringLiteral("Ann"));
    // The update trims Name and Username but keeps UserEmail as given, and it trims only what it
    // writes, leaving the caller's record unchanged.
    QCOMPARE(read->UserEmail, QStringLiteral(" ann@example.org "));
    QCOMPARE(account->Name, QStringLiteral("  Work  "));
}

void TestAccountStorage::failedRuleLinkRollsTheSaveBack()
{
    FrameCatalog &catalog = *m_catalog;
    const auto kept = storedRule(catalog, QStringLiteral("kept"));
    const auto account = fullAccount(QStringLiteral("Work"));
    account->Rules->append(kept);
    QVERIFY(catalog.AddAccount(account));

    // From here on, every insert into tblAccountRule aborts, so adding the new link fails partway
    // through the update.
    QVERIFY(refuse(catalog, QStringLiteral("tblAccountRule"), QStringLiteral("INSERT")));
    account->Name = QStringLiteral("Renamed");
    account->POPPassword = QStringLiteral("never-stored");
    account->Rules->append(storedRule(catalog, QStringLiteral("new")));
    QVERIFY(!catalog.UpdateAccount(account));

    // The whole update is rolled back: the old name, the old POP password in the store, and only
    // the link to rule 1.
    const auto read = catalog.GetAccount(1, 1);
    QCOMPARE(read->Name, QStringLiteral("Work"));
    QCOMPARE(read->POPPassword, QStringLiteral("pop-Secr3t'"));
    QCOMPARE(ruleIds(*read), QStringList{QStringLiteral("1")});
    const QString log = errorLog(*m_folder);
    QVERIFY2(log.contains(QStringLiteral("description: refused\r\nSource: UpdateAccount(): "
                                         "AddAccountRules(): INSERT INTO tblAccountRule")),
             qPrintable(log));
    // The password being saved must not appear in the logged error.
    QVERIFY(!log.contains(QStringLiteral("never-stored")));

    const auto added = fullAccount(QStringLiteral("Other"));
    added->Rules->append(kept);
    // Under the trigger, an add with a rule link fails as well. The record still receives id 2,
    // but no row of it stays.
    QVERIFY(!catalog.AddAccount(added));
    QCOMPARE(added->id, 2);
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount")), 1);
}

void TestAccountStorage::deletesByIdList()
{
    FrameCatalog &catalog = *m_catalog;
    const auto rule = storedRule(catalog, QStringLiteral("r"));
    for (const char *name : {"a", "b", "c"}) {
        const auto account = fullAccount(QString::fromLatin1(name));
        account->Rules->append(rule);
        QVERIFY(catalog.AddAccount(account));
    }
    // Campaign naming account "a", used to show that deleting accounts leaves campaigns as they
    // are.
    auto mail = clsMailPtr::create();
    mail->Account = QStringLiteral("a");
    QVERIFY(catalog.AddMail(mail));

    // An empty id list succeeds and deletes nothing.
    QVERIFY(catalog.DeleteAccount(QString()));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount")), 3);

    QVERIFY(refuse(catalog, QStringLiteral("tblAccountRule"), QStringLiteral("DELETE")));
    // With link deletes refused, deleting accounts 1 and 3 fails as a whole, and all three
    // accounts stay.
    QVERIFY(!catalog.DeleteAccount(QStringLiteral("1,3")));
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccount")), 3);
    // refuse names its trigger "refuse" + table + event.
    QVERIFY(catalog.Execute(QStringLiteral("DROP TRIGGER refusetblAccountRuleDELETE")));

    QVERIFY(catalog.DeleteAccount(QStringLiteral("1,3")));
    QCOMPARE(accountNames(catalog.GetAllTypeAccounts()), QStringList{QStringLiteral("b")});
    // Only b's link to the shared rule is left.
    QCOMPARE(rowCount(catalog, QStringLiteral("tblAccountRule")), 1);
    QCOMPARE(catalog.GetMail(1)->Account, QStringLiteral("a")); // campaigns stay as they are
    QVERIFY(errorLog(*m_folder).contains(QStringLiteral("Source: DeleteAccount()\r\n")));
}

void TestAccountStorage::nullColumns()
{
    FrameCatalog &catalog = *m_catalog;
    QVERIFY(withoutConstraints(catalog, QStringLiteral("tblAccount")));
    // Null in every column but the id.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblAccount (acID) VALUES (1)")));
    // Every Null column must read as the value of a new clsAccount, so a Null maps to each field's
    // default.
    const auto read = catalog.GetAllTypeAccount(1);
    QVERIFY(read);
    compareAccounts(*read, [] {
        clsAccount empty;
        empty.id = 1;
        return empty;
    }());

    // A row whose value cannot be read is left out and logged; the folder
    // shows the rows around it.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblAccount (acID, acType, acName, "
                                           "acAuthenticate) VALUES (2, 1, 'Bad', 'yes')")));
    // Row 3 holds Null in acCheckTime, which reads as the default, unlike row 2's text 'yes' in
    // the numeric acAuthenticate.
    QVERIFY(catalog.Execute(QStringLiteral("INSERT INTO tblAccount (acID, acType, acName, "
                                           "acCheckTime) VALUES (3, 1, 'Good', NULL)")));
    const auto accounts = catalog.GetAccounts(1);
    QVERIFY(accounts);
    QCOMPARE(accounts->size(), 1);
    QCOMPARE(accounts->first()->Name, QStringLiteral("Good"));
    // GetAccount leaves the unreadable row out too, so it finds nothing for id 2.
    QVERIFY(!catalog.GetAccount(1, 2));
    // The line is logged twice, once by each of the two reads above that met row 2.
    QCOMPARE(errorLog(*m_folder).count(
                 QStringLiteral("RaiseError: 13 - description: The row acID=2 cannot be read and "
                                "is left out: Type mismatch\r\nSource: ReadAccounts()\r\n")),
             2);
}

QTEST_GUILESS_MAIN(TestAccountStorage)
#include "tst_accountstorage.moc"
