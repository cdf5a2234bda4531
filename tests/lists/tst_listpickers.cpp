// The recipient-source picker and the list and draft picker offscreen on a
// temporary catalog, sub-pickers answered from a single-shot timer. The
// first: what OK gives back for each option, the checks that keep it open,
// FileOnly, Cancel and the close box. The second: both modes' columns and
// rows, the header sort, OK's three cases and the Delete key.
#include "../rules/RuleFixture.h"
#include "LogLines.h"
#include "ProgramInfo.h"
#include "RecordList.h"
#include "SelectAddressForm.h"
#include "StoredDateTime.h"
#include "frmEditMailingListorTemp.h"
#include "frmSelectAddress.h"
#include "frmSelectDataBase.h"
#include "frmSelectFromOutlook.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

namespace {

const QString StoredShop = QStringLiteral("SN:db.example(DB:SQL Server;DN:shop;UN:ann;PW:"
                                          "s3cret;TB:People)");

// Finds the named push button through control and clicks it; QAbstractButton::click emits clicked
// before returning, so the handler's effects can be checked on the very next line.
void click(QWidget &window, const char *name)
{
    control<QPushButton>(window, QLatin1String(name))->click();
}

// Option radio buttons are named by index, so index 2 looks up "optSelectMailingList_2";
// SelectAddressForm's option values serve directly as these indices.
QRadioButton *option(QWidget &window, int index)
{
    return control<QRadioButton>(window, QStringLiteral("optSelectMailingList_%1").arg(index));
}

// Clicks rather than setChecked, so the button's click handler runs and switches which controls
// are enabled, as a user's click would.
void choose(QWidget &window, int index)
{
    option(window, index)->click();
}

} // namespace

class TestListPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function and each data row, so every case gets its own
    // catalog, temporary folder and recorded dialogs.
    void init() { m_fixture = std::make_unique<RuleFixture>(); }
    // Destroys the fixture after each case, so no lists, drafts, answers or refusals carry over to
    // the next one.
    void cleanup() { m_fixture.reset(); }

    void offersTheCatalogListsMasked();
    void returnsACatalogListsStoredLocation();
    void okOnAnEmptyListLogsAndStaysOpen();
    void fileOption_data();
    void fileOption();
    void browsesInTheModeOfAction_data();
    void browsesInTheModeOfAction();
    void buildsADatabaseLocation();
    void refusesAnIncompleteDatabaseText_data();
    void refusesAnIncompleteDatabaseText();
    void outlookWithoutAFolderStaysOpen();
    void fileOnlyDisablesOnlyOutlook();
    void optionsEnableTheirOwnControls();
    void cancelEmptiesTheLocation();
    void closeBoxKeepsTheWindowLoaded();

    void listModeShowsCreationDates();
    void draftModeColumns();
    void headerClicksFlipFromTheFirst();
    void okWithoutRecordsCancels();
    void okWithoutASelectionStaysOpen();
    void choosingAListFillsTheObject();
    void choosingADraftFillsTheObject();
    void defaultListsAreNotDeleted_data();
    void defaultListsAreNotDeleted();
    void deletesADraftAndLeavesItsFile();
    void aFailedDeleteKeepsTheRow();
    void closeBoxCancelsThePick();

