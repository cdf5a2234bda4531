/*
 * Qt Test checks for the list utility window and the ListUtilityChecks validators. init gives each
 * test function a fresh TestDataFolder and ScriptedDialogs. cleanup waits for any running tool,
 * closes the single shared window and polls until instance() is null, so every test starts with no
 * window. Most tests open the window through the static ShowTools, AddMailingList or
 * CheckMailingList entry points, find controls by object name and drive them with simulated
 * clicks. checksBeforeATool instead calls the check functions directly, using table rows whose
 * placeholder paths are replaced with real files and folders. Message boxes and file dialogs
 * raised by the window are read back from the ScriptedDialogs records.
 */
#include "AddressRetrieval.h"
#include "ListTestHelpers.h"
#include "ListUtilityChecks.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "frmListUtility.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Collects each row's text in display order. A list with no rows gives an empty QStringList, which
// tests use to assert that a list box starts or ends empty.
QStringList entries(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// Each private slot is run by QTest as one test function, with init before it and cleanup after
// it.
class TestListUtilityWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opensOnTheTabOfAction_data();
    void opensOnTheTabOfAction();
    void listsTheRemoveListFirst();
    void addsAMailingListToSort();
    void checksBeforeATool_data();
    void checksBeforeATool();
    void refusesAndFocusesThroughTheWindow();
    void keepsOrEmptiesBoxesOnCancel();
    void enablesTheRetrieveControls();
    void runsAToolAndRefusesCloseMeanwhile();
    void showsModallyForTheCampaignEditor();

private:
    // Shows the window on the tab chosen by action and returns it once it is exposed.
    frmListUtility *openTools(qint16 action);

    // Created in init and reset in cleanup, so no written file carries over from one test function
    // to the next.
    std::unique_ptr<TestDataFolder> m_data;
    // Holds the dialog records that tests inspect after clicks. It is reset before the data folder
    // in cleanup.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestListUtilityWindow::init()
{
    m_data = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestListUtilityWindow::cleanup()
{
    if (frmListUtility *window = frmListUtility::instance()) {
        // The window refuses to close while a tool runs (see runsAToolAndRefusesCloseMeanwhile),
        // so cleanup polls until the run ends before closing.
        QTRY_VERIFY(!window->isRunning());
        window->close();
    }
    // The instance may not clear until events are processed after close, so this polls instead of
    // checking once.
    QTRY_VERIFY(!frmListUtility::instance());
    m_dialogs.reset();
    m_data.reset();
}

frmListUtility *TestListUtilityWindow::openTools(qint16 action)
{
    frmListUtility::ShowTools(action);
    frmListUtility *window = frmListUtility::instance();
    // qFatal aborts the whole run rather than failing one test, because every caller dereferences
    // the returned pointer without checking it.
    if (!window || !QTest::qWaitForWindowExposed(window))
        qFatal("the list utility did not show");
    return window;
}

void TestListUtilityWindow::opensOnTheTabOfAction_data()
{
    // Each row's action doubles as the expected tab index. disabled names the one Remove button
    // expected to be disabled on that tab; an empty name for retrieve means all three are expected
    // enabled.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("disabled");
    QTest::newRow("sort") << 0 << QStringLiteral("cmdSort_2");
    QTest::newRow("remove") << 1 << QStringLiteral("cmdRemove_3");
    QTest::newRow("merge") << 2 << QStringLiteral("cmdMerge_1");
    QTest::newRow("retrieve") << 4 << QString();
}

void TestListUtilityWindow::opensOnTheTabOfAction()
{
    QFETCH(int, action);
    QFETCH(QString, disabled);
    frmListUtility *window = openTools(qint16(action));
    QCOMPARE(window->windowTitle(), QStringLiteral("Mailing List Utility"));
    auto *tabs = control<QTabWidget>(window, QStringLiteral("SSTab1"));
    // For the retrieve row, action 4 must leave tab 4 current.
    QCOMPARE(tabs->currentIndex(), action);
    // Tab 5 is always present as Count, although no row opens the window on it.
    QCOMPARE(tabs->tabText(5), QStringLiteral("Count"));
    QVERIFY(!control<QProgressBar>(window, QStringLiteral("ProgressBar1"))->isVisible());
    for (const QString &name :
         {QStringLiteral("cmdSort_2"), QStringLiteral("cmdRemove_3"), QStringLiteral("cmdMerge_1")})
        QCOMPARE(control<QPushButton>(window, name)->isEnabled(), name != disabled);
    QVERIFY(control<QRadioButton>(window, QStringLiteral("optRetrieveType_0"))->isChecked());
    QVERIFY(control<QCheckBox>(window, QStringLiteral("chkRetrieveField_0"))->isChecked());
    QCOMPARE(control<QLineEdit>(window, QStringLiteral("txtNumber"))->text(),
             QStringLiteral("10000"));
    QCOMPARE(control<QLineEdit>(window, QStringLiteral("txtFileName"))->text(),
             QStringLiteral("Spliter"));
    // Every box is named to screen readers by its label.
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        // txtKeyString is the only box exempt. Any other box with no label whose buddy it is
        // fails, and its object name is the failure message.
        const bool labelled = box->objectName() == QLatin1String("txtKeyString")
                              || std::any_of(labels.cbegin(), labels.cend(), [box](QLabel *label) {
                                     return label->buddy() == box;
                                 });
        QVERIFY2(labelled, qPrintable(box->objectName()));
    }
}

void TestListUtilityWindow::listsTheRemoveListFirst()
{
    // With an empty data folder the remove list opens with nothing in it.
    frmListUtility *window = openTools(1);
    QVERIFY(entries(control<QListWidget>(window, QStringLiteral("lstRemove"))).isEmpty());
    window->close();
    // Waiting for the instance to clear makes the next openTools build a new window, which is
    // expected to list the file written below.
    QTRY_VERIFY(!frmListUtility::instance());

    // writeFile returns the full path, and the list is expected to show exactly that path.
    const QString removed =
        m_data->writeFile(QStringLiteral("MailingList/Removed.dat"), "gone@example.com\r\n");
    window = openTools(1);
    QCOMPARE(entries(control<QListWidget>(window, QStringLiteral("lstRemove"))),
             QStringList{removed});
}

void TestListUtilityWindow::addsAMailingListToSort()
{
    // When no window exists, this call creates one on the sort tab (index 0) and lists the file.
    frmListUtility::AddMailingList(QStringLiteral("/lists/first.txt"), 0);
    frmListUtility *window = frmListUtility::instance();
    QVERIFY(window);
    auto *tabs = control<QTabWidget>(window, QStringLiteral("SSTab1"));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(!control<QPushButton>(window, QStringLiteral("cmdSort_2"))->isEnabled());
    // Switching to tab 3 shows that a later AddMailingList call appends to the sort list without
    // moving the tab back.
    tabs->setCurrentIndex(3);
    frmListUtility::AddMailingList(QStringLiteral("/lists/second.txt"), 0);
    QCOMPARE(
        entries(control<QListWidget>(window, QStringLiteral("lstSortFiles"))),
        (QStringList{QStringLiteral("/lists/first.txt"), QStringLiteral("/lists/second.txt")}));
    // The sort output box takes the most recently added path.
    QCOMPARE(control<QLineEdit>(window, QStringLiteral("txtSortFile"))->text(),
             QStringLiteral("/lists/second.txt"));
    QCOMPARE(tabs->currentIndex(), 3);
    QCOMPARE(frmListUtility::Action(), 0);
}

void TestListUtilityWindow::checksBeforeATool_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");

    const QString missing = QStringLiteral("/no/such/list.txt");
    QTest::newRow("sort, nothing listed")
        << 0 << QStringList() << QStringLiteral("Sorting")
        << QStringLiteral("Please add the files you want to sort in to the sort mailing list box "
                          "and try again.")
        << QString();
    // The first file exists, so the message names the second. It is the prefix, a carriage return,
    // then the missing path.
    QTest::newRow("sort, missing file")
        << 0 << QStringList{QStringLiteral("EXISTING"), missing} << QStringLiteral("Sort File")
        << QString(QStringLiteral("Invalid path or file name for: \r") + missing) << QString();
    QTest::newRow("remove, missing input")
        << 1 << QStringList{missing, QStringLiteral("FOLDER/out.txt")}
        << QStringLiteral("Remove File") << QStringLiteral("Invalid path or filename.")
        << QStringLiteral("txtRemoveFile_0");
    QTest::newRow("remove, output folder missing")
        << 1 << QStringList{QStringLiteral("EXISTING"), QStringLiteral("FOLDER/none/out.txt")}
        << QStringLiteral("Remove File") << QStringLiteral("Invalid path or filename.")
        << QStringLiteral("txtRemoveFile_2");
    // A backslash separator under the program folder is expected to pass, with empty title, text
    // and focus.
    QTest::newRow("remove, backslash folder")
        << 1 << QStringList{QStringLiteral("EXISTING"), QStringLiteral("FOLDER\\out.txt")}
        << QString() << QString() << QString();
    QTest::newRow("merge, nothing listed")
        << 2 << QStringList() << QStringLiteral("Merge Files")
        << QStringLiteral("Please add the files you want to merge.") << QString();
    QTest::newRow("merge, missing file")
        << 2 << QStringList{missing} << QStringLiteral("Merge Files")
        << QString(QStringLiteral("Invalid path or filename for: \r") + missing) << QString();
    QTest::newRow("split, missing file")
        << 3 << QStringList{missing} << QStringLiteral("Vevivade")
        << QStringLiteral("Invalid path or filename for input Split file.")
        << QStringLiteral("txtSplitFile");
    QTest::newRow("retrieve, missing input")
        << 4 << QStringList{missing, QStringLiteral("out.txt")} << QStringLiteral("Retrieve")
        << QStringLiteral("Invalid path or filename for input file.")
        << QStringLiteral("txtRetrieveInputFile");
    QTest::newRow("retrieve, no output")
        << 4 << QStringList{QStringLiteral("EXISTING"), QString()} << QStringLiteral("Retrieve")
        << QStringLiteral("Please specify a valid path or filename for the output file.")
        << QStringLiteral("txtRetrieveOutputFile");
    // A third input only switches on fields[4] in checksBeforeATool. Its value is unused, and with
    // no key string the check fails with focus on txtKeyString.
    QTest::newRow("retrieve, no field name")
        << 4
        << QStringList{QStringLiteral("EXISTING"), QStringLiteral("out.txt"),
                       QStringLiteral("field")}
        << QStringLiteral("Retrieve Email Address from mail folder")
        << QStringLiteral(
               "Please specify a Field name where you want to retrieve the email address from.")
        << QStringLiteral("txtKeyString");
    QTest::newRow("count, missing file")
        << 5 << QStringList{missing} << QStringLiteral("Count")
        << QStringLiteral("Invalid path or filename for input file.")
        << QStringLiteral("txtCountFile");
    QTest::newRow("count passes") << 5 << QStringList{QStringLiteral("EXISTING")} << QString()
                                  << QString() << QString();
}

