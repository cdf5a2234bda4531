// The Outlook folder picker offscreen through its steps, its messages and
// endings, and the location it writes as the recipient readers take it
// apart.
#include "LogLines.h"
#include "OutlookFixture.h"
#include "OutlookFolderPicker.h"
#include "RecipientSources.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "frmSelectFromOutlook.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Window title prefix; each check appends the step number as text.
const QString kStep = QStringLiteral("Select Mailing List From Outlook - Step ");
// Shared ending of the refusal for folders that hold no addresses; calendar and task folders get
// their own lead-in before it.
const QString kTail = QStringLiteral("Wizard can not find address in the this folder. Please "
                                     "select a contact or mail folder which store email address "
                                     "to be send.");

// Exact text match anywhere in the tree; value(0) yields nullptr when nothing matches.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found =
        tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

} // namespace

// Drives a shown frmSelectFromOutlook through its buttons over a fresh store, with message boxes
// answered and recorded by ScriptedDialogs.
class TestOutlookPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mailFolderThroughItsThreeSteps();
    void contactFolderSkipsTheSourcesStep();
    void backToAnotherFolderKeepsTheTicks();
    void foldersThatHoldNoAddresses_data();
    void foldersThatHoldNoAddresses();
    void withoutOutlookTheTreeIsEmpty();
    void closeBoxAndEscCancel_data();
    void closeBoxAndEscCancel();
    void locationsAreReadAsTheirFolder_data();
    void locationsAreReadAsTheirFolder();

private:
    void select(const QString &name);
    // cmdNext also carries the Finish action on step 3.
    void next() { button("cmdNext")->click(); }
    void back() { button("cmdBack")->click(); }
    void tick(const QString &source);
    QPushButton *button(const char *name) const
    {
        return m_picker->findChild<QPushButton *>(QLatin1String(name));
    }
    QTreeWidget *tree() const
    {
        return m_picker->findChild<QTreeWidget *>(QStringLiteral("tvwOutLookFolder"));
    }
    // The frame shown, 1 to 3; 0 when not exactly one is.
    int shownFrame() const;

    // Declared so that the picker is destroyed before the dialogs, store and folder it relies on;
    // cleanup resets them in that order too.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<OutlookFixture> m_store;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<frmSelectFromOutlook> m_picker;
};

void TestOutlookPicker::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_store = std::make_unique<OutlookFixture>(*m_folder);
    m_store->writeStandardStore();
    // Adds a task folder, a folder of kind 7 and one of kind 11 to the standard store, for the
    // no-address cases.
    m_store->write(QStringLiteral("Personal Folders/Tasks/.kind"), "task");
    m_store->write(QStringLiteral("Personal Folders/Lists/.kind"), "7");
    m_store->write(QStringLiteral("Personal Folders/Strange/.kind"), "11");
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // Built after the store is written, so its folder tree is filled from it; shown so frame
    // visibility can be checked.
    m_picker = std::make_unique<frmSelectFromOutlook>();
    m_picker->show();
}

void TestOutlookPicker::cleanup()
{
    m_picker.reset();
    m_dialogs.reset();
    m_store.reset();
    m_folder.reset();
}

void TestOutlookPicker::select(const QString &name)
{
    QTreeWidgetItem *node = nodeNamed(tree(), name);
    // Fails the test with the missing name when no node has that text.
    QVERIFY2(node, qPrintable(name));
    tree()->setCurrentItem(node);
}

