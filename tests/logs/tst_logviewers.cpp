/*
 * Tests the two log viewer windows: frmMailCampaignLog, which lists the campaign or sent mail log,
 * and frmUnsentSkipLog, which lists jobs with their unsent or skipped addresses. They also test
 * the HTML reports both windows export. The logs are written through SendLogs and modUtility under
 * a fake clock and closed before a window opens, so each window reads finished files.
 * ScriptedDialogs records every message box and supplies answers, and a handler for "file" URLs
 * records report previews in a BrowserStandIn. Each test starts with a fresh folder, clock and
 * dialogs under a UK default locale, and cleanup deletes both single-instance windows and restores
 * the locale.
 */
#include "AddressLogModels.h"
#include "CampaignLogModel.h"
#include "ElidedLabel.h"
#include "FakeClock.h"
#include "LogFiles.h"
#include "LogReports.h"
#include "ScriptedDialogs.h"
#include "SendLogs.h"
#include "TestDataFolder.h"
#include "clsRegister.h"
#include "frmMailCampaignLog.h"
#include "frmUnsentSkipLog.h"

#include <QAccessible>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Start time of the fake clock: report file names carry its date as 20261210, and the campaign
// window's date range opens as the day before through this day.
const QDateTime kStart(QDate(2026, 12, 10), QTime(9, 15, 2));

// Aborts the whole run when a named control is missing, so a renamed control fails at once instead
// of as a null dereference.
template<typename T> T *control(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Returns the label's stored text; for an ElidedLabel, this is the whole value even when the label
// shows it cut.
QString text(const QWidget &window, const QString &name)
{
    return control<QLabel>(window, name)->text();
}

// Catches what the program opens in the user's browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to open, in order.
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestLogViewers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsTheCampaignLogWithDetails();
    void detailValuesShowWholeOrElided();
    void filtersByTheSentDates();
    void exportsTheListedRowsEscapedAndMasked();
    void reportDateTakesTheDateSeparator_data();
    void reportDateTakesTheDateSeparator();
    void stopsAnExportThatCannotBeWritten();
    void readsTheOtherLogWhenTheModeChanges();
    void opensTrackingOnlyThroughItsOpeners();
    void doubleClickShowsTheFailedJobsAddresses();
    void showsTheSkippedAddressesOfTheSelectedJob();
    void exportsTheUnsentJobs();

private:
    // Two jobs: "News" done, "Offer" failed with three unsent addresses.
    void writeTwoJobs();

    // Optional so that init can build each one anew per test and cleanup can destroy them before
    // the next.
    std::optional<TestDataFolder> m_folder;
    std::optional<FakeClock> m_clock;
    std::optional<ScriptedDialogs> m_dialogs;
    // Lives for the whole run, so init clears what an earlier test recorded.
    BrowserStandIn m_browser;
    // The default locale from before init changed it; cleanup restores it.
    QLocale m_locale;
};

void TestLogViewers::init()
{
    // Reports are dated with the user's date separator: "/" here.
    m_locale = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    m_folder.emplace();
    QDir().mkpath(m_folder->path(QStringLiteral("Logs")));
    m_clock.emplace(kStart);
    m_dialogs.emplace();
    // Sends every "file" URL that QDesktopServices is asked to open to m_browser.open, so a report
    // preview opens nothing.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_browser, "open");
    m_browser.opened.clear();
    // Starts every test without an email tracking account; the tracking test depends on this.
    Globals::g_oRegister.setEmailTrackingAccount(QString());
}

void TestLogViewers::cleanup()
{
    // Each window type keeps at most one instance, and the next test's Open must create a fresh
    // one.
    delete frmMailCampaignLog::Instance();
    delete frmUnsentSkipLog::Instance();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_dialogs.reset();
    m_clock.reset();
    m_folder.reset();
    QLocale::setDefault(m_locale);
}

