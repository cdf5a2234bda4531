/*
 * Checks the main window's layout rules with Qt Test. The pure helpers are called directly from
 * table-driven rows: twip and pixel conversion, the stored window position, the New button's tip,
 * the menu states per folder or wizard group, and column fitting. The layout cases build a real
 * window through MainWindowFixture, show it, pump events with processEvents and measure child
 * widgets found by object name. Rectangles are compared in window coordinates through inWindow, so
 * panes held by different parents can be lined up. Each layout slot makes its own fixture and
 * window, so no window passes from one slot to the next.
 */
#include "InterfaceState.h"
#include "ListViewHelpers.h"
#include "MainSplitter.h"
#include "MainWindowFixture.h"
#include "MainWindowLayout.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace MainWindowLayout;
using Outcome = StoredPosition::Outcome;
using Enabled = std::optional<bool>;

// Registers the optional types so data rows can carry them through QFETCH; an empty Enabled stands
// for a menu state left as it was.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Enabled)

namespace {

// A widget's rectangle in the main window's coordinates.
QRect inWindow(const QWidget *widget, const QWidget *window)
{
    // Maps the widget's top-left corner up through its parents to the window, so a one-pixel gap
    // between siblings in different containers still shows.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

class TestMainLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsTwips();
    void readsStoredPosition_data();
    void readsStoredPosition();
    void writesStoredPosition();
    void tipsTheNewButton_data();
    void tipsTheNewButton();
    void decidesInterfaceState_data();
    void decidesInterfaceState();

    void fitsColumnsToHeaders_data();
    void fitsColumnsToHeaders();
    void arrangesPanesAtSizes_data();
    void arrangesPanesAtSizes();
    void showsTextsWholeAtDefaultSize_data();
    void showsTextsWholeAtDefaultSize();
    void restoresLayoutAfterShrinking();
    void draggingSplitterResetsColumns();
    void toolBarTipFollowsSelectedFolder();
};

// The cases fit 15 twips per pixel, rounded to nearest: 11400/15 = 760, 7/15 ≈ 0.47 gives 0 and
// 8/15 ≈ 0.53 gives 1. A splitter too far left yields a tab width of 0, not a negative one.
// ColumnWidth takes a quarter rounded down (401/4 = 100.25 gives 100) and clamps negatives to 0.
void TestMainLayout::convertsTwips()
{
    QCOMPARE(TwipsToPixels(DesignWidth), 760);
    QCOMPARE(TwipsToPixels(DesignHeight), 577);
    QCOMPARE(TwipsToPixels(SplitterWidth), 3);
    QCOMPARE(TwipsToPixels(7), 0);
    QCOMPARE(TwipsToPixels(8), 1);
    QCOMPARE(PixelsToTwips(760), 11400);
    QCOMPARE(TabWidthForSplitter(SplitterLeft), 2330);
    QCOMPARE(TabWidthForSplitter(5), 0);
    QCOMPARE(ColumnWidth(401), 100);
    QCOMPARE(ColumnWidth(-4), 0);
}

// A wrong count of numbers leaves the window where it is without an error, while a bad number
// fails. Worked row: 270,1050,11400,8655 divided by 15 gives 18,70,760,577. A negative left or top
// clamps to 0, blanks are skipped, and 1200.4 twips rounds to 80 pixels.
void TestMainLayout::readsStoredPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("empty") << QString() << Outcome::LeaveAsIs << QRect();
    QTest::newRow("three numbers") << "270,1050,11400" << Outcome::LeaveAsIs << QRect();
    QTest::newRow("five numbers") << "1,2,3,4,5" << Outcome::LeaveAsIs << QRect();
    QTest::newRow("as written") << "270,1050,11400,8655" << Outcome::Apply
                                << QRect(18, 70, 760, 577);
    QTest::newRow("negative left")
        << "-300,1050,9000,6000" << Outcome::Apply << QRect(0, 70, 600, 400);
    QTest::newRow("negative top") << "1500,-45,9000,6000" << Outcome::Apply
                                  << QRect(100, 0, 600, 400);
    QTest::newRow("blanks and decimals")
        << " 1500 , 1200.4 ,9000,6000" << Outcome::Apply << QRect(100, 80, 600, 400);
    QTest::newRow("not a number") << "1500,abc,9000,6000" << Outcome::Fail << QRect();
    QTest::newRow("empty part") << "1500,,9000,6000" << Outcome::Fail << QRect();
    QTest::newRow("negative width") << "1500,1200,-9000,6000" << Outcome::Fail << QRect();
    QTest::newRow("beyond range") << "1500,1200,9e99,6000" << Outcome::Fail << QRect();
}

