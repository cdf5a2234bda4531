/*
 * Tests RecordCommands, which opens the editors and wizards for mail, accounts, rules, mailing
 * lists and drafts from a record list. Harness builds the commands over its own tree, status label
 * and catalog, with callbacks for the current folder, wizard mode and list refreshes that record
 * their calls. Each test fills the WindowFactory with lambdas in place of real windows; these
 * record what they were given and return chosen results. Tests fill the factory before calling
 * harness.commands(). Failures are read from the fixture's error log, and user messages from its
 * ScriptedDialogs.
 */
#include "ListViewHelpers.h"
#include "LocationMasking.h"
#include "MainWindowFixture.h"
#include "ProgramInfo.h"
#include "RecordCommands.h"
#include "RecordList.h"
#include "ScreenPointer.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <stdexcept>

using CommandRouting::Command;

// Registered so Command can serve as a column type in QTest data tables.
Q_DECLARE_METATYPE(CommandRouting::Command)

namespace {

// The record commands over a record list of their own, with the windows
// the test puts in the factory.
struct Harness
{
    // Members are built in declaration order. The fixture opens the catalog, and the tree and
    // label exist before recordList takes their addresses.
    MainWindowFixture fixture;
    clsCatalogPtr catalog = fixture.openDatabase();
    QTreeWidget lvwList;
    QLabel status;
    // The list reaches the catalog through a callback, so it reads the member at call time.
    RecordList recordList{&lvwList, &status, [this] {
                              return catalog;
                          }};
    // The folder the commands treat as current. Tests also use MailAccount and RULE, which still
    // match their folders, so the match ignores case.
    QString folder = QStringLiteral("mailaccount");
    bool wizardMode = false;
    // Records each refresh callback call as node|key, for example "MailingList|Mailinglist_ID=9".
    QStringList refreshes;
    WindowFactory factory;
    // Owns the last commands built. Resetting it destroys them, which editsOpenDraftAndList uses
    // to check a kept callback afterwards.
    std::unique_ptr<RecordCommands> made;

    // Builds a new RecordCommands from the current factory on each call, replacing any earlier
    // one. The context callbacks read the harness members when they run, so changing folder or
    // wizardMode afterwards still takes effect.
    RecordCommands &commands()
    {
        made = std::make_unique<RecordCommands>(
            factory, RecordCommands::Context{nullptr, [this] { return catalog; }, &recordList,
                                             [this] { return std::optional<QString>(folder); },
                                             [this] { return wizardMode; },
                                             [this](const QString &node, const QString &key) {
                                                 refreshes << node + QLatin1Char('|') + key;
                                             }});
        return *made;
    }

    // Every window an open command can show counts its openings instead.
    void countOpenings(int &opened)
    {
        // Captured by reference, so the counter passed in must outlive every call of these
        // lambdas.
        const auto count = [&opened] {
            ++opened;
        };
        WindowFactory &f = factory;
        f.frmMail = [count](const clsCatalogPtr &, const clsMailPtr &) {
            count();
        };
        f.frmCampaignWizard = [count](QWidget *, const clsCatalogPtr &, qint16,
                                      const clsMailPtr &) {
            count();
        };
        f.frmMailAccount = [count](QWidget *, const clsCatalogPtr &, const clsAccountPtr &) {
            count();
            return DialogResult{};
        };
        f.frmAccountWizard = [count](QWidget *, const clsCatalogPtr &, qint16,
                                     const clsAccountPtr &) {
            count();
            return RecordResult<clsAccountPtr>{};
        };
        // Both rule editors share one counting lambda.
        f.frmRule = f.frmSendRule = [count](QWidget *, const clsCatalogPtr &, const clsRulePtr &) {
            count();
            return DialogResult{};
        };
        f.frmRuleWizard = [count](QWidget *, const clsCatalogPtr &, qint16, const clsRulePtr &) {
            count();
            return RecordResult<clsRulePtr>{};
        };
        f.frmMailingList = [count](const clsCatalogPtr &, const clsMailingListPtr &,
                                   const MailingListCollection &, const auto &) {
            count();
        };
        f.frmTemplate = [count](const clsCatalogPtr &, const clsTemplatePtr &,
                                const std::optional<QString> &) {
            count();
        };
    }

    // Adds a row through RecordList and by default makes it current, which is where the open
    // commands look for their record.
    QTreeWidgetItem *addRow(const QString &key, const QStringList &texts, bool select = true)
    {
        QTreeWidgetItem *row = recordList.AddRow(key, "Rules", texts);
        if (select)
            lvwList.setCurrentItem(row);
        return row;
    }

