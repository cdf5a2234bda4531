/*
 * Drives the campaign wizard window offscreen against a freshly created application database, and
 * checks the pure CampaignWizardRules page validator and range parser directly. Before each test
 * or data row, init builds a data folder, a fake clock fixed at kNow, scripted message boxes, a
 * catalog with two accounts and one send rule, and a WindowFactory whose body-editor opener
 * records each mail it receives. Each test builds a window through wizard(), clicks Next, Back or
 * other controls, then inspects widgets, the dialog texts the scripted dialogs recorded, and the
 * records stored in the catalog. cleanup tears everything down in reverse order and clears the
 * global outbox flag, so no state passes from one test to the next.
 */
#include "ApplicationDatabase.h"
#include "CampaignWizardRules.h"
#include "DropTable.h"
#include "FakeClock.h"
#include "ScriptedDialogs.h"
#include "SendStatus.h"
#include "SendWindowQueue.h"
#include "StartUp.h"
#include "StoredDateTime.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "frmCampaignWizard.h"
#include "frmSelectMessage.h"
#include "frmSendMailX.h"
#include "globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using CampaignWizardRules::Pages;
// Registering Pages as a metatype lets pageChecks_data put whole page sets into a column and lets
// pageChecks read them back with QFETCH.
Q_DECLARE_METATYPE(CampaignWizardRules::Pages)

namespace {

// The fake clock and the rule checks both use this instant. The send-time rows of pageChecks are
// placed relative to it, so changing it moves every one of them.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));

// A page set that passes every check.
Pages goodPages()
{
    // Every pageChecks row starts from this set and changes only one field, so the refusal a row
    // expects comes from that field alone. sendAt equals kNow, which the rules still accept as not
    // past.
    Pages p;
    p.existingList = "/lists/a.txt";
    p.subject = "Spring";
    p.account = "Shop";
    p.accountRows = 1;
    p.sendAt = kNow;
    return p;
}

} // namespace

// The campaign wizard offscreen over a real catalog, with fake openers of
// the windows it reaches through the factory.
class TestCampaignWizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Each _data slot declares columns and adds named rows; its partner slot then runs once per
    // row and reads the values with QFETCH.
    void stepMachine_data();
    void stepMachine();
    void pageChecks_data();
    void pageChecks();
    void storedForms_data();
    void storedForms();
    void throughEveryPageAndBack();
    void emptyCampaignListOffersANewOne();
    void campaignListSentItemsAndDelete();
    void thirdPageWarnsForEitherBody();
    void resumeQuestion_data();
    void resumeQuestion();
    void failingStoreStaysOnLastPage();
    void sendReachesTheSendWindowAfterTheStore();
    void cancelAsks();
    void pageServicesThroughOpeners();

private:
    // The returned pointer is owned by m_wizard. It dangles once wizard() is called again or
    // cleanup runs.
    frmCampaignWizard *wizard(qint16 startFrame, const clsMailPtr &mail = {});
    void next(frmCampaignWizard *w, int times = 1);
    QString listFile();

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    clsCatalogPtr m_catalog;
    WindowFactory m_factory;
    // Holds each mail the fake body editor was handed, so a test can tell from the count whether
    // the editor ran.
    QList<clsMailPtr> m_edited;
    std::unique_ptr<frmCampaignWizard> m_wizard;
};

// Qt Test calls this before every test function and before every data row, so each run starts with
// an empty database at ApplicationDatabase::Path().
void TestCampaignWizard::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    m_clock = std::make_unique<FakeClock>(kNow);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    m_catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    QVERIFY(m_catalog);
    // The account list shows Shop as row 0 and Zeta as row 1. throughEveryPageAndBack picks row 1
    // and expects Zeta to be stored, so this order matters.
    for (const char *name : {"Shop", "Zeta"}) {
        auto account = clsAccountPtr::create();
        account->AccountType = 1;
        account->Name = QLatin1String(name);
        account->UserEmail = QLatin1String(name) + QStringLiteral("@x.test");
        QVERIFY(m_catalog->AddAccount(account));
    }
    // "Weekly" is row 0 of lstsendRule. pageServicesThroughOpeners relies on that and adds
    // "Monthly" as row 1.
    auto rule = clsRulePtr::create();
    rule->Name = "Weekly";
    rule->rlType = clsRule::SendRule;
    QVERIFY(m_catalog->AddRule(rule));
    m_edited.clear();
    // A fresh factory drops any opener a previous test assigned or cleared, such as the send-rule,
    // account-wizard and tracking openers or a nulled body editor.
    m_factory = WindowFactory();
    // The body editor writes an HTML body, as issue 29's window does at a save.
    m_factory.frmMessageBodyEditor = [this](QWidget *, const clsMailPtr &mail,
                                            const QStringList &fields) {
        // The body it writes is built from the field names the wizard passes in. For the header of
        // listFile() the result is "<p>[Email] [Name]</p>".
        m_edited << mail;
        mail->MessageType = 1;
        mail->MessageHTML123 = "<p>" + fields.join(' ') + "</p>";
    };
    // The real send-window entry points are kept so that sendReachesTheSendWindowAfterTheStore can
    // see the stored mail arrive there through sendWindowHolds.
    m_factory.QueueSendMail = &frmSendMailX::Queue;
    m_factory.StartSendWindow = &frmSendMailX::Start;
}

