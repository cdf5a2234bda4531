/*
 * Qt Test cases for the campaign editor's options: attachment list rules, recipient
 * classification, preview property filling, and how the frmMail window handles priority, read
 * receipt, tracking, filter, attachments and the mailing-list check. init installs a fake clock,
 * scripted dialogs, fake editor parts and an options maker whose openers only record what they
 * were asked to open in m_opened. Each test then opens windows through open(), so cleanup can
 * delete them. The global tracking account in g_oRegister is cleared in both init and cleanup, so
 * a test that sets one does not carry it into the next. Data rows write "{dir}" where the folder
 * made by listFolder() belongs, and the tests replace it before use.
 */
#include "CampaignAttachmentRow.h"
#include "CampaignAttachments.h"
#include "CampaignBadgeStrip.h"
#include "CampaignOptionsPart.h"
#include "CampaignPreview.h"
#include "FakeCampaignParts.h"
#include "FakeClock.h"
#include "LogFiles.h"
#include "MailingListCheck.h"
#include "PreviewForm.h"
#include "ScriptedDialogs.h"
#include "ShopCatalog.h"
#include "StoredDateTime.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "frmMail.h"
#include "frmOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QtTest>

namespace {

// The fixed moment given to the fake clock and used as "now" by the preview test, so times derived
// from it compare exactly.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30, 0));

// Finds the tool-bar action whose object name is key, such as "EmailTracking" or "Priority".
QAction *toolButton(frmMail &window, const char *key)
{
    return window.tlbMail->findChild<QAction *>(QLatin1String(key));
}

// The badges shown, from the left.
QStringList shownBadges(CampaignBadgeStrip &strip)
{
    // Forces the layout to place the badges now, so the x positions used for sorting are current
    // rather than left over from an earlier pass.
    strip.layout()->activate();
    QList<QFrame *> shown;
    // Visibility is judged relative to the strip, so the result does not depend on whether the
    // window itself is on screen.
    for (QFrame *badge : {strip.picPriority, strip.picFilter, strip.picTrackingEmail})
        if (badge->isVisibleTo(&strip))
            shown << badge;
    std::sort(shown.begin(), shown.end(),
              [](QFrame *a, QFrame *b) { return a->geometry().x() < b->geometry().x(); });
    QStringList names;
    for (const QFrame *badge : shown)
        names << badge->findChild<QLabel *>(QStringLiteral("lbl") + badge->objectName().mid(3))
                     ->text();
    return names;
}

} // namespace

// Qt Test calls init before and cleanup after every private slot, and each *_data slot fills the
// rows that the test slot of the same name fetches.
class TestCampaignOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Rules without the window.
    void attachmentTexts_data();
    void attachmentTexts();
    void attachmentsKeepStoredOrderAndMissingFiles();
    void recipientKinds_data();
    void recipientKinds();
    void previewProperties_data();
    void previewProperties();

    // The window with its real options and a stand-in body.
    void badgesFollowPriorityFilterAndTracking();
    void priorityChecksFollowTheToolBar();
    void readReceiptFlips();
    void trackingWithoutAccount_data();
    void trackingWithoutAccount();
    void trackingFollowsPlainText();
    void optionsDialog_data();
    void optionsDialog();
    void clearFilterHidesBadgeAndMarksChange();
    void addAttachmentsThroughTheDialog();
    void missingAttachmentSurvivesSave();
    void deleteRemovesSelectedRows();
    void attachmentRowGrowsThenScrolls();
    void checkMailingList_data();
    void checkMailingList();
    void baseAddressAskedForRelativePictures();

private:
    frmMail *open(const clsMailPtr &mail);
    CampaignOptionsPart &part(frmMail &window);
    // Writes a file of exactly bytes 'x' characters under Files/ in the test folder and returns
    // its path; the size drives the attachment display text.
    QString file(const QString &name, qsizetype bytes);
    // The folder of the recipient tables' "{dir}": a list file "list.txt"
    // and an Access file "shop.mdb".
    QString listFolder();

    // Made afresh in init and removed in cleanup, so files never carry over between tests.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeCampaignParts> m_parts;
    clsCatalogPtr m_catalog;
    // What the options openers were asked to open, in call order; compared whole by the tracking
    // and mailing-list tests.
    QStringList m_opened;
    // Held as QPointer so a window already destroyed reads as null in cleanup, and deleting null
    // does nothing.
    QList<QPointer<frmMail>> m_windows;
};

void TestCampaignOptions::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    // QVERIFY inside init stops the test before it runs if the folder cannot be made.
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    m_clock = std::make_unique<FakeClock>(kNow);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_parts = std::make_unique<FakeCampaignParts>();
    m_opened.clear();
    CampaignOptionOpeners openers;
    // Records the call and sets an account, so code that looks for an account after sign-up finds
    // one; trackingWithoutAccount's Yes row depends on this to reach the dashboard opener.
    openers.CreateMailTrackingAccount = [this](QWidget *) {
        m_opened << QStringLiteral("sign-up");
        Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-7"));
    };
    openers.EmailTrack = [this] {
        m_opened << QStringLiteral("dashboard");
    };
    openers.CheckMailingList = [this](QWidget *, const QString &listFile) {
        m_opened << QStringLiteral("list utility ") + listFile;
    };
    // Installed before any window opens, so each window built later gets a CampaignOptionsPart
    // with these openers; part() depends on that.
    CampaignEditorParts::optionsMaker() = CampaignOptionsPart::Maker(openers);
    m_catalog = ShopCatalog();
    QVERIFY(m_catalog);
    // Every test starts with no tracking account unless it sets one itself.
    Globals::g_oRegister.setEmailTrackingAccount(QString());
}

