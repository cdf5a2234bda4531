/*
 * Implements a Qt SQL driver over the ODBC wide-character API. OdbcDriver opens the environment
 * and connection handles, answers table, column and primary-key questions through catalog calls,
 * quotes identifiers, and runs transactions by switching autocommit. OdbcResult runs one statement
 * at a time: reset executes the text directly, while prepare followed by exec binds values and
 * then runs it. afterExecute describes the columns, and fetch reads rows on demand, converting
 * each value from text or bytes into the column's Qt type. Results share the driver's connection
 * handle and generation counter; close increments the counter, and a result whose recorded
 * generation differs neither uses nor frees its handle.
 */
#include "OdbcDriver.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// The casts in wide and fromWide hand a QString's UTF-16 buffer straight to the W functions, which
// works only when SQLWCHAR is two bytes wide.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use UTF-16 wide characters");

// The pointer lives only as long as the QString it came from, which is why bound text is kept in
// BoundValue::text until the statement has run.
SQLWCHAR *wide(const QString &text)
{
    return reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(text.utf16()));
}

// Lengths are always given: unixODBC miscounts some NUL-ended wide texts
// when it converts them for a narrow driver.
SQLSMALLINT shortLength(const QString &text)
{
    // The length is in characters, capped at SHRT_MAX because SQLSMALLINT cannot hold more; the
    // driver sees at most the first 32767 characters of a longer text.
    return SQLSMALLINT(qMin<qsizetype>(text.size(), SHRT_MAX));
}

// Used for statement text, whose SQLINTEGER length needs no such cap.
SQLINTEGER longLength(const QString &text)
{
    return SQLINTEGER(text.size());
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    // A length of -1 reads up to the first NUL, as done for the diagnostic state.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// Every diagnostic record of a handle, "message (state)" joined by "; ".
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLINTEGER *nativeCode = nullptr)
{
    QStringList messages;
    // Records are numbered from 1. The loop ends at the first record SQLGetDiagRecW does not
    // return successfully, so a handle with no diagnostics yields an empty string.
    for (SQLSMALLINT record = 1;; ++record) {
        // Five state characters plus a NUL, zeroed so that a state the driver leaves unwritten
        // reads as empty.
        SQLWCHAR state[6] = {};
        SQLWCHAR message[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // Only the first record's native code is reported, and it becomes the QSqlError's error
        // code.
        if (record == 1 && nativeCode)
            *nativeCode = native;
        // length is the full message length even when the buffer cut the message short, so it is
        // capped one below the buffer size to leave room for the NUL: a 1500-character message is
        // read as its first 1023 characters.
        const QString text =
            fromWide(message, qMin<qsizetype>(length, qsizetype(std::size(message)) - 1)).trimmed();
        // Some drivers (MDB Tools) leave the state empty, starting with a NUL.
        const QString stateText = fromWide(state, -1);
        messages << (stateText.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, stateText));
    }
    return messages.join(QLatin1String("; "));
}

QSqlError makeError(const QString &what, QSqlError::ErrorType type, SQLSMALLINT handleType,
                    SQLHANDLE handle)
{
    SQLINTEGER native = 0;
    const QString detail = diagnostics(handleType, handle, &native);
    // A native code of 0 gives an empty code string rather than "0".
    return QSqlError(what, detail, type, native ? QString::number(native) : QString());
}

// Stands around a name escapeIdentifier could not make safe, so the
// statement holding it is refused before it reaches the driver. A
// noncharacter, which no SQL text holds.
constexpr QChar RefusedNameMark(0xFFFF);

// The name marked as refused in the statement, or nothing when none is.
std::optional<QString> refusedName(const QString &query)
{
    // Takes the text between the first mark and the next one, or everything after the first mark
    // when there is no second. For example, "SELECT x FROM " followed by the mark, "a-b" and the
    // mark gives "a-b".
    const qsizetype start = query.indexOf(RefusedNameMark);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = query.indexOf(RefusedNameMark, start + 1);
    return query.mid(start + 1, end < 0 ? -1 : end - start - 1);
}

QSqlError refusedNameError(const QString &name)
{
    return QSqlError(QStringLiteral("The name '%1' cannot be used in a statement").arg(name),
                     QStringLiteral("the ODBC driver has no identifier quote character, so only "
                                    "names of letters, digits and '_' can be written"),
                     QSqlError::StatementError);
}

QSqlError notOpen()
{
    return QSqlError(QStringLiteral("The database is not open"), QString(),
                     QSqlError::ConnectionError);
}

