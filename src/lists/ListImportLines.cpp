/*
 * Builds the lines that list importers write: each line puts a "," before every value and then
 * passes through modUtility::TrimComma.
 */
#include "ListImportLines.h"

#include "TextHelpers.h"

namespace ListImportLines {

QString CleanValue(QString value)
{
    for (QChar &c : value) {
        // For example "Smith, John\r\n" becomes "Smith; John  ", one field on one line.
        if (c == u',')
            c = u';';
        else if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return value;
}

QString HeaderLine(const QStringList &names)
{
    QString line;
    for (const QString &name : names)
        line += QStringLiteral(",[") + name + QLatin1Char(']');
    return modUtility::TrimComma(line);
}

QString RecordLine(const QStringList &values)
{
    QString line;
    for (const QString &value : values)
        line += QLatin1Char(',') + value;
    return modUtility::TrimComma(line);
}

} // namespace ListImportLines
