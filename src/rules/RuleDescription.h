#pragma once

#include "clsAction.h"
#include "clsCondition.h"

#include <QString>

// How a message rule reads in words: the texts of the nine condition kinds
// and nine action kinds, the keys of a rule's collections, and the lines of
// the rule description that the rule editors list and the rule test report
// prints. Action values are shown with database passwords masked; the
// collections keep the stored texts.
namespace RuleDescription {

// The collection keys, "Key=Condition" or "Key=Action" and the code.
QString ConditionKey(qint32 code);
QString ActionKey(qint32 code);

// The condition text of a code ("Where the Subject contains"); empty
// outside 1 to 9.
QString GetConditionText(qint32 code);
// The condition list's row: the condition text, a blank and its placeholder.
QString ConditionRowText(qint32 code);
// The description template of an action code ("Reply with <FILE1>"); empty
// outside 1 to 9.
QString GetActionText(qint32 code);
// The action list's row ("Reply with <message>"); empty outside 1 to 9.
QString ActionRowText(qint32 code);

// "Sun" to "Sat" for the digits 1 to 7 found in checkDate, joined by ",".
QString GetWeekdayNames(const QString &checkDate);
// A condition's words for the eye: ";" as "&;", then "|#|" as "; ".
QString ShownValue(const QString &value);
// The action's template with "<FILE1>" and "<FILE2>" filled in, each as a
// double quote, a blank, the value, a blank and a double quote.
QString ShownAction(const clsAction &action);

// The rule editors' description lines: a condition with its join word, an
// action with "And" before all but the first.
QString ConditionLine(const clsCondition &condition);
QString ActionLine(const clsAction &action, bool first);

// The plain-text description, each line followed by CR LF: "Condition : ",
// the conditions (or "Not Condition"), "Action : ", the actions. Either
// collection may be missing (a script that could not be read).
QString RulesDescription(const ConditionCollection *conditions, const ActionCollection *actions);

} // namespace RuleDescription
