/*
 * Reads the recipients of a database mailing list for a RecipientJob and removes the rows that a
 * send rule moves or removes. Open parses the location, connects, finds the email, name, Date and
 * filter columns, counts the matching rows, lets the job accept that total and positions a
 * forward-only query at StartPos. LoadBatch then turns rows into recipients one group at a time.
 * Accepted confirms the deletion tied to a sent recipient, and Finish deletes each confirmed row
 * before closing the connection. The campaign filter runs in SQL with bound values when the
 * connection can bind them, and in nextRow otherwise.
 */
#include "DatabaseSource.h"

#include "AddressCheck.h"
#include "DatabaseListLocation.h"
#include "FileRecipients.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "OutsideValues.h"
#include "RecipientFilters.h"
#include "SendRuleActions.h"

#include <QSqlError>
#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

using modUtility::WriteErrorLog;
namespace Code = SendCompletionCode;

DatabaseSource::DatabaseSource(RecipientJob &job, const QString &location)
    : m_job(job)
    , m_location(location)
{}

DatabaseSource::~DatabaseSource() = default;

QString DatabaseSource::LoopPrefix() const
{
    return QStringLiteral("Send Database Mailing List ");
}

qint32 DatabaseSource::LoaderCode() const
{
    return Code::DatabaseReadFailed;
}

// Logs the text and returns it with the given code. failure below does the same but always uses
// DatabaseReadFailed.
SendCompletion DatabaseSource::refuse(qint32 code, const QString &text) const
{
    WriteErrorLog(QStringLiteral("SendDbMailingList: ") + text);
    return {code, text};
}

SendCompletion DatabaseSource::failure(const QString &description) const
{
    WriteErrorLog(QStringLiteral("clsSendMailX_SendDbMailingList error: ") + description);
    return {Code::DatabaseReadFailed, description};
}

// The email column is the last one whose name contains "email" or "e-mail", because later matches
// overwrite earlier ones. The filter field is compared with brackets, so a column Region matches a
// filter field "[region]". An empty record, such as one from a missing table, returns false.
bool DatabaseSource::findColumns(const QSqlRecord &columns)
{
    const CampaignFilter &filter = m_job.campaignFilter();
    for (int i = 0; i < columns.count(); ++i) {
        const QString name = columns.fieldName(i);
        m_vFieldName << name;
        if (name.contains(QLatin1String("email"), Qt::CaseInsensitive)
            || name.contains(QLatin1String("e-mail"), Qt::CaseInsensitive))
            m_emailColumn = i;
        if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
            m_nameColumn = i;
        if (m_job.sendRule().hasRule()
            && name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            m_dateColumn = i;
        const QString bracketed = QLatin1Char('[') + name + QLatin1Char(']');
        if (filter.isSet() && bracketed.compare(filter.field(), Qt::CaseInsensitive) == 0)
            m_filterColumn = i;
    }
    return !m_vFieldName.isEmpty();
}

QString DatabaseSource::whereClause() const
{
    // Without a filter column, or when values cannot be bound, no WHERE is built and nextRow
    // filters instead.
    if (m_filterColumn < 0 || !m_db.bindsValues())
        return {};
    QStringList conditions;
    const QString column = m_db.quoted(m_vFieldName.at(m_filterColumn));
    // Adds one "column = ?" per value, joined with OR. For example, the values North and South
    // give WHERE "Region" = ? OR "Region" = ?, and openRows and count bind the values in the same
    // order.
    for (qsizetype i = 0; i < m_filterValues.size(); ++i)
        conditions << column + QStringLiteral(" = ?");
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" OR "));
}

bool DatabaseSource::passesFilter() const
{
    // When the SQL already filtered, every row that is read passes.
    if (m_filterColumn < 0 || m_db.bindsValues())
        return true;
    // The table column is mapped to its query column, and the text is compared case-insensitively
    // with the trimmed filter values.
    const QString value = OutsideValues::Text(m_rows.value(m_queryColumn.at(m_filterColumn)));
    return m_filterValues.contains(value, Qt::CaseInsensitive);
}

bool DatabaseSource::nextRow()
{
    while (m_rows.next()) {
        if (passesFilter())
            return true;
    }
    // Tells the end of the rows apart from a failed read. Callers check m_readError after a false
    // return.
    if (m_rows.lastError().isValid())
        m_readError = m_rows.lastError().text();
    return false;
}

