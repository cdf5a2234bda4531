/*
 * Tests for RecordList, which fills a five-column QTreeWidget and a status label from a catalog of
 * mails, accounts, rules, mailing lists and message drafts. Each test builds a ListFixture, adds
 * records through the catalog, calls one RecordList population, sort, layout or event path, and
 * then reads the tree back as key and text rows. Row keys come from modUtility::ListItemKeyRole,
 * and icons are compared as rendered images. Day numbers count from 30 December 1899 as day zero;
 * countsDays_data pins how a time of day rounds to whole days.
 */
#include "ApplicationDatabase.h"
#include "ImageLists.h"
#include "ListViewHelpers.h"
#include "MainWindowFixture.h"
#include "RecordList.h"
#include "SqliteConnection.h"
#include "StoredDateTime.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using Rows = QList<QStringList>;

namespace {

// A stored location that is not a file path. The list is expected to show it with the PW value
// replaced by asterisks, as OutsideListShown, while StoredText still returns this full text.
const QString OutsideList =
    QStringLiteral("SN:db.example(DB:SQL Server;DN:shop;UN:sa;PW:s3cret;TB:customers)");
const QString OutsideListShown =
    QStringLiteral("SN:db.example(DB:SQL Server;DN:shop;UN:sa;PW:***;TB:customers)");

// Builds a moment in May 2009, so the tests can name the day and hour without repeating the year
// and month.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2009, 5, day), QTime(hour, minute));
}

// A record list over a catalog on a new database in a temporary folder.
class ListFixture
{
public:
    // An 800 by 300 size gives the layout test a real viewport width to check against. Five
    // columns match the five texts that rows, headers and column read.
    ListFixture()
    {
        list.resize(800, 300);
        list.setColumnCount(5);
    }

    // Every mail is put on account "Main", which is the name the mail rows expect in their Account
    // column. Any failed insert stops the whole test run at once.
    void addMail(clsMail::Folder folder, const QString &to, const QString &subject,
                 const QString &sent)
    {
        auto mail = clsMailPtr::create();
        mail->MailType = folder;
        mail->MailTo = to;
        mail->Subject = subject;
        mail->Sent = sent;
        mail->Account = QStringLiteral("Main");
        if (!catalog->AddMail(mail))
            qFatal("cannot add a campaign");
    }

    // Returns the stored rule so that a test can attach it to an account.
    clsRulePtr addRule(clsRule::Kind kind, const QString &name)
    {
        auto rule = clsRulePtr::create();
        rule->rlType = kind;
        rule->Name = name;
        if (!catalog->AddRule(rule))
            qFatal("cannot add a rule");
        return rule;
    }

    void addAccount(const QString &name, qint32 checkTime, const RuleCollection &rules)
    {
        auto account = clsAccountPtr::create();
        account->AccountType = 1;
        account->Name = name;
        account->UserEmail = name.toLower() + QStringLiteral("@example.com");
        account->POPServer = QStringLiteral("pop.") + name.toLower() + QStringLiteral(".example");
        account->CheckTime = checkTime;
        *account->Rules = rules;
        if (!catalog->AddAccount(account))
            qFatal("cannot add an account");
    }

    void addList(const QString &name, const QString &description, const QString &location)
    {
        auto list = clsMailingListPtr::create();
        list->Name = name;
        list->Description = description;
        list->FileLocation = location;
        if (!catalog->AddMailingList(list))
            qFatal("cannot add a mailing list");
    }

    void addDraft(const QString &name, const QString &subject, const QString &location)
    {
        auto draft = clsTemplatePtr::create();
        draft->Name = name;
        draft->Subject = subject;
        draft->FileLocation = location;
        if (!catalog->AddMessageTemplate(draft))
            qFatal("cannot add a message draft");
    }

    // Breaks the database under the catalog, as a damaged file would.
    void dropTable(const QString &table)
    {
        // A second connection is opened on the same database file, so the catalog's tables change
        // under it without the catalog being told.
        auto connection = SqliteConnection::open(ApplicationDatabase::Path());
        if (!connection || !(*connection)->execute(QStringLiteral("DROP TABLE ") + table, {})) {
            qFatal("cannot drop a table");
        }
    }

