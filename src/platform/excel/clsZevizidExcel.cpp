/*
 * Implements the mailing-list reader on top of ExcelWorkbook and ExcelSheet. ConnectExcel turns
 * any failure to open into one message box and false. SetActiveSheet reads the whole chosen
 * worksheet into memory, and the two readers then work only on that held sheet. The
 * anonymous-namespace helpers find the header row, the data start and each cell's text; cellText
 * turns an error value into an ExcelError that CreateMailingList logs.
 */
#include "clsZevizidExcel.h"

#include "ExcelWorkbook.h"
#include "LogFiles.h"
#include "ProgramTitle.h"
#include "UserDialogs.h"

#include <QRegularExpression>

#include <new>

namespace {

constexpr quint32 LastHeaderCandidate = 10;

// The header row h of the Data model: the first of rows 1 to 10 with a value
// in column 1, else 11.
quint32 headerRow(const ExcelSheet &sheet)
{
    // Worked example: column 1 empty in rows 1 and 2 and holding "Name" in row 3 gives h = 3.
    for (quint32 r = 1; r <= LastHeaderCandidate; ++r)
        if (sheet.cell(r, 1).holdsValue())
            return r;
    return LastHeaderCandidate + 1;
}

// The text of a cell, or the failure that it holds an error value.
QString cellText(const ExcelCell &cell)
{
    // An empty optional from toText is taken as an error value and reported with the cell's text.
    if (auto text = cell.toText())
        return *text;
    throw ExcelError(ExcelError::InvalidFormat,
                     QStringLiteral("The cell holds the error value %1").arg(cell.text));
}

// The data start d: row h itself when one of its cells holds an address.
quint32 dataStart(const ExcelSheet &sheet, quint32 h)
{
    // Only row h is searched; an error cell there throws, which ends CreateMailingList.
    for (quint32 c = 1; c <= sheet.columnCount(); ++c)
        if (cellText(sheet.cell(h, c)).contains(QLatin1Char('@')))
            return h;
    return h + 1;
}

// A value inside a list line: a "," would start a new field and a line break
// a new record.
QString listValue(QString text)
{
    // Worked example: "Smith, Jr\r\nLondon" becomes "Smith; Jr London". CR LF is replaced before
    // the lone characters so it gives one blank, not two.
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

clsZevizidExcel::clsZevizidExcel(QWidget *dialogParent)
    : m_dialogParent(dialogParent)
{}

// Nothing is ever written to the file, so ending closes it without saving.
clsZevizidExcel::~clsZevizidExcel() = default;

bool clsZevizidExcel::ConnectExcel(const QString &xlfilename, bool bVisible)
{
    Q_UNUSED(bVisible)
    try {
        try {
            // The workbook is replaced only when open succeeds, so on failure the previous
            // workbook and active sheet stay held.
            m_oWorkbook = ExcelWorkbook::open(xlfilename);
        } catch (const std::bad_alloc &) {
            // Running out of memory becomes an ExcelError and takes the same message-box path as
            // other failures.
            throw ExcelError::outOfMemory(xlfilename);
        }
        // A newly opened workbook has no active sheet until SetActiveSheet.
        m_activeSheet.reset();
        return true;
    } catch (const ExcelError &failure) {
        if (failure.number() == ExcelError::FileNotFound) {
            UserDialogs::message(m_dialogParent, QMessageBox::NoIcon, ProgramInfo::Title,
                                 QStringLiteral("The MS Excel template - ") + xlfilename
                                     + QStringLiteral(" could not be found !"));
        } else {
            UserDialogs::message(
                m_dialogParent, QMessageBox::Warning, QStringLiteral("Connect Excel"),
                failure.description() + QStringLiteral(" ( ") + QString::number(failure.number())
                    + QStringLiteral(" ) ") + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("You are requested to install Microsoft Excel on this PC "
                                     "before using this feature."));
        }
        return false;
    }
}

QStringList clsZevizidExcel::GetWorkSheets() const
{
    if (!m_oWorkbook)
        throw ExcelError(ExcelError::NoObject, QStringLiteral("No workbook is open"));
    return m_oWorkbook->sheetNames();
}

void clsZevizidExcel::SetActiveSheet(const QString &name)
{
    const QStringList names = GetWorkSheets();
    qsizetype index = names.indexOf(name);
    if (index < 0)
        index = names.indexOf(QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(name)),
            QRegularExpression::CaseInsensitiveOption));
    if (index < 0)
        throw ExcelError(ExcelError::NoSuchSheet,
                         QStringLiteral("The workbook has no worksheet named %1").arg(name));
    try {
        // The sheet is read in full before the assignment, so a throw leaves m_activeSheet
        // unchanged.
        m_activeSheet = std::make_unique<ExcelSheet>(m_oWorkbook->readSheet(index));
    } catch (const std::bad_alloc &) {
        throw ExcelError::outOfMemory(QStringLiteral("worksheet ") + names.at(index));
    }
}