private:
    // Builds the recipient-source window on the fixture's catalog and sets every option before
    // showing it. Action 0 browses with an "Open" dialog and requires the file to exist; action 1
    // uses "Save As" and accepts a missing file. The caller owns the window, which is destroyed
    // when the case ends.
    std::unique_ptr<frmSelectAddress> picker(bool fileOnly = false, qint16 action = 0)
    {
        auto window = std::make_unique<frmSelectAddress>();
        window->setCatalog(m_fixture->catalog);
        window->setFileOnly(fileOnly);
        window->setAction(action);
        window->show();
        return window;
    }

    // The kind of pointer held in the object picks the mode: a mailing-list pointer gives the
    // five-column list mode, and a template pointer gives the three-column draft mode.
    std::unique_ptr<frmEditMailingListorTemp> recordPicker(const PickedRecord &object)
    {
        auto window = std::make_unique<frmEditMailingListorTemp>();
        window->setCatalog(m_fixture->catalog);
        window->setObject(object);
        window->show();
        return window;
    }
    // Both windows name their row tree lvwMailingList, so this one helper serves both of them.
    static QTreeWidget *rows(QWidget &window)
    {
        return control<QTreeWidget>(window, QStringLiteral("lvwMailingList"));
    }
    // Returns the first row whose name text matches exactly. A missing row stops the whole run
    // through qFatal instead of handing a null item to the caller.
    static QTreeWidgetItem *row(QWidget &window, const QString &name)
    {
        const QList<QTreeWidgetItem *> found = rows(window)->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no row %s", qPrintable(name));
        return found.first();
    }
    // Makes the row current and then sends only a key release, because the window's delete
    // handling runs on key up; its error log is tagged lvwMailingList_KeyUp.
    static void pressDelete(QWidget &window, const QString &name)
    {
        rows(window)->setCurrentItem(row(window, name));
        QTest::keyRelease(rows(window), Qt::Key_Delete);
    }
    // Collects the name column of the top-level rows in display order, which the sort and delete
    // cases compare against.
    static QStringList names(QWidget &window)
    {
        QStringList texts;
        for (int index = 0; index < rows(window)->topLevelItemCount(); ++index)
            texts.append(rows(window)->topLevelItem(index)->text(0));
        return texts;
    }

    std::unique_ptr<RuleFixture> m_fixture;
};

// Zoo is added before Shop but is expected second, so rows come out sorted by name and not in
// insertion order.
void TestListPickers::offersTheCatalogListsMasked()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/lists/zoo.txt"));
    m_fixture->addList(QStringLiteral("Shop"), StoredShop);
    auto window = picker();
    QCOMPARE(window->windowTitle(), QStringLiteral("Select Mailing List"));
    auto *list = control<QTreeWidget>(*window, QStringLiteral("lvwMailingList"));
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(list->headerItem()->text(1), QStringLiteral("File Location"));
    // The name column takes two fifths of the viewport through integer division; a 500-pixel
    // viewport gives 200 for it and 300 for the location column.
    QCOMPARE(list->columnWidth(0), list->viewport()->width() * 2 / 5);
    QCOMPARE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
    // In name order, the password hidden from view and from the tool tip.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Shop"));
    QCOMPARE(list->topLevelItem(0)->text(1),
             QStringLiteral("SN:db.example(DB:SQL Server;DN:shop;UN:ann;PW:***;TB:People)"));
    // A mouse move at (5, 5) in the viewport lands on the first row, and the list's tool tip must
    // then hold that row's masked location text.
    list->setCurrentItem(list->topLevelItem(0));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QCOMPARE(list->toolTip(), list->topLevelItem(0)->text(1));
}

void TestListPickers::returnsACatalogListsStoredLocation()
{
    m_fixture->addList(QStringLiteral("Shop"), StoredShop);
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/lists/zoo.txt"));
    // whenShown arranges for its callback to run once the next frmSelectAddress is shown. The
    // static Choose call below therefore gets its answer from a double-click on the first row,
    // which is Shop after the name sort.
    whenShown<frmSelectAddress>([](frmSelectAddress &window) {
        auto *list = control<QTreeWidget>(window, QStringLiteral("lvwMailingList"));
        Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
    });
    // Choose returns the stored connection text with its password in clear, not the masked text
    // the row displays.
    QCOMPARE(frmSelectAddress::Choose(nullptr, m_fixture->catalog, false), StoredShop);

    // Second path, without Choose: OK on the selected Zoo row hides the window and leaves both the
    // list and its location set to the stored path.
    auto window = picker();
    auto *list = control<QTreeWidget>(*window, QStringLiteral("lvwMailingList"));
    list->setCurrentItem(list->topLevelItem(1));
    click(*window, "cmdOK");
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    QCOMPARE(window->MailingList(), QStringLiteral("/lists/zoo.txt"));
    QCOMPARE(window->MailingListLocation(), QStringLiteral("/lists/zoo.txt"));
}

