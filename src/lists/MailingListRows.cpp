#include "MailingListRows.h"

#include "MailingListFile.h"
#include "clsCodePage.h"

#include <algorithm>
#include <utility>

namespace {

// Rows a view shows at once, several times over.
constexpr int kSplitCacheRows = 4096;
// Lines the source file holds as they stand are copied from it in runs; a
// run shorter than this is written from memory instead, so a file whose
// lines seldom run on costs no bookkeeping for each of them.
constexpr qint64 kMinFileSpan = 4096;

bool systemIsUtf8()
{
    static const bool utf8 = Charsets::encodeSystem(u"\u00E9") == "\xC3\xA9";
    return utf8;
}

// True when writing the bytes' text in the system's code page gives the
// same bytes.
bool isSystemText(QByteArrayView bytes)
{
    if (systemIsUtf8())
        return bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF");
    return Charsets::encodeSystem(MailingListFile::DecodeLine(bytes)) == bytes;
}

} // namespace

MailingListRows::MailingListRows()
    : m_split(kSplitCacheRows)
{}

void MailingListRows::reset(const QStringList &columns, qint64 expectedBytes)
{
    m_columns = columns;
    m_bytes = QByteArray();
    // The lines with their line ends take no more than the file, unless its
    // lines end in one byte: the room asked for is only taken as it is
    // written, so it may well be more.
    m_bytes.reserve(qMax<qint64>(expectedBytes + expectedBytes / 8, 0));
    m_rows.clear();
    m_fields.clear();
    m_split.clear();
    m_sourceFile.reset();
    m_fileSpans.clear();
}

void MailingListRows::setSourceFile(std::shared_ptr<const ListFileSnapshot> file)
{
    m_sourceFile = std::move(file);
    m_fileSpans.clear();
}

const ListFileSnapshot *MailingListRows::unchangedSourceFile() const
{
    return m_sourceFile && !m_fileSpans.empty() && m_sourceFile->unchanged() ? m_sourceFile.get()
                                                                             : nullptr;
}

std::shared_ptr<const ListFileSnapshot> MailingListRows::takeSourceFile()
{
    m_fileSpans.clear();
    return std::exchange(m_sourceFile, nullptr);
}

void MailingListRows::appendStored(QByteArrayView bytes, qint64 fileOffset)
{
    if (bytes.size() > Row::kMaxLength || m_bytes.size() > Row::kMaxAt) {
        appendFields(split(bytes));
        return;
    }
    Row row;
    row.at = quint64(m_bytes.size());
    row.length = quint64(bytes.size());
    row.systemText = isSystemText(bytes);
    row.holdsAt = bytes.contains('@');
    m_bytes.append(bytes.data(), bytes.size());
    m_bytes.append("\r\n", 2);
    m_rows.push_back(row);
    if (fileOffset >= 0 && m_sourceFile)
        noteFileBytes(qint64(row.at), fileOffset, bytes.size() + 2);
}

void MailingListRows::noteFileBytes(qint64 bufferOffset, qint64 fileOffset, qint64 length)
{
    if (!m_fileSpans.empty()) {
        FileSpan &last = m_fileSpans.back();
        if (last.bufferOffset + last.length == bufferOffset
            && last.fileOffset + last.length == fileOffset) {
            last.length += length;
            return;
        }
        if (last.length < kMinFileSpan)
            m_fileSpans.pop_back();
    }
    m_fileSpans.push_back({bufferOffset, fileOffset, length});
}

void MailingListRows::appendFields(const QStringList &fields)
{
    Row row;
    holdFields(row, fields);
    m_rows.push_back(row);
}

void MailingListRows::holdFields(Row &row, QStringList fields)
{
    row.held = 1;
    row.at = quint64(m_fields.size());
    m_fields.push_back(std::move(fields));
}

QStringList MailingListRows::split(const Row &row) const
{
    return split(bytes(row));
}

QStringList MailingListRows::split(QByteArrayView line)
{
    return MailingListFile::SplitFields(MailingListFile::DecodeLine(line));
}

QStringList MailingListRows::fields(qsizetype row) const
{
    const Row &r = m_rows.at(size_t(row));
    return r.held ? m_fields.at(size_t(r.at)) : split(r);
}

QString MailingListRows::cell(qsizetype row, qsizetype column) const
{
    return fields(row).value(column);
}

QString MailingListRows::shownCell(qsizetype row, qsizetype column) const
{
    const Row &r = m_rows.at(size_t(row));
    if (r.held)
        return m_fields.at(size_t(r.at)).value(column);
    // An empty line has no fields to keep.
    if (r.length == 0)
        return QString();
    const qint64 offset = qint64(r.at);
    if (const QStringList *cached = m_split.object(offset))
        return cached->value(column);
    auto *fields = new QStringList(split(r));
    const QString text = fields->value(column);
    m_split.insert(offset, fields);
    return text;
}

void MailingListRows::setCell(qsizetype row, qsizetype column, const QString &text)
{
    Row &r = m_rows.at(size_t(row));
    if (!r.held)
        holdFields(r, split(r));
    QStringList &fields = m_fields[size_t(r.at)];
    while (fields.size() <= column)
        fields.append(QString());
    fields[column] = text;
}

bool MailingListRows::isBlank(qsizetype row) const
{
    const QStringList all = fields(row);
    return std::all_of(all.cbegin(), all.cend(), [](const QString &f) { return f.isEmpty(); });
}

void MailingListRows::removeRow(qsizetype row)
{
    const auto at = m_rows.begin() + row;
    if (at->held)
        m_fields[size_t(at->at)] = QStringList();
    m_rows.erase(at);
}

void MailingListRows::reorder(const std::vector<qsizetype> &order)
{
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    for (const qsizetype from : order)
        sorted.push_back(m_rows.at(size_t(from)));
    m_rows.swap(sorted);
}
