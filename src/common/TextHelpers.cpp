/*
 * Small text helpers; trimSpaces, shared by the id reader and the keyword search, strips spaces
 * alone.
 */
#include "TextHelpers.h"

#include <QStringList>

namespace modUtility {
namespace {

// Only spaces: tabs and other white space belong to the value.
QStringView trimSpaces(QStringView text)
{
    while (text.startsWith(u' '))
        text = text.mid(1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace

QString QuoteSQLText(const QString &value)
{
    QString quoted = value;
    // For example, O'Neil becomes 'O''Neil'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString RemoveLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString TrimComma(const QString &text)
{
    QStringView rest(text);
    // At most one comma goes from each end: ",,a," gives ",a", and a lone "," gives an empty text.
    if (rest.startsWith(u','))
        rest = rest.mid(1);
    if (rest.endsWith(u','))
        rest.chop(1);
    return rest.toString();
}

std::optional<qint32> GetIDFromKey(const QString &key, const QString &prefix)
{
    // The first prefix.size() characters are skipped without comparing them to the prefix; a key
    // shorter than the prefix leaves an empty rest, which fails to parse. "Rule_ID= 42 " gives 42.
    const QStringView rest = trimSpaces(QStringView(key).mid(qMin(prefix.size(), key.size())));
    bool ok = false;
    const qint32 id = rest.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

bool ContainsKeyword(const QString &text, const QString &valueList)
{
    if (text.isEmpty() || valueList.isEmpty())
        return false;
    const QStringList entries = valueList.split(u',');
    for (const QString &entry : entries) {
        const QStringView value = trimSpaces(entry);
        // An empty entry would match every text, so a stray "," would make
        // a send condition let every row through.
        if (value.isEmpty() || value == u"\"")
            continue;
        if (text.contains(value, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString GetNthField(const QString &text, const QString &delimiter, qint16 n)
{
    QStringView rest(text);
    // Skips n-1 delimiters: for "a;b;c" with ";" and n 2, rest becomes "b;c" and the field ends at
    // the next ";", giving "b"; n 4 runs out of delimiters and gives empty.
    for (qint16 i = 1; i < n; ++i) {
        const qsizetype found = rest.indexOf(delimiter, 0, Qt::CaseInsensitive);
        if (found < 0)
            return QString();
        rest = rest.mid(found + delimiter.size());
    }
    const qsizetype found = rest.indexOf(delimiter, 0, Qt::CaseInsensitive);
    return (found < 0 ? rest : rest.left(found)).toString();
}

} // namespace modUtility
