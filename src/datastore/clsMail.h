#pragma once

#include "CatalogResult.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// One campaign: a row of tblMail with its bodies (tblMessage) and its send
// rule (tblMailRule). A plain record: the catalog fills and stores it, the
// windows edit the same object in place.
class clsMail
{
public:
    // Folders (MailType) and states (Status) of a campaign.
    enum Folder : qint32 { Draft = 1, Outbox = 2, SentItems = 3 };
    enum State : qint32 { StatusSending = 1, StatusSent = 2, StatusFailed = 3, StatusWaiting = 4 };

    qint32 SendRuleID = 0; // 0: no send rule
    qint32 id = 0;         // 0 until the catalog adds the campaign
    qint32 MailType = 0;   // a Folder
    QString MailTo;        // the recipient source: an address, a list file or location
    QString Subject;
    QString Sent; // the send time as a stored date text
    QString Account;
    QString MessageHTML123;
    QString MessageText123;
    qint32 MessageType = 0; // 1 HTML, 2 plain text
    QString AttachFile;     // paths joined by ","
    qint32 NumberofEmailSent = 0;
    QString EmailToSend;    // the range to send, "1-" for all
    qint32 Status = 0;      // a State
    qint16 Priority = 0;    // 1 high, 2 normal, 3 low
    qint16 RequestRead = 0; // -1: a read receipt is requested
    qint16 BCC = 0;         // -1: sent as blind copies
    // Not stored: true sends the range from its start, false resumes after
    // the recipients already sent. False in every campaign read back.
    bool Menu = false;
    QString Filter;
    QString BCCDisplayAddr;
    bool TrackingEmail = false;
    // The Auto-Submitted header the messages carry: "auto-replied" on a
    // rule's reply, "auto-generated" on its forward, empty on the user's own
    // campaigns, which carry none.
    QString AutoSubmitted;

    // Takes a number, a text of digits or a field's value; a value that is
    // no 16-bit number fails and leaves Priority as it was.
    CatalogResult<void> setPriority(const QVariant &value);
};

using clsMailPtr = QSharedPointer<clsMail>;
// Campaigns in the order of their query.
using MailCollection = QList<clsMailPtr>;