    // Key, texts and selection of every row, in list order.
    QStringList rows() const
    {
        QStringList result;
        for (int index = 0; index < lvwList.topLevelItemCount(); ++index) {
            const QTreeWidgetItem *row = lvwList.topLevelItem(index);
            QStringList texts;
            // Only the first three columns are read. Trailing empty texts are dropped, so a
            // one-text row prints as just that text.
            for (int column = 0; column < 3; ++column)
                texts << row->text(column);
            while (!texts.isEmpty() && texts.last().isEmpty())
                texts.removeLast();
            // For example, key Rule_ID=1 with the text First, when selected, prints as "Rule_ID=1
            // First *".
            result << row->data(0, modUtility::ListItemKeyRole).toString() + QLatin1Char(' ')
                          + texts.join(QLatin1Char('/'))
                          + (row->isSelected() ? QStringLiteral(" *") : QString());
        }
        return result;
    }
};

// Whether a command logged a failure; the catalog also writes its progress.
bool failureLogged(const Harness &harness)
{
    // "rror" matches both the "error:" and the "_Error:" prefixes that the commands log.
    return harness.fixture.errorLog().contains(QStringLiteral("rror"));
}

// A failure that escapes a window.
[[noreturn]] void fail()
{
    // Thrown from factory lambdas to stand for a window that fails. The failure tests expect the
    // commands to catch it and log its message.
    throw std::runtime_error("window failed");
}

} // namespace

class TestRecordCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newAccountRowFollowsFolderAndAnswer_data();
    void newAccountRowFollowsFolderAndAnswer();
    void accountWizardUpdatesRowInPlace();
    void newRuleRowsAreNotSelected_data();
    void newRuleRowsAreNotSelected();
    void ruleWizardAddsMissingRow();
    void cancelledWindowsChangeNothing();
    void openOnEmptyFolderOpensNothing();
    void openDraftAndListUseStoredRowTexts();
    void openLoadsRecordFromCatalog();
    void openOfMissingRecordOpensNothing();
    void rowWithoutIdOpensNothingAndIsLogged_data();
    void rowWithoutIdOpensNothingAndIsLogged();
    void newDraftAndListOpenTheirEditors();
    void wizardModeOpensWizards();
    void subscriptionReceivesOnlyWhenAsked_data();
    void subscriptionReceivesOnlyWhenAsked();
    void failuresAreLogged_data();
    void failuresAreLogged();
    void commandsNeedTheirWindows();
};

// A new account row appears only when the folder is the account folder, whatever its case, and the
// editor was not cancelled. The new row is selected, and the old row keeps its selection.
void TestRecordCommands::newAccountRowFollowsFolderAndAnswer_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("rows");
    const QStringList before = {"Account_ID=1 Old/old@x.org/pop.x.org"};
    QTest::newRow("account folder") << "MailAccount" << false
                                    << QStringList{"Account_ID=1 Old/old@x.org/pop.x.org *",
                                                   "Account_ID=7 Sales/sales@x.org/pop.x.org *"};
    QTest::newRow("other folder") << "rule" << false << QStringList{before.first() + " *"};
    QTest::newRow("cancelled") << "mailaccount" << true << QStringList{before.first() + " *"};
}

void TestRecordCommands::newAccountRowFollowsFolderAndAnswer()
{
    QFETCH(QString, folder);
    QFETCH(bool, cancelled);
    QFETCH(QStringList, rows);
    Harness harness;
    harness.folder = folder;
    harness.addRow(QStringLiteral("Account_ID=1"), {"Old", "old@x.org", "pop.x.org"});
    bool hourglass = false;
    // Records whether the hourglass pointer was on while the editor ran. It rejects any call that
    // is not given the harness catalog and an unsaved account with id 0.
    harness.factory.frmMailAccount = [&](QWidget *, const clsCatalogPtr &catalog,
                                         const clsAccountPtr &account) {
        hourglass = ScreenPointer::isHourglass();
        if (catalog != harness.catalog || account->id != 0)
            fail();
        // What the editor writes into the caller's object when it stores it.
        account->id = 7;
        account->Name = QStringLiteral("Sales");
        account->UserEmail = QStringLiteral("sales@x.org");
        account->POPServer = QStringLiteral("pop.x.org");
        return DialogResult{cancelled};
    };
    // Wizard mode is off, so the wizard must not be used.
    harness.factory.frmAccountWizard = [](QWidget *, const clsCatalogPtr &, qint16,
                                          const clsAccountPtr &) -> RecordResult<clsAccountPtr> {
        fail();
    };

    harness.commands().NewAccount();

    QCOMPARE(harness.rows(), rows);
    // The hourglass is on during the editor and off again once the command returns.
    QVERIFY(hourglass);
    QVERIFY(!ScreenPointer::isHourglass());
    QVERIFY(!failureLogged(harness));
}