void TestListUtilityWindow::checksBeforeATool()
{
    QFETCH(int, tool);
    QFETCH(QStringList, inputs);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, focus);

    // Written fresh for every row. For example, FOLDER/none/out.txt becomes the program folder
    // followed by /none/out.txt.
    const QString existing = m_data->writeFile(QStringLiteral("list.txt"), "a@example.com\r\n");
    for (QString &input : inputs) {
        input.replace(QLatin1String("EXISTING"), existing);
        input.replace(QLatin1String("FOLDER"), m_data->programFolder());
    }
    using namespace ListUtilityChecks;
    Result result;
    switch (tool) {
    case 0:
        result = IsValidSortFile(inputs);
        break;
    case 1:
        result = isValidRemoveFile(inputs[0], inputs[1]);
        break;
    case 2:
        result = isValidMergeFile(inputs);
        break;
    case 3:
        result = IsValidSplitFile(inputs[0]);
        break;
    case 4: {
        RetrieveOptions options;
        options.inputFile = inputs[0];
        options.outputFile = inputs[1];
        // Set only when a third input is present; the test does not read that input's value.
        options.fields[4] = inputs.size() > 2;
        result = isValidRetrieveFile(options);
        break;
    }
    // Covers tool 5, the count check, taking only the first input.
    default:
        result = isValidCountFile(inputs[0]);
    }
    // A check must pass exactly when the row expects no message text.
    QCOMPARE(result.passed, text.isEmpty());
    QCOMPARE(result.title, title);
    QCOMPARE(result.text, text);
    QCOMPARE(result.focus, focus);
}

