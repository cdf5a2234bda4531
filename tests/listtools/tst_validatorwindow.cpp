/*
 * Exercises the frmValidator window end to end: loading lists, running validation with
 * FakeVerifier probes, the statistics dialog, the column picker, removing duplicates, searching,
 * cell edits and closing. There is a single window, reached through instance(); ValidEamilAddress
 * opens or raises it, and cleanup closes it after each test. ScriptedDialogs answers message boxes
 * and input prompts from queued answers. Tests queue those answers with setNextAnswer or
 * setNextInput before the call that asks, then read back what was shown. A factory set in init
 * makes every probe the window creates a FakeVerifier that shares m_answers and m_calls with the
 * tests.
 */
#include "FakeVerifier.h"
#include "ListTestHelpers.h"
#include "ScreenPointer.h"
#include "ScriptedDialogs.h"
#include "TestDataFolder.h"
#include "ValidatorModel.h"
#include "frmSelectColumn.h"
#include "frmStatistic.h"
#include "frmValidator.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTableView>
#include <QtTest>

class TestValidatorWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsAListAndUpdatesCommands();
    void loadsALargeListInSlices();
    void runsToTheStatisticsAndAsksBeforeARerun();
    void picksTheColumnWhenSeveralHoldAddresses();
    void columnPickerAsksOncePerClose();
    void stopWaitsForBusyProbes();
    void hourglassOnlyWhileARowIsHandedOut();
    void removesDuplicatesAndFindsWords();
    void refusesStatusNoteEditsAndAddsAddresses();
    void asksBeforeClosingDuringARun();

private:
    frmValidator *load(const QByteArray &file);

    std::unique_ptr<TestDataFolder> m_data;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QHash<QString, FakeVerifier::Answer> m_answers;
    QStringList m_calls;
};

void TestValidatorWindow::init()
{
    // Each test gets a new data folder and dialog script. The factory is set before any window
    // exists, so every run uses fakes.
    m_data = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_answers.clear();
    m_calls.clear();
    frmValidator::setVerifierFactory(
        [this](QObject *parent) { return new FakeVerifier(m_answers, m_calls, parent); });
}

void TestValidatorWindow::cleanup()
{
    // An open window may be in the middle of a run and would then ask before closing, so a Yes is
    // queued first. The QTRY waits until the instance is gone before the dialogs and files are
    // released.
    if (frmValidator *window = frmValidator::instance()) {
        m_dialogs->setNextAnswer(QMessageBox::Yes);
        window->close();
    }
    QTRY_VERIFY(!frmValidator::instance());
    m_dialogs.reset();
    m_data.reset();
}

frmValidator *TestValidatorWindow::load(const QByteArray &file)
{
    // Opens or raises the window, writes the list to club.txt and loads it. The spy exists before
    // PopulationMailingList, so a listLoaded sent during the call is caught and no wait follows;
    // otherwise the wait lasts up to ten seconds.
    frmValidator::ValidEamilAddress(nullptr);
    frmValidator *window = frmValidator::instance();
    const QString path = m_data->writeFile(QStringLiteral("club.txt"), file);
    control<QLineEdit>(window, QStringLiteral("txtMailingList"))->setText(path);
    QSignalSpy loaded(window, &frmValidator::listLoaded);
    window->PopulationMailingList();
    if (loaded.isEmpty())
        loaded.wait(10000);
    return window;
}