QMetaType metaTypeFor(SQLSMALLINT sqlType)
{
    // Both the ODBC 3 date and time codes (SQL_TYPE_*) and the older ODBC 2 codes are listed,
    // since a driver may report either. Every integer width maps to LongLong, so a column of any
    // size fits one type.
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return QMetaType(QMetaType::LongLong);
    case SQL_BIT:
        return QMetaType(QMetaType::Bool);
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType(QMetaType::Double);
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return QMetaType(QMetaType::QByteArray);
    default:
        // Text, and exact numbers kept as text so no digit is lost.
        return QMetaType(QMetaType::QString);
    }
}

// "2021-12-02 10:30:00.250000000" and its date and time parts.
QDateTime dateTimeFromText(const QString &text)
{
    QString iso = text.trimmed();
    // The space between date and time becomes 'T' for the ISO parser, and only three fraction
    // digits are kept because Qt::ISODateWithMs reads milliseconds. "2021-12-02
    // 10:30:00.250000000" becomes "2021-12-02T10:30:00.250"; a shorter fraction is kept as it is.
    iso.replace(QLatin1Char(' '), QLatin1Char('T'));
    const qsizetype dot = iso.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        iso.truncate(dot + 4); // milliseconds
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

// A value read as text, made into the column's type; text that does not
// read as that type is kept as it is rather than lost.
QVariant fromText(const QString &text, QMetaType type)
{
    bool ok = false;
    switch (type.id()) {
    case QMetaType::LongLong: {
        // Surrounding whitespace is ignored. Text such as "12.5" in an integer column fails
        // toLongLong and is returned as the string.
        const qlonglong value = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    case QMetaType::Bool:
        // Only exactly "1" or "0" become a bool; anything else, such as "true", stays as text.
        if (text == QLatin1String("1") || text == QLatin1String("0"))
            return text == QLatin1String("1");
        return text;
    case QMetaType::Double: {
        const double value = text.trimmed().toDouble(&ok);
        return ok ? QVariant(value) : QVariant(text);
    }
    case QMetaType::QDate: {
        // Only the first ten characters, the yyyy-MM-dd part, are parsed, so a date followed by a
        // time still reads: "2021-12-02 00:00:00" gives 2 December 2021.
        const QDate date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    case QMetaType::QTime: {
        const QString time = text.trimmed();
        // A bare time such as "10:30:00" gets a fixed date in front so the timestamp parser can
        // read it. Text that already holds a '-' is taken to carry its own date.
        const QDateTime when = dateTimeFromText(
            time.contains(QLatin1Char('-')) ? time : QLatin1String("2000-01-01T") + time);
        return when.isValid() ? QVariant(when.time()) : QVariant(text);
    }
    case QMetaType::QDateTime: {
        const QDateTime when = dateTimeFromText(text);
        return when.isValid() ? QVariant(when) : QVariant(text);
    }
    default:
        return text;
    }
}

// One bound input value, kept alive until the statement has run.
struct BoundValue
{
    QString text;
    QByteArray bytes;
    qint64 integer = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT timestamp = {};
    SQL_DATE_STRUCT date = {};
    // Holds the byte count for text and binary values, or SQL_NULL_DATA for a null. For fixed-size
    // C types ODBC takes the length from the type and looks here only for null.
    SQLLEN indicator = 0;
};

} // namespace

// Owns at most one statement handle at a time. Rows are read lazily and cached in m_rows; a
// forward-only result keeps only the newest row.
class OdbcResult final : public QSqlResult
{
public:
    explicit OdbcResult(const OdbcDriver *driver)
        : QSqlResult(driver)
    {}
    // Frees the handle only while its connection is still the one the handle was made on.
    ~OdbcResult() override { freeStatement(); }

protected:
    bool reset(const QString &query) override;
    bool prepare(const QString &query) override;
    bool exec() override;
    bool fetch(int index) override;
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override;
    QVariant data(int column) override;
    bool isNull(int column) override { return data(column).isNull(); }
    // Reported as unknown, because rows are counted only as they are fetched.
    int size() override { return -1; }
    // Stays -1 until a statement with no result columns has run; after that it holds SQLRowCount's
    // value.
    int numRowsAffected() override { return int(m_rowsAffected); }
    QSqlRecord record() const override { return m_record; }

private:
    const OdbcDriver *odbcDriver() const { return static_cast<const OdbcDriver *>(driver()); }
    bool newStatement();
    bool statementAlive() const;
    void freeStatement();
    void clearRows();
    bool bindValues();
    bool afterExecute(SQLRETURN rc);
    bool ensureRow(int index);
    bool readRow(QVariantList &row);
    std::optional<QVariant> readValue(SQLUSMALLINT column, SQLSMALLINT sqlType);
    bool readChunks(SQLUSMALLINT column, SQLSMALLINT cType, QByteArray &data, bool &isNull);
    void failStatement(const QString &what);
    void failColumn(SQLUSMALLINT column);
    // True, with the error set, when the statement holds a name the driver
    // could not quote; nothing is sent to the driver then.
    bool refuseMarkedName(const QString &query);

    SQLHSTMT m_stmt = nullptr;
    // The driver's m_connectionGeneration at the moment the handle was allocated, which
    // statementAlive compares.
    quint64 m_generation = 0;
    std::vector<BoundValue> m_bound;
    // The SQL type of each result column from SQLDescribeColW, with index 0 for column 1. It
    // decides how readValue reads each value.
    std::vector<SQLSMALLINT> m_columnTypes;
    QSqlRecord m_record;
    QList<QVariantList> m_rows; // m_rows[0] is row m_firstRow
    int m_firstRow = 0;
    // Set once SQLFetch reports no more rows, a fetch fails, or the statement gave no result set,
    // so ensureRow stops calling the driver.
    bool m_exhausted = false;
    SQLLEN m_rowsAffected = -1;
};

bool OdbcResult::newStatement()
{
    // Frees any earlier handle and cached rows first, so a result never holds more than one
    // statement.
    freeStatement();
    clearRows();
    const OdbcDriver *d = odbcDriver();
    if (!d || !d->isOpen()) {
        setLastError(notOpen());
        return false;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, d->m_dbc, &m_stmt))) {
        setLastError(makeError(QStringLiteral("Unable to allocate a statement"),
                               QSqlError::StatementError, SQL_HANDLE_DBC, d->m_dbc));
        // Kept null so that statementAlive and freeStatement treat the result as having no handle.
        m_stmt = nullptr;
        return false;
    }
    m_generation = d->m_connectionGeneration;
    return true;
}

