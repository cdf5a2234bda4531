/*
 * Decides what a campaign's recipient text names for the mailing-list check and builds the reports
 * shown. Classify picks a Kind by the address type, checking on disk whether files exist. The text
 * functions format the outcome for the user.
 */
#include "MailingListCheck.h"

#include "AddressCheck.h"
#include "CampaignRecipient.h"
#include "LocationMasking.h"
#include "RecipientSources.h"
#include "TextHelpers.h"

#include <QFileInfo>

namespace MailingListCheck {

namespace {

// A path that is not there, or is a directory, becomes MissingFile and keeps the path for the
// message.
Verdict fileVerdict(Kind kind, const QString &file)
{
    return {QFileInfo(file).isFile() ? kind : Kind::MissingFile, file};
}

} // namespace

Verdict Classify(const QString &recipient)
{
    switch (modUtility::GetAddressType(recipient)) {
    case modUtility::DatabaseTable: {
        QString server, kind, database, user, password, table;
        // A location that parses with any kind but Access is reported as outside, whole; one that
        // does not parse falls through to the Access handling below.
        if (modUtility::RetrievedDataBaseInfo(recipient, server, kind, database, user, password,
                                              table)
            && kind.compare(modUtility::KindAccess, Qt::CaseInsensitive) != 0)
            return {Kind::OutsideDatabase, recipient};
        // The file name is everything before the first "(".
        QString file = recipient.section(QLatin1Char('('), 0, 0);
        if (file.startsWith(QLatin1String("SN:"), Qt::CaseInsensitive))
            file.remove(0, 3);
        return fileVerdict(Kind::AccessDatabase, file);
    }
    case modUtility::ListFile:
        return fileVerdict(Kind::ListFile, CampaignRecipient::WithoutNote(recipient));
    default:
        break;
    }
    // Reached only for texts that are neither a database nor a list file.
    if (recipient.startsWith(QLatin1String("Outlook"), Qt::CaseInsensitive)
        && recipient.contains(QLatin1String("(ID:"), Qt::CaseInsensitive))
        return {Kind::OutlookFolder, {}};
    return {modUtility::IsValidEmailAddress(recipient) ? Kind::ValidAddress : Kind::InvalidAddress,
            {}};
}

QString AccessDatabaseText(const QString &file)
{
    return QStringLiteral("Verify successfully. Your database mailing list file is:") + CrLf + file;
}

QString OutsideDatabaseText(const QString &location, bool opened, const QString &error)
{
    // Passwords are masked in both the success and the failure text.
    const QString shown = modUtility::MaskPasswords(location);
    if (opened)
        return QStringLiteral("Verify successfully. Your database mailing list is:") + CrLf + shown;
    return QStringLiteral("The database mailing list could not be opened:") + CrLf + shown + CrLf
           + CrLf + error;
}

} // namespace MailingListCheck
