// clsOutLookIO over the Outlook stand-in: the contact-field tables and the
// controls it fills, the contact filter and values, the folder tree with its
// keys, images and progress, the folder lookup and the address of a
// display name.
#include "LogLines.h"
#include "OutlookFixture.h"
#include "TestDataFolder.h"
#include "clsOutLookIO.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Wraps the given property lines in a vCard 4.0 begin/end pair and parses them. It takes the first
// card parsed, or a default card when none is parsed. An empty argument, as in contactOf({}),
// gives a contact with no properties beyond the version.
ContactItem contactOf(const QByteArray &lines)
{
    return ContactItem(
        VCard::parse("BEGIN:VCARD\r\nVERSION:4.0\r\n" + lines + "\r\nEND:VCARD\r\n").value(0));
}

// "text|key|image" for every node, depth first, indented by level.
void describe(const QTreeWidgetItem *node, int level, QStringList &lines)
{
    // Each entry is the item text, a bar, and the FolderImageRole value. The suffix "|closed" is
    // added only when the item has children and is collapsed, so the expected lines without it
    // show every parent expanded.
    lines << QString(level * 2, QLatin1Char(' ')) + node->text(0) + QLatin1Char('|')
                 + node->data(0, clsOutLookIO::FolderImageRole).toString()
                 + (node->childCount() > 0 && !node->isExpanded() ? QStringLiteral("|closed")
                                                                  : QString());
    // Children follow their parent depth first, each level indented two more spaces; for example,
    // Lists under Friends under Contacts is written at level 3, six spaces in.
    for (int i = 0; i < node->childCount(); ++i)
        describe(node->child(i), level + 1, lines);
}

// The texts of a list's entries, each checked to be an unticked check
// entry keyed "Key=" and its text.
void checkEntries(const QListWidget &list, QStringList &entries)
{
    // A failed check returns from this helper only; the failure is still recorded, and the
    // caller's size and content comparisons then see the shortened list.
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem *item = list.item(i);
        QVERIFY2(item->flags() & Qt::ItemIsUserCheckable, qPrintable(item->text()));
        QCOMPARE(item->checkState(), Qt::Unchecked);
        // The key role holds "Key=" followed by the entry's own text, so "From" is keyed
        // "Key=From".
        QCOMPARE(item->data(modUtility::ListItemKeyRole).toString(),
                 QStringLiteral("Key=") + item->text());
        entries << item->text();
    }
}

} // namespace

// Each slot runs against a fresh Outlook store written by init and removed by cleanup.
class TestOutlookIO : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fieldTablesAndTheControlsTheyFill();
    void contactValuesInTableOrder();
    void contactFilter_data();
    void contactFilter();
    void folderTreeOfEveryStore();
    void withoutOutlook();
    void addressOfADisplayName_data();
    void addressOfADisplayName();

private:
    // Holds the test data directory; m_store is built over it, so it is created first and reset
    // last.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<OutlookFixture> m_store;
};

