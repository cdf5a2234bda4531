/*
 * Turns the campaign editor's window fields into a clsMail and stores it through clsCatalog.
 * CopyFields fills the record, then Store sets its status and folder, adds or updates it, and
 * turns either kind of catalog failure into a Failure to show. RefreshCalls then lists which
 * main-window lists to refill. Store's Outbox flag in Globals is the only state set outside the
 * record.
 */
#include "CampaignSave.h"

#include "CampaignChecks.h"
#include "CampaignRecipient.h"
#include "ImageBaseAddress.h"
#include "StoredDateTime.h"
#include "TextHelpers.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "globals.h"

namespace CampaignSave {

namespace {

constexpr qsizetype SubjectLength = 150;

// The shared tail of every failure message, naming the support address from MakerValues.
QString reportTo()
{
    return QStringLiteral("Please report this error to '") + MakerValues::SupportEmail
           + QLatin1Char('\'');
}

} // namespace

void CopyFields(const WindowFields &fields, clsMail &mail)
{
    mail.Account = CampaignRecipient::AccountNameOf(fields.from);
    mail.MailTo = CampaignRecipient::StoredMailTo(fields.to);
    mail.Subject = fields.subject.left(SubjectLength);
    // Any other sendTime, such as -1 when nothing is chosen, leaves Sent and SendRuleID as they
    // were stored.
    switch (fields.sendTime) {
    case CampaignChecks::SendNow:
        mail.Sent = StoredDateTime::ToText(fields.now);
        mail.SendRuleID = 0;
        break;
    case CampaignChecks::SendAt:
        mail.Sent = StoredDateTime::ToText(fields.sendAt);
        mail.SendRuleID = 0;
        break;
    // With a send rule, Sent holds the current time and the rule id is kept; the other two choices
    // clear the rule id to 0.
    case CampaignChecks::SendRules:
        mail.Sent = StoredDateTime::ToText(fields.now);
        mail.SendRuleID = fields.sendRuleId;
        break;
    default:
        break;
    }
    // Mode 1 is HTML, and tracking is stored only in that mode, so a plain-text campaign always
    // gets TrackingEmail false.
    const bool html = fields.messageMode == 1;
    mail.MessageType = fields.messageMode;
    mail.Priority = fields.priority;
    // True is stored as -1, false as 0.
    mail.RequestRead = fields.requestRead ? -1 : 0;
    mail.TrackingEmail = html && fields.tracking;
    if (html)
        mail.MessageHTML123 = ImageBaseAddress::WithBaseHref(fields.html, fields.baseHref);
    mail.MessageText123 = fields.text;
    mail.AttachFile = fields.attachments;
}

std::optional<Failure> Store(clsCatalog &catalog, const clsMailPtr &mail, SaveFolder folder,
                             bool isNew)
{
    mail->Status = clsMail::StatusWaiting;
    if (isNew) {
        mail->NumberofEmailSent = 0;
        mail->MailType = folder != KeepFolder ? qint32(folder) : qint32(clsMail::Draft);
    } else if (folder != KeepFolder) {
        mail->MailType = folder;
    }
    const CatalogResult<clsMailPtr> stored =
        isNew ? catalog.AddMail(mail) : catalog.UpdateMail(mail);
    // An error result is a catalog failure: an Information box naming its description, plus a log
    // line with source and description. A successful result that holds a null record is handled
    // next as a Critical failure with nothing logged.
    if (!stored) {
        const CatalogError &error = stored.error();
        return Failure{QMessageBox::Information,
                       (isNew ? QStringLiteral("Error occured while save mail to database(")
                              : QStringLiteral("Error occured while update mail to database("))
                           + error.description + QLatin1Char(')') + CrLf
                           + QStringLiteral("Your message could not be sent. ") + reportTo()
                           + QLatin1Char('.'),
                       QStringLiteral("SaveDatabase_Error: ") + error.source + QStringLiteral(", ")
                           + error.description};
    }
    if (!*stored)
        return Failure{QMessageBox::Critical,
                       QStringLiteral("Error occurred while saving mail. Your message could not be "
                                      "sent. ")
                           + reportTo()
                           + QStringLiteral(" and attach your 'error.log' file which can be found "
                                            "in the same directory as the program."),
                       QString()};
    // The flag is decided by the MailType of the record the catalog returned, not by the folder
    // argument.
    if ((*stored)->MailType == clsMail::Outbox)
        Globals::g_bOutboxChanged = -1;
    return std::nullopt;
}

QString NoRecordMessage()
{
    return QStringLiteral("Error occurred while saving mail, your message could not be sent. ")
           + reportTo()
           + QStringLiteral(" and attach your 'error.log' file which can be found in the same "
                            "directory as the program.");
}

QList<QPair<QString, QString>> RefreshCalls(const clsMail &mail)
{
    // Example: id 42 gives the row key "Mail_ID=42".
    const QString key = QStringLiteral("Mail_ID=") + QString::number(mail.id);
    switch (mail.MailType) {
    case clsMail::Draft:
        return {{QStringLiteral("draft"), key}};
    case clsMail::Outbox:
        // The main window refills only the folder it shows, so asking the
        // Drafts folder too is what takes a Draft just sent off that list.
        return {{QStringLiteral("draft"), key}, {QStringLiteral("outbox"), key}};
    case clsMail::SentItems:
        return {{QStringLiteral("sentitem"), key}};
    default:
        return {};
    }
}

} // namespace CampaignSave