void TestCampaignWizard::cleanup()
{
    // The wizard goes first, while the catalog it uses still exists. QTRY_VERIFY keeps processing
    // events until the send window reports that it has unloaded.
    m_wizard.reset();
    frmSendMailX::UnloadSendWindow();
    QTRY_VERIFY(!frmSendMailX::loaded());
    m_catalog.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
    // A stored outbox mail sets this global to -1 (see throughEveryPageAndBack), so it is zeroed
    // here for the next test.
    Globals::g_bOutboxChanged = 0;
}

QString TestCampaignWizard::listFile()
{
    // The header holds two fields, which become the two entries of cboColumnName and the text the
    // fake editor writes. The single data row makes the list hold one recipient.
    return m_folder->writeFile("MailingList/spring.txt", "[Email],[Name]\r\na@x.test,Ann\r\n");
}

frmCampaignWizard *TestCampaignWizard::wizard(qint16 startFrame, const clsMailPtr &mail)
{
    // The catalog, the start frame and the optional mail must be set before Form_Load, which fills
    // the pages from them. show() is needed for the visibility checks and for close() and Escape
    // to reach the window.
    m_wizard = std::make_unique<frmCampaignWizard>(m_factory);
    m_wizard->setCatalog(m_catalog);
    m_wizard->setStartFrame(startFrame);
    if (mail)
        m_wizard->setObject(mail);
    m_wizard->Form_Load();
    m_wizard->show();
    return m_wizard.get();
}

void TestCampaignWizard::next(frmCampaignWizard *w, int times)
{
    // A click may leave the page unchanged when that page's check refuses, so callers compare
    // CurrentStep afterwards.
    for (int i = 0; i < times; ++i)
        w->cmdNext->click();
}

void TestCampaignWizard::stepMachine_data()
{
    // Frame 1 opens on the list of existing campaigns; frame 2 starts on the recipients page.
    QTest::addColumn<int>("startFrame");
    QTest::newRow("open mode") << 1;
    QTest::newRow("new-campaign mode") << 2;
}