// False once the connection the statement was made on has closed, even when
// it was opened again: the close freed the statement, and its handle may
// belong to another statement by now.
bool OdbcResult::statementAlive() const
{
    const OdbcDriver *d = odbcDriver();
    return m_stmt && d && d->isOpen() && d->m_connectionGeneration == m_generation;
}

void OdbcResult::freeStatement()
{
    if (statementAlive())
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    // Cleared in both cases, so the handle value is never used after this point.
    m_stmt = nullptr;
}

void OdbcResult::clearRows()
{
    // Leaves the statement handle alone and resets only what describes the last execution.
    m_rows.clear();
    m_firstRow = 0;
    m_exhausted = false;
    m_columnTypes.clear();
    m_record.clear();
    m_rowsAffected = -1;
}

void OdbcResult::failStatement(const QString &what)
{
    // Diagnostics are read from the statement handle, so this must run before any other call on
    // that handle replaces them.
    setLastError(makeError(what, QSqlError::StatementError, SQL_HANDLE_STMT, m_stmt));
}

// The description names the column beside the driver's own words, since a
// reader sees only the description.
void OdbcResult::failColumn(SQLUSMALLINT column)
{
    // column uses ODBC's 1-based numbering, while the record is 0-based.
    const QString what =
        QStringLiteral("Unable to read column \"%1\"").arg(m_record.fieldName(column - 1));
    const QSqlError driverError =
        makeError(what, QSqlError::StatementError, SQL_HANDLE_STMT, m_stmt);
    const QString detail = driverError.databaseText();
    // When the driver gives no diagnostics, the detail repeats the description rather than staying
    // empty.
    setLastError(QSqlError(what, detail.isEmpty() ? what : what + QStringLiteral(": ") + detail,
                           QSqlError::StatementError, driverError.nativeErrorCode()));
}

bool OdbcResult::refuseMarkedName(const QString &query)
{
    const std::optional<QString> name = refusedName(query);
    if (!name)
        return false;
    // The earlier handle and rows are dropped, so a refused statement leaves nothing from the
    // previous one readable.
    freeStatement();
    clearRows();
    setLastError(refusedNameError(*name));
    return true;
}

bool OdbcResult::reset(const QString &query)
{
    // The result goes inactive and before the first row first, so a failed statement leaves no
    // earlier rows reachable.
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (refuseMarkedName(query) || !newStatement())
        return false;
    // SQLExecDirectW prepares and runs in one call; afterExecute turns the outcome into the active
    // state.
    return afterExecute(SQLExecDirectW(m_stmt, wide(query), longLength(query)));
}

