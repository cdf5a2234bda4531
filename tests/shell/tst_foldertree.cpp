/*
 * Qt Test cases for FolderTree, which fills a QTreeWidget with a fixed folder hierarchy and
 * reports user picks through NodeClick, and for how the main window reacts to folder clicks. Unit
 * cases work on a bare QTreeWidget. Window cases build frmMain through MainWindowFixture, find
 * widgets by object name with child<>, and call treMail_NodeClick directly, because setting the
 * current item from code emits no NodeClick. Folders are identified by the key stored under
 * modUtility::ListItemKeyRole, and mailing lists are added to the window's catalog to give the
 * list view rows.
 */
#include "FolderTree.h"
#include "ImageLists.h"
#include "ListViewHelpers.h"
#include "MainWindowFixture.h"
#include "clsPreference.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

// Registers the enum with the meta-type system so it can serve as a QTest data column and a QFETCH
// type.
Q_DECLARE_METATYPE(FolderTree::Pane)

namespace {

using Pane = FolderTree::Pane;

// A null node maps to "-", so a top-level item's missing parent shows up in the expected strings.
QString keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, modUtility::ListItemKeyRole).toString() : QStringLiteral("-");
}

// Loads the stored preferences, sets interface 0 and saves them back; callers run it before
// makeWindow so the new window starts from that setting.
void storeClassicMode()
{
    clsPreference preference;
    preference.GetSettings();
    preference.setInterface(0);
    preference.SaveSettings();
}

// Gives each list a file location derived from its name, e.g. "Beta" becomes /lists/Beta.txt, and
// stops the run if the catalog refuses the list.
clsMailingListPtr addList(clsCatalog &catalog, const QString &name)
{
    auto list = clsMailingListPtr::create();
    list->Name = name;
    list->FileLocation = QStringLiteral("/lists/") + name + QStringLiteral(".txt");
    if (!catalog.AddMailingList(list))
        qFatal("cannot add a mailing list");
    return list;
}

// Collects column 0 of the top-level rows in display order.
QStringList rowNames(const QTreeWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        names << list->topLevelItem(row)->text(0);
    return names;
}

} // namespace

class TestFolderTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsFolders();
    void findsFoldersWithoutCase();
    void choosesPane_data();
    void choosesPane();
    void tellsOfUserPicksOnly();

    void folderClickShowsFolder();
    void rootAndMailFolderShowPages();
    void refreshesOnlyTheShownFolder();
    void deletesFromEveryRoute();
};

void TestFolderTree::buildsFolders()
{
    QTreeWidget tree;
    FolderTree folders(&tree);
    // The spy is attached before Build, so any signal emitted while building would be counted.
    QSignalSpy clicks(&folders, &FolderTree::NodeClick);

    folders.Build();

    QStringList built;
    // QTreeWidgetItemIterator walks depth-first in display order, so the expected list reads as
    // the tree from top to bottom; each entry is key|text|parent key.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        built << keyOf(*it) + QLatin1Char('|') + (*it)->text(0) + QLatin1Char('|')
                     + keyOf((*it)->parent());
        QVERIFY2(!(*it)->icon(0).isNull(), qPrintable(keyOf(*it)));
    }
    QCOMPARE(built, (QStringList{
                        "Vevivade|Vevivade|-",
                        "mail|Send Mail Campaign|Vevivade",
                        "draft|Draft|mail",
                        "outbox|OutBox|mail",
                        "sentitem|Sent Items|mail",
                        "sendrules|Send Rules|mail",
                        "mailaccount|Mail Accounts|Vevivade",
                        "rule|Mail Rules|mailaccount",
                        "MailingList|Mailing Lists|Vevivade",
                        "template|Message Draft|Vevivade",
                    }));
    // Icons are compared as 16-pixel images because QIcon itself has no equality operator.
    const auto picture = [](const QIcon &icon) {
        return icon.pixmap(16).toImage();
    };
    QCOMPARE(picture(folders.Node(QStringLiteral("sentitem"))->icon(0)),
             picture(ImageLists::ToolbarImage(QStringLiteral("Send"))));
    QCOMPARE(picture(folders.Node(QStringLiteral("rule"))->icon(0)),
             picture(ImageLists::ToolbarImage(QStringLiteral("Rules"))));
    // The root, mail and mail-account nodes start expanded, while the mailing-list node stays
    // collapsed.
    for (const char *key : {"Vevivade", "mail", "mailaccount"})
        QVERIFY2(folders.Node(QLatin1String(key))->isExpanded(), key);
    QVERIFY(!folders.Node(QStringLiteral("MailingList"))->isExpanded());
    QCOMPARE(tree.currentItem(), folders.Node(QStringLiteral("Vevivade")));
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!tree.acceptDrops());
}

