#pragma once

#include "ScriptEvaluator.h"
#include "clsAction.h"
#include "clsCondition.h"

#include <QString>

#include <optional>

// The rule script codec. A rule's conditions are stored as one condition
// script, a Boolean expression over the message fields <FROM>, <TO>,
// <SUBJECT> and <BODY> that calls the helper functions Contains and
// TimeBetween; its actions as one action script, a line per action. Message
// rules and send rules share the action script. The class has no state.
class clsScript
{
public:
    // The condition script of the conditions, "" for none. Logs and gives ""
    // when the collection holds a null entry.
    static QString ConvertConditionColToScript(const ConditionCollection &col);
    // The conditions of a condition script, none when it cannot be read (a
    // term of another shape, two conditions of one code). Consumes sRule:
    // each term read is cut from it.
    static std::optional<ConditionCollection> ConvertScriptToCondition(QString &sRule);

    // The action script of the actions, "" for none. File texts are written
    // as they are: one holding "|#|", CR or LF does not read back the same.
    static QString ConvertActionColToScript(const ActionCollection &col);
    // The actions of an action script, none when it cannot be read (a line
    // without "(", two actions of one code).
    static std::optional<ActionCollection> ConvertScriptToAction(const QString &sAction);
    // The script name of an action code, "" for a code without one.
    static QString ActionName(qint32 code);

    // The helper script that defines Contains and TimeBetween.
    static QString ScriptCode();

    // No cap on the values ReplaceConditionField fills in.
    static constexpr qsizetype WholeValues = -1;
    // The condition with each placeholder replaced by the literal of the
    // message's value, in the order From, Subject, To, Body, each on the
    // result of the one before: a value holding a later field's placeholder
    // gets that field's literal inside its own. This is the form the rule
    // log shows; it is never evaluated, since received text would become
    // script text. With a cap, each value filled in for a placeholder of the
    // condition keeps at most valueCap of its characters (a literal filled
    // in inside it counts with its two quotes), and one cut short ends in
    // "…[n more characters]" before its closing quote: the text then stays
    // short whatever the values hold, and takes time in step with their size.
    static QString ReplaceConditionField(const QString &sCondition, const QString &sSub,
                                         const QString &sFrm, const QString &sSentTo,
                                         const QString &sMessage, qsizetype valueCap = WholeValues);

    // The text with each double quote spaced out to a blank, the quote and a
    // blank, as the rule engine evaluates and logs conditions.
    static QString QuoteSpaced(const QString &text);
    // The values the placeholders of QuoteSpaced(condition) are bound to: for
    // each field, the text its literal in ReplaceConditionField would give
    // once quote-spaced. Evaluating the spaced condition with these bindings
    // gives the logged form's result without the message's text being read
    // as script.
    static ScriptBindings ConditionFieldBindings(const QString &sSub, const QString &sFrm,
                                                 const QString &sSentTo, const QString &sMessage);
};
