#pragma once

#include "OutsideDatabase.h"
#include "RecipientSource.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The recipients of a table of an outside database, named by a
// DatabaseListLocation, as the sending engine's batch loop reads them. The
// campaign filter narrows the rows in the query (with bound values; for the
// Access driver, which takes none, the reader compares the values itself,
// without regard to case). Rows are read forward, one batch at a time.
//
// Rows the send rule moves or removes are deleted when the job ends, once
// the rows are read: a row that is also sent only when its message was
// accepted, a moved row only when the move succeeded. A delete matches the
// table's primary key, else every column, and takes one row; a delete that
// fails keeps the row and is logged.
class DatabaseSource final : public RecipientSource
{
public:
    // The job must outlive the source; location is the job's ToRecipient.
    DatabaseSource(RecipientJob &job, const QString &location);
    ~DatabaseSource() override;

    QString LoopPrefix() const override;
    qint32 LoaderCode() const override;

    std::optional<SendCompletion> Open() override;
    bool LoadBatch(QString &error) override;
    qint32 NumberAddressCount() const override { return m_lNumberAddressCount; }
    void Accepted(qint64 sourceRef) override;
    void Finish() override;

    // The row as one line: each value as text ("Can't display" for a null),
    // joined by ",".
    static QString GetRecordLine(const QVariantList &values);

private:
    // A row the send rule takes out of the table; deleted at the end once
    // confirmed.
    struct Deletion
    {
        QVariantList values; // the row's values, by column
        bool confirmed = false;
    };

    // Logs the text with "SendDbMailingList: " and ends the job with it.
    SendCompletion refuse(qint32 code, const QString &text) const;
    // A run-time failure: logged, and the job ends with 30011.
    SendCompletion failure(const QString &description) const;
    bool findColumns(const QSqlRecord &columns);
    // The filter's condition and its values, when the database compares them.
    QString whereClause() const;
    bool passesFilter() const;
    // The next row the filter lets through; false at the end or on a read
    // failure (m_readError set).
    bool nextRow();
    bool count(qint32 &total);
    bool openRows();
    QVariantList rowValues() const;
    // False when the rule does not send the row; may record a deletion.
    bool ApplySendRuleDB(const QVariantList &values, qint64 &deletion);
    void deleteRow(const QVariantList &values);

    RecipientJob &m_job;
    QString m_location;
    QString m_table;
    OutsideDatabase m_db;
    QSqlQuery m_rows;
    bool m_hasRow = false;
    QString m_readError;

    QStringList m_vFieldName;
    QList<int> m_queryColumn; // each name's column in the query
    qsizetype m_emailColumn = -1;
    qsizetype m_nameColumn = -1;
    qsizetype m_dateColumn = -1;
    qsizetype m_filterColumn = -1;
    QStringList m_filterValues;
    QStringList m_keyColumns; // the primary key, or every column

    qint32 m_lNumberAddressCount = 0;
    QList<Deletion> m_deletions;
};