void TestFolderTree::findsFoldersWithoutCase()
{
    QTreeWidget tree;
    FolderTree folders(&tree);
    folders.Build();

    // Lookup ignores case; an unknown key or an empty key gives null.
    QCOMPARE(keyOf(folders.Node(QStringLiteral("mailingList"))), QStringLiteral("MailingList"));
    QCOMPARE(keyOf(folders.Node(QStringLiteral("Rule"))), QStringLiteral("rule"));
    QCOMPARE(folders.Node(QStringLiteral("inbox")), nullptr);
    QCOMPARE(folders.Node(QString()), nullptr);
}

void TestFolderTree::choosesPane_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Pane>("pane");

    // Keys are matched without regard to case. The root and the mail folder each have their own
    // page, and every other key, known or not, falls back to the record list.
    QTest::newRow("root") << "VEVIVADE" << Pane::WelcomePage;
    QTest::newRow("send mail") << "Mail" << Pane::SendMailPage;
    QTest::newRow("outbox") << "outbox" << Pane::RecordList;
    QTest::newRow("accounts") << "mailaccount" << Pane::RecordList;
    QTest::newRow("unknown folder") << "inbox" << Pane::RecordList;
}

void TestFolderTree::choosesPane()
{
    QFETCH(QString, key);
    QFETCH(Pane, pane);
    QCOMPARE(FolderTree::PaneFor(key), pane);
}

void TestFolderTree::tellsOfUserPicksOnly()
{
    QTreeWidget tree;
    FolderTree folders(&tree);
    folders.Build();
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy clicks(&folders, &FolderTree::NodeClick);
    // Takes the oldest recorded emission, so each comparison consumes one signal; "-" means
    // nothing was emitted since the last check.
    const auto nodeClicked = [&clicks]() {
        return clicks.isEmpty() ? QStringLiteral("-")
                                : keyOf(clicks.takeFirst().at(0).value<QTreeWidgetItem *>());
    };

    QTreeWidgetItem *outbox = folders.Node(QStringLiteral("outbox"));
    // The click lands on the viewport at the item's centre, where a real user's click would.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(outbox).center());
    QCOMPARE(nodeClicked(), QStringLiteral("outbox"));
    // A second click on the same folder fills it again.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(outbox).center());
    QCOMPARE(nodeClicked(), QStringLiteral("outbox"));

    // Keyboard moves count as user picks too.
    QTest::keyClick(&tree, Qt::Key_Down);
    QCOMPARE(nodeClicked(), QStringLiteral("sentitem"));

    // A change of current item made from code emits nothing.
    tree.setCurrentItem(folders.Node(QStringLiteral("template")));
    QCOMPARE(nodeClicked(), QStringLiteral("-"));
}

void TestFolderTree::folderClickShowsFolder()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    auto *tree = child<QTreeWidget>(*window, "treMail");
    auto *list = child<QTreeWidget>(*window, "lvwList");
    QVERIFY(window->WizardMode());
    QCOMPARE(keyOf(tree->currentItem()), QStringLiteral("Vevivade"));

    // The root's children are mail, mailaccount, MailingList and template in that order, so
    // child(1) is the mail-accounts folder.
    QTreeWidgetItem *accounts = tree->topLevelItem(0)->child(1);
    QVERIFY(!child<QAction>(*window, "mnuFileItems_3")->isEnabled());

    // Setting the current item does not emit NodeClick, so the handler is called by hand, as the
    // signal would call it.
    tree->setCurrentItem(accounts);
    window->treMail_NodeClick(accounts);

    // The title carries a leading space.
    QCOMPARE(child<QLabel>(*window, "lblTitle")->text(), QStringLiteral(" Mail Accounts"));
    QVERIFY(!window->WizardMode());
    QCOMPARE(child<QStackedWidget>(*window, "stkPages")->currentWidget(), list);
    QCOMPARE(list->headerItem()->text(3), QStringLiteral("Scheduler"));
    // The accounts' layout: wide first columns, every header whole.
    QVERIFY(list->columnWidth(0) > list->columnWidth(3));
    // The last column is at least as wide as its header needs.
    QVERIFY(list->columnWidth(4) >= list->header()->sectionSizeHint(4));
    // The menus follow the folder.
    QVERIFY(child<QAction>(*window, "mnuFileItems_3")->isEnabled());
    QVERIFY(child<QAction>(*window, "tlbMain_Delete")->isEnabled());
}

