/*
 * Maps the editor's current values into the preview window's properties. Fill copies the sender,
 * priority, subject, tracking and body, sorts the To text through RecipientOf and picks the send
 * time from the chosen entry.
 */
#include "CampaignPreview.h"

#include "CampaignChecks.h"
#include "CampaignRecipient.h"
#include "PreviewForm.h"
#include "StoredDateTime.h"

namespace CampaignPreview {

namespace {

constexpr qsizetype SubjectLength = 150;
constexpr qsizetype MailToLength = 250;

} // namespace

Recipient RecipientOf(const QString &to)
{
    // "(DB" is tested before "OutLook", both without regard to case, so a text holding both is
    // treated as a database.
    if (to.contains(QLatin1String("(DB"), Qt::CaseInsensitive))
        return {to, PreviewListType::Database};
    if (to.contains(QLatin1String("OutLook"), Qt::CaseInsensitive))
        return {to, PreviewListType::Outlook};
    // Any other text has its note removed and is then cut to 250 characters.
    return {CampaignRecipient::WithoutNote(to).left(MailToLength), PreviewListType::FileOrAddress};
}

QString PlainTextAsHtml(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Line breaks are turned into "\n" before escaping, so "a\r\nb<c" becomes "a<br>\r\nb&lt;c"
    // inside the html and body tags.
    return QStringLiteral("<html><body>")
           + lines.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>\r\n"))
           + QStringLiteral("</body></html>");
}

void Fill(const Input &input, PreviewProperties &properties)
{
    properties.Account = CampaignRecipient::AccountNameOf(input.from);
    properties.From = input.from;
    properties.Priority = input.priority;
    properties.Subject = input.subject.left(SubjectLength);
    properties.IsMailTracking = input.tracking;
    // With no body given, MailBody keeps the body the preview had last.
    if (input.body)
        properties.MailBody = *input.body;
    const Recipient recipient = RecipientOf(input.to);
    properties.MailTo = recipient.mailTo;
    properties.ListType = recipient.listType;
    // "Send now" and "send by rules" show the current time. Any other entry, including -1, leaves
    // Send as it was.
    switch (input.sendTime) {
    case CampaignChecks::SendNow:
    case CampaignChecks::SendRules:
        properties.Send = StoredDateTime::ToText(input.now);
        break;
    case CampaignChecks::SendAt:
        properties.Send = StoredDateTime::ToText(input.sendAt);
        break;
    default:
        break;
    }
    properties.AttachFile = input.attachments;
}

} // namespace CampaignPreview