void TestCampaignOptions::cleanup()
{
    // Windows go first, before the catalog and the fakes they were opened with are released.
    for (const QPointer<frmMail> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    m_catalog.reset();
    m_parts.reset();
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
    Globals::g_oRegister.setEmailTrackingAccount(QString());
}

frmMail *TestCampaignOptions::open(const clsMailPtr &mail)
{
    frmMail *window = frmMail::Open(m_catalog, mail);
    m_windows << window;
    return window;
}

CampaignOptionsPart &TestCampaignOptions::part(frmMail &window)
{
    // A failed cast means the window was not built by the maker from init; qFatal ends the whole
    // run, because a reference cannot be returned empty.
    auto *options = dynamic_cast<CampaignOptionsPart *>(window.Options());
    if (!options)
        qFatal("the window has no real options part");
    return *options;
}

QString TestCampaignOptions::file(const QString &name, qsizetype bytes)
{
    return m_folder->writeFile(QStringLiteral("Files/") + name, QByteArray(bytes, 'x'));
}

QString TestCampaignOptions::listFolder()
{
    // A list file with an [Email] header and one address on CRLF lines; shop.mdb exists so rows
    // naming it find a file, while rows naming none.mdb or none.txt do not.
    m_folder->writeFile(QStringLiteral("MailingList/list.txt"), "[Email]\r\na@x.test\r\n");
    m_folder->writeFile(QStringLiteral("MailingList/shop.mdb"), "not really");
    return m_folder->path(QStringLiteral("MailingList"));
}

// ---- Rules ----------------------------------------------------------------

void TestCampaignOptions::attachmentTexts_data()
{
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QString>("size");
    // 1024 bytes is still shown in bytes and 1025 is the first size in KB; 1536 / 1024 = 1.5 gives
    // "1.5 KB", and 1025 / 1024, just over 1, keeps the point with no digit after it.
    QTest::newRow("500 bytes") << qsizetype(500) << "500 bytes";
    QTest::newRow("1024 bytes, still in bytes") << qsizetype(1024) << "1024 bytes";
    QTest::newRow("1025 bytes, in KB") << qsizetype(1025) << "1. KB";
    QTest::newRow("1.5 KB") << qsizetype(1536) << "1.5 KB";
}

void TestCampaignOptions::attachmentTexts()
{
    QFETCH(qsizetype, bytes);
    QFETCH(QString, size);
    const QString path = file(QStringLiteral("a.pdf"), bytes);
    CampaignAttachments attachments;
    // Add accepts an existing file that is not already listed.
    QVERIFY(attachments.Add(path));
    // Sizes are written with the user's decimal separator.
    QCOMPARE(attachments.entries().constFirst().display,
             "a.pdf(" + size.replace(QLatin1Char('.'), QLocale().decimalPoint()) + ")");
}

void TestCampaignOptions::attachmentsKeepStoredOrderAndMissingFiles()
{
    const QString a = file(QStringLiteral("a.txt"), 3);
    const QString b = file(QStringLiteral("b.txt"), 4);
    const QString gone = m_folder->path(QStringLiteral("Share/gone.pdf"));
    CampaignAttachments attachments;
    // The input has a leading space, an empty item between two commas and b again in upper case;
    // the expected list shows items trimmed, empties dropped, the case-insensitive duplicate
    // dropped, stored order kept and the missing file kept in place.
    attachments.Populate(QStringLiteral(" ") + b + QStringLiteral(" ,,") + gone + QLatin1Char(',')
                         + a + QLatin1Char(',') + b.toUpper());
    QCOMPARE(attachments.AttachmentList(), b + QLatin1Char(',') + gone + QLatin1Char(',') + a);
    // The missing file is entry 1 because order follows the stored text, not whether the file
    // exists.
    QVERIFY(attachments.entries()[1].missing);
    QCOMPARE(attachments.entries()[1].display, "gone.pdf(missing)");
    // The user cannot add a file that is not there, nor one listed already.
    QVERIFY(!attachments.Add(m_folder->path(QStringLiteral("Files/none.txt"))));
    // The same path in other letters is refused, so matching ignores case.
    QVERIFY(!attachments.Add(a.toUpper()));
    QVERIFY(!attachments.Add(QString()));
    // Remove matches without regard to case too: gone in upper case still takes out gone, leaving
    // only b.
    attachments.Remove({gone.toUpper(), a});
    QCOMPARE(attachments.AttachmentList(), b);
}

void TestCampaignOptions::recipientKinds_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path"); // "{dir}" stands for the list folder
    using K = MailingListCheck::Kind;
    // A note in parentheses after a list file is dropped from the path; a path with backslashes
    // that does not exist here counts as a missing file; a file-based database yields the file
    // after "SN:", a server table yields the whole recipient text, and folders and addresses yield
    // an empty path.
    QTest::newRow("list file") << "{dir}/list.txt" << int(K::ListFile) << "{dir}/list.txt";
    QTest::newRow("list file with its note")
        << "{dir}/list.txt (Spring customers)" << int(K::ListFile) << "{dir}/list.txt";
    QTest::newRow("missing list file")
        << "{dir}/none.txt" << int(K::MissingFile) << "{dir}/none.txt";
    QTest::newRow("drive path") << "C:\\lists\\none.txt" << int(K::MissingFile)
                                << "C:\\lists\\none.txt";
    QTest::newRow("Access database") << "SN:{dir}/shop.mdb(DB:Access;DN:;UN:;PW:;TB:People)"
                                     << int(K::AccessDatabase) << "{dir}/shop.mdb";
    QTest::newRow("missing Access database") << "SN:{dir}/none.mdb(DB:Access;DN:;UN:;PW:;TB:People)"
                                             << int(K::MissingFile) << "{dir}/none.mdb";
    QTest::newRow("SQL Server table")
        << "SN:db.x.test(DB:SQL Server;DN:shop;UN:sa;PW:pw;TB:People)" << int(K::OutsideDatabase)
        << "SN:db.x.test(DB:SQL Server;DN:shop;UN:sa;PW:pw;TB:People)";
    QTest::newRow("Outlook folder") << "OutLook-Contacts(ID:0A1B)" << int(K::OutlookFolder) << "";
    QTest::newRow("valid address") << "ann@example.com" << int(K::ValidAddress) << "";
    QTest::newRow("invalid address") << "ann at x" << int(K::InvalidAddress) << "";
}

