#include "clsScript.h"

#include "LogFiles.h"
#include "TextHelpers.h"
#include "modStringParse.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using modStringParse::QuoteScriptString;
using modStringParse::TrimBlanks;
using modStringParse::TrimLeadingBlanks;
using modStringParse::UnquoteScriptString;

namespace {

const QString kWordSeparator = QStringLiteral("|#|");
const QString kAllDays = QStringLiteral("1-2-3-4-5-6-7-");
const QString kTimeBetween = QStringLiteral("TimeBetween(");
// An encoded double quote without its closing quote: removing it leaves one
// plain double quote behind.
const QString kQuoteJoinHead = QStringLiteral("\" & Chr(34) & ");

// The placeholders of condition codes 1 to 4 (and 5 to 8, negated).
const QStringList kPlaceholders{QStringLiteral("<FROM>"), QStringLiteral("<TO>"),
                                QStringLiteral("<SUBJECT>"), QStringLiteral("<BODY>")};

// The script names of action codes 1 to 12.
const QStringList kActionNames{QStringLiteral("Reply"),
                               QStringLiteral("AddMailingList"),
                               QStringLiteral("RemoveMailingList"),
                               QStringLiteral("Forward"),
                               QStringLiteral("Delete"),
                               QStringLiteral("SentMessage"),
                               QStringLiteral("StartProgram"),
                               QStringLiteral("ProcessWebForm"),
                               QStringLiteral("SentMessageToWebForm"),
                               QStringLiteral("SRSentMessge"),
                               QStringLiteral("SRRemoveMailingList"),
                               QStringLiteral("SRMoveAddress")};

// Why a script could not be read or written; caught at the public methods.
struct CodecFailure
{
    QString description;
};

[[noreturn]] void fail(const QString &description)
{
    throw CodecFailure{description};
}

bool isNegated(qint32 code)
{
    return code >= clsCondition::FromNotContains && code <= clsCondition::BodyNotContains;
}

QString placeholderOf(qint32 code)
{
    if (code < clsCondition::FromContains || code > clsCondition::BodyNotContains)
        return {};
    return kPlaceholders.at((code - 1) % 4);
}

QString conditionTerm(const clsCondition &condition)
{
    const QString op = condition.AndOR.isEmpty() ? QString() : condition.AndOR + u' ';
    if (condition.Field == clsCondition::TimeRange) {
        return op + QStringLiteral("(TimeBetween(") + QuoteScriptString(condition.CheckDate) + u','
               + QString::number(condition.StartHour) + u','
               + QString::number(condition.StartMinute) + u',' + QString::number(condition.EndHour)
               + u',' + QString::number(condition.EndMinute) + QStringLiteral("))");
    }
    const QString negation = isNegated(condition.Field) ? QStringLiteral("NOT ") : QString();
    return op + u'(' + negation + QStringLiteral("Contains(") + placeholderOf(condition.Field)
           + u',' + QuoteScriptString(condition.value) + QStringLiteral("))");
}

// A copy of text in which every character inside a string literal is
// replaced by '_' (the quotes stay), so that searches for the script's own
// brackets, fields and words pass over the words of a condition.
QString maskLiterals(const QString &text)
{
    QString mask = text;
    bool inLiteral = false;
    for (QChar &c : mask) {
        if (c == u'"')
            inLiteral = !inLiteral;
        else if (inLiteral)
            c = u'_';
    }
    return mask;
}

// The length of the first term of a condition script (masked): its own
// brackets and the ")" that closes its group. Opening and closing brackets
// are stepped through in pairs until an opening one comes after the closing
// one reached. Positions count from 1; 0 is "not found".
qsizetype termLength(const QString &mask)
{
    const auto find = [&mask](QChar bracket, qsizetype from) -> qsizetype {
        return from > mask.size() ? 0 : mask.indexOf(bracket, from - 1) + 1;
    };
    const qsizetype first = find(u'(', 1) + 1;
    qsizetype open = first;
    qsizetype close = first;
    while (open > 0 && open <= close) {
        open = find(u'(', open + 1);
        close = find(u')', close + 1);
    }
    return close + 1;
}

// The index of the ")" that closes the bracket the text at from stands in,
// stepping over bracket pairs such as those of Chr(n); -1 when there is none.
qsizetype closingBracket(const QString &mask, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < mask.size(); ++i) {
        if (mask[i] == u'(') {
            ++depth;
        } else if (mask[i] == u')') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return -1;
}

// The value of an item's leading number, rounded half to even; a text
// without one gives 0.
qint16 leadingNumber(const QString &item)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?\d*(?:\.\d*)?))"));
    const double value = number.match(item).captured(1).toDouble();
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max())
        fail(QStringLiteral("Overflow: %1 is not an hour or a minute").arg(TrimBlanks(item)));
    return qint16(rounded);
}

