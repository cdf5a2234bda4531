// The Outlook stand-in's folder store: folders and their kinds, entry
// identifiers (none leads out of the root), items read forward, vCards of
// the three versions and mail messages as Outlook's items.
#include "ObeyFilePermissions.h"
#include "OutlookFixture.h"
#include "OutlookStore.h"
#include "TestDataFolder.h"

#include <QtTest>

#include <memory>

namespace {

// Builds a standard folder store on disk through OutlookFixture inside a TestDataFolder before
// every test function and data row, then checks what OutlookNameSpace, its folders, item
// collections, contacts and address lists report from it. Folders are reached either by walking
// Folders() down from the stores or by GetFolderFromID with an id that OutlookFixture::entryId
// makes from a path relative to the store root. Items are read with GetFirst, then GetNext until a
// null pointer, and LastError tells whether the walk ended early. namesOf, allItems and contactAt
// collect names and items and cast contacts for comparison.
QStringList namesOf(const QList<OutlookFolder> &folders)
{
    QStringList names;
    for (const OutlookFolder &folder : folders)
        names << folder.Name();
    return names;
}

// Every item of a folder, as its type name.
QList<OutlookItemPtr> allItems(const OutlookFolder &folder)
{
    QList<OutlookItemPtr> items;
    OutlookItems collection = folder.Items();
    // The walk stops at the first null item, which an unreadable file also gives, so the list can
    // be shorter than Count().
    for (OutlookItemPtr item = collection.GetFirst(); item; item = collection.GetNext())
        items << item;
    return items;
}

const ContactItem &contactAt(const QList<OutlookItemPtr> &items, qsizetype i)
{
    // A dynamic_cast to a reference throws std::bad_cast when the item is not a ContactItem.
    return dynamic_cast<const ContactItem &>(*items.at(i));
}

} // namespace

class TestOutlookStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void storesAndFoldersInCaseFreeOrder();
    void folderKinds_data();
    void folderKinds();
    void entryIdsFindOnlyFoldersInsideTheRoot_data();
    void entryIdsFindOnlyFoldersInsideTheRoot();
    void missingRootIsOutlookNotRunning();
    void mailItemsGiveSenderAndRecipients();
    void itemsAreCountedAndFetchedForward();
    void vCardsOfTheThreeVersions();
    void contactPropertiesByOutlookName_data();
    void contactPropertiesByOutlookName();
    void addressListsAreTheContactFolders();

private:
    // Both are made afresh in init; cleanup resets m_store first, so the fixture never outlives
    // the folder it was given.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<OutlookFixture> m_store;
};

void TestOutlookStore::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_store = std::make_unique<OutlookFixture>(*m_folder);
    // Each test starts from the same written store, so files a test adds, removes or locks never
    // reach the next one.
    m_store->writeStandardStore();
}

void TestOutlookStore::cleanup()
{
    m_store.reset();
    m_folder.reset();
}

void TestOutlookStore::storesAndFoldersInCaseFreeOrder()
{
    // A store and a subfolder whose names differ from existing ones only in case or by a suffix,
    // to check that ordering ignores case.
    m_store->makeFolder(QStringLiteral("personal Folders2"));
    m_store->makeFolder(QStringLiteral("Personal Folders/drafts"));
    const OutlookNameSpace nameSpace;
    QVERIFY(nameSpace.IsAvailable());
    const QList<OutlookFolder> stores = nameSpace.Folders();
    // "personal Folders2" follows "Personal Folders" because case is ignored.
    QCOMPARE(namesOf(stores), QStringList({"Archive", "Personal Folders", "personal Folders2"}));
    QVERIFY(stores.at(1).IsStore());
    // A store has no parent id, while a folder's ParentEntryID equals its store's EntryID.
    QVERIFY(stores.at(1).ParentEntryID().isEmpty());
    const QList<OutlookFolder> folders = stores.at(1).Folders();
    // The lower-case "drafts" lands between "Contacts" and "Inbox".
    QCOMPARE(namesOf(folders),
             QStringList({"Calendar", "Contacts", "drafts", "Inbox", "Odd @ (ID: name"}));
    QVERIFY(!folders.first().IsStore());
    QCOMPARE(folders.first().ParentEntryID(), stores.at(1).EntryID());
    // Contacts holds one subfolder, which the address-list test sees as the second list.
    QCOMPARE(namesOf(folders.at(1).Folders()), QStringList({"Friends"}));
}