    Rows rows() const
    {
        Rows result;
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            const QTreeWidgetItem *item = list.topLevelItem(row);
            QStringList texts{item->data(0, modUtility::ListItemKeyRole).toString()};
            for (int column = 0; column < 5; ++column)
                texts << item->text(column);
            result << texts;
        }
        return result;
    }

    QStringList headers() const
    {
        QStringList texts;
        for (int column = 0; column < 5; ++column)
            texts << list.headerItem()->text(column);
        return texts;
    }

    // Texts of one column, top to bottom, in the tree's current order.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            texts << list.topLevelItem(row)->text(column);
        return texts;
    }

    // Members are built in declaration order. The fixture is built first, so that openDatabase can
    // create the database in its temporary folder before catalog is set and before records is
    // built on the list and the label.
    MainWindowFixture fixture;
    clsCatalogPtr catalog = fixture.openDatabase();
    QTreeWidget list;
    QLabel status;
    // The callback returns the fixture's catalog on each call, so RecordList always reads through
    // whatever catalog the fixture holds.
    RecordList records{&list, &status, [this] {
                           return catalog;
                       }};
};

// QIcon has no equality check, so icons are compared by rendering them at 16 pixels.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsDays_data();
    void countsDays();
    void fillsEachFolder_data();
    void fillsEachFolder();
    void showsAccountSchedulerAndRules();
    void readsSendTimes();
    void datesListFiles();
    void keepsStoredLocationBehindMask();
    void sortsByClickedColumn();
    void setsColumnLayouts();
    void leavesListAsCatalogFails();
    void opensAndDeletesFromList();
};

// Times from noon onward count toward the next day, and exactly noon rounds to the even day. For
// example, 29 May is day 39962. At 12:00 that is 39962.5, which rounds to 39962. On 30 May,
// 39963.5 rounds to 39964. One millisecond after noon on the 29th already gives 39963, and 09:00
// on the 30th is 39963.375, which gives 39963.
void TestRecordList::countsDays_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<qint64>("day");

    QTest::newRow("afternoon counts as next day") << at(29, 15) << qint64(39963);
    QTest::newRow("morning") << at(29, 6) << qint64(39962);
    QTest::newRow("noon of an even day") << at(29, 12) << qint64(39962);
    QTest::newRow("noon of an odd day") << at(30, 12) << qint64(39964);
    QTest::newRow("just after noon")
        << QDateTime(QDate(2009, 5, 29), QTime(12, 0, 0, 1)) << qint64(39963);
    QTest::newRow("next morning") << at(30, 9) << qint64(39963);
    QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << qint64(0);
}

void TestRecordList::countsDays()
{
    QFETCH(QDateTime, moment);
    QFETCH(qint64, day);
    QCOMPARE(RecordList::DayNumber(moment), day);
}

// Each row gives the folder key, the toolbar picture key expected on the first item, the five
// headers, and the expected rows. The mixed-case keys such as "OUTBOX" and "mailingList" check
// that folder keys are matched without regard to case.
void TestRecordList::fillsEachFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pictureKey");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<Rows>("rows");

    // The outbox mail was sent at 15:00 on 29 May, so its hidden fifth column holds 39963. Mails
    // with no send time leave both the Sent and day columns empty.
    const QString sent = StoredDateTime::ToText(at(29, 15));
    QTest::newRow("drafts") << "draft"
                            << "Draft" << QStringList{"To", "Subject", "Sent", "Account", ""}
                            << Rows{{"Mail_ID=1", "ann@example.com", "Spring offer", "", "Main",
                                     ""}};
    QTest::newRow("outbox") << "OUTBOX"
                            << "OutBox" << QStringList{"To", "Subject", "Sent", "Account", ""}
                            << Rows{{"Mail_ID=2", OutsideListShown, "News", sent, "Main", "39963"}};
    // Only mails in the chosen folder appear. Here both sent items appear, while the draft and the
    // outbox mail do not.
    QTest::newRow("sent items") << "sentitem"
                                << "Send" << QStringList{"To", "Subject", "Sent", "Account", ""}
                                << Rows{{"Mail_ID=3", "bob@example.com", "Report", "", "Main", ""},
                                        {"Mail_ID=4", "cy@example.com", "Report", "", "Main", ""}};
    // Backup (id 2) is listed before Main (id 1), even though it was added second.
    QTest::newRow("accounts") << "mailaccount"
                              << "MailAccount"
                              << QStringList{"Name", "Email Address", "POP server", "Scheduler",
                                             "Message Rules"}
                              << Rows{{"Account_ID=2", "Backup", "backup@example.com",
                                       "pop.backup.example", "Off", "Off"},
                                      {"Account_ID=1", "Main", "main@example.com",
                                       "pop.main.example", "On", "On"}};
    // Send rules and message rules are shown in separate folders, each with only its own kind and
    // its own header.
    QTest::newRow("send rules") << "sendrules"
                                << "Rules" << QStringList{"Send Rule Name", "", "", "", ""}
                                << Rows{{"Rule_ID=2", "Follow-up", "", "", "", ""}};
    QTest::newRow("message rules") << "rule"
                                   << "Rules" << QStringList{"Rule Name", "", "", "", ""}
                                   << Rows{{"Rule_ID=1", "Bounces", "", "", "", ""}};
    QTest::newRow("mailing lists")
        << "mailingList"
        << "MailingList" << QStringList{"Name", "Description", "File Location", "Date Created", ""}
        << Rows{{"Mailinglist_ID=1", "Partners", "Shops", OutsideListShown, "", ""}};
    QTest::newRow("message drafts")
        << "template"
        << "Message" << QStringList{"Name", "Subject", "FileLocation", "", ""}
        << Rows{{"Template_ID=1", "Welcome", "Hello", "/drafts/welcome.htm", "", ""}};
}

