/*
 * Reads the cells of a BIFF workbook stream in one pass over its records. Each BoundSheet record
 * reserves a slot in contents.sheets keyed by the stream offset of that sheet's BOF, and a later
 * BOF at that offset makes the slot the target for cells. Format and Xf records build the table
 * that marks a formula's number as a date, so they count only for formulas read after them. Cells
 * come from Formula results, their String follow-ups and BoolErr records, while every record is
 * also checked and the first failing reason is kept in contents.damage.
 */
#include "BiffCells.h"

#include "NumberFormats.h"

#include <QHash>
#include <QtEndian>

#include <map>

namespace {

// Record type codes as read from the first 16 bits of each record header; read matches some of
// them, checkRecord and withinGrid others.
enum Record : quint16 {
    Bof = 0x0809,
    BoundSheet = 0x0085,
    Formula = 0x0006,
    BoolErr = 0x0205,
    String = 0x0207,
    Format5 = 0x001E,
    Format8 = 0x041E,
    Xf = 0x00E0,
    Date1904 = 0x0022,
    Label = 0x0204,
    RString = 0x00D6,
    Sst = 0x00FC,
    Continue = 0x003C,
    Dimension = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Rk = 0x027E,
    LabelSst = 0x00FD,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
};

// The grid of the format: 65,536 rows by 256 columns. FreeXL makes room for
// every cell of a sheet's declared size, so a larger one is refused first.
constexpr quint32 GridRows = 65536;
constexpr quint32 GridColumns = 256;

// Longest record body accepted in BIFF8 and in earlier versions; anything longer becomes damage.
constexpr quint16 MaximumRecord8 = 8224;
constexpr quint16 MaximumRecord5 = 2080;

// Any code not listed here falls to #N/A; for example, 0x07 gives #DIV/0!.
QString errorCode(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// A BIFF8 text: its length in characters was read already; a flag byte says
// whether the characters take one byte or two, and rich-text or phonetic
// data may follow them.
QString biff8Text(const char *data, qsizetype size, quint32 length)
{
    if (size < 1)
        return {};
    const quint8 flags = quint8(data[0]);
    qsizetype at = 1;
    if (flags & 0x08)
        at += 2; // count of formatting runs
    if (flags & 0x04)
        at += 4; // size of phonetic data
    // Two-byte characters: the count is cut to what the buffer holds, so a length of 10 with 9
    // bytes after the header gives 4 characters, and a header running past the buffer gives an
    // empty text.
    if (flags & 0x01) {
        const qsizetype chars = std::min<qsizetype>(length, (size - at) / 2);
        if (chars <= 0)
            return {};
        QString text(chars, Qt::Uninitialized);
        for (qsizetype i = 0; i < chars; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(data + at + 2 * i));
        return text;
    }
    // One byte per character, read as Latin-1; if the header ran past the buffer, the count clamps
    // to zero.
    return QString::fromLatin1(data + at,
                               std::min<qsizetype>(length, std::max<qsizetype>(size - at, 0)));
}

// Holds a reference to the stream, not a copy, so the QByteArray must outlive the Reader; readBiff
// uses it within one expression.
class Reader
{
public:
    explicit Reader(const QByteArray &stream)
        : m_stream(stream)
    {}

    BiffContents read()
    {
        BiffContents contents;
        std::map<qint64, std::size_t> sheetAt; // a sheet's BOF position, its place in the list
        std::vector<BiffCell> *current = nullptr;
        std::optional<BiffCell> pendingText; // a formula whose text follows in a String record

        // Each record is a 16-bit type, a 16-bit body size and the body; fewer than 4 bytes left
        // ends the walk.
        for (qsizetype at = 0; at + 4 <= m_stream.size();) {
            const quint16 type = qFromLittleEndian<quint16>(m_stream.constData() + at);
            const quint16 size = qFromLittleEndian<quint16>(m_stream.constData() + at + 2);
            const char *data = m_stream.constData() + at + 4;
            const qsizetype recordAt = at;
            at += 4 + size;
            // A record cut short ends the walk, and the cells read so far are kept.
            if (at > m_stream.size())
                break;
            // checkRecord runs before the switch, so for the workbook's own BOF m_biff8 still
            // holds its default of true.
            if (contents.damage.isEmpty())
                contents.damage = checkRecord(type, data, size, at);

            switch (type) {
            case Bof:
            case 0x0209: // the BOF of BIFF3
            case 0x0409: // and BIFF4
                if (size >= 4) {
                    // The workbook's own BOF says which version it is; the
                    // sheets' BOFs of some BIFF5 writers claim BIFF8.
                    if (recordAt == 0)
                        m_biff8 = qFromLittleEndian<quint16>(data) == 0x0600;
                    // A BOF at an offset that no earlier BoundSheet named sets current to null,
                    // and cells after it are dropped until a named BOF comes.
                    const auto found = sheetAt.find(recordAt);
                    current = found == sheetAt.end() ? nullptr : &contents.sheets[found->second];
                }
                break;
            case BoundSheet:
                if (size >= 6) {
                    // A second BoundSheet with the same offset moves the mapping to a new slot,
                    // and the earlier slot stays empty.
                    sheetAt[qFromLittleEndian<quint32>(data)] = contents.sheets.size();
                    contents.sheets.emplace_back();
                }
                break;
            case Date1904:
                if (size >= 2)
                    m_date1904 = qFromLittleEndian<quint16>(data) != 0;
                break;
            case Format5:
            case Format8:
                readFormat(data, size);
                break;
            case Xf:
                // Xf records are numbered by order, so the nth one is style n; its format index
                // sits at offset 2.
                if (size >= 4)
                    m_xfFormats.push_back(qFromLittleEndian<quint16>(data + 2));
                break;
            case Formula:
                if (current && size >= 14)
                    readFormula(data, *current, pendingText);
                break;
            case String:
                // The text of a String record goes to the formula waiting before it; a String with
                // nothing waiting is dropped.
                if (current && pendingText && size >= 2) {
                    const quint16 length = qFromLittleEndian<quint16>(data);
                    pendingText->cell = ExcelCell::fromText(
                        m_biff8
                            ? biff8Text(data + 2, size - 2, length)
                            : QString::fromLatin1(data + 2, std::min<qsizetype>(length, size - 2)));
                    current->push_back(*pendingText);
                }
                // Cleared either way, so one String fills at most one formula.
                pendingText.reset();
                break;
            case BoolErr:
                if (current && size >= 8) {
                    // Byte 6 holds the value and byte 7 the kind: value 0x17 with a nonzero byte 7
                    // gives #REF!, and with byte 7 zero it gives true.
                    const quint8 value = quint8(data[6]);
                    current->push_back({cellRow(data), cellColumn(data),
                                        data[7] ? ExcelCell::fromError(errorCode(value))
                                                : ExcelCell::fromBoolean(value != 0)});
                }
                break;
            default:
                break;
            }
        }
        return contents;
    }

private:
    // The record's texts fit inside it (an SST's may go on in the records
    // after it); empty when they do.
    QString checkRecord(quint16 type, const char *data, quint16 size, qsizetype next) const
    {
        // The limit follows m_biff8 as set so far by the workbook's BOF.
        if (size > (m_biff8 ? MaximumRecord8 : MaximumRecord5))
            return QStringLiteral("record too long");
        if (!withinGrid(type, data, size))
            return QStringLiteral("a sheet larger than 65536 rows by 256 columns");
        // For BIFF8 texts the byte just before the characters is the flag byte, and its bit 0
        // doubles their width: a text at 9 with length 5 and that bit set needs a body of at least
        // 19 bytes.
        auto fits = [&](qsizetype textAt, qsizetype length, bool flagged) {
            if (textAt > size)
                return false;
            const bool wide = flagged && textAt >= 1 && (quint8(data[textAt - 1]) & 0x01);
            return textAt + length * (wide ? 2 : 1) <= size;
        };
        bool sound = true;
        switch (type) {
        case BoundSheet:
            sound = m_biff8 ? size >= 8 && fits(8, quint8(data[6]), true)
                            : size >= 7 && fits(7, quint8(data[6]), false);
            break;
        case Label:
        case RString:
            sound = m_biff8 ? size >= 9 && fits(9, qFromLittleEndian<quint16>(data + 6), true)
                            : size >= 8 && fits(8, qFromLittleEndian<quint16>(data + 6), false);
            break;
        case Format5:
        case Format8:
            // A Format5 record in a BIFF8 workbook is checked with the one-byte length layout.
            sound = m_biff8 && type == Format8
                        ? size >= 5 && fits(5, qFromLittleEndian<quint16>(data + 2), true)
                        : size >= 3 && fits(3, quint8(data[2]), false);
            break;
        case Sst:
            sound = sharedStringsFit(data, size, next);
            break;
        default:
            break;
        }
        return sound ? QString() : QStringLiteral("a text runs past its record");
    }

    // Whether a sheet's declared size, or a cell, fits the format's grid.
    // Cell records give their row in 16 bits, so only their columns can
    // stray; a run of cells gives its last column at its end.
    bool withinGrid(quint16 type, const char *data, quint16 size) const
    {
        switch (type) {
        case Dimension:
            // The declared size may equal the grid size, while cell columns must stay strictly
            // below it.
            if (m_biff8)
                return size >= 14 && qFromLittleEndian<quint32>(data + 4) <= GridRows
                       && qFromLittleEndian<quint16>(data + 10) <= GridColumns;
            return size >= 10 && qFromLittleEndian<quint16>(data + 6) <= GridColumns;
        case Blank:
        case Number:
        case Label:
        case BoolErr:
        case Formula:
        case Rk:
        case LabelSst:
        case RString:
            // A body too short to hold a column passes this check.
            return size < 4 || qFromLittleEndian<quint16>(data + 2) < GridColumns;
        case MulRk:
        case MulBlank:
            // A run gives its first column at offset 2 and its last in its final 16 bits.
            return size < 6
                   || (qFromLittleEndian<quint16>(data + 2) < GridColumns
                       && qFromLittleEndian<quint16>(data + size - 2) < GridColumns);
        default:
            return true;
        }
    }

    // Walks the shared strings across the Continue records that follow: at a
    // record boundary inside a string's characters the next record starts
    // with a new flags byte.
    bool sharedStringsFit(const char *data, quint16 size, qsizetype next) const
    {
        // The string count sits at offset 4 and the strings start at offset 8.
        if (size < 8)
            return false;
        // The pieces are the SST body followed by the body of each Continue record directly after
        // it.
        std::vector<std::pair<const char *, qsizetype>> pieces{{data + 8, size - 8}};
        for (qsizetype at = next; at + 4 <= m_stream.size();) {
            const quint16 type = qFromLittleEndian<quint16>(m_stream.constData() + at);
            const quint16 length = qFromLittleEndian<quint16>(m_stream.constData() + at + 2);
            if (type != Continue || at + 4 + length > m_stream.size())
                break;
            pieces.emplace_back(m_stream.constData() + at + 4, length);
            at += 4 + length;
        }
        std::size_t piece = 0;
        qsizetype offset = 0;
        auto take = [&](qsizetype bytes) { // whole bytes, crossing pieces
            while (bytes > 0) {
                if (piece >= pieces.size())
                    return false;
                const qsizetype here = std::min(bytes, pieces[piece].second - offset);
                bytes -= here;
                offset += here;
                if (offset == pieces[piece].second) {
                    ++piece;
                    offset = 0;
                }
            }
            return true;
        };
        // Reads only inside the current piece, so a string header split across two records yields
        // -1 and fails the check.
        auto byteAt = [&](qsizetype ahead) -> int { // within the current piece only
            if (piece >= pieces.size() || offset + ahead >= pieces[piece].second)
                return -1;
            return quint8(pieces[piece].first[offset + ahead]);
        };
        const quint32 count = qFromLittleEndian<quint32>(data + 4);
        // The walk ends after count strings or once every piece is used up.
        for (quint32 i = 0; i < count && piece < pieces.size(); ++i) {
            const int low = byteAt(0), high = byteAt(1), flags = byteAt(2);
            if (low < 0 || high < 0 || flags < 0)
                return false;
            qsizetype chars = low | (high << 8);
            take(3);
            qsizetype runs = 0, extra = 0;
            if (flags & 0x08) {
                const int a = byteAt(0), b = byteAt(1);
                if (a < 0 || b < 0)
                    return false;
                runs = a | (b << 8);
                take(2);
            }
            if (flags & 0x04) {
                for (int k = 0; k < 4; ++k) {
                    const int part = byteAt(k);
                    if (part < 0)
                        return false;
                    extra |= qsizetype(part) << (8 * k);
                }
                take(4);
            }
            bool wide = flags & 0x01;
            while (chars > 0) {
                if (piece >= pieces.size())
                    return false;
                // With 5 bytes left in the piece and two-byte characters, room is 2, and the rest
                // of the string goes on in the next piece.
                const qsizetype room = (pieces[piece].second - offset) / (wide ? 2 : 1);
                const qsizetype here = std::min(chars, room);
                take(here * (wide ? 2 : 1));
                chars -= here;
                if (chars > 0) { // goes on in the next record, after its flags byte
                    // When the characters ended exactly at a piece end, offset is already 0 and
                    // nothing is skipped.
                    if (offset != 0 && !take(pieces[piece].second - offset))
                        return false;
                    const int nextFlags = byteAt(0);
                    if (nextFlags < 0)
                        return false;
                    wide = nextFlags & 0x01;
                    take(1);
                }
            }
            // The rich-text runs take 4 bytes each, followed by the phonetic data whose size was
            // read above.
            if (!take(runs * 4 + extra))
                return false;
        }
        return true;
    }

    // Rows and columns become one-based, so a row word of 0 gives row 1.
    static quint32 cellRow(const char *data) { return qFromLittleEndian<quint16>(data) + 1u; }
    static quint32 cellColumn(const char *data)
    {
        return qFromLittleEndian<quint16>(data + 2) + 1u;
    }

    // BIFF8 keeps the code's length at offset 2 and its text at 4; earlier versions keep a length
    // byte at 2 and the text at 3. A later record with the same index replaces the earlier entry.
    void readFormat(const char *data, qsizetype size)
    {
        if (size < 3)
            return;
        const quint16 index = qFromLittleEndian<quint16>(data);
        QString code;
        if (m_biff8 && size >= 5)
            code = biff8Text(data + 4, size - 4, qFromLittleEndian<quint16>(data + 2));
        else if (!m_biff8)
            code = QString::fromLatin1(data + 3, std::min<qsizetype>(quint8(data[2]), size - 3));
        m_dateFormats.insert(index, NumberFormats::isDateFormat(code));
    }

    // An unknown style is never a date; a format index that no Format record defined falls back to
    // the built-in date check.
    bool isDateStyle(quint16 xf) const
    {
        if (xf >= m_xfFormats.size())
            return false;
        const quint16 format = m_xfFormats[xf];
        return m_dateFormats.value(format, NumberFormats::isBuiltInDateFormat(format));
    }

    // The 8-byte result starts at offset 6; when its last two bytes are both 0xFF, byte 0 gives
    // the kind of result instead of a number.
    void readFormula(const char *data, std::vector<BiffCell> &cells,
                     std::optional<BiffCell> &pendingText) const
    {
        BiffCell found{cellRow(data), cellColumn(data), {}};
        const char *result = data + 6;
        if (quint8(result[6]) == 0xFF && quint8(result[7]) == 0xFF) {
            switch (quint8(result[0])) {
            case 0: // the text follows in a String record
                pendingText = found;
                return;
            case 1:
                found.cell = ExcelCell::fromBoolean(result[2] != 0);
                break;
            case 2:
                found.cell = ExcelCell::fromError(errorCode(quint8(result[2])));
                break;
            // Kinds other than 0, 1 and 2 add no cell.
            default: // the empty text
                return;
            }
        } else {
            const double number = qFromLittleEndian<double>(result);
            const quint16 xf = qFromLittleEndian<quint16>(data + 4);
            // Negative numbers stay numbers. In a 1904 workbook the serial 100 is passed on as
            // 1562.
            if (isDateStyle(xf) && number >= 0)
                found.cell = ExcelCell::fromDate(m_date1904 ? number + 1462 : number);
            else
                found.cell = ExcelCell::fromNumber(number);
        }
        cells.push_back(std::move(found));
    }

    const QByteArray &m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    QHash<quint16, bool> m_dateFormats;
    std::vector<quint16> m_xfFormats;
};

} // namespace

BiffContents readBiff(const QByteArray &workbookStream)
{
    return Reader(workbookStream).read();
}