void TestOutlookStore::folderKinds_data()
{
    QTest::addColumn<QString>("kindFile"); // empty: no kind file
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint32>("kind");
    // With no kind file the kind comes from the files: none gives 0, only .vcf and .ics files give
    // 2, and any other file among them gives 0.
    QTest::newRow("empty folder") << QString() << QStringList() << 0;
    QTest::newRow("vCards only") << QString() << QStringList{"a.vcf", "b.ics"} << 2;
    QTest::newRow("vCards and mail") << QString() << QStringList{"a.vcf", "b.eml"} << 0;
    QTest::newRow("other files") << QString() << QStringList{"a.txt"} << 0;
    // A kind file overrides the files: the word Calendar gives 1 even beside a vCard.
    QTest::newRow("word") << "Calendar" << QStringList{"a.vcf"} << 1;
    // The word may be plural, and blanks and line breaks around a word or a number are trimmed.
    QTest::newRow("plural") << "tasks\n" << QStringList() << 3;
    QTest::newRow("number") << " 5 " << QStringList() << 5;
    // A number is taken as it stands, even above the named kinds.
    QTest::newRow("above the kinds") << "9" << QStringList() << 9;
    QTest::newRow("distribution list") << "DistList" << QStringList() << 7;
    // An unknown word is ignored and the kind falls back to the files, here 2 for one vCard.
    QTest::newRow("unknown word") << "garden" << QStringList{"a.vcf"} << 2;
}

void TestOutlookStore::folderKinds()
{
    QFETCH(QString, kindFile);
    QFETCH(QStringList, files);
    QFETCH(qint32, kind);
    // One folder per row; init rebuilds the store, so the folder starts empty each time.
    const QString folder = QStringLiteral("Store/Folder");
    m_store->makeFolder(folder);
    // The kind file is written as .kind inside the folder, and only when the row gives one.
    if (!kindFile.isEmpty())
        m_store->write(folder + QStringLiteral("/.kind"), kindFile.toUtf8());
    for (const QString &file : files)
        m_store->write(folder + QLatin1Char('/') + file, "x");
    const std::optional<OutlookFolder> found =
        OutlookNameSpace().GetFolderFromID(OutlookFixture::entryId(folder));
    QVERIFY(found);
    QCOMPARE(found->DefaultItemType(), kind);
    // The kind file is no item.
    QCOMPARE(found->Items().Count(), qint32(files.size()));
}

void TestOutlookStore::entryIdsFindOnlyFoldersInsideTheRoot_data()
{
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("name"); // empty: nothing found
    // Ids are made from store-relative paths by OutlookFixture::entryId; the lambda only shortens
    // the rows.
    const auto hex = [](const char *path) {
        return OutlookFixture::entryId(QLatin1String(path));
    };
    QTest::newRow("folder") << hex("Personal Folders/Inbox") << "Inbox";
    // Lookup accepts lower-case hex as well.
    QTest::newRow("lower-case hex") << hex("Personal Folders/Inbox").toLower() << "Inbox";
    QTest::newRow("marks in the name")
        << hex("Personal Folders/Odd @ (ID: name") << "Odd @ (ID: name";
    // Each of these paths leaves the root, is no clean relative path or names no folder, so
    // nothing may be found.
    QTest::newRow("parent") << hex("..") << QString();
    QTest::newRow("outside by dots") << hex("Personal Folders/../../Logs") << QString();
    QTest::newRow("absolute") << hex("/tmp") << QString();
    QTest::newRow("doubled slash") << hex("Personal Folders//Inbox") << QString();
    QTest::newRow("missing folder") << hex("Personal Folders/Nothing") << QString();
    QTest::newRow("a file") << hex("Personal Folders/Inbox/01.eml") << QString();
    // Text that is not hex, an odd number of digits or nothing at all finds no folder.
    QTest::newRow("not hex") << "XYZ" << QString();
    QTest::newRow("odd length") << hex("Archive").chopped(1) << QString();
    QTest::newRow("empty") << QString() << QString();
    // Away is a link the test itself makes, pointing outside the root.
    QTest::newRow("link out of the root") << hex("Personal Folders/Away") << QString();
}