// With an empty catalog, OK shows no message box and writes exactly one error-log line. The window
// stays open and Cancelled stays true, so Cancelled begins true until something is picked.
void TestListPickers::okOnAnEmptyListLogsAndStaysOpen()
{
    auto window = picker();
    click(*window, "cmdOK");
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    QVERIFY(window->MailingList().isEmpty());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
    QCOMPARE(logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("txtOutlook_cmdOK_Click: "))
                 .size(),
             1);
}

// Existence is checked only in open mode. A missing file is refused under action 0 and accepted
// under action 1.
void TestListPickers::fileOption_data()
{
    QTest::addColumn<qint16>("action");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("returned");

    QTest::newRow("open mode, existing file") << qint16(0) << true << true;
    QTest::newRow("open mode, missing file") << qint16(0) << false << false;
    QTest::newRow("save mode, missing file") << qint16(1) << false << true;
}

void TestListPickers::fileOption()
{
    QFETCH(qint16, action);
    QFETCH(bool, exists);
    QFETCH(bool, returned);

    // The existing file is given a space in its name, so a path with a space must come back
    // exactly as typed. The missing case uses a path in the folder that is never written.
    const QString path = exists ? m_fixture->folder.writeFile(QStringLiteral("a b.txt"), "x@y.test")
                                : m_fixture->folder.path(QStringLiteral("gone.txt"));
    auto window = picker(false, action);
    choose(*window, SelectAddressForm::ListFile);
    auto *box = control<QLineEdit>(*window, QStringLiteral("txtFileLocation"));
    box->setText(path);
    click(*window, "cmdOK");
    if (returned) {
        QVERIFY(m_fixture->dialogs.messages().isEmpty());
        QVERIFY(!window->Cancelled());
        QCOMPARE(window->MailingListLocation(), path);
        return;
    }
    // A refused file gives one warning that quotes the path. The window stays open and cancelled,
    // and focus returns to the path box for correction.
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &message = m_fixture->dialogs.messages().first();
    QCOMPARE(message.text, QStringLiteral("File '%1' not found.").arg(path));
    QCOMPARE(message.title, QStringLiteral("Select Mailing List"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    QCOMPARE(window->focusWidget(), box);
}

void TestListPickers::browsesInTheModeOfAction_data()
{
    QTest::addColumn<qint16>("action");
    QTest::addColumn<QString>("caption");

    QTest::newRow("open") << qint16(0) << "Open";
    QTest::newRow("save") << qint16(1) << "Save As";
}

// Browse opens the file dialog whose caption matches the action. The name queued in the fixture
// goes into the path box, and the filter list must include the data-file entry.
void TestListPickers::browsesInTheModeOfAction()
{
    QFETCH(qint16, action);
    QFETCH(QString, caption);

    auto window = picker(false, action);
    choose(*window, SelectAddressForm::ListFile);
    auto *box = control<QLineEdit>(*window, QStringLiteral("txtFileLocation"));
    m_fixture->dialogs.setNextFileName(QStringLiteral("/lists/new.txt"));
    click(*window, "cmdBrowse");
    QCOMPARE(box->text(), QStringLiteral("/lists/new.txt"));
    QCOMPARE(m_fixture->dialogs.fileDialogs().size(), 1);
    QCOMPARE(m_fixture->dialogs.fileDialogs().first().caption, caption);
    QVERIFY(m_fixture->dialogs.fileDialogs().first().filter.contains(
        QStringLiteral("Data File (*.dat)")));
    // A cancelled dialog empties the box.
    click(*window, "cmdBrowse");
    QVERIFY(box->text().isEmpty());
}

void TestListPickers::buildsADatabaseLocation()
{
    // The file only has to exist, because the stubbed lister returns the table names without
    // opening it.
    const QString file = m_fixture->folder.writeFile(QStringLiteral("club.mdb"), "not really");
    auto window = picker();
    choose(*window, SelectAddressForm::Database);
    // Drives the database builder while it is open: the lister is stubbed to report one table,
    // Members, with an empty error text. Next, the Access path and password, Next again, then OK.
    whenShown<frmSelectDataBase>([file](frmSelectDataBase &database) {
        database.form().setLister([](const DatabaseListLocation &) {
            return SelectDataBaseForm::Listing{{QStringLiteral("Members")}, QString()};
        });
        click(database, "cmdNext");
        control<QLineEdit>(database, QStringLiteral("txtAccessDatabase"))->setText(file);
        control<QLineEdit>(database, QStringLiteral("txtAccessPW"))->setText("pa55");
        click(database, "cmdNext");
        click(database, "cmdOK");
    });
    click(*window, "cmdDB");
    // The stored text keeps the typed password, while the box shows it as ***. OK must then return
    // the stored text and not the masked one.
    const QString stored = QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:pa55;TB:Members)").arg(file);
    QCOMPARE(control<QLineEdit>(*window, QStringLiteral("txtDatabase"))->text(),
             QStringLiteral("SN:%1(DB:Access;DN:;UN:;PW:***;TB:Members)").arg(file));
    click(*window, "cmdOK");
    QVERIFY(!window->Cancelled());
    QCOMPARE(window->MailingList(), stored);
}

void TestListPickers::refusesAnIncompleteDatabaseText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // Keys match in any case and an empty password value is allowed. Text without the TB part,
    // without the bracket after the SN value, or with nothing at all is refused.
    QTest::newRow("complete, any case") << "sn:a(db:SQL;dn:b;un:c;pw:;tb:d)" << true;
    QTest::newRow("no table") << "SN:a(DB:SQL;DN:b;UN:c;PW:)" << false;
    QTest::newRow("kind without its bracket") << "SN:a DB:SQL;DN:b;UN:c;PW:;TB:d)" << false;
    QTest::newRow("empty") << "" << false;
}