void TestListUtilityWindow::refusesAndFocusesThroughTheWindow()
{
    frmListUtility *window = openTools(1);
    const QString existing = m_data->writeFile(QStringLiteral("list.txt"), "a@example.com\r\n");
    control<QLineEdit>(window, QStringLiteral("txtRemoveFile_0"))->setText(existing);
    // path() only builds a name and writes nothing, so the none folder does not exist and the
    // output check fails.
    control<QLineEdit>(window, QStringLiteral("txtRemoveFile_2"))
        ->setText(m_data->path(QStringLiteral("none/out.txt")));
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdStart")), Qt::LeftButton);
    // Start raises exactly one warning titled Remove File and moves focus to the output box. No
    // tool starts.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().front().icon, QMessageBox::Warning);
    QCOMPARE(m_dialogs->messages().front().title, QStringLiteral("Remove File"));
    QCOMPARE(window->focusWidget(), control<QLineEdit>(window, QStringLiteral("txtRemoveFile_2")));
    QVERIFY(!window->isRunning());
}

void TestListUtilityWindow::keepsOrEmptiesBoxesOnCancel()
{
    frmListUtility *window = openTools(0);
    auto *sortOutput = control<QLineEdit>(window, QStringLiteral("txtSortFile"));
    auto *removeOutput = control<QLineEdit>(window, QStringLiteral("txtRemoveFile_2"));
    sortOutput->setText(QStringLiteral("/old/sorted.txt"));
    removeOutput->setText(QStringLiteral("/old/clean.txt"));
    // No next file name is queued, so both dialogs come back cancelled. The sort output box is
    // emptied, while the remove output box keeps its old text.
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdSort_0")), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdRemove_1")), Qt::LeftButton);
    QCOMPARE(sortOutput->text(), QString());
    QCOMPARE(removeOutput->text(), QStringLiteral("/old/clean.txt"));
    QCOMPARE(m_dialogs->fileDialogs().size(), 2);
    // Two file dialogs are recorded, and the first, from the sort output button, is a Save dialog.
    QCOMPARE(m_dialogs->fileDialogs().front().kind, UserDialogs::FileDialogKind::Save);

    // An added file enables the list's Remove, which empties and disables.
    const QString existing = m_data->writeFile(QStringLiteral("list.txt"), "a@example.com\r\n");
    // The next file dialog returns this path, so cmdSort_1 adds it to the sort list.
    m_dialogs->setNextFileName(existing);
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdSort_1")), Qt::LeftButton);
    auto *sortFiles = control<QListWidget>(window, QStringLiteral("lstSortFiles"));
    QCOMPARE(entries(sortFiles), QStringList{existing});
    auto *remove = control<QPushButton>(window, QStringLiteral("cmdSort_2"));
    QVERIFY(remove->isEnabled());
    // A row is selected before Remove is clicked, and the list is expected to empty and the button
    // to disable.
    sortFiles->setCurrentRow(0);
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(entries(sortFiles).isEmpty());
    QVERIFY(!remove->isEnabled());
}