void TestOutlookPicker::tick(const QString &source)
{
    auto *list = m_picker->findChild<QListWidget *>(QStringLiteral("lvwOutLookMailItem"));
    const QList<QListWidgetItem *> items = list->findItems(source, Qt::MatchExactly);
    // Exactly one source entry must carry the text before it is ticked.
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

int TestOutlookPicker::shownFrame() const
{
    // The first visible frame sets shown to its number; a second visible frame sets -1, and qMax
    // turns that into 0. For example, frames 1 and 3 visible gives 1, then -1, then 0.
    int shown = 0;
    for (int i = 1; i <= 3; ++i) {
        const auto *frame = m_picker->findChild<QFrame *>(QStringLiteral("fraStep_%1").arg(i));
        if (frame->isVisible())
            shown = shown == 0 ? i : -1;
    }
    return qMax(shown, 0);
}

void TestOutlookPicker::mailFolderThroughItsThreeSteps()
{
    QCOMPARE(m_picker->windowTitle(), kStep + "1");
    QCOMPARE(shownFrame(), 1);
    QVERIFY(!button("cmdBack")->isEnabled());
    QCOMPARE(tree()->currentItem()->text(0), QStringLiteral("Archive"));
    // Calendar, the first child of Personal Folders, has an icon at step 1.
    QVERIFY(!tree()->topLevelItem(1)->child(0)->icon(0).isNull());

    select(QStringLiteral("Inbox"));
    next();
    QCOMPARE(m_picker->windowTitle(), kStep + "2");
    QCOMPARE(shownFrame(), 2);
    QVERIFY(button("cmdBack")->isEnabled());
    QCOMPARE(button("cmdNext")->text(), QStringLiteral("&Next >"));

    // Next on step 2 with no source ticked raises a warning and stays on step 2.
    next();
    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest refused = m_dialogs->messages().first();
    QCOMPARE(refused.text,
             QStringLiteral("Please select the field(s) which contain email address(es) to send."));
    QCOMPARE(refused.icon, QMessageBox::Warning);
    QCOMPARE(refused.title, kStep + "2");
    QCOMPARE(refused.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_picker->step(), qint16(2));

    // CC is ticked before From, yet the location lists "From+CC", so fields follow list order, not
    // tick order.
    tick(QStringLiteral("CC"));
    tick(QStringLiteral("From"));
    next();
    QCOMPARE(m_picker->windowTitle(), kStep + "3");
    QCOMPARE(shownFrame(), 3);
    QCOMPARE(button("cmdNext")->text(), QStringLiteral("Finish"));
    QCOMPARE(button("cmdNext")->property("tag").toString(), QStringLiteral("Finish"));
    QCOMPARE(m_picker->findChild<QLabel *>(QStringLiteral("lblOpenMailingListForm"))->text(),
             QStringLiteral("Click the \"\"Finish\"\" button to save you setting."));

    // Finish hides the picker and stores the location as "OutLook-<name>(ID:<id>;Field:<fields>)",
    // which GetOLFolderID splits back into its parts.
    next();
    QVERIFY(!m_picker->isVisible());
    QVERIFY(!m_picker->Cancelled());
    const QString id = OutlookFixture::entryId("Personal Folders/Inbox");
    QCOMPARE(m_picker->AddressList(), "OutLook-Inbox(ID:" + id + ";Field:From+CC)");
    QString folderId;
    QString fields;
    modUtility::GetOLFolderID(m_picker->AddressList(), folderId, fields);
    QCOMPARE(folderId, id);
    QCOMPARE(fields, QStringLiteral("From+CC"));
    QVERIFY(logLines(modUtility::LogFile::Error).isEmpty());
}

void TestOutlookPicker::contactFolderSkipsTheSourcesStep()
{
    select(QStringLiteral("Friends"));
    next();
    // A contact folder jumps from step 1 to step 3 but is titled Step 2; Back returns it to step
    // 1.
    QCOMPARE(m_picker->step(), qint16(3));
    QCOMPARE(m_picker->windowTitle(), kStep + "2");
    back();
    QCOMPARE(m_picker->step(), qint16(1));
    QCOMPARE(shownFrame(), 1);
    next();
    next();
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(m_picker->AddressList(),
             "OutLook-Friends(ID:" + OutlookFixture::entryId("Personal Folders/Contacts/Friends")
                 + ")");
    QString folderId;
    QString fields;
    modUtility::GetOLFolderID(m_picker->AddressList(), folderId, fields);
    QCOMPARE(folderId, OutlookFixture::entryId("Personal Folders/Contacts/Friends"));
    QVERIFY(fields.isEmpty());
}

void TestOutlookPicker::backToAnotherFolderKeepsTheTicks()
{
    select(QStringLiteral("Inbox"));
    next();
    tick(QStringLiteral("TO"));
    next();
    back();
    QCOMPARE(m_picker->step(), qint16(2));
    back();
    QCOMPARE(m_picker->step(), qint16(1));
    // Going back to a contact folder skips the sources step, but the TO tick made earlier stays
    // set.
    select(QStringLiteral("Contacts"));
    next();
    QCOMPARE(m_picker->windowTitle(), kStep + "2");
    back();
    select(QStringLiteral("Odd @ (ID: name"));
    next();
    next(); // TO is still ticked
    QCOMPARE(m_picker->step(), qint16(3));
    next();
    // LocationName rewrites "@" to "(at)" and "(ID:" to "[ID:" in the name, while the identifier
    // stays that of the original folder name.
    QCOMPARE(m_picker->AddressList(),
             "OutLook-Odd (at) [ID: name(ID:"
                 + OutlookFixture::entryId("Personal Folders/Odd @ (ID: name") + ";Field:TO)");
}

void TestOutlookPicker::foldersThatHoldNoAddresses_data()
{
    QTest::addColumn<QString>("folder"); // empty: no node selected
    QTest::addColumn<QString>("message");
    QTest::newRow("calendar") << "Calendar"
                              << "You have select Appointment folder, " + kTail;
    QTest::newRow("tasks") << "Tasks"
                           << "You have select Task folder, " + kTail;
    QTest::newRow("distribution list") << "Lists" << kTail;
    QTest::newRow("unknown kind") << "Strange" << kTail;
    QTest::newRow("nothing selected")
        << QString()
        << "Please select an Outlook folder which contain the address(es) you want to import from.";
}

void TestOutlookPicker::foldersThatHoldNoAddresses()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    // An empty folder name clears the selection, so Next has no node to use.
    if (folder.isEmpty())
        tree()->clearSelection();
    else
        select(folder);
    next();
    QCOMPARE(m_dialogs->lastMessageText(), message);
    QCOMPARE(m_dialogs->messages().first().icon, QMessageBox::Warning);
    // Every refusal leaves the picker on step 1 with its step-1 title.
    QCOMPARE(m_picker->step(), qint16(1));
    QCOMPARE(m_picker->windowTitle(), kStep + "1");
}