void TestCampaignOptions::recipientKinds()
{
    QFETCH(QString, recipient);
    QFETCH(int, kind);
    QFETCH(QString, path);
    const QString folder = listFolder();
    // QString::replace changes the fetched copy in place, so recipient is passed with the folder
    // already filled in.
    const MailingListCheck::Verdict verdict =
        MailingListCheck::Classify(recipient.replace(QStringLiteral("{dir}"), folder));
    QCOMPARE(int(verdict.kind), kind);
    QCOMPARE(verdict.path, path.replace(QStringLiteral("{dir}"), folder));
}

void TestCampaignOptions::previewProperties_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("mailTo");
    QTest::addColumn<int>("listType");
    const QString database = QStringLiteral("SN:db(DB:SQL Server;DN:d;UN:u;PW:p;TB:t)");
    // A 300-character folder id is kept whole in MailTo, while a plain path is cut: "/" plus 300
    // p's becomes 250 characters, "/" plus 249 p's.
    const QString outlook =
        QStringLiteral("OutLook-Contacts(ID:") + QString(300, 'A') + QLatin1Char(')');
    // The expected list type is 0 for a database, 1 for a contacts folder, and 3 for a list file
    // or a single address.
    QTest::newRow("database") << database << database << 0;
    QTest::newRow("Outlook folder, however long") << outlook << outlook << 1;
    QTest::newRow("list file with its note") << "/data/spring.txt (Spring)"
                                             << "/data/spring.txt" << 3;
    QTest::newRow("single address") << "ann@x.test"
                                    << "ann@x.test" << 3;
    QTest::newRow("long path cut to 250")
        << QLatin1Char('/') + QString(300, 'p') << QLatin1Char('/') + QString(249, 'p') << 3;
}

void TestCampaignOptions::previewProperties()
{
    QFETCH(QString, to);
    QFETCH(QString, mailTo);
    QFETCH(int, listType);
    CampaignPreview::Input input;
    // Account is expected to be the text before " (", here "Shop Mail".
    input.from = QStringLiteral("Shop Mail (shop@x.test)");
    input.priority = 3;
    // A 160-character subject is expected cut to 150.
    input.subject = QString(160, 's');
    input.tracking = true;
    input.body = QStringLiteral("<p>Hi</p>");
    input.to = to;
    // Send time 1 takes sendAt, two days after now; send time 2 takes now itself.
    input.sendTime = 1;
    input.sendAt = kNow.addDays(2);
    input.now = kNow;
    input.attachments = QStringLiteral("/a.pdf,/b.pdf,/c.pdf");
    PreviewProperties properties;
    // Preset so the first Fill can be seen replacing MailBody.
    properties.MailBody = QStringLiteral("earlier");
    CampaignPreview::Fill(input, properties);
    QCOMPARE(properties.Account, "Shop Mail");
    QCOMPARE(properties.From, input.from);
    QCOMPARE(properties.Priority, qint16(3));
    QCOMPARE(properties.Subject, QString(150, 's'));
    QVERIFY(properties.IsMailTracking);
    QCOMPARE(properties.MailBody, "<p>Hi</p>");
    QCOMPARE(properties.MailTo, mailTo);
    QCOMPARE(properties.ListType, qint16(listType));
    QCOMPARE(properties.Send, StoredDateTime::ToText(kNow.addDays(2)));
    QCOMPARE(properties.AttachFile, input.attachments);

    // "Send Rules" shows the current time; no body leaves the last one, and
    // a plain-text body arrives as escaped HTML.
    input.sendTime = 2;
    // With no body, the second Fill leaves MailBody as the first Fill set it.
    input.body.reset();
    CampaignPreview::Fill(input, properties);
    QCOMPARE(properties.Send, StoredDateTime::ToText(kNow));
    QCOMPARE(properties.MailBody, "<p>Hi</p>");
    // Plain text has < and & escaped, a <br> put before each CRLF while the CRLF is kept, and the
    // whole wrapped in html and body tags.
    QCOMPARE(CampaignPreview::PlainTextAsHtml(QStringLiteral("a < b\r\nHi & bye")),
             "<html><body>a &lt; b<br>\r\nHi &amp; bye</body></html>");
}