void TestOutlookStore::entryIdsFindOnlyFoldersInsideTheRoot()
{
    QFETCH(QString, entryId);
    QFETCH(QString, name);
    // The link goes to the program folder, outside the store root; it is made for every row
    // because init rebuilds the store each time.
    QVERIFY(QFile::link(m_folder->programFolder(), m_store->root() + "/Personal Folders/Away"));
    const std::optional<OutlookFolder> folder = OutlookNameSpace().GetFolderFromID(entryId);
    QCOMPARE(folder.has_value(), !name.isEmpty());
    if (folder) {
        QCOMPARE(folder->Name(), name);
        // EntryID is the upper-case form of the id that found the folder, for the lower-case row
        // too.
        QCOMPARE(folder->EntryID(), entryId.toUpper());
    }
}

void TestOutlookStore::missingRootIsOutlookNotRunning()
{
    // Without a root folder the namespace is not available, and every lookup comes back empty.
    QVERIFY(QDir(m_store->root()).removeRecursively());
    const OutlookNameSpace nameSpace;
    QVERIFY(!nameSpace.IsAvailable());
    QVERIFY(nameSpace.Folders().isEmpty());
    QVERIFY(nameSpace.AddressLists().isEmpty());
    QVERIFY(!nameSpace.GetFolderFromID(OutlookFixture::entryId("Personal Folders/Inbox")));
}

void TestOutlookStore::mailItemsGiveSenderAndRecipients()
{
    // The sender is an encoded word, To is a group with two members, one of them quoted with a
    // comma in its name, and there is one Cc address.
    m_store->writeMail(
        QStringLiteral("M/a.eml"), "=?UTF-8?Q?J=C3=BCrgen_Wei=C3=9F?= <jw@example.test>",
        "team: ann@example.test, \"Lee, Bo\" <bo@example.test>;", "cc1@example.test");
    // A second mail with a bare sender address and no recipients.
    m_store->writeMail(QStringLiteral("M/b.eml"), "plain@example.test", {});
    const OutlookFolder folder = *OutlookNameSpace().GetFolderFromID(OutlookFixture::entryId("M"));
    const QList<OutlookItemPtr> items = allItems(folder);
    QCOMPARE(items.size(), 2);
    const auto &first = dynamic_cast<const MailItem &>(*items.at(0));
    QCOMPARE(first.TypeName(), QStringLiteral("MailItem"));
    QCOMPARE(first.SenderName, QStringLiteral("Jürgen Weiß"));
    // The group name is dropped, its two members come out with type 1, and the Cc address comes
    // third with type 2.
    QCOMPARE(first.Recipients.size(), 3);
    QCOMPARE(first.Recipients.at(0).Type, 1);
    // A recipient without a display name takes its address as Name.
    QCOMPARE(first.Recipients.at(0).Name, QStringLiteral("ann@example.test"));
    QCOMPARE(first.Recipients.at(1).Name, QStringLiteral("Lee, Bo"));
    QCOMPARE(first.Recipients.at(1).Address, QStringLiteral("bo@example.test"));
    QCOMPARE(first.Recipients.at(2).Type, 2);
    QCOMPARE(first.Recipients.at(2).Address, QStringLiteral("cc1@example.test"));
    // Without a display name the sender is its address.
    QCOMPARE(dynamic_cast<const MailItem &>(*items.at(1)).SenderName,
             QStringLiteral("plain@example.test"));
}