void TestMainLayout::readsStoredPosition()
{
    QFETCH(QString, stored);
    QFETCH(Outcome, outcome);
    QFETCH(QRect, pixels);

    const StoredPosition position = ParseMainFormPos(stored);
    QCOMPARE(position.outcome, outcome);
    QCOMPARE(position.pixels, pixels);
    // The error text is set exactly when parsing fails, so Apply and LeaveAsIs rows must carry
    // none.
    QCOMPARE(position.error.isEmpty(), outcome != Outcome::Fail);
}

void TestMainLayout::writesStoredPosition()
{
    // The inverse direction multiplies by 15 and joins with commas without spaces; the round trip
    // below checks that a top of 13 pixels (195 twips) comes back unchanged.
    QCOMPARE(FormatMainFormPos(QRect(18, 70, 760, 577)), QStringLiteral("270,1050,11400,8655"));
    const QRect window(0, 13, 1024, 700);
    QCOMPARE(ParseMainFormPos(FormatMainFormPos(window)).pixels, window);
}

// Keys match whatever their case (OUTBOX, sentitem). Four mail folders share one tip, and the root
// and sendrules keys get no tip at all, shown as an empty optional.
void TestMainLayout::tipsTheNewButton_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<std::optional<QString>>("tip");

    const std::optional<QString> mail = QStringLiteral("Create a new Mail");
    QTest::newRow("mail") << "mail" << mail;
    QTest::newRow("draft") << "draft" << mail;
    QTest::newRow("outbox") << "OUTBOX" << mail;
    QTest::newRow("sent items") << "sentitem" << mail;
    QTest::newRow("mailing lists")
        << "mailingList" << std::optional(QStringLiteral("Create a Mailing List"));
    QTest::newRow("drafts") << "template"
                            << std::optional(QStringLiteral("Create a Message Draft"));
    QTest::newRow("rules") << "rule" << std::optional(QStringLiteral("Create a new Message Rule"));
    QTest::newRow("accounts") << "mailaccount"
                              << std::optional(QStringLiteral("Create a new Mail Account"));
    QTest::newRow("root") << "Vevivade" << std::optional<QString>();
    QTest::newRow("send rules") << "sendrules" << std::optional<QString>();
}

void TestMainLayout::tipsTheNewButton()
{
    QFETCH(QString, folder);
    QFETCH(std::optional<QString>, tip);
    QCOMPARE(NewButtonTip(folder), tip);
}

