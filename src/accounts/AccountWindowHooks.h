#pragma once

#include "clsRule.h"

#include <QSharedPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class clsCatalog;

// Windows of other subsystems that the account windows open. Each is set
// at start-up by the subsystem that owns the window; while one is not set,
// the button that opens it stays disabled.
struct AccountWindowHooks
{
    // The list picker for the subscribe list, without the address book:
    // the chosen list's location, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget *owner, const QSharedPointer<clsCatalog> &catalog)>
        SelectSubscribeList;
    // The rule editor on a message rule (id 0 for a new one), modal over
    // owner: true when it stored the rule (the object then holds its id and
    // name).
    std::function<bool(QWidget *owner, const QSharedPointer<clsCatalog> &catalog,
                       const clsRulePtr &rule)>
        EditRule;

    static AccountWindowHooks &instance();
};