// In wizard mode, NewAccount opens the account wizard at frame 2 with no account. The saved
// account's id 5 matches an existing row, so that row is updated in place and becomes the only
// selected row, with no new row added.
void TestRecordCommands::accountWizardUpdatesRowInPlace()
{
    Harness harness;
    harness.wizardMode = true;
    harness.addRow(QStringLiteral("Account_ID=5"), {"Old", "old@x.org", "pop.old"}, false);
    QTreeWidgetItem *other = harness.addRow(QStringLiteral("Account_ID=6"), {"Other"});
    other->setSelected(true);
    harness.factory.frmMailAccount = [](QWidget *, const clsCatalogPtr &,
                                        const clsAccountPtr &) -> DialogResult {
        fail();
    };
    qint16 frame = 0;
    harness.factory.frmAccountWizard = [&](QWidget *, const clsCatalogPtr &, qint16 startFrame,
                                           const clsAccountPtr &account) {
        frame = startFrame;
        if (account)
            fail();
        auto saved = clsAccountPtr::create();
        saved->id = 5;
        saved->Name = QStringLiteral("New");
        saved->UserEmail = QStringLiteral("new@x.org");
        saved->POPServer = QStringLiteral("pop.new");
        return RecordResult<clsAccountPtr>{false, saved};
    };

    harness.commands().NewAccount();

    QCOMPARE(frame, qint16(2));
    QCOMPARE(harness.rows(),
             (QStringList{"Account_ID=5 New/new@x.org/pop.new *", "Account_ID=6 Other"}));
    QCOMPARE(harness.lvwList.selectionMode(), QAbstractItemView::ExtendedSelection);
}

// A rule editor's new row is added unselected, and only when two things hold. The folder must
// belong to that rule's kind (send rules or rules, whatever the case), and the editor must have
// stored the rule with a non-zero id.
void TestRecordCommands::newRuleRowsAreNotSelected_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("sendRule");
    QTest::addColumn<qint32>("storedId");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("send rule") << "SendRules" << true << 4
                               << QStringList{"Rule_ID=1 First *", "Rule_ID=4 Follow-up"};
    QTest::newRow("message rule") << "Rule" << false << 4
                                  << QStringList{"Rule_ID=1 First *", "Rule_ID=4 Follow-up"};
    QTest::newRow("send rule elsewhere") << "rule" << true << 4 << QStringList{"Rule_ID=1 First *"};
    QTest::newRow("not stored") << "rule" << false << 0 << QStringList{"Rule_ID=1 First *"};
}

void TestRecordCommands::newRuleRowsAreNotSelected()
{
    QFETCH(QString, folder);
    QFETCH(bool, sendRule);
    QFETCH(qint32, storedId);
    QFETCH(QStringList, rows);
    Harness harness;
    harness.folder = folder;
    harness.addRow(QStringLiteral("Rule_ID=1"), {"First"});
    qint32 kind = -1;
    // One editor lambda serves whichever of the two factory slots the row tests.
    const auto editor = [&](QWidget *, const clsCatalogPtr &, const clsRulePtr &rule) {
        kind = rule->rlType;
        rule->id = storedId;
        rule->Name = QStringLiteral("Follow-up");
        return DialogResult{false};
    };
    (sendRule ? harness.factory.frmSendRule : harness.factory.frmRule) = editor;
    harness.factory.frmRuleWizard = [](QWidget *, const clsCatalogPtr &, qint16,
                                       const clsRulePtr &) -> RecordResult<clsRulePtr> {
        fail();
    };

    if (sendRule)
        harness.commands().NewSendRule();
    else
        harness.commands().NewRule();

    // NewSendRule hands the editor a rule already typed SendRule, and NewRule one typed
    // MessageRule.
    QCOMPARE(kind, sendRule ? clsRule::SendRule : clsRule::MessageRule);
    QCOMPARE(harness.rows(), rows);
}

// RuleWizard(false) starts the wizard at frame 1. Its saved rule is added as the only selected
// row, unlike the unselected rows the rule editors add.
void TestRecordCommands::ruleWizardAddsMissingRow()
{
    Harness harness;
    harness.folder = QStringLiteral("RULE");
    harness.addRow(QStringLiteral("Rule_ID=1"), {"First"});
    harness.factory.frmRuleWizard = [](QWidget *, const clsCatalogPtr &, qint16 startFrame,
                                       const clsRulePtr &) {
        auto saved = clsRulePtr::create();
        saved->id = 9;
        saved->Name = QStringLiteral("Frame ") + QString::number(startFrame);
        return RecordResult<clsRulePtr>{false, saved};
    };

    harness.commands().RuleWizard(false);

    QCOMPARE(harness.rows(), (QStringList{"Rule_ID=1 First", "Rule_ID=9 Frame 1 *"}));
}