void TestRecordList::fillsEachFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, pictureKey);
    QFETCH(QStringList, headers);
    QFETCH(Rows, rows);
    // All folders' records are added on every data row, so each row also proves that the other
    // folders' records are left out.
    ListFixture f;
    f.addMail(clsMail::Draft, QStringLiteral("ann@example.com"), QStringLiteral("Spring offer"),
              QString());
    f.addMail(clsMail::Outbox, OutsideList, QStringLiteral("News"),
              StoredDateTime::ToText(at(29, 15)));
    f.addMail(clsMail::SentItems, QStringLiteral("bob@example.com"), QStringLiteral("Report"),
              QString());
    f.addMail(clsMail::SentItems, QStringLiteral("cy@example.com"), QStringLiteral("Report"),
              QString());
    const clsRulePtr bounces = f.addRule(clsRule::MessageRule, QStringLiteral("Bounces"));
    f.addRule(clsRule::SendRule, QStringLiteral("Follow-up"));
    f.addAccount(QStringLiteral("Main"), 15, {bounces});
    f.addAccount(QStringLiteral("Backup"), 0, {});
    f.addList(QStringLiteral("Partners"), QStringLiteral("Shops"), OutsideList);
    f.addDraft(QStringLiteral("Welcome"), QStringLiteral("Hello"),
               QStringLiteral("/drafts/welcome.htm"));
    // A separate navigation tree carries the folder node. ShowFolder takes the key from the node's
    // ListItemKeyRole data.
    QTreeWidget tree;
    auto *node = new QTreeWidgetItem(&tree, {folder});
    node->setData(0, modUtility::ListItemKeyRole, folder);

    f.records.ShowFolder(node);

    QCOMPARE(f.headers(), headers);
    QCOMPARE(f.rows(), rows);
    QCOMPARE(picture(f.list.topLevelItem(0)->icon(0)),
             picture(ImageLists::ToolbarImage(pictureKey)));
    QVERIFY(f.records.FolderKey().compare(folder, Qt::CaseInsensitive) == 0);
    // A successful fill leaves the status label empty.
    QCOMPARE(f.status.text(), QString());
}

void TestRecordList::showsAccountSchedulerAndRules()
{
    ListFixture f;
    const clsRulePtr rule = f.addRule(clsRule::MessageRule, QStringLiteral("Bounces"));
    f.addAccount(QStringLiteral("Checked"), 15, {rule});
    f.addAccount(QStringLiteral("Manual"), 0, {});

    f.records.PopulationAccount();

    const QTreeWidgetItem *checked = f.list.topLevelItem(0);
    const QTreeWidgetItem *manual = f.list.topLevelItem(1);
    // Columns 3 and 4 are the Scheduler and Message Rules columns, which show On or Off pictures
    // as well as text.
    for (int column : {3, 4}) {
        QCOMPARE(picture(checked->icon(column)),
                 picture(ImageLists::ToolbarImage(QStringLiteral("On"))));
        QCOMPARE(picture(manual->icon(column)),
                 picture(ImageLists::ToolbarImage(QStringLiteral("Off"))));
    }
}