// At kStart, "News" gets full headers and totals of 4 sent. An hour later, "Offer" gets a start
// block written straight into Mail.log and an Unsent.log header one second later, at 10:15:03.
// Then come three unsent addresses, a job error and totals of 1 sent and 3 unsent.
void TestLogViewers::writeTwoJobs()
{
    const SendLogServer server{QStringLiteral("smtp1"), QStringLiteral("25"), 1};
    SendLogs::WriteJobHeaders(
        {QStringLiteral("news.txt"), QStringLiteral("Office"), QStringLiteral("News"), QString()},
        server);
    SendLogs::WriteJobTotals(4, 0, 0);
    m_clock->advanceSeconds(3600);
    const QString offerStart = SendLogs::NowText();
    // A row of 65 "=" followed by the "# Start At" and "# Subject" lines, the block the campaign
    // reader splits jobs on; this header does not go to sendmail.log.
    modUtility::WriteMailLog(QStringLiteral("\r\n") + QString(65, QLatin1Char('='))
                             + QStringLiteral("\r\n# Start At : ") + offerStart
                             + QStringLiteral("\r\n# Subject  : Offer"));
    // "Unsent.log" reads the clock a second later than "Mail.log".
    m_clock->advanceSeconds(1);
    modUtility::WriteUnsentLog(QStringLiteral("\r\n\r\n# ") + QString(65, QLatin1Char('='))
                               + QStringLiteral("\r\n# Date        : ") + SendLogs::NowText()
                               + QStringLiteral("\r\n# Description : Offer"));
    for (const char *address : {"a@example.com", "b@example.com", "c@example.com"})
        modUtility::WriteUnsentLog(QLatin1String(address)
                                   + QStringLiteral(",Error occured while sending: 550"));
    SendLogs::WriteJobError(QStringLiteral("Office"), QStringLiteral("news.txt"),
                            QStringLiteral("Too many failures\r\n"));
    SendLogs::WriteJobTotals(1, 3, 0);
    // Closes the log files so the windows read complete files.
    modUtility::CloseLogFiles();
}

void TestLogViewers::listsTheCampaignLogWithDetails()
{
    writeTwoJobs();
    // Opens in campaign mode with no tracking openers; range option 0 lists every job and disables
    // the date edits.
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    QCOMPARE(window->windowTitle(), QStringLiteral("Mail Compaign Log"));
    QVERIFY(control<QRadioButton>(*window, QStringLiteral("optDateRange_0"))->isChecked());
    QVERIFY(!control<QDateEdit>(*window, QStringLiteral("DTFrom"))->isEnabled());
    QCOMPARE(control<QDateEdit>(*window, QStringLiteral("DTFrom"))->date(),
             kStart.date().addDays(-1));
    QCOMPARE(control<QDateEdit>(*window, QStringLiteral("DTTo"))->date(), kStart.date());

    auto *grid = control<QTableView>(*window, QStringLiteral("grdLog"));
    auto *model = qobject_cast<CampaignLogModel *>(grid->model());
    // The campaign grid has 13 columns, with rows in the order the jobs were written.
    QCOMPARE(model->columnCount(), 13);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Addresses Skip"));
    QCOMPARE(model->cell(0, CampaignLogModel::CampStatus), QStringLiteral("Completed"));
    QCOMPARE(model->cell(1, CampaignLogModel::CampStatus), QStringLiteral("Failed"));
    QCOMPARE(model->cell(0, CampaignLogModel::CampAuthenticate), QStringLiteral("Yes"));

    // Row 1 is current at load.
    QCOMPARE(text(*window, QStringLiteral("lbl101")), QStringLiteral("2026-12-10 09:15:02"));
    QCOMPARE(text(*window, QStringLiteral("lbl104")), QStringLiteral("News"));
    QCOMPARE(text(*window, QStringLiteral("lbl109")), QStringLiteral("4"));
    QCOMPARE(text(*window, QStringLiteral("lblStatus")), QStringLiteral("Successed"));
    // The detail pane's status reads "Successed" while lbl115 shows the grid's status text.
    QCOMPARE(text(*window, QStringLiteral("lbl115")), QStringLiteral("Completed"));
    QVERIFY(control<QWidget>(*window, QStringLiteral("fraCampaign"))->isVisible());
    QVERIFY(!control<QWidget>(*window, QStringLiteral("fraSentMail"))->isVisible());

    grid->setCurrentIndex(model->index(1, 0));
    QCOMPARE(text(*window, QStringLiteral("lblStatus")), QStringLiteral("Failed"));
    // The job error text shows without its trailing line break.
    QCOMPARE(text(*window, QStringLiteral("lbl115")), QStringLiteral("Too many failures"));
    QCOMPARE(text(*window, QStringLiteral("lbl110")), QStringLiteral("3"));

    // The chart kinds: the button of the current kind is disabled.
    auto *bar = control<QPushButton>(*window, QStringLiteral("btnGraph_0"));
    auto *pie = control<QPushButton>(*window, QStringLiteral("btnGraph_1"));
    QVERIFY(!bar->isEnabled() && pie->isEnabled());
    pie->click();
    QVERIFY(bar->isEnabled() && !pie->isEnabled());

    // One window: opening again shows the same.
    QCOMPARE(frmMailCampaignLog::Open(true, {}), window);
    // Loading the campaign log leaves no "MailTmp.Log" copy behind.
    QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("Logs/MailTmp.Log"))));
}

