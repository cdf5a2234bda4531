#pragma once

#include "ExcelCell.h"

#include <QByteArray>

#include <vector>

// What a binary workbook stream holds beyond FreeXL's reading, and whether
// FreeXL may read it. The cells of a binary workbook stream (BIFF5 or BIFF8) that FreeXL leaves
// out or misreads: formula results (numbers, dates by the cell's format,
// texts, truth values, errors) and constant truth values and errors.
struct BiffCell
{
    quint32 row = 0; // from 1
    quint32 column = 0;
    ExcelCell cell;
};

struct BiffContents
{
    std::vector<std::vector<BiffCell>> sheets; // in the order of the workbook's sheet list
    // Why the stream is unsafe to hand to FreeXL, which trusts the lengths it
    // reads: a record longer than the format allows, or a text whose length
    // runs past its record. Empty when the stream is sound.
    QString damage;
};

BiffContents readBiff(const QByteArray &workbookStream);
