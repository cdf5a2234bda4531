#pragma once

#include "ExcelError.h"
#include "ExcelSheet.h"

#include <QString>
#include <QStringList>

#include <memory>

// A workbook file opened for reading. The file stays open until the object
// ends; nothing is ever written to it. What a spreadsheet program cannot
// have written counts as damage: a cell beyond the format's grid (1,048,576
// rows by 16,384 columns in a .xlsx, 65,536 by 256 in a .xls), or a part of
// a .xlsx that unpacks to far more than its packed size.
class ExcelWorkbook
{
public:
    virtual ~ExcelWorkbook() = default;

    // Opens the file as a .xlsx (a zip archive) or a .xls (a compound
    // document) by its first bytes, whatever its name ends with. Throws
    // ExcelError: FileNotFound, FileAccess, or InvalidFormat for any other
    // kind of file and for a damaged or password-protected workbook.
    static std::unique_ptr<ExcelWorkbook> open(const QString &path);

    // The worksheets' names in workbook order.
    virtual QStringList sheetNames() const = 0;
    // Reads the worksheet at that place of sheetNames(). Throws ExcelError
    // (InvalidFormat) when its data are damaged.
    virtual ExcelSheet readSheet(qsizetype index) const = 0;

protected:
    ExcelWorkbook() = default;
};

std::unique_ptr<ExcelWorkbook> openXlsxWorkbook(const QString &path);
std::unique_ptr<ExcelWorkbook> openXlsWorkbook(const QString &path);
