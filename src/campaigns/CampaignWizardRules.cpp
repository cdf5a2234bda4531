/*
 * Keeps the campaign wizard's rules apart from its window. It covers step numbers and titles, and
 * the per-page checks with the message, icon and control to focus for each refusal. It also copies
 * data between a stored clsMail and the Pages struct. Fill loads a campaign into Pages, Check is
 * given one page at a time, Copy writes Pages back, and Store adds or updates the record,
 * replacing the caller's pointer with the stored one.
 */
#include "CampaignWizardRules.h"

#include "AddressCheck.h"
#include "CampaignFilterOptions.h"
#include "CampaignRecipient.h"
#include "LogFiles.h"
#include "MessagePicker.h"
#include "NumericText.h"
#include "RecipientSources.h"
#include "StoredDateTime.h"
#include "TextFiles.h"
#include "TextHelpers.h"
#include "clsCatalog.h"
#include "clsRegister.h"
#include "globals.h"

#include <QFileInfo>

namespace CampaignWizardRules {

int DisplayedStep(int page, int startFrame)
{
    // Example: with startFrame 2, page 3 shows "Step 2"; any other startFrame shows the page
    // number itself.
    return startFrame == 2 ? page - 1 : page;
}

QString Caption(int page, int startFrame)
{
    return QStringLiteral("Mailing Campaign Wizard - Step ")
           + QString::number(DisplayedStep(page, startFrame));
}

QString PageTitle(int page, bool sendNow)
{
    static const QStringList titles = {
        QStringLiteral("Select Mail Campaign"),       QStringLiteral("Select Mailing List"),
        QStringLiteral("Edit Message Content"),       QStringLiteral("Tracking Code"),
        QStringLiteral("Enter Campaign Details"),     QStringLiteral("Select Mail Account"),
        QStringLiteral("Number of Messages to Send"), QStringLiteral("Send Time")};
    // Page 9 is answered before the list, which holds titles for pages 1 to 8; value() gives an
    // empty title for page 0 or a page above 9.
    if (page == PageCount)
        return sendNow ? QStringLiteral("Send mail") : QStringLiteral("Finish");
    return titles.value(page - 1);
}

QString NoCampaignQuestion()
{
    return QStringLiteral("You do not have any mail campaign yet. Do you want to create a new mail "
                          "campaign?");
}

QString NoCampaignMessage()
{
    return QStringLiteral("There is not any mail campaign. Please create a mail campaign via "
                          "'Create New Mail Campaign' tool before you can edit it.");
}

QString SelectCampaignMessage()
{
    return QStringLiteral("Please select a mail campaign from the list and try again.");
}

QString LoseContentQuestion()
{
    return QStringLiteral("Warning: by choosing to create a new message content, you will lose "
                          "existing content in this campaign. This is not reversible.")
           + CrLf
           + QStringLiteral("Are you sure you want to continue to create a new content of your "
                            "campaign and lose existing one?");
}

static std::optional<Finding> CheckRecipient(const Pages &pages)
{
    using W = Finding;
    switch (pages.recipientOption) {
    case 1: {
        if (pages.existingList.isEmpty())
            return W{QStringLiteral("You did not select any mailing list. Click the 'Open' button "
                                    "to locate a mailing list file that contains the email "
                                    "addresses you want to send and try again."),
                     QMessageBox::Warning, Focus::cmdExistMailingList};
        // The list text is classified whole, note included: a single address or an unreadable text
        // is refused, and any other type passes.
        const qint16 kind = modUtility::GetAddressType(pages.existingList);
        if (kind == modUtility::SingleAddress || kind == modUtility::InvalidAddress)
            return W{QStringLiteral("The message could not be sent.") + CrLf + CrLf
                         + QStringLiteral("You must specify a correct mailing list or recipient "
                                          "for the message."),
                     QMessageBox::Warning, Focus::txtExistMailingList};
        return std::nullopt;
    }
    case 2:
        // An empty field is refused, and so is a text that is not a list file once its note is
        // removed, a database location included. Both refusals focus the new-list field.
        if (pages.newList.isEmpty())
            return W{QStringLiteral("The new mailing list field is empty.. Please click "
                                    "'Create...' button to create a mailing list."),
                     QMessageBox::Warning, Focus::txtNewmailingList};
        // A list file is a path with "\" or an absolute path of either style.
        if (modUtility::GetAddressType(CampaignRecipient::WithoutNote(pages.newList))
            != modUtility::ListFile)
            return W{QStringLiteral("The mailing list file you have created is invalid. Please "
                                    "click 'Create...' button and try again."),
                     QMessageBox::Warning, Focus::txtNewmailingList};
        return std::nullopt;
    // Option 3 and any unexpected option value are checked as a single address: it must be present
    // first, then valid in syntax.
    default:
        if (pages.singleAddress.isEmpty())
            return W{QStringLiteral("Please enter an email address."), QMessageBox::Warning,
                     Focus::txtSingleAddress};
        if (!modUtility::IsValidEmailAddress(pages.singleAddress))
            return W{QStringLiteral("The email address you have entered is invalid. Please enter "
                                    "a valid email address."),
                     QMessageBox::Warning, Focus::txtSingleAddress};
        return std::nullopt;
    }
}

static std::optional<Finding> CheckCounts(const Pages &pages, qint16 recipientType)
{
    // The Start, To and single-address tests apply only to a partial range; the filter and BCC
    // tests below run even with "Send all".
    if (!pages.sendAll) {
        if (!NumericText::IsNumeric(pages.from))
            return Finding{QStringLiteral("Please enter a numeric value for 'Start:' setting."),
                           QMessageBox::Warning, Focus::txtSendNumStart};
        // An empty To is allowed, and SendRangeOf then stores the range as "from-".
        if (!pages.to.isEmpty() && !NumericText::IsNumeric(pages.to))
            return Finding{QStringLiteral("Please enter a numeric value for 'To:' setting."),
                           QMessageBox::Warning, Focus::txtSendNumEnd};
        const double from = NumericText::LeadingNumber(pages.from);
        // Example: Start "50" with To "20" is refused with focus on Start; an empty To skips this
        // test.
        if (!pages.to.isEmpty() && from > NumericText::LeadingNumber(pages.to))
            return Finding{QStringLiteral("The Start posiiton can not bigger than end position."),
                           QMessageBox::Warning, Focus::txtSendNumStart};
        // A single-address list allows Start 1 at most, and this refusal names no control to
        // focus.
        if (recipientType == modUtility::SingleAddress && from > 1)
            return Finding{QStringLiteral("You have only one address to be sent. Please change "
                                          "your setting or select 'Send all message'."),
                           QMessageBox::Warning, Focus::None};
    }
    // These three refusals set showOptions, so the controls they focus are visible.
    if (pages.applyFilter && pages.fieldIndex < 0)
        return Finding{QStringLiteral("Please select a field name."), QMessageBox::Information,
                       Focus::cboColumnName, false, true};
    if (pages.applyFilter && pages.value.isEmpty())
        return Finding{QStringLiteral("Please enter a \"Equals\" value."), QMessageBox::Information,
                       Focus::txtValue, false, true};
    if (pages.bcc && pages.displayAddr.isEmpty())
        return Finding{QStringLiteral("Please enter a display address in 'To' field."),
                       QMessageBox::Warning, Focus::txtDisplyAddr, false, true};
    return std::nullopt;
}

std::optional<Finding> Check(int page, const Pages &pages, qint16 recipientType,
                             const QDateTime &now)
{
    switch (page) {
    case 2:
        return CheckRecipient(pages);
    case 5:
        if (pages.subject.isEmpty())
            return Finding{QStringLiteral("Please enter a subject for your mail campaign."),
                           QMessageBox::Warning, Focus::txtSubject};
        return std::nullopt;
    case 6:
        // A selected account passes at once. Otherwise accountRows separates a list with no
        // selection (Warning) from an empty list (Information); neither names a control.
        if (!pages.account.isEmpty())
            return std::nullopt;
        if (pages.accountRows > 0)
            return Finding{QStringLiteral("Please select a mail account and try again."),
                           QMessageBox::Warning};
        return Finding{QStringLiteral("You do not have a Mail Account yet, please click \"New "
                                      "Account\" button to create a new mail account and try "
                                      "again."),
                       QMessageBox::Information};
    case 7:
        return CheckCounts(pages, recipientType);
    case 8:
        // secsTo is negative only when sendAt is before now, so a time equal to now passes; this
        // is the only refusal that sets productTitle.
        if (pages.sendTime == 2 && now.secsTo(pages.sendAt) < 0)
            return Finding{QStringLiteral("The 'Send Time' you specified is earlier than now.")
                               + CrLf
                               + QStringLiteral("Please specify a valid time you want to send "
                                                "this message."),
                           QMessageBox::Warning, Focus::dtSentTime, true};
        // A campaign sent by a rule needs the rule it names.
        if (pages.sendTime == 3 && pages.sendRuleId == 0)
            return Finding{QStringLiteral("Please select a send rule."), QMessageBox::Warning,
                           Focus::lstsendRule};
        return std::nullopt;
    // Pages 1, 3, 4 and 9, and any other number, have no check here.
    default:
        return std::nullopt;
    }
}

QString RecipientOf(const Pages &pages)
{
    // Both list options go through StoredMailTo, while the single address is returned as typed,
    // neither trimmed nor cut.
    switch (pages.recipientOption) {
    case 1:
        return CampaignRecipient::StoredMailTo(pages.existingList);
    case 2:
        return CampaignRecipient::StoredMailTo(pages.newList);
    default:
        return pages.singleAddress;
    }
}

QString SendRangeOf(const Pages &pages)
{
    // Example: Start " 5 " with an empty To gives "5-"; Start "10" with To "25" gives "10-25".
    if (pages.sendAll)
        return QStringLiteral("1-");
    return pages.from.trimmed() + QLatin1Char('-') + pages.to.trimmed();
}

void Fill(const clsMail &mail, Pages &pages)
{
    // A stored single address selects option 3, and an invalid text leaves page 2 as it was. Any
    // other type selects option 1 with the stored text whole, note included.
    switch (modUtility::GetAddressType(mail.MailTo)) {
    case modUtility::SingleAddress:
        pages.recipientOption = 3;
        pages.singleAddress = mail.MailTo;
        pages.existingList.clear();
        pages.newList.clear();
        break;
    case modUtility::InvalidAddress:
        break;
    default:
        pages.recipientOption = 1;
        pages.existingList = mail.MailTo;
        pages.singleAddress.clear();
        pages.newList.clear();
        break;
    }
    // The content page offers a new message only when the campaign has neither an HTML nor a text
    // body.
    pages.newMessage = mail.MessageHTML123.isEmpty() && mail.MessageText123.isEmpty();
    pages.tracking = mail.TrackingEmail;
    // A stored priority outside 1 to 3 leaves the page's own value, 2 unless the caller changed
    // it.
    if (mail.Priority >= 1 && mail.Priority <= 3)
        pages.priority = mail.Priority;
    pages.requestRead = mail.RequestRead != 0;
    pages.subject = mail.Subject;
    pages.account = mail.Account;

    // Only "1-", in any letter case, means send all. Other texts are searched for a dash from
    // index 1, so a leading "-" is never the separator. "10-25" gives Start "10" and To "25", "30"
    // gives Start "1" and To "30", and any other text leaves both as they were.
    if (mail.EmailToSend.compare(QLatin1String("1-"), Qt::CaseInsensitive) == 0) {
        pages.sendAll = true;
    } else {
        pages.sendAll = false;
        const qsizetype dash = mail.EmailToSend.indexOf(QLatin1Char('-'), 1);
        if (dash >= 0) {
            pages.from = mail.EmailToSend.left(dash);
            pages.to = mail.EmailToSend.mid(dash + 1);
        } else if (NumericText::IsNumeric(mail.EmailToSend)) {
            pages.from = QStringLiteral("1");
            pages.to = mail.EmailToSend;
        }
    }
    pages.bcc = mail.BCC != 0;
    pages.displayAddr = mail.BCCDisplayAddr;

    // Checked in this order: a Draft is option 4 whatever else it holds, then a rule id means
    // option 3, then any stored Sent text means option 2. Option 1 is left only when Sent is
    // empty.
    if (mail.MailType == clsMail::Draft) {
        pages.sendTime = 4;
    } else if (mail.SendRuleID != 0) {
        pages.sendTime = 3;
        pages.sendRuleId = mail.SendRuleID;
    } else if (!mail.Sent.isEmpty()) {
        pages.sendTime = 2;
        // An unreadable Sent text is logged, and sendAt keeps its earlier value while option 2
        // stays chosen.
        if (const auto sent = StoredDateTime::FromText(mail.Sent))
            pages.sendAt = *sent;
        else
            modUtility::WriteErrorLog(QStringLiteral("frmCampaignWizard_PopulateMail: the send "
                                                     "time cannot be read: ")
                                      + mail.Sent);
    } else {
        pages.sendTime = 1;
    }
}

void Copy(const Pages &pages, const QDateTime &now, clsMail &mail)
{
    mail.TrackingEmail = pages.tracking;
    mail.Subject = pages.subject;
    mail.AttachFile = modUtility::TrimComma(pages.attachments.join(QLatin1Char(',')));
    mail.Priority = qint16(pages.priority);
    mail.RequestRead = pages.requestRead ? -1 : 0;
    // An empty account keeps the stored one, so saving without a selection does not clear it.
    if (!pages.account.isEmpty())
        mail.Account = pages.account.trimmed();
    mail.EmailToSend = SendRangeOf(pages);
    // Only a new campaign (id 0) has its sent count reset; an edited one keeps its count.
    if (mail.id == 0)
        mail.NumberofEmailSent = 0;
    mail.BCC = pages.bcc ? -1 : 0;
    mail.BCCDisplayAddr = pages.displayAddr;
    // Sent is written for every option: the picked time for option 2 and the current time for
    // options 1, 3 and 4.
    mail.Sent = StoredDateTime::ToText(pages.sendTime == 2 ? pages.sendAt : now);
    mail.SendRuleID = pages.sendTime == 3 ? pages.sendRuleId : 0;
    // Options 1 to 3 all file the campaign in the Outbox; only option 4 makes it a Draft.
    mail.MailType = pages.sendTime == 4 ? clsMail::Draft : clsMail::Outbox;
    // The filter is written only when a field is chosen, and fields.value gives an empty name for
    // an index past the list. Otherwise Filter is cleared.
    mail.Filter =
        pages.applyFilter && pages.fieldIndex >= 0
            ? CampaignFilterOptions::FilterText(pages.fields.value(pages.fieldIndex), pages.value)
            : QString();
}

QString ResumeQuestion(qint32 sentCount)
{
    return QStringLiteral("You have already sent ") + QString::number(sentCount)
           + QStringLiteral(" emails last time. Do you want to continue to sent the rest of "
                            "email?")
           + CrLf
           + QStringLiteral("Click 'Yes' if you want to continue, or click 'No' if you want to "
                            "sent email on number of message setting in this campaign.");
}

std::optional<StoreFailure> Store(clsCatalog &catalog, clsMailPtr &mail)
{
    mail->Status = clsMail::StatusWaiting;
    const CatalogResult<clsMailPtr> stored =
        mail->id == 0 ? catalog.AddMail(mail) : catalog.UpdateMail(mail);
    // An error result gives an Information message with the catalog's description, and a null
    // record gives a Critical one that asks for the error log. Neither is logged here.
    if (!stored)
        return StoreFailure{QMessageBox::Information,
                            QStringLiteral("An error occured while save mail to database(")
                                + stored.error().description + QLatin1Char(')') + CrLf
                                + QStringLiteral("Your message could not be sent. Please report "
                                                 "this error to '")
                                + MakerValues::SupportEmail + QStringLiteral("'.")};
    if (!*stored)
        return StoreFailure{QMessageBox::Critical,
                            QStringLiteral("An error occured while save mail(Update mail failed). "
                                           "Your message could not be sent. Please report this "
                                           "error to '")
                                + MakerValues::SupportEmail
                                + QStringLiteral("' and attach your 'error.log' file which can be "
                                                 "found in the same directory of the program.")};
    // The stored record replaces the caller's pointer, but Menu is carried over from the record as
    // it was before the store, so the caller's value survives whatever the catalog returns.
    const bool menu = mail->Menu;
    mail = *stored;
    mail->Menu = menu;
    if (mail->MailType == clsMail::Outbox)
        Globals::g_bOutboxChanged = -1;
    return std::nullopt;
}

bool LoadBody(const QString &path, clsMail &mail)
{
    // A missing path or a directory returns false before any read, and a failed read also returns
    // false; in both cases the campaign is unchanged.
    if (!QFileInfo(path).isFile())
        return false;
    bool read = false;
    const QString text = modFileIO::ReadTextFile(path, &read);
    if (!read)
        return false;
    // The type from the extension picks the body slot: 1 fills MessageHTML123 and any other value
    // fills MessageText123, while the body not chosen keeps its old text.
    mail.MessageType = MessagePicker::BodyTypeOf(path);
    if (mail.MessageType == 1)
        mail.MessageHTML123 = text;
    else
        mail.MessageText123 = text;
    return true;
}

} // namespace CampaignWizardRules