void TestValidatorWindow::loadsAListAndUpdatesCommands()
{
    frmValidator::ValidEamilAddress(nullptr);
    frmValidator *window = frmValidator::instance();
    // Header names are shown without their brackets, and column 1 is the address column even
    // before a list is loaded.
    QCOMPARE(window->windowTitle(), QStringLiteral("Email Validator"));
    QCOMPARE(window->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Email"));
    auto *threads = control<QComboBox>(window, QStringLiteral("cboThreads"));
    // There are 20 thread choices with 10 preselected, and Save and Validate stay off until rows
    // exist.
    QCOMPARE(threads->count(), 20);
    QCOMPARE(threads->currentText(), QStringLiteral("10"));
    QVERIFY(!control<QAction>(window, QStringLiteral("Save"))->isEnabled());
    QVERIFY(!control<QAction>(window, QStringLiteral("Validate"))->isEnabled());

    // Opening again brings the same window forward.
    frmValidator::ValidEamilAddress(nullptr);
    QCOMPARE(frmValidator::instance(), window);

    // An empty path and a missing file each give a message instead of loading.
    window->PopulationMailingList();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Please select or enter a mailing list file."));
    control<QLineEdit>(window, QStringLiteral("txtMailingList"))->setText(m_data->path("none.txt"));
    window->PopulationMailingList();
    QCOMPARE(m_dialogs->lastMessageText(), "File Not Found: " + m_data->path("none.txt"));

    // The empty line gives no row. That leaves 2 rows in 4 columns (row number, Email, Name,
    // Status Note), and row index 1 is numbered 2.
    load(crlf({"[Email],[Name]", "ann@x.test,Ann", "", "bob@y.test,Bob"}));
    QCOMPARE(window->model()->rowCount(), 2);
    QCOMPARE(window->model()->columnCount(), 4);
    QCOMPARE(window->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Status Note"));
    QCOMPARE(window->model()->data(window->model()->index(1, 0), Qt::DisplayRole).toString(),
             QStringLiteral("2"));
    QCOMPARE(window->StatusText(), QStringLiteral("2 addresses"));
    for (const char *name :
         {"Open", "Save", "Validate", "Close", "mnuToolsDeduplicate", "mnuToolsFind"})
        QVERIFY2(control<QAction>(window, QLatin1String(name))->isEnabled(), name);
    QVERIFY(!control<QAction>(window, QStringLiteral("Stop"))->isEnabled());
}

void TestValidatorWindow::loadsALargeListInSlices()
{
    // 1000 addresses under one header are enough for loading to take several slices. Once it is
    // done, the window leaves the loading state and its central widget is enabled again.
    QList<QByteArray> lines{"[Email]"};
    for (int i = 0; i < 1000; ++i)
        lines.append("user" + QByteArray::number(i) + "@example.test");
    frmValidator *window = load(crlf(lines));
    QVERIFY(!window->Loading());
    QCOMPARE(window->model()->rowCount(), 1000);
    QCOMPARE(window->StatusText(), QStringLiteral("1000 addresses"));
    QVERIFY(window->centralWidget()->isEnabled());
}

void TestValidatorWindow::runsToTheStatisticsAndAsksBeforeARerun()
{
    m_answers.insert(QStringLiteral("bob@y.test"), {1, QStringLiteral("550 no"), 10});
    // ann has no answer and comes out Valid, bob is refused with 550, and bad fails the format
    // check: 1 valid, 2 invalid and 0 unconfirmed.
    frmValidator *window =
        load(crlf({"[Email],[Name]", "ann@x.test,Ann", "bob@y.test,Bob", "bad,Cy"}));
    // An empty thread count falls back to the default 10 when the run starts.
    control<QComboBox>(window, QStringLiteral("cboThreads"))->setEditText(QString());
    window->Validate();
    QCOMPARE(control<QComboBox>(window, QStringLiteral("cboThreads"))->currentText(),
             QStringLiteral("10"));
    QVERIFY(control<QAction>(window, QStringLiteral("Stop"))->isEnabled());
    QVERIFY(!control<QAction>(window, QStringLiteral("Open"))->isEnabled());

    frmStatistic *statistic = nullptr;
    QTRY_VERIFY((statistic = window->findChild<frmStatistic *>()) && statistic->isVisible());
    QCOMPARE(window->StatusText(), QStringLiteral("Finished"));
    QCOMPARE(control<QLabel>(statistic, QStringLiteral("lblValidAddress"))->text(),
             QStringLiteral("1"));
    QCOMPARE(control<QLabel>(statistic, QStringLiteral("lblInValidAddress"))->text(),
             QStringLiteral("2"));
    QCOMPARE(control<QLabel>(statistic, QStringLiteral("lblUnConfirm"))->text(),
             QStringLiteral("0"));
    // Command1 closes the statistics. The finished run then counts as fully validated, and Save is
    // enabled.
    control<QPushButton>(statistic, QStringLiteral("Command1"))->click();
    QVERIFY(!statistic->isVisible());
    QVERIFY(window->FullyValidated());
    QVERIFY(control<QAction>(window, QStringLiteral("Save"))->isEnabled());

    const int asked = m_dialogs->messages().size();
    // Rerunning a fully validated list asks first under the Vevivade title. No leaves the ratings
    // and notes in place.
    m_dialogs->setNextAnswer(QMessageBox::No);
    window->Validate();
    QCOMPARE(m_dialogs->messages().size(), asked + 1);
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        QStringLiteral("This mailing list has been fully validated.")));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Vevivade"));
    QCOMPARE(window->model()->list().status(0), RowStatus::Valid);
    QCOMPARE(window->model()->list().note(1), QStringLiteral("550 no"));

    // Marking unconfirmed rows: only rows rated or noted unconfirmed move.
    window->model()->list().setNote(0, QStringLiteral("Unconfirm:450 later"));
    // Row 0 is rated Valid, so only its Unconfirm: note makes it move. Row 2 was already Invalid
    // from the format check.
    window->SetUnConfirmAddress(2);
    QCOMPARE(window->model()->list().status(0), RowStatus::Invalid);
    QCOMPARE(window->model()->list().status(2), RowStatus::Invalid);
}