void TestRecordList::readsSendTimes()
{
    ListFixture f;
    // Written where the months have other names.
    const QString english = QStringLiteral("30/May/2009 9:00:00 AM");
    // The text uses an English month name and is read while the default locale is German. The list
    // is expected to parse it anyway: 9:00 on 30 May gives day 39963.
    f.addMail(clsMail::Outbox, QStringLiteral("a@example.com"), QStringLiteral("english"), english);
    f.addMail(clsMail::Outbox, QStringLiteral("b@example.com"), QStringLiteral("unreadable"),
              QStringLiteral("next Tuesday"));
    f.addMail(clsMail::Outbox, QStringLiteral("c@example.com"), QStringLiteral("empty"), QString());
    // The previous default locale is restored straight away, so the tests that follow run under
    // it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.records.PopulationMail(QStringLiteral("outbox"));
    QLocale::setDefault(before);

    // The Sent column keeps the stored text as it was. An unreadable time is copied into the day
    // column as it stands.
    QCOMPARE(f.column(2), (QStringList{english, "next Tuesday", ""}));
    QCOMPARE(f.column(4), (QStringList{"39963", "next Tuesday", ""}));
    const QString log = f.fixture.errorLog();
    // Campaign 2 is the second mail added. The log check expects exactly one entry, so an empty
    // send time is not logged as an error.
    QVERIFY(log.contains(QStringLiteral(
        "frmmain_PopulationMail error: the send time \"next Tuesday\" of campaign 2 is no date")));
    QCOMPARE(log.count(QStringLiteral("frmmain_PopulationMail")), 1);
}

// Only a mailing list whose location is an existing local file gets a date. That date is the
// file's modification time. A missing file, a server location and an empty location all leave the
// date and day columns blank.
void TestRecordList::datesListFiles()
{
    ListFixture f;
    const QString file = f.fixture.folder.writeFile(QStringLiteral("MailingList/customers.txt"),
                                                    "[Email]\r\nann@example.com\r\n");
    QFile touched(file);
    const QDateTime modified(QDate(2009, 6, 1), QTime(18, 30));
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(modified, QFileDevice::FileModificationTime));
    touched.close();
    f.addList(QStringLiteral("Customers"), QString(), file);
    f.addList(QStringLiteral("Gone"), QString(), f.fixture.folder.path(QStringLiteral("gone.txt")));
    f.addList(QStringLiteral("Outside"), QString(), QStringLiteral("sn:server(DB:Access)"));
    f.addList(QStringLiteral("Unplaced"), QString(), QString());

    f.records.PopulationMailingList();

    QCOMPARE(f.column(3), (QStringList{StoredDateTime::ToGeneralText(modified), "", "", ""}));
    // 18:30 on 1 June is three days after 29 May (39962), so it is 39965.77, which rounds up to
    // 39966.
    QCOMPARE(f.column(4), (QStringList{"39966", "", "", ""}));
}

void TestRecordList::keepsStoredLocationBehindMask()
{
    ListFixture f;
    f.addList(QStringLiteral("Partners"), QString(), OutsideList);
    f.addMail(clsMail::Draft, OutsideList, QStringLiteral("News"), QString());

    f.records.PopulationMailingList();
    QTreeWidgetItem *list = f.list.topLevelItem(0);
    QCOMPARE(list->text(2), OutsideListShown);
    // StoredText returns the unmasked stored value behind a masked cell. For a cell that was not
    // masked, it returns the shown text.
    QCOMPARE(RecordList::StoredText(list, 2), OutsideList);
    QCOMPARE(RecordList::StoredText(list, 0), QStringLiteral("Partners"));

    // Mail recipients are masked the same way, in column 0.
    f.records.PopulationMail(QStringLiteral("draft"));
    QTreeWidgetItem *mail = f.list.topLevelItem(0);
    QCOMPARE(mail->text(0), OutsideListShown);
    QCOMPARE(RecordList::StoredText(mail, 0), OutsideList);
}

void TestRecordList::sortsByClickedColumn()
{
    ListFixture f;
    f.addMail(clsMail::Draft, QStringLiteral("a@example.com"), QStringLiteral("beta"),
              StoredDateTime::ToText(at(30, 9)));
    f.addMail(clsMail::Draft, QStringLiteral("b@example.com"), QStringLiteral("Alpha"), QString());
    f.addMail(clsMail::Draft, QStringLiteral("c@example.com"), QStringLiteral("gamma"),
              StoredDateTime::ToText(at(29, 6)));
    f.addMail(clsMail::Draft, QStringLiteral("d@example.com"), QStringLiteral("delta"),
              StoredDateTime::ToText(at(29, 15)));
    f.records.PopulationMail(QStringLiteral("draft"));
    // Before any click, rows stay in the order they were added.
    QCOMPARE(f.column(1), (QStringList{"beta", "Alpha", "gamma", "delta"}));

    // Each click flips the order, even when the clicked column changes. The first click sorts
    // ascending, the second descending, and the click on column 2 ascending again.
    f.records.ColumnClick(1);
    QCOMPARE(f.column(1), (QStringList{"Alpha", "beta", "delta", "gamma"}));
    f.records.ColumnClick(1);
    QCOMPARE(f.column(1), (QStringList{"gamma", "delta", "beta", "Alpha"}));
    // The "Sent" header sorts by day number, and the order flips again.
    f.records.ColumnClick(2);
    // In ascending order by day, the mail with no send time comes first, followed by day 39962
    // (gamma) and then the two mails on 39963.
    QCOMPARE(f.column(1), (QStringList{"Alpha", "gamma", "delta", "beta"}));

    // The order holds for new rows.
    f.addMail(clsMail::Draft, QStringLiteral("e@example.com"), QStringLiteral("epsilon"),
              StoredDateTime::ToText(at(29, 9)));
    // Refill repopulates the current folder and keeps the last sort column and direction. The new
    // mail at 09:00 on 29 May is day 39962, so it sorts into the middle.
    f.records.Refill();
    QCOMPARE(f.column(1), (QStringList{"Alpha", "gamma", "epsilon", "beta", "delta"}));
    QCOMPARE(f.records.SortOrder(), Qt::AscendingOrder);
}