// In classic mode the folder alone decides: accounts turns all seven on, outbox and rules only
// File Open and Delete, and the root and mail page all off. With no folder, File Open and Delete
// stay as they were. In wizard mode the group tag decides File Open: on for the campaign and
// account groups, unchanged for tracking, off otherwise. In these wizard rows File Delete is off
// and only the first two receiving items are on, whatever the folder.
void TestMainLayout::decidesInterfaceState_data()
{
    QTest::addColumn<bool>("wizardMode");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<std::optional<QString>>("folder");
    // File Open, File Delete, then the five receiving items in the order of
    // InterfaceState.
    QTest::addColumn<QList<Enabled>>("expected");

    // On, off and same keep the rows short; same is the empty optional, meaning the state is left
    // untouched.
    const Enabled on = true;
    const Enabled off = false;
    const Enabled same;
    const std::optional<QString> noFolder;
    const auto folder = [](const char *key) {
        return std::optional(QString::fromLatin1(key));
    };

    QTest::newRow("classic, accounts") << false << QString() << folder("mailaccount")
                                       << QList<Enabled>{on, on, on, on, on, on, on};
    QTest::newRow("classic, accounts in capitals") << false << QString() << folder("MAILACCOUNT")
                                                   << QList<Enabled>{on, on, on, on, on, on, on};
    QTest::newRow("classic, outbox") << false << QString() << folder("outbox")
                                     << QList<Enabled>{on, on, off, off, off, off, off};
    QTest::newRow("classic, message rules")
        << false << QString() << folder("Rule") << QList<Enabled>{on, on, off, off, off, off, off};
    QTest::newRow("classic, root") << false << QString() << folder("vevivade")
                                   << QList<Enabled>{off, off, off, off, off, off, off};
    QTest::newRow("classic, send mail page") << false << QString() << folder("mail")
                                             << QList<Enabled>{off, off, off, off, off, off, off};
    QTest::newRow("classic, no folder")
        << false << QString() << noFolder << QList<Enabled>{same, same, off, off, off, off, off};
    QTest::newRow("wizard, process group") << true << "Process Wizard" << folder("mailaccount")
                                           << QList<Enabled>{off, off, on, on, off, off, off};
    QTest::newRow("wizard, no group")
        << true << QString() << noFolder << QList<Enabled>{off, off, on, on, off, off, off};
    QTest::newRow("wizard, about group")
        << true << "all wizard" << noFolder << QList<Enabled>{off, off, on, on, off, off, off};
    QTest::newRow("wizard, campaign group")
        << true << "Campaign Wizard" << noFolder << QList<Enabled>{on, off, on, on, off, off, off};
    QTest::newRow("wizard, account group") << true << "account wizard" << folder("outbox")
                                           << QList<Enabled>{on, off, on, on, off, off, off};
    QTest::newRow("wizard, tracking group")
        << true << "EmailTracking" << noFolder << QList<Enabled>{same, off, on, on, off, off, off};
}

void TestMainLayout::decidesInterfaceState()
{
    QFETCH(bool, wizardMode);
    QFETCH(QString, tag);
    QFETCH(std::optional<QString>, folder);
    QFETCH(QList<Enabled>, expected);

    const InterfaceState state = InterfaceState::For(wizardMode, tag, folder);
    // The order must match the column comment in the data function, since QList comparison is by
    // position.
    const QList<Enabled> actual = {state.FileOpen,
                                   state.FileDelete,
                                   state.MailReceive,
                                   state.MailRetrieveHeader,
                                   state.MailTestRules,
                                   state.MailGetReturnAddresses,
                                   state.ToolsGetReturnAddresses};
    QCOMPARE(actual, expected);
}

// When the wanted widths already fit, they are kept. In the second row the last column's floor of
// 90 is above its wanted 54, so it is raised to 90. The three wide columns give up 12 each (130 to
// 118) and the fourth goes from 54 to 53, a total of 497 within the 498 available. When the wanted
// widths (500) exceed the width they were measured on (400), columns are only raised to their
// floors. Floors win even past the room available (60 + 60 > 100).
void TestMainLayout::fitsColumnsToHeaders_data()
{
    QTest::addColumn<QList<int>>("wanted");
    QTest::addColumn<QList<int>>("floors");
    QTest::addColumn<int>("measuredOn");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("headers fit") << QList<int>{100, 100} << QList<int>{50, 50} << 200 << 200
                                 << QList<int>{100, 100};
    QTest::newRow("a narrow header widened, the room taken from the others")
        << QList<int>{130, 130, 130, 54, 54} << QList<int>{40, 40, 40, 50, 90} << 500 << 498
        << QList<int>{118, 118, 118, 53, 90};
    QTest::newRow("columns meant to run out of view are only widened")
        << QList<int>{100, 100, 100, 100, 100} << QList<int>{10, 10, 10, 10, 120} << 400 << 400
        << QList<int>{100, 100, 100, 100, 120};
    QTest::newRow("no room to spare")
        << QList<int>{50, 50} << QList<int>{60, 60} << 100 << 100 << QList<int>{60, 60};
}