void TestOutlookIO::init()
{
    // The fixture is given the data folder by reference, so the folder is created before it.
    m_folder = std::make_unique<TestDataFolder>();
    m_store = std::make_unique<OutlookFixture>(*m_folder);
    // Writes the folders and contacts that every slot starts from.
    m_store->writeStandardStore();
    // Fixes the default locale to US English, so date texts come out as "5/17/80" regardless of
    // the host.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestOutlookIO::cleanup()
{
    // Restores the system locale, then drops the store before the folder it refers to.
    QLocale::setDefault(QLocale::system());
    m_store.reset();
    m_folder.reset();
}

void TestOutlookIO::fieldTablesAndTheControlsTheyFill()
{
    const QStringList names = clsOutLookIO::CreateFieldNameArry();
    // The name table has 36 entries; the spot checks pin positions 0, 13, 21, 22 and 35.
    QCOMPARE(names.size(), 36);
    QCOMPARE(names.first(), QStringLiteral("Email1Address"));
    QCOMPARE(names.at(13), QStringLiteral("Birthday"));
    QCOMPARE(names.at(21), QStringLiteral("BusinessFaxNumber"));
    QCOMPARE(names.at(22), QStringLiteral("HomeTelephoneNumber"));
    QCOMPARE(names.last(), QStringLiteral("OtherFaxNumber"));
    // Every name is a property a contact answers.
    for (const QString &name : clsOutLookIO::ContactColumnChoices())
        QVERIFY2(ContactItem().Property(name).isValid(), qPrintable(name));

    clsOutLookIO outlook;
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // The combo already holds "old"; a count of 36 shows it is cleared before each name is added
    // in brackets.
    outlook.PopulateContactFieldsCombo(&combo);
    QCOMPARE(combo.count(), 36);
    QCOMPARE(combo.itemText(0), QStringLiteral("[Email1Address]"));
    QCOMPARE(combo.itemText(35), QStringLiteral("[OtherFaxNumber]"));

    QListWidget columns;
    columns.addItem(QStringLiteral("old"));
    outlook.PopulateContactFieldsListView(&columns);
    QStringList choices;
    checkEntries(columns, choices);
    // The list shows 39 choices: the 36 table names plus three inserted after BusinessFaxNumber,
    // which push HomeTelephoneNumber from 22 to 25.
    QCOMPARE(choices.size(), 39);
    QCOMPARE(choices.mid(21, 5),
             QStringList({"BusinessFaxNumber", "BusinessHomePage", "HomeAddress", "HomeFaxNumber",
                          "HomeTelephoneNumber"}));
    QStringList withoutInserted = choices;
    // Removing the three entries at index 22 (BusinessHomePage, HomeAddress, HomeFaxNumber) must
    // leave exactly the 36-entry name table in the same order.
    withoutInserted.remove(22, 3);
    QCOMPARE(withoutInserted, names);

    QListWidget sources;
    outlook.InitialiselvwOutLookMailItem(&sources);
    // Calling the initialiser twice still leaves three entries, so each call replaces the list's
    // contents rather than appending.
    outlook.InitialiselvwOutLookMailItem(&sources);
    QStringList texts;
    checkEntries(sources, texts);
    QCOMPARE(texts, QStringList({"From", "TO", "CC"}));
}

void TestOutlookIO::contactValuesInTableOrder()
{
    // Two EMAIL lines fill Email1 and Email2, and GENDER, BDAY and ANNIVERSARY give the coded and
    // dated fields. The two fax numbers separate a home fax from a plain one.
    const ContactItem contact =
        contactOf("FN:Ann Lee\r\nN:Lee;Ann;;Ms.;\r\nEMAIL:ann@example.test\r\n"
                  "EMAIL:ann2@example.test\r\nGENDER:F\r\nBDAY:19800517\r\n"
                  "ANNIVERSARY:20100612T153000\r\nTEL;TYPE=home,fax:99\r\nTEL;TYPE=fax:77");
    // The values come back parallel to CreateFieldNameArry, one per name, so a value is found by
    // its name's index.
    const QStringList values = clsOutLookIO().CreateFieldValueArry(contact);
    const QStringList names = clsOutLookIO::CreateFieldNameArry();
    QCOMPARE(values.size(), 36);
    const auto valueOf = [&](const char *name) {
        return values.at(names.indexOf(name));
    };
    QCOMPARE(valueOf("Email1Address"), QStringLiteral("ann@example.test"));
    QCOMPARE(valueOf("Email2Address"), QStringLiteral("ann2@example.test"));
    QCOMPARE(valueOf("FirstName"), QStringLiteral("Ann"));
    QCOMPARE(valueOf("FullName"), QStringLiteral("Ann Lee"));
    QCOMPARE(valueOf("Title"), QStringLiteral("Ms."));
    // GENDER:F is written as the number "1"; an empty contact gives "0" below.
    QCOMPARE(valueOf("Gender"), QStringLiteral("1"));
    // BDAY 19800517 is shown as a short date in the US English locale set in init.
    QCOMPARE(valueOf("Birthday"), QStringLiteral("5/17/80"));
    // The anniversary keeps its time, so it is compared with the locale's short date-and-time text
    // instead of a fixed string.
    QCOMPARE(
        valueOf("Anniversary"),
        QLocale().toString(QDateTime(QDate(2010, 6, 12), QTime(15, 30)), QLocale::ShortFormat));
    // The home fax is no column; the other fax is.
    QCOMPARE(valueOf("OtherFaxNumber"), QStringLiteral("77"));
    // Only two EMAIL lines exist, so the third address stays empty.
    QVERIFY(valueOf("Email3Address").isEmpty());
    QCOMPARE(clsOutLookIO::FieldText(contactOf({}), QStringLiteral("Gender")), QStringLiteral("0"));
}

void TestOutlookIO::contactFilter_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("passes");
    QTest::newRow("male by number") << QByteArray("GENDER:M") << "[Gender]"
                                    << "2" << true;
    // Gender is matched against its number text, so the word "Male" finds nothing.
    QTest::newRow("the word Male never") << QByteArray("GENDER:M") << "[Gender]"
                                         << "Male" << false;
    QTest::newRow("unspecified is 0") << QByteArray() << "[Gender]"
                                      << "0" << true;
    QTest::newRow("field name in any case")
        << QByteArray("EMAIL:ann@Example.test") << "[email1address]"
        << "example" << true;
    // The words are a comma-separated list; "acme" alone matching "Acme Ltd" is enough to pass.
    QTest::newRow("one of several words") << QByteArray("ORG:Acme Ltd") << "[CompanyName]"
                                          << "foo, acme" << true;
    // HomeAddress is one of the list's 39 choices but not of the 36 table names, so it does not
    // filter.
    QTest::newRow("a name only of the 39")
        << QByteArray("ADR;TYPE=home:;;1 Main St;;;;") << "[HomeAddress]"
        << "Main" << false;
    // A field name without its square brackets is not recognised, so the contact does not pass.
    QTest::newRow("without brackets") << QByteArray("ORG:Acme") << "CompanyName"
                                      << "Acme" << false;
    QTest::newRow("empty word list") << QByteArray("ORG:Acme") << "[CompanyName]"
                                     << "" << false;
    // The contact has no ORG line, so its empty CompanyName cannot hold "Acme".
    QTest::newRow("empty field") << QByteArray() << "[CompanyName]"
                                 << "Acme" << false;
    // The birthday is matched as its locale date text, here "5/17/80" from 1980-05-17.
    QTest::newRow("birthday as its date text") << QByteArray("BDAY:1980-05-17") << "[Birthday]"
                                               << "5/17/80" << true;
}

