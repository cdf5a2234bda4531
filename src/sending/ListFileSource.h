#pragma once

#include "FileRecipients.h"
#include "RecipientSource.h"

// The recipients of a list file as the sending engine's batch loop reads
// them: counts the list, settles the range, skips to the start and reads
// batches line by line through FileRecipientReader, whose reports it turns
// into the job's events and batch entries. At the end of the job the
// list is rebuilt when the send rule moved or removed records.
class ListFileSource final : public RecipientSource, private FileRecipientEvents
{
public:
    // The job must outlive the source; path is the job's ToRecipient.
    ListFileSource(RecipientJob &job, const QString &path);

    QString LoopPrefix() const override;
    qint32 LoaderCode() const override;
    bool TracesRounds() const override { return true; }

    std::optional<SendCompletion> Open() override;
    bool LoadBatch(QString &error) override;
    qint32 NumberAddressCount() const override { return m_reader.NumberAddressCount(); }
    void Accepted(qint64 sourceRef) override { m_reader.Accepted(sourceRef); }
    void Finish() override { m_reader.Finish(); }

private:
    void Prepare(qint32 lMax, qint32 lValue, const QString &sDescr) override;
    void Skipped(const QString &text) override;
    bool AddRecipient(const FileRecipient &recipient) override;
    QString ParseEmail(const QString &sFullAddress, QString &sName) override;

    // The ending of a run-time failure: logged, and the job ends with 30002.
    SendCompletion failure(const QString &description) const;

    RecipientJob &m_job;
    QString m_path;
    FileRecipientReader m_reader;
};