void TestOutlookPicker::withoutOutlookTheTreeIsEmpty()
{
    QVERIFY(QDir(m_store->root()).removeRecursively());
    // Replacing the picker destroys the one from init; the new one builds its tree with no store
    // present and is never shown.
    m_picker = std::make_unique<frmSelectFromOutlook>();
    QCOMPARE(tree()->topLevelItemCount(), 0);
    next();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("You do not have any mail or contact folders in  Outlook. The wizard "
                            "can not continue. Please go back and select another option."));
    QCOMPARE(m_picker->step(), qint16(1));
}

void TestOutlookPicker::closeBoxAndEscCancel_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

void TestOutlookPicker::closeBoxAndEscCancel()
{
    QFETCH(bool, byEsc);
    select(QStringLiteral("Contacts"));
    next();
    if (byEsc)
        QTest::keyClick(m_picker.get(), Qt::Key_Escape);
    else
        QVERIFY(!m_picker->close()); // stays loaded, hidden
    QVERIFY(!m_picker->isVisible());
    // Either way counts as cancelled and leaves no location.
    QVERIFY(m_picker->Cancelled());
    QVERIFY(m_picker->AddressList().isEmpty());
    QVERIFY(logLines(modUtility::LogFile::Error).isEmpty());
}

void TestOutlookPicker::locationsAreReadAsTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Inbox"
                           << "Inbox";
    QTest::newRow("end marks") << "A;B)C"
                               << "A;B)C";
    // The marks are rewritten so readers do not take them apart: "(db)" becomes "[DB)", a
    // backslash becomes "/", "@" becomes "(at)", and "(id:" and "field:" become "[ID:" and
    // "Field-". The end marks ";" and ")" are kept.
    QTest::newRow("database mark") << "Sales (db) list"
                                   << "Sales [DB) list";
    QTest::newRow("list-file mark") << "C:\\lists"
                                    << "C:/lists";
    QTest::newRow("address mark") << "me@home"
                                  << "me(at)home";
    QTest::newRow("folder marks") << "x(id:1;field:From)"
                                  << "x[ID:1;Field-From)";
}

void TestOutlookPicker::locationsAreReadAsTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(OutlookFolderPicker::LocationName(name), written);
    const QString id = OutlookFixture::entryId(name);
    // Kind 0 with the fields From+TO and kind 2 with none must each build a location.
    // GetAddressType then classifies it as an Outlook folder, and GetOLFolderID recovers the same
    // identifier and fields.
    for (const auto &[kind, fields] :
         {std::pair{0, QStringLiteral("From+TO")}, std::pair{2, QString()}}) {
        const std::optional<QString> location = OutlookFolderPicker::BuildLocation(
            kind, name, id, fields.isEmpty() ? QStringList() : fields.split('+'));
        QVERIFY(location);
        QCOMPARE(modUtility::GetAddressType(*location), qint16(modUtility::OutlookFolder));
        QString folderId;
        QString parsedFields;
        modUtility::GetOLFolderID(*location, folderId, parsedFields);
        QCOMPARE(folderId, id);
        QCOMPARE(parsedFields, fields);
    }
    // Kind 1 builds no location.
    QVERIFY(!OutlookFolderPicker::BuildLocation(1, name, id, {}));
}

QTEST_MAIN(TestOutlookPicker)
#include "tst_outlookpicker.moc"