bool OdbcResult::prepare(const QString &query)
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    if (refuseMarkedName(query) || !newStatement())
        return false;
    // On success the statement stays unexecuted, and the result inactive, until exec binds the
    // values and runs it.
    if (!SQL_SUCCEEDED(SQLPrepareW(m_stmt, wide(query), longLength(query)))) {
        failStatement(QStringLiteral("Unable to prepare statement"));
        return false;
    }
    return true;
}

bool OdbcResult::exec()
{
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    // A null handle means neither prepare nor reset left a statement behind.
    if (!m_stmt) {
        setLastError(QSqlError(QStringLiteral("No statement was prepared"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    if (!statementAlive()) {
        // Cleared without SQLFreeHandle, because statementAlive shows the connection closed or
        // reopened after this handle was made.
        m_stmt = nullptr; // freed with its connection
        setLastError(notOpen());
        return false;
    }
    // SQL_CLOSE discards any pending result set from the previous run but keeps the prepared
    // statement, so it can be executed again.
    SQLFreeStmt(m_stmt, SQL_CLOSE);
    clearRows();
    if (!bindValues())
        return false;
    return afterExecute(SQLExecute(m_stmt));
}

bool OdbcResult::bindValues()
{
    // Earlier bindings are dropped before m_bound is rebuilt below, so the driver holds no pointer
    // into the old slots.
    SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
    const QVariantList values = boundValues();
    // The vector is sized once, before any binding, so the slot addresses given to the driver do
    // not move while later values are bound.
    m_bound.assign(values.size(), BoundValue());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values[i];
        BoundValue &slot = m_bound[i];
        // The defaults describe a null: a wide-text parameter of size 1 with no buffer, which the
        // SQL_NULL_DATA indicator marks as null.
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN columnSize = 1;
        SQLPOINTER buffer = nullptr;
        SQLLEN bufferLength = 0;
        // The null check comes before the type check, so a null QVariant of any type binds as
        // null.
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            slot.indicator = SQL_NULL_DATA;
            break;
        case QMetaType::Bool:
            slot.bit = value.toBool() ? 1 : 0;
            cType = SQL_C_BIT;
            sqlType = SQL_BIT;
            buffer = &slot.bit;
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            // Every listed integer type is widened to one 64-bit value and bound as BIGINT.
            slot.integer = value.toLongLong();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            buffer = &slot.integer;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            slot.real = value.toDouble();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            buffer = &slot.real;
            break;
        case QMetaType::QDate: {
            // A date alone, so a date column is not given a time it never had.
            const QDate date = value.toDate();
            slot.date = {SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()),
                         SQLUSMALLINT(date.day())};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            // Ten is the width of "yyyy-mm-dd".
            columnSize = 10;
            buffer = &slot.date;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime when = value.toDateTime();
            const QDate date = when.date();
            const QTime time = when.time();
            // Milliseconds become nanoseconds in the fraction field, so 250 ms gives 250000000.
            // The column size of 23 is the width of "yyyy-mm-dd hh:mm:ss.fff".
            slot.timestamp = {SQLSMALLINT(date.year()),           SQLUSMALLINT(date.month()),
                              SQLUSMALLINT(date.day()),           SQLUSMALLINT(time.hour()),
                              SQLUSMALLINT(time.minute()),        SQLUSMALLINT(time.second()),
                              SQLUINTEGER(time.msec()) * 1000000u};
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            columnSize = 23;
            buffer = &slot.timestamp;
            break;
        }
        case QMetaType::QByteArray:
            slot.bytes = value.toByteArray();
            slot.indicator = slot.bytes.size();
            cType = SQL_C_BINARY;
            sqlType = SQL_LONGVARBINARY;
            // An empty array still declares a column size of 1, while its indicator stays 0, so an
            // empty value is sent.
            columnSize = qMax<SQLULEN>(1, slot.bytes.size());
            buffer = slot.bytes.data();
            bufferLength = slot.bytes.size();
            break;
        default:
            // Every other type, strings included, is sent as its toString text. The indicator
            // counts bytes and the column size counts characters: "abc" gives 6 and 3. No NUL is
            // needed because the indicator gives the length.
            slot.text = value.toString();
            slot.indicator = slot.text.size() * SQLLEN(sizeof(SQLWCHAR));
            columnSize = qMax<SQLULEN>(1, slot.text.size());
            buffer = wide(slot.text);
            bufferLength = slot.indicator;
            break;
        }
        const SQLRETURN rc =
            SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType, sqlType,
                             columnSize, 0, buffer, bufferLength, &slot.indicator);
        if (!SQL_SUCCEEDED(rc)) {
            failStatement(QStringLiteral("Unable to bind value %1").arg(i + 1));
            return false;
        }
    }
    return true;
}

