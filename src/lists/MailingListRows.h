#pragma once

#include <QByteArray>
#include <QCache>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The records of a list file as the list editor holds them: a list of a
// million lines must fit in little more memory than the file itself, so a
// record read from the file stays as its line's stored bytes (all lines in
// one buffer, each followed by CR LF, an offset and a length per row) and is
// split into fields only when asked. A record the user changed or typed is
// held as its fields. Stored lines that follow one another in the buffer
// are written back as one block.
//
// Fields beyond the list's columns are kept, so saving loses nothing.
class MailingListRows
{
public:
    MailingListRows();

    // Starts again with no rows and these column names; expectedBytes sizes
    // the buffer for the lines to come (the file's length).
    void reset(const QStringList &columns, qint64 expectedBytes = 0);

    const QStringList &columns() const { return m_columns; }
    qsizetype columnCount() const { return m_columns.size(); }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }

    // Appends a record kept as the bytes of its line.
    void appendStored(QByteArrayView bytes);
    // Makes room for this many rows in all.
    void reserveRows(qsizetype count) { m_rows.reserve(size_t(count)); }
    // Appends a record held as fields; no fields make a blank row.
    void appendFields(const QStringList &fields = {});

    // Every field of the row, those beyond the columns included.
    QStringList fields(qsizetype row) const;
    // The field of a column (from 0), empty where the row has none.
    QString cell(qsizetype row, qsizetype column) const;
    // The same for a view, which asks for each cell of a row in turn: the
    // split lines of rows recently shown are kept.
    QString shownCell(qsizetype row, qsizetype column) const;
    // From here on the row is held as its fields.
    void setCell(qsizetype row, qsizetype column, const QString &text);
    // True when no field of the row holds text.
    bool isBlank(qsizetype row) const;

    // The line's stored bytes when the row is kept as them and they are
    // text in the system's code page (so they can be written back as they
    // are); nothing otherwise.
    std::optional<QByteArrayView> storedSystemText(qsizetype row) const;

    void removeRow(qsizetype row);
    // Keeps the rows for which keep(row) is true, in their order.
    template<typename Keep> qsizetype removeRowsUnless(Keep keep);
    // Puts the rows in the given order: order[i] is the row that goes to i.
    void reorder(const std::vector<qsizetype> &order);

private:
    struct Row
    {
        qint64 offset = 0; // in m_bytes, for a stored row
        quint32 length : 31 = 0;
        quint32 systemText : 1 = 0;
        qint32 fields = -1; // index in m_fields when held as fields
    };

    QStringList split(const Row &row) const;
    QByteArrayView bytes(const Row &row) const;

    QStringList m_columns;
    QByteArray m_bytes;
    std::vector<Row> m_rows;
    std::vector<QStringList> m_fields;
    // Split lines of stored rows recently shown, by offset.
    mutable QCache<qint64, QStringList> m_split;
};

template<typename Keep> qsizetype MailingListRows::removeRowsUnless(Keep keep)
{
    qsizetype kept = 0;
    for (qsizetype row = 0; row < rowCount(); ++row) {
        if (keep(row))
            m_rows[size_t(kept++)] = m_rows[size_t(row)];
        else if (m_rows[size_t(row)].fields >= 0)
            m_fields[size_t(m_rows[size_t(row)].fields)] = QStringList();
    }
    const qsizetype removed = rowCount() - kept;
    m_rows.resize(size_t(kept));
    return removed;
}
