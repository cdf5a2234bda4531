#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class ExcelSheet;
class ExcelWorkbook;
class QWidget;

// One workbook, read from its .xls or .xlsx file (never through a spreadsheet
// program, so nothing is ever written back). The mailing-list wizard owns one
// for its whole life: ConnectExcel opens the file, GetWorkSheets lists the
// worksheets, SetActiveSheet chooses one, getMailingListColumns offers the
// names in its header row and CreateMailingList turns the chosen columns of
// every data row into list lines.
//
// Reading works inside the active sheet's used range, the smallest rectangle
// holding every cell with a value (neither empty nor the empty text). Rows
// and columns count from 1 at its top-left cell.
// - Header row h: the first of rows 1 to 10 whose cell in column 1 holds a
//   value; 11 when none does.
// - Data start d: h + 1; but h itself when a cell of row h contains "@" (a
//   sheet that starts with addresses loses no row).
// - Cell text: texts as they are; numbers, dates and truth values in the
//   user's regional forms (ExcelCell::toText).
class clsZevizidExcel
{
public:
    // Message boxes are shown over dialogParent.
    explicit clsZevizidExcel(QWidget *dialogParent = nullptr);
    ~clsZevizidExcel();
    clsZevizidExcel(const clsZevizidExcel &) = delete;
    clsZevizidExcel &operator=(const clsZevizidExcel &) = delete;

    // Opens the workbook file, told .xls from .xlsx by its first bytes, and
    // holds it in place of the one held before (the active sheet is dropped).
    // False after one message box: "The MS Excel template - <path> could not
    // be found !" when there is no such file, otherwise the failure's text,
    // its number and the request to install the spreadsheet program (title
    // "Connect Excel"). bVisible has no effect: there is no window to show.
    bool ConnectExcel(const QString &xlfilename, bool bVisible);

    // The worksheets' names in workbook order (chart sheets are not
    // worksheets). Throws ExcelError when no workbook is held.
    QStringList GetWorkSheets() const;
    // Reads the worksheet of that name and makes it the active sheet. Throws
    // ExcelError when no workbook is held, no worksheet has the name (exact,
    // then case-free, as a script host finds it) or the sheet cannot be read;
    // the active sheet is then unchanged.
    void SetActiveSheet(const QString &name);
    // The active worksheet's name; empty when none is active.
    QString ActiveSheet() const;

    // The values of row h's cells that hold a value, in column order: texts
    // as QString, numbers as double, dates as QDateTime, truth values as
    // bool (CellText gives what to show). Empty when no sheet is active; on
    // an error value the line "getMailingListColumns error: " and the
    // description goes to the error log and the result is empty.
    QVariantList getMailingListColumns() const;

    // The list lines of rows d to the last used row, each ended by CR LF: the
    // cell texts of the named columns, in the names' order, joined by ",".
    // A name takes the first column of row h whose header is that text
    // (exact case; a header that is a number, date or truth value never
    // matches); a name found nowhere adds no column. A leading "," and then
    // one trailing "," are removed from each line. Inside a value "," is
    // written as ";" and each line break as a blank, so a value never moves
    // the later columns or splits its record.
    // Empty when no sheet is active; on a cell holding an error value the
    // line "clsZevizidExcel_CreateMailingList: " and the description goes to
    // the error log and the result is empty.
    QString CreateMailingList(const QStringList &colColumnName) const;

    // The column letters of column mycol: 1 to 26 "A" to "Z", 27 to 52 "AA" to
    // "AZ", 53 to 78 "BA" to "BZ". Above 78 the message box "Unable to Return
    // Column Letter" (title "clsZevizidExcel.getcolumn") and the empty text.
    QString getColumn(qint32 mycol) const;

    // A header value of getMailingListColumns as the user reads it.
    static QString CellText(const QVariant &value);

private:
    QWidget *m_dialogParent;
    std::unique_ptr<ExcelWorkbook> m_oWorkbook;
    std::unique_ptr<ExcelSheet> m_activeSheet;
};
