// The message list's model without a window: rows from a folder's index,
// newest first, the icon keys, rows added on top, sorting, ticks and the
// lookups the mailbox commands use, and a folder read from the store a
// slice at a time.
#include "ImageLists.h"
#include "MailListModel.h"
#include "MailStore.h"

#include <QIcon>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

MailStoreEntry entry(const QString &id, const QString &from = QString(),
                     const QString &date = QString(), const QString &status = QString())
{
    return {id,   from,  QStringLiteral("to@example.test"), QStringLiteral("Subject ") + id,
            date, status};
}

QStringList shownIds(const MailListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.IdAt(row);
    return ids;
}

QStringList column(const MailListModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// A store of `count` messages "m0" (oldest) to "m<count-1>" in "Inbox",
// opened afresh so that nothing of its index is read yet.
QSharedPointer<MailStore> storeOf(const QString &path, int count)
{
    {
        MailStore writer;
        if (writer.Open(path) != MailStore::Ok
            || writer.CreateFolder(QStringLiteral("Inbox")) != MailStore::Ok)
            return {};
        for (int n = 0; n < count; ++n) {
            const QString id = QStringLiteral("m%1").arg(n);
            if (writer.AddMessage(QStringLiteral("Inbox"), id.toUtf8(), entry(id)) != MailStore::Ok)
                return {};
        }
    }
    auto store = QSharedPointer<MailStore>::create();
    return store->Open(path) == MailStore::Ok ? store : QSharedPointer<MailStore>();
}

QStringList newestFirst(int count)
{
    QStringList ids;
    for (int n = count - 1; n >= 0; --n)
        ids << QStringLiteral("m%1").arg(n);
    return ids;
}

} // namespace

class TestMailListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheIndexNewestFirst();
    void iconKeys_data();
    void iconKeys();
    void addedRowsGoOnTopOnce();
    void sortsStablyAndKeepsTheSelection();
    void tickCommands();
    void ticksBeyondSixteenBits();
    void statusRemovalAndLookups();
    void aDragCarriesTheListType();
    void loadsAFolderASliceAtATime();
    void aLoadMeetsChangesOnTheWay();
    void aLoadStartsAgainOnAnIndexCutUnderIt();
};

// SetEntries takes the index oldest first and shows it reversed, so "a", given first, lands in row
// 2. The test then checks that each of the five columns reads its own field of the entry.
void TestMailListModel::showsTheIndexNewestFirst()
{
    MailListModel model;
    model.SetEntries({entry("a", "Anna", "01/02/2026"), entry("b", "Bert"), entry("c", "Cleo")});
    QCOMPARE(shownIds(model), (QStringList{"c", "b", "a"}));
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.index(2, MailListModel::From).data().toString(), QStringLiteral("Anna"));
    QCOMPARE(model.index(2, MailListModel::To).data().toString(),
             QStringLiteral("to@example.test"));
    QCOMPARE(model.index(2, MailListModel::Subject).data().toString(), QStringLiteral("Subject a"));
    QCOMPARE(model.index(2, MailListModel::Date).data().toString(), QStringLiteral("01/02/2026"));
    QCOMPARE(model.index(2, MailListModel::Status).data().toString(), QString());
    // Only the From column answers the check-state role, starting Unchecked; the To column gives
    // an invalid variant, so a view draws no box there.
    QCOMPARE(model.index(0, MailListModel::From).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QVERIFY(!model.index(0, MailListModel::To).data(Qt::CheckStateRole).isValid());

    // A new load replaces every row, those added by a session too.
    model.AddRow(entry("new"), QStringLiteral("Subscribe"));
    model.SetEntries({entry("x")});
    QCOMPARE(shownIds(model), QStringList{"x"});
    // After Clear, IdAt on a row that does not exist returns an empty string rather than failing,
    // which the mailbox commands can rely on.
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.IdAt(0), QString());
}

// Each row maps a status header value to an icon key. The value is compared without regard to case
// and with blanks trimmed, and a missing or unknown value falls back to "Unread".
void TestMailListModel::iconKeys_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("key");
    QTest::newRow("no header") << QString() << "Unread";
    QTest::newRow("Read") << "Read"
                          << "Read";
    QTest::newRow("other case") << "read"
                                << "Read";
    QTest::newRow("Delete") << "Delete"
                            << "Delete";
    QTest::newRow("unknown value") << "Seen"
                                   << "Unread";
    QTest::newRow("blanks") << " Read "
                            << "Read";
}

