#pragma once

#include "PreviewListLoaders.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the campaign editor hands the preview. Each value is only stored; the
// preview reads them when it opens and when it shows a record, and they keep
// their values after it closes until they are set again.
struct PreviewProperties
{
    qint16 ListType = 0; // PreviewListType; any other value reads no record
    QString MailTo;      // the recipient source
    QString From;
    QString Subject; // with personalised fields
    QString MailBody;
    QString Account; // kept, not used
    QString Send;    // shown as given on the Date line
    qint16 Priority = 0;
    QString AttachFile; // paths joined by ","
    bool IsMailTracking = false;
};

// What one step of the preview changes on its window: each value that is set
// replaces what the control shows; one that is not leaves it as it is.
struct PreviewDisplay
{
    std::optional<QString> From;
    std::optional<QString> Date;
    std::optional<QString> To;
    std::optional<QString> MailList;
    std::optional<QString> Subject;
    std::optional<QString> Attachment;
    std::optional<QString> Priority;
    std::optional<QString> Current;
    std::optional<QString> Total;
    // The page file to show.
    std::optional<QString> Page;
    // The local pictures the page may show beside itself, set with Page.
    std::optional<QStringList> Pictures;
    std::optional<bool> FirstEnabled;
    std::optional<bool> PrevEnabled;
    std::optional<bool> NextEnabled;
    std::optional<bool> LastEnabled;

    // The later step's changes over this one's.
    void merge(const PreviewDisplay &later);
};

// The preview's work without its window: opening reads the recipient source
// and registers a tracking campaign when tracking is on; showing a record
// merges it into the texts, writes the page file and says what the window
// shows. A failure while showing a record is logged and ends that step: what
// was filled before it stays, the rest keeps what the last record left.
class PreviewForm
{
public:
    PreviewProperties &properties() { return m_properties; }
    const PreviewProperties &properties() const { return m_properties; }

    // Opening: the window as it opens (a fresh window's navigation buttons are
    // enabled and its value lines empty), record 1 shown.
    PreviewDisplay Form_Load();
    // Shows the record at that position (from 1).
    PreviewDisplay ShowFirstMail(qint32 position);
    PreviewDisplay cmdFirst_Click();
    PreviewDisplay cmdPrev_Click();
    PreviewDisplay cmdNext_Click();
    PreviewDisplay cmdLast_Click();
    // Closing: the records go; everything else stays for the next opening.
    void Unload();

    bool isLoaded() const { return m_records.has_value(); }
    // The records of this opening, or null when the preview is closed.
    const PreviewRecords *records() const { return m_records ? &*m_records : nullptr; }
    qint32 current() const { return m_lCurrent; }
    QString campaignID() const { return m_sCampaignID; }

private:
    // Fills the display up to the first failure; false, with the reason, at it.
    bool showRecord(qint32 position, PreviewDisplay &display, QString &error) const;
    bool exists(qint64 key) const;

    PreviewProperties m_properties;
    std::optional<PreviewRecords> m_records;
    // The source read at opening: later property values do not change how
    // its records are read.
    qint16 m_loadedListType = 0;
    QString m_loadedMailTo;
    qint32 m_lCurrent = 1;
    QString m_sCampaignID;
};
