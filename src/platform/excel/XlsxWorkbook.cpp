/*
 * Reads an Office Open XML workbook into ExcelSheet values without a spreadsheet program.
 * ZipArchive returns each part's bytes within size limits, and the pugixml helpers match elements
 * and attributes by their local name. XlsxWorkbook follows the package relationships to the
 * workbook part, lists its worksheets, and reads the shared strings and cell styles once, in its
 * constructor. readSheet then parses one worksheet on demand and turns each cell into an
 * ExcelCell. It uses the shared strings for text cells and the date styles to tell dates from
 * numbers. openXlsxWorkbook is the one entry point outside the anonymous namespace.
 */
#include "ExcelWorkbook.h"
#include "NumberFormats.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The Office Open XML spreadsheet format: a zip archive whose parts are XML,
// found from one another through relationship parts. Element names are
// compared without their namespace prefix, which writers choose freely.

namespace {

// No part of a workbook this program could import comes near this; a larger
// one is taken for a damaged or hostile archive rather than read into memory.
constexpr qint64 MaximumPartSize = qint64(1) << 30;
// Worksheet XML packs well, but not past this: a part that unpacks to more
// than this many times its packed size is a few repeated bytes made to fill
// memory (once parsed, a part takes about ten times its size). Small parts
// may unpack to PackingAllowance whatever their ratio.
constexpr qint64 MaximumPackingRatio = 100;
// Worked numbers: a part packed to 10 KB may unpack to max(4 MB, 1 MB) = 4 MB. One packed to 1 MB
// may reach 100 MB. One packed to 20 MB is capped at MaximumPartSize, 1 GB, because 2 GB would
// exceed it.
constexpr qint64 PackingAllowance = qint64(4) << 20;

// The grid of the format: 1,048,576 rows by 16,384 columns ("XFD").
constexpr quint32 LastRow = 1048576;
constexpr quint32 LastColumn = 16384;

// Owns a read-only libzip handle for the object's whole life; copying is deleted so the handle is
// discarded exactly once.
class ZipArchive
{
public:
    explicit ZipArchive(const QString &path)
        : m_path(path)
    {
        // zip_open fills error only on failure; it is turned into libzip's message for the
        // exception text.
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t failure;
            zip_error_init_with_code(&failure, error);
            const QString detail = QString::fromUtf8(zip_error_strerror(&failure));
            zip_error_fini(&failure);
            // Only failures to open or read the file itself count as file access; any other libzip
            // error means the bytes are not a usable zip archive.
            if (error == ZIP_ER_OPEN || error == ZIP_ER_READ)
                throw ExcelError(ExcelError::FileAccess,
                                 QStringLiteral("Can not open the file %1: %2").arg(path, detail));
            throw ExcelError::damaged(path, detail);
        }
    }
    // zip_discard closes the archive without writing anything back, which matches the read-only
    // open.
    ~ZipArchive() { zip_discard(m_zip); }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // The part's bytes; nothing when the archive has no such part.
    std::optional<QByteArray> read(const QString &name) const
    {
        // Names are looked up without regard to case, so a relationship target that differs only
        // in case from the stored entry still finds it.
        const zip_int64_t index =
            zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
        if (index < 0)
            return std::nullopt;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The packed size is needed to set the unpacking limit, so a stat without it is treated as
        // damage.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_COMP_SIZE))
            throw ExcelError::damaged(m_path, name + QStringLiteral(": ")
                                                  + QString::fromUtf8(zip_strerror(m_zip)));
        // The packed size is clamped first so that packed * MaximumPackingRatio cannot overflow
        // qint64.
        const qint64 packed = qint64(std::min<zip_uint64_t>(stat.comp_size, MaximumPartSize));
        const qint64 limit =
            std::min(MaximumPartSize, std::max(PackingAllowance, packed * MaximumPackingRatio));
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw ExcelError::damaged(m_path, name + QStringLiteral(": ")
                                                  + QString::fromUtf8(zip_strerror(m_zip)));
        QByteArray data;
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
            // Checked before each append, so data never holds more than limit bytes; the message
            // names the ratio unless the hard cap was the binding limit.
            if (data.size() + got > limit) {
                zip_fclose(file);
                throw ExcelError::damaged(
                    m_path, name
                                + (limit == MaximumPartSize
                                       ? QStringLiteral(": part too large")
                                       : QStringLiteral(": unpacks to more than %1 times its "
                                                        "packed size")
                                             .arg(MaximumPackingRatio)));
            }
            data.append(buffer, qsizetype(got));
        }
        // The error text is taken before zip_fclose frees the handle it belongs to; a negative
        // last read means the stream failed partway, while zero is a clean end.
        const QString detail = QString::fromUtf8(zip_file_strerror(file));
        zip_fclose(file);
        if (got < 0)
            throw ExcelError::damaged(m_path, name + QStringLiteral(": ") + detail);
        return data;
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

// The text after the last colon, so "x:row" and "row" both give "row".
QString localName(const char *name)
{
    const char *colon = std::strrchr(name, ':');
    return QString::fromUtf8(colon ? colon + 1 : name);
}

bool named(const pugi::xml_node &node, const char *name)
{
    // Only element nodes match, so text and comment nodes are never taken for elements.
    return node.type() == pugi::node_element && localName(node.name()) == QLatin1String(name);
}

std::vector<pugi::xml_node> children(const pugi::xml_node &parent, const char *name)
{
    // Every direct child element with that local name, in document order; empty for a null parent,
    // since a pugixml null node has no children.
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : parent.children())
        if (named(child, name))
            found.push_back(child);
    return found;
}

