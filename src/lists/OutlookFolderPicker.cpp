/*
 * Holds the Outlook folder picker's rules as plain functions over values: which step follows which
 * for a folder kind, each step's caption, the checks that can stop Next, and the location text
 * written for the chosen folder. Only a mail folder passes through the address-source step; other
 * folders go from the folder step straight to the finish. BuildLocation runs the folder name
 * through LocationName, then appends the entry identifier and, for mail, the ticked sources.
 */
#include "OutlookFolderPicker.h"

#include "OutlookStore.h"

namespace OutlookFolderPicker {

namespace {

// Shared by both CheckFolder refusals for a kind that holds no addresses. It ends the message for
// a named kind and stands alone for an unnamed one.
const QString kNoAddressTail =
    QStringLiteral("Wizard can not find address in the this folder. Please select a contact or "
                   "mail folder which store email address to be send.");

// The word of each kind the picker refuses by name.
QString kindWord(qint32 kind)
{
    // A kind with no case here gives an empty word, and CheckFolder then shows the tail alone.
    switch (kind) {
    case OutlookFolderKind::Appointment:
        return QStringLiteral("Appointment");
    case OutlookFolderKind::Task:
        return QStringLiteral("Task");
    case OutlookFolderKind::Journal:
        return QStringLiteral("Journal");
    case OutlookFolderKind::Note:
        return QStringLiteral("Note");
    case OutlookFolderKind::Post:
        return QStringLiteral("Post");
    default:
        return {};
    }
}

} // namespace

QString Caption(qint16 step, qint32 folderType)
{
    // A non-mail folder skips step 2, so its finish is numbered 2. Step 3 of a contact folder
    // reads "Step 2", while step 3 of a mail folder reads "Step 3".
    const bool contactEnd = step == FinishStep && folderType != OutlookFolderKind::Mail;
    return QStringLiteral("Select Mailing List From Outlook - Step ")
           + QString::number(contactEnd ? qint16(SourcesStep) : step);
}

qint16 NextStep(qint16 step, qint32 folderType)
{
    if (step == FolderStep)
        return folderType == OutlookFolderKind::Mail ? SourcesStep : FinishStep;
    return FinishStep;
}

qint16 BackStep(qint16 step, qint32 folderType)
{
    // Only a mail folder's finish goes back to its sources step. Every other step, including step
    // 2 and step 1 itself, goes back to step 1.
    if (step == FinishStep && folderType == OutlookFolderKind::Mail)
        return SourcesStep;
    return FolderStep;
}

std::optional<QString> CheckFolder(bool nodeSelected, bool treeEmpty, std::optional<qint32> kind)
{
    // A missing selection is always reported first. Whether the tree is empty only decides which
    // of the two messages is shown.
    if (!nodeSelected && !treeEmpty)
        return QStringLiteral("Please select an Outlook folder which contain the address(es) you "
                              "want to import from.");
    if (!nodeSelected)
        return QStringLiteral("You do not have any mail or contact folders in  Outlook. The "
                              "wizard can not continue. Please go back and select another "
                              "option.");
    // An unread kind passes here, as do mail and contact folders.
    if (!kind || *kind == OutlookFolderKind::Mail || *kind == OutlookFolderKind::Contact)
        return std::nullopt;
    const QString word = kindWord(*kind);
    if (word.isEmpty())
        return kNoAddressTail;
    return QStringLiteral("You have select ") + word + QStringLiteral(" folder, ") + kNoAddressTail;
}

std::optional<QString> CheckAddressSources(const QStringList &ticked)
{
    if (ticked.isEmpty())
        return QStringLiteral("Please select the field(s) which contain email address(es) to "
                              "send.");
    return std::nullopt;
}

QString LocationName(const QString &folderName)
{
    QString name = folderName;
    // The first three marks are matched without regard to case, so "(db" and "field:" are replaced
    // too. For example, "Inbox (DB2)\Old@Home" becomes "Inbox [DB2)/Old(at)Home".
    name.replace(QLatin1String("(DB"), QLatin1String("[DB"), Qt::CaseInsensitive);
    name.replace(QLatin1String("(ID:"), QLatin1String("[ID:"), Qt::CaseInsensitive);
    name.replace(QLatin1String("Field:"), QLatin1String("Field-"), Qt::CaseInsensitive);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name.replace(QLatin1Char('@'), QLatin1String("(at)"));
    return name;
}

std::optional<QString> BuildLocation(qint32 folderType, const QString &folderName,
                                     const QString &entryId, const QStringList &tickedSources)
{
    // Only the name is rewritten; the entry identifier and the source names go in as given.
    const QString head =
        QStringLiteral("OutLook-") + LocationName(folderName) + QStringLiteral("(ID:") + entryId;
    // A mail folder named Inbox with entry X and From and TO ticked gives
    // "OutLook-Inbox(ID:X;Field:From+TO)". With nothing ticked, the field part after "Field:" is
    // empty.
    if (folderType == OutlookFolderKind::Mail)
        return head + QStringLiteral(";Field:") + tickedSources.join(QLatin1Char('+'))
               + QLatin1Char(')');
    if (folderType == OutlookFolderKind::Contact)
        return head + QLatin1Char(')');
    return std::nullopt;
}

} // namespace OutlookFolderPicker
