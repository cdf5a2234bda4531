#pragma once

#include <QString>

#include <functional>

class QTreeWidget;
class QWidget;

// The Delete key on a wizard's record list: after the user agreed, the
// selected row's record is deleted, and the row goes only once that
// worked, so a failed delete leaves the list true to the database.
namespace ListRowDelete {

// Asks "Are you sure you want to delete selected items? " about the
// selected row; on Yes runs deleteRecord with the id its key (under
// keyRole) holds after prefix. Gives the removed row's key, or an empty
// text when nothing was removed.
QString DeleteSelected(QWidget *owner, QTreeWidget *list, int keyRole, const QString &prefix,
                       const std::function<bool(qint32 id)> &deleteRecord);

// Whether the list is a default one ("Subscribe", "Removed", in any case),
// which is never deleted.
bool IsDefaultList(const QString &name);
// Tells the user that the default list cannot be deleted.
void RefuseDefaultList(QWidget *owner, const QString &name);

// After a delete the catalog refused, leaving the failure as the current
// error: logs label and its description and shows the failure.
void ReportFailure(QWidget *owner, const QString &label);

} // namespace ListRowDelete