// ---- The window -----------------------------------------------------------

void TestCampaignOptions::badgesFollowPriorityFilterAndTracking()
{
    // With an account known, turning tracking on asks no question.
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-7"));
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    CampaignBadgeStrip &strip = *options.Picture1;
    QCOMPARE(window.findChild<CampaignBadgeStrip *>(QStringLiteral("Picture1")), &strip);
    // With no badge to show, the whole strip is hidden.
    QVERIFY(!strip.isVisibleTo(&window));

    struct Step
    {
        std::function<void()> action;
        QStringList shown;
    };
    // Each step acts, then lists the badges expected from left to right: priority, filter,
    // tracking. Priority 1 shows High, 2 shows no priority badge, and 3 shows Low. The filter
    // badge appears only after UpdateStatusBadges, since setting the Filter field alone does not
    // redraw.
    const QList<Step> steps = {
        {[&] { options.mnuPriorityItems_Click(1); }, {"High Priority"}},
        {[&] {
             window.Object()->Filter = QStringLiteral("[City]=Rome");
             options.UpdateStatusBadges();
         },
         {"High Priority", "Filter apply"}},
        {[&] { window.tlbMail_ButtonClick(QStringLiteral("EmailTracking")); },
         {"High Priority", "Filter apply", "Email Tracking"}},
        {[&] { options.mnuPriorityItems_Click(2); }, {"Filter apply", "Email Tracking"}},
        {[&] { options.mnuPriorityItems_Click(3); },
         {"Low Priority", "Filter apply", "Email Tracking"}},
        {[&] {
             window.Object()->Filter.clear();
             options.mnuPriorityItems_Click(2);
             // mnuToolsItem_Click(n) works on mnuToolsItem[n - 1]; here 7 turns tracking off,
             // leaving the strip empty.
             options.mnuToolsItem_Click(7);
         },
         {}},
    };
    // After every step the strip is visible only when some badge shows, and the tracking tool
    // button is checked exactly when the tracking badge shows.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        steps[i].action();
        QCOMPARE(shownBadges(strip), steps[i].shown);
        QCOMPARE(strip.isVisibleTo(&window), !steps[i].shown.isEmpty());
        QCOMPARE(toolButton(window, "EmailTracking")->isChecked(),
                 steps[i].shown.contains("Email Tracking"));
    }
    // At least one step marked the campaign as changed.
    QVERIFY(window.state().m_bChanged);
    // The hidden priority badge took the Normal picture.
    QCOMPARE(strip.imgPriority->pixmap().cacheKey(), strip.imgPriorityNormal->pixmap().cacheKey());
}

void TestCampaignOptions::priorityChecksFollowTheToolBar()
{
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    // A submenu choice on the Priority button sets the stored priority directly.
    window.tlbMail_ButtonMenuClick(QStringLiteral("Priority"), 3);
    QCOMPARE(window.state().m_iPriority, qint16(3));
    // A click on the button itself is High; the checks follow when the
    // submenu opens, not before.
    window.tlbMail_ButtonClick(QStringLiteral("Priority"));
    window.tlbMail_ButtonMenuClick(QStringLiteral("Priority"), 3);
    // Emitted by hand because the priority checks are only brought in line with the state when the
    // submenu is about to show.
    Q_EMIT options.mnuPriority->aboutToShow();
    QList<bool> checks;
    for (const QAction *item : options.mnuPriorityItems)
        checks << item->isChecked();
    // Only the third item, priority 3, is checked after the last choice.
    QCOMPARE(checks, (QList<bool>{false, false, true}));
    QVERIFY(window.state().m_bChanged);
    // Tools item 4 carries the priority submenu, and item 0 is hidden.
    QCOMPARE(options.mnuToolsItem[4]->menu(), options.mnuPriority);
    QVERIFY(!options.mnuToolsItem[0]->isVisible());
}

void TestCampaignOptions::readReceiptFlips()
{
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    // Item 5 is the read-receipt switch; triggering it and mnuToolsItem_Click(6) both flip the
    // same item.
    QAction *item = options.mnuToolsItem[5];
    item->trigger();
    QVERIFY(item->isChecked());
    QVERIFY(window.state().m_bRequestRead);
    QVERIFY(window.state().m_bChanged);
    options.mnuToolsItem_Click(6);
    QVERIFY(!item->isChecked());
    QVERIFY(!window.state().m_bRequestRead);
}

void TestCampaignOptions::trackingWithoutAccount_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::newRow("No") << false;
    QTest::newRow("Yes, signed up") << true;
}

