/*
 * Turns an offered column heading into its placeholder and inserts it at the editor's selection,
 * logging any failure.
 */
#include "PersonalizedField.h"

#include "LogFiles.h"
#include "clsMessageEdit.h"

namespace PersonalizedField {

QString fromItem(const QString &item)
{
    QString field = item;
    return field.replace(QLatin1Char('['), QLatin1String("[Field:"));
}

void insert(clsMessageEdit &messageEdit, const QString &item, const QString &handlerName)
{
    // A result that tests true is a failure; its description is logged after the handler's name.
    if (const DhtmlResult error = messageEdit.InsertStringField(fromItem(item)))
        modUtility::WriteErrorLog(handlerName + QStringLiteral(" error: ")
                                  + DhtmlError::description(error));
}

} // namespace PersonalizedField