void TestValidatorWindow::picksTheColumnWhenSeveralHoldAddresses()
{
    // With no header and addresses in columns 1 and 3, Validate has to ask which column to use.
    frmValidator *window = load(crlf({"ann@x.test,Ann,ann2@x.test", "bob@y.test,Bob,bob2@y.test"}));
    QStringList offered;
    // Validate blocks in the picker's modal loop, so the picker is driven from a zero-time timer
    // that fires inside that loop. The items carry no header text and hold their column number
    // under Qt::UserRole, which gives "=1" and "=3".
    QTimer::singleShot(0, this, [&] {
        auto *picker = qobject_cast<frmSelectColumn *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        auto *columns = control<QListWidget>(picker, QStringLiteral("lstColumn"));
        for (int i = 0; i < columns->count(); ++i)
            offered << columns->item(i)->text() + "="
                           + columns->item(i)->data(Qt::UserRole).toString();
        // Picker row 1 is column 3, so the probes then get the third-column addresses.
        columns->setCurrentRow(1);
        control<QPushButton>(picker, QStringLiteral("cmdOK"))->click();
    });
    window->Validate();
    QCOMPARE(offered, (QStringList{"=1", "=3"}));
    QCOMPARE(window->EmailColumn(), 3);
    QTRY_COMPARE(m_calls, (QStringList{"ann2@x.test", "bob2@y.test"}));

    // A list whose columns hold no address: the message, and nothing runs.
    frmStatistic *statistic = nullptr;
    // The first run's statistics must be dismissed before another list is loaded.
    QTRY_VERIFY((statistic = window->findChild<frmStatistic *>()) && statistic->isVisible());
    statistic->accept();
    // A list holding only names offers no column, so a message appears and no run starts.
    load(crlf({"[Name]", "Ann"}));
    window->Validate();
    QVERIFY(m_dialogs->lastMessageText().startsWith(QStringLiteral(
        "Email Address validator can not find any column which contain email address.")));
    QVERIFY(!window->run()->Validating());
}

