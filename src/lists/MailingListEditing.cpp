/*
 * The list editor's work on a list's rows, without any window: the text that Find matches, keyword
 * search, spotting a date column, a stable sort order, finding the e-mail column, dropping
 * repeated addresses and writing the list back. Sorting turns each cell into a ranked key once and
 * then sorts row indices, so the rows themselves are never moved. Writing first copies the
 * unchanged stored lines from the file the rows were read from. If that file changed while the new
 * one was being made, the new file is dropped and the list is written again entirely from memory.
 */
#include "MailingListEditing.h"

#include "MailingListFile.h"
#include "StoredDateTime.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace MailingListEditing {
namespace {

// The cells of a row in the shown columns.
QStringList shownCells(const QStringList &fields, const QList<qsizetype> &shown)
{
    QStringList cells;
    cells.reserve(shown.size());
    for (const qsizetype column : shown)
        cells << fields.value(column);
    return cells;
}

// True when each shown position i holds column i, as in {0,1,2}; an empty list also counts as
// natural.
bool isNatural(const QList<qsizetype> &shown)
{
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != i)
            return false;
    }
    return true;
}

// The moment in milliseconds since the epoch, or nothing when the text does not parse.
std::optional<qint64> dateOf(const QString &text)
{
    // A text without a digit is no date; this spares the slow reading.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const std::optional<QDateTime> moment = StoredDateTime::FromText(text);
    if (!moment)
        return std::nullopt;
    return moment->toMSecsSinceEpoch();
}

bool readsAsDate(const QString &text)
{
    return dateOf(text).has_value();
}

// A cell as the sort compares it: its rank (empty or unreadable 0, number
// or date 1, other text 2), then its value or its text.
struct SortKey
{
    int rank = 0;
    double value = 0;
    QString text;
};

// Ranks decide first, so every number or date sorts before any rank-2 text. Example: "9" and "10"
// are both rank 1 and compare by value, so 9 < 10, while "abc" comes after both.
bool lessThan(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.rank == 1)
        return a.value < b.value;
    return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
}

// dates caches each distinct cell text, so a date repeated across many rows is parsed once. In
// date mode a non-empty cell that is no date keeps rank 0 but carries its text, so it sorts after
// the empty cells, ordered by its text.
SortKey keyOf(const QString &cell, bool asDates, QHash<QString, std::optional<qint64>> &dates)
{
    SortKey key;
    if (cell.isEmpty())
        return key;
    if (asDates) {
        auto known = dates.constFind(cell);
        if (known == dates.cend())
            known = dates.insert(cell, dateOf(cell));
        if (*known) {
            key.rank = 1;
            key.value = double(**known);
        } else {
            key.text = cell;
        }
        return key;
    }
    bool number = false;
    key.value = cell.toDouble(&number);
    key.rank = number ? 1 : 2;
    if (!number)
        key.text = cell;
    return key;
}

} // namespace

QList<qsizetype> NaturalOrder(qsizetype columnCount)
{
    // For example, 3 gives {0,1,2}.
    QList<qsizetype> order(columnCount);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

QString RowText(const MailingListRows &rows, qsizetype gridRow, const QList<qsizetype> &shown)
{
    // Grid row n is rows index n-1, because row 0 is the header. For example, grid row 2 with
    // cells "a","b" reads "2,a,b".
    if (gridRow == 0)
        return (QStringList(QStringLiteral("#")) + shownCells(rows.columns(), shown)).join(u',');
    return (QStringList(QString::number(gridRow)) + shownCells(rows.fields(gridRow - 1), shown))
        .join(u',');
}

qsizetype Search(const MailingListRows &rows, const QString &keyword, qsizetype startRow,
                 const QList<qsizetype> &shown)
{
    // The bound is inclusive because grid rows are shifted by one against the records. A negative
    // start is treated as 0.
    for (qsizetype gridRow = qMax<qsizetype>(startRow, 0); gridRow <= rows.rowCount(); ++gridRow) {
        if (RowText(rows, gridRow, shown).contains(keyword, Qt::CaseInsensitive))
            return gridRow;
    }
    return -1;
}

bool IsDateColumn(const MailingListRows &rows, qsizetype column)
{
    const QString name = rows.columns().value(column);
    if (name.contains(QLatin1String("Date"), Qt::CaseInsensitive) || readsAsDate(name))
        return true;
    // Only the record at index 1 is tested, so a list with fewer than two records is judged by its
    // column name alone.
    return rows.rowCount() >= 2 && readsAsDate(rows.cell(1, column));
}

std::vector<qsizetype> SortOrder(const MailingListRows &rows, qsizetype column, bool asDates,
                                 Qt::SortOrder order)
{
    qsizetype count = rows.rowCount();
    // A blank last row is left out of the keys and added back at its own index after the sort.
    const bool keepBlankLast = count > 0 && rows.isBlank(count - 1);
    if (keepBlankLast)
        --count;

    QHash<QString, std::optional<qint64>> dates;
    std::vector<SortKey> keys;
    keys.reserve(size_t(count));
    for (qsizetype row = 0; row < count; ++row)
        keys.push_back(keyOf(rows.cell(row, column), asDates, dates));

    std::vector<qsizetype> sorted(static_cast<size_t>(count));
    std::iota(sorted.begin(), sorted.end(), 0);
    // Descending order swaps the arguments instead of reversing the result, so rows with equal
    // keys keep their original order in both directions.
    std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) {
        return order == Qt::AscendingOrder ? lessThan(keys[size_t(a)], keys[size_t(b)])
                                           : lessThan(keys[size_t(b)], keys[size_t(a)]);
    });
    if (keepBlankLast)
        sorted.push_back(count);
    return sorted;
}

