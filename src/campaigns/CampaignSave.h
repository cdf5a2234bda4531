#pragma once

#include "clsMail.h"

#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class clsCatalog;

// How the campaign editor copies its window into the campaign record and
// stores it: what each field becomes, where a store files the campaign,
// what the user is told when it fails and which lists of the main window
// are refreshed afterwards.
namespace CampaignSave {

// The folder argument of a save: keep the stored folder (a new campaign
// becomes a Draft), or put the campaign into the Outbox.
enum SaveFolder : qint16 { KeepFolder = 0, ToOutbox = 2 };

// What the window holds, read for a save.
struct WindowFields
{
    QString from; // the text of cboFrom
    QString to;   // the text of txtTo
    QString subject;
    int sendTime = -1; // CampaignChecks::SendTime; -1 when none is chosen
    QDateTime sendAt;  // the picker's value
    qint32 sendRuleId = 0;
    QDateTime now;
    qint32 messageMode = 1;
    qint16 priority = 0;
    bool requestRead = false;
    bool tracking = false; // the tracking item's check mark
    QString html;          // the design editor's document (HTML mode)
    QString text;          // the body text of the mode shown
    QString attachments;   // the attachment paths joined by ","
    QString baseHref;      // the kept base-address line, "" for none
};

// Writes the window's fields into the campaign, in the stored order. The
// plain-text mode leaves the stored HTML as it was.
void CopyFields(const WindowFields &fields, clsMail &mail);

// A store that failed: the message box to show and the error-log line.
struct Failure
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString message;
    QString logLine; // "" when nothing is logged
};

// Stores the campaign: a new one is added (Status 4, no recipients sent,
// filed in the Outbox or as a Draft), a stored one updated (Status 4, moved
// to the Outbox when asked). An Outbox store sets g_bOutboxChanged. Nothing
// on success.
std::optional<Failure> Store(clsCatalog &catalog, const clsMailPtr &mail, SaveFolder folder,
                             bool isNew);

// The message shown when there is no record to save.
QString NoRecordMessage();

// The calls of frmMain.RefreshListView(node key, row key) after a store.
QList<QPair<QString, QString>> RefreshCalls(const clsMail &mail);

} // namespace CampaignSave