void TestLogViewers::detailValuesShowWholeOrElided()
{
    const QString list = QStringLiteral(
        "/home/anna/Mailing lists/customers/2026/december/everyone-who-ordered-twice.txt");
    const QString subject =
        QStringLiteral("News for [Field:FirstName]: our December offers for you and yours");
    SendLogs::WriteJobHeaders({list, QStringLiteral("Office"), subject, QString()},
                              {QStringLiteral("smtp1"), QStringLiteral("25"), 1});
    SendLogs::WriteJobTotals(4, 0, 0);
    modUtility::CloseLogFiles();
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    // Elision depends on the real label widths, so the window must be shown and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto value = [window](const char *name) {
        return control<ElidedLabel>(*window, QLatin1String(name));
    };
    // What fits shows whole, without a tip: the times already at the size
    // the window opens with.
    QTRY_COMPARE(value("lbl101")->shownText(), QStringLiteral("2026-12-10 09:15:02"));
    QVERIFY(value("lbl101")->toolTip().isEmpty());
    QCOMPARE(value("lbl112")->shownText(), value("lbl112")->text());
    // Growing the window first makes the shrink to the minimum size a real resize that recomputes
    // the elision.
    window->resize(1024, 768);
    // At the smallest size the long values are cut in the middle, and the
    // tip and what a screen reader hears are the whole value.
    window->resize(window->minimumSize());
    for (const auto &[name, whole] : {std::pair{"lbl102", list}, std::pair{"lbl104", subject}}) {
        ElidedLabel *label = value(name);
        QTRY_VERIFY(label->shownText() != whole);
        // Cut text carries the ellipsis character.
        QVERIFY(label->shownText().contains(QChar(0x2026)));
        QCOMPARE(label->text(), whole);
        QCOMPARE(label->toolTip(), whole);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(reader->text(QAccessible::Name), whole);
        // Named by its caption.
        const auto captions = reader->relations(QAccessible::Label);
        QCOMPARE(captions.size(), 1);
        // Each value label is linked to its caption, which a screen reader uses as its label.
        QCOMPARE(captions.first().first->text(QAccessible::Name),
                 QLatin1String(name) == QLatin1String("lbl102") ? QStringLiteral("Send To:")
                                                                : QStringLiteral("Subject:"));
    }
}

void TestLogViewers::filtersByTheSentDates()
{
    writeTwoJobs();
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    auto *model = qobject_cast<CampaignLogModel *>(
        control<QTableView>(*window, QStringLiteral("grdLog"))->model());
    auto *from = control<QDateEdit>(*window, QStringLiteral("DTFrom"));
    auto *to = control<QDateEdit>(*window, QStringLiteral("DTTo"));
    auto *show = control<QPushButton>(*window, QStringLiteral("cmdBtn_0"));
    // Option 1 enables the date edits but filters only when "&Show" is clicked.
    control<QRadioButton>(*window, QStringLiteral("optDateRange_1"))->click();
    QVERIFY(from->isEnabled() && to->isEnabled());
    QCOMPARE(model->rowCount(), 2); // nothing changes before "&Show"

    // Both jobs started on the To day: they are in range.
    show->click();
    QCOMPARE(model->rowCount(), 2);
    from->setDate(kStart.date().addDays(-3));
    // Both jobs started on kStart's day, so a range that ends the day before lists none.
    to->setDate(kStart.date().addDays(-1));
    show->click();
    QCOMPARE(model->rowCount(), 0);
    // The detail pane keeps what it showed.
    QCOMPARE(text(*window, QStringLiteral("lbl104")), QStringLiteral("News"));

    from->setDate(kStart.date().addDays(1));
    // A From date after the clock's current day is refused with a message titled like the window.
    show->click();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Date From can not later than current date. "));
    QCOMPARE(m_dialogs->messages().last().title, QStringLiteral("Mail Compaign Log"));

    // Going back to option 0 lists every job again at once, with no "&Show" click.
    control<QRadioButton>(*window, QStringLiteral("optDateRange_0"))->click();
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(!from->isEnabled());
}

