/*
 * Keeps a campaign's attachments in a keyed list. Add takes a chosen file only when its path has
 * no comma, it names an existing file and it is not listed yet; Populate reads the stored
 * comma-joined list back, keeping missing files marked. AttachmentList writes the paths back
 * joined by commas, and Storable's comma test keeps that round trip from splitting a path.
 */
#include "CampaignAttachments.h"

#include "PathHelpers.h"

#include <QFileInfo>

namespace {

// The name part of a path that may have been written on either system.
QString nameOf(const QString &path)
{
    // With no separator both searches give -1, so mid(0) returns the whole path; "C:\\docs\\a.txt"
    // gives "a.txt".
    const qsizetype separator =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(separator + 1);
}

} // namespace

QString CampaignAttachments::DisplayText(const QString &path)
{
    const QString name = modUtility::FindNameFromPath(path);
    const QString size = modUtility::GetFileSizeText(path);
    // An empty size text leaves the name alone.
    return size.isEmpty() ? name : name + QLatin1Char('(') + size + QLatin1Char(')');
}

bool CampaignAttachments::Add(const QString &path)
{
    return Storable(path) && add(path, false);
}

bool CampaignAttachments::Storable(const QString &path)
{
    return !path.contains(QLatin1Char(','));
}

void CampaignAttachments::Populate(const QString &attachFile)
{
    for (const QString &part : attachFile.split(QLatin1Char(',')))
        add(part.trimmed(), true);
}

bool CampaignAttachments::add(const QString &path, bool keepMissing)
{
    // Empty parts, as from ",," in a stored list, are skipped here.
    if (path.isEmpty() || m_entries.contains(path))
        return false;
    const bool exists = QFileInfo(path).isFile();
    if (!exists && !keepMissing)
        return false;
    // A missing file gets its name from nameOf, since the size helpers need an existing file.
    const Entry entry{path, exists ? DisplayText(path) : nameOf(path) + QStringLiteral("(missing)"),
                      !exists};
    return m_entries.add(entry, path);
}

void CampaignAttachments::Remove(const QStringList &paths)
{
    for (const QString &path : paths)
        m_entries.remove(path);
}

QString CampaignAttachments::AttachmentList() const
{
    QStringList paths;
    for (const Entry &entry : m_entries.items())
        paths << entry.path;
    return paths.join(QLatin1Char(','));
}