void TestListUtilityWindow::enablesTheRetrieveControls()
{
    frmListUtility *window = openTools(4);
    auto *keyString = control<QLineEdit>(window, QStringLiteral("txtKeyString"));
    auto *specify = control<QCheckBox>(window, QStringLiteral("chkRetrieveField_4"));
    QTest::mouseClick(specify, Qt::LeftButton);
    QVERIFY(keyString->isEnabled());
    // Clicking field 0 is expected to disable the key string box, while field 4 stays checked.
    QTest::mouseClick(control<QCheckBox>(window, QStringLiteral("chkRetrieveField_0")),
                      Qt::LeftButton);
    QVERIFY(!keyString->isEnabled());
    QVERIFY(specify->isChecked());

    // Retrieve type 2 disables the fraRetrieve2 frame and the field 4 box. Going back to type 0
    // enables that box again.
    QTest::mouseClick(control<QRadioButton>(window, QStringLiteral("optRetrieveType_2")),
                      Qt::LeftButton);
    QVERIFY(!control<QWidget>(window, QStringLiteral("fraRetrieve2"))->isEnabled());
    QVERIFY(!specify->isEnabled());
    QTest::mouseClick(control<QRadioButton>(window, QStringLiteral("optRetrieveType_0")),
                      Qt::LeftButton);
    QVERIFY(specify->isEnabled());
}