void TestCampaignWizard::stepMachine()
{
    QFETCH(int, startFrame);
    // A draft for Zeta covering every address ("1-"). Open mode must list it, and choosing it
    // fills the later pages.
    auto stored = clsMailPtr::create();
    stored->MailType = clsMail::Draft;
    stored->MailTo = listFile();
    stored->Subject = "Stored";
    stored->Account = "Zeta";
    stored->EmailToSend = "1-";
    QVERIFY(m_catalog->AddMail(stored));

    frmCampaignWizard *w = wizard(qint16(startFrame));
    QCOMPARE(w->CurrentStep(), startFrame);
    QVERIFY(!w->cmdBack->isEnabled());
    // New-campaign mode has one step label fewer, so its titles and red markers sit one lower. At
    // page 9 the title reads "Step 8" with lblStep[7] red, against "Step 9" and lblStep[8] in open
    // mode.
    QCOMPARE(w->lblStep[8]->isHidden(), startFrame == 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mailing Campaign Wizard - Step 1"));
    if (startFrame == 1) {
        QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 1);
        w->lvwCampaigns->setCurrentItem(w->lvwCampaigns->topLevelItem(0));
        next(w);
        QCOMPARE(w->txtExistMailingList->text(), stored->MailTo);
        QVERIFY(w->cmdBack->isEnabled());
    } else {
        w->txtExistMailingList->setText(listFile());
    }
    // The path is 2, 3, then 4; the body editor runs on leaving page 3. The subject is typed here
    // but checked on leaving page 5, and the account on leaving page 6.
    next(w); // page 3
    next(w); // page 4: the body editor ran with the list's fields
    QCOMPARE(m_edited.size(), 1);
    QCOMPARE(m_edited[0]->MessageHTML123, QStringLiteral("<p>[Email] [Name]</p>"));
    w->txtSubject->setText("Spring");
    next(w, 2); // page 6
    w->lvwAccount->setCurrentItem(w->lvwAccount->topLevelItem(0));
    next(w, 2); // page 8
    QCOMPARE(w->CurrentStep(), 8);
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Send Time"));
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Next"));
    // The stored campaign is a draft; "Send Now" turns Next into Send.
    QCOMPARE(w->optSendTime[3]->isChecked(), startFrame == 1);
    // Clicking the first send-time option overrides whatever the stored draft preselected, so both
    // modes reach the Send page.
    w->optSendTime[0]->click();
    next(w);
    QCOMPARE(w->CurrentStep(), 9);
    QCOMPARE(w->windowTitle(),
             "Mailing Campaign Wizard - Step " + QString::number(startFrame == 2 ? 8 : 9));
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Send mail"));
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Send"));
    QCOMPARE(w->cmdNext->text(), QStringLiteral("Send"));
    // Only the current step's label is red: the label of the step before it must have lost the
    // colour.
    const int mark = startFrame == 2 ? 7 : 8;
    QVERIFY(w->lblStep[mark]->styleSheet().contains("#ff0000"));
    QVERIFY(!w->lblStep[mark - 1]->styleSheet().contains("#ff0000"));

    w->cmdBack->click();
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Next"));
    // Back undoes the Send relabelling. The "&" marks the keyboard mnemonic of the button.
    QCOMPARE(w->cmdNext->text(), QStringLiteral("&Next >"));
    // The fourth send-time option leads to a Finish page instead, so the final button stores the
    // mail without sending it.
    w->optSendTime[3]->click();
    next(w);
    QCOMPARE(w->lblTitle->text(), QStringLiteral("Finish"));
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Finish"));
    // Back as far as the first page of the mode, and no further.
    for (int i = 0; i < 10; ++i)
        w->cmdBack->click();
    QCOMPARE(w->CurrentStep(), startFrame);
    // A complete walk with valid pages must never raise a message box.
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestCampaignWizard::pageChecks_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<Pages>("pages");
    // Passed to Check as the recipient type. Rows using 0 go with a single-address recipient,
    // which is what makes "You have only one address" apply.
    QTest::addColumn<int>("recipientType");
    QTest::addColumn<QString>("refusal"); // the first words, empty when it passes
    QTest::addColumn<int>("focus");

    // Copies the good set and applies the row's change, so each row differs from goodPages in one
    // place.
    const auto with = [](auto change) {
        Pages p = goodPages();
        change(p);
        return p;
    };
    using F = CampaignWizardRules::Focus;
    QTest::newRow("2 passes") << 2 << goodPages() << 1 << "" << int(F::None);
    QTest::newRow("2 no list") << 2 << with([](Pages &p) { p.existingList.clear(); }) << 1
                               << "You did not select" << int(F::cmdExistMailingList);
    // A bare address in the existing-list field is refused with the send-failure text, and focus
    // goes to the text field rather than the chooser button.
    QTest::newRow("2 list is an address")
        << 2 << with([](Pages &p) { p.existingList = "a@x.test"; }) << 1
        << "The message could not be sent." << int(F::txtExistMailingList);
    QTest::newRow("2 new list empty")
        << 2 << with([](Pages &p) { p.recipientOption = 2; }) << 1
        << "The new mailing list field is empty" << int(F::txtNewmailingList);
    // A bare file name is refused while an absolute path passes, so the new-list check needs a
    // full path.
    QTest::newRow("2 new list not a path") << 2 << with([](Pages &p) {
        p.recipientOption = 2;
        p.newList = "list.txt";
    }) << 1 << "The mailing list file you have created is invalid"
                                           << int(F::txtNewmailingList);
    QTest::newRow("2 new list, either style") << 2 << with([](Pages &p) {
        p.recipientOption = 2;
        p.newList = "/home/u/list.txt";
    }) << 1 << "" << int(F::None);
    QTest::newRow("2 single empty") << 2 << with([](Pages &p) { p.recipientOption = 3; }) << 0
                                    << "Please enter an email address." << int(F::txtSingleAddress);
    QTest::newRow("2 single invalid") << 2 << with([](Pages &p) {
        p.recipientOption = 3;
        p.singleAddress = "nobody";
    }) << 0 << "The email address you have entered is invalid"
                                      << int(F::txtSingleAddress);
    QTest::newRow("5 no subject") << 5 << with([](Pages &p) { p.subject.clear(); }) << 1
                                  << "Please enter a subject" << int(F::txtSubject);
    // An empty selection gives different texts depending on accountRows: 1 asks the user to select
    // an account, 0 says there is none yet. Neither moves the focus.
    QTest::newRow("6 none selected") << 6 << with([](Pages &p) { p.account.clear(); }) << 1
                                     << "Please select a mail account" << int(F::None);
    QTest::newRow("6 no accounts") << 6 << with([](Pages &p) {
        p.account.clear();
        p.accountRows = 0;
    }) << 1 << "You do not have a Mail Account yet"
                                   << int(F::None);
    // Page 7 in its order: range, then filter, then BCC.
    const auto range = [](QString from, QString to) {
        return [from, to](Pages &p) {
            p.sendAll = false;
            p.from = from;
            p.to = to;
            p.applyFilter = true; // would refuse too, after the range
        };
    };
    QTest::newRow("7 from not numeric")
        << 7 << with(range("x", "")) << 1 << "Please enter a numeric value for 'Start:'"
        << int(F::txtSendNumStart);
    QTest::newRow("7 to not numeric")
        << 7 << with(range("5", "y")) << 1 << "Please enter a numeric value for 'To:'"
        << int(F::txtSendNumEnd);
    QTest::newRow("7 from above to")
        << 7 << with(range("5", "3")) << 1 << "The Start posiiton" << int(F::txtSendNumStart);
    QTest::newRow("7 single address from 2")
        << 7 << with(range("2", "")) << 0 << "You have only one address" << int(F::None);
    QTest::newRow("7 filter without field")
        << 7 << with(range("5", "")) << 1 << "Please select a field name." << int(F::cboColumnName);
    // BCC without a display address would also be refused, but the filter refusal comes first.
    QTest::newRow("7 filter without value") << 7 << with([](Pages &p) {
        p.applyFilter = true;
        p.fieldIndex = 0;
        p.bcc = true;
    }) << 1 << "Please enter a \"Equals\" value."
                                            << int(F::txtValue);
    QTest::newRow("7 bcc without address")
        << 7 << with([](Pages &p) { p.bcc = true; }) << 1 << "Please enter a display address"
        << int(F::txtDisplyAddr);
    // Check is given kNow plus 400 ms. A sendAt of 9:29:59 is refused, while 9:30:00 in the next
    // row passes although it is 0.4 s earlier, so a time within the current second is not treated
    // as past.
    QTest::newRow("8 one second ago") << 8 << with([](Pages &p) {
        p.sendTime = 2;
        p.sendAt = kNow.addSecs(-1);
    }) << 1 << "The 'Send Time' you specified"
                                      << int(F::dtSentTime);
    QTest::newRow("8 this second")
        << 8 << with([](Pages &p) { p.sendTime = 2; }) << 1 << "" << int(F::None);
    // The third send-time option needs a rule, and goodPages selects none.
    QTest::newRow("8 rule not chosen") << 8 << with([](Pages &p) { p.sendTime = 3; }) << 1
                                       << "Please select a send rule." << int(F::lstsendRule);
}