void TestOutlookIO::contactFilter()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, field);
    QFETCH(QString, words);
    QFETCH(bool, passes);
    // Each row uses a fresh clsOutLookIO on a contact built from the row's lines.
    QCOMPARE(clsOutLookIO().ApplyFilterOutLookContact(contactOf(lines), field, words), passes);
}

void TestOutlookIO::folderTreeOfEveryStore()
{
    // Extra .kind files add folders beyond the standard store, giving Lists, Tasks and Later the
    // images seen in the expected lines.
    m_store->write(QStringLiteral("Personal Folders/Contacts/Friends/Lists/.kind"), "7");
    m_store->write(QStringLiteral("Personal Folders/Tasks/.kind"), "task");
    m_store->write(QStringLiteral("Personal Folders/Tasks/Later/.kind"), "12");
    clsOutLookIO outlook;
    QPixmap red(4, 4);
    red.fill(Qt::red);
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    // Two distinct one-colour pictures, so each node's icon can be told apart by its cache key.
    const QList<QIcon> images = {QIcon(red), QIcon(blue)};
    outlook.setFolderImages(images);
    QList<QPair<qint32, qint32>> progress;
    // Records every Progress report in order, as (current, total) pairs.
    connect(&outlook, &clsOutLookIO::Progress, this, [&progress](qint32 current, qint32 total) {
        progress.append({current, total});
    });
    QTreeWidget tree;
    // The stale "old" entry must be gone after CreateFolderTree.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("old"))));
    outlook.CreateFolderTree(&tree);

    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        describe(tree.topLevelItem(i), 0, lines);
    QCOMPARE(lines, QStringList({
                        "Archive|8",
                        "Personal Folders|8",
                        "  Calendar|2",
                        "  Contacts|3",
                        "    Friends|3",
                        "      Lists|8",
                        "  Inbox|1",
                        "  Odd @ (ID: name|1",
                        "  Tasks|4",
                        "    Later|8",
                    }));
    // The first top-level item is made current and selected.
    QCOMPARE(tree.currentItem(), tree.topLevelItem(0));
    QVERIFY(tree.topLevelItem(0)->isSelected());
    // Keys: "Key=" and the entry identifier, which finds the folder again.
    const QTreeWidgetItem *inbox = tree.topLevelItem(1)->child(2);
    QCOMPARE(inbox->data(0, clsOutLookIO::FolderKeyRole).toString(),
             QStringLiteral("Key=") + OutlookFixture::entryId("Personal Folders/Inbox"));
    // EntryIDOfNode reads the identifier back from the node's key, and GetSelectFolder resolves it
    // to the Inbox folder.
    const std::optional<OutlookFolder> folder =
        outlook.GetSelectFolder(clsOutLookIO::EntryIDOfNode(inbox));
    QVERIFY(folder);
    QCOMPARE(folder->Name(), QStringLiteral("Inbox"));
    // Image n is the image list's n-th picture, when the list has one.
    QCOMPARE(tree.topLevelItem(1)->child(2)->icon(0).cacheKey(), images.at(0).cacheKey());
    QCOMPARE(tree.topLevelItem(1)->child(0)->icon(0).cacheKey(), images.at(1).cacheKey());
    QVERIFY(tree.topLevelItem(0)->icon(0).isNull());
    // Progress: the stores, then each collection from 1 again.
    QCOMPARE(progress.mid(0, 4), (QList<QPair<qint32, qint32>>{{0, 2}, {1, 2}, {2, 2}, {1, 5}}));
    // Ten reports in all: the opening one, two stores, five children of Personal Folders, and one
    // each for the three folders holding a single child.
    QCOMPARE(progress.size(), 1 + 2 + 5 + 1 + 1 + 1);
}

