#pragma once

#include "RuleEditorHost.h"

#include <QString>

// The rule the auto-reply wizard makes: when the subject contains one of
// the words, reply with a message draft.
namespace AutoReplyRule {

// The words typed one a line: every line that is not empty, unchanged (a
// line of blanks is a word), joined by "|#|".
QString WordValue(const QString &text);
// Whether the text holds a word that is more than blanks. Without one, the
// condition would hold for every subject and reply to every message.
bool HasWord(const QString &text);

// The single subject-contains condition of the words.
ConditionCollection Conditions(const QString &text);
// The single Reply action with the draft (and the attachment, when asked
// for and not empty).
ActionCollection Actions(const QString &draft, bool attach, const QString &attachment);

} // namespace AutoReplyRule