void TestOutlookStore::itemsAreCountedAndFetchedForward()
{
    const OutlookNameSpace nameSpace;
    const OutlookFolder inbox =
        *nameSpace.GetFolderFromID(OutlookFixture::entryId("Personal Folders/Inbox"));
    OutlookItems items = inbox.Items();
    QCOMPARE(items.Count(), 5);
    QStringList types;
    for (OutlookItemPtr item = items.GetFirst(); item; item = items.GetNext())
        types << item->TypeName();
    QCOMPARE(types,
             QStringList({"MailItem", "MailItem", "AppointmentItem", "MailItem", "MailItem"}));
    // A walk that reached the end leaves LastError empty, and GetNext keeps returning null after
    // it.
    QVERIFY(items.LastError().isEmpty());
    QVERIFY(!items.GetNext());

    // Several cards in one file are several contacts.
    const OutlookFolder friends =
        *nameSpace.GetFolderFromID(OutlookFixture::entryId("Personal Folders/Contacts/Friends"));
    // Count and the walk agree on two contacts for Friends.
    QCOMPARE(friends.Items().Count(), 2);
    QCOMPARE(allItems(friends).size(), 2);

    // A file that cannot be read stops the walk and says why.
    m_store->writeMail(QStringLiteral("Locked/a.eml"), "a@example.test", {});
    const QString locked = m_store->writeMail(QStringLiteral("Locked/b.eml"), "b@example.test", {});
    // Only the owner's write bit is left, so the file cannot be read any more.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const ObeyFilePermissions asAUser;
    // The test stops with errorText if ObeyFilePermissions reports an error; the object stays
    // alive for the rest of the test.
    QVERIFY2(asAUser.errorText().isEmpty(), qPrintable(asAUser.errorText()));
    OutlookItems broken = nameSpace.GetFolderFromID(OutlookFixture::entryId("Locked"))->Items();
    // Count still says 2, but the walk returns one item and then null, and LastError starts with
    // the locked file's path followed by ": ".
    QCOMPARE(broken.Count(), 2);
    QVERIFY(broken.GetFirst());
    QVERIFY(!broken.GetNext());
    QVERIFY2(broken.LastError().startsWith(locked + QStringLiteral(": ")),
             qPrintable(broken.LastError()));
}