qsizetype FindEmailColumn(const MailingListRows &rows)
{
    const qsizetype byName = MailingListFile::FindEmailColumn(rows.columns(), {});
    if (byName >= 0)
        return byName;
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        // Each record is cut to the list's columns and tested alone, so the first record holding a
        // valid address decides. A field beyond the columns is never chosen.
        const qsizetype column =
            MailingListFile::FindEmailColumn({}, {rows.fields(row).mid(0, rows.columnCount())});
        if (column >= 0)
            return column;
    }
    return -1;
}

qsizetype RemoveDuplicateAddresses(MailingListRows &rows, qsizetype column)
{
    QSet<QString> seen;
    // The predicate returns true to keep a row. The set grows only when the case-folded address is
    // new, so "A@x" after "a@x" is removed.
    return rows.removeRowsUnless([&](qsizetype row) {
        const QString address = rows.cell(row, column);
        if (address.isEmpty())
            return false;
        const qsizetype before = seen.size();
        seen.insert(address.toCaseFolded());
        return seen.size() > before;
    });
}

namespace {

// Write with the unchanged stored lines that the source file holds copied
// from it; nothing when that file changed before the new one was complete.
std::optional<bool> writeRows(const MailingListRows &rows, const QList<qsizetype> &shown,
                              const QString &path, const ListFileSnapshot *source, QString *error)
{
    // Stored lines carry the columns in file order, so they are reused only when no column was
    // moved.
    const bool natural = isNatural(shown);
    MailingListWriter writer;
    bool ok = writer.open(path) && writer.writeLine(shownCells(rows.columns(), shown).join(u','));
    // Unchanged lines that follow one another in the rows' buffer, each with
    // the CR LF stored behind it, go out as one block.
    const char *blockStart = nullptr;
    const char *blockEnd = nullptr;
    const auto writeBlock = [&] {
        if (blockStart && ok) {
            const QByteArrayView block(blockStart, blockEnd);
            if (!source) {
                ok = writer.writeStoredLines(block);
            } else {
                // A negative offset marks bytes that are not in the source file, so they are
                // written from memory. Other pieces are copied from the held file at that offset.
                rows.forEachStoredPiece(block, [&](QByteArrayView bytes, qint64 fileOffset) {
                    if (ok)
                        ok = fileOffset < 0 ? writer.writeStoredLines(bytes)
                                            : writer.copyStoredLines(*source, fileOffset, bytes);
                });
            }
        }
        blockStart = blockEnd = nullptr;
    };
    for (qsizetype row = 0; ok && row < rows.rowCount(); ++row) {
        if (natural) {
            if (const std::optional<QByteArrayView> stored = rows.storedSystemText(row)) {
                // A stored row for which storedHoldsAt is false is left out, and the block
                // gathered so far is written first.
                if (!rows.storedHoldsAt(row)) {
                    writeBlock();
                } else if (stored->data() == blockEnd) {
                    blockEnd += stored->size() + 2;
                } else {
                    writeBlock();
                    blockStart = stored->data();
                    blockEnd = blockStart + stored->size() + 2;
                }
                continue;
            }
        }
        writeBlock();
        const QStringList fields = rows.fields(row);
        // Changed or reordered rows are encoded again. Any row whose text has no "@" is left out.
        const QString line =
            (shownCells(fields, shown) + fields.mid(rows.columnCount())).join(u',');
        if (line.contains(u'@') && ok)
            ok = writer.writeLine(line);
    }
    writeBlock();
    // A source file that changed during the write may have supplied wrong bytes, so the new file
    // is dropped.
    if (ok && source && !source->unchanged()) {
        writer.cancel();
        return std::nullopt;
    }
    return writer.commit(error);
}

} // namespace

bool Write(const MailingListRows &rows, const QList<qsizetype> &shown, const QString &path,
           QString *error)
{
    // Without a source, writeRows always returns a value, so dereferencing the second call's
    // result always gives the outcome.
    if (const std::optional<bool> written =
            writeRows(rows, shown, path, rows.unchangedSourceFile(), error))
        return *written;
    return *writeRows(rows, shown, path, nullptr, error);
}

} // namespace MailingListEditing