void TestCampaignWizard::pageChecks()
{
    QFETCH(int, page);
    QFETCH(Pages, pages);
    QFETCH(int, recipientType);
    QFETCH(QString, refusal);
    QFETCH(int, focus);
    const auto finding =
        CampaignWizardRules::Check(page, pages, qint16(recipientType), kNow.addMSecs(400));
    // An empty finding means the page passes; a refusal must begin with the expected words.
    QCOMPARE(bool(finding), !refusal.isEmpty());
    if (finding) {
        QVERIFY2(finding->text.startsWith(refusal), qPrintable(finding->text));
        using F = CampaignWizardRules::Focus;
        QCOMPARE(int(finding->focus), focus);
        // Every row requires productTitle to be set exactly when the focus goes to the send-time
        // field.
        QCOMPARE(finding->productTitle, focus == int(F::dtSentTime));
    }
}

void TestCampaignWizard::storedForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("sendAll");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Stored forms of EmailToSend: "1-" means every address, "5-" from the fifth on, a bare "200"
    // the first 200, and "20-300" a closed range.
    QTest::newRow("all") << "1-" << true << ""
                         << "";
    QTest::newRow("from 5 on") << "5-" << false << "5"
                               << "";
    QTest::newRow("a count") << "200" << false << "1"
                             << "200";
    QTest::newRow("a range") << "20-300" << false << "20"
                             << "300";
}

void TestCampaignWizard::storedForms()
{
    QFETCH(QString, stored);
    QFETCH(bool, sendAll);
    QFETCH(QString, from);
    QFETCH(QString, to);
    clsMail mail;
    mail.EmailToSend = stored;
    Pages p;
    CampaignWizardRules::Fill(mail, p);
    QCOMPARE(p.sendAll, sendAll);
    QCOMPARE(p.from, from);
    QCOMPARE(p.to, to);
    // Parsing and writing back must round-trip, except that a bare count comes back in range form:
    // "200" becomes "1-200".
    QCOMPARE(CampaignWizardRules::SendRangeOf(p), stored == "200" ? "1-200" : stored);
}