void TestFolderTree::rootAndMailFolderShowPages()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    addList(*window->Catalog(), QStringLiteral("Customers"));
    auto *tree = child<QTreeWidget>(*window, "treMail");
    auto *list = child<QTreeWidget>(*window, "lvwList");
    auto *pages = child<QStackedWidget>(*window, "stkPages");
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QTreeWidgetItem *mail = root->child(0);
    QTreeWidgetItem *lists = root->child(2);
    // The list is filled with the mailing list first, so the next checks can see whether the root
    // page leaves it alone.
    window->treMail_NodeClick(lists);
    QCOMPARE(rowNames(list), QStringList{"Customers"});

    // The root shows the welcome page and keeps the list's rows and headers.
    window->treMail_NodeClick(root);
    QCOMPARE(pages->currentWidget(), child<QWidget>(*window, "picVevivade"));
    QCOMPARE(child<QLabel>(*window, "lblTitle")->text(), QStringLiteral(" Vevivade"));
    QCOMPARE(rowNames(list), QStringList{"Customers"});
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name"));

    // The folder is collapsed on purpose: the mail-folder click must expand it again, and it
    // empties both the list and its headers.
    mail->setExpanded(false);
    window->treMail_NodeClick(mail);
    QCOMPARE(pages->currentWidget(), child<QWidget>(*window, "picClassicSendMail"));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(list->headerItem()->text(0), QString());
    QVERIFY(mail->isExpanded());
}

void TestFolderTree::refreshesOnlyTheShownFolder()
{
    MainWindowFixture fixture;
    storeClassicMode();
    auto window = fixture.makeWindow();
    window->Show();
    clsCatalog &catalog = *window->Catalog();
    auto *tree = child<QTreeWidget>(*window, "treMail");
    auto *list = child<QTreeWidget>(*window, "lvwList");
    // child(2) is the mailing-list folder and child(3) the draft-template folder.
    QTreeWidgetItem *lists = tree->topLevelItem(0)->child(2);
    QTreeWidgetItem *drafts = tree->topLevelItem(0)->child(3);
    tree->setCurrentItem(lists);
    window->treMail_NodeClick(lists);
    QCOMPARE(list->topLevelItemCount(), 0);

    addList(catalog, QStringLiteral("Customers"));
    // The folder key is compared without regard to case, so MAILINGLIST refreshes the shown
    // mailing-list folder.
    window->RefreshListView(QStringLiteral("MAILINGLIST"), QString());
    QCOMPARE(rowNames(list), QStringList{"Customers"});

    // The next refreshes are sent while the draft folder, and later the wizard page, is in front,
    // and the checks read the header row each one leaves.
    tree->setCurrentItem(drafts);
    window->treMail_NodeClick(drafts);
    addList(catalog, QStringLiteral("Partners"));
    window->RefreshListView(QStringLiteral("mailingList"), QStringLiteral("Mailinglist_ID=2"));
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("FileLocation"));

    tree->setCurrentItem(lists);
    child<QAction>(*window, "mnuViewModeItems_1")->trigger();
    QVERIFY(window->WizardMode());
    window->RefreshListView(QStringLiteral("MailingList"), QString());
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("FileLocation"));

    child<QAction>(*window, "mnuViewModeItems_2")->trigger();
    // With no current folder, the refresh logs an error instead of filling the list.
    tree->setCurrentItem(nullptr);
    window->RefreshListView(QStringLiteral("MailingList"), QString());
    QVERIFY(fixture.errorLog().contains(
        QStringLiteral("frmMain_RefreshListView error: No folder is selected in the tree")));
}

void TestFolderTree::deletesFromEveryRoute()
{
    MainWindowFixture fixture;
    storeClassicMode();
    auto window = fixture.makeWindow();
    window->Show();
    clsCatalog &catalog = *window->Catalog();
    for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"})
        addList(catalog, QLatin1String(name));
    auto *tree = child<QTreeWidget>(*window, "treMail");
    auto *list = child<QTreeWidget>(*window, "lvwList");
    QTreeWidgetItem *lists = tree->topLevelItem(0)->child(2);
    tree->setCurrentItem(lists);
    window->treMail_NodeClick(lists);
    // Sets both the current item and the selection, so each delete route finds its target
    // whichever of the two it reads.
    const auto selectFirst = [list] {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    };

    // Each route is preceded by a scripted Yes for its confirmation box. The expected result puts
    // the rows in name order, Alpha, Beta, Delta, Gamma, so three deletions of the top row leave
    // Gamma.
    selectFirst();
    fixture.dialogs.setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(list, Qt::Key_Delete);
    selectFirst();
    fixture.dialogs.setNextAnswer(QMessageBox::Yes);
    child<QAction>(*window, "tlbMain_Delete")->trigger();
    selectFirst();
    fixture.dialogs.setNextAnswer(QMessageBox::Yes);
    child<QAction>(*window, "mnuFileItems_3")->trigger();

    // One confirmation per route, and the catalog agrees with the list.
    QCOMPARE(fixture.dialogs.messages.size(), 3);
    QCOMPARE(rowNames(list), QStringList{"Gamma"});
    QCOMPARE(catalog.GetMailingLists()->size(), 1);
}

QTEST_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
