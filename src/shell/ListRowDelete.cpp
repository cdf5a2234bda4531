#include "ListRowDelete.h"

#include "ProgramInfo.h"
#include "TextHelpers.h"
#include "UserDialogs.h"

#include <QTreeWidget>

namespace ListRowDelete {

QString DeleteSelected(QWidget *owner, QTreeWidget *list, int keyRole, const QString &prefix,
                       const std::function<bool(qint32 id)> &deleteRecord)
{
    QTreeWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected())
        return {};
    const auto answer =
        UserDialogs::message(owner, QMessageBox::Question, ProgramInfo::Title,
                             QStringLiteral("Are you sure you want to delete selected items? "),
                             QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return {};
    const QString key = item->data(0, keyRole).toString();
    const std::optional<qint32> id = modUtility::GetIDFromKey(key, prefix);
    if (!id || !deleteRecord(*id))
        return {};
    delete item;
    return key;
}

} // namespace ListRowDelete