void TestLogViewers::exportsTheListedRowsEscapedAndMasked()
{
    // A log written by hand: "PW:secret" in the Send To value must appear as "PW:***" in the
    // report, and the subject must be HTML-escaped.
    m_folder->writeFile(QStringLiteral("Logs/Mail.log"),
                        "\r\n=====\r\n"
                        "# Start At : 2026-12-10 09:15:02\r\n"
                        "# Send To  : SN:srv(DB:d;UN:u;PW:secret;TB:t)\r\n"
                        "# Subject  : <b>Big</b> & \"more\"\r\n"
                        "# Completed at               : 2026-12-10 09:16:00\r\n");
    // A template of our own: no table header, a placeholder in other case.
    m_folder->writeFile(QStringLiteral("MailCampLog.html"),
                        "<h1><!--REPORT HEADER--></h1>[Field:ReportDate]\r\n"
                        "<table><!--Report Details--></table>");
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    // Answering Yes to the preview question opens the report through the file URL handler.
    m_dialogs->setNextAnswer(QMessageBox::Yes);
    control<QPushButton>(*window, QStringLiteral("cmdBtn_1"))->click();

    const QString report = m_folder->path(QStringLiteral("Reports/MailCampaignLog20261210.html"));
    // Each placeholder is replaced, the report date comes from ReportDate in the UK locale, and
    // the one row has 13 cells, with fields the log lacks left empty.
    QCOMPARE(TestDataFolder::readFile(report),
             QByteArray("<h1>Mail Campaign Log Report</h1>10/Dec/2026\r\n<table>"
                        "<tr bgcolor='FFFFFF'><td>2026-12-10 09:15:02</td>"
                        "<td>2026-12-10 09:16:00</td><td></td>"
                        "<td>SN:srv(DB:d;UN:u;PW:***;TB:t)</td>"
                        "<td>&lt;b&gt;Big&lt;/b&gt; &amp; &quot;more&quot;</td>"
                        "<td>Completed</td><td></td><td></td><td>No</td><td></td>"
                        "<td></td><td></td><td></td></tr>\r\n</table>\r\n"));
    const UserDialogs::MessageRequest &question = m_dialogs->messages().last();
    QCOMPARE(question.title, QStringLiteral("Mail Compaign Log"));
    QCOMPARE(question.text, QStringLiteral("Mail Campaign Log Report has been export to \r\n")
                                + QDir::toNativeSeparators(report)
                                + QStringLiteral("\r\nDo you want to preview your report ?"));
    QCOMPARE(m_browser.opened, QList<QUrl>({QUrl::fromLocalFile(report)}));

    // Without its template the export says so and writes nothing more.
    QFile::remove(m_folder->path(QStringLiteral("MailCampLog.html")));
    QFile::remove(report);
    // The same export with the template removed stops at a message, and no report file is written.
    control<QPushButton>(*window, QStringLiteral("cmdBtn_1"))->click();
    QVERIFY(m_dialogs->lastMessageText().startsWith(
        QStringLiteral("Mail campaign log report template file is missing. Please run")));
    QVERIFY(!QFileInfo::exists(report));
}

void TestLogViewers::reportDateTakesTheDateSeparator_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("date");
    // The day, month name and year always come in that order; only the separator comes from the
    // locale's short date format. The Hungarian row keeps ". " and the C locale gives a blank.
    QTest::newRow("day/month/year")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "10/Dec/2026";
    QTest::newRow("month/day/year")
        << QLocale(QLocale::English, QLocale::UnitedStates) << "10/Dec/2026";
    QTest::newRow("dots") << QLocale(QLocale::German, QLocale::Germany) << "10.Dec.2026";
    QTest::newRow("dashes") << QLocale(QLocale::Dutch, QLocale::Netherlands) << "10-Dec-2026";
    QTest::newRow("year first, dot and blank")
        << QLocale(QLocale::Hungarian, QLocale::Hungary) << "10. Dec. 2026";
    QTest::newRow("no language") << QLocale::c() << "10 Dec 2026";
}

void TestLogViewers::reportDateTakesTheDateSeparator()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    // Compares against the row's "date" column.
    QTEST(LogReports::ReportDate(QDate(2026, 12, 10)), "date");
}

