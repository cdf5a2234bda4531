// The mailbox window's sizes as a table, in twips: the tree's lower limit,
// the list's columns, and the bar between list and view.
#include "MailboxLayout.h"

#include <QtTest>

class TestMailboxLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treeWidth_data();
    void treeWidth();
    void columnWidths_data();
    void columnWidths();
    void barTop_data();
    void barTop();
};

void TestMailboxLayout::treeWidth_data()
{
    QTest::addColumn<int>("barLeft");
    QTest::addColumn<int>("width");
    // The width is the bar's left minus 5, with the left held at 300 or more: -200 and 300 both
    // give 295, and 1860 gives 1855.
    QTest::newRow("dragged to the far left") << -200 << 295;
    QTest::newRow("at the limit") << 300 << 295;
    QTest::newRow("as designed") << 1860 << 1855;
}

void TestMailboxLayout::treeWidth()
{
    QFETCH(int, barLeft);
    QFETCH(int, width);
    QCOMPARE(MailboxLayout::TreeWidth(barLeft), width);
}

void TestMailboxLayout::columnWidths_data()
{
    QTest::addColumn<int>("listWidth");
    QTest::addColumn<QList<int>>("widths");
    // Columns take one fifth, one fifth, two fifths and one fifth of the width less 50, rounded
    // down. For 7260: 7210 / 5 = 1442, and two fifths is 2884. For 58: 8 gives 1, 1, 3 (16 / 5),
    // 1.
    QTest::newRow("as designed") << 7260 << QList<int>{1442, 1442, 2884, 1442};
    QTest::newRow("rounded down") << 58 << QList<int>{1, 1, 3, 1};
    QTest::newRow("51 wide") << 51 << QList<int>{0, 0, 0, 0};
    // At 50 or less the result is empty, meaning the columns keep their widths.
    QTest::newRow("50 wide keeps the widths") << 50 << QList<int>{};
    QTest::newRow("negative keeps the widths") << -100 << QList<int>{};
    // 40050 gives 40000, whose widths 8000 and 16000 are computed without loss.
    QTest::newRow("wider than 16 bits") << 40050 << QList<int>{8000, 8000, 16000, 8000};
}

void TestMailboxLayout::columnWidths()
{
    QFETCH(int, listWidth);
    QFETCH(QList<int>, widths);
    QCOMPARE(MailboxLayout::ColumnWidths(listWidth), widths);
}

void TestMailboxLayout::barTop_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("windowHeight");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("resized");
    // The top is held at 400 or more and at most windowHeight - 700, so 6840 caps it at 6140. When
    // the two limits cross, as at 1000 (upper limit 300), the upper one wins, and a negative
    // result such as 500 - 700 becomes 0.
    QTest::newRow("as designed") << 2640 << 6840 << 2640 << 3120;
    QTest::newRow("above the list") << 100 << 6840 << 400 << 3120;
    QTest::newRow("below the limit") << 6500 << 6840 << 6140 << 3120;
    QTest::newRow("limits crossed") << 300 << 1000 << 300 << 300;
    QTest::newRow("no negative top") << 300 << 500 << 0 << 0;
}

void TestMailboxLayout::barTop()
{
    QFETCH(int, top);
    QFETCH(int, windowHeight);
    QFETCH(int, held);
    QFETCH(int, resized);
    QCOMPARE(MailboxLayout::BarTop(top, windowHeight), held);
    QCOMPARE(MailboxLayout::ResizedBarTop(windowHeight), resized);
}

QTEST_MAIN(TestMailboxLayout)
#include "tst_mailboxlayout.moc"
