/*
 * Carries a subscribe or unsubscribe request for an address to an account's subscribe list.
 * ProcessSubscription checks the list and the kind, then hands the address either to the list-file
 * routines or, when the list names a database, to SubscribeToDB. SubscribeToDB opens the outside
 * database, finds the address column and runs one bound insert or delete on it.
 */
#include "Subscriptions.h"

#include "AddressCheck.h"
#include "ListSubscriptions.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "OutsideDatabase.h"
#include "RecipientSources.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Subscriptions {
namespace {

// A list counts as a database list when it holds "(DB:" anywhere, in any case; every other list is
// treated as a list file.
bool isDatabaseList(const QString &subscribeList)
{
    return subscribeList.contains(QLatin1String("(DB:"), Qt::CaseInsensitive);
}

} // namespace

void ProcessSubscription(const clsAccount &account, const QString &kind, const QString &address,
                         bool unlessListed)
{
    const QString &list = account.SubscribeList;
    if (list.isEmpty())
        return;
    if (kind.compare(QLatin1String("Subscribe"), Qt::CaseInsensitive) == 0) {
        QString reason;
        // Only subscriptions go through the address check; an unsubscribe passes the address on
        // unchecked.
        if (!modUtility::IsValidEmailAddress(address, reason)) {
            modUtility::WriteErrorLog(QStringLiteral("ProcessSubscription: not a valid e-mail "
                                                     "address (")
                                      + reason + QStringLiteral("), not subscribed: ") + address);
            return;
        }
        if (isDatabaseList(list))
            SubscribeToDB(list, address, 1, unlessListed);
        else
            ListSubscriptions::SubscribeToList(list, address, unlessListed);
    } else if (kind.compare(QLatin1String("Unsubscribe"), Qt::CaseInsensitive) == 0) {
        if (isDatabaseList(list))
            SubscribeToDB(list, address, 0);
        else
            ListSubscriptions::RemoveAddress(list, address);
    }
}

void SubscribeToDB(const QString &sDataFileInfo, const QString &sEmailAddress, qint16 SubscribeType,
                   bool unlessListed)
{
    const QString heading = QStringLiteral("SubscribeToDB_Error: ");
    QString server, kind, database, user, password, table;
    // A connect string the parser rejects is logged with its passwords masked, and nothing is
    // written.
    if (!modUtility::RetrievedDataBaseInfo(sDataFileInfo, server, kind, database, user, password,
                                           table)) {
        modUtility::WriteErrorLog(QStringLiteral("WriteSubscribeFile_InvalidConnectString: ")
                                  + modUtility::MaskPasswords(sDataFileInfo));
        return;
    }
    if (kind.compare(modUtility::KindAccess, Qt::CaseInsensitive) == 0) {
        modUtility::WriteErrorLog(heading
                                  + QStringLiteral("Access tables cannot be written on this "
                                                   "system - ")
                                  + modUtility::MaskPasswords(sDataFileInfo));
        return;
    }
    OutsideDatabase db;
    if (!db.open(kind, server, database, user, password)) {
        modUtility::WriteErrorLog(heading + db.errorText() + QStringLiteral(" - "));
        return;
    }
    const QSqlRecord columns = db.database().record(table);
    // A table the driver cannot describe gives an empty record and ends the call without a log
    // line.
    if (columns.isEmpty())
        return;
    QString column;
    // Stops at the first column whose name matches: with columns "Email" then "EmailBackup", the
    // address goes to "Email".
    for (int i = 0; i < columns.count() && column.isEmpty(); ++i) {
        if (columns.fieldName(i).contains(QLatin1String("email"), Qt::CaseInsensitive))
            column = columns.fieldName(i);
    }
    if (column.isEmpty()) {
        modUtility::WriteErrorLog(
            QStringLiteral("SubscribeToDB: Can not find the email address field."));
        return;
    }
    // Runs a statement on the address; false, logged, when it fails.
    const auto run = [&](QSqlQuery &query, const QString &statement) {
        if (query.prepare(statement)) {
            query.addBindValue(sEmailAddress);
            if (query.exec())
                return true;
        }
        modUtility::WriteErrorLog(heading + query.lastError().text() + QStringLiteral(" - ")
                                  + statement);
        return false;
    };
    // Table and column names are quoted by the database class, and the address is bound by run, so
    // its text never enters the statement string.
    const QString quotedTable = db.quoted(table);
    const QString quotedColumn = db.quoted(column);
    QSqlQuery query(db.database());
    // With unlessListed, a subscription first counts the matching rows; a failed count, a missing
    // result row or a count above zero ends the call before the insert.
    if (SubscribeType == 1 && unlessListed) {
        if (!run(query, QStringLiteral("Select count(*) from %1 where %2 = ?")
                            .arg(quotedTable, quotedColumn))
            || !query.next() || query.value(0).toLongLong() > 0)
            return;
        // Releases the count's result set so the same query object can be prepared again for the
        // insert.
        query.finish();
    }
    run(query, SubscribeType == 1
                   ? QStringLiteral("Insert into %1 (%2) Values(?)").arg(quotedTable, quotedColumn)
                   : QStringLiteral("Delete from %1 where %2 = ?").arg(quotedTable, quotedColumn));
}

} // namespace Subscriptions