void TestCampaignWizard::throughEveryPageAndBack()
{
    const QString list = listFile();
    const QString attachment = m_folder->writeFile("Files/a.pdf", "%PDF");
    frmCampaignWizard *w = wizard(2);
    // Page 2: a list picked from the catalog carries its note.
    w->txtExistMailingList->setText(list + " (Spring)");
    next(w);
    // Page 3: a blank message, then the body editor.
    next(w);
    w->chkTrackingEmail->setChecked(true);
    next(w);
    w->txtSubject->setText("Spring sale");
    m_dialogs->setNextFileName(attachment);
    w->cmdAttach->click();
    // Attaching the same file a second time adds no row.
    m_dialogs->setNextFileName(attachment); // listed once
    w->cmdAttach->click();
    QCOMPARE(w->lvwAttach->topLevelItemCount(), 1);
    // The first priority option is stored as 1. Checked boxes such as RequestRead and BCC are
    // stored as -1.
    w->optPriority[0]->click();
    w->chkRequestRead->setChecked(true);
    next(w);
    QCOMPARE(w->lvwAccount->topLevelItemCount(), 2);
    w->lvwAccount->setCurrentItem(w->lvwAccount->topLevelItem(1));
    next(w);
    QCOMPARE(w->cboColumnName->count(), 2);
    w->optSendNum[1]->click();
    w->txtSendNumStart->setText("5");
    // The advanced button shows fraOptions and relabels itself. The filter and BCC controls used
    // next sit inside that frame.
    w->cmdAdvanceSetting->click();
    QVERIFY(w->fraOptions->isVisibleTo(w));
    QCOMPARE(w->cmdAdvanceSetting->text(), QStringLiteral("Hide Options Setting"));
    w->chkApplyFilter->click();
    w->cboColumnName->setCurrentIndex(1);
    // Stored as "[Name]=Ann, Bob": the chosen column, "=", and the value as typed.
    w->txtValue->setText("Ann, Bob");
    w->chkBCC->click();
    w->txtDisplyAddr->setText("news@x.test");
    next(w);
    // A send time two days ahead goes to the Outbox as waiting, with no rule, and is not handed to
    // the send window.
    w->optSendTime[1]->click();
    const QDateTime at = kNow.addDays(2);
    w->dtSentTime->setDateTime(at);
    next(w);
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Finish"));
    // Finish stores the mail and hides the wizard; the mail gets a nonzero id from the catalog.
    next(w);
    QVERIFY(!w->isVisible());
    QVERIFY(m_dialogs->messages().isEmpty());

    const qint32 id = w->Object()->id;
    QVERIFY(id != 0);
    const clsMailPtr stored = m_catalog->GetMail(id);
    QVERIFY(stored);
    QCOMPARE(stored->MailTo, list);
    QCOMPARE(stored->MessageType, 1);
    QCOMPARE(stored->MessageHTML123, QStringLiteral("<p>[Email] [Name]</p>"));
    QVERIFY(stored->TrackingEmail);
    QCOMPARE(stored->Subject, QStringLiteral("Spring sale"));
    QCOMPARE(stored->AttachFile, attachment);
    QCOMPARE(stored->Priority, qint16(1));
    QCOMPARE(stored->RequestRead, qint16(-1));
    QCOMPARE(stored->Account, QStringLiteral("Zeta"));
    QCOMPARE(stored->EmailToSend, QStringLiteral("5-"));
    QCOMPARE(stored->NumberofEmailSent, 0);
    QCOMPARE(stored->BCC, qint16(-1));
    QCOMPARE(stored->BCCDisplayAddr, QStringLiteral("news@x.test"));
    QCOMPARE(stored->Sent, StoredDateTime::ToText(at));
    QCOMPARE(stored->SendRuleID, 0);
    QCOMPARE(stored->MailType, qint32(clsMail::Outbox));
    QCOMPARE(stored->Filter, QStringLiteral("[Name]=Ann, Bob"));
    QCOMPARE(stored->Status, qint32(clsMail::StatusWaiting));
    QCOMPARE(Globals::g_bOutboxChanged, qint16(-1));
    QVERIFY(!sendWindowHolds(id));

    // Reopened, the pages show what was stored.
    frmCampaignWizard *again = wizard(2, stored);
    QCOMPARE(again->txtExistMailingList->text(), list);
    next(again);
    QVERIFY(again->optMessageContent[1]->isChecked());
    QVERIFY(again->chkTrackingEmail->isChecked());
    QCOMPARE(again->txtSubject->text(), QStringLiteral("Spring sale"));
    QCOMPARE(again->lvwAttach->topLevelItemCount(), 1);
    QVERIFY(again->optPriority[0]->isChecked());
    QVERIFY(again->chkRequestRead->isChecked());
    QCOMPARE(again->lvwAccount->currentItem()->text(0), QStringLiteral("Zeta"));
    QVERIFY(again->optSendNum[1]->isChecked());
    QCOMPARE(again->txtSendNumStart->text(), QStringLiteral("5"));
    QVERIFY(again->txtSendNumEnd->text().isEmpty());
    QVERIFY(again->chkApplyFilter->isChecked());
    QCOMPARE(again->cboColumnName->currentText(), QStringLiteral("[Name]"));
    QCOMPARE(again->txtValue->text(), QStringLiteral("Ann, Bob"));
    // Stored filter and BCC settings make the options frame open already on reopen.
    QVERIFY(!again->fraOptions->isHidden());
    QVERIFY(again->chkBCC->isChecked());
    QVERIFY(again->optSendTime[1]->isChecked());
    QCOMPARE(again->dtSentTime->dateTime(), at);
}