bool OdbcResult::afterExecute(SQLRETURN rc)
{
    // SQL_NO_DATA counts as success; ODBC returns it, for example, for an update or delete that
    // touches no rows.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        failStatement(QStringLiteral("Unable to execute statement"));
        return false;
    }
    SQLSMALLINT columns = 0;
    // The column count tells a query from other statements. With zero columns there are no rows to
    // read, so the row count is taken and fetching ends at once.
    SQLNumResultCols(m_stmt, &columns);
    setSelect(columns > 0);
    if (columns == 0) {
        SQLRowCount(m_stmt, &m_rowsAffected);
        m_exhausted = true;
    }
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN columnSize = 0;
        SQLDescribeColW(m_stmt, column, name, SQLSMALLINT(std::size(name)), &nameLength, &sqlType,
                        &columnSize, &digits, &nullable);
        // The name length is capped to the buffer, as in diagnostics, so longer names are cut to
        // 255 characters.
        QSqlField field(fromWide(name, qMin<qsizetype>(nameLength, std::size(name) - 1)),
                        metaTypeFor(sqlType));
        // Only SQL_NO_NULLS marks a field as required; unknown nullability counts as optional.
        field.setRequiredStatus(nullable == SQL_NO_NULLS ? QSqlField::Required
                                                         : QSqlField::Optional);
        m_record.append(field);
        m_columnTypes.push_back(sqlType);
    }
    setActive(true);
    return true;
}

bool OdbcResult::ensureRow(int index)
{
    // Reads rows from the driver until index is cached or the rows run out. A forward-only result
    // keeps only the newest row and moves m_firstRow along: after rows 0, 1 and 2, m_firstRow is 2
    // and m_rows holds row 2 alone. An index below m_firstRow then fails, because that row is
    // gone.
    while (index >= m_firstRow + m_rows.size()) {
        if (m_exhausted)
            return false;
        QVariantList row;
        if (!readRow(row)) {
            // A failed read also ends fetching, so the row is not tried again; lastError tells a
            // failure apart from the end of the rows.
            m_exhausted = true;
            return false;
        }
        if (isForwardOnly()) {
            m_firstRow += int(m_rows.size());
            m_rows.clear();
        }
        m_rows.append(row);
    }
    return index >= m_firstRow;
}

bool OdbcResult::fetch(int index)
{
    if (!isActive() || !isSelect() || index < 0 || !ensureRow(index))
        return false;
    setAt(index);
    return true;
}

bool OdbcResult::fetchLast()
{
    if (!isActive() || !isSelect())
        return false;
    // The loop body is empty: each call reads one more row, until ensureRow returns false at the
    // end.
    while (ensureRow(m_firstRow + int(m_rows.size()))) {
    }
    // An empty result set has no last row.
    if (m_rows.isEmpty())
        return false;
    setAt(m_firstRow + int(m_rows.size()) - 1);
    return true;
}

QVariant OdbcResult::data(int column)
{
    // at() is an absolute row number, so m_firstRow is subtracted to index the cache. A position
    // outside the cache gives an invalid QVariant.
    const int row = at() - m_firstRow;
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

bool OdbcResult::readRow(QVariantList &row)
{
    // A statement whose connection has closed cannot fetch, even if the handle value is still set.
    if (!statementAlive()) {
        setLastError(notOpen());
        return false;
    }
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(rc)) {
        failStatement(QStringLiteral("Unable to fetch row"));
        return false;
    }
    // A value that cannot be read fails the row: read as Null it would pass
    // for an empty cell.
    row.reserve(qsizetype(m_columnTypes.size()));
    for (size_t i = 0; i < m_columnTypes.size(); ++i) {
        const auto column = SQLUSMALLINT(i + 1);
        // Columns are read with SQLGetData in ascending order from 1, the order ODBC allows every
        // driver to require.
        const std::optional<QVariant> value = readValue(column, m_columnTypes[i]);
        if (!value) {
            failColumn(column);
            return false;
        }
        row.append(*value);
    }
    return true;
}

// Reads a text or binary value of any length in chunks.
bool OdbcResult::readChunks(SQLUSMALLINT column, SQLSMALLINT cType, QByteArray &data, bool &isNull)
{
    // A text chunk ends with a wide NUL that is not part of the value.
    const SQLLEN terminator = cType == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    // Each SQLGetData call fills at most these 8192 bytes. Longer values come back in several
    // calls, each one continuing where the last stopped.
    char buffer[8192];
    isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_stmt, column, cType, buffer, sizeof(buffer), &indicator);
        // No data means the previous call already returned the rest of the value.
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        // A 5000-character text is 10000 bytes. The first call reports 10000, which is more than
        // 8190, so 8190 bytes (4095 characters) are kept. The second call reports 1810, which
        // fits, so those bytes are appended and reading ends.
        const bool truncated =
            indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof(buffer)) - terminator;
        const SQLLEN chunk = truncated ? SQLLEN(sizeof(buffer)) - terminator : indicator;
        data.append(buffer, chunk);
        if (!truncated)
            return true;
    }
}