void TestListPickers::refusesAnIncompleteDatabaseText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    // Exercises the form logic without a window: cmdOK_Click returns either the accepted text or a
    // Refusal. The caller is left to show the refusal.
    SelectAddressForm form;
    form.state().option = SelectAddressForm::Database;
    form.state().database = text;
    const SelectAddressForm::Outcome outcome = form.cmdOK_Click();
    if (valid) {
        QCOMPARE(std::get<QString>(outcome), text);
        return;
    }
    const auto &refusal = std::get<SelectAddressForm::Refusal>(outcome);
    // The refusal's title is "Select Mailing List File", which is not the window title used in the
    // warnings elsewhere.
    QCOMPARE(refusal.title, QStringLiteral("Select Mailing List File"));
    QCOMPARE(refusal.icon, SelectAddressForm::Refusal::Information);
    QCOMPARE(refusal.message,
             QStringLiteral("Invalid format in the database connection string. Please use the "
                            "'Build...' button to re-build your database connection string."));
}

void TestListPickers::outlookWithoutAFolderStaysOpen()
{
    auto window = picker();
    choose(*window, SelectAddressForm::Outlook);
    auto *status = control<QLabel>(*window, QStringLiteral("lblStatus"));
    QString statusWhileOpen;
    // The status label is read inside the callback because it is cleared once the Outlook picker
    // closes. Rejecting the picker leaves no folder text.
    whenShown<frmSelectFromOutlook>([&statusWhileOpen, status](frmSelectFromOutlook &outlook) {
        statusWhileOpen = status->text();
        outlook.reject();
    });
    click(*window, "cmdSelect");
    QCOMPARE(statusWhileOpen, QStringLiteral("Please wait while loading data from MS Outlook ..."));
    QVERIFY(status->text().isEmpty());
    QVERIFY(control<QLineEdit>(*window, QStringLiteral("txtOutlook"))->text().isEmpty());
    // With no Outlook folder, OK neither closes the window nor shows a message.
    click(*window, "cmdOK");
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
    QVERIFY(window->MailingList().isEmpty());
    QVERIFY(m_fixture->dialogs.messages().isEmpty());
}

void TestListPickers::fileOnlyDisablesOnlyOutlook()
{
    // With fileOnly set, the catalog option starts checked and only the Outlook option is
    // disabled. Options 0 to 2 stay usable, and choosing Database still enables its Build button.
    auto window = picker(true);
    QVERIFY(option(*window, SelectAddressForm::CatalogList)->isChecked());
    QVERIFY(!option(*window, SelectAddressForm::Outlook)->isEnabled());
    for (int index : {0, 1, 2})
        QVERIFY(option(*window, index)->isEnabled());
    choose(*window, SelectAddressForm::Database);
    QVERIFY(option(*window, SelectAddressForm::Database)->isChecked());
    QVERIFY(control<QPushButton>(*window, QStringLiteral("cmdDB"))->isEnabled());
}