void TestCampaignWizard::emptyCampaignListOffersANewOne()
{
    // Open mode leaves sent items out, so the only mail here gives an empty campaign list.
    auto sent = clsMailPtr::create();
    sent->MailType = clsMail::SentItems;
    sent->MailTo = "a@x.test";
    QVERIFY(m_catalog->AddMail(sent));
    frmCampaignWizard *w = wizard(1);
    QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 0);
    m_dialogs->setNextAnswer(QMessageBox::No);
    // Answering No keeps the wizard on step 1, and the last of the two recorded messages is the
    // no-campaign question.
    next(w);
    QCOMPARE(w->CurrentStep(), 1);
    QCOMPARE(m_dialogs->messages().size(), 2);
    QVERIFY(m_dialogs->lastMessageText().startsWith("There is not any mail campaign."));

    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // Yes switches to the new-campaign page and its numbering: title "Step 1", Back disabled, and
    // a fresh unsaved mail with id 0.
    next(w);
    QCOMPARE(w->CurrentStep(), 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mailing Campaign Wizard - Step 1"));
    QVERIFY(!w->cmdBack->isEnabled());
    QVERIFY(w->lblStep[8]->isHidden());
    QVERIFY(w->Object());
    QCOMPARE(w->Object()->id, 0);
}

void TestCampaignWizard::campaignListSentItemsAndDelete()
{
    // One mail per folder, each with its own address built from the folder value.
    for (const qint32 folder : {clsMail::Draft, clsMail::SentItems, clsMail::Outbox}) {
        auto mail = clsMailPtr::create();
        mail->MailType = folder;
        mail->MailTo = QStringLiteral("f%1@x.test").arg(folder);
        QVERIFY(m_catalog->AddMail(mail));
    }
    frmCampaignWizard *w = wizard(1);
    QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 2);
    // The toggle is run twice to check that each switch rebuilds the list instead of appending to
    // it: the sent item appears as row 2 and goes away again.
    for (int round = 0; round < 2; ++round) {
        w->chkAllMail->click();
        QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 3);
        QCOMPARE(w->lvwCampaigns->topLevelItem(2)->text(2), QStringLiteral("SentItem"));
        w->chkAllMail->click();
        QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 2);
    }
    QCOMPARE(w->lvwCampaigns->topLevelItem(0)->text(2), QStringLiteral("Draft"));
    QCOMPARE(w->lvwCampaigns->topLevelItem(1)->text(2), QStringLiteral("OutBox"));

    w->lvwCampaigns->setCurrentItem(w->lvwCampaigns->topLevelItem(0));
    m_dialogs->setNextAnswer(QMessageBox::No);
    // Each Delete press asks once. No keeps the row; Yes removes it from the list and from the
    // catalog's unsent mails.
    QTest::keyClick(w->lvwCampaigns, Qt::Key_Delete);
    QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 2);
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(w->lvwCampaigns, Qt::Key_Delete);
    QCOMPARE(m_dialogs->messages().size(), 2);
    QCOMPARE(m_dialogs->messages()[1].title, QStringLiteral("Vevivade"));
    QCOMPARE(w->lvwCampaigns->topLevelItemCount(), 1);
    QCOMPARE(m_catalog->GetNotSendMails()->size(), 1);
}

void TestCampaignWizard::thirdPageWarnsForEitherBody()
{
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Draft;
    mail->MailTo = listFile();
    // MessageType 2 with only a text body: reopening must preselect keeping the existing body.
    mail->MessageType = 2;
    mail->MessageText123 = "Only text";
    QVERIFY(m_catalog->AddMail(mail));
    frmCampaignWizard *w = wizard(2, mail);
    next(w);
    QVERIFY(w->optMessageContent[1]->isChecked());
    w->optMessageContent[0]->click();
    // Answering No to the warning about replacing the body keeps the wizard on page 3 and leaves
    // the text body as it was.
    m_dialogs->setNextAnswer(QMessageBox::No);
    next(w);
    QCOMPARE(w->CurrentStep(), 3);
    QVERIFY(m_dialogs->lastMessageText().startsWith("Warning: by choosing to create"));
    QCOMPARE(mail->MessageText123, QStringLiteral("Only text"));

    // Kept as it is: a plain-text body leaves tracking off and disabled.
    m_factory.frmMessageBodyEditor = nullptr;
    w->optMessageContent[1]->click();
    next(w);
    QCOMPARE(w->CurrentStep(), 4);
    QVERIFY(!w->chkTrackingEmail->isEnabled());
    QVERIFY(!w->chkTrackingEmail->isChecked());
}