void TestOutlookIO::withoutOutlook()
{
    // With the store directory deleted, the tree is only cleared, and one error line is logged
    // under the CreateFolderTree prefix.
    QVERIFY(QDir(m_store->root()).removeRecursively());
    clsOutLookIO outlook;
    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("old"))));
    outlook.CreateFolderTree(&tree);
    QCOMPARE(tree.topLevelItemCount(), 0);
    const QStringList errors = logLines(modUtility::LogFile::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(QStringLiteral("clsOutLookIO_CreateFolderTree: ")));
    // Folder lookup and address lookup both come back empty when there is no store.
    QVERIFY(!outlook.GetSelectFolder(OutlookFixture::entryId("Personal Folders/Inbox")));
    QVERIFY(outlook.GetAddressByName(QStringLiteral("Bob Stone")).isEmpty());
}

void TestOutlookIO::addressOfADisplayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("whole name") << "Bob Stone"
                                << "bob@example.test";
    // The name matches from its start in any case, so "bob" finds Bob Stone.
    QTest::newRow("the start, any case") << "bob"
                                         << "bob@example.test";
    QTest::newRow("second list") << "Fay"
                                 << "fay@example.test";
    // This address is taken from the entry's SMTP address.
    QTest::newRow("its SMTP entry") << "Dan Wu"
                                    << "dan@example.test";
    // "Fax" matches an entry without a valid address; the later lists are still searched, and
    // nothing is found.
    QTest::newRow("no valid address, later lists tried") << "Fax"
                                                         << "";
    QTest::newRow("unknown") << "Nobody Known"
                             << "";
    // A match must begin at the start of the display name, so "Stone" does not find Bob Stone.
    QTest::newRow("not at the start") << "Stone"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOutlookIO::addressOfADisplayName()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QCOMPARE(clsOutLookIO().GetAddressByName(name), address);
}

QTEST_MAIN(TestOutlookIO)
#include "tst_outlookio.moc"