void TestCampaignOptions::trackingWithoutAccount()
{
    QFETCH(bool, signUp);
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    // The scripted answer is consumed by the one question this trigger raises.
    m_dialogs->setNextAnswer(signUp ? QMessageBox::Yes : QMessageBox::No);
    // The tool-bar button presses itself; the switch decides what it shows.
    toolButton(window, "EmailTracking")->trigger();
    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest &question = m_dialogs->messages().constFirst();
    QCOMPARE(question.title, "Track email campaign");
    QCOMPARE(question.text,
             "You did not sign up Email Tracking Account yet. You need to create an Email "
             "Tracking account before before using this feature.\r\n\r\n\r\nDo you want to "
             "sign up an Email Tracking Account now?");
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // Yes opens sign-up and then the dashboard, in that order; No opens nothing, leaves tracking
    // off and does not mark a change.
    QCOMPARE(m_opened, signUp ? QStringList({"sign-up", "dashboard"}) : QStringList());
    QCOMPARE(options.TrackingChecked(), signUp);
    QCOMPARE(options.mnuToolsItem[6]->isChecked(), signUp);
    QCOMPARE(toolButton(window, "EmailTracking")->isChecked(), signUp);
    QCOMPARE(options.Picture1->picTrackingEmail->isVisibleTo(&window), signUp);
    QCOMPARE(window.state().m_bChanged, signUp);

    // With an account known the switch flips without a question.
    m_dialogs->clear();
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-7"));
    // A second flip reverses the first: on after Yes becomes off, off after No becomes on.
    options.mnuToolsItem[6]->trigger();
    QCOMPARE(options.TrackingChecked(), !signUp);
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestCampaignOptions::trackingFollowsPlainText()
{
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-7"));
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    options.mnuToolsItem_Click(7);
    QVERIFY(options.TrackingChecked());
    // Mode 2 is a plain-text body.
    m_parts->body->SetMode(2);
    // The Tools menu checks the body mode as it opens: the tracking item is disabled and tracking
    // is forced off, with the tool button and strip following.
    Q_EMIT options.mnuTools->aboutToShow();
    QVERIFY(!options.mnuToolsItem[6]->isEnabled());
    QVERIFY(!options.TrackingChecked());
    QVERIFY(!toolButton(window, "EmailTracking")->isChecked());
    QVERIFY(!options.Picture1->isVisibleTo(&window));
    // Clicking the disabled tracking item while the body is plain text still leaves tracking off.
    options.mnuToolsItem_Click(7);
    QVERIFY(!options.TrackingChecked());
    // Back in HTML mode the item is enabled again, but tracking stays off rather than coming back.
    m_parts->body->SetMode(1);
    Q_EMIT options.mnuTools->aboutToShow();
    QVERIFY(options.mnuToolsItem[6]->isEnabled());
    QVERIFY(!options.mnuToolsItem[6]->isChecked());
}

void TestCampaignOptions::optionsDialog_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("throughTheBadge");
    QTest::newRow("OK from the Tools menu") << true << false;
    QTest::newRow("OK from the filter badge") << true << true;
    QTest::newRow("Cancel") << false << false;
}

void TestCampaignOptions::optionsDialog()
{
    QFETCH(bool, ok);
    QFETCH(bool, throughTheBadge);
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Draft;
    // writeFile returns the path, stored as the recipient; the list's two header columns give the
    // two personalise fields checked below.
    mail->MailTo = m_folder->writeFile(QStringLiteral("MailingList/list.txt"),
                                       "[Email],[City]\r\na@x.test,Rome\r\n");
    mail->Subject = QStringLiteral("Spring");
    mail->Account = QStringLiteral("Shop");
    mail->MessageType = 1;
    mail->MessageHTML123 = QStringLiteral("<p>Hi</p>");
    mail->Filter = QStringLiteral("[Email]=a@x.test");
    // The mail is stored and then reopened from the catalog, so the window starts from stored
    // state and the saved record can be read back afterwards.
    QVERIFY(m_catalog->AddMail(mail));
    frmMail &window = *open(m_catalog->GetMail(mail->id));
    CampaignOptionsPart &options = part(window);
    QCOMPARE(window.cboCustomFields->count(), 2);

    // The dialog offers the personalise fields; OK with no filter change
    // still counts, since BCC mode lives in the campaign alone.
    QStringList offered;
    // A zero-delay timer runs inside the modal dialog's own event loop, after the dialog is shown,
    // because the click or trigger below does not return until the dialog closes.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<frmOption *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (int i = 0; i < dialog->cboColumnName->count(); ++i)
            offered << dialog->cboColumnName->itemText(i);
        dialog->chkBCC->setChecked(true);
        dialog->txtDisplyAddr->setText(QStringLiteral("list@x.test"));
        // Turning off the filter makes OK clear the campaign's filter.
        dialog->chkApplyFilter->setChecked(false);
        (ok ? dialog->cmdOK : dialog->cmdCancel)->click();
    });
    if (throughTheBadge)
        QTest::mouseClick(options.Picture1->lblFilter, Qt::LeftButton);
    else
        options.mnuToolsItem[2]->trigger();
    QCOMPARE(offered, (QStringList{"[Email]", "[City]"}));
    // Option edits set m_bOptionChanged instead of m_bChanged, and only when OK is pressed.
    QVERIFY(!window.state().m_bChanged);
    QCOMPARE(window.state().m_bOptionChanged, ok);
    // After OK the filter is cleared, so its badge hides; Cancel keeps the filter and the badge.
    QCOMPARE(options.Picture1->picFilter->isVisibleTo(&window), !ok);
    QCOMPARE(window.Object()->Filter, ok ? "" : "[Email]=a@x.test");

    // The save writes BCC, the display address and the filter, and clears m_bOptionChanged.
    QVERIFY(window.SaveToSendLater());
    const clsMailPtr stored = m_catalog->GetMail(mail->id);
    QCOMPARE(stored->BCC != 0, ok);
    QCOMPARE(stored->BCCDisplayAddr, ok ? "list@x.test" : "");
    QCOMPARE(stored->Filter, ok ? "" : "[Email]=a@x.test");
    QVERIFY(!window.state().m_bOptionChanged);
}