// Every window reports cancel, and every command runs in every folder. No row changes, no list or
// draft editor opens after its cancelled wizard, nothing is refreshed and nothing is logged. This
// holds even though the cancelled editors changed the objects they were given.
void TestRecordCommands::cancelledWindowsChangeNothing()
{
    Harness harness;
    const auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("Kept");
    QVERIFY(harness.catalog->AddAccount(account));
    harness.addRow(QStringLiteral("Account_ID=") + QString::number(account->id),
                   {"Kept", "k@x.org"});
    const QStringList before = harness.rows();
    int editorsShown = 0;
    WindowFactory &f = harness.factory;
    // Renames the account it was given, then cancels; the row must still show Kept.
    f.frmMailAccount = [](QWidget *, const clsCatalogPtr &, const clsAccountPtr &account) {
        account->Name = QStringLiteral("Changed but cancelled");
        return DialogResult{true};
    };
    f.frmAccountWizard = [](QWidget *, const clsCatalogPtr &, qint16, const clsAccountPtr &) {
        return RecordResult<clsAccountPtr>{true, clsAccountPtr::create()};
    };
    // An id set by a cancelled rule editor must not add a row.
    f.frmSendRule = f.frmRule = [](QWidget *, const clsCatalogPtr &, const clsRulePtr &rule) {
        rule->id = 3;
        return DialogResult{true};
    };
    f.frmRuleWizard = [](QWidget *, const clsCatalogPtr &, qint16, const clsRulePtr &) {
        return RecordResult<clsRulePtr>{true, clsRulePtr::create()};
    };
    f.frmMailingListWizard = [](QWidget *, const clsCatalogPtr &, const clsMailingListPtr &) {
        return DialogResult{true};
    };
    f.frmNewTemplateWizard = [](QWidget *, const clsCatalogPtr &) {
        return NewTemplateWizardResult{true, clsTemplatePtr::create(), QString()};
    };
    f.frmEditMailingListorTemp = [](QWidget *, const clsCatalogPtr &, const PickedRecord &object) {
        return RecordResult<PickedRecord>{true, object};
    };
    f.frmMailingList = [&](const clsCatalogPtr &, const clsMailingListPtr &,
                           const MailingListCollection &, const auto &) {
        ++editorsShown;
    };
    f.frmTemplate = [&](const clsCatalogPtr &, const clsTemplatePtr &,
                        const std::optional<QString> &) {
        ++editorsShown;
    };
    RecordCommands &commands = harness.commands();

    for (const char *folder : {"mailaccount", "sendrules", "rule", "MailingList", "template"}) {
        harness.folder = folder;
        commands.NewMailAccount();
        commands.AccountWizard(true);
        commands.OpenAccount();
        commands.NewSendRule();
        commands.NewRule();
        commands.RuleWizard(false);
        commands.NewMailingList();
        commands.EditMailingListWizard();
        commands.NewTemplateWizard();
        commands.EditTemplateWizard();
    }

    QCOMPARE(harness.rows(), before);
    QCOMPARE(editorsShown, 0);
    QVERIFY(harness.refreshes.isEmpty());
    QVERIFY(!failureLogged(harness));
}

// With an empty list the open commands open nothing. Only OpenSendRule tells the user, with an
// information message titled with the program's title.
void TestRecordCommands::openOnEmptyFolderOpensNothing()
{
    Harness harness;
    int opened = 0;
    harness.countOpenings(opened);
    RecordCommands &commands = harness.commands();

    commands.OpenMail();
    commands.OpenAccount();
    commands.OpenRule();
    commands.OpenMailingList();
    commands.Opentemplate();
    // No message yet: the first five open commands stay silent on an empty list.
    QVERIFY(harness.fixture.dialogs.messages.isEmpty());
    commands.OpenSendRule();

    QCOMPARE(opened, 0);
    QCOMPARE(harness.fixture.dialogs.messages.size(), 1);
    const UserDialogs::MessageRequest &message = harness.fixture.dialogs.messages.first();
    QCOMPARE(message.text, QStringLiteral("No message rule exist."));
    QCOMPARE(message.title, ProgramInfo::Title);
    QCOMPARE(message.icon, QMessageBox::Information);
    QVERIFY(!failureLogged(harness));
}

// OpenMailingList builds the list from the selected row, not from the catalog. The id comes from
// the key, the name and description from the shown texts, and the location from StoredTextRole,
// since the shown text has its passwords masked. The catalog's own lists reach the editor
// separately.
void TestRecordCommands::openDraftAndListUseStoredRowTexts()
{
    Harness harness;
    const auto stored = clsMailingListPtr::create();
    stored->Name = QStringLiteral("Catalog list");
    QVERIFY(harness.catalog->AddMailingList(stored));
    const QString location =
        QStringLiteral("SN:srv(DB:SQL Server;DN:crm;UN:sa;PW:s3cret;TB:People)");
    QTreeWidgetItem *row =
        harness.addRow(QStringLiteral("Mailinglist_ID=12"), {"Customers", "Changed since the fill",
                                                             modUtility::MaskPasswords(location)});
    // The unmasked location is kept in this role, while the column text is the masked one.
    row->setData(2, RecordList::StoredTextRole, location);
    clsMailingListPtr opened;
    MailingListCollection lists;
    // Keeps the refresh callback the editor was given, to call it later as the editor would after
    // a save.
    std::function<void(const QString &, const QString &)> refresh;
    harness.factory.frmMailingList = [&](const clsCatalogPtr &, const clsMailingListPtr &list,
                                         const MailingListCollection &all, const auto &given) {
        opened = list;
        lists = all;
        refresh = given;
    };
    harness.factory.frmTemplate = [&](const clsCatalogPtr &, const clsTemplatePtr &draft,
                                      const std::optional<QString> &defaultTemp) {
        QCOMPARE(draft->id, 3);
        QCOMPARE(draft->Name, QStringLiteral("Spring"));
        QCOMPARE(draft->Subject, QStringLiteral("Offers"));
        QCOMPARE(draft->FileLocation, QStringLiteral("/drafts/spring.htm"));
        QVERIFY(!defaultTemp);
        // Clearing opened proves the draft editor ran, which the check below relies on.
        opened.reset();
    };
    RecordCommands &commands = harness.commands();
    QSignalSpy shown(&commands, &RecordCommands::MailingListEditorShown);

    commands.OpenMailingList();

    QVERIFY(opened);
    QCOMPARE(opened->id, 12);
    QCOMPARE(opened->Name, QStringLiteral("Customers"));
    QCOMPARE(opened->Description, QStringLiteral("Changed since the fill"));
    QCOMPARE(opened->FileLocation, location);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first()->Name, QStringLiteral("Catalog list"));
    QCOMPARE(shown.count(), 1);
    // The editor's refresh after a save reaches the main window's list, and
    // nothing once the commands have gone with their window.
    refresh(QStringLiteral("mailingList"), QStringLiteral("Mailinglist_ID=12"));
    QCOMPARE(harness.refreshes, QStringList{"mailingList|Mailinglist_ID=12"});

    harness.lvwList.clear();
    // Opentemplate likewise takes id 3 from the key, and the name, subject and location from the
    // row's three columns, with no default draft.
    harness.addRow(QStringLiteral("Template_ID=3"), {"Spring", "Offers", "/drafts/spring.htm"});
    commands.Opentemplate();
    QVERIFY(!opened);
    harness.made.reset();
    refresh(QStringLiteral("mailingList"), QStringLiteral("Mailinglist_ID=12"));
    QCOMPARE(harness.refreshes.size(), 1);
}