void TestRecordList::setsColumnLayouts()
{
    ListFixture f;
    const auto widths = [&f] {
        QList<int> result;
        for (int column = 0; column < 5; ++column)
            result << f.list.columnWidth(column);
        return result;
    };

    f.records.PopulationAccount();
    // The account layout sizes columns to the view. Each column must be at least as wide as its
    // header's size hint, and all five together must fit in the viewport.
    f.records.ListResize(RecordList::AccountLayout);
    // Three wide columns and two narrow ones, every header whole and in view.
    QCOMPARE(f.list.headerItem()->text(4), QStringLiteral("Message Rules"));
    const QList<int> account = widths();
    int total = 0;
    for (int column = 0; column < 5; ++column) {
        QVERIFY(account.at(column) >= f.list.header()->sectionSizeHint(column));
        total += account.at(column);
    }
    QVERIFY(total <= f.list.maximumViewportSize().width());
    for (int column = 0; column < 3; ++column)
        QVERIFY(account.at(column) > account.at(3) * 2);

    // The general layout gives each column a fixed width of 200 and clears the fifth header.
    f.records.ListResize(RecordList::GeneralLayout);
    QCOMPARE(widths(), (QList<int>{200, 200, 200, 200, 200}));
    QCOMPARE(f.list.headerItem()->text(4), QString());

    // An unknown layout number falls back to the general widths.
    f.records.ListResize(7);
    QCOMPARE(widths(), (QList<int>{200, 200, 200, 200, 200}));
}

void TestRecordList::leavesListAsCatalogFails()
{
    ListFixture f;
    f.addAccount(QStringLiteral("Main"), 0, {});
    f.addMail(clsMail::Draft, QStringLiteral("a@example.com"), QStringLiteral("News"), QString());
    f.records.PopulationAccount();
    // A snapshot of the account rows to compare against after the failure.
    const Rows accounts = f.rows();

    // The account sets are read first: the list stays as it was.
    f.dropTable(QStringLiteral("tblAccountRule"));
    f.records.PopulationAccount();
    QCOMPARE(f.rows(), accounts);

    f.records.PopulationMail(QStringLiteral("draft"));
    QCOMPARE(f.list.topLevelItemCount(), 1);
    f.dropTable(QStringLiteral("tblMail"));
    // A failed mail read empties the list. It writes no status text and logs an error that names
    // the missing table.
    f.records.PopulationMail(QStringLiteral("draft"));
    QCOMPARE(f.list.topLevelItemCount(), 0);
    QCOMPARE(f.status.text(), QString());
    QVERIFY(f.fixture.errorLog().contains(QStringLiteral("tblMail")));
}

void TestRecordList::opensAndDeletesFromList()
{
    ListFixture f;
    // Mouse and key events only reach the viewport once the window is shown and exposed.
    f.list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.list));
    QSignalSpy opens(&f.records, &RecordList::OpenItem);
    QSignalSpy deletes(&f.records, &RecordList::DeleteItem);

    // A double click on an empty list must not emit OpenItem.
    QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(opens.count(), 0);

    f.addDraft(QStringLiteral("Welcome"), QString(), QString());
    f.records.PopulationTemplate();
    // Clicking at the centre of the first item's rectangle makes the double click land on that
    // row.
    QTest::mouseDClick(f.list.viewport(), Qt::LeftButton, {},
                       f.list.visualItemRect(f.list.topLevelItem(0)).center());
    QCOMPARE(opens.count(), 1);

    // Shift with Delete emits DeleteItem. A plain Backspace on the same selected row emits
    // nothing.
    QTest::keyClick(&f.list, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(deletes.count(), 1);
    QTest::keyClick(&f.list, Qt::Key_Backspace);
    QCOMPARE(deletes.count(), 1);
}

QTEST_MAIN(TestRecordList)
#include "tst_recordlist.moc"
