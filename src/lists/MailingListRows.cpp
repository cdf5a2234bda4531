#include "MailingListRows.h"

#include "MailingListFile.h"
#include "clsCodePage.h"

#include <algorithm>

namespace {

// Rows a view shows at once, several times over.
constexpr int kSplitCacheRows = 4096;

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
}

void MailingListRows::appendStored(QByteArrayView bytes)
{
    Row row;
    row.offset = m_bytes.size();
    row.length = quint32(bytes.size());
    row.systemText = isSystemText(bytes);
    m_bytes.append(bytes.data(), bytes.size());
    m_bytes.append("\r\n", 2);
    m_rows.push_back(row);
}

void MailingListRows::appendFields(const QStringList &fields)
{
    Row row;
    row.fields = qint32(m_fields.size());
    m_fields.push_back(fields);
    m_rows.push_back(row);
}

QByteArrayView MailingListRows::bytes(const Row &row) const
{
    return QByteArrayView(m_bytes.constData() + row.offset, row.length);
}

QStringList MailingListRows::split(const Row &row) const
{
    return MailingListFile::SplitFields(MailingListFile::DecodeLine(bytes(row)));
}

QStringList MailingListRows::fields(qsizetype row) const
{
    const Row &r = m_rows.at(size_t(row));
    return r.fields >= 0 ? m_fields.at(size_t(r.fields)) : split(r);
}

QString MailingListRows::cell(qsizetype row, qsizetype column) const
{
    return fields(row).value(column);
}

QString MailingListRows::shownCell(qsizetype row, qsizetype column) const
{
    const Row &r = m_rows.at(size_t(row));
    if (r.fields >= 0)
        return m_fields.at(size_t(r.fields)).value(column);
    // An empty line has no fields to keep.
    if (r.length == 0)
        return QString();
    if (const QStringList *cached = m_split.object(r.offset))
        return cached->value(column);
    auto *fields = new QStringList(split(r));
    const QString text = fields->value(column);
    m_split.insert(r.offset, fields);
    return text;
}

void MailingListRows::setCell(qsizetype row, qsizetype column, const QString &text)
{
    Row &r = m_rows.at(size_t(row));
    if (r.fields < 0) {
        r.fields = qint32(m_fields.size());
        m_fields.push_back(split(r));
    }
    QStringList &fields = m_fields[size_t(r.fields)];
    while (fields.size() <= column)
        fields.append(QString());
    fields[column] = text;
}

bool MailingListRows::isBlank(qsizetype row) const
{
    const QStringList all = fields(row);
    return std::all_of(all.cbegin(), all.cend(), [](const QString &f) { return f.isEmpty(); });
}

std::optional<QByteArrayView> MailingListRows::storedSystemText(qsizetype row) const
{
    const Row &r = m_rows.at(size_t(row));
    if (r.fields >= 0 || !r.systemText)
        return std::nullopt;
    return bytes(r);
}

void MailingListRows::removeRow(qsizetype row)
{
    const auto at = m_rows.begin() + row;
    if (at->fields >= 0)
        m_fields[size_t(at->fields)] = QStringList();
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
