/*
 * Builds the texts the rule editor shows for conditions and actions: fixed row texts and
 * description templates looked up by codes 1 to 9, and full lines with the values filled in.
 * Condition text starts with wordsText, while ConditionLine formats time ranges with two-digit
 * times and weekday names. ShownAction fills an action template's <FILE1> and <FILE2> with quoted,
 * password-masked values, and codes outside 1 to 9 give empty texts.
 */
#include "RuleDescription.h"

#include "LocationMasking.h"
#include "TextHelpers.h"

#include <algorithm>
#include <array>

namespace RuleDescription {
namespace {

const QString WordsPlaceholder = QStringLiteral("<specific word>");

struct ActionKind
{
    const char *row;
    const char *description;
};

// Index code - 1 holds the text for that condition code, so known() must be checked before
// indexing.
const std::array<const char *, 9> ConditionTexts = {
    "Where the From line contains",
    "Where the To line contains",
    "Where the Subject contains",
    "Where the message body contains",
    "Where the From line does not contain",
    "Where the To line does not contain",
    "Where the Subject does not contain",
    "Where the message body does not contain",
    "When time between",
};

// Each entry pairs the wizard's row text with the description template whose <FILE1> and <FILE2>
// ShownAction fills.
const std::array<ActionKind, 9> ActionKinds = {{
    {"Reply with <message>", "Reply with <FILE1>"},
    {"Add sender to <mailing list>", "Add sender to <FILE1>"},
    {"Remove sender from <mailing list>", "Remove sender from <FILE1>"},
    {"Forward it to people in the <mailing list>", "Forward it to people in the <FILE1>"},
    {"Delete it from server", "Delete it from server"},
    {"Send <message> to people in the <mailing list>", "Sent <FILE1> to people in the <FILE2>"},
    {"Run external <program>", "Run external <FILE1>"},
    {"Process Web Form with <mailing list>", "Process web form with <FILE1>"},
    {"Send <message> to people in the web form", "Send <FILE1> to people in web form "},
}};

bool known(qint32 code)
{
    return code >= 1 && code <= 9;
}

QString twoDigits(qint32 number)
{
    // Pads to two digits with zeros: 7 gives "07", and 12 stays "12".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString quoted(const QString &value)
{
    // The masked value is wrapped in double quotes with a space inside each, so list.txt shows as
    // quote, space, list.txt, space, quote.
    return QStringLiteral("\" ") + modUtility::MaskPasswords(value) + QStringLiteral(" \"");
}

// The condition text and its shown value, as both description forms begin.
QString wordsText(const clsCondition &condition)
{
    return GetConditionText(condition.Field) + QStringLiteral(" '") + ShownValue(condition.value)
           + QLatin1Char('\'');
}

} // namespace

QString ConditionKey(qint32 code)
{
    return QStringLiteral("Key=Condition") + QString::number(code);
}

QString ActionKey(qint32 code)
{
    return QStringLiteral("Key=Action") + QString::number(code);
}

QString GetConditionText(qint32 code)
{
    return known(code) ? QLatin1String(ConditionTexts[code - 1]) : QString();
}

QString ConditionRowText(qint32 code)
{
    // TimeRange rows get a start and end placeholder; every other code, unknown ones included,
    // gets the words placeholder, after an empty condition text when the code is unknown.
    const QString placeholder = code == clsCondition::TimeRange
                                    ? QStringLiteral("<Start time> and <End time>")
                                    : WordsPlaceholder;
    return GetConditionText(code) + QLatin1Char(' ') + placeholder;
}

QString GetActionText(qint32 code)
{
    return known(code) ? QLatin1String(ActionKinds[code - 1].description) : QString();
}

QString ActionRowText(qint32 code)
{
    return known(code) ? QLatin1String(ActionKinds[code - 1].row) : QString();
}

QString GetWeekdayNames(const QString &checkDate)
{
    static const std::array<const char *, 7> names = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
    QStringList found;
    // Day digits 1 to 7 map to Sun to Sat: a CheckDate of "62" gives "Mon,Fri", because days come
    // out in week order and other characters are ignored.
    for (int day = 1; day <= 7; ++day) {
        if (checkDate.contains(QChar(u'0' + day)))
            found << QLatin1String(names[day - 1]);
    }
    return found.join(QLatin1Char(','));
}

QString ShownValue(const QString &value)
{
    QString shown = value;
    // The order matters: an existing ";" is escaped to "&;" first, then each "|#|" separator
    // becomes "; ", so "a|#|b;c" shows as "a; b&;c".
    shown.replace(QLatin1Char(';'), QStringLiteral("&;"));
    shown.replace(QStringLiteral("|#|"), QStringLiteral("; "));
    return shown;
}

QString ShownAction(const clsAction &action)
{
    // Each placeholder is found in the template, never in a value filled in
    // before it.
    const QString pattern = GetActionText(action.Action);
    const std::array<std::pair<QString, QString>, 2> fills = {
        {{QStringLiteral("<FILE1>"), action.File1}, {QStringLiteral("<FILE2>"), action.File2}}};
    // Placeholder positions are sorted and filled left to right, so a File1 holding "<FILE2>" is
    // copied as is. For "Sent <FILE1> to people in the <FILE2>", both placeholders are found and
    // replaced in that order.
    QList<std::pair<qsizetype, const std::pair<QString, QString> *>> found;
    for (const auto &fill : fills) {
        const qsizetype at = pattern.indexOf(fill.first, 0, Qt::CaseInsensitive);
        if (at >= 0)
            found.append({at, &fill});
    }
    std::sort(found.begin(), found.end());
    QString shown;
    qsizetype from = 0;
    for (const auto &[at, fill] : found) {
        shown += pattern.mid(from, at - from) + quoted(fill->second);
        // from moves past the placeholder's length, and the template's tail after the last
        // placeholder is appended at the end.
        from = at + fill->first.size();
    }
    return shown + pattern.mid(from);
}

QString ConditionLine(const clsCondition &condition)
{
    QString text;
    if (condition.Field == clsCondition::TimeRange) {
        // For example, 9:05 to 17:30 with CheckDate "12" gives "When time between 09:05 To 17:30
        // (Sun,Mon)".
        text = GetConditionText(condition.Field) + QLatin1Char(' ') + twoDigits(condition.StartHour)
               + QLatin1Char(':') + twoDigits(condition.StartMinute) + QStringLiteral(" To ")
               + twoDigits(condition.EndHour) + QLatin1Char(':') + twoDigits(condition.EndMinute)
               + QStringLiteral(" (") + GetWeekdayNames(condition.CheckDate) + QLatin1Char(')');
    } else {
        text = wordsText(condition);
    }
    // A condition with AndOR is indented by four spaces and starts with that word; one without it
    // is returned unindented.
    if (condition.AndOR.isEmpty())
        return text;
    return QStringLiteral("    ") + condition.AndOR + QLatin1Char(' ') + text;
}

QString ActionLine(const clsAction &action, bool first)
{
    // Every action after the first is indented and joined by "And".
    return (first ? QString() : QStringLiteral("    And ")) + ShownAction(action);
}

QString RulesDescription(const ConditionCollection *conditions, const ActionCollection *actions)
{
    QString text = QStringLiteral("Condition : ") + CrLf;
    // Null or empty conditions give "Not Condition", and null entries are skipped. Here time-range
    // conditions are also written by wordsText, and AndOR is not indented, unlike in
    // ConditionLine.
    if (!conditions || conditions->isEmpty()) {
        text += QStringLiteral("Not Condition") + CrLf;
    } else {
        for (const clsConditionPtr &condition : *conditions) {
            if (!condition)
                continue;
            if (!condition->AndOR.isEmpty())
                text += condition->AndOR + QLatin1Char(' ');
            text += wordsText(*condition) + CrLf;
        }
    }
    text += QStringLiteral("Action : ") + CrLf;
    // A null action list writes only the Action heading. first is cleared only after a non-null
    // action, so a skipped null entry does not take the first place.
    if (actions) {
        bool first = true;
        for (const clsActionPtr &action : *actions) {
            if (!action)
                continue;
            text += (first ? QString() : QStringLiteral("And ")) + ShownAction(*action) + CrLf;
            first = false;
        }
    }
    return text;
}

} // namespace RuleDescription