void TestLogViewers::stopsAnExportThatCannotBeWritten()
{
    writeTwoJobs();
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    // A folder where the report should go: the writer fails.
    QDir().mkpath(m_folder->path(QStringLiteral("Reports/MailCampaignLog20261210.html")));
    control<QPushButton>(*window, QStringLiteral("cmdBtn_1"))->click();
    // A failed write shows one "Save File" message and no preview question.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().title, QStringLiteral("Save File"));
    QVERIFY(m_browser.opened.isEmpty());

    // An empty grid: nothing to export.
    control<QRadioButton>(*window, QStringLiteral("optDateRange_1"))->click();
    // A To date before both jobs, applied with "&Show", empties the grid, and the export then
    // refuses.
    control<QDateEdit>(*window, QStringLiteral("DTTo"))->setDate(QDate(2020, 1, 1));
    control<QPushButton>(*window, QStringLiteral("cmdBtn_0"))->click();
    control<QPushButton>(*window, QStringLiteral("cmdBtn_1"))->click();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Please select log data before export to HTML file. "));
}

void TestLogViewers::readsTheOtherLogWhenTheModeChanges()
{
    writeTwoJobs();
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    // Opening in sent mail mode reuses the window, retitles it and reloads from sendmail.log with
    // 10 columns.
    QCOMPARE(frmMailCampaignLog::Open(false, {}), window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Sent Mail Log"));
    auto *model = qobject_cast<CampaignLogModel *>(
        control<QTableView>(*window, QStringLiteral("grdLog"))->model());
    QCOMPARE(model->columnCount(), 10);
    // "sendmail.log" holds the header of "News" only.
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->cell(0, CampaignLogModel::SentSMTPServer), QStringLiteral("smtp1"));
    // Sent mode shows the SMTP server in the detail pane and hides the campaign frame.
    QCOMPARE(text(*window, QStringLiteral("lbl205")), QStringLiteral("smtp1"));
    QCOMPARE(text(*window, QStringLiteral("lblStatus2")), QStringLiteral("Successed"));
    QVERIFY(!control<QWidget>(*window, QStringLiteral("fraCampaign"))->isVisible());

    // The report follows the mode.
    m_dialogs->setNextAnswer(QMessageBox::No);
    control<QPushButton>(*window, QStringLiteral("cmdBtn_1"))->click();
    QVERIFY(QFileInfo::exists(m_folder->path(QStringLiteral("Reports/SendMailLog20261210.html"))));
    QVERIFY(m_browser.opened.isEmpty());
}

void TestLogViewers::opensTrackingOnlyThroughItsOpeners()
{
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    // Without tracking openers, the cmdBtn_2 button stays disabled.
    auto *lumetra = control<QPushButton>(*window, QStringLiteral("cmdBtn_2"));
    QCOMPARE(lumetra->text(), QStringLiteral("&Lumetra"));
    QVERIFY(!lumetra->isEnabled());
    delete window;

    QStringList calls;
    TrackingOpeners tracking;
    // Openers that only record their calls, so the test sees which one each click runs.
    tracking.CreateMailTrackingAccount = [&calls](QWidget *) {
        calls.append(QStringLiteral("sign-up"));
    };
    tracking.EmailTrack = [&calls] {
        calls.append(QStringLiteral("dashboard"));
    };
    window = frmMailCampaignLog::Open(true, tracking);
    lumetra = control<QPushButton>(*window, QStringLiteral("cmdBtn_2"));
    QVERIFY(lumetra->isEnabled());
    // No account after the sign-up: no dashboard.
    lumetra->click();
    QCOMPARE(calls, QStringList({QStringLiteral("sign-up")}));
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("acct"));
    lumetra->click();
    QCOMPARE(calls, QStringList({QStringLiteral("sign-up"), QStringLiteral("dashboard")}));
    // Cleared again so the global register does not carry the account into later tests.
    Globals::g_oRegister.setEmailTrackingAccount(QString());
}