void TestCampaignWizard::resumeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("storedSent");
    // Yes keeps the record's own count of 25 and the send status of 40; No sets Menu, zeroes the
    // count and resets the status to 0.
    QTest::newRow("Yes resumes") << int(QMessageBox::Yes) << false << 25;
    QTest::newRow("No starts again") << int(QMessageBox::No) << true << 0;
}

void TestCampaignWizard::resumeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, menu);
    QFETCH(int, storedSent);
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Draft;
    mail->MailTo = listFile();
    mail->Subject = "Half sent";
    mail->Account = "Shop";
    mail->MessageHTML123 = "<p>x</p>";
    mail->EmailToSend = "1-";
    QVERIFY(m_catalog->AddMail(mail));
    // The question reports the 40 held in the send status, not the 25 held in the record.
    modUtility::WriteSendStatus(mail->id, 40);
    const clsMailPtr stored = m_catalog->GetMail(mail->id);
    // The count a send recorded in the record, below the position in send.sts.
    stored->NumberofEmailSent = 25;

    frmCampaignWizard *w = wizard(2, stored);
    // Six clicks from page 2 reach page 8. The stored draft already fills every page, so no check
    // refuses on the way.
    next(w, 6);
    w->optSendTime[3]->click();
    next(w);
    m_dialogs->setNextAnswer(QMessageBox::StandardButton(answer));
    next(w);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QVERIFY(m_dialogs->lastMessageText().startsWith("You have already sent 40 emails last time."));
    QCOMPARE(w->Object()->Menu, menu);
    QCOMPARE(w->Object()->NumberofEmailSent, storedSent);
    QCOMPARE(modUtility::ReadSendStatus(mail->id).toInt(), menu ? 0 : 40);
}

void TestCampaignWizard::failingStoreStaysOnLastPage()
{
    frmCampaignWizard *w = wizard(2);
    w->txtExistMailingList->setText(listFile());
    next(w, 3);
    w->txtSubject->setText("Lost?");
    next(w);
    w->lvwAccount->setCurrentItem(w->lvwAccount->topLevelItem(0));
    next(w, 3);
    QCOMPARE(w->CurrentStep(), 9);
    // With the mail table dropped the store fails. The wizard must then stay open on page 9, show
    // one "Send Mail" error, and leave the send window unloaded.
    QVERIFY(dropTable(QStringLiteral("tblMail")));
    next(w); // Send
    QVERIFY(w->isVisible());
    QCOMPARE(w->CurrentStep(), 9);
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages()[0].title, QStringLiteral("Send Mail"));
    QVERIFY(
        m_dialogs->lastMessageText().startsWith("An error occured while save mail to database("));
    QVERIFY(m_dialogs->lastMessageText().contains("support@"));
    QVERIFY(!frmSendMailX::loaded());
}

void TestCampaignWizard::sendReachesTheSendWindowAfterTheStore()
{
    frmCampaignWizard *w = wizard(2);
    w->txtExistMailingList->setText(listFile());
    next(w, 3);
    w->txtSubject->setText("Now");
    next(w);
    w->lvwAccount->setCurrentItem(w->lvwAccount->topLevelItem(0));
    next(w, 3);
    // New-campaign mode reaches page 9 with Send by default, without any send-time option being
    // chosen.
    QCOMPARE(w->cmdNext->property("Tag").toString(), QStringLiteral("Send"));
    next(w);
    QVERIFY(!w->isVisible());
    const qint32 id = w->Object()->id;
    QVERIFY(id != 0);
    QVERIFY(m_catalog->GetMail(id));
    // Polled with event processing, since the mail can reach the send window after the click
    // returns.
    QTRY_VERIFY(sendWindowHolds(id));
}

void TestCampaignWizard::cancelAsks()
{
    frmCampaignWizard *w = wizard(2);
    w->txtExistMailingList->setText(listFile());
    next(w);
    // Answering No to the cancel question keeps the window open on the page it was on.
    m_dialogs->setNextAnswer(QMessageBox::No);
    w->close();
    QVERIFY(w->isVisible());
    QCOMPARE(w->CurrentStep(), 3);
    QVERIFY(m_dialogs->lastMessageText().startsWith("If you cancel the wizard now"));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // Escape asks the same question; Yes closes the wizard without storing a mail.
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
    QCOMPARE(m_catalog->GetNotSendMails()->size(), 0);
}

