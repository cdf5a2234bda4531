/*
 * Decides from a ValidatorList's header texts and first records which field columns hold
 * addresses, then edits or searches the list's rows by them. Each function stands alone and reads
 * the list only through its headers, cells, notes and statuses. A field column's header is
 * headers().at(column - 1).
 */
#include "ValidatorRules.h"

#include "AddressCheck.h"

#include <QSet>

#include <cmath>

namespace ValidatorRules {
namespace {

// Only whether the address check passes matters here; the reason text is dropped.
bool isAddress(const QString &text)
{
    QString reason;
    return modUtility::IsValidEmailAddress(text, reason);
}

} // namespace

QList<qsizetype> EmailColumnCandidates(const ValidatorList &list)
{
    QList<qsizetype> candidates;
    for (qsizetype column = 1; column <= list.FieldCount(); ++column) {
        if (list.headers().at(column - 1).contains(QLatin1String("email"), Qt::CaseInsensitive))
            candidates.append(column);
    }
    // Runs only while no header matched, and stops after the first row that yields any column: two
    // address columns in row 1 give those two, and rows 2 to 4 are not read.
    for (qsizetype row = 0; candidates.isEmpty() && row < qMin<qsizetype>(4, list.rowCount());
         ++row) {
        for (qsizetype column = 1; column <= list.FieldCount(); ++column) {
            if (isAddress(list.cell(row, column)))
                candidates.append(column);
        }
    }
    return candidates;
}

qsizetype FindEmailColumn(const ValidatorList &list)
{
    for (qsizetype column = 1; column <= list.FieldCount(); ++column) {
        if (list.headers().at(column - 1).contains(QLatin1String("Email"), Qt::CaseInsensitive))
            return column;
    }
    // Without records there is no row 0 to test, so no column is found.
    if (list.rowCount() == 0)
        return 0;
    for (qsizetype column = 1; column <= list.FieldCount(); ++column) {
        if (isAddress(list.cell(0, column)))
            return column;
    }
    return 0;
}

qsizetype RemoveDuplicates(ValidatorList &list, qsizetype column)
{
    QSet<QString> seen;
    std::vector<qsizetype> keep;
    keep.reserve(size_t(list.rowCount()));
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        const QString address = list.cell(row, column);
        if (address.isEmpty()) {
            keep.push_back(row);
            continue;
        }
        const QString key = address.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keep.push_back(row);
    }
    // Example: addresses a, A, empty, b in rows 0 to 3 give keep = 0, 2, 3 and removed = 1; order
    // becomes 0, 2, 3, 1, and removing from the last index down to 3 takes away what was row 1.
    const qsizetype removed = list.rowCount() - qsizetype(keep.size());
    if (removed > 0) {
        // The kept rows first, in their order; the rest go from the end.
        std::vector<qsizetype> order = keep;
        std::vector<bool> kept(size_t(list.rowCount()), false);
        for (const qsizetype row : keep)
            kept[size_t(row)] = true;
        for (qsizetype row = 0; row < list.rowCount(); ++row) {
            if (!kept[size_t(row)])
                order.push_back(row);
        }
        list.reorder(order);
        for (qsizetype row = list.rowCount() - 1; row >= qsizetype(keep.size()); --row)
            list.removeRow(row);
    }
    return removed;
}

qsizetype SearchForAddress(const ValidatorList &list, const QString &word)
{
    QStringList header{QStringLiteral("#")};
    header += list.headers();
    header.append(QStringLiteral("Status Note"));
    // The header is searched as one comma-joined text, so a word holding a comma can match across
    // two neighbouring cells.
    if (header.join(u',').contains(word, Qt::CaseInsensitive))
        return kHeaderRow;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        // The '#' cell is the row number counted from 1, so searching '3' also matches row 2
        // through its number.
        QStringList cells{QString::number(row + 1)};
        for (qsizetype column = 1; column <= list.FieldCount(); ++column)
            cells.append(list.cell(row, column));
        cells.append(list.note(row));
        if (cells.join(u',').contains(word, Qt::CaseInsensitive))
            return row;
    }
    return kNotFound;
}

void SetUnConfirmAddress(ValidatorList &list, int index)
{
    // Any index other than 1 gives Invalid.
    const RowStatus to = index == 1 ? RowStatus::Valid : RowStatus::Invalid;
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        if (list.status(row) == RowStatus::UnConfirm
            || list.note(row).contains(QLatin1String("Unconfirm:"), Qt::CaseInsensitive))
            list.setStatus(row, to);
    }
}

int ThreadCount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Text that is no number, an infinity or NaN, or a value beyond a million gives 0; the bound
    // keeps the rounded value within int.
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return 0;
    // Rounded to nearest with halves away from zero: '2.5' gives 3, ' 4 ' gives 4.
    return int(std::lround(value));
}

} // namespace ValidatorRules