QString clsZevizidExcel::ActiveSheet() const
{
    return m_activeSheet ? m_activeSheet->name() : QString();
}

QVariantList clsZevizidExcel::getMailingListColumns() const
{
    if (!m_activeSheet)
        return {};
    const ExcelSheet &sheet = *m_activeSheet;
    const quint32 h = headerRow(sheet);
    QVariantList columns;
    // One error cell anywhere in row h empties the whole result, not only its column.
    for (quint32 c = 1; c <= sheet.columnCount(); ++c) {
        const ExcelCell &cell = sheet.cell(h, c);
        if (cell.kind == ExcelCell::Kind::Error) {
            modUtility::WriteErrorLog(
                QStringLiteral("getMailingListColumns error: ")
                + QStringLiteral("The header cell holds the error value %1").arg(cell.text));
            return {};
        }
        if (cell.holdsValue())
            columns << cell.value();
    }
    return columns;
}

QString clsZevizidExcel::CreateMailingList(const QStringList &colColumnName) const
{
    if (!m_activeSheet)
        return {};
    const ExcelSheet &sheet = *m_activeSheet;
    try {
        const quint32 h = headerRow(sheet);
        const quint32 d = dataStart(sheet, h);
        const quint32 rowCount = sheet.rowCount();

        QList<quint32> columns;
        // Names are matched in the given order; a name given twice adds its column twice.
        for (const QString &name : colColumnName) {
            for (quint32 c = 1; c <= sheet.columnCount(); ++c) {
                const ExcelCell &header = sheet.cell(h, c);
                if (header.kind == ExcelCell::Kind::Text && header.text == name) {
                    columns << c;
                    break;
                }
            }
        }

        QString result;
        // quint64 keeps the loop finite whatever rowCount is. When d exceeds rowCount, as in a
        // sheet with only a header, the result is empty.
        for (quint64 r = d; r <= rowCount; ++r) {
            QString line;
            for (quint32 c : columns)
                line += QLatin1Char(',') + listValue(cellText(sheet.cell(quint32(r), c)));
            // A line with at least one column always begins with ",", and ends with one when its
            // last value is empty: "Ann" and "" give ",Ann," and then "Ann". With no matched
            // column each row still adds an empty line.
            if (line.startsWith(QLatin1Char(',')))
                line.remove(0, 1);
            if (line.endsWith(QLatin1Char(',')))
                line.chop(1);
            result += line + QLatin1String("\r\n");
        }
        return result;
    } catch (const ExcelError &failure) {
        modUtility::WriteErrorLog(QStringLiteral("clsZevizidExcel_CreateMailingList: ")
                                  + failure.description());
        return {};
    } catch (const std::bad_alloc &) {
        modUtility::WriteErrorLog(QStringLiteral("clsZevizidExcel_CreateMailingList: ")
                                  + ExcelError::outOfMemory(sheet.name()).description());
        return {};
    }
}

QString clsZevizidExcel::getColumn(qint32 mycol) const
{
    if (mycol > 78) {
        UserDialogs::message(m_dialogParent, QMessageBox::NoIcon,
                             QStringLiteral("clsZevizidExcel.getcolumn"),
                             QStringLiteral("Unable to Return Column Letter"));
        return {};
    }
    // letter(1) is "A" and letter(26) is "Z". Worked numbers: 27 gives 26 / 26 = 1 and 26 % 26 + 1
    // = 1, so "AA"; 78 gives 77 / 26 = 2 and 77 % 26 + 1 = 26, so "BZ".
    const auto letter = [](qint32 n) {
        return QChar(char16_t(u'A' + n - 1));
    };
    if (mycol <= 26)
        return letter(mycol);
    return QString(letter((mycol - 1) / 26)) + letter((mycol - 1) % 26 + 1);
}

QString clsZevizidExcel::CellText(const QVariant &value)
{
    // Numbers, truth values and dates go through ExcelCell, so a header shows in the same regional
    // form as list texts; any other type, text included, uses QVariant's own conversion.
    switch (value.typeId()) {
    case QMetaType::Double:
        return ExcelCell::fromNumber(value.toDouble()).toText().value_or(QString());
    case QMetaType::Bool:
        return ExcelCell::fromBoolean(value.toBool()).toText().value_or(QString());
    case QMetaType::QDateTime:
        return ExcelCell::fromDate(value.toDateTime()).toText().value_or(QString());
    default:
        return value.toString();
    }
}