void TestOutlookStore::vCardsOfTheThreeVersions()
{
    const OutlookFolder contacts =
        *OutlookNameSpace().GetFolderFromID(OutlookFixture::entryId("Personal Folders/Contacts"));
    const QList<OutlookItemPtr> items = allItems(contacts);
    // Five contacts in the order the walk gives them; contactAt indexes into that order.
    QCOMPARE(items.size(), 5);
    // 2.1: quoted-printable with a soft line break, charsets of their own.
    const ContactItem &ann = contactAt(items, 0);
    QCOMPARE(ann.Property("FullName").toString(), QStringLiteral("Ann Müller Senior"));
    QCOMPARE(ann.Property("LastName").toString(), QStringLiteral("Müller"));
    QCOMPARE(ann.Property("Title").toString(), QStringLiteral("Dr."));
    QCOMPARE(ann.EmailAddress(1), QStringLiteral("ann@example.test"));
    QCOMPARE(ann.EmailAddressType(1), QStringLiteral("SMTP"));
    QCOMPARE(ann.EmailDisplayName(1), QStringLiteral("Ann Müller Senior"));
    // 3.0: a folded line and escapes.
    const ContactItem &bob = contactAt(items, 1);
    QCOMPARE(bob.EmailAddress(1), QStringLiteral("bob@example.test"));
    // CompanyName keeps its comma and ampersand, Department comes separately, and JobTitle keeps
    // its semicolon.
    QCOMPARE(bob.Property("CompanyName").toString(), QStringLiteral("Stone, Sons & Co"));
    QCOMPARE(bob.Property("Department").toString(), QStringLiteral("Sales"));
    QCOMPARE(bob.Property("JobTitle").toString(), QStringLiteral("Buyer; Golf"));
    // 4.0 with LF line ends.
    const ContactItem &cara = contactAt(items, 2);
    // Gender and Anniversary come typed, as an int and a QDate, not as text.
    QCOMPARE(cara.Property("Gender").toInt(), 1);
    QCOMPARE(cara.Property("Anniversary").toDate(), QDate(2010, 6, 12));
    QCOMPARE(cara.EmailAddressType(1), QStringLiteral("SMTP"));
    // No e-mail at all; a first entry of another mail system.
    QVERIFY(contactAt(items, 3).EmailAddress(1).isEmpty());
    QVERIFY(contactAt(items, 3).EmailDisplayName(1).isEmpty());
    const ContactItem &dan = contactAt(items, 4);
    // E-mail slots follow the card's order: 1 is the X400 entry, 2 the SMTP one, and slot 3 does
    // not exist and gives empty text.
    QCOMPARE(dan.EmailAddressType(1), QStringLiteral("X400"));
    QCOMPARE(dan.EmailAddress(2), QStringLiteral("dan@example.test"));
    QCOMPARE(dan.EmailAddressType(2), QStringLiteral("SMTP"));
    QVERIFY(dan.EmailAddress(3).isEmpty());
}