bool DatabaseSource::openRows()
{
    const QString statement =
        QStringLiteral("SELECT * FROM ") + m_db.quoted(m_table) + whereClause();
    m_rows = QSqlQuery(m_db.database());
    // Forward-only, because the rows are walked once from the start: first to skip to StartPos and
    // then batch by batch.
    m_rows.setForwardOnly(true);
    bool ran = false;
    if (whereClause().isEmpty()) {
        ran = m_rows.exec(statement);
    } else if (m_rows.prepare(statement)) {
        for (const QString &value : std::as_const(m_filterValues))
            m_rows.addBindValue(value);
        ran = m_rows.exec();
    }
    if (!ran) {
        m_readError = m_rows.lastError().text();
        return false;
    }
    m_queryColumn.clear();
    // Maps each table column to its index in the result. A column not found there becomes -1, and
    // rowValues reads it as null.
    for (const QString &name : std::as_const(m_vFieldName))
        m_queryColumn << m_rows.record().indexOf(name);
    return true;
}

bool DatabaseSource::count(qint32 &total)
{
    total = 0;
    // When filtering happens in code, COUNT(*) would include rows the filter drops, so the rows
    // are walked once here and the query is reopened later by Open.
    if (m_filterColumn >= 0 && !m_db.bindsValues()) {
        // The reader compares the filter's values, so it counts the rows too.
        if (!openRows())
            return false;
        while (nextRow())
            ++total;
        return m_readError.isEmpty();
    }
    QSqlQuery query(m_db.database());
    query.setForwardOnly(true);
    const QString statement =
        QStringLiteral("SELECT COUNT(*) FROM ") + m_db.quoted(m_table) + whereClause();
    bool ran = false;
    if (whereClause().isEmpty()) {
        ran = query.exec(statement);
    } else if (query.prepare(statement)) {
        for (const QString &value : std::as_const(m_filterValues))
            query.addBindValue(value);
        ran = query.exec();
    }
    if (!ran || !query.next()) {
        m_readError = query.lastError().text();
        return false;
    }
    // Clamped, so a count above the qint32 range becomes its maximum instead of wrapping to a
    // negative number.
    total =
        qint32(qMin<qlonglong>(query.value(0).toLongLong(), std::numeric_limits<qint32>::max()));
    return true;
}

std::optional<SendCompletion> DatabaseSource::Open()
{
    const std::optional<DatabaseListLocation> location = DatabaseListLocation::Read(m_location);
    if (!location) {
        // Passwords in the location are masked before it goes into the log and the result text.
        return refuse(Code::BadDatabaseLocation, QStringLiteral("Bad address format: ")
                                                     + modUtility::MaskPasswords(m_location));
    }
    m_table = location->table;
    if (!m_db.open(location->kind, location->server, location->database, location->user,
                   location->password))
        return failure(m_db.errorText());

    if (!findColumns(m_db.database().record(m_table)))
        return refuse(Code::UnusableSource,
                      QStringLiteral("can not find any column in table-") + m_table);
    if (m_emailColumn < 0) {
        WriteErrorLog(QStringLiteral("OpenMailingListDB(): Invalid mailing list format: can not "
                                     "find the email address field."));
        return SendCompletion{Code::UnusableSource,
                              QStringLiteral("Invalid mailling list database: can not find the "
                                             "email address field.")};
    }
    if (m_job.sendRule().hasRule() && m_dateColumn < 0)
        return refuse(Code::UnusableSource,
                      QStringLiteral("Invalid mailing list format: can not find the Date field "
                                     "for Rule."));
    const CampaignFilter &filter = m_job.campaignFilter();
    // A filter that gives only a field or only a value still needs a matching column, or the list
    // is refused.
    if ((!filter.field().isEmpty() || !filter.value().isEmpty()) && m_filterColumn < 0)
        return refuse(Code::UnusableSource,
                      QStringLiteral("Invalid mailing list format: can not find column name of "
                                     "filter in the database table"));
    if (m_filterColumn >= 0) {
        // Values are split at commas and trimmed, so "North, South" gives North and South.
        for (const QString &value : filter.value().split(QLatin1Char(',')))
            m_filterValues << value.trimmed();
    }

    qint32 total = 0;
    if (!count(total))
        return failure(m_readError);
    // Zero means no row passed the filter, or the table itself is empty.
    if (total == 0)
        return refuse(Code::EmptyTable,
                      QStringLiteral("table: ") + m_table + QStringLiteral(" is empty."));
    // The job decides whether the total fits the requested range, and the refusal quotes the total
    // and EmailToSend.
    if (!m_job.SetNumberToSend(total)) {
        return refuse(Code::NothingToSend, SendCompletionText::kBadRange + QString::number(total)
                                               + QStringLiteral(", EmailToSend: ")
                                               + m_job.EmailToSend());
    }
    // Raised only once the table has been checked and counted, before any row is read for sending.
    m_job.RaiseConnected();

    if (!openRows())
        return failure(m_readError);
    // The first matching row is read, then StartPos − 1 more. For example, StartPos 3 leaves
    // m_hasRow on the third matching row, and StartPos 1 or less skips nothing.
    m_hasRow = nextRow();
    for (qint32 position = 1; m_hasRow && position < m_job.StartPos(); ++position)
        m_hasRow = nextRow();
    if (!m_readError.isEmpty())
        return failure(m_readError);
    if (!m_hasRow)
        return SendCompletion{Code::NothingToSend,
                              QStringLiteral("Start position is over the number of emails in the "
                                             "database table.")};
    m_job.SetFieldNames(m_vFieldName);
    return std::nullopt;
}