void TestListPickers::optionsEnableTheirOwnControls()
{
    auto window = picker();
    // Row i lists the controls that option i owns. For every chosen option, exactly its own row
    // must be enabled and every other row disabled.
    const QList<QStringList> controls = {
        {QStringLiteral("lvwMailingList")},
        {QStringLiteral("txtFileLocation"), QStringLiteral("cmdBrowse")},
        {QStringLiteral("txtDatabase"), QStringLiteral("cmdDB")},
        {QStringLiteral("txtOutlook"), QStringLiteral("cmdSelect")},
    };
    for (int chosen = 0; chosen < SelectAddressForm::OptionCount; ++chosen) {
        choose(*window, chosen);
        for (int index = 0; index < SelectAddressForm::OptionCount; ++index) {
            for (const QString &name : controls[index])
                QCOMPARE(control<QWidget>(*window, name)->isEnabled(), index == chosen);
        }
    }
}

void TestListPickers::cancelEmptiesTheLocation()
{
    auto window = picker();
    // Cancel hides the window, sets Cancelled and also clears any location set earlier.
    window->setMailingListLocation(QStringLiteral("/lists/old.txt"));
    click(*window, "cmdCancel");
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QVERIFY(window->MailingListLocation().isEmpty());

    // When the dialog opened by Choose is rejected, Choose gives std::nullopt instead of an empty
    // string.
    whenShown<frmSelectAddress>([](frmSelectAddress &shown) { shown.reject(); });
    QCOMPARE(frmSelectAddress::Choose(nullptr, m_fixture->catalog, true), std::nullopt);
}

void TestListPickers::closeBoxKeepsTheWindowLoaded()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/lists/zoo.txt"));
    auto window = picker();
    // Cancelled is first forced to false, so the check after close shows that the close box sets
    // it again.
    window->setCancelled(false);
    window->setMailingListLocation(QStringLiteral("/lists/old.txt"));
    // close() returns true, so the close is accepted. Unlike Cancel, it keeps the earlier
    // location.
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QCOMPARE(window->MailingListLocation(), QStringLiteral("/lists/old.txt"));
    // Still loaded: shown again, it keeps its rows.
    window->show();
    QCOMPARE(control<QTreeWidget>(*window, QStringLiteral("lvwMailingList"))->topLevelItemCount(),
             1);
}

void TestListPickers::listModeShowsCreationDates()
{
    // Only Zoo points at a real file, so only Zoo can carry a creation date.
    const QString file = m_fixture->folder.writeFile(QStringLiteral("zoo.txt"), "a@b.test");
    const auto zoo = m_fixture->addList(QStringLiteral("Zoo"), file);
    m_fixture->addList(QStringLiteral("Shop"), StoredShop);
    m_fixture->addList(QStringLiteral("Gone"), m_fixture->folder.path(QStringLiteral("gone.txt")));
    auto window = recordPicker(clsMailingListPtr::create());
    QCOMPARE(window->windowTitle(), QStringLiteral("Edit Mailing List"));
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblPrompt"))->text(),
             QStringLiteral(" Please select a mailing list which you want to edit:"));
    QTreeWidget *list = rows(*window);
    const QStringList headers = {"Name", "Description", "Location", "Date Created", "Key5"};
    // 350 twips is converted to pixels at 1440 twips per inch and taken off the viewport. At 96
    // dpi that is 33600 / 1440 = 23 pixels, so a 600-pixel viewport leaves 577.
    const int usable = list->viewport()->width() - 350 * window->logicalDpiX() / 1440;
    // Fifths of the usable width: 577 gives 115, 115, 230 and 115. The hidden fifth column, Key5,
    // is not measured.
    const QList<int> parts = {1, 1, 2, 1};
    for (int column = 0; column < headers.size(); ++column) {
        QCOMPARE(list->headerItem()->text(column), headers[column]);
        if (column < parts.size())
            QCOMPARE(list->columnWidth(column), usable * parts[column] / 5);
    }
    QVERIFY(list->isColumnHidden(4));
    QCOMPARE(names(*window), QStringList({"Gone", "Shop", "Zoo"}));

    const QTreeWidgetItem *dated = row(*window, QStringLiteral("Zoo"));
    // Each row carries its catalog key as "Mailinglist_ID=<id>" under ListItemKeyRole.
    QCOMPARE(dated->data(0, modUtility::ListItemKeyRole).toString(),
             QStringLiteral("Mailinglist_ID=%1").arg(zoo->id));
    const QFileInfo info(file);
    // The date comes from the file's birth time, or from its last change where the file system
    // reports no birth time. The hidden column holds that date's day number, which the date sort
    // uses.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    QCOMPARE(dated->text(3), StoredDateTime::ToGeneralText(created));
    QCOMPARE(dated->text(4), QString::number(RecordList::DayNumber(created)));
    // Shop holds a connection text and Gone names a missing file, so both leave the date and day
    // columns blank.
    for (const QString &name : {QStringLiteral("Shop"), QStringLiteral("Gone")}) {
        QVERIFY(row(*window, name)->text(3).isEmpty());
        QVERIFY(row(*window, name)->text(4).isEmpty());
    }
    QCOMPARE(row(*window, QStringLiteral("Shop"))->text(2),
             QStringLiteral("SN:db.example(DB:SQL Server;DN:shop;UN:ann;PW:***;TB:People)"));
}