void TestLogViewers::doubleClickShowsTheFailedJobsAddresses()
{
    writeTwoJobs();
    frmMailCampaignLog *window = frmMailCampaignLog::Open(true, {});
    auto *grid = control<QTableView>(*window, QStringLiteral("grdLog"));
    auto *model = grid->model();
    // A completed job opens nothing.
    grid->setCurrentIndex(model->index(0, 0));
    // A double-click on a completed job opens no address viewer.
    Q_EMIT grid->doubleClicked(model->index(0, 0));
    QVERIFY(!frmUnsentSkipLog::Instance());

    grid->setCurrentIndex(model->index(1, 0));
    // A double-click on a failed job opens the unsent viewer with that job selected.
    Q_EMIT grid->doubleClicked(model->index(1, 0));
    frmUnsentSkipLog *viewer = frmUnsentSkipLog::Instance();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Unsent Email Address Log"));
    auto *jobs = control<QTableView>(*viewer, QStringLiteral("grdLog"));
    QCOMPARE(jobs->currentIndex().row(), 1);
    auto *addresses = qobject_cast<AddressRowsModel *>(
        control<QTableView>(*viewer, QStringLiteral("grdErrLog"))->model());
    QCOMPARE(addresses->rowCount(), 3);
    QCOMPARE(addresses->cell(2, 0), QStringLiteral("c@example.com"));
    // The address grid splits each Unsent.log line at its first comma into address and reason.
    QCOMPARE(addresses->cell(2, 1), QStringLiteral("Error occured while sending: 550"));

    // A job the log does not hold: nothing selected, and the status says so.
    frmUnsentSkipLog::Open(false, QStringLiteral("2026-12-10 11:00:00"), QStringLiteral("Offer"));
    QVERIFY(!jobs->selectionModel()->hasSelection());
    QCOMPARE(addresses->rowCount(), 0);
    QVERIFY(control<QLabel>(*viewer, QStringLiteral("lblStatus"))->isVisibleTo(viewer));
}

void TestLogViewers::showsTheSkippedAddressesOfTheSelectedJob()
{
    // The Send To value "SN:srv(PW:secret;TB:t)" must be listed as "PW:***" in the job grid.
    const SendLogServer server{QStringLiteral("smtp1"), QStringLiteral("25"), 0};
    SendLogs::WriteJobHeaders({QStringLiteral("SN:srv(PW:secret;TB:t)"), QStringLiteral("Office"),
                               QStringLiteral("First"), QString()},
                              server);
    // A ";" separates this address from its reason, while the second job's lines use ", Reason: ".
    modUtility::WriteSkipLog(QStringLiteral("x@example.com;mailbox full"));
    // Two days on: the second job is dated kStart + 2 days, which is also the clock's "today" for
    // the date checks below.
    m_clock->advanceSeconds(86400 * 2);
    SendLogs::WriteJobHeaders(
        {QStringLiteral("b.txt"), QStringLiteral("Office"), QStringLiteral("Second"), QString()},
        server);
    for (int i = 0; i < 2500; ++i)
        modUtility::WriteSkipLog(
            QStringLiteral("s%1@example.com, Reason: email found in removed list").arg(i));
    modUtility::CloseLogFiles();

    frmUnsentSkipLog *viewer = frmUnsentSkipLog::Open(true);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Skipped Email Address Log"));
    // The window is painted with a white background.
    QCOMPARE(viewer->grab().toImage().pixelColor(2, 2), QColor(Qt::white));
    auto *jobGrid = control<QTableView>(*viewer, QStringLiteral("grdLog"));
    auto *jobs = qobject_cast<AddressJobModel *>(jobGrid->model());
    auto *addresses = qobject_cast<AddressRowsModel *>(
        control<QTableView>(*viewer, QStringLiteral("grdErrLog"))->model());
    QCOMPARE(jobs->rowCount(), 2);
    QCOMPARE(jobs->cell(0, AddressJobModel::MailingList), QStringLiteral("SN:srv(PW:***;TB:t)"));
    // The first job is current at load, so its one skipped address is listed.
    QCOMPARE(addresses->rowCount(), 1);
    QCOMPARE(addresses->cell(0, 1), QStringLiteral("mailbox full"));

    // The fake clock now stands two days later, on the second job's day.
    auto *from = control<QDateEdit>(*viewer, QStringLiteral("DTFrom"));
    auto *to = control<QDateEdit>(*viewer, QStringLiteral("DTTo"));
    auto *show = control<QPushButton>(*viewer, QStringLiteral("cmdBtn_0"));
    control<QRadioButton>(*viewer, QStringLiteral("optDateRange_1"))->click();
    // A From date of kStart + 3 days is after the clock's today and is refused, which leaves both
    // jobs listed.
    from->setDate(kStart.date().addDays(3));
    show->click();
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Date From can not later than current date. "));
    QCOMPARE(jobs->rowCount(), 2);
    from->setDate(kStart.date().addDays(1));
    to->setDate(kStart.date().addDays(1));
    show->click();
    QCOMPARE(jobs->rowCount(), 0);
    QCOMPARE(addresses->rowCount(), 0);
    from->setDate(kStart.date().addDays(2));
    to->setDate(kStart.date().addDays(2));
    show->click();
    QCOMPARE(jobs->rowCount(), 1);
    QCOMPARE(jobs->cell(0, AddressJobModel::Description), QStringLiteral("Second"));
    QCOMPARE(addresses->cell(0, 0), QStringLiteral("s0@example.com"));

    control<QRadioButton>(*viewer, QStringLiteral("optDateRange_0"))->click();
    jobGrid->setCurrentIndex(jobs->index(1, 0));
    // The addresses load in batches: selecting the second job lists only RowsPerFetch rows, and
    // fetchMore adds the rest up to all 2500.
    QCOMPARE(addresses->rowCount(), AddressRowsModel::RowsPerFetch);
    while (addresses->canFetchMore({}))
        addresses->fetchMore({});
    QCOMPARE(addresses->rowCount(), 2500);

    // The unsent log in the same window is read anew; closing deletes the copy.
    frmUnsentSkipLog::Open(false);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Unsent Email Address Log"));
    QCOMPARE(jobs->rowCount(), 2);
    QCOMPARE(addresses->rowCount(), 0);
    QVERIFY(QFileInfo::exists(m_folder->path(QStringLiteral("Logs/UnsentTmp.log"))));
    QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("Logs/SkipTmp.log"))));
    viewer->close();
    // close only schedules the deletion, so the posted delete must run before Instance() is null
    // and the copy is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frmUnsentSkipLog::Instance());
    QVERIFY(!QFileInfo::exists(m_folder->path(QStringLiteral("Logs/UnsentTmp.log"))));
}

