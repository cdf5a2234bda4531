/*
 * Keeps the condition and program dialogs' value formats: condition words packed into one string
 * with "|#|" separators, weekdays packed as digit-and-dash strings, and a check that a path can be
 * run as a program.
 */
#include "RuleValues.h"

#include <QFileInfo>

namespace RuleValues {

QStringList WordsOf(const QString &value)
{
    if (value.isEmpty())
        return {};
    return value.split(QStringLiteral("|#|"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
}

QString ValueOf(const QStringList &words)
{
    return words.join(QStringLiteral("|#|"));
}

bool HasDay(const QString &checkDate, int day)
{
    // Adds day to the digit '0', so day 3 looks for '3': in "1-3-" it is found, in "2-4-" it is
    // not.
    return checkDate.contains(QChar(u'0' + day));
}

QString CheckDateOf(const std::array<bool, 7> &days)
{
    QString checkDate;
    // Box day-1 stands for weekday day; ticking boxes 0 and 2 gives "1-3-", which HasDay reads
    // back.
    for (int day = 1; day <= 7; ++day) {
        if (days[day - 1])
            checkDate += QString::number(day) + QLatin1Char('-');
    }
    return checkDate;
}

bool IsProgramFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    // A folder, a hidden file or a file without execute permission fails, even when it exists.
    return file.exists() && file.isFile() && !file.isHidden() && file.isExecutable();
}

QString ProgramFilter()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Executable File (*.exe)|*.exe|All File (*.*)|*.*");
#else
    return QStringLiteral("All File (*.*)|*.*");
#endif
}

} // namespace RuleValues