void readTimeWindow(const QString &term, const QString &mask, clsCondition &condition)
{
    const qsizetype call = mask.indexOf(kTimeBetween, 0, Qt::CaseInsensitive);
    if (call < 0)
        fail(QStringLiteral("TimeBetween without its arguments: %1").arg(term));
    const qsizetype first = call + kTimeBetween.size();
    const qsizetype end = mask.indexOf(u')', first);
    if (end < 0)
        fail(QStringLiteral("TimeBetween without its closing bracket: %1").arg(term));
    QStringList items;
    qsizetype from = first;
    for (qsizetype i = first; i <= end; ++i) {
        if (i == end || mask[i] == u',') {
            items.append(term.mid(from, i - from));
            from = i + 1;
        }
    }
    // A window written without its weekdays applies on every day.
    if (items.size() == 5)
        condition.CheckDate = UnquoteScriptString(items.takeFirst());
    else if (items.size() == 4)
        condition.CheckDate = kAllDays;
    else
        return;
    condition.StartHour = leadingNumber(items[0]);
    condition.StartMinute = leadingNumber(items[1]);
    condition.EndHour = leadingNumber(items[2]);
    condition.EndMinute = leadingNumber(items[3]);
}

void readContainsTerm(const QString &term, const QString &mask, clsCondition &condition)
{
    const bool negated =
        mask.left(18).contains(QStringLiteral("NOT Contains"), Qt::CaseInsensitive);
    const qsizetype fieldStart = mask.indexOf(u'<');
    const qsizetype fieldEnd = fieldStart < 0 ? -1 : mask.indexOf(u'>', fieldStart);
    if (fieldEnd < 0)
        fail(QStringLiteral("No message field in the term: %1").arg(term));
    const qsizetype wordsStart = mask.indexOf(u'"', fieldEnd + 1);
    if (wordsStart < 0)
        fail(QStringLiteral("No words in the term: %1").arg(term));
    const qsizetype wordsEnd = closingBracket(mask, wordsStart);
    if (wordsEnd < 0)
        fail(QStringLiteral("The words of the term are not closed: %1").arg(term));

    QString literal = TrimBlanks(term.mid(wordsStart, wordsEnd - wordsStart));
    literal.remove(kQuoteJoinHead, Qt::CaseInsensitive);
    condition.value = UnquoteScriptString(literal);

    const QString field = term.mid(fieldStart, fieldEnd - fieldStart + 1);
    const qsizetype index = kPlaceholders.indexOf(field.toUpper());
    condition.Field = index < 0 ? 0 : qint32(index) + 1 + (negated ? 4 : 0);
}

clsConditionPtr readConditionTerm(const QString &term)
{
    const QString mask = maskLiterals(term);
    auto condition = clsConditionPtr::create();
    const QString head = TrimBlanks(mask).left(8);
    if (head.contains(QStringLiteral("And ("), Qt::CaseInsensitive))
        condition->AndOR = QStringLiteral("And");
    else if (head.contains(QStringLiteral("Or ("), Qt::CaseInsensitive))
        condition->AndOR = QStringLiteral("Or");

    if (mask.contains(QStringLiteral("TimeBetween"), Qt::CaseInsensitive)) {
        condition->Field = clsCondition::TimeRange;
        readTimeWindow(term, mask, *condition);
    } else {
        readContainsTerm(term, mask, *condition);
    }
    return condition;
}