// One key serves three places: StatusAt, the accessible description and the decoration icon. The
// icons are compared by rendering both at 16 pixels, since QIcon itself has no equality.
void TestMailListModel::iconKeys()
{
    QFETCH(QString, header);
    QFETCH(QString, key);
    MailListModel model;
    model.SetEntries({entry("a", "Anna", QString(), header)});
    QCOMPARE(model.StatusAt(0), key);
    QCOMPARE(model.index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), key);
    const auto icon = qvariant_cast<QIcon>(model.index(0, 0).data(Qt::DecorationRole));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixmap(16).toImage(), ImageLists::MailListImage(key).pixmap(16).toImage());
}

// The list is sorted by Subject descending first, so it shows "b", "a". A row added afterwards
// must still land at row 0, not at its sorted place, and with exactly one rowsInserted.
void TestMailListModel::addedRowsGoOnTopOnce()
{
    MailListModel model;
    model.SetEntries({entry("a"), entry("b")});
    model.sort(MailListModel::Subject, Qt::DescendingOrder);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(
        model.AddRow(entry("new", "Nina()", QString(), "Delete"), QStringLiteral("Returned mail")));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(shownIds(model), (QStringList{"new", "b", "a"}));
    QCOMPARE(model.StatusAt(0), QStringLiteral("Delete"));
    QCOMPARE(model.index(0, MailListModel::Status).data().toString(),
             QStringLiteral("Returned mail"));

    // A listed id, stored or added, gets no second row.
    QVERIFY(!model.AddRow(entry("new"), QString()));
    QVERIFY(!model.AddRow(entry("a"), QString()));
    QVERIFY(!model.AddRow(entry(QString()), QString()));
    QCOMPARE(model.rowCount(), 3);
}

// Sorting must be stable and must move persistent indexes, so a selection held as a
// QPersistentModelIndex stays on the same message.
void TestMailListModel::sortsStablyAndKeepsTheSelection()
{
    MailListModel model;
    // The ids are given oldest first, so the model shows 4, 3, 2, 1 before any sort.
    model.SetEntries({entry("1", "bob", "2026/01/03"), entry("2", "Anna", "2026/01/01"),
                      entry("3", "anna", "2026/01/02"), entry("4", "Bob", "2026/01/01")});
    QCOMPARE(shownIds(model), (QStringList{"4", "3", "2", "1"}));
    QPersistentModelIndex selected = model.index(3, 0); // id 1

    // Equal texts (case aside) keep the newest-first order.
    model.sort(MailListModel::From, Qt::AscendingOrder);
    QCOMPARE(shownIds(model), (QStringList{"3", "2", "4", "1"}));
    QCOMPARE(selected.row(), 3);
    // Descending Date gives 1 (01/03), then 3 (01/02), then 2 and 4, which tie on 01/01 and keep
    // their order from the previous sort. The persistent index follows id 1 up to row 0.
    model.sort(MailListModel::Date, Qt::DescendingOrder);
    QCOMPARE(column(model, MailListModel::Date),
             (QStringList{"2026/01/03", "2026/01/02", "2026/01/01", "2026/01/01"}));
    QCOMPARE(shownIds(model), (QStringList{"1", "3", "2", "4"}));
    QCOMPARE(selected.row(), 0);
    QCOMPARE(model.IdAt(selected.row()), QStringLiteral("1"));

    // The Status column of stored rows is empty: sorting by it changes nothing.
    model.SetEntries({entry("a"), entry("b"), entry("c")});
    model.sort(MailListModel::Status, Qt::AscendingOrder);
    QCOMPARE(shownIds(model), (QStringList{"c", "b", "a"}));
    // Once a command writes a row's Status, the column sorts.
    model.SetOutcome(QStringLiteral("a"), QStringLiteral("Removed"));
    model.sort(MailListModel::Status, Qt::DescendingOrder);
    QCOMPARE(shownIds(model), (QStringList{"a", "c", "b"}));
}

void TestMailListModel::tickCommands()
{
    MailListModel model;
    // Shown newest first, these rows are u2, d1, r1, u1, so row 1 is d1 and row 0 is u2.
    model.SetEntries({entry("u1"), entry("r1", QString(), QString(), "Read"),
                      entry("d1", QString(), QString(), "Delete"), entry("u2")});
    QSignalSpy ticked(&model, &MailListModel::RowTicked);

    // The user's tick tells; an untick and the commands do not.
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole)); // d1
    QCOMPARE(ticked.size(), 1);
    // The signal's single argument is the row that was ticked, here 1.
    QCOMPARE(ticked.first().first().toInt(), 1);
    QVERIFY(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(ticked.size(), 1);
    // Ticking any column other than the first is refused, matching the flags checked below.
    QVERIFY(!model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsUserCheckable));

    // A programmatic tick through SetTicked does not emit RowTicked; the spy still holds one call
    // at the end of this block.
    model.SetTicked(1, true);
    // TickStatus adds ticks without clearing any. Rows with no status header count as "Unread", so
    // u1 and u2 join the d1 ticked above, and TickedIds lists them in shown order.
    model.TickStatus(QStringLiteral("unread")); // compared without regard to case
    QCOMPARE(model.TickedIds(), (QStringList{"u2", "d1", "u1"}));
    model.TickStatus(QStringLiteral("Read"));
    QCOMPARE(model.TickedIds(), (QStringList{"u2", "d1", "r1", "u1"}));
    model.TickAll(false);
    QVERIFY(model.TickedIds().isEmpty());
    model.TickAll(true);
    QCOMPARE(model.TickedIds().size(), 4);
    QCOMPARE(ticked.size(), 1);

    // Ticks belong to the message, not to the place: they follow a sort.
    model.TickAll(false);
    model.SetTicked(0, true); // u2
    model.sort(MailListModel::Subject, Qt::AscendingOrder);
    QCOMPARE(model.TickedIds(), QStringList{"u2"});
    QVERIFY(model.IsTicked(model.RowOf(QStringLiteral("u2"))));
}

