#pragma once

#include "clsRule.h"

#include <QSharedPointer>
#include <QString>

#include <array>
#include <optional>

class clsCatalog;

// The send rule editor's work without its window: the action rows, the
// checks of OK in order and the store. A send rule's actions are rows 1 to 3
// (codes 10 to 12: send on the day, remove from the list, move to a list);
// the move carries its target list as File1.
namespace SendRuleForm {

inline constexpr int RowCount = 3;
inline constexpr qint32 FirstCode = 10;

// The text of a row (1 to 3); the move row names its target when it has one.
QString RowText(int row, const QString &target = QString());

struct Rows
{
    std::array<bool, RowCount> ticked{};
    QString target; // the move's list; kept while row 3 is unticked
};

// The rows of a stored rule's action script. Codes outside the rows are
// ignored; an unreadable script ticks nothing.
Rows RowsOf(const QString &actionScript);
// The action script of the ticked rows, in row order.
QString ActionScript(const Rows &rows);

enum class Focus { txtName, txtDays, lvwAction };
struct Refusal
{
    QString text;
    Focus focus;
};
// OK's checks in order: a name, a whole number of days, a ticked row.
std::optional<Refusal> Validate(const QString &name, const QString &days, const Rows &rows);

// Writes the boxes and rows into the rule and stores it (added when isNew).
// The failure text, or nothing when stored; a rule that could not be added
// gets its id back to 0.
std::optional<QString> Store(clsCatalog &catalog, const clsRulePtr &rule, bool isNew,
                             const QString &name, const QString &days, const Rows &rows);

} // namespace SendRuleForm
