#pragma once

#include <QByteArray>
#include <QCache>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

class ListFileSnapshot;

// The records of a list file as the list editor holds them: a list of a
// million lines must fit in little more memory than the file itself, so a
// record read from the file stays as its line's stored bytes (all lines in
// one buffer, each followed by CR LF, an offset and a length per row) and is
// split into fields only when asked. A record the user changed or typed is
// held as its fields. Stored lines that follow one another in the buffer
// are written back as one block.
//
// Where the list was read from a file that is still held open, the stored
// lines that the file holds as they stand are known by their place in it,
// so a save can copy them from the file.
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

    // The file the stored lines are read from, held open; reset() lets it go.
    void setSourceFile(std::shared_ptr<const ListFileSnapshot> file);
    // The source file while it still holds what was read from it.
    const ListFileSnapshot *unchangedSourceFile() const;
    // Lets the source file go, to the caller.
    std::shared_ptr<const ListFileSnapshot> takeSourceFile();

    // Appends a record kept as the bytes of its line; fileOffset, unless -1,
    // is where the source file holds these bytes followed by CR LF.
    void appendStored(QByteArrayView bytes, qint64 fileOffset = -1);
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
    std::optional<QByteArrayView> storedSystemText(qsizetype row) const
    {
        const Row &r = m_rows[size_t(row)];
        if (r.held || !r.systemText)
            return std::nullopt;
        return bytes(r);
    }
    // Whether a line kept as its stored bytes holds an "@" (what a save
    // asks of every line), known without reading it again.
    bool storedHoldsAt(qsizetype row) const { return m_rows[size_t(row)].holdsAt; }
    // Splits stored bytes (a run of storedSystemText lines each with the CR
    // LF behind it) at the edges of what the source file holds: piece(bytes,
    // fileOffset) for each part in order, fileOffset -1 for a part only held
    // here.
    template<typename Piece> void forEachStoredPiece(QByteArrayView stored, Piece piece) const;

    void removeRow(qsizetype row);
    // Keeps the rows for which keep(row) is true, in their order.
    template<typename Keep> qsizetype removeRowsUnless(Keep keep);
    // Puts the rows in the given order: order[i] is the row that goes to i.
    void reorder(const std::vector<qsizetype> &order);

private:
    // Eight bytes a row, so a million rows take 8 MB. A line too long for
    // `length`, or lying beyond what `at` can reach, is held as its fields.
    struct Row
    {
        static constexpr qsizetype kMaxLength = (qsizetype(1) << 24) - 1;
        static constexpr qint64 kMaxAt = (qint64(1) << 37) - 1;

        quint64 held : 1 = 0; // held as fields
        quint64 systemText : 1 = 0;
        quint64 holdsAt : 1 = 0; // a stored line holds "@"
        quint64 length : 24 = 0; // of a stored line
        quint64 at : 37 = 0;     // offset in m_bytes, or index in m_fields when held
    };
    static_assert(sizeof(Row) == 8);

    // Bytes of m_bytes from bufferOffset on that the source file holds from
    // fileOffset on.
    struct FileSpan
    {
        qint64 bufferOffset = 0;
        qint64 fileOffset = 0;
        qint64 length = 0;
    };

    QStringList split(const Row &row) const;
    static QStringList split(QByteArrayView line);
    QByteArrayView bytes(const Row &row) const
    {
        return QByteArrayView(m_bytes.constData() + row.at, qsizetype(row.length));
    }
    void holdFields(Row &row, QStringList fields);
    void noteFileBytes(qint64 bufferOffset, qint64 fileOffset, qint64 length);

    QStringList m_columns;
    QByteArray m_bytes;
    std::vector<Row> m_rows;
    std::vector<QStringList> m_fields;
    std::shared_ptr<const ListFileSnapshot> m_sourceFile;
    std::vector<FileSpan> m_fileSpans;
    // Split lines of stored rows recently shown, by offset.
    mutable QCache<qint64, QStringList> m_split;
};

template<typename Keep> qsizetype MailingListRows::removeRowsUnless(Keep keep)
{
    qsizetype kept = 0;
    for (qsizetype row = 0; row < rowCount(); ++row) {
        const Row r = m_rows[size_t(row)];
        if (keep(row))
            m_rows[size_t(kept++)] = r;
        else if (r.held)
            m_fields[size_t(r.at)] = QStringList();
    }
    const qsizetype removed = rowCount() - kept;
    m_rows.resize(size_t(kept));
    return removed;
}

template<typename Piece>
void MailingListRows::forEachStoredPiece(QByteArrayView stored, Piece piece) const
{
    qint64 from = stored.data() - m_bytes.constData();
    const qint64 end = from + stored.size();
    // The first span that ends behind `from`.
    auto span =
        std::partition_point(m_fileSpans.cbegin(), m_fileSpans.cend(), [from](const FileSpan &s) {
            return s.bufferOffset + s.length <= from;
        });
    while (from < end) {
        if (span == m_fileSpans.cend() || span->bufferOffset >= end) {
            piece(QByteArrayView(m_bytes.constData() + from, end - from), qint64(-1));
            return;
        }
        if (span->bufferOffset > from) {
            piece(QByteArrayView(m_bytes.constData() + from, span->bufferOffset - from),
                  qint64(-1));
            from = span->bufferOffset;
        }
        const qint64 to = std::min(end, span->bufferOffset + span->length);
        piece(QByteArrayView(m_bytes.constData() + from, to - from),
              span->fileOffset + (from - span->bufferOffset));
        from = to;
        ++span;
    }
}
