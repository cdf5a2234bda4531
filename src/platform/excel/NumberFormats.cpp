/*
 * Decides from a format code or a built-in format number whether a number shown under it is a date
 * or time.
 */
#include "NumberFormats.h"

#include <QRegularExpression>

namespace NumberFormats {

bool isDateFormat(const QString &code)
{
    static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            i = code.indexOf(QLatin1Char('"'), i + 1);
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // "[h]:mm" matches here and counts as a date; "[Red]0.00" does not match and is
            // skipped whole.
            if (elapsed.match(code.mid(i + 1, end - i - 1)).hasMatch())
                return true;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown, or pads, as it is
        } else if (c == QLatin1Char(';')) {
            // Only the first section counts: "0;d" is not a date.
            return false;
        } else if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            return true;
        }
        // A quote without a partner leaves i at -1.
        if (i < 0)
            return false;
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
           || (id >= 50 && id <= 58);
}

} // namespace NumberFormats
