#include "BiffCells.h"
#include "CompoundFile.h"
#include "ExcelWorkbook.h"

#include <QFile>

#include <freexl.h>

// The binary workbook format (BIFF5 and BIFF8 in a compound document), read
// with FreeXL, which turns date-formatted numbers into date texts itself. It
// reads no formula results and takes truth values and errors for numbers, so
// those cells are read from the workbook stream by BiffCells, which also
// checks the stream before FreeXL sees it: FreeXL trusts the text lengths
// it reads, and a damaged or crafted file overruns its buffers.

namespace {

[[noreturn]] void throwDamaged(const QString &path, const QString &detail)
{
    throw ExcelError(ExcelError::InvalidFormat,
                     QStringLiteral("The Excel workbook is damaged: %1 (%2)").arg(path, detail));
}

// Groups FreeXL's result codes into short detail texts for throwDamaged; a code not listed keeps
// its number.
QString describe(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("broken compound document");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("the file ends early");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("no workbook stream");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("broken workbook records");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("text in an unknown character set");
    default:
        return QStringLiteral("FreeXL error %1").arg(code);
    }
}

// FreeXL hands dates over as texts; they go back to day numbers through fromDate(QDateTime). Any
// other type gives an Empty cell, which ExcelSheet::add drops.
ExcelCell toCell(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return ExcelCell::fromNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return ExcelCell::fromNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return ExcelCell::fromText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_DATE:
        // A date alone stands at midnight, so its day number has no fraction.
        return ExcelCell::fromDate(
            QDateTime(QDate::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate),
                      QTime(0, 0)));
    case FREEXL_CELL_DATETIME:
        return ExcelCell::fromDate(QDateTime::fromString(
            QString::fromLatin1(value.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case FREEXL_CELL_TIME:
        // A time alone is put on day 0, so its day number is the fraction only: 12:00 gives 0.5.
        return ExcelCell::fromDate(
            QDateTime(QDate(1899, 12, 30),
                      QTime::fromString(QString::fromLatin1(value.value.text_value), Qt::ISODate)));
    default:
        return {};
    }
}

class XlsWorkbook final : public ExcelWorkbook
{
public:
    explicit XlsWorkbook(const QString &path)
        : m_path(path)
    {
        // The stream check must come first, so damage throws before FreeXL reads the file.
        readOtherCells();
        // FreeXL gives a handle to close even when the opening fails.
        const void *handle = nullptr;
        const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
        // The handle is taken over before the result is checked, so Closer closes it on each throw
        // below.
        m_handle.reset(handle);
        if (opened != FREEXL_OK) {
            if (opened == FREEXL_FILE_NOT_FOUND)
                throw ExcelError(ExcelError::FileAccess,
                                 QStringLiteral("Can not open the file %1").arg(path));
            throwDamaged(path, describe(opened));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
            && info == FREEXL_BIFF_OBFUSCATED)
            throw ExcelError(
                ExcelError::InvalidFormat,
                QStringLiteral("The Excel workbook is protected by a password: %1").arg(path));
        unsigned int count = 0;
        check(freexl_get_info(m_handle.get(), FREEXL_BIFF_SHEET_COUNT, &count));
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            check(freexl_get_worksheet_name(m_handle.get(), static_cast<unsigned short>(i), &name));
            m_names << QString::fromUtf8(name);
        }
        // Sheets that cannot be matched one to one are left as FreeXL gives them.
        if (m_otherCells.size() != std::size_t(m_names.size()))
            m_otherCells.clear();
    }

    QStringList sheetNames() const override { return m_names; }

    ExcelSheet readSheet(qsizetype index) const override
    {
        ExcelSheet sheet(m_names.at(index));
        // Selecting sets which sheet the handle's dimension and cell calls read, so these calls
        // must come in this order.
        check(freexl_select_active_worksheet(m_handle.get(), static_cast<unsigned short>(index)));
        unsigned int rows = 0;
        unsigned short columns = 0;
        check(freexl_worksheet_dimensions(m_handle.get(), &rows, &columns));
        // FreeXL counts rows and columns from 0 and ExcelSheet from 1, so FreeXL's 0, 0 is added
        // as 1, 1. Every position inside the dimensions is asked for, and add drops the empty
        // ones.
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value;
                check(freexl_get_cell_value(m_handle.get(), row, column, &value));
                sheet.add(row + 1, column + 1u, toCell(value));
            }
        }
        // Empty when the sheet counts did not match, so then only FreeXL's cells are kept.
        if (std::size_t(index) < m_otherCells.size())
            for (const BiffCell &other : m_otherCells[std::size_t(index)])
                sheet.add(other.row, other.column, other.cell);
        sheet.finish();
        return sheet;
    }

private:
    void readOtherCells()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            throw ExcelError(
                ExcelError::FileAccess,
                QStringLiteral("Can not open the file %1: %2").arg(m_path, file.errorString()));
        // The file is read whole into memory; the stream is looked up as "Workbook", then as
        // "Book".
        const QByteArray bytes = file.readAll();
        auto stream = readCompoundStream(bytes, QStringLiteral("Workbook"), m_path);
        if (!stream)
            stream = readCompoundStream(bytes, QStringLiteral("Book"), m_path);
        if (!stream)
            throwDamaged(m_path, QStringLiteral("no workbook stream"));
        BiffContents contents = readBiff(*stream);
        if (!contents.damage.isEmpty())
            throwDamaged(m_path, contents.damage);
        m_otherCells = std::move(contents.sheets);
    }

    // Turns any FreeXL result other than FREEXL_OK into an InvalidFormat error for this workbook.
    void check(int result) const
    {
        if (result != FREEXL_OK)
            throwDamaged(m_path, describe(result));
    }

    struct Closer
    {
        // Lets m_handle close the FreeXL handle when the workbook ends or its constructor throws.
        void operator()(const void *handle) const { freexl_close(handle); }
    };

    QString m_path;
    std::unique_ptr<const void, Closer> m_handle;
    QStringList m_names;
    std::vector<std::vector<BiffCell>> m_otherCells; // by sheet
};

} // namespace

std::unique_ptr<ExcelWorkbook> openXlsWorkbook(const QString &path)
{
    return std::make_unique<XlsWorkbook>(path);
}
