/*
 * Stores a worksheet's cells under packed positions. finish() sorts them, keeps the last value of
 * each position and computes the used range. cell() needs that range for its range test and binary
 * search, so cell() answers only after finish().
 */
#include "ExcelSheet.h"

#include <algorithm>

namespace {

quint64 positionOf(quint32 row, quint32 column)
{
    // The row sits in the high half, so ordering positions orders by row, then column: row 2,
    // column 3 is 0x0000000200000003.
    return (quint64(row) << 32) | column;
}

} // namespace

ExcelSheet::ExcelSheet(QString name)
    : m_name(std::move(name))
{}

void ExcelSheet::add(quint32 row, quint32 column, ExcelCell cell)
{
    if (cell.holdsValue())
        m_cells.push_back({positionOf(row, column), std::move(cell)});
}

void ExcelSheet::finish()
{
    // A stable sort keeps a cell added twice in the order added; the last wins.
    std::stable_sort(m_cells.begin(), m_cells.end(),
                     [](const Entry &a, const Entry &b) { return a.position < b.position; });
    // Run backwards, unique keeps the last-added entry of each position and gathers the kept ones
    // at the vector's end, from last.base() on; the front is then dropped.
    auto last = std::unique(m_cells.rbegin(), m_cells.rend(), [](const Entry &a, const Entry &b) {
        return a.position == b.position;
    });
    m_cells.erase(m_cells.begin(), last.base());
    m_cells.shrink_to_fit();

    m_firstRow = m_firstColumn = m_rowCount = m_columnCount = 0;
    if (m_cells.empty())
        return;
    quint32 lastColumn = 0;
    m_firstColumn = UINT32_MAX;
    // Rows come from the sorted ends, but columns are not sorted across rows and need a scan.
    for (const Entry &entry : m_cells) {
        const auto column = quint32(entry.position);
        m_firstColumn = std::min(m_firstColumn, column);
        lastColumn = std::max(lastColumn, column);
    }
    m_firstRow = quint32(m_cells.front().position >> 32);
    m_rowCount = quint32(m_cells.back().position >> 32) - m_firstRow + 1;
    m_columnCount = lastColumn - m_firstColumn + 1;
}

const ExcelCell &ExcelSheet::cell(quint32 r, quint32 c) const
{
    static const ExcelCell empty;
    if (r < 1 || c < 1 || r > m_rowCount || c > m_columnCount)
        return empty;
    const quint64 position = positionOf(m_firstRow + r - 1, m_firstColumn + c - 1);
    const auto found = std::lower_bound(
        m_cells.begin(), m_cells.end(), position,
        [](const Entry &entry, quint64 wanted) { return entry.position < wanted; });
    return found != m_cells.end() && found->position == position ? found->cell : empty;
}
