#pragma once

#include "WindowFactory.h"

// The openers of the rule windows that start-up puts on the window factory
// and on the account windows' hooks. Each shows its window modally over
// owner and unloads it.
namespace RuleWindows {

// The rule editor on rule (id 0 for a new one); not Cancelled once the rule
// was saved into it.
DialogResult Rule(QWidget *owner, const clsCatalogPtr &catalog, const clsRulePtr &rule);
// The rule wizard on rule when given, else from startFrame (1 choose, 2 new).
RecordResult<clsRulePtr> RuleWizard(QWidget *owner, const clsCatalogPtr &catalog, qint16 startFrame,
                                    const clsRulePtr &rule);
void AutoReplyWizard(QWidget *owner, const clsCatalogPtr &catalog);

} // namespace RuleWindows