void TestMainLayout::fitsColumnsToHeaders()
{
    QFETCH(QList<int>, wanted);
    QFETCH(QList<int>, floors);
    QFETCH(int, measuredOn);
    QFETCH(int, available);
    QFETCH(QList<int>, widths);
    QCOMPARE(FitColumns(wanted, floors, measuredOn, available), widths);
}

void TestMainLayout::arrangesPanesAtSizes_data()
{
    QTest::addColumn<QSize>("size");
    // Three window sizes, one of them smaller than designed, to check that the panes keep their
    // places.
    QTest::newRow("as designed") << QSize(760, 577);
    QTest::newRow("large") << QSize(1400, 1000);
    QTest::newRow("small") << QSize(420, 300);
}

void TestMainLayout::arrangesPanesAtSizes()
{
    QFETCH(QSize, size);
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    // Resizing after Show and pumping events lets the layout run before anything is measured.
    window->resize(size);
    QCoreApplication::processEvents();

    const auto *tab = child<QTabWidget>(*window, "tabProject");
    const auto *bar = child<SplitterBar>(*window, "picSpliter");
    const auto *title = child<QWidget>(*window, "shpTitle");
    const auto *list = child<QTreeWidget>(*window, "lvwList");
    // Makes the list the current page and pumps events again so it is laid out before it is
    // measured; setCurrentWidget takes a non-const pointer, hence the cast.
    child<QStackedWidget>(*window, "stkPages")->setCurrentWidget(const_cast<QTreeWidget *>(list));
    QCoreApplication::processEvents();
    const auto *status = child<QWidget>(*window, "staStatus");
    const auto *toolBar = child<QToolBar>(*window, "tlbMain");
    const QRect tabRect = inWindow(tab, window.get());
    const QRect barRect = inWindow(bar, window.get());
    const QRect titleRect = inWindow(title, window.get());
    const QRect listRect = inWindow(list, window.get());

    // Left pane from the left edge, below the tool bar, down to the status bar.
    QCOMPARE(tabRect.left(), 0);
    QVERIFY(tabRect.top() >= inWindow(toolBar, window.get()).bottom());
    QVERIFY(tabRect.bottom() < inWindow(status, window.get()).top());
    // The left pane keeps its width whatever the window's width: as
    // designed, or wider where the folder tree's texts need it.
    QVERIFY(tabRect.width() >= TwipsToPixels(TabWidthForSplitter(SplitterLeft)));
    // The upper bound of twice the designed width catches a left pane that grows with the window.
    QVERIFY(tabRect.width() < TwipsToPixels(TabWidthForSplitter(SplitterLeft)) * 2);
    // The bar fills the gap between the panes (Qt widens a thin bar's
    // grip over its neighbours), as high as the left pane.
    QCOMPARE(titleRect.left() - tabRect.right() - 1, TwipsToPixels(SplitterWidth));
    QVERIFY(barRect.left() <= tabRect.right() + 1 && barRect.right() >= titleRect.left() - 1);
    QCOMPARE(barRect.height(), tabRect.height());
    // The title strip above the list, both from the bar to the right edge.
    QCOMPARE(listRect.left(), titleRect.left());
    QCOMPARE(titleRect.width(), listRect.width());
    QCOMPARE(listRect.right(), window->width() - 1);
    QCOMPARE(titleRect.height(), TwipsToPixels(TitleHeight));
    QCOMPARE(listRect.top(), titleRect.bottom() + 1);
    QCOMPARE(listRect.bottom(), tabRect.bottom());
    // The pages lie where the list lies.
    for (const char *page : {"picVevivade", "picWizard", "picTutorials", "picClassicSendMail"}) {
        auto *view = child<QWidget>(*window, page);
        child<QStackedWidget>(*window, "stkPages")->setCurrentWidget(view);
        QCOMPARE(inWindow(view, window.get()), listRect);
    }
    // Five columns of a quarter of the list's width each.
    QCOMPARE(list->columnCount(), 5);
    // Five quarters add up to more than the list's width, so together the columns run past its
    // right edge by about a quarter.
    for (int column = 0; column < 5; ++column)
        QCOMPARE(list->columnWidth(column), list->width() / 4);
}