void TestListPickers::draftModeColumns()
{
    const auto draft = m_fixture->addDraft(QStringLiteral("Offer"), QStringLiteral("/d/o.html"));
    auto window = recordPicker(clsTemplatePtr::create());
    QCOMPARE(window->windowTitle(), QStringLiteral("Edit Message Draft"));
    QCOMPARE(control<QLabel>(*window, QStringLiteral("lblPrompt"))->text(),
             QStringLiteral(" Please select a message draft that you want to edit:"));
    QTreeWidget *list = rows(*window);
    QCOMPARE(list->columnCount(), 3);
    // Same usable width as list mode but split in quarters: 577 gives 144, 144 and 288.
    const int usable = list->viewport()->width() - 350 * window->logicalDpiX() / 1440;
    const QList<int> parts = {1, 1, 2};
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(list->headerItem()->text(column),
                 QStringList({"Name", "Subject", "Location"})[column]);
        QCOMPARE(list->columnWidth(column), usable * parts[column] / 4);
    }
    // Draft rows carry the key "Template_ID=<id>" and show their location unmasked.
    QCOMPARE(list->topLevelItem(0)->data(0, modUtility::ListItemKeyRole).toString(),
             QStringLiteral("Template_ID=%1").arg(draft->id));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("/d/o.html"));
}

void TestListPickers::headerClicksFlipFromTheFirst()
{
    for (const char *name : {"b", "C", "a"})
        m_fixture->addList(QLatin1String(name), QStringLiteral("/l/%1.txt").arg(name));
    auto window = recordPicker(clsMailingListPtr::create());
    // Day numbers that sort unlike the names.
    row(*window, "a")->setText(4, QStringLiteral("45002"));
    row(*window, "b")->setText(4, QStringLiteral("45001"));
    row(*window, "C")->setText(4, QStringLiteral("45003"));
    QHeaderView *header = rows(*window)->header();
    // The first click on the name column gives C, b, a, which is descending order when case is
    // ignored.
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(names(*window), QStringList({"C", "b", "a"}));
    // Clicking Date Created sorts by the hidden day column 4. Each click here reverses the
    // previous direction: ascending b, a, C, then descending C, a, b.
    Q_EMIT header->sectionClicked(3);
    QCOMPARE(rows(*window)->sortColumn(), 4);
    QCOMPARE(names(*window), QStringList({"b", "a", "C"}));
    Q_EMIT header->sectionClicked(3);
    QCOMPARE(names(*window), QStringList({"C", "a", "b"}));
}

void TestListPickers::okWithoutRecordsCancels()
{
    // Draft mode with no drafts: OK shows a critical message under the draft title, then closes
    // the window as cancelled.
    auto window = recordPicker(clsTemplatePtr::create());
    click(*window, "cmdOK");
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &message = m_fixture->dialogs.messages().first();
    QCOMPARE(message.text,
             QStringLiteral("Can not find any existing mailing list in the database.\r\nto use "
                            "this function you have to create the mailing list first."));
    QCOMPARE(message.title, QStringLiteral("Edit Message Draft"));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
}