void TestListUtilityWindow::runsAToolAndRefusesCloseMeanwhile()
{
    // Header line plus 3000 addresses; the expected status is Count: 3000, so the header is not
    // counted. The test expects the tool to still be running right after the Start click.
    QByteArray list = "[Email]\r\n";
    for (int i = 0; i < 3000; ++i)
        list += "p" + QByteArray::number(i) + "@example.com\r\n";
    const QString path = m_data->writeFile(QStringLiteral("count.txt"), list);
    frmListUtility *window = openTools(5);
    control<QLineEdit>(window, QStringLiteral("txtCountFile"))->setText(path);
    QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdStart")), Qt::LeftButton);
    QVERIFY(window->isRunning());
    // Close and a second Start wait for the running tool.
    QVERIFY(!window->close());
    // A second Start during the run is expected to start nothing, since only one done message
    // appears afterwards.
    window->cmdStart_Click();
    QTRY_VERIFY(!window->isRunning());
    QVERIFY(window->isVisible());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Count Address Done !"));
    QCOMPARE(control<QLabel>(window, QStringLiteral("StatusPanel_2"))->text(),
             QStringLiteral("Count: 3000"));
    QCOMPARE(control<QLabel>(window, QStringLiteral("StatusPanel_1"))->text(),
             QStringLiteral("Finished."));
}

void TestListUtilityWindow::showsModallyForTheCampaignEditor()
{
    const QString list = m_data->writeFile(QStringLiteral("MailingList/campaign.txt"),
                                           "b@example.com\r\na@example.com\r\nB@example.com\r\n");
    // Parent widget for the modal window. It is never shown.
    QWidget owner;
    bool checked = false;
    // CheckMailingList blocks in its modal loop, so the checks are queued with a zero timer to run
    // inside that loop. Clicking cmdClose ends the loop.
    QTimer::singleShot(0, this, [&] {
        frmListUtility *window = frmListUtility::instance();
        QVERIFY(window && window->isModal());
        QCOMPARE(control<QTabWidget>(window, QStringLiteral("SSTab1"))->currentIndex(), 0);
        QVERIFY(!control<QPushButton>(window, QStringLiteral("cmdSort_2"))->isEnabled());
        QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdStart")), Qt::LeftButton);
        QTRY_VERIFY(!window->isRunning());
        checked = true;
        QTest::mouseClick(control<QPushButton>(window, QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    // Opens on the sort tab and, once Start runs, rewrites the file. The three lines b, a and B
    // come back as a then b, so the check expects sorted output with the address differing only by
    // case dropped.
    frmListUtility::CheckMailingList(&owner, list);
    QVERIFY(checked);
    QTRY_VERIFY(!frmListUtility::instance());
    QCOMPARE(TestDataFolder::readFile(list), QByteArray("a@example.com\r\nb@example.com\r\n"));
    // The window's final message is expected to begin with Done !.
    QVERIFY(m_dialogs->lastMessageText().startsWith(QLatin1String("Done !")));
}

// QTEST_MAIN supplies main and the application object. The moc include is needed because Q_OBJECT
// is declared in this .cpp file.
QTEST_MAIN(TestListUtilityWindow)
#include "tst_listutilitywindow.moc"
