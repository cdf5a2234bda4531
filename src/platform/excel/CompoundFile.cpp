/*
 * Reads one named stream out of a compound document held whole in memory. The constructor checks
 * the header, collects the FAT sector numbers from the header and the DIFAT chain, joins them into
 * one FAT table and reads the directory chain. stream() then finds the entry by name and follows
 * its FAT chain, or its mini chain when the stream is small. Any bad offset or broken chain throws
 * through damaged().
 */
#include "CompoundFile.h"

#include "ExcelError.h"

#include <QtEndian>

#include <vector>

namespace {

// A FAT entry of EndOfChain ends a chain; the collecting loops below skip any value from
// EndOfChain up, FreeSector included.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
// FAT sector numbers in the header start at 0x4C: 0x4C + 4 × 109 = 512, so they fill the header to
// its end.
constexpr qsizetype HeaderDifatEntries = 109;
constexpr qsizetype DirectoryEntrySize = 128;

class Container
{
public:
    Container(const QByteArray &file, const QString &path)
        : m_file(file)
        , m_path(path)
    {
        // The whole header lies in these 512 bytes, so u16 reads from it need no bounds check.
        if (file.size() < 512)
            damaged(QStringLiteral("no header"));
        const quint16 shift = u16(0x1E);
        if (shift != 9 && shift != 12)
            damaged(QStringLiteral("sector size"));
        m_sectorSize = qsizetype(1) << shift;
        m_miniSectorSize = qsizetype(1) << std::min<quint16>(u16(0x20), 12);
        m_miniCutoff = u32(0x38);

        std::vector<quint32> fatSectors;
        for (qsizetype i = 0; i < HeaderDifatEntries; ++i)
            if (const quint32 sector = u32(0x4C + 4 * i); sector < EndOfChain)
                fatSectors.push_back(sector);
        // Further FAT sectors are listed in a chain of DIFAT sectors.
        quint32 difat = u32(0x44);
        // Each DIFAT sector holds sectorSize / 4 - 1 FAT numbers, then the next DIFAT sector's
        // number: 127 numbers and one link for 512-byte sectors.
        const qsizetype perDifat = m_sectorSize / 4 - 1;
        for (qsizetype guard = 0; difat < EndOfChain; ++guard) {
            // More DIFAT sectors than the file holds means the chain loops, which would keep this
            // loop running without end.
            if (guard > sectorCount())
                damaged(QStringLiteral("DIFAT loop"));
            const qsizetype at = sectorOffset(difat);
            for (qsizetype i = 0; i < perDifat; ++i)
                if (const quint32 sector = u32(at + 4 * i); sector < EndOfChain)
                    fatSectors.push_back(sector);
            difat = u32(at + 4 * perDifat);
        }
        // FAT entry n names the sector after sector n; each 512-byte FAT sector adds 128 entries,
        // in the order listed.
        for (quint32 sector : fatSectors) {
            const qsizetype at = sectorOffset(sector);
            for (qsizetype i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(at + 4 * i));
        }
        m_directory = chain(u32(0x30), m_fat, -1);
        if (m_directory.size() < DirectoryEntrySize)
            damaged(QStringLiteral("no directory"));
    }

    std::optional<QByteArray> stream(const QString &name)
    {
        for (qsizetype at = 0; at + DirectoryEntrySize <= m_directory.size();
             at += DirectoryEntrySize) {
            const quint8 type = quint8(m_directory.at(at + 66));
            const quint16 nameBytes = qFromLittleEndian<quint16>(m_directory.constData() + at + 64);
            // Only type 2 entries whose name length fits the 64-byte field are taken; the length
            // counts a closing null, so "Workbook" is 18 bytes and 8 characters.
            if (type != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(m_directory.constData() + at),
                                   nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = qFromLittleEndian<quint32>(m_directory.constData() + at + 116);
            const qint64 size = qFromLittleEndian<quint32>(m_directory.constData() + at + 120);
            // A stream of at least m_miniCutoff bytes lies in regular sectors through the FAT; a
            // smaller one lies in the mini stream.
            if (size >= m_miniCutoff)
                return chain(start, m_fat, size);
            return miniChain(start, size);
        }
        return std::nullopt;
    }

private:
    [[noreturn]] void damaged(const QString &detail) const
    {
        throw ExcelError(
            ExcelError::InvalidFormat,
            QStringLiteral("The Excel workbook is damaged: %1 (%2)").arg(m_path, detail));
    }

    quint16 u16(qsizetype at) const { return qFromLittleEndian<quint16>(m_file.constData() + at); }
    quint32 u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_file.size())
            damaged(QStringLiteral("the file ends early"));
        return qFromLittleEndian<quint32>(m_file.constData() + at);
    }
    qsizetype sectorCount() const { return m_file.size() / m_sectorSize; }