// The open commands load the rule, send rule and mail from the catalog by the row's id and ignore
// the row's shown text. An editor that saves renames the row to the record's new name. Wizard mode
// swaps the editor for the wizard at frame 2.
void TestRecordCommands::openLoadsRecordFromCatalog()
{
    Harness harness;
    auto rule = clsRulePtr::create();
    rule->Name = QStringLiteral("Stored name");
    QVERIFY(harness.catalog->AddRule(rule));
    auto sendRule = clsRulePtr::create();
    sendRule->rlType = clsRule::SendRule;
    sendRule->Name = QStringLiteral("Stored send rule");
    QVERIFY(harness.catalog->AddRule(sendRule));
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Draft;
    mail->Subject = QStringLiteral("Spring sale");
    QVERIFY(harness.catalog->AddMail(mail));
    QStringList seen;
    WindowFactory &f = harness.factory;
    f.frmRule = [&](QWidget *, const clsCatalogPtr &, const clsRulePtr &given) {
        seen << QStringLiteral("rule ") + given->Name;
        given->Name = QStringLiteral("Renamed");
        return DialogResult{false};
    };
    f.frmSendRule = [&](QWidget *, const clsCatalogPtr &, const clsRulePtr &given) {
        seen << QStringLiteral("send rule ") + given->Name;
        given->Name = QStringLiteral("Renamed send rule");
        return DialogResult{false};
    };
    f.frmRuleWizard = [&](QWidget *, const clsCatalogPtr &, qint16 frame, const clsRulePtr &given) {
        seen << QStringLiteral("rule wizard %1 ").arg(frame) + given->Name;
        return RecordResult<clsRulePtr>{true, {}};
    };
    f.frmMail = [&](const clsCatalogPtr &, const clsMailPtr &given) {
        seen << QStringLiteral("mail ") + given->Subject;
    };
    f.frmCampaignWizard = [&](QWidget *, const clsCatalogPtr &, qint16 frame,
                              const clsMailPtr &given) {
        seen << QStringLiteral("campaign wizard %1 ").arg(frame) + given->Subject;
    };
    RecordCommands &commands = harness.commands();

    QTreeWidgetItem *ruleRow =
        harness.addRow(RecordKeys::Make(RecordKeys::Rule, rule->id), {"Shown name"});
    commands.OpenRule();
    QCOMPARE(ruleRow->text(0), QStringLiteral("Renamed"));
    harness.wizardMode = true;
    commands.OpenRule();

    harness.lvwList.clear();
    QTreeWidgetItem *sendRow =
        harness.addRow(RecordKeys::Make(RecordKeys::Rule, sendRule->id), {"Shown"});
    commands.OpenSendRule();
    QCOMPARE(sendRow->text(0), QStringLiteral("Renamed send rule"));

    harness.lvwList.clear();
    // A mail row with empty text; the subject the window sees comes from the catalog.
    harness.addRow(RecordKeys::Make(RecordKeys::Mail, mail->id), {QString()});
    commands.OpenMail();
    harness.wizardMode = false;
    commands.OpenMail();

    QCOMPARE(seen, (QStringList{"rule Stored name", "rule wizard 2 Stored name",
                                "send rule Stored send rule", "campaign wizard 2 Spring sale",
                                "mail Spring sale"}));
}