qint32 actionCode(const QString &name)
{
    for (qsizetype i = 0; i < kActionNames.size(); ++i) {
        if (kActionNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return qint32(i) + 1;
    }
    return 0;
}

// The collections are keyed by code: a second entry of one code is refused.
template<typename Collection, typename CodeOf>
void refuseSecond(const Collection &col, qint32 code, CodeOf codeOf, const QString &key)
{
    for (const auto &item : col) {
        if (codeOf(*item) == code) {
            fail(QStringLiteral("This key is already associated with an element of this "
                                "collection: %1%2")
                     .arg(key)
                     .arg(code));
        }
    }
}

template<typename Item> const Item &itemAt(const QList<QSharedPointer<Item>> &col, qsizetype index)
{
    if (!col[index])
        fail(QStringLiteral("Object variable not set: item %1 of the collection is empty")
                 .arg(index + 1));
    return *col[index];
}

// The message's values by placeholder, in the order they are replaced.
QList<std::pair<QString, QString>> fieldValues(const QString &sSub, const QString &sFrm,
                                               const QString &sSentTo, const QString &sMessage)
{
    return {{kPlaceholders[0], sFrm},
            {kPlaceholders[2], sSub},
            {kPlaceholders[1], sSentTo},
            {kPlaceholders[3], sMessage}};
}

// Fills a condition's placeholders with the literals of the message's values
// in one pass, giving what replacing them one field after the other gives: a
// later field's placeholder inside a value is filled in turn. With a cap,
// each value filled in for a placeholder of the condition is cut to that many
// characters, counting the two quotes of each literal filled in inside it, so
// values that hold placeholders cannot make the text grow beyond the cap.
class ConditionFill
{
public:
    ConditionFill(QList<std::pair<QString, QString>> fields, qsizetype cap)
        : m_fields(std::move(fields))
        , m_cap(cap)
    {}

    QString filled(QStringView condition)
    {
        QString text;
        qsizetype from = 0;
        for (Found found = nextPlaceholder(condition, 0, 0, condition.size()); found.at >= 0;
             found = nextPlaceholder(condition, from, 0, condition.size())) {
            text.append(condition.sliced(from, found.at - from));
            m_left = m_cap;
            m_cut = false;
            text.append(u'"');
            appendValue(found.field, text);
            if (m_cut)
                text.append(cutMark(shownLength(found.field) - (m_cap - m_left)));
            text.append(u'"');
            from = found.at + placeholder(found.field).size();
        }
        return text.append(condition.sliced(from));
    }

private:
    struct Found
    {
        qsizetype at = -1;
        int field = -1;
    };

    static QString cutMark(qint64 left)
    {
        return QStringLiteral("\u2026[%1 more characters]").arg(left);
    }

    const QString &placeholder(int field) const { return m_fields[field].first; }
    QStringView value(int field) const { return m_fields[field].second; }

    // The next placeholder in text that starts between the indexes from and
    // lastStart, of the fields from firstField on; at is -1 when there is none.
    Found nextPlaceholder(QStringView text, qsizetype from, int firstField,
                          qsizetype lastStart) const
    {
        if (firstField >= m_fields.size())
            return {};
        const QStringView starts = text.first(std::min(text.size(), lastStart + 1));
        for (qsizetype at = starts.indexOf(u'<', from); at >= 0;
             at = starts.indexOf(u'<', at + 1)) {
            for (int field = firstField; field < m_fields.size(); ++field) {
                if (text.sliced(at).startsWith(placeholder(field), Qt::CaseInsensitive))
                    return {at, field};
            }
        }
        return {};
    }

    // How many of the next count characters the value being filled in may
    // still take; fewer than count cut it.
    qsizetype take(qsizetype count)
    {
        if (m_cap < 0)
            return count;
        if (count > m_left) {
            count = m_left;
            m_cut = true;
        }
        m_left -= count;
        return count;
    }

    // Appends the inside of the field's literal, the literals of later
    // fields' placeholders filled in with their quotes.
    void appendValue(int field, QString &text)
    {
        const QStringView own = value(field);
        qsizetype from = 0;
        for (;;) {
            // With a cap, a placeholder past the characters left is not reached.
            const Found found =
                nextPlaceholder(own, from, field + 1, m_cap < 0 ? own.size() : from + m_left);
            appendPlain(own.sliced(from, (found.at < 0 ? own.size() : found.at) - from), text);
            if (m_cut || found.at < 0)
                return;
            if (take(1) == 0)
                return;
            text.append(u'"');
            appendValue(found.field, text);
            if (m_cut || take(1) == 0)
                return;
            text.append(u'"');
            from = found.at + placeholder(found.field).size();
        }
    }

    void appendPlain(QStringView plain, QString &text)
    {
        qsizetype count = take(plain.size());
        // A character made of two halves is kept whole or left out.
        if (m_cut && count > 0 && plain[count - 1].isHighSurrogate()) {
            --count;
            ++m_left;
        }
        const QString literal = QuoteScriptString(plain.first(count).toString());
        text.append(QStringView(literal).sliced(1, literal.size() - 2));
    }

    // The characters the field's value shows in full, counted as take
    // counts them; it saturates rather than overflow.
    qint64 shownLength(int field)
    {
        qint64 &length = m_shownLengths[field];
        if (length >= 0)
            return length;
        const auto plus = [](qint64 a, qint64 b) {
            return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max()
                                                              : a + b;
        };
        const QStringView own = value(field);
        qint64 total = 0;
        qsizetype from = 0;
        for (Found found = nextPlaceholder(own, 0, field + 1, own.size()); found.at >= 0;
             found = nextPlaceholder(own, from, field + 1, own.size())) {
            total = plus(plus(total, found.at - from + 2), shownLength(found.field));
            from = found.at + placeholder(found.field).size();
        }
        length = plus(total, own.size() - from);
        return length;
    }

    const QList<std::pair<QString, QString>> m_fields;
    const qsizetype m_cap;
    qsizetype m_left = 0;
    bool m_cut = false;
    std::array<qint64, 4> m_shownLengths{-1, -1, -1, -1};
};

} // namespace