void TestValidatorWindow::columnPickerAsksOncePerClose()
{
    const QString giveUp = QStringLiteral(
        "If you do not select any column as email column then the program don't known which "
        "column will been validated. \r\nThe program will quit validation.\r\nAre you sure "
        "you want to do this?");
    // The picker is tested on its own, outside any run.
    frmSelectColumn picker;
    picker.lstColumn->addItem(QStringLiteral("[EMail]"));
    picker.show();
    // The close box's event comes from the window system: spontaneous.
    auto closeBox = [&] {
        // The event goes through notify directly, so the spontaneous mark survives and the picker
        // treats it as the user's close box.
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(&picker, &event); // sendEvent clears the mark
    };
    auto asked = [&](int from) {
        QStringList texts;
        for (qsizetype i = from; i < m_dialogs->messages().size(); ++i)
            texts << m_dialogs->messages().at(i).text;
        return texts;
    };

    // Cancel and the close box each ask once; No keeps the picker open.
    for (const bool viaCloseBox : {false, true}) {
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            picker.show();
            // Cancelled is cleared before each round, so each result comes from that round alone.
            picker.setCancelled(false);
            const int from = int(m_dialogs->messages().size());
            // Two answers are queued: the chosen one for the give-up question, and a Yes that any
            // second question would take. asked(from) must then show exactly one question.
            m_dialogs->setNextAnswer(answer);
            // A second question would be answered Yes: it must not come.
            m_dialogs->setNextAnswer(QMessageBox::Yes);
            if (viaCloseBox)
                closeBox();
            else
                control<QPushButton>(&picker, QStringLiteral("cmdCancel"))->click();
            QCOMPARE(asked(from), QStringList{giveUp});
            QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Select email column"));
            // No keeps the picker open and not cancelled, while Yes hides it with Cancelled set.
            QCOMPARE(picker.isVisible(), answer == QMessageBox::No);
            QCOMPARE(picker.Cancelled(), answer == QMessageBox::Yes);
            m_dialogs->clear();
        }
    }

    // OK with nothing selected says so and stays; with a selection it hides.
    picker.show();
    // OK with nothing selected shows a message and keeps the picker open. After row 0 is selected,
    // OK hides it and Cancelled stays false.
    picker.lstColumn->clearSelection();
    control<QPushButton>(&picker, QStringLiteral("cmdOK"))->click();
    QCOMPARE(asked(0), QStringList{QStringLiteral("Please select a column to validate.")});
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Select email column"));
    QVERIFY(picker.isVisible());
    picker.lstColumn->setCurrentRow(0);
    control<QPushButton>(&picker, QStringLiteral("cmdOK"))->click();
    QVERIFY(!picker.isVisible());
    QVERIFY(!picker.Cancelled());

    // A close by the program asks nothing, and nothing is chosen.
    m_dialogs->clear();
    // A close from the program is not spontaneous, so no question is asked and the picker ends
    // hidden and Cancelled.
    picker.show();
    QVERIFY(picker.close());
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(!picker.isVisible());
    QVERIFY(picker.Cancelled());
}

void TestValidatorWindow::stopWaitsForBusyProbes()
{
    // ann's answer comes late and is UnConfirm. With one thread, bob and cy have to wait for ann's
    // probe.
    m_answers.insert(QStringLiteral("ann@x.test"), {2, QStringLiteral("Unconfirm:late"), 200});
    frmValidator *window = load(crlf({"[Email]", "ann@x.test", "bob@y.test", "cy@z.test"}));
    control<QComboBox>(window, QStringLiteral("cboThreads"))->setEditText(QStringLiteral("1"));
    window->Validate();
    // Stopping at once sets the status to Cancel by user and turns on Save while ann's probe is
    // still busy. When the probe answers, the status becomes Cancel and ann's rating is kept.
    window->StopValidate();
    QCOMPARE(window->StatusText(), QStringLiteral("Cancel by user"));
    QVERIFY(!control<QAction>(window, QStringLiteral("Stop"))->isEnabled());
    QVERIFY(control<QAction>(window, QStringLiteral("Save"))->isEnabled());
    QTRY_COMPARE(window->StatusText(), QStringLiteral("Cancel"));
    QCOMPARE(window->model()->list().status(0), RowStatus::UnConfirm);
    // bob was never handed out, no statistics appear, and the list does not count as fully
    // validated.
    QCOMPARE(window->model()->list().status(1), RowStatus::Blank);
    QVERIFY(!window->findChild<frmStatistic *>());
    QVERIFY(!window->FullyValidated());
}