void TestListPickers::okWithoutASelectionStaysOpen()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/l/zoo.txt"));
    auto window = recordPicker(clsMailingListPtr::create());
    // Clears the selection first, because the window may select a row when it loads; only then is
    // the no-selection branch reached.
    rows(*window)->clearSelection();
    click(*window, "cmdOK");
    QCOMPARE(m_fixture->dialogs.lastMessageText(),
             QStringLiteral("Please select a mailing list which you want to edit."));
    QCOMPARE(m_fixture->dialogs.messages().first().icon, QMessageBox::Critical);
    QVERIFY(window->isVisible());
    QVERIFY(window->Cancelled());
}

void TestListPickers::choosingAListFillsTheObject()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/l/zoo.txt"));
    // Added directly through the catalog so that it carries a description, which the fixture's
    // addList does not set.
    auto stored = clsMailingListPtr::create();
    stored->Name = QStringLiteral("Shop");
    stored->Description = QStringLiteral("Our buyers");
    stored->FileLocation = StoredShop;
    m_fixture->catalog->AddMailingList(stored);

    const auto picked = clsMailingListPtr::create();
    // A double-click on the viewport at (5, 5) hits the first row. That row is Shop after the name
    // sort, and it is also made current beforehand.
    whenShown<frmEditMailingListorTemp>([](frmEditMailingListorTemp &window) {
        QTreeWidget *list = rows(window);
        list->setCurrentItem(row(window, QStringLiteral("Shop")));
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
    });
    // Pick fills the object passed in: the same pointer comes back in result.Object, now holding
    // the stored id and fields.
    const RecordResult<PickedRecord> result =
        frmEditMailingListorTemp::Pick(nullptr, m_fixture->catalog, PickedRecord(picked));
    QVERIFY(!result.Cancelled);
    QCOMPARE(std::get<clsMailingListPtr>(result.Object), picked);
    QCOMPARE(picked->id, stored->id);
    QCOMPARE(picked->Name, QStringLiteral("Shop"));
    QCOMPARE(picked->Description, QStringLiteral("Our buyers"));
    // The location in clear, as stored, not as shown.
    QCOMPARE(picked->FileLocation, StoredShop);
}

void TestListPickers::choosingADraftFillsTheObject()
{
    auto stored = clsTemplatePtr::create();
    stored->Name = QStringLiteral("Offer");
    stored->Subject = QStringLiteral("Ten percent off");
    stored->FileLocation = QStringLiteral("/d/offer.html");
    m_fixture->catalog->AddMessageTemplate(stored);
    auto window = recordPicker(clsTemplatePtr::create());
    // Selection plus OK is the other way to pick. Object() then holds a template filled from the
    // stored draft.
    rows(*window)->setCurrentItem(row(*window, QStringLiteral("Offer")));
    click(*window, "cmdOK");
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Cancelled());
    const clsTemplatePtr picked = std::get<clsTemplatePtr>(window->Object());
    QCOMPARE(picked->id, stored->id);
    QCOMPARE(picked->Name, QStringLiteral("Offer"));
    QCOMPARE(picked->Subject, QStringLiteral("Ten percent off"));
    QCOMPARE(picked->FileLocation, QStringLiteral("/d/offer.html"));
}

void TestListPickers::defaultListsAreNotDeleted_data()
{
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<QString>("name");

    // "removed" in list mode and "SUBSCRIBE" in draft mode are both refused. The warning is titled
    // "Delete Mailing List" in either mode.
    QTest::newRow("list removed") << true << "removed";
    QTest::newRow("draft Subscribe") << false << "SUBSCRIBE";
}