// Rows whose ids are not in the catalog open no window. Each key is tried with every command, so
// keys of another kind are covered too.
void TestRecordCommands::openOfMissingRecordOpensNothing()
{
    Harness harness;
    int opened = 0;
    harness.countOpenings(opened);
    RecordCommands &commands = harness.commands();

    for (const char *key : {"Account_ID=40", "Rule_ID=41", "Mail_ID=42"}) {
        harness.lvwList.clear();
        harness.addRow(QLatin1String(key), {"Deleted elsewhere"});
        commands.OpenAccount();
        commands.OpenRule();
        commands.OpenSendRule();
        commands.OpenMail();
    }

    QCOMPARE(opened, 0);
}

// A key whose id part is empty, not a number, or of another record kind holds no id. The logged
// line names the command and the key.
void TestRecordCommands::rowWithoutIdOpensNothingAndIsLogged_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("logged");
    QTest::newRow("mail") << Command::OpenMail << "Mail_ID="
                          << "frmMain_OpenMail error: The row 'Mail_ID=' holds no id";
    QTest::newRow("list") << Command::OpenMailingList << "Mailinglist_ID=abc"
                          << "OpenMailingList_Error: The row 'Mailinglist_ID=abc' holds no id";
    QTest::newRow("draft") << Command::Opentemplate << "Template_ID="
                           << "frmMain_Opentemplate error: The row 'Template_ID=' holds no id";
    // The account command reads no id from a Rule_ID key.
    QTest::newRow("account of another kind")
        << Command::OpenAccount << "Rule_ID=3"
        << "frmMain_OpenAccount error: The row 'Rule_ID=3' holds no id";
    QTest::newRow("rule") << Command::OpenRule << "Rule_ID=x"
                          << "frmMain_OpenRule error: The row 'Rule_ID=x' holds no id";
    QTest::newRow("send rule") << Command::OpenSendRule << "Rule_ID="
                               << "frmMain_OpenSendRule error: The row 'Rule_ID=' holds no id";
}

void TestRecordCommands::rowWithoutIdOpensNothingAndIsLogged()
{
    QFETCH(Command, command);
    QFETCH(QString, key);
    QFETCH(QString, logged);
    Harness harness;
    int opened = 0;
    harness.countOpenings(opened);
    harness.addRow(key, {"Row"});

    harness.commands().Run(command);

    QCOMPARE(opened, 0);
    // Each logged line ends in CRLF.
    QVERIFY2(harness.fixture.errorLog().contains(logged + QStringLiteral("\r\n")),
             qPrintable(harness.fixture.errorLog()));
}

// The draft wizard's draft goes to the draft editor along with the chosen default draft path. The
// list wizard's stored list, id 9, goes to the list editor. Both then refresh the main list, the
// draft with an empty key. Only the list editor emits MailingListEditorShown.
void TestRecordCommands::newDraftAndListOpenTheirEditors()
{
    Harness harness;
    QStringList steps;
    WindowFactory &f = harness.factory;
    const auto draft = clsTemplatePtr::create();
    f.frmNewTemplateWizard = [&](QWidget *, const clsCatalogPtr &) {
        steps << QStringLiteral("draft wizard");
        return NewTemplateWizardResult{false, draft, QStringLiteral("/templates/plain.htm")};
    };
    f.frmTemplate = [&](const clsCatalogPtr &, const clsTemplatePtr &given,
                        const std::optional<QString> &defaultTemp) {
        QCOMPARE(given, draft);
        steps << QStringLiteral("draft editor ") + defaultTemp.value_or(QStringLiteral("-"));
    };
    f.frmMailingListWizard = [&](QWidget *, const clsCatalogPtr &, const clsMailingListPtr &list) {
        steps << QStringLiteral("list wizard");
        list->id = 9;
        return DialogResult{false};
    };
    f.frmMailingList = [&](const clsCatalogPtr &, const clsMailingListPtr &list,
                           const MailingListCollection &, const auto &) {
        steps << QStringLiteral("list editor %1").arg(list->id);
    };
    RecordCommands &commands = harness.commands();
    QSignalSpy shown(&commands, &RecordCommands::MailingListEditorShown);

    commands.NewTemplateWizard();
    commands.NewMailingList();

    QCOMPARE(steps, (QStringList{"draft wizard", "draft editor /templates/plain.htm", "list wizard",
                                 "list editor 9"}));
    QCOMPARE(harness.refreshes, (QStringList{"template|", "MailingList|Mailinglist_ID=9"}));
    QCOMPARE(shown.count(), 1);
}

