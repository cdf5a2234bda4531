#pragma once

#include "SendCompletion.h"

#include <QString>
#include <QStringList>

#include <optional>

class CampaignFilter;
class RecipientFilters;
class SendRuleActions;

// One recipient of the current batch: what its message is built from when
// it is handed over, and where its source finds the entry again.
struct BatchEntry
{
    QString address;
    QString name;
    QStringList values; // the entry's values for the personalised fields
    // Comes back through RecipientSource::Accepted once the server accepted
    // the message; -1 when the source needs nothing back.
    qint64 sourceRef = -1;
    // The entry's place among the source's entries, from 1, as the send
    // range counts them.
    qint32 position = 0;
};

// What a recipient source sees of the sending job that drives it: the job's
// settings it reads, the range it settles, the batch it fills and the events
// it raises. The engine hands it to the source; a source reaches the engine
// through nothing else.
class RecipientJob
{
public:
    // The checks every entry passes.
    virtual const CampaignFilter &campaignFilter() const = 0;
    virtual const SendRuleActions &sendRule() const = 0;
    virtual const RecipientFilters &recipientFilters() const = 0;
    // The send range as the campaign gives it: "", "ALL", a number or "a-b".
    virtual QString EmailToSend() const = 0;
    // Recipients per batch.
    virtual qint32 GroupSize() const = 0;

    // Settles the start and the number to send from the source's total;
    // false when either is below 1.
    virtual bool SetNumberToSend(qint32 total) = 0;
    virtual qint32 StartPos() const = 0;
    virtual qint32 NumberToSend() const = 0;
    // Raises Connected for the number to send.
    virtual void RaiseConnected() = 0;
    // Raises Prepare while the source is counted.
    virtual void RaisePrepare(qint32 lMax, qint32 lValue, const QString &sDescr) = 0;

    // The source's column names, whose tokens the messages are personalised
    // with.
    virtual void SetFieldNames(const QStringList &fieldNames) = 0;
    // The address and display name of an address such as
    // "Ann Smith <ann@example.com>".
    virtual void ParseEmail(const QString &sFullAddress, QString &sEmail, QString &sName) const = 0;
    // Adds one recipient to the batch; its message is built when it is
    // handed over.
    virtual void AddToBatch(const BatchEntry &entry) = 0;
    // Counts a refused entry and reports it.
    virtual void AddSkipped(const QString &text) = 0;

protected:
    ~RecipientJob() = default;
};

// A reader of one kind of recipient source (a list file, a database table,
// an Outlook folder) as the sending engine's batch loop drives it. The reader
// is made with the job's RecipientJob, builds its recipients into the job's
// batch and reports refused entries there.
class RecipientSource
{
public:
    virtual ~RecipientSource() = default;

    // What the loop's own endings say before their text for this kind, such
    // as "SendFileMailingList: ".
    virtual QString LoopPrefix() const = 0;
    // The code a failed LoadBatch ends the job with.
    virtual qint32 LoaderCode() const = 0;
    // The list-file reader writes a trace line around every round.
    virtual bool TracesRounds() const { return false; }

    // Everything before the first batch: open and count the source, settle
    // the number to send (RecipientJob::SetNumberToSend), raise Connected,
    // pass over the entries before the start and set the field names. The
    // ending of the job when it ends here, else nothing.
    virtual std::optional<SendCompletion> Open() = 0;
    // Reads entries into the job's batch until it holds the batch size,
    // the source ends or NumberAddressCount() reaches the number to send.
    // False, with the text the job ends with, when reading fails.
    virtual bool LoadBatch(QString &error) = 0;
    // Entries read so far in this send, refused ones included.
    virtual qint32 NumberAddressCount() const = 0;
    // The server accepted the message of the batch entry that was added with
    // this reference.
    virtual void Accepted(qint64 sourceRef) { Q_UNUSED(sourceRef) }
    // After Completed: closes the source and does the reader's clean-up.
    virtual void Finish() {}
};