void TestLogViewers::exportsTheUnsentJobs()
{
    writeTwoJobs();
    // Installs the shipped templates that are missing; the template written next then replaces the
    // installed "UnsentSkipLog.html".
    ReportTemplates::InstallMissing();
    m_folder->writeFile(QStringLiteral("UnsentSkipLog.html"),
                        "<title><!--Title--></title><h1><!--Header--></h1>[field:reportdate]"
                        "<tr><!--Col Header--></tr><!--Report Details>");
    frmUnsentSkipLog *viewer = frmUnsentSkipLog::Open(false);
    m_dialogs->setNextAnswer(QMessageBox::No);
    control<QPushButton>(*viewer, QStringLiteral("cmdBtn_1"))->click();
    const QString report =
        m_folder->path(QStringLiteral("Reports/UnsentEmailAddressLog20261210.html"));
    // Placeholders match in any case, and both jobs are listed. The "Offer" row carries the
    // Unsent.log header's time, one second after its Mail.log start, with no account or list.
    QCOMPARE(
        TestDataFolder::readFile(report),
        QByteArray("<title>Unsent Email Address Log Report</title>"
                   "<h1>Unsent Email Address Log Report</h1>10/Dec/2026<tr>"
                   "<td align='center' width=\"302\" height=\"15\"><b>Date</b></td>\r\n"
                   "<td align='center' width=\"326\" height=\"15\"><b>Account</b></td>\r\n"
                   "<td align='center' width=\"326\" height=\"15\"><b>Description </b></td>\r\n"
                   "<td align='center' width=\"326\" height=\"15\"><b>Mailing List</b></td>\r\n"
                   "</tr><tr bgcolor='FFFFFF'><td>2026-12-10 09:15:02</td><td>Office</td>"
                   "<td>News</td><td>news.txt</td></tr>\r\n"
                   "<tr bgcolor='FFFFFF'><td>2026-12-10 10:15:03</td><td></td>"
                   "<td>Offer</td><td></td></tr>\r\n\r\n"));
    QCOMPARE(m_dialogs->lastMessageText(),
             QStringLiteral("Unsent Email Address Log Report has been export to \r\n")
                 + QDir::toNativeSeparators(report)
                 + QStringLiteral("\r\nDo you want to preview your report ?"));
    // The shipped template was installed and is left as the user made it.
    QVERIFY(QFileInfo::exists(m_folder->path(QStringLiteral("MailCampLog.html"))));
}

QTEST_MAIN(TestLogViewers)
#include "tst_logviewers.moc"