QString clsScript::ConvertConditionColToScript(const ConditionCollection &col)
{
    try {
        QString script;
        for (qsizetype i = 0; i < col.size(); ++i)
            script = u'(' + script + conditionTerm(itemAt(col, i)) + u')';
        return script;
    } catch (const CodecFailure &failure) {
        modUtility::WriteErrorLog(QStringLiteral("clsScript_CovertconditioncolToScript error: ")
                                  + failure.description);
        return {};
    }
}

std::optional<ConditionCollection> clsScript::ConvertScriptToCondition(QString &sRule)
{
    try {
        ConditionCollection col;
        // Of the leading run of brackets, keep the one that opens the first term.
        while (sRule.startsWith(QStringLiteral("((")))
            sRule.remove(0, 1);
        while (!TrimBlanks(sRule).isEmpty()) {
            const QString term = sRule.left(termLength(maskLiterals(sRule)));
            const clsConditionPtr condition = readConditionTerm(term);
            refuseSecond(
                col, condition->Field, [](const clsCondition &c) { return c.Field; },
                QStringLiteral("Key=Condition"));
            col.append(condition);
            sRule.remove(0, term.size());
        }
        return col;
    } catch (const CodecFailure &failure) {
        modUtility::WriteErrorLog(QStringLiteral("clsScript_ConvertScriptToCondition error: ")
                                  + failure.description);
        return std::nullopt;
    }
}

QString clsScript::ActionName(qint32 code)
{
    return kActionNames.value(code - 1);
}

QString clsScript::ConvertActionColToScript(const ActionCollection &col)
{
    try {
        QStringList lines;
        for (qsizetype i = 0; i < col.size(); ++i) {
            const clsAction &action = itemAt(col, i);
            lines.append(ActionName(action.Action) + u'(' + action.File1 + kWordSeparator
                         + action.File2 + u')');
        }
        return lines.join(CrLf);
    } catch (const CodecFailure &failure) {
        modUtility::WriteErrorLog(QStringLiteral("clsScript_ConvertActionColToScript error: ")
                                  + failure.description);
        return {};
    }
}

std::optional<ActionCollection> clsScript::ConvertScriptToAction(const QString &sAction)
{
    try {
        ActionCollection col;
        if (sAction.isEmpty())
            return col;
        // What a line lacks is kept from the line before, so an empty line
        // reads as a copy of the one before it.
        QString name;
        QString file1;
        QString file2;
        for (const QString &line : sAction.split(CrLf)) {
            QString rest;
            if (!line.isEmpty()) {
                const qsizetype open = line.indexOf(u'(');
                if (open < 0)
                    fail(QStringLiteral("The action has no '(': %1").arg(line));
                name = TrimLeadingBlanks(line.left(open));
                rest = line.mid(open + 1);
            }
            if (!rest.isEmpty()) {
                const qsizetype separator = rest.indexOf(kWordSeparator);
                if (separator < 0) {
                    file1.clear();
                } else {
                    file1 = TrimLeadingBlanks(rest.left(separator));
                    rest = rest.mid(separator + kWordSeparator.size());
                }
            }
            if (!rest.isEmpty()) {
                const qsizetype close = rest.lastIndexOf(u')');
                file2 = close < 0 ? QString() : TrimLeadingBlanks(rest.left(close));
            }
            auto action = clsActionPtr::create();
            action->Action = actionCode(name);
            action->File1 = file1;
            action->File2 = file2;
            refuseSecond(
                col, action->Action, [](const clsAction &a) { return a.Action; },
                QStringLiteral("Key=Action"));
            col.append(action);
        }
        return col;
    } catch (const CodecFailure &failure) {
        modUtility::WriteErrorLog(QStringLiteral("clsScript_convertScriptToAction: ")
                                  + failure.description);
        return std::nullopt;
    }
}