QVariantList DatabaseSource::rowValues() const
{
    QVariantList values;
    values.reserve(m_queryColumn.size());
    for (const int column : m_queryColumn)
        values << (column >= 0 ? m_rows.value(column) : QVariant());
    return values;
}

QString DatabaseSource::GetRecordLine(const QVariantList &values)
{
    QString line;
    for (const QVariant &value : values)
        line += (value.isNull() ? QStringLiteral("Can't display") : OutsideValues::Text(value))
                + QLatin1Char(',');
    line = line.trimmed();
    if (line.endsWith(QLatin1Char(',')))
        line.chop(1);
    return line;
}

bool DatabaseSource::ApplySendRuleDB(const QVariantList &values, qint64 &deletion)
{
    const SendRuleActions &rule = m_job.sendRule();
    // QDate and QDateTime values are used directly, and other non-null values are parsed as text
    // with ReadListDate. An invalid result counts as no date.
    const QVariant dateValue = values.at(m_dateColumn);
    std::optional<QDate> date;
    if (dateValue.typeId() == QMetaType::QDate || dateValue.typeId() == QMetaType::QDateTime)
        date = dateValue.toDate();
    else if (!dateValue.isNull())
        date = SendRuleActions::ReadListDate(dateValue.toString());
    if (date && !date->isValid())
        date.reset();

    const SendRuleActions::Outcome outcome = rule.ApplySendRuleDB(date);
    if (outcome.matched) {
        // A row whose move failed stays in the table (MoveAddr logged why).
        const bool leaves = rule.ruleMove()
                                ? SendRuleActions::MoveAddr(rule.moveFile(), GetRecordLine(values))
                                : rule.ruleRemove();
        if (leaves) {
            // A row that is sent leaves once its message was accepted.
            m_deletions.append({values, !outcome.send});
            // The index returns to LoadBatch as the recipient's source reference, which comes back
            // later through Accepted.
            deletion = m_deletions.size() - 1;
        }
    }
    if (outcome.send)
        return true;
    // A row the rule holds back is logged by its email text and is not sent.
    modUtility::WriteSkipLog(OutsideValues::Text(values.at(m_emailColumn)));
    return false;
}

bool DatabaseSource::LoadBatch(QString &error)
{
    const RecipientFilters &filters = m_job.recipientFilters();
    const bool withRule = m_job.sendRule().hasRule();
    qint32 recipients = 0;
    // Stops at the job's total NumberToSend, at GroupSize recipients in this batch, or when the
    // rows run out, whichever comes first.
    while (m_lNumberAddressCount < m_job.NumberToSend() && recipients < m_job.GroupSize()
           && m_hasRow) {
        ++m_lNumberAddressCount;
        const QVariantList values = rowValues();
        QStringList texts;
        texts.reserve(values.size());
        for (const QVariant &value : values)
            texts << OutsideValues::Text(value);

        QString address = texts.at(m_emailColumn);
        QString name = m_nameColumn >= 0 ? texts.at(m_nameColumn) : QString();
        // Without a name column or name text, ParseEmail splits the email field into an address
        // and a name.
        if (name.isEmpty()) {
            const QString field = address;
            m_job.ParseEmail(field, address, name);
        }
        address = CleanRecipientAddress(address);

        qint64 deletion = -1;
        // The checks short-circuit, so an invalid address never reaches the send rule and never
        // registers a deletion. The remove list is checked only after the rule.
        const bool passes = modUtility::IsValidEmailAddress(address)
                            && (!withRule || ApplySendRuleDB(values, deletion))
                            && filters.CheckFilterRemoveList(address);
        if (passes) {
            m_job.AddToBatch(
                {address, name, texts, deletion, m_job.StartPos() + m_lNumberAddressCount - 1});
            ++recipients;
        } else {
            // Never sent, so a row the rule takes out leaves now.
            if (deletion >= 0)
                m_deletions[deletion].confirmed = true;
            m_job.AddSkipped(address + QStringLiteral(";Email address is matched to the filter "));
        }
        m_hasRow = nextRow();
    }
    // Recipients already added to the batch stay there even when a later read fails.
    if (m_readError.isEmpty())
        return true;
    error = QStringLiteral("Load Database Mailing List error: ") + m_readError;
    WriteErrorLog(QStringLiteral("clsSendMailX_LoadDbMailingList error: ") + m_readError);
    return false;
}