void TestCampaignOptions::clearFilterHidesBadgeAndMarksChange()
{
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct-7"));
    auto mail = clsMailPtr::create();
    mail->Filter = QStringLiteral("[City]=Rome");
    frmMail &window = *open(mail);
    CampaignOptionsPart &options = part(window);
    options.mnuToolsItem_Click(7);
    // Cleared after tracking is turned on, so the check below shows ClearFilter itself marked the
    // change.
    window.state().m_bChanged = false;
    QCOMPARE(shownBadges(*options.Picture1), (QStringList{"Filter apply", "Email Tracking"}));
    // Recorded to show that ClearFilter hides the filter badge without laying the strip out again.
    const int trackingAt = options.Picture1->picTrackingEmail->x();
    options.ClearFilter();
    QVERIFY(mail->Filter.isEmpty());
    QVERIFY(!options.Picture1->picFilter->isVisibleTo(&window));
    QVERIFY(window.state().m_bChanged);
    // The tracking badge stays where it was until the next redraw.
    QCOMPARE(options.Picture1->picTrackingEmail->x(), trackingAt);
}

void TestCampaignOptions::addAttachmentsThroughTheDialog()
{
    const QString report = file(QStringLiteral("Report.pdf"), 500);
    // The same name in other letters, used below to show the row matches paths without regard to
    // case.
    const QString other = file(QStringLiteral("REPORT.PDF"), 700);
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    // The attachment row stays hidden until the first file is added.
    CampaignAttachmentRow &row = *options.attachmentRow;
    QVERIFY(!row.isVisibleTo(&window));

    // Cancelling adds nothing and leaves the change flag alone.
    window.tlbMail_ButtonClick(QStringLiteral("Attach"));
    // No file name was scripted yet, so the one dialog shown returns nothing and the window treats
    // it as cancelled; its filter text is expected exactly.
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    QCOMPARE(m_dialogs->fileDialogs().constFirst().filter, "All Files(*.*) (*)");
    QVERIFY(!window.state().m_bChanged);
    QVERIFY(!row.isVisibleTo(&window));

    m_dialogs->setNextFileName(report);
    window.tlbMail_ButtonClick(QStringLiteral("Attach"));
    QVERIFY(window.state().m_bChanged);
    QVERIFY(row.isVisibleTo(&window));
    QCOMPARE(row.lblAttach->text(), "Attach:");
    QCOMPARE(row.lblAttach->buddy(), row.lvwAttach);
    QCOMPARE(row.lvwAttach->count(), 1);
    QCOMPARE(row.lvwAttach->item(0)->text(), "Report.pdf(500 bytes)");
    // Each row keeps "Key=" plus the full path in ListItemKeyRole, so rows are found by path
    // rather than by the text shown.
    QCOMPARE(row.lvwAttach->item(0)->data(modUtility::ListItemKeyRole).toString(), "Key=" + report);

    // The same file in other letters is listed once and changes nothing.
    window.state().m_bChanged = false;
    m_dialogs->setNextFileName(other);
    // Calling the options part directly takes the same Attach path as the tool bar.
    options.ToolButtonClick(QStringLiteral("Attach"), 0);
    QCOMPARE(row.lvwAttach->count(), 1);
    QVERIFY(!window.state().m_bChanged);
    QCOMPARE(options.AttachmentList(), report);

    // A comma in the path would split it in the stored list.
    m_dialogs->setNextFileName(file(QStringLiteral("a,b.pdf"), 10));
    options.ToolButtonClick(QStringLiteral("Attach"), 0);
    // The comma path is refused with a message, so the list still holds one row.
    QCOMPARE(row.lvwAttach->count(), 1);
    QVERIFY(m_dialogs->lastMessageText().startsWith("A file whose name or folder holds a comma"));

    // A click in the list makes it the edit control: no personalise field.
    row.lvwAttach->setFocus();
    // Emitted by hand since a real click is not simulated; the list as edit control leaves no
    // field to personalise into.
    Q_EMIT row.lvwAttach->activated();
    QVERIFY(!window.cboCustomFields->isEnabled());
}