// Wizard mode makes the New commands open the campaign, draft and rule wizards, each mail wizard
// at frame 2 with no mail. CampaignWizard(false) starts at frame 1, also with no mail.
void TestRecordCommands::wizardModeOpensWizards()
{
    Harness harness;
    QStringList opened;
    WindowFactory &f = harness.factory;
    f.frmMail = [&](const clsCatalogPtr &, const clsMailPtr &mail) {
        opened << QStringLiteral("editor %1").arg(mail->id);
    };
    f.frmCampaignWizard = [&](QWidget *, const clsCatalogPtr &, qint16 frame,
                              const clsMailPtr &mail) {
        opened << QStringLiteral("campaign wizard %1%2").arg(frame).arg(mail ? "+" : "");
    };
    f.frmTemplate = [&](const clsCatalogPtr &, const clsTemplatePtr &,
                        const std::optional<QString> &) {
        opened << QStringLiteral("draft editor");
    };
    f.frmNewTemplateWizard = [&](QWidget *, const clsCatalogPtr &) {
        opened << QStringLiteral("draft wizard");
        // The default result leads to no draft editor, as the expected list shows.
        return NewTemplateWizardResult{};
    };
    f.frmRule = [&](QWidget *, const clsCatalogPtr &, const clsRulePtr &) {
        opened << QStringLiteral("rule editor");
        return DialogResult{};
    };
    f.frmRuleWizard = [&](QWidget *, const clsCatalogPtr &, qint16 frame, const clsRulePtr &) {
        opened << QStringLiteral("rule wizard %1").arg(frame);
        return RecordResult<clsRulePtr>{};
    };
    RecordCommands &commands = harness.commands();

    for (bool wizard : {false, true}) {
        harness.wizardMode = wizard;
        commands.NewMail();
        commands.NewTemplate();
        commands.NewRule();
    }
    commands.CampaignWizard(false);

    QCOMPARE(opened, (QStringList{"editor 0", "draft editor", "rule editor", "campaign wizard 2",
                                  "draft wizard", "rule wizard 2", "campaign wizard 1"}));
}

// Messages are received only when the wizard was not cancelled and applyNow is set, for both
// subscribing and bouncing back.
void TestRecordCommands::subscriptionReceivesOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("bounceBack");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("applyNow");
    QTest::addColumn<bool>("received");
    QTest::newRow("subscribe, apply now") << false << false << true << true;
    QTest::newRow("bounce back, apply now") << true << false << true << true;
    QTest::newRow("later") << false << false << false << false;
    QTest::newRow("cancelled with the box checked") << true << true << true << false;
}

void TestRecordCommands::subscriptionReceivesOnlyWhenAsked()
{
    QFETCH(bool, bounceBack);
    QFETCH(bool, cancelled);
    QFETCH(bool, applyNow);
    QFETCH(bool, received);
    Harness harness;
    const auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("Lists");
    // Starts as the opposite of the expected value, so the comparison proves the wizard was given
    // the flag.
    bool askedBounce = !bounceBack;
    harness.factory.frmSubscribeWizard = [&](QWidget *, const clsCatalogPtr &, bool bounce) {
        askedBounce = bounce;
        return SubscribeWizardResult{cancelled, account, applyNow};
    };
    QStringList receives;
    harness.factory.RetrieveMessage = [&](QWidget *, const clsCatalogPtr &,
                                          const clsAccountPtr &given, qint16 action, bool test) {
        receives << QStringLiteral("%1 %2 %3").arg(given->Name).arg(action).arg(test);
    };
    RecordCommands &commands = harness.commands();

    if (bounceBack)
        commands.BounceBack();
    else
        commands.SubscribeToMailingList();

    QCOMPARE(askedBounce, bounceBack);
    // Received once, for the wizard's account, with action 0 and test false.
    QCOMPARE(receives, received ? QStringList{"Lists 0 0"} : QStringList());
    // A direct call with a null account adds no further receive.
    commands.RetrieveMessage({}, 0);
    QCOMPARE(receives.size(), received ? 1 : 0);
}

void TestRecordCommands::failuresAreLogged_data()
{
    // The open commands find their record in the selected row.
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("wizardMode");
    QTest::addColumn<QString>("logged");

    // Each row holds the prefix its command writes before the exception's message.
    QTest::newRow("NewMail") << Command::NewMail << false << "frmMain_NewMail error: ";
    QTest::newRow("CampaignWizard")
        << Command::NewCampaignWizard << false << "frmMain_CampaignWizard error: ";
    QTest::newRow("NewTemplate") << Command::NewTemplate << false << "frmMain_NewTemplate error: ";
    QTest::newRow("NewTemplateWizard")
        << Command::NewTemplateWizard << false << "frmMain_NewTemplateWizard error: ";
    QTest::newRow("EditTemplateWizard")
        << Command::EditTemplateWizard << false << "frmMain_EditTemplateWizard error: ";
    QTest::newRow("Opentemplate") << Command::Opentemplate << false
                                  << "frmMain_Opentemplate error: ";
    QTest::newRow("NewMailingList")
        << Command::NewMailingList << false << " frmMain_NewMailingList error: ";
    QTest::newRow("EditMailingListWizard")
        << Command::EditMailingListWizard << false << "frmMain_EditMailingListWizard error: ";
    QTest::newRow("OpenMailingList")
        << Command::OpenMailingList << false << "OpenMailingList_Error: ";
    // In wizard mode, NewAccount logs under the AccountWizard name.
    QTest::newRow("AccountWizard")
        << Command::NewAccount << true << "frmMain_AccountWizard error: ";
    QTest::newRow("OpenAccount") << Command::OpenAccount << false << "frmMain_OpenAccount error: ";
    QTest::newRow("RuleWizard") << Command::OpenRuleWizard << false << "frmMain_RuleWizard error: ";
    QTest::newRow("SubscribeToMailingList")
        << Command::SubscribeToMailingList << false << "frmMain_SubscribeToMailingList error: ";
    QTest::newRow("BounceBack") << Command::BounceBack << false << "frmMain_BounceBack error: ";
    QTest::newRow("AutoReplyWizard")
        << Command::AutoReplyWizard << false << "frmMain_AutoReplyWizard error: ";
}

