/*
 * Chooses the .xlsx or .xls reader for a path by its first bytes, after checking that the path
 * names a regular file that opens for reading.
 */
#include "ExcelWorkbook.h"

#include <QFile>
#include <QFileInfo>

std::unique_ptr<ExcelWorkbook> ExcelWorkbook::open(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw ExcelError(ExcelError::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!info.isFile())
        throw ExcelError(ExcelError::FileAccess,
                         QStringLiteral("The path is not a file: %1").arg(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExcelError(
            ExcelError::FileAccess,
            QStringLiteral("Can not open the file %1: %2").arg(path, file.errorString()));
    // A file under 8 bytes matches neither signature and ends in InvalidFormat; the file is closed
    // here, as the chosen reader gets only the path.
    const QByteArray signature = file.read(8);
    file.close();

    // A .xlsx is a zip archive; a .xls a compound document.
    if (signature.startsWith("PK\x03\x04"))
        return openXlsxWorkbook(path);
    if (signature == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return openXlsWorkbook(path);
    throw ExcelError(
        ExcelError::InvalidFormat,
        QStringLiteral("The file is not an Excel workbook (.xls or .xlsx): %1").arg(path));
}