// Nothing when the driver cannot give the value.
std::optional<QVariant> OdbcResult::readValue(SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    const QMetaType type = metaTypeFor(sqlType);
    const bool binary = type.id() == QMetaType::QByteArray;
    // Every other value is read as text, the one conversion all drivers get
    // right (MDB Tools ignores the type asked for numbers and dates), and
    // then made into the column's type.
    QByteArray bytes;
    bool isNull = false;
    if (!readChunks(column, binary ? SQL_C_BINARY : SQL_C_WCHAR, bytes, isNull))
        return std::nullopt;
    // A null keeps the column's type, so a null integer gives a null LongLong variant.
    if (isNull)
        return QVariant(type);
    if (binary)
        return bytes;
    const QString text = fromWide(reinterpret_cast<const SQLWCHAR *>(bytes.constData()),
                                  bytes.size() / qsizetype(sizeof(SQLWCHAR)));
    return fromText(text, type);
}

OdbcDriver::OdbcDriver(QObject *parent)
    : QSqlDriver(parent)
{}

OdbcDriver::~OdbcDriver()
{
    // Closing frees the connection and environment handles and changes the generation that results
    // check.
    close();
}

QString OdbcDriver::connectionAttribute(QStringView name, const QString &value)
{
    // Produces name=value for a connection string. The value is wrapped in braces, with each '}'
    // doubled, when it holds ';', '{' or '}' or starts or ends with a space: PWD and "a;b}" give
    // "PWD={a;b}}}".
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{'))
                             || value.contains(QLatin1Char('}'))
                             || value.startsWith(QLatin1Char(' '))
                             || value.endsWith(QLatin1Char(' '));
    if (!needsBraces)
        return name + QLatin1Char('=') + value;
    return name + QLatin1String("={")
           + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) + QLatin1Char('}');
}

