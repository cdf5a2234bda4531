/*
 * Builds a list location's text from the stored connection-string template and reads a text back
 * into its six values through modUtility::RetrievedDataBaseInfo. FieldNotKept chains the two, Text
 * then Read, and compares each value with the one it started from, so a caller learns before
 * saving which value the text format would lose.
 */
#include "DatabaseListLocation.h"

#include "RecipientSources.h"

#include <QList>

QString DatabaseListLocation::Text() const
{
    // The pairs point into this object, so the list is only good for the length of this call.
    const QList<std::pair<QLatin1StringView, const QString *>> fills = {
        {QLatin1StringView("[SN]"), &server},   {QLatin1StringView("[DB]"), &kind},
        {QLatin1StringView("[DN]"), &database}, {QLatin1StringView("[UN]"), &user},
        {QLatin1StringView("[PW]"), &password}, {QLatin1StringView("[TB]"), &table},
    };
    const QString stored = ConnectionStringTemplate::DatabaseListLocation;
    QString text;
    // One pass over the template: what a value brings in is never looked at again.
    for (qsizetype i = 0; i < stored.size();) {
        bool filled = false;
        for (const auto &[placeholder, value] : fills) {
            // At each position the placeholders are tried in this order, ignoring case: the first
            // that matches is replaced by its value and the index jumps past it; when none
            // matches, one character of the template is copied as it is.
            if (QStringView(stored).sliced(i).startsWith(placeholder, Qt::CaseInsensitive)) {
                text += *value;
                i += placeholder.size();
                filled = true;
                break;
            }
        }
        if (!filled)
            text += stored.at(i++);
    }
    return text;
}

std::optional<QString> DatabaseListLocation::FieldNotKept() const
{
    const std::optional<DatabaseListLocation> readBack = Read(Text());
    // A text that cannot be read at all keeps nothing, so the first field in message order, the
    // server name, is reported.
    if (!readBack)
        return QStringLiteral("server name");
    const QList<std::pair<QString, bool>> fields = {
        {QStringLiteral("server name"), readBack->server == server},
        {QStringLiteral("database kind"), readBack->kind == kind},
        {QStringLiteral("database name"), readBack->database == database},
        {QStringLiteral("user name"), readBack->user == user},
        {QStringLiteral("password"), readBack->password == password},
        {QStringLiteral("table name"), readBack->table == table},
    };
    // Checked in the order of the list, so when both the user and the password are lost only "user
    // name" is reported.
    for (const auto &[name, kept] : fields) {
        if (!kept)
            return name;
    }
    return std::nullopt;
}

std::optional<DatabaseListLocation> DatabaseListLocation::Read(const QString &location)
{
    DatabaseListLocation fields;
    if (!modUtility::RetrievedDataBaseInfo(location, fields.server, fields.kind, fields.database,
                                           fields.user, fields.password, fields.table))
        return std::nullopt;
    return fields;
}