pugi::xml_node child(const pugi::xml_node &parent, const char *name)
{
    // The first such child, or a null node; pugixml reads on a null node give empty values, so
    // callers chain lookups without checks.
    for (pugi::xml_node node : parent.children())
        if (named(node, name))
            return node;
    return {};
}

// An attribute by its local name, whatever its prefix.
QString attribute(const pugi::xml_node &node, const char *name)
{
    // An absent attribute and an empty one both give the empty text.
    for (pugi::xml_attribute a : node.attributes())
        if (localName(a.name()) == QLatin1String(name))
            return QString::fromUtf8(a.value());
    return {};
}

// Characters XML cannot carry are written as _xHHHH_.
QString decodeEscapes(QString text)
{
    // Text without "_x" cannot hold an escape and is returned untouched.
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Only exactly four hex digits between "_x" and "_" form an escape: "_x0009_" becomes a tab,
    // while "_x12_" stays as written.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString result;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        // Each match becomes that one UTF-16 unit; the text between matches is copied unchanged.
        result += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

// The text of a shared string or an inline string: its own text or its runs',
// without the phonetic guides.
QString richText(const pugi::xml_node &item)
{
    QString text;
    // Each run ("r") contributes its own "t"; other children are skipped. Escapes are decoded once
    // over the joined text.
    for (pugi::xml_node node : item.children()) {
        if (named(node, "t"))
            text += QString::fromUtf8(node.text().get());
        else if (named(node, "r"))
            text += QString::fromUtf8(child(node, "t").text().get());
    }
    return decodeEscapes(text);
}

// "B3" as row 3, column 2; false for anything else.
bool parseReference(const char *text, quint32 &row, quint32 &column)
{
    // Column letters count base 26 without a zero: "B3" gives column 2 and row 3, and "AA10" gives
    // column 26 + 1 = 27. Only capitals count. Each loop stops once its value passes its bound, so
    // neither sum can overflow, and the check below rejects it.
    quint64 c = 0;
    const char *p = text;
    while (*p >= 'A' && *p <= 'Z' && c <= 0xFFFF)
        c = c * 26 + quint64(*p++ - 'A' + 1);
    quint64 r = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9' && r <= 0xFFFFFFFF)
        r = r * 10 + quint64(*p++ - '0');
    // Rejected: no letters, no digits, any character after the digits, row 0, or a value past the
    // bounds.
    if (c == 0 || c > 0xFFFF || p == digits || *p != '\0' || r == 0 || r > 0xFFFFFFFF)
        return false;
    row = quint32(r);
    column = quint32(c);
    return true;
}

// Workbook-wide data is read in the constructor and worksheets on demand, so m_zip stays open for
// the object's life.
class XlsxWorkbook final : public ExcelWorkbook
{
public:
    explicit XlsxWorkbook(const QString &path)
        : m_path(path)
        , m_zip(path)
    {
        // The workbook part comes from the package relationships; its own relationships resolve
        // sheet ids to part names.
        const QString workbookPart = officeDocument();
        const auto relations = relationships(workbookPart);
        pugi::xml_document workbook;
        QByteArray buffer;
        const pugi::xml_node root = load(workbookPart, workbook, buffer);
        if (!named(root, "workbook"))
            throw ExcelError::damaged(m_path, workbookPart + QStringLiteral(": no workbook"));

        // date1904 may be written as "1" or "true"; anything else, absence included, keeps the
        // 1900 system.
        const QString date1904 = attribute(child(root, "workbookPr"), "date1904");
        m_date1904 = date1904 == QLatin1String("1") || date1904 == QLatin1String("true");

        // A sheet whose id has no relation gets an empty Relation and is skipped, as are relations
        // that are not worksheets (chart sheets); workbook order is kept.
        for (pugi::xml_node sheet : children(child(root, "sheets"), "sheet")) {
            const Relation relation = relations.value(attribute(sheet, "id"));
            if (relation.type.endsWith(QLatin1String("/worksheet")))
                m_sheets.push_back({attribute(sheet, "name"), relation.target});
        }
        // Shared strings and styles are optional. Without them the tables stay empty, so readCell
        // rejects any shared-string index and reads every number as a number.
        for (const Relation &relation : relations) {
            if (relation.type.endsWith(QLatin1String("/sharedStrings")))
                readSharedStrings(relation.target);
            else if (relation.type.endsWith(QLatin1String("/styles")))
                readStyles(relation.target);
        }
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const auto &sheet : m_sheets)
            names << sheet.name;
        return names;
    }

    ExcelSheet readSheet(qsizetype index) const override
    {
        // index must lie within sheetNames(), or at() throws std::out_of_range. The XML lives only
        // for this call; the returned sheet holds none of it.
        const auto &entry = m_sheets.at(std::size_t(index));
        pugi::xml_document document;
        QByteArray buffer;
        const pugi::xml_node root = load(entry.part, document, buffer);
        ExcelSheet sheet(entry.name);
        quint32 row = 0;
        for (pugi::xml_node rowNode : children(child(root, "sheetData"), "row")) {
            const QString number = attribute(rowNode, "r");
            bool ok = true;
            // A row without "r" follows the previous one: rows r="2", none, r="5" read as 2, 3, 5,
            // and a missing first "r" gives row 1.
            row = number.isEmpty() ? row + 1 : number.toUInt(&ok);
            if (!ok || row == 0)
                throw ExcelError::damaged(m_path, entry.part + QStringLiteral(": row ") + number);
            if (row > LastRow)
                throw beyondGrid(entry.part, QStringLiteral("row %1").arg(row));
            // Columns restart in each row.
            quint32 column = 0;
            for (pugi::xml_node cellNode : children(rowNode, "c")) {
                const pugi::xml_attribute reference = cellNode.attribute("r");
                quint32 cellRow = row;
                // A cell without "r" takes the column after the previous cell, so after "C4" it is
                // column 4. A reference also sets cellRow, which may differ from the row element's
                // number.
                if (!reference) {
                    ++column;
                } else if (!parseReference(reference.value(), cellRow, column)) {
                    throw ExcelError::damaged(m_path, entry.part + QStringLiteral(": cell ")
                                                          + QString::fromUtf8(reference.value()));
                }
                // Checked before add, so no cell lands outside the grid the format allows.
                if (cellRow > LastRow || column > LastColumn)
                    throw beyondGrid(entry.part, reference
                                                     ? QStringLiteral("cell ")
                                                           + QString::fromUtf8(reference.value())
                                                     : QStringLiteral("column %1").arg(column));
                sheet.add(cellRow, column, readCell(cellNode, entry.part));
            }
        }
        sheet.finish();
        return sheet;
    }

private:
    struct Relation
    {
        QString type;
        QString target; // the part's name inside the archive
    };
    struct SheetEntry
    {
        QString name;
        QString part;
    };

    // A cell the format's grid cannot hold: such a sheet was not written by
    // a spreadsheet program, and reading it could make millions of rows.
    ExcelError beyondGrid(const QString &part, const QString &what) const
    {
        return ExcelError::damaged(m_path, part + QStringLiteral(": ") + what
                                               + QStringLiteral(" lies beyond the worksheet's "
                                                                "1048576 rows and 16384 columns"));
    }

    // The document part and its root element; throws when it is missing or
    // not well-formed. buffer holds the text the document points into.
    pugi::xml_node load(const QString &part, pugi::xml_document &document, QByteArray &buffer) const
    {
        auto data = m_zip.read(part);
        if (!data)
            throw ExcelError::damaged(m_path, part + QStringLiteral(": missing"));
        // load_buffer_inplace parses in place and node names and texts point into buffer, so
        // buffer must outlive document; callers keep both side by side.
        buffer = std::move(*data);
        return parse(part, document, buffer);
    }

    // parse_ws_pcdata_single keeps whitespace-only text that is an element's only child, so a "t"
    // holding only blanks keeps them.
    pugi::xml_node parse(const QString &part, pugi::xml_document &document,
                         QByteArray &buffer) const
    {
        // No document type is read, so no entity can reach outside the file.
        const pugi::xml_parse_result parsed =
            document.load_buffer_inplace(buffer.data(), std::size_t(buffer.size()),
                                         pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!parsed)
            throw ExcelError::damaged(m_path, part + QStringLiteral(": ")
                                                  + QString::fromUtf8(parsed.description()));
        return document.document_element();
    }

    QString officeDocument() const
    {
        // The package's own relationships are those of part "", in "_rels/.rels"; without an
        // officeDocument relation the usual location is assumed.
        for (const Relation &relation : relationships(QString()))
            if (relation.type.endsWith(QLatin1String("/officeDocument")))
                return relation.target;
        return QStringLiteral("xl/workbook.xml");
    }

    // The relationships of a part ("" for the package's own), by id.
    QHash<QString, Relation> relationships(const QString &part) const
    {
        // Worked numbers: "xl/workbook.xml" gives folder "xl/" and "xl/_rels/workbook.xml.rels";
        // "" gives slash -1, folder "" and "_rels/.rels".
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString folder = part.left(slash + 1);
        const QString relsPart =
            folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
        QHash<QString, Relation> relations;
        auto buffer = m_zip.read(relsPart);
        // A part without a relationships part has no relations, which is not damage.
        if (!buffer)
            return relations;
        pugi::xml_document document;
        for (pugi::xml_node node : children(parse(relsPart, document, *buffer), "Relationship")) {
            // External targets lie outside the archive and are skipped.
            if (attribute(node, "TargetMode") == QLatin1String("External"))
                continue;
            const QString target = attribute(node, "Target");
            // A leading "/" is relative to the archive root. Otherwise the target is relative to
            // the part's folder, with cleanPath folding "../", so "worksheets/sheet1.xml" from
            // "xl/" gives "xl/worksheets/sheet1.xml".
            QString resolved = target.startsWith(QLatin1Char('/'))
                                   ? target.mid(1)
                                   : QDir::cleanPath(folder + target);
            // For a repeated Id, QHash::insert keeps the last one.
            relations.insert(attribute(node, "Id"), {attribute(node, "Type"), resolved});
        }
        return relations;
    }

    void readSharedStrings(const QString &part)
    {
        pugi::xml_document document;
        QByteArray buffer;
        // A cell's shared-string index i means the i-th "si" element, so the order must be kept.
        for (pugi::xml_node item : children(load(part, document, buffer), "si"))
            m_sharedStrings.push_back(richText(item));
    }

    void readStyles(const QString &part)
    {
        pugi::xml_document document;
        QByteArray buffer;
        const pugi::xml_node root = load(part, document, buffer);
        // Custom formats by id. A format defined here overrides isBuiltInDateFormat for the same
        // id.
        QHash<int, bool> customDates;
        for (pugi::xml_node format : children(child(root, "numFmts"), "numFmt"))
            customDates.insert(attribute(format, "numFmtId").toInt(),
                               NumberFormats::isDateFormat(attribute(format, "formatCode")));
        // The position of each cellXfs entry is the style index that cells give in "s", so
        // m_dateStyles is filled in order; a missing or unreadable numFmtId reads as 0.
        for (pugi::xml_node xf : children(child(root, "cellXfs"), "xf")) {
            const int id = attribute(xf, "numFmtId").toInt();
            m_dateStyles.push_back(customDates.value(id, NumberFormats::isBuiltInDateFormat(id)));
        }
    }

    ExcelCell readCell(const pugi::xml_node &cell, const QString &part) const
    {
        const QString type = attribute(cell, "t");
        if (type == QLatin1String("inlineStr"))
            return ExcelCell::fromText(richText(child(cell, "is")));
        const pugi::xml_node valueNode = child(cell, "v");
        if (!valueNode)
            return {}; // a formula never calculated, or a cell with a format alone
        const QString value = QString::fromUtf8(valueNode.text().get());
        auto damaged = [&] {
            throw ExcelError::damaged(m_path, part + QStringLiteral(": cell value ") + value);
        };
        if (type == QLatin1String("s")) {
            bool ok = false;
            // The index must fall within the table read from the shared strings part.
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || std::size_t(index) >= m_sharedStrings.size())
                damaged();
            return ExcelCell::fromText(m_sharedStrings[std::size_t(index)]);
        }
        if (type == QLatin1String("str"))
            return ExcelCell::fromText(decodeEscapes(value));
        if (type == QLatin1String("b"))
            return ExcelCell::fromBoolean(value.trimmed() != QLatin1String("0"));
        if (type == QLatin1String("e"))
            return ExcelCell::fromError(value);
        if (type == QLatin1String("d")) {
            // Date cells carry ISO 8601 text. Rebuilding from date and time drops any offset or
            // zone and keeps the wall-clock time as written.
            const QDateTime moment = QDateTime::fromString(value, Qt::ISODateWithMs);
            if (!moment.isValid())
                damaged();
            return ExcelCell::fromDate(QDateTime(moment.date(), moment.time()));
        }
        bool ok = false;
        // NaN and infinities are rejected along with unparsable text.
        const double number = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            damaged();
        // An absent or unreadable "s" reads as style 0, and an index past the table has no date
        // style. In the 1904 system 1462 days are added, giving the serial the 1900 system uses
        // for the same day.
        const std::size_t style = attribute(cell, "s").toUInt();
        // A negative number in a date format shows no date in the 1900 system.
        if (style < m_dateStyles.size() && m_dateStyles[style] && (number >= 0 || m_date1904))
            return ExcelCell::fromDate(m_date1904 ? number + 1462 : number);
        return ExcelCell::fromNumber(number);
    }

    QString m_path;
    ZipArchive m_zip;
    bool m_date1904 = false;
    std::vector<SheetEntry> m_sheets;
    std::vector<QString> m_sharedStrings;
    std::vector<bool> m_dateStyles; // by cell format index
};

} // namespace

std::unique_ptr<ExcelWorkbook> openXlsxWorkbook(const QString &path)
{
    // The constructor throws ExcelError for a missing or damaged file, so a workbook is only
    // returned once its workbook part, relationships, strings and styles have been read.
    return std::make_unique<XlsxWorkbook>(path);
}