void TestMailListModel::ticksBeyondSixteenBits()
{
    // 40000 rows exceed what a signed 16-bit value can hold (32767), so ticks and row numbers must
    // be kept in wider types.
    constexpr int count = 40000;
    QList<MailStoreEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries << entry(QString::number(i), QString(), QString(), i % 2 ? "Read" : "");
    MailListModel model;
    model.SetEntries(entries);
    model.TickStatus(QStringLiteral("Read"));
    const QStringList ticked = model.TickedIds();
    QCOMPARE(ticked.size(), count / 2);
    QCOMPARE(ticked.first(), QString::number(count - 1));
    QCOMPARE(ticked.last(), QStringLiteral("1"));
    model.TickAll(true);
    QCOMPARE(model.TickedIds().size(), count);
    // The last row holds id 0, which is even and so untouched by TickStatus; it is ticked only by
    // TickAll.
    QVERIFY(model.IsTicked(count - 1));
}

void TestMailListModel::statusRemovalAndLookups()
{
    MailListModel model;
    model.SetEntries({entry("a"), entry("b"), entry("c"), entry("d")});
    // "a" is the oldest entry and so the bottom row; an id that is not listed gives -1.
    QCOMPARE(model.RowOf(QStringLiteral("a")), 3);
    QCOMPARE(model.RowOf(QStringLiteral("missing")), -1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // SetStatus finds the row by id and emits one dataChanged starting at row 2, where "b" is
    // shown. An unknown id changes nothing and emits nothing.
    model.SetStatus(QStringLiteral("b"), QStringLiteral("Read"));
    QCOMPARE(model.StatusAt(2), QStringLiteral("Read"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<QModelIndex>().row(), 2);
    model.SetStatus(QStringLiteral("missing"), QStringLiteral("Read"));
    QCOMPARE(changed.size(), 1);

    model.SetTicked(0, true); // d
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // In the order d, c, b, a, "d" sits in row 0 and "b" in row 2. These rows are not neighbours,
    // so two removals are emitted; the unknown id is ignored, and the tick on "d" goes with its
    // row.
    model.RemoveIds({QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("missing")});
    QCOMPARE(shownIds(model), (QStringList{"c", "a"}));
    QCOMPARE(removed.size(), 2); // rows 2 and 0, apart
    QCOMPARE(model.RowOf(QStringLiteral("d")), -1);
    QVERIFY(model.TickedIds().isEmpty());
    // A removed id may come back, as a message moved back into the folder.
    QVERIFY(model.AddRow(entry("d"), QString()));
    QCOMPARE(model.RowOf(QStringLiteral("d")), 0);
    QCOMPARE(model.StatusAt(0), QStringLiteral("Unread"));

    // Neighbouring rows go in one removal, whatever order the ids come in.
    model.SetEntries({entry("1"), entry("2"), entry("3"), entry("4"), entry("5")});
    removed.clear();
    // Shown as 5, 4, 3, 2, 1, the ids 2, 3 and 4 fill rows 1 to 3. That gives one rowsRemoved
    // whose arguments are the parent, the first row 1 and the last row 3.
    model.RemoveIds({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3")});
    QCOMPARE(shownIds(model), (QStringList{"5", "1"}));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(removed.first().at(2).toInt(), 3);
}

void TestMailListModel::aDragCarriesTheListType()
{
    MailListModel model;
    model.SetEntries({entry("a")});
    QCOMPARE(model.mimeTypes(), QStringList{QString::fromLatin1(MailListModel::DragMimeType)});
    // The returned QMimeData is held in a unique_ptr so it is deleted when the test ends.
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0, 0)}));
    QVERIFY(data->hasFormat(QString::fromLatin1(MailListModel::DragMimeType)));
    // Drag is enabled on column 2 as well, not only on the ticking column.
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsDragEnabled);
}

