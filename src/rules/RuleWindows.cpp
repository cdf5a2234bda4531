/*
 * Opens each rule window modally, each time on a fresh dialog object that is destroyed when the
 * function returns. The catalog and the object are set before exec, and the results are read after
 * exec.
 */
#include "RuleWindows.h"

#include "frmAutoReplyWizard.h"
#include "frmRule.h"
#include "frmRuleWizard.h"

namespace RuleWindows {

DialogResult Rule(QWidget *owner, const clsCatalogPtr &catalog, const clsRulePtr &rule)
{
    frmRule window(owner);
    window.setCatalog(catalog);
    window.setObject(rule);
    window.exec();
    return DialogResult{window.Cancelled()};
}

RecordResult<clsRulePtr> RuleWizard(QWidget *owner, const clsCatalogPtr &catalog, qint16 startFrame,
                                    const clsRulePtr &rule)
{
    frmRuleWizard window(owner);
    window.setCatalog(catalog);
    // A given rule takes precedence, so startFrame only matters when there is no rule.
    if (rule)
        window.setObject(rule);
    else
        window.setStartFrame(startFrame);
    window.exec();
    // Cancelled and Object are read while the window still exists, since it is destroyed on
    // return.
    return {window.Cancelled(), window.Object()};
}

void AutoReplyWizard(QWidget *owner, const clsCatalogPtr &catalog)
{
    frmAutoReplyWizard window(owner);
    window.setCatalog(catalog);
    window.exec();
}

} // namespace RuleWindows