bool OdbcDriver::open(const QString &database, const QString &user, const QString &password,
                      const QString &, int, const QString &)
{
    // Closing first frees any earlier handles and increments the generation, so statements from
    // the previous connection are no longer used.
    close();
    const auto fail = [this](const QString &what, SQLSMALLINT handleType, SQLHANDLE handle) {
        // The error is read before freeHandles, because the diagnostics belong to the handle that
        // is about to be freed.
        setLastError(makeError(what, QSqlError::ConnectionError, handleType, handle));
        freeHandles();
        setOpenError(true);
        return false;
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
        m_env = nullptr;
        setLastError(QSqlError(QStringLiteral("Unable to start ODBC"), QString(),
                               QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // ODBC 3 behaviour has to be declared on the environment before a connection handle is
    // allocated from it.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
        m_dbc = nullptr;
        return fail(QStringLiteral("Unable to start ODBC"), SQL_HANDLE_ENV, m_env);
    }
    if (m_loginTimeout > 0) {
        // Not every driver takes it; the log-on then waits as long as the driver does.
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(SQLULEN(m_loginTimeout)), SQL_IS_UINTEGER);
    }
    SQLRETURN rc;
    // A database string containing '=' is treated as a full connection string, and user and
    // password are not passed. Otherwise the string names a data source, and user and password go
    // alongside. SQL_DRIVER_NOPROMPT rules out any dialog.
    if (database.contains(QLatin1Char('='))) {
        rc = SQLDriverConnectW(m_dbc, nullptr, wide(database), shortLength(database), nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT);
    } else {
        rc = SQLConnectW(m_dbc, wide(database), shortLength(database), wide(user),
                         shortLength(user), wide(password), shortLength(password));
    }
    if (!SQL_SUCCEEDED(rc))
        return fail(QStringLiteral("Unable to connect"), SQL_HANDLE_DBC, m_dbc);
    if (!m_currentCatalog.isEmpty()) {
        // Ended by its NUL: unixODBC reads a length given in bytes as
        // characters when it converts for a narrow driver, past the text.
        rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, wide(m_currentCatalog), SQL_NTS);
        if (!SQL_SUCCEEDED(rc)) {
            // The error is captured before SQLDisconnect and freeHandles, which would discard the
            // diagnostics.
            const QSqlError error =
                makeError(QStringLiteral("Unable to use database %1").arg(m_currentCatalog),
                          QSqlError::ConnectionError, SQL_HANDLE_DBC, m_dbc);
            SQLDisconnect(m_dbc);
            freeHandles();
            setLastError(error);
            setOpenError(true);
            return false;
        }
    }
    // Asked in the narrow form into a zeroed buffer: the MDB Tools driver does
    // not end the text, and unixODBC's wide form then reads past its own copy.
    char quote[64] = {};
    SQLSMALLINT quoteLength = 0;
    // Cleared first, so a driver that does not answer leaves no quote character from an earlier
    // connection, and escapeIdentifier falls back to plain names.
    m_quote.clear();
    if (SQL_SUCCEEDED(
            SQLGetInfo(m_dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof(quote) - 1, &quoteLength))) {
        // At most 4 bytes are read, then trimmed, so a driver that answers a blank, as ODBC
        // specifies when identifiers cannot be quoted, yields an empty m_quote.
        m_quote = QString::fromUtf8(quote, qstrnlen(quote, 4)).trimmed();
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

void OdbcDriver::close()
{
    // Disconnects only an open connection; after a failed open the handles have already been
    // freed.
    if (m_dbc && isOpen())
        SQLDisconnect(m_dbc);
    freeHandles();
    // Incremented on every close, which tells every existing result that its statement handle is
    // no longer valid.
    ++m_connectionGeneration;
    setOpen(false);
}

void OdbcDriver::freeHandles()
{
    // The connection is freed before the environment it was allocated from.
    if (m_dbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    m_dbc = nullptr;
    m_env = nullptr;
}

bool OdbcDriver::hasFeature(DriverFeature feature) const
{
    // Any feature not listed, such as query size or named placeholders, is reported as
    // unsupported.
    switch (feature) {
    case PreparedQueries:
    case PositionalPlaceholders:
    case Transactions:
    case Unicode:
    case BLOB:
        return true;
    default:
        return false;
    }
}

QSqlResult *OdbcDriver::createResult() const
{
    // The caller owns the returned result.
    return new OdbcResult(this);
}

QStringList OdbcDriver::tables(QSql::TableType type) const
{
    QStringList wanted;
    // The wanted kinds are joined with commas for SQLTablesW, so Tables together with Views gives
    // "TABLE,VIEW".
    if (type & QSql::Tables)
        wanted << QStringLiteral("TABLE");
    if (type & QSql::Views)
        wanted << QStringLiteral("VIEW");
    if (type & QSql::SystemTables)
        wanted << QStringLiteral("SYSTEM TABLE");
    QStringList names;
    // When no kind is wanted, an empty list is returned without calling the driver.
    if (!isOpen() || wanted.isEmpty())
        return names;
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return names;
    const QString typeList = wanted.join(QLatin1Char(','));
    if (SQL_SUCCEEDED(SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, wide(typeList),
                                 shortLength(typeList)))) {
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            SQLWCHAR name[512] = {};
            SQLWCHAR kind[64] = {};
            SQLLEN nameLength = 0, kindLength = 0;
            // Column 3 is TABLE_NAME and column 4 is TABLE_TYPE. The lengths come back in bytes
            // and are halved below.
            SQLGetData(stmt, 3, SQL_C_WCHAR, name, sizeof(name), &nameLength);
            SQLGetData(stmt, 4, SQL_C_WCHAR, kind, sizeof(kind), &kindLength);
            if (nameLength <= 0 || kindLength <= 0)
                continue;
            const QString kindText =
                fromWide(kind, qMin<qsizetype>(kindLength / 2, qsizetype(std::size(kind)) - 1));
            // Rows are checked again against the wanted kinds, ignoring case; rows with a null or
            // empty name or type were already skipped.
            if (wanted.contains(kindText, Qt::CaseInsensitive)) {
                names << fromWide(name,
                                  qMin<qsizetype>(nameLength / 2, qsizetype(std::size(name)) - 1));
            }
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return names;
}

QString OdbcDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    // Always quoted, even when it looks quoted already: the names come from
    // outside databases. A driver without a quote character can take only a
    // plain name; any other is marked, and the statement holding it refused.
    if (m_quote.isEmpty()) {
        // A plain name passes unquoted; any other is wrapped in RefusedNameMark so that the
        // statement holding it is refused.
        if (isPlainIdentifier(identifier))
            return identifier;
        return RefusedNameMark + identifier + RefusedNameMark;
    }
    // Quote characters inside the name are doubled: with '"', a"b becomes "a""b", wrapped in
    // quotes.
    return m_quote + QString(identifier).replace(m_quote, m_quote + m_quote) + m_quote;
}

bool OdbcDriver::isPlainIdentifier(QStringView name)
{
    // The first character must be a letter or '_', and the rest letters, digits or '_'; isLetter
    // also accepts non-ASCII letters. "_t1" is plain, while "1t" and "my table" are not.
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetter() || c.isDigit() || c == u'_'; });
}

