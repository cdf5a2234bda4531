/*
 * Applies a campaign's send rule to recipient records. setRule turns the rule's action script into
 * three flags and a move target. The two Apply methods compare the days since a record's date with
 * the rule's Condition. List-file records take their date from a column read by ReadListDate,
 * which tries ISO, the system locale, bare numbers and month names in turn; database rows arrive
 * with a date already read. Matched list records are appended to the move target through MoveAddr,
 * and script or move failures go to the error log with database passwords masked.
 */
#include "SendRuleActions.h"

#include "Clock.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "RecipientFilters.h"
#include "clsScript.h"
#include "modStringParse.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The number of days in a rule's Condition, as typed.
std::optional<double> conditionDays(const QString &condition)
{
    // Blanks are trimmed first, then the C locale is tried before the system's. So "7" or "1.5"
    // read everywhere, and "1,5" still reads as 1.5 where the system uses a decimal comma. Text
    // neither reads, an empty Condition included, gives no number, and the rule then never
    // matches.
    const QString text = modStringParse::TrimBlanks(condition);
    bool ok = false;
    double days = QLocale::c().toDouble(text, &ok);
    if (!ok)
        days = QLocale::system().toDouble(text, &ok);
    return ok ? std::optional<double>(days) : std::nullopt;
}