void TestCampaignWizard::pageServicesThroughOpeners()
{
    // The rule opener names the rule "Monthly" and adds it to the catalog, so the wizard must
    // refresh lstsendRule from there.
    m_factory.frmSendRule = [this](QWidget *, const clsCatalogPtr &, const clsRulePtr &rule) {
        rule->Name = "Monthly";
        return DialogResult{!m_catalog->AddRule(rule)};
    };
    // The account opener adds "Alpha" only when called with start frame 2. Three accounts with
    // Alpha current therefore show that cmdNewAccount asked for that frame.
    m_factory.frmAccountWizard = [this](QWidget *, const clsCatalogPtr &, qint16 startFrame,
                                        const clsAccountPtr &) {
        auto account = clsAccountPtr::create();
        account->AccountType = 1;
        account->Name = "Alpha";
        account->UserEmail = "alpha@x.test";
        return RecordResult<clsAccountPtr>{startFrame != 2 || !m_catalog->AddAccount(account),
                                           account};
    };
    int signUps = 0;
    // Counts the sign-ups and stores a tracking account in the global register, which later
    // tracking clicks consult.
    m_factory.CreateMailTrackingAccount = [&signUps](QWidget *) {
        ++signUps;
        Globals::g_oRegister.setEmailTrackingAccount("T-1");
    };
    auto draft = clsTemplatePtr::create();
    draft->Name = "Gone";
    // The template's file is never written, so selecting this template must fail on the missing
    // file.
    draft->FileLocation = m_folder->path("Messages/gone.htm");
    QVERIFY(m_catalog->AddMessageTemplate(draft));

    frmCampaignWizard *w = wizard(2);
    w->txtExistMailingList->setText(listFile());
    next(w);
    // A draft whose file is gone: the body stays and the wizard stays on page 3.
    w->optNewMessageContent[1]->click();
    // A zero-delay timer fires once the picker's modal loop is running, then accepts the picker's
    // default choice.
    QTimer::singleShot(0, this, [] {
        auto *picker = qobject_cast<frmSelectMessage *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        picker->cmdOK->click();
    });
    next(w);
    QCOMPARE(w->CurrentStep(), 3);
    QCOMPARE(m_dialogs->lastMessageText(), "File '" + draft->FileLocation + "' not found.");
    QVERIFY(m_edited.isEmpty());

    w->optNewMessageContent[0]->click();
    next(w);
    QCOMPARE(w->CurrentStep(), 4);
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    // With no tracking account, checking tracking asks; Yes runs the sign-up opener once.
    w->chkTrackingEmail->click();
    QCOMPARE(signUps, 1);
    QVERIFY(w->OpenDashboard());
    w->chkTrackingEmail->click();
    w->chkTrackingEmail->click(); // an account is stored now: no question
    QCOMPARE(signUps, 1);
    // The global register outlives this test, so its tracking account is cleared here.
    Globals::g_oRegister.setEmailTrackingAccount(QString());

    w->txtSubject->setText("Services");
    // Two clicks take the wizard from page 4 through the subject check to the account page.
    next(w, 2);
    w->cmdNewAccount->click();
    QCOMPARE(w->lvwAccount->topLevelItemCount(), 3);
    QCOMPARE(w->lvwAccount->currentItem()->text(0), QStringLiteral("Alpha"));
    next(w, 2);
    w->optSendTime[2]->click();
    QCOMPARE(w->lstsendRule->currentRow(), 0);
    // Choosing a rule schedule preselects row 0. The selection is cleared so the check below shows
    // that adding a rule does not select the new row.
    w->lstsendRule->clearSelection();
    w->cmdNewRule->click();
    QCOMPARE(w->lstsendRule->count(), 2);
    QCOMPARE(w->lstsendRule->item(1)->text(), QStringLiteral("Monthly"));
    QVERIFY(!w->lstsendRule->item(1)->isSelected());
    w->lstsendRule->setCurrentRow(1);
    // From the send-time page, one click reaches Finish and the next stores the mail; the stored
    // rule id must equal the id kept in row 1's UserRole data.
    next(w, 2);
    QVERIFY(!w->isVisible());
    const clsMailPtr stored = m_catalog->GetMail(w->Object()->id);
    QCOMPARE(stored->Account, QStringLiteral("Alpha"));
    QCOMPARE(stored->SendRuleID, w->lstsendRule->item(1)->data(Qt::UserRole).toInt());
    QCOMPARE(stored->MailType, qint32(clsMail::Outbox));
}

// QTEST_MAIN supplies main, creating the application object the widgets need. The moc include is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCampaignWizard)
#include "tst_campaignwizard.moc"