    qsizetype sectorOffset(quint32 sector) const
    {
        // The header takes the first sector-sized block, so with 512-byte sectors sector 0 starts
        // at 512 and sector 3 at 2048.
        const qsizetype at = (qsizetype(sector) + 1) * m_sectorSize;
        if (at + m_sectorSize > m_file.size())
            damaged(QStringLiteral("the file ends early"));
        return at;
    }

    // The sectors of a chain, joined; size -1 takes the whole chain.
    QByteArray chain(quint32 start, const std::vector<quint32> &fat, qint64 size) const
    {
        QByteArray data;
        for (quint32 sector = start; sector != EndOfChain;) {
            // A chain without a loop cannot yield more bytes than all FAT entries cover, so the
            // size test stops a looping chain.
            if (sector >= fat.size() || sector == FreeSector
                || data.size() > qsizetype(fat.size()) * m_sectorSize)
                damaged(QStringLiteral("broken sector chain"));
            data.append(m_file.constData() + sectorOffset(sector), m_sectorSize);
            if (size >= 0 && data.size() >= size)
                break;
            sector = fat[sector];
        }
        if (size >= 0) {
            if (data.size() < size)
                damaged(QStringLiteral("stream shorter than its size"));
            // Drops the last sector's tail: size 5000 reads 10 sectors of 512, 5120 bytes, kept to
            // 5000.
            data.truncate(size);
        }
        return data;
    }

    QByteArray miniChain(quint32 start, qint64 size)
    {
        // Null means not loaded yet; a root without a mini stream stores QByteArray(""), empty but
        // not null, so the load is not repeated.
        if (m_miniStream.isNull()) {
            const quint32 rootStart = qFromLittleEndian<quint32>(m_directory.constData() + 116);
            m_miniStream = rootStart == EndOfChain ? QByteArray("") : chain(rootStart, m_fat, -1);
            const QByteArray miniFat =
                u32(0x3C) == EndOfChain ? QByteArray() : chain(u32(0x3C), m_fat, -1);
            for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
                m_miniFat.push_back(qFromLittleEndian<quint32>(miniFat.constData() + i));
        }
        QByteArray data;
        for (quint32 sector = start; sector != EndOfChain && data.size() < size;) {
            // The mini stream has no header, so mini sector 3 of 64 bytes starts at 192. The size
            // bound also ends a looping chain, as each step adds bytes.
            const qsizetype at = qsizetype(sector) * m_miniSectorSize;
            if (sector >= m_miniFat.size() || at + m_miniSectorSize > m_miniStream.size())
                damaged(QStringLiteral("broken mini sector chain"));
            data.append(m_miniStream.constData() + at, m_miniSectorSize);
            sector = m_miniFat[sector];
        }
        if (data.size() < size)
            damaged(QStringLiteral("stream shorter than its size"));
        data.truncate(size);
        return data;
    }

    const QByteArray &m_file;
    QString m_path;
    qsizetype m_sectorSize = 512;
    qsizetype m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    QByteArray m_directory;
    QByteArray m_miniStream;
    std::vector<quint32> m_miniFat;
};

} // namespace

std::optional<QByteArray> readCompoundStream(const QByteArray &file, const QString &name,
                                             const QString &path)
{
    return Container(file, path).stream(name);
}