void TestValidatorWindow::hourglassOnlyWhileARowIsHandedOut()
{
    m_answers.insert(QStringLiteral("ann@x.test"), {0, QStringLiteral("ok"), 100});
    frmValidator *window = load(crlf({"[Email]", "ann@x.test", "bob@y.test"}));
    control<QComboBox>(window, QStringLiteral("cboThreads"))->setEditText(QStringLiteral("1"));
    QList<bool> handingOut;
    QList<bool> answered;
    // Each rowChanged is sorted by the row's status at that moment. Search means the row was just
    // handed to a probe, anything else means its answer arrived, and the hourglass state is
    // recorded in either case.
    connect(window->run(), &ValidationRun::rowChanged, window, [&](qsizetype row) {
        (window->model()->list().status(row) == RowStatus::Search ? handingOut : answered)
            << ScreenPointer::isHourglass();
    });
    window->Validate();
    // The probe waits for its answer: nothing holds the hourglass meanwhile.
    QVERIFY(window->run()->Validating());
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(window->FullyValidated());
    // Both rows showed the hourglass when handed out and neither showed it when answered. No
    // override cursor is left once the run is done.
    QCOMPARE(handingOut, QList<bool>({true, true}));
    QCOMPARE(answered, QList<bool>({false, false}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_VERIFY(window->findChild<frmStatistic *>());
    // Dismisses the statistics so that nothing modal is left open for cleanup.
    window->findChild<frmStatistic *>()->accept();
}

void TestValidatorWindow::removesDuplicatesAndFindsWords()
{
    frmValidator *window = load(crlf(
        {"[Name],[EMail]", "Ann,ann@x.test", "Bob,", "Ann2,ANN@x.test", "Cy,", "Bob2,bob@y.test"}));
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    window->cmdDeduplicate_Click();
    // Only Ann2 goes, so 5 rows become 4. Cy moves to index 2, and the row numbers close up so
    // that index 3 shows 4.
    QCOMPARE(window->model()->rowCount(), 4);
    QCOMPARE(window->model()->list().cell(2, 1), QStringLiteral("Cy"));
    QCOMPARE(window->model()->data(window->model()->index(3, 0), Qt::DisplayRole).toString(),
             QStringLiteral("4"));

    auto *grid = control<QTableView>(window, QStringLiteral("VSfgMailingList"));
    window->model()->list().setNote(3, QStringLiteral("Unconfirm:451"));
    // Find matches unconfirm against the Unconfirm:451 note regardless of case and selects row 3.
    m_dialogs->setNextInput(QStringLiteral("unconfirm"));
    window->Find();
    QCOMPARE(grid->selectionModel()->selectedRows().value(0).row(), 3);
    const int before = m_dialogs->messages().size();
    // A search for EMail raises no message. A search for nowhere reports Not Found under the
    // Vevivade title.
    window->SearchForAddress(QStringLiteral("EMail"));
    QCOMPARE(m_dialogs->messages().size(), before);
    window->SearchForAddress(QStringLiteral("nowhere"));
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Not Found!"));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Vevivade"));
}

void TestValidatorWindow::refusesStatusNoteEditsAndAddsAddresses()
{
    frmValidator::ValidEamilAddress(nullptr);
    frmValidator *window = frmValidator::instance();
    // With no list loaded, AddAddress adds one row and turns on Save, Validate and Find.
    window->AddAddress();
    QCOMPARE(window->model()->rowCount(), 1);
    QVERIFY(control<QAction>(window, QStringLiteral("Save"))->isEnabled());
    QVERIFY(control<QAction>(window, QStringLiteral("Validate"))->isEnabled());
    QVERIFY(control<QAction>(window, QStringLiteral("mnuToolsFind"))->isEnabled());
    ValidatorModel *model = window->model();
    // Column 2 follows the single address column here. It is neither editable nor settable, while
    // column 1 takes an edit through to the list.
    QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("x"), Qt::EditRole));
    QVERIFY(model->setData(model->index(0, 1), QStringLiteral("new@x.test"), Qt::EditRole));
    QCOMPARE(model->list().cell(0, 1), QStringLiteral("new@x.test"));
}

void TestValidatorWindow::asksBeforeClosingDuringARun()
{
    m_answers.insert(QStringLiteral("ann@x.test"), {0, QStringLiteral("ok"), 300});
    frmValidator *window = load(crlf({"[Email]", "ann@x.test"}));
    window->Validate();
    // Closing during a run asks first. No keeps the window and its run alive; Yes then closes it,
    // and the instance is cleared.
    m_dialogs->setNextAnswer(QMessageBox::No);
    window->close();
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Are you sure you want to exit?"));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Vevivade"));
    QVERIFY(frmValidator::instance());
    QVERIFY(window->run()->Validating());
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    window->close();
    QTRY_VERIFY(!frmValidator::instance());
}

QTEST_MAIN(TestValidatorWindow)
#include "tst_validatorwindow.moc"