void TestCampaignOptions::missingAttachmentSurvivesSave()
{
    const QString kept = file(QStringLiteral("price.pdf"), 2048);
    const QString gone = m_folder->path(QStringLiteral("Share/terms.pdf"));
    auto mail = clsMailPtr::create();
    mail->MailType = clsMail::Draft;
    mail->MailTo = QStringLiteral("ann@x.test");
    mail->Subject = QStringLiteral("Spring");
    mail->Account = QStringLiteral("Shop");
    mail->MessageType = 1;
    mail->MessageHTML123 = QStringLiteral("<p>Hi</p>");
    // The stored list puts a file that does not exist before one that does.
    mail->AttachFile = gone + QLatin1Char(',') + kept;
    QVERIFY(m_catalog->AddMail(mail));
    frmMail &window = *open(m_catalog->GetMail(mail->id));
    CampaignAttachmentRow &row = *part(window).attachmentRow;
    // Both are listed: the missing one shows "(missing)", carries its full path in the tooltip,
    // and is written to the error log.
    QCOMPARE(row.lvwAttach->count(), 2);
    QCOMPARE(row.lvwAttach->item(0)->text(), "terms.pdf(missing)");
    QVERIFY(row.lvwAttach->item(0)->toolTip().contains(gone));
    QVERIFY(TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error))
                .contains(QByteArray("frmMail_PopulateAttachFiles error: File '" + gone.toUtf8())));

    window.txtSubject->setText(QStringLiteral("Spring offer"));
    QVERIFY(window.SaveToSendLater());
    // The missing path and the stored order both survive the save unchanged.
    QCOMPARE(m_catalog->GetMail(mail->id)->AttachFile, gone + QLatin1Char(',') + kept);
}

void TestCampaignOptions::deleteRemovesSelectedRows()
{
    const QStringList paths = {file(QStringLiteral("a.txt"), 1), file(QStringLiteral("b.txt"), 2),
                               file(QStringLiteral("c.txt"), 3)};
    frmMail &window = *open(clsMailPtr::create());
    CampaignOptionsPart &options = part(window);
    // Each new, existing file is accepted.
    for (const QString &path : paths)
        QVERIFY(options.AddAttachment(path));
    AttachmentListView &list = *options.attachmentRow->lvwAttach;
    // Cleared so the key presses below are judged on their own.
    window.state().m_bChanged = false;

    // Keys other than Delete move and select as usual.
    list.setFocus();
    list.setCurrentRow(0);
    // Shift+Right extends the selection from row 0 to the next row and removes nothing.
    QTest::keyClick(&list, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(list.selectedItems().size(), 2);
    QCOMPARE(list.count(), 3);
    QVERIFY(!window.state().m_bChanged);

    list.clearSelection();
    list.item(0)->setSelected(true);
    list.item(2)->setSelected(true);
    // Delete removes both selected rows, the first and third, leaving b and no selection.
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(options.AttachmentList(), paths[1]);
    QCOMPARE(list.count(), 1);
    QVERIFY(list.selectedItems().isEmpty());
    QVERIFY(window.state().m_bChanged);

    // Delete with nothing selected removes nothing but counts as a change.
    window.state().m_bChanged = false;
    // With nothing selected, Delete still sets the change flag.
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(list.count(), 1);
    QVERIFY(window.state().m_bChanged);

    list.item(0)->setSelected(true);
    QTest::keyClick(&list, Qt::Key_Delete);
    // Removing the last row hides the whole attachment row and empties the stored list.
    QVERIFY(!options.attachmentRow->isVisibleTo(&window));
    QCOMPARE(options.AttachmentList(), "");
}

void TestCampaignOptions::attachmentRowGrowsThenScrolls()
{
    frmMail &window = *open(clsMailPtr::create());
    // A fixed size makes the wrapping of long names, and so the height, repeatable.
    window.resize(700, 500);
    CampaignOptionsPart &options = part(window);
    AttachmentListView &list = *options.attachmentRow->lvwAttach;
    QVERIFY(options.AddAttachment(file(QStringLiteral("first.txt"), 1)));
    // QTRY waits through the event loop until the layout has given the list a height.
    QTRY_VERIFY(list.height() > 0);
    const int oneLine = list.height();
    // The body's top is recorded to show the growing row pushes the body down.
    const int bodyTop = m_parts->body->widget()->y();
    for (int i = 0; i < 12; ++i)
        options.AddAttachment(file(QStringLiteral("attachment-with-a-long-name-%1.txt").arg(i), 1));
    QTRY_VERIFY(list.height() > oneLine);
    QTRY_VERIFY(m_parts->body->widget()->y() > bodyTop);
    const int grown = list.height();
    for (int i = 0; i < 40; ++i)
        options.AddAttachment(file(QStringLiteral("more-%1-with-a-long-name.txt").arg(i), 1));
    // There is no condition to wait on here, so the event loop simply runs briefly for the layout
    // to settle.
    QTest::qWait(50);
    // Four lines at most; the rest scrolls.
    QVERIFY(list.height() < 5 * (oneLine - 2 * list.frameWidth()));
    QVERIFY(list.height() >= grown);
    QVERIFY(list.verticalScrollBar()->maximum() > 0);
}

void TestCampaignOptions::checkMailingList_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("selected");
    // A list file opens the list utility on its path with the note dropped and no message; a
    // missing file or a bad address shows a message and selects the whole recipient; found
    // databases and folders are confirmed; an unopenable source shows its text with the password
    // as ***; a good address shows nothing.
    QTest::newRow("list file opens the list utility") << "{dir}/list.txt (Spring)"
                                                      << ""
                                                      << ""
                                                      << "list utility {dir}/list.txt" << false;
    QTest::newRow("missing list file")
        << "{dir}/none.txt"
        << "Vevivade"
        << "Invalid mailing list file or path not found. Please specify a valid mailing list "
           "file."
        << "" << true;
    QTest::newRow("Access database")
        << "SN:{dir}/shop.mdb(DB:Access;DN:;UN:;PW:;TB:People)"
        << "Verify Mailing List"
        << "Verify successfully. Your database mailing list file is:\r\n{dir}/shop.mdb"
        << "" << false;
    QTest::newRow("ODBC source that does not open, password masked")
        << "SN:no-such-source(DB:SQL Server6.5;DN:;UN:ann;PW:s3cret;TB:People)"
        << "Verify Mailing List"
        << "The database mailing list could not be opened:\r\nSN:no-such-source(DB:SQL "
           "Server6.5;DN:;UN:ann;PW:***;TB:People)"
        << "" << false;
    QTest::newRow("Outlook folder")
        << "OutLook-Contacts(ID:0A1B)"
        << "Verify Mailing List"
        << "Verify successfully. Your mailing list is an Outlook folder."
        << "" << false;
    QTest::newRow("valid address") << "ann@x.test"
                                   << ""
                                   << ""
                                   << "" << false;
    QTest::newRow("invalid address")
        << "ann at x"
        << "Vevivade"
        << "Invalid email address. Please specify a correct email address."
        << "" << true;
}