void DatabaseSource::Accepted(qint64 sourceRef)
{
    // A reference of −1 (no deletion) or any other out-of-range value is ignored.
    if (sourceRef >= 0 && sourceRef < m_deletions.size())
        m_deletions[sourceRef].confirmed = true;
}

void DatabaseSource::Finish()
{
    // The read query is released before any DELETE or INSERT runs on the same connection.
    m_rows = QSqlQuery();
    m_hasRow = false;
    bool anyConfirmed = false;
    for (const Deletion &deletion : std::as_const(m_deletions))
        anyConfirmed = anyConfirmed || deletion.confirmed;
    if (anyConfirmed && m_db.isOpen()) {
        // A key the rows were not read with (SQLite's own rowid, say) cannot
        // find them again.
        const QSqlIndex key = m_db.database().primaryIndex(m_table);
        // The table's primary key columns. If any of them was not among the columns read, the key
        // is dropped and rows are matched on every column instead.
        for (int i = 0; i < key.count(); ++i)
            m_keyColumns << key.fieldName(i);
        if (std::any_of(m_keyColumns.cbegin(), m_keyColumns.cend(),
                        [this](const QString &column) { return !m_vFieldName.contains(column); }))
            m_keyColumns.clear();
        for (const Deletion &deletion : std::as_const(m_deletions)) {
            if (deletion.confirmed)
                deleteRow(deletion.values);
        }
    }
    m_deletions.clear();
    m_db.close();
}

void DatabaseSource::deleteRow(const QVariantList &values)
{
    const auto fail = [&values](const QString &why) {
        WriteErrorLog(QStringLiteral("clsSendMail_ApplySendRuleDB error: ") + why
                      + QStringLiteral(" - the row stays in the table: ") + GetRecordLine(values));
    };
    const bool byKey = !m_keyColumns.isEmpty();
    const QStringList &columns = byKey ? m_keyColumns : m_vFieldName;
    QStringList conditions;
    QVariantList bound;
    for (const QString &column : columns) {
        // Null values are matched with IS NULL, because "= ?" with a null binding matches no row
        // in SQL.
        const QVariant value = values.value(m_vFieldName.indexOf(column));
        if (value.isNull()) {
            conditions << m_db.quoted(column) + QStringLiteral(" IS NULL");
        } else {
            conditions << m_db.quoted(column) + QStringLiteral(" = ?");
            bound << value;
        }
    }
    QSqlDatabase db = m_db.database();
    // Each row gets its own transaction, so one failed row is rolled back and logged without
    // touching the others.
    if (!db.transaction())
        return fail(db.lastError().text());
    const auto rollBack = [&](const QSqlQuery &query) {
        const QString why = query.lastError().text();
        db.rollback();
        fail(why);
    };
    QSqlQuery remove(db);
    if (!remove.prepare(QStringLiteral("DELETE FROM ") + m_db.quoted(m_table)
                        + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))))
        return rollBack(remove);
    for (const QVariant &value : std::as_const(bound))
        remove.addBindValue(value);
    if (!remove.exec())
        return rollBack(remove);
    // Without a key every identical row matched: all but one go back.
    const int removed = remove.numRowsAffected();
    // Nothing matched, so the row is reported as no longer in the table and remains untouched.
    if (removed == 0) {
        db.rollback();
        return fail(QStringLiteral("the row is no longer in the table"));
    }
    // Without a key, identical rows were all deleted, so removed − 1 copies are inserted again.
    // For example, three identical rows give three deletions and two inserts, a net removal of
    // one.
    if (!byKey && removed > 1) {
        QStringList names;
        QStringList marks;
        for (const QString &column : std::as_const(m_vFieldName)) {
            names << m_db.quoted(column);
            marks << QStringLiteral("?");
        }
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO ") + m_db.quoted(m_table)
                            + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                            + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
                            + QLatin1Char(')')))
            return rollBack(insert);
        // The same prepared INSERT is rebound by position on each pass, with the row's values in
        // table-column order.
        for (int copy = 1; copy < removed; ++copy) {
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values.at(i));
            if (!insert.exec())
                return rollBack(insert);
        }
    }
    // A failed commit is only logged; the row may still be in the table.
    if (!db.commit())
        fail(db.lastError().text());
}