// Runs one catalog call on a fresh statement handle and reads the listed columns of every row as
// text, passing them to row. A null, empty or failed value gives an empty string, and values are
// cut to 511 characters. Once allocated, the handle is freed on every path.
template<typename Call, typename Row>
void OdbcDriver::readCatalog(Call call, std::initializer_list<int> columns, Row row) const
{
    if (!isOpen())
        return;
    SQLHSTMT stmt = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        return;
    if (SQL_SUCCEEDED(call(stmt))) {
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            QStringList values;
            for (const int column : columns) {
                SQLWCHAR text[512] = {};
                SQLLEN length = 0;
                const SQLRETURN rc = SQLGetData(stmt, SQLUSMALLINT(column), SQL_C_WCHAR, text,
                                                sizeof(text), &length);
                values << (SQL_SUCCEEDED(rc) && length > 0 ? fromWide(
                               text, qMin<qsizetype>(length / 2, qsizetype(std::size(text)) - 1))
                                                           : QString());
            }
            row(values);
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

QSqlRecord OdbcDriver::record(const QString &tableName) const
{
    QSqlRecord columns;
    // TABLE_NAME, COLUMN_NAME, DATA_TYPE. The name argument is a pattern to
    // some drivers ("_" matches any character), so rows of other tables are
    // left out here.
    readCatalog(
        [&tableName](SQLHSTMT stmt) {
            return SQLColumnsW(stmt, nullptr, 0, nullptr, 0, wide(tableName),
                               shortLength(tableName), nullptr, 0);
        },
        {3, 4, 5},
        [&](const QStringList &values) {
            // TABLE_NAME is compared ignoring case. DATA_TYPE arrives as text and is turned back
            // into the SQL type code.
            if (values[0].compare(tableName, Qt::CaseInsensitive) == 0)
                columns.append(QSqlField(values[1], metaTypeFor(SQLSMALLINT(values[2].toInt()))));
        });
    return columns;
}

QSqlIndex OdbcDriver::primaryIndex(const QString &tableName) const
{
    // COLUMN_NAME, KEY_SEQ.
    QList<std::pair<int, QString>> keyColumns;
    readCatalog(
        [&tableName](SQLHSTMT stmt) {
            return SQLPrimaryKeysW(stmt, nullptr, 0, nullptr, 0, wide(tableName),
                                   shortLength(tableName));
        },
        {4, 5},
        [&](const QStringList &values) {
            // Rows with an empty column name are skipped.
            if (!values[0].isEmpty())
                keyColumns.append({values[1].toInt(), values[0]});
        });
    // Pairs sort by KEY_SEQ first, so the index lists its columns in key order.
    std::sort(keyColumns.begin(), keyColumns.end());
    QSqlIndex index(tableName);
    for (const auto &[sequence, name] : std::as_const(keyColumns))
        index.append(QSqlField(name));
    return index;
}

bool OdbcDriver::beginTransaction()
{
    if (!isOpen())
        return false;
    // A transaction here means autocommit is off, so every statement until endTransaction belongs
    // to it.
    const SQLRETURN rc = SQLSetConnectAttrW(
        m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_OFF)),
        SQL_IS_UINTEGER);
    if (SQL_SUCCEEDED(rc))
        return true;
    setLastError(makeError(QStringLiteral("Unable to begin a transaction"),
                           QSqlError::TransactionError, SQL_HANDLE_DBC, m_dbc));
    return false;
}

bool OdbcDriver::endTransaction(short completion)
{
    if (!isOpen())
        return false;
    // completion is SQL_COMMIT or SQL_ROLLBACK, as passed by commitTransaction and
    // rollbackTransaction.
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    if (!SQL_SUCCEEDED(rc)) {
        setLastError(makeError(completion == SQL_COMMIT
                                   ? QStringLiteral("Unable to commit the transaction")
                                   : QStringLiteral("Unable to roll the transaction back"),
                               QSqlError::TransactionError, SQL_HANDLE_DBC, m_dbc));
    }
    // Autocommit is switched back on whether or not the commit or rollback succeeded. Any error
    // from SQLEndTran has already been recorded.
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_AUTOCOMMIT_ON)), SQL_IS_UINTEGER);
    return SQL_SUCCEEDED(rc);
}

bool OdbcDriver::commitTransaction()
{
    return endTransaction(SQL_COMMIT);
}

bool OdbcDriver::rollbackTransaction()
{
    return endTransaction(SQL_ROLLBACK);
}