void TestCampaignOptions::checkMailingList()
{
    QFETCH(QString, recipient);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, opened);
    QFETCH(bool, selected);
    const QString folder = listFolder();
    frmMail &window = *open(clsMailPtr::create());
    // replace changes the fetched text in place, so the later startsWith and opened checks see the
    // folder filled in too.
    window.txtTo->setText(recipient.replace(QStringLiteral("{dir}"), folder));
    // Cleared so a selection found afterwards can only come from the check.
    window.txtTo->deselect();
    window.tlbMail_ButtonClick(QStringLiteral("Check"));
    if (title.isEmpty()) {
        QVERIFY(m_dialogs->messages().isEmpty());
    } else {
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages().constFirst().title, title);
        QVERIFY2(
            m_dialogs->lastMessageText().startsWith(text.replace(QStringLiteral("{dir}"), folder)),
            qPrintable(m_dialogs->lastMessageText()));
        // Only the unopenable source row holds this password, which must never reach the message.
        QVERIFY(!m_dialogs->lastMessageText().contains("s3cret"));
    }
    QCOMPARE(m_opened, opened.isEmpty()
                           ? QStringList()
                           : QStringList{opened.replace(QStringLiteral("{dir}"), folder)});
    // The whole recipient text is selected only on the rows that report an invalid entry.
    QCOMPARE(window.txtTo->selectedText(), selected ? window.txtTo->text() : QString());
}

void TestCampaignOptions::baseAddressAskedForRelativePictures()
{
    auto mail = clsMailPtr::create();
    frmMail &window = *open(mail);
    window.txtTo->setText(QStringLiteral("ann@x.test"));
    window.txtSubject->setText(QStringLiteral("Spring"));
    // Two relative picture sources make the form ask for a base address.
    m_parts->body->html =
        QStringLiteral("<html><body><img src=\"a.png\"><img src=\"b.png\"></body></html>");
    m_dialogs->setNextInput(QStringLiteral("http://www.shop.test/pics/"));
    QVERIFY(window.ValidForm());
    QCOMPARE(m_dialogs->inputs().size(), 1);
    QCOMPARE(m_dialogs->inputs().constFirst().title, "Enter Base URL");
    QCOMPARE(window.state().m_sBaseHref, "<BASE HREF=\"http://www.shop.test\">");
    // The fake body records each call; "apply source" shows the base was pushed into the body.
    QVERIFY(m_parts->body->calls.contains("apply source"));

    // Every check asks afresh; cancelling keeps nothing and refuses nothing.
    m_dialogs->setNextInput(std::nullopt);
    QVERIFY(window.ValidForm());
    QCOMPARE(m_dialogs->inputs().size(), 2);
    // Cancelling asks again, leaves the base empty and still lets the form pass.
    QCOMPARE(window.state().m_sBaseHref, "");

    // A plain-text body is never asked about.
    window.state().m_sBaseHref = QStringLiteral("stale");
    m_parts->body->SetMode(2);
    m_parts->body->LoadText(QStringLiteral("Hi"));
    QVERIFY(window.ValidForm());
    // The input count stays at 2, so no question was asked for plain text.
    QCOMPARE(m_dialogs->inputs().size(), 2);
    QCOMPARE(window.state().m_sBaseHref, "");
}

// QTEST_MAIN builds the application and runs each private slot; the moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestCampaignOptions)
#include "tst_campaignoptions.moc"