void TestOutlookStore::contactPropertiesByOutlookName_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    // Gender is 0 when missing, 2 for M in a 4.0 GENDER line with extra text, and 1 for female
    // through X-GENDER; the lower-case name "gender" is found as well.
    QTest::newRow("gender unspecified") << QByteArray() << "Gender" << QVariant(0);
    QTest::newRow("gender male 4.0") << QByteArray("GENDER:M;boxer") << "gender" << QVariant(2);
    QTest::newRow("gender female X-") << QByteArray("X-GENDER:female") << "Gender" << QVariant(1);
    // BDAY gives a QDate for a plain date, a QDateTime when a time follows, the raw text when the
    // year is missing and an invalid QDate when absent.
    QTest::newRow("birthday") << QByteArray("BDAY:19800517") << "Birthday"
                              << QVariant(QDate(1980, 5, 17));
    QTest::newRow("birthday with time") << QByteArray("BDAY:1980-05-17T10:30:00") << "Birthday"
                                        << QVariant(QDateTime(QDate(1980, 5, 17), QTime(10, 30)));
    QTest::newRow("birthday without year")
        << QByteArray("BDAY:--0517") << "Birthday" << QVariant(QStringLiteral("--0517"));
    QTest::newRow("no birthday") << QByteArray() << "Birthday" << QVariant(QDate());
    // The work fax 1 is passed over, 2 is the first business number and 3 the second, with WORK
    // matched regardless of case.
    QTest::newRow("business phone, not the fax")
        << QByteArray("TEL;TYPE=work,fax:1\r\nTEL;TYPE=work:2\r\nTEL;TYPE=WORK,voice:3")
        << "Business2TelephoneNumber" << QVariant(QStringLiteral("3"));
    // A home fax needs both types, here given as bare parameters instead of TYPE=.
    QTest::newRow("home fax") << QByteArray("TEL;TYPE=work,fax:1\r\nTEL;HOME;FAX:2")
                              << "HomeFaxNumber" << QVariant(QStringLiteral("2"));
    // A TEL without a type is the other number; the cell number is not.
    QTest::newRow("other phone") << QByteArray("TEL;TYPE=cell:1\r\nTEL:2") << "OtherTelephoneNumber"
                                 << QVariant(QStringLiteral("2"));
    // ADR components are joined with ", " and empty ones left out; the home address is ignored.
    QTest::newRow("business address")
        << QByteArray("ADR;TYPE=home:;;H;;;;\r\nADR;TYPE=work:;Suite 4;1 Long Rd;Leeds;;LS1;UK")
        << "BusinessAddress" << QVariant(QStringLiteral("Suite 4, 1 Long Rd, Leeds, LS1, UK"));
    // Of two addresses, the one marked pref is the mailing address.
    QTest::newRow("mailing address: the preferred one")
        << QByteArray("ADR;TYPE=home:;;H;;;;\r\nADR;TYPE=work,pref:;;W;;;;") << "MailingAddress"
        << QVariant(QStringLiteral("W"));
    QTest::newRow("spouse 4.0") << QByteArray("RELATED;TYPE=spouse:Kim") << "Spouse"
                                << QVariant(QStringLiteral("Kim"));
    QTest::newRow("no vCard word: X-")
        << QByteArray("X-ASSISTANTNAME:Rae") << "AssistantName" << QVariant(QStringLiteral("Rae"));
    // Values of several CATEGORIES lines are joined with ", ".
    QTest::newRow("categories") << QByteArray("CATEGORIES:a, b\r\nCATEGORIES:c") << "Categories"
                                << QVariant(QStringLiteral("a, b, c"));
    // With only N given, the full name is built as prefix, given, additional, family and suffix
    // names.
    QTest::newRow("full name from N") << QByteArray("N:Lee;Ann;B.;Ms.;Jr.") << "FullName"
                                      << QVariant(QStringLiteral("Ms. Ann B. Lee Jr."));
    // A group prefix such as item2. is removed, and the escape \n becomes a line break.
    QTest::newRow("group prefix and newline escape")
        << QByteArray("item1.NOTE:x\r\nitem2.NICKNAME:Al\\nBo") << "NickName"
        << QVariant(QStringLiteral("Al\nBo"));
    // The binary PHOTO value is passed over without disturbing the next line, whose URL maps to
    // WebPage.
    QTest::newRow("binary value passed over")
        << QByteArray("PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nURL:http://x.test") << "WebPage"
        << QVariant(QStringLiteral("http://x.test"));
    // A name that is no contact property gives an invalid QVariant.
    QTest::newRow("not a contact property") << QByteArray() << "Subject" << QVariant();
}

void TestOutlookStore::contactPropertiesByOutlookName()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const QList<VCard> cards =
        VCard::parse("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "\r\nEND:VCARD\r\n");
    QCOMPARE(cards.size(), 1);
    QCOMPARE(ContactItem(cards.first()).Property(name), value);
}

void TestOutlookStore::addressListsAreTheContactFolders()
{
    const OutlookNameSpace nameSpace;
    const QList<AddressList> &lists = nameSpace.AddressLists();
    // One list for each contact folder: Contacts first, then its subfolder Friends.
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.at(0).Name, QStringLiteral("Contacts"));
    QCOMPARE(lists.at(1).Name, QStringLiteral("Friends"));
    // The first SMTP address: the fax-only contact has none, Dan his second.
    const AddressEntry *dan = lists.at(0).Item(QStringLiteral("dan"));
    QVERIFY(dan);
    QCOMPARE(dan->Address, QStringLiteral("dan@example.test"));
    QVERIFY(lists.at(0).Item(QStringLiteral("Fax Only"))->Address.isEmpty());
    // "Stone", which appears in Bob's company name, and an empty name both give a null pointer.
    QVERIFY(!lists.at(0).Item(QStringLiteral("Stone")));
    QVERIFY(!lists.at(0).Item(QString()));
}

QTEST_GUILESS_MAIN(TestOutlookStore)
#include "tst_outlookstore.moc"
