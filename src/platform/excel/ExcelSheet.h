#pragma once

#include "ExcelCell.h"

#include <QString>

#include <vector>

// The cells of one worksheet that hold a value, and its used range: the
// smallest rectangle holding them all. A reader adds the cells in any order,
// then calls finish(); a cell added twice keeps its last value.
class ExcelSheet
{
public:
    explicit ExcelSheet(QString name = QString());

    QString name() const { return m_name; }

    // row and column count from 1 at the sheet's cell A1. A cell without a
    // value is not kept.
    void add(quint32 row, quint32 column, ExcelCell cell);
    void finish();

    // The used range: its top-left cell in sheet coordinates and its size;
    // the counts are 0 for a sheet without a value.
    quint32 firstRow() const { return m_firstRow; }
    quint32 firstColumn() const { return m_firstColumn; }
    quint32 rowCount() const { return m_rowCount; }
    quint32 columnCount() const { return m_columnCount; }

    // The cell at row r and column c of the used range (from 1); an empty
    // cell anywhere outside it or where nothing was stored.
    const ExcelCell &cell(quint32 r, quint32 c) const;

private:
    struct Entry
    {
        quint64 position; // row << 32 | column, in sheet coordinates
        ExcelCell cell;
    };

    QString m_name;
    std::vector<Entry> m_cells; // by position once finished
    quint32 m_firstRow = 0;
    quint32 m_firstColumn = 0;
    quint32 m_rowCount = 0;
    quint32 m_columnCount = 0;
};