void TestMainLayout::showsTextsWholeAtDefaultSize_data()
{
    QTest::addColumn<QSize>("screen");
    // An invalid QSize means no resize, so this row checks the size Show opens the window with.
    QTest::newRow("window as designed") << QSize();
    QTest::newRow("1024x768") << QSize(1024, 768);
}

void TestMainLayout::showsTextsWholeAtDefaultSize()
{
    QFETCH(QSize, screen);
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    if (screen.isValid())
        window->resize(screen);
    QCoreApplication::processEvents();

    // Every folder's picture and text within the tree's view.
    child<QTabWidget>(*window, "tabProject")->setCurrentIndex(1);
    auto *tree = child<QTreeWidget>(*window, "treMail");
    tree->expandAll();
    QCoreApplication::processEvents();
    // The option copies how the tree paints an item with both icon and text, so the delegate's
    // size hint gives the full width each folder needs; 16x16 is used when the tree reports no
    // valid icon size.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QModelIndex index = tree->indexFromItem(*it);
        const int needed = tree->itemDelegate()->sizeHint(option, index).width();
        const int left = tree->visualItemRect(*it).left();
        // On failure the message names the folder and the numbers that overflowed.
        QVERIFY2(left + needed <= tree->viewport()->width(),
                 qPrintable(QStringLiteral("%1: %2 + %3 > %4")
                                .arg((*it)->text(0))
                                .arg(left)
                                .arg(needed)
                                .arg(tree->viewport()->width())));
    }

    // The accounts' headers whole and in view.
    auto *list = child<QTreeWidget>(*window, "lvwList");
    // Clicking the Mail Accounts node fills the list with its headers; value(0) gives null if no
    // such node is found.
    window->treMail_NodeClick(
        tree->findItems(QStringLiteral("Mail Accounts"), Qt::MatchExactly | Qt::MatchRecursive)
            .value(0));
    QCoreApplication::processEvents();
    QCOMPARE(list->headerItem()->text(4), QStringLiteral("Message Rules"));
    for (int column = 0; column < 5; ++column) {
        // Each header must get at least its size hint and end within the viewport, so none is cut
        // off or scrolled out of sight.
        QVERIFY(list->columnWidth(column) >= list->header()->sectionSizeHint(column));
        QVERIFY(list->header()->sectionViewportPosition(column) + list->columnWidth(column)
                <= list->viewport()->width());
    }

    // The status bar's two panels framed apart.
    for (const char *panel : {"staStatusPanel1", "staStatusPanel2"})
        QCOMPARE(child<QLabel>(*window, panel)->frameShape(), QFrame::StyledPanel);
}

// Shrinking to 40x30 pushes the layout below every minimum. Returning to the design size must then
// reproduce the list's first rectangle and quarter-width columns, which holds only if Show opened
// the window at that size.
void TestMainLayout::restoresLayoutAfterShrinking()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    QCoreApplication::processEvents();
    auto *list = child<QTreeWidget>(*window, "lvwList");
    child<QStackedWidget>(*window, "stkPages")->setCurrentWidget(list);
    QCoreApplication::processEvents();
    const QRect before = inWindow(list, window.get());

    window->resize(40, 30);
    QCoreApplication::processEvents();
    // The window's own controls (not Qt's parts inside them) never get a
    // negative size.
    for (const char *name : {"tabProject", "ctListBar", "treMail", "picSpliter", "shpTitle",
                             "lblTitle", "stkPages", "lvwList"}) {
        const auto *widget = child<QWidget>(*window, name);
        QVERIFY2(widget->width() >= 0 && widget->height() >= 0, name);
    }
    // Column widths taken from a tiny list must clamp at zero, as ColumnWidth(-4) does.
    QVERIFY(list->columnWidth(0) >= 0);

    window->resize(TwipsToPixels(DesignWidth), TwipsToPixels(DesignHeight));
    QCoreApplication::processEvents();
    QCOMPARE(inWindow(list, window.get()), before);
    QCOMPARE(list->columnWidth(4), list->width() / 4);
}