void TestMailListModel::loadsAFolderASliceAtATime()
{
    constexpr int kCount = 3000;
    QTemporaryDir dir;
    const QSharedPointer<MailStore> store = storeOf(dir.path(), kCount);
    QVERIFY(store);
    MailListModel model;
    QSignalSpy loaded(&model, &MailListModel::Loaded);
    // Load returns the folder's message count, 3000, at once, while the rows arrive in slices. The
    // first slice already holds the newest message, m2999, at the top.
    QCOMPARE(model.Load(store, QStringLiteral("Inbox")), kCount);
    // The first screen is there before the rest of the index is read.
    QVERIFY(model.IsLoading());
    QVERIFY(model.rowCount() > 30);
    QVERIFY(model.rowCount() < kCount);
    QCOMPARE(model.IdAt(0), QStringLiteral("m2999"));
    QVERIFY(loaded.isEmpty());
    // The rest follows as the event loop turns, complete and in order.
    QVERIFY(loaded.wait());
    QVERIFY(!model.IsLoading());
    QCOMPARE(shownIds(model), newestFirst(kCount));

    // A command on all rows reads the rest at once.
    QCOMPARE(model.Load(store, QStringLiteral("Inbox")), kCount);
    QVERIFY(model.IsLoading());
    // TickAll needs every row, so it finishes the load on the spot; IsLoading is false without any
    // turn of the event loop.
    model.TickAll(true);
    QVERIFY(!model.IsLoading());
    QCOMPARE(model.TickedIds(), newestFirst(kCount));

    // An unknown folder makes Load return -1 and leaves the model empty.
    QCOMPARE(model.Load(store, QStringLiteral("Missing")), -1);
    QCOMPARE(model.rowCount(), 0);
}

void TestMailListModel::aLoadMeetsChangesOnTheWay()
{
    constexpr int kCount = 1000;
    QTemporaryDir dir;
    const QSharedPointer<MailStore> store = storeOf(dir.path(), kCount);
    QVERIFY(store);
    const QString inbox = QStringLiteral("Inbox");
    MailListModel model;
    QSignalSpy loaded(&model, &MailListModel::Loaded);
    // Only the first slice is read here; m3, near the oldest end, is not listed yet when the store
    // changes below.
    model.Load(store, inbox);
    QVERIFY(model.IsLoading());
    // A message received meanwhile: its row on top and in the store.
    QVERIFY(model.AddRow(entry("new"), QStringLiteral("Received")));
    // The store gets "new" after the row was added, so the later slices find an id already listed
    // and must not add it a second time.
    QCOMPARE(store->AddMessage(inbox, "new", entry("new")), MailStore::Ok);
    // A message not listed yet deleted: the places after it move.
    QCOMPARE(store->DeleteMessage(inbox, QStringLiteral("m3")), MailStore::Ok);
    QVERIFY(loaded.wait());

    // The expected list is the full newest-first list without the deleted m3 and with "new" on
    // top, carrying its "Received" outcome.
    QStringList expected = newestFirst(kCount);
    expected.removeOne(QStringLiteral("m3"));
    expected.prepend(QStringLiteral("new"));
    QCOMPARE(shownIds(model), expected);
    QCOMPARE(model.index(0, MailListModel::Status).data().toString(), QStringLiteral("Received"));
}

void TestMailListModel::aLoadStartsAgainOnAnIndexCutUnderIt()
{
    constexpr int kCount = 3000;
    QTemporaryDir dir;
    const QSharedPointer<MailStore> store = storeOf(dir.path(), kCount);
    QVERIFY(store);
    MailListModel model;
    QSignalSpy loaded(&model, &MailListModel::Loaded);
    QCOMPARE(model.Load(store, QStringLiteral("Inbox")), kCount);
    QVERIFY(model.IsLoading());
    // Another program writes an older copy of the index over it, in place:
    // its first thousand lines.
    QFile index(dir.filePath(MailStore::EncodeName(QStringLiteral("Inbox")) + "/messages.idx"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    QByteArray older = index.readAll();
    index.close();
    qsizetype end = 0;
    // Each indexOf finds the next newline from the current offset, and the +1 moves past it, so
    // after 1000 passes `end` is the offset just after the 1000th line.
    for (int line = 0; line < 1000; ++line)
        end = older.indexOf('\n', end) + 1;
    older.truncate(end);
    // The file is rewritten in place, truncated, rather than replaced, so its length shrinks below
    // where the running load has already read.
    QVERIFY(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(index.write(older), older.size());
    index.close();

    // The list starts again and ends with every stored message, in order.
    QVERIFY(loaded.wait());
    QCOMPARE(shownIds(model), newestFirst(kCount));
}

QTEST_MAIN(TestMailListModel)
#include "tst_maillistmodel.moc"