// Every window throws, so each command must catch the exception, log its prefix followed by the
// exception text, and turn the hourglass off.
void TestRecordCommands::failuresAreLogged()
{
    QFETCH(Command, command);
    QFETCH(bool, wizardMode);
    QFETCH(QString, logged);
    Harness harness;
    harness.wizardMode = wizardMode;
    const auto account = clsAccountPtr::create();
    account->Name = QStringLiteral("Main");
    QVERIFY(harness.catalog->AddAccount(account));
    WindowFactory &f = harness.factory;
    f.frmMail = [](const clsCatalogPtr &, const clsMailPtr &) {
        fail();
    };
    f.frmCampaignWizard = [](QWidget *, const clsCatalogPtr &, qint16, const clsMailPtr &) {
        fail();
    };
    f.frmTemplate = [](const clsCatalogPtr &, const clsTemplatePtr &,
                       const std::optional<QString> &) {
        fail();
    };
    f.frmNewTemplateWizard = [](QWidget *, const clsCatalogPtr &) -> NewTemplateWizardResult {
        fail();
    };
    f.frmEditMailingListorTemp = [](QWidget *, const clsCatalogPtr &,
                                    const PickedRecord &) -> RecordResult<PickedRecord> {
        fail();
    };
    f.frmMailingListWizard = [](QWidget *, const clsCatalogPtr &,
                                const clsMailingListPtr &) -> DialogResult {
        fail();
    };
    f.frmMailingList = [](const clsCatalogPtr &, const clsMailingListPtr &,
                          const MailingListCollection &, const auto &) {
        fail();
    };
    f.frmMailAccount = [](QWidget *, const clsCatalogPtr &, const clsAccountPtr &) -> DialogResult {
        fail();
    };
    f.frmAccountWizard = [](QWidget *, const clsCatalogPtr &, qint16,
                            const clsAccountPtr &) -> RecordResult<clsAccountPtr> {
        fail();
    };
    f.frmRuleWizard = [](QWidget *, const clsCatalogPtr &, qint16,
                         const clsRulePtr &) -> RecordResult<clsRulePtr> {
        fail();
    };
    f.frmSubscribeWizard = [](QWidget *, const clsCatalogPtr &, bool) -> SubscribeWizardResult {
        fail();
    };
    // Retrieval does nothing here, unlike the other windows, which throw.
    f.RetrieveMessage = [](QWidget *, const clsCatalogPtr &, const clsAccountPtr &, qint16, bool) {
    };
    f.frmAutoReplyWizard = [](QWidget *, const clsCatalogPtr &) {
        fail();
    };
    // OpenAccount loads from the catalog, so it gets the stored account's key. The other commands
    // get a row keyed with id 2.
    const QString key = command == Command::OpenAccount
                            ? RecordKeys::Make(RecordKeys::Account, account->id)
                        : command == Command::Opentemplate ? QStringLiteral("Template_ID=2")
                                                           : QStringLiteral("Mailinglist_ID=2");
    harness.addRow(key, {"Row"});
    RecordCommands &commands = harness.commands();
    // The command must be available, or Run would do nothing and log nothing.
    QVERIFY(commands.Available(command));

    commands.Run(command);

    QVERIFY2(harness.fixture.errorLog().contains(logged + QStringLiteral("window failed\r\n")),
             qPrintable(harness.fixture.errorLog()));
    QVERIFY(!ScreenPointer::isHourglass());
}

// NewMail needs both the mail editor and the campaign wizard in the factory. Availability follows
// the factory as it was when the commands were built.
void TestRecordCommands::commandsNeedTheirWindows()
{
    Harness harness;
    harness.factory.frmMail = [](const clsCatalogPtr &, const clsMailPtr &) {
    };
    QVERIFY(!harness.commands().Available(Command::NewMail));
    harness.factory.frmCampaignWizard = [](QWidget *, const clsCatalogPtr &, qint16,
                                           const clsMailPtr &) {
    };
    RecordCommands &commands = harness.commands();
    QVERIFY(commands.Available(Command::NewMail));
    QVERIFY(commands.Available(Command::OpenCampaignWizard));
    QVERIFY(!commands.Available(Command::NewAccount));
    // ShowEmailTracking is not a command that RecordCommands carries.
    QVERIFY(!RecordCommands::Carries(Command::ShowEmailTracking));
    // A command without its windows does nothing when run.
    commands.Run(Command::NewAccount);
    // Nothing is logged for a command whose windows are missing.
    QVERIFY(!failureLogged(harness));
}

QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