// Pressing the bar starts a drag and repaints its face in another colour, sampled at pixel (1,1).
// A drag of 60 pixels to the right must narrow the list by 60, give or take a pixel of rounding.
// It must also restore the face and reset all five columns to a quarter of the new width.
void TestMainLayout::draggingSplitterResetsColumns()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    QCoreApplication::processEvents();
    auto *bar = child<SplitterBar>(*window, "picSpliter");
    auto *list = child<QTreeWidget>(*window, "lvwList");
    child<QStackedWidget>(*window, "stkPages")->setCurrentWidget(list);
    QCoreApplication::processEvents();
    const QColor face = bar->grab().toImage().pixelColor(1, 1);
    const int listWidth = list->width();

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 20));
    QVERIFY(bar->IsDragging());
    QVERIFY(bar->grab().toImage().pixelColor(1, 1) != face);
    // Built by hand so that the move carries the held left button in its buttons state.
    QMouseEvent move(QEvent::MouseMove, QPointF(61, 20), bar->mapToGlobal(QPointF(61, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(61, 20));
    QCoreApplication::processEvents();

    QVERIFY(!bar->IsDragging());
    QCOMPARE(bar->grab().toImage().pixelColor(1, 1), face);
    QVERIFY(qAbs(list->width() - (listWidth - 60)) <= 1);
    for (int column = 0; column < 5; ++column)
        QCOMPARE(list->columnWidth(column), list->width() / 4);
}

// The nodes carry their key both as text and in ListItemKeyRole. The tip changes only when the
// mouse moves over the tool bar with no button held, so a move while dragging keeps the old tip. A
// folder with no tip of its own, like the root, also leaves the previous tip in place. MailingList
// in capitals still maps to the mailing-list tip.
void TestMainLayout::toolBarTipFollowsSelectedFolder()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    auto *tree = child<QTreeWidget>(*window, "treMail");
    auto *toolBar = child<QToolBar>(*window, "tlbMain");
    const auto *newButton = child<QAction>(*window, "tlbMain_New");
    const auto node = [tree](const char *key) {
        auto *item = new QTreeWidgetItem(tree, {QString::fromLatin1(key)});
        item->setData(0, modUtility::ListItemKeyRole, QString::fromLatin1(key));
        return item;
    };
    QTreeWidgetItem *root = node("Vevivade");
    QTreeWidgetItem *outbox = node("outbox");
    QTreeWidgetItem *lists = node("MailingList");
    const auto moveOverToolBar = [toolBar](Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), toolBar->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(toolBar, &move);
    };

    QCOMPARE(newButton->toolTip(), QStringLiteral("Create a new item"));
    tree->setCurrentItem(outbox);
    moveOverToolBar(Qt::NoButton);
    QCOMPARE(newButton->toolTip(), QStringLiteral("Create a new Mail"));

    tree->setCurrentItem(lists);
    moveOverToolBar(Qt::LeftButton);
    QCOMPARE(newButton->toolTip(), QStringLiteral("Create a new Mail"));
    moveOverToolBar(Qt::NoButton);
    QCOMPARE(newButton->toolTip(), QStringLiteral("Create a Mailing List"));

    tree->setCurrentItem(root);
    moveOverToolBar(Qt::NoButton);
    QCOMPARE(newButton->toolTip(), QStringLiteral("Create a Mailing List"));
}

QTEST_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