void TestListPickers::defaultListsAreNotDeleted()
{
    QFETCH(bool, listMode);
    QFETCH(QString, name);

    if (listMode)
        m_fixture->addList(name, QStringLiteral("/l/r.txt"));
    else
        m_fixture->addDraft(name, QStringLiteral("/d/s.html"));
    auto window = recordPicker(listMode ? PickedRecord(clsMailingListPtr::create())
                                        : PickedRecord(clsTemplatePtr::create()));
    pressDelete(*window, name);
    QCOMPARE(m_fixture->dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &message = m_fixture->dialogs.messages().first();
    QCOMPARE(message.text,
             QStringLiteral("Sorry, you can NOT delete the default '%1' mailing list.").arg(name));
    QCOMPARE(message.title, QStringLiteral("Delete Mailing List"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    // Neither the row nor the catalog record is removed after the refusal.
    QCOMPARE(names(*window), QStringList({name}));
    QCOMPARE(listMode ? m_fixture->catalog->GetMailingLists()->size()
                      : m_fixture->catalog->GetTemplates()->size(),
             1);
}

void TestListPickers::deletesADraftAndLeavesItsFile()
{
    const QString file = m_fixture->folder.writeFile(QStringLiteral("offer.html"), "<p>Hi</p>");
    m_fixture->addDraft(QStringLiteral("Offer"), file);
    m_fixture->addDraft(QStringLiteral("Plain"), QStringLiteral("/d/plain.html"));
    auto window = recordPicker(clsTemplatePtr::create());
    // No: nothing happens.
    m_fixture->dialogs.setNextAnswer(QMessageBox::No);
    pressDelete(*window, QStringLiteral("Offer"));
    QCOMPARE(names(*window).size(), 2);

    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    pressDelete(*window, QStringLiteral("Offer"));
    // The question is the last message recorded. Yes removes the row and the catalog record but
    // leaves the draft's file on disk.
    const UserDialogs::MessageRequest &question = m_fixture->dialogs.messages().last();
    QCOMPARE(question.text, QStringLiteral("Are you sure you want to delete selected items? "));
    QCOMPARE(question.title, ProgramInfo::Title);
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(names(*window), QStringList({"Plain"}));
    const auto drafts = m_fixture->catalog->GetTemplates();
    QCOMPARE(drafts->size(), 1);
    QCOMPARE(drafts->first()->Name, QStringLiteral("Plain"));
    QVERIFY(QFileInfo::exists(file));
}

void TestListPickers::aFailedDeleteKeepsTheRow()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/l/zoo.txt"));
    // Makes the fixture's database refuse DELETE on tblMailingList, and must succeed before the
    // window loads.
    QVERIFY(RuleFixture::refuse(QStringLiteral("tblMailingList"), QStringLiteral("DELETE")));
    auto window = recordPicker(clsMailingListPtr::create());
    m_fixture->dialogs.setNextAnswer(QMessageBox::Yes);
    pressDelete(*window, QStringLiteral("Zoo"));
    QCOMPARE(names(*window), QStringList({"Zoo"}));
    const UserDialogs::MessageRequest &message = m_fixture->dialogs.messages().last();
    // The failure message begins with a fixed text and carries the database error, which contains
    // "refused". It is also written once to the error log.
    QVERIFY2(message.text.startsWith(QStringLiteral("The selected items could not be deleted:")),
             qPrintable(message.text));
    QVERIFY(message.text.contains(QStringLiteral("refused")));
    QCOMPARE(message.icon, QMessageBox::Critical);
    QCOMPARE(logLines(modUtility::LogFile::Error)
                 .filter(QStringLiteral("lvwMailingList_KeyUp error: "))
                 .size(),
             1);
    QCOMPARE(m_fixture->catalog->GetMailingLists()->size(), 1);
}

void TestListPickers::closeBoxCancelsThePick()
{
    m_fixture->addList(QStringLiteral("Zoo"), QStringLiteral("/l/zoo.txt"));
    const auto picked = clsMailingListPtr::create();
    auto window = recordPicker(PickedRecord(picked));
    // A current row alone does not fill the object. Closing through the close box cancels, and the
    // object keeps its id of 0 and its empty name.
    rows(*window)->setCurrentItem(row(*window, QStringLiteral("Zoo")));
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QVERIFY(window->Cancelled());
    QCOMPARE(picked->id, 0);
    QVERIFY(picked->Name.isEmpty());
}

// QTEST_MAIN creates the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestListPickers)
#include "tst_listpickers.moc"
