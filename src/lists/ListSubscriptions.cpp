/*
 * Turns the list actions of received mail into ListWrite requests for ListWriteGuard::Submit,
 * which makes each edit at once or keeps it for when the list is let go.
 */
#include "ListSubscriptions.h"

#include "ListWriteGuard.h"

#include <QFileInfo>

namespace ListSubscriptions {

void SubscribeToList(const QString &listPath, const QString &text, bool unlessListed)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            line += c;
    }
    if (line.isEmpty() || !QFileInfo::exists(listPath))
        return;
    ListWriteGuard::Submit(
        {unlessListed ? ListWrite::Kind::AppendUnlessListed : ListWrite::Kind::Append, listPath,
         line});
}

void RemoveAddress(const QString &listPath, const QString &addresses)
{
    // Each non-empty CR LF separated address is its own Remove request: "a@x\r\n\r\nb@y" sends
    // two.
    for (const QString &address : addresses.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        ListWriteGuard::Submit({ListWrite::Kind::Remove, listPath, address});
}

} // namespace ListSubscriptions
