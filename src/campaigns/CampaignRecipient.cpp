/*
 * Recipient texts lose a trailing note and are cut to a stored length, and sender entries are
 * split at their last "(". All of this is string work, except WithoutNote's check for an existing
 * file.
 */
#include "CampaignRecipient.h"

#include <QFileInfo>

namespace CampaignRecipient {

namespace {

constexpr qsizetype MailToLength = 250;

} // namespace

QString WithoutNote(const QString &text)
{
    const QString trimmed = text.trimmed();
    const qsizetype note = trimmed.lastIndexOf(QLatin1String(" ("));
    if (note <= 0 || !trimmed.endsWith(QLatin1Char(')')) || QFileInfo::exists(trimmed))
        return trimmed;
    // Example: "C:\lists\a.txt (Customers)" has its last " (" at 14 and ends in ")", so
    // "C:\lists\a.txt" is returned.
    return trimmed.left(note).trimmed();
}

QString StoredMailTo(const QString &text)
{
    if (text.contains(QLatin1String("(DB"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("OutLook"), Qt::CaseInsensitive))
        return text;
    return WithoutNote(text).left(MailToLength);
}

QString AccountEntry(const QString &name, const QString &address)
{
    return name + QStringLiteral(" (") + address + QLatin1Char(')');
}

QString AccountNameOf(const QString &entry)
{
    const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return entry.trimmed();
    return entry.left(qMax<qsizetype>(open - 1, 0)).trimmed();
}

} // namespace CampaignRecipient