QString clsScript::ScriptCode()
{
    const QStringList lines{
        QStringLiteral("Function Contains(sStr1, sStr2)"),
        QStringLiteral(" Const sSEPARE =\"|#|\""),
        QStringLiteral(" Dim Field, icount"),
        QStringLiteral(" Contains = False"),
        QStringLiteral(" Field = Split(sStr2, sSEPARE)"),
        QStringLiteral(" For icount = 0 To UBound(Field)"),
        QStringLiteral("  If Len(Field(icount)) > 0 Then"),
        QStringLiteral("   If InStr(1, sStr1, Field(icount), vbTextCompare) > 0 Then"),
        QStringLiteral("    Contains = True"),
        QStringLiteral("    Exit Function"),
        QStringLiteral("   End If"),
        QStringLiteral("  End If"),
        QStringLiteral(" Next"),
        QStringLiteral("End Function"),
        QString(),
        QStringLiteral("Function TimeBetween(sday, iHourFrom, iMinFrom, iHourTo, iMinTo)"),
        QStringLiteral(" Dim dStartTime, dEndTime, dNow, bReturn, sWeekday, bTemp"),
        QStringLiteral(" sWeekday = CStr(Weekday(Now))"),
        QStringLiteral(" If InStr(sday, sWeekday) > 0 Then"),
        QStringLiteral("  dStartTime = TimeSerial(iHourFrom, iMinFrom, 0)"),
        QStringLiteral("  dEndTime = TimeSerial(iHourTo, iMinTo, 0)"),
        QStringLiteral("  dNow = Time"),
        QStringLiteral("  If dEndTime >= dStartTime Then"),
        QStringLiteral("   bTemp = (dNow > dStartTime) And (dNow < dEndTime)"),
        QStringLiteral("  Else"),
        QStringLiteral("   bTemp = (dNow > dStartTime) Or (dNow < dEndTime)"),
        QStringLiteral("  End If"),
        QStringLiteral("  If bTemp Then bReturn = True"),
        QStringLiteral(" End If"),
        QStringLiteral(" TimeBetween = bReturn"),
        QStringLiteral(" End Function"),
    };
    return lines.join(CrLf) + CrLf;
}

QString clsScript::ReplaceConditionField(const QString &sCondition, const QString &sSub,
                                         const QString &sFrm, const QString &sSentTo,
                                         const QString &sMessage, qsizetype valueCap)
{
    const auto fields = fieldValues(sSub, sFrm, sSentTo, sMessage);
    return ConditionFill(fields, valueCap).filled(sCondition);
}

QString clsScript::QuoteSpaced(const QString &text)
{
    static const QString spacedQuote = QStringLiteral(" \" ");
    return modStringParse::ReplacedChars(text, {{u'"', spacedQuote}});
}

ScriptBindings clsScript::ConditionFieldBindings(const QString &sSub, const QString &sFrm,
                                                 const QString &sSentTo, const QString &sMessage)
{
    // A spaced literal splits at each Chr join, and every part gains a blank
    // at both ends: the value's quotes, CRs and LFs stand between blanks.
    static const QString quote = QStringLiteral(" \" ");
    static const QString cr = QStringLiteral(" \r ");
    static const QString lf = QStringLiteral(" \n ");
    ScriptBindings bindings;
    for (const auto &[placeholder, value] : fieldValues(sSub, sFrm, sSentTo, sMessage)) {
        const QString spaced =
            modStringParse::ReplacedChars(value, {{u'"', quote}, {u'\r', cr}, {u'\n', lf}});
        bindings.insert(placeholder, u' ' + spaced + u' ');
    }
    return bindings;
}
