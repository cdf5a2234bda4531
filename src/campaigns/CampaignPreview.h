#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct PreviewProperties;

// What the campaign editor hands the program's preview window: the campaign
// as the window shows it, not as stored.
namespace CampaignPreview {

// The editor's values, read from its controls.
struct Input
{
    QString from; // the text of cboFrom, "name (address)"
    qint16 priority = 2;
    QString subject;
    bool tracking = false;
    // The body as HTML; nothing leaves the preview's last body.
    std::optional<QString> body;
    QString to;
    int sendTime = -1; // the entry of cboSentTime; -1 for none
    QDateTime sendAt;  // the picker's value
    QDateTime now;
    QString attachments; // an AttachmentList
};

// The recipient source the preview reads, and how (PreviewListType): a
// database location and an Outlook folder whole, anything else as a list
// file or one address, without a trailing " (note)" and cut to 250.
struct Recipient
{
    QString mailTo;
    qint16 listType = 0;
};
Recipient RecipientOf(const QString &to);

// A plain-text body as the HTML the preview shows: escaped, with its line
// breaks kept.
QString PlainTextAsHtml(const QString &text);

// Writes the ten values into the preview's properties in their order:
// Account, From, Priority, Subject, IsMailTracking, MailBody, MailTo,
// ListType, Send and AttachFile.
void Fill(const Input &input, PreviewProperties &properties);

} // namespace CampaignPreview
