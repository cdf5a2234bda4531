#pragma once

#include "clsAction.h"
#include "clsCondition.h"

#include <QSharedPointer>

class QRadioButton;
class QTreeWidget;
class QWidget;
class clsCatalog;

// The collections a rule editor works on, shared by the window and its
// editing logic; null stands for a stored script that could not be read.
using ConditionCollectionPtr = QSharedPointer<ConditionCollection>;
using ActionCollectionPtr = QSharedPointer<ActionCollection>;

// What a window hosting clsRuleInterface hands it: the two kind lists (one
// column, a tick box on each row), the description list (each line's key
// under modUtility::ListItemKeyRole) and the And/Or options.
class RuleEditorHost
{
public:
    virtual ~RuleEditorHost() = default;
    virtual QTreeWidget *lvwCondition() const = 0;
    virtual QTreeWidget *lvwAction() const = 0;
    virtual QTreeWidget *lvwRuleResult() const = 0;
    // 1 "And", 2 "Or".
    virtual QRadioButton *optANDOR(int index) const = 0;
    // The owner of the value dialogs and questions.
    virtual QWidget *window() const = 0;
};

// The value dialogs and target pickers a tick or a double-click opens. Each
// shows its dialog modally and returns true when the user confirmed it; only
// then has it written into the object.
class RuleValueDialogs
{
public:
    virtual ~RuleValueDialogs() = default;
    virtual bool ContainsWords(QWidget *owner, const QString &listTitle,
                               const clsConditionPtr &condition) = 0;
    virtual bool TimeBetween(QWidget *owner, const clsConditionPtr &condition) = 0;
    virtual bool SelectProgram(QWidget *owner, const clsActionPtr &action) = 0;
    virtual bool SelectMessageOrMailingList(QWidget *owner,
                                            const QSharedPointer<clsCatalog> &catalog,
                                            const clsActionPtr &action) = 0;
    virtual bool SelectMessageAndMailingList(QWidget *owner,
                                             const QSharedPointer<clsCatalog> &catalog,
                                             const clsActionPtr &action) = 0;

    // The program's windows.
    static RuleValueDialogs &windows();
};