// Two-digit years as the system reads them: 30 to 99 are 1930 to 1999, 0 to
// 29 are 2000 to 2029.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    // Years of three or more digits are taken as written, so "24" gives 2024 and "1999" stays
    // 1999.
    if (digits.size() > 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

bool systemPutsDayFirst()
{
    // The order comes from where the first "d" and "M" sit in the short date format: "dd/MM/yyyy"
    // is day first, "M/d/yy" month first, and a format lacking either letter counts as month
    // first.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    return day >= 0 && month >= 0 && day < month;
}

// "31/1/2024", "1-31-24", "2024.01.31".
std::optional<QDate> readNumericDate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,4})[/.-](\\d{1,2})[/.-](\\d{1,4})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString first = match.captured(1);
    const QString last = match.captured(3);
    QDate date;
    if (first.size() == 4) {
        date = QDate(first.toInt(), match.captured(2).toInt(), last.toInt());
    } else if (first.size() <= 2 && (last.size() == 2 || last.size() == 4)) {
        const int a = first.toInt();
        const int b = match.captured(2).toInt();
        const int year = fullYear(last);
        const bool dayFirst = systemPutsDayFirst();
        date = dayFirst ? QDate(year, b, a) : QDate(year, a, b);
        // Swapping lets dates that fit only one order still read: "1/31/2024" on a day-first
        // system first gives month 31, which is invalid, and the swap then gives 31 January 2024.
        if (!date.isValid())
            date = dayFirst ? QDate(year, a, b) : QDate(year, b, a);
    }
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QDate> readWithLocale(const QLocale &locale, const QString &text,
                                    const QStringList &formats)
{
    for (const QString &format : formats) {
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<QDate> readDatePart(const QString &text)
{
    if (const QDate iso = QDate::fromString(text, Qt::ISODate); iso.isValid())
        return iso;
    if (const QDateTime iso = QDateTime::fromString(text, Qt::ISODate); iso.isValid())
        return iso.date();
    // Numbers first: the locale's own formats read a two-digit year as 19xx.
    if (const auto date = readNumericDate(text))
        return date;
    const QLocale system = QLocale::system();
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (const QDate date = system.toDate(text, type); date.isValid())
            return date;
        if (const QDateTime when = system.toDateTime(text, type); when.isValid())
            return when.date();
    }
    // "31 Jan 2024", "January 31, 2024", "31-Jan-2024".
    QString words = text;
    // Commas become blanks and runs of blanks collapse, so "January 31, 2024" reads with the
    // pattern "MMMM d yyyy".
    words.replace(u',', u' ');
    words = words.simplified();
    static const QStringList monthNameFormats{
        QStringLiteral("d MMM yyyy"), QStringLiteral("d MMMM yyyy"),
        QStringLiteral("MMM d yyyy"), QStringLiteral("MMMM d yyyy"),
        QStringLiteral("d-MMM-yyyy"), QStringLiteral("d-MMMM-yyyy")};
    if (const auto date = readWithLocale(system, words, monthNameFormats))
        return date;
    return readWithLocale(QLocale(QLocale::English, QLocale::UnitedStates), words,
                          monthNameFormats);
}

// A database location with its password, the text between "PW:" and the
// next ";", as "***", so the log never holds it.
QString withoutPassword(const QString &location)
{
    // The match ignores case and the captured label is kept, so "pw:secret;" becomes "pw:***;".
    static const QRegularExpression password(QStringLiteral("(PW:)[^;)]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString shown = location;
    return shown.replace(password, QStringLiteral("\\1***"));
}

} // namespace

void SendRuleActions::setRule(const clsRulePtr &rule)
{
    m_oRule = rule;
    if (rule.isNull() || rule->Action.isEmpty())
        return;
    const std::optional<ActionCollection> actions = clsScript::ConvertScriptToAction(rule->Action);
    if (!actions) {
        modUtility::WriteErrorLog(QStringLiteral("clsSendMail_Rule error: ")
                                  + QStringLiteral("the rule's actions cannot be read: ")
                                  + rule->Action);
        return;
    }
    for (const clsActionPtr &action : *actions) {
        switch (action->Action) {
        case SendOnDay:
            m_bRuleSend = true;
            break;
        case RemoveFromList:
            m_bRuleRemove = true;
            break;
        case MoveToList:
            m_bRuleMove = true;
            m_sMoveFile = action->File1;
            break;
        default:
            break;
        }
    }
}

SendRuleActions::Outcome SendRuleActions::ApplySendRuleFile(const QString &line,
                                                            const QStringList &fields,
                                                            qsizetype dateColumn) const
{
    Outcome outcome;
    // A column outside the fields, such as a negative position when the list has no date column,
    // sends the record straight to the skip log.
    if (dateColumn >= 0 && dateColumn < fields.size()) {
        const std::optional<QDate> date =
            ReadListDate(modStringParse::TrimBlanks(fields.at(dateColumn)));
        const std::optional<double> condition = conditionDays(m_oRule->Condition);
        if (date && condition) {
            // daysTo counts from the record's date to today, so past dates are positive: with
            // Condition 30, a record dated 30 days ago is sent (if the rule sends) and matched, 45
            // days ago only matched, 10 days ago neither.
            const qint64 days = date->daysTo(Clock::currentDateTime().date());
            outcome.send = ruleSend() && days == *condition;
            if (days >= *condition) {
                outcome.matched = true;
                // Only a matched record is moved; a failed append is reported through moveFailed
                // so the caller keeps the record in its own list.
                if (ruleMove())
                    outcome.moveFailed = !MoveAddr(m_sMoveFile, line);
            }
            if (outcome.matched || outcome.send)
                return outcome;
        }
    }
    SkipLog::Write(line, SkipLog::kNoSendRuleMatch);
    return outcome;
}

SendRuleActions::Outcome SendRuleActions::ApplySendRuleDB(const std::optional<QDate> &date) const
{
    Outcome outcome;
    const std::optional<double> condition = conditionDays(m_oRule->Condition);
    if (date && condition) {
        // Rows match on the exact day only: a row 45 days old with Condition 30 is neither matched
        // nor sent.
        outcome.matched = date->daysTo(Clock::currentDateTime().date()) == *condition;
        outcome.send = outcome.matched && ruleSend();
    }
    return outcome;
}

std::optional<QDate> SendRuleActions::ReadListDate(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (const auto date = readDatePart(value))
        return date;
    // A time written after the date: "31/01/2024 10:15 AM".
    const QStringList words = value.split(u' ', Qt::SkipEmptyParts);
    // The search starts at the second word because the date comes first; the first word holding a
    // colon ends the date, so "31/01/2024 10:15 AM" is read as "31/01/2024".
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words.at(i).contains(u':'))
            return readDatePart(words.mid(0, i).join(u' '));
    }
    return std::nullopt;
}

bool SendRuleActions::MoveAddr(const QString &path, const QString &text)
{
    QString error;
    QString shownPath = path;
    // Database locations are refused before any write and logged with their password masked; a
    // failed file write is logged with its path as given.
    if (MailingListFile::IsDatabaseLocation(path)) {
        error = QStringLiteral("a database table is no list file");
        shownPath = withoutPassword(path);
    } else if (MailingListFile::AppendLine(path, text, &error)) {
        return true;
    }
    modUtility::WriteErrorLog(QStringLiteral("clsSendMail_MoveAddr error: ") + error
                              + QStringLiteral("\r\nFilePath=") + shownPath);
    return false;
}
