// The value dialogs and target pickers the rule editors open: each is made
// for one question, shown modally, read and unloaded.

#include "RuleEditorHost.h"
#include "frmContainsWords.h"
#include "frmSelectMessageAndMailingList.h"
#include "frmSelectMessageOrMailingList.h"
#include "frmSelectProgram.h"
#include "frmTimeBetween.h"

namespace {

// Makes the dialog on the stack under owner, lets prepare hand it its inputs, runs it modally and
// reports whether Cancelled ended false. The dialog is destroyed on return, so callers see results
// only in the objects it wrote into.
template<typename Dialog, typename Prepare> bool ask(QWidget *owner, Prepare prepare)
{
    Dialog dialog(owner);
    prepare(dialog);
    dialog.exec();
    return !dialog.Cancelled();
}

// The implementation behind RuleValueDialogs::windows; each method only picks the dialog type and
// the inputs it is given before showing it.
class RuleWindows final : public RuleValueDialogs
{
public:
    bool ContainsWords(QWidget *owner, const QString &listTitle,
                       const clsConditionPtr &condition) override
    {
        // The list title is set before the condition object is handed over.
        return ask<frmContainsWords>(owner, [&](frmContainsWords &dialog) {
            dialog.setListTitle(listTitle);
            dialog.setObject(condition);
        });
    }
    bool TimeBetween(QWidget *owner, const clsConditionPtr &condition) override
    {
        return ask<frmTimeBetween>(owner,
                                   [&](frmTimeBetween &dialog) { dialog.setObject(condition); });
    }
    bool SelectProgram(QWidget *owner, const clsActionPtr &action) override
    {
        return ask<frmSelectProgram>(owner,
                                     [&](frmSelectProgram &dialog) { dialog.setAction(action); });
    }
    bool SelectMessageOrMailingList(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                    const clsActionPtr &action) override
    {
        return ask<frmSelectMessageOrMailingList>(owner,
                                                  [&](frmSelectMessageOrMailingList &dialog) {
                                                      // The catalog is set before the action is handed
                                                      // over.
                                                      dialog.setCatalog(catalog);
                                                      dialog.setAction(action);
                                                  });
    }
    bool SelectMessageAndMailingList(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                                     const clsActionPtr &action) override
    {
        return ask<frmSelectMessageAndMailingList>(owner,
                                                   [&](frmSelectMessageAndMailingList &dialog) {
                                                       dialog.setCatalog(catalog);
                                                       dialog.setAction(action);
                                                   });
    }
};

} // namespace

RuleValueDialogs &RuleValueDialogs::windows()
{
    // One instance holding no state, made on first use and kept for the program's life; each
    // question gets a new dialog, so nothing carries over between calls.
    static RuleWindows instance;
    return instance;
}
