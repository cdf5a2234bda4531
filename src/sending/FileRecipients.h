#pragma once

#include "ListWriteGuard.h"
#include "MailingListFile.h"
#include "RecipientFilters.h"
#include "SendRuleActions.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The address of a source's e-mail field without the blanks, double quotes
// and apostrophes around it. Quotes inside stay, so the address check
// refuses the address rather than sending to another one.
QString CleanRecipientAddress(const QString &field);

// The work file "Temp.dat" in the program folder: the copy of a list file
// that the list is rebuilt from once a send rule has moved or removed some of
// its records. Every line read from the list goes into it in file order; a
// line that became a recipient leaves the list only when its message was
// accepted. The list file is replaced only by a complete copy.
class ListWorkFile
{
public:
    static QString FilePath();

    // Deletes an old work file and starts a new one. False, with the reason
    // in errorString(), when it cannot be created.
    bool open();
    bool isOpen() const { return m_writer.isOpen(); }

    // A line that stays in the list.
    void keep(QByteArrayView line);
    // A line that became a recipient; returns its number for accepted().
    qint64 addRecipient(QByteArrayView line);
    // The message of that line was accepted, so the line leaves the list.
    void accepted(qint64 lineNumber);

    // Replaces the list file with the lines that stay. False, with the
    // failure logged, when any write of the copy failed or the replacement
    // fails: the list then stays as it was.
    bool rebuild(const QString &listPath);
    // Drops the copy; the list stays as it was.
    void discard();

    QString errorString() const { return m_writer.errorString(); }

private:
    qint64 write(QByteArrayView line);

    MailingListWriter m_writer;
    qint64 m_lineCount = 0;
    std::vector<bool> m_accepted; // by line number
    bool m_writeFailed = false;
};

// One record of a list file that passed every check.
struct FileRecipient
{
    QString address;
    QString name;
    QStringList values; // the record's fields
    // The record's line in the work file, for ListWorkFile::accepted(); -1
    // when the list is not rebuilt.
    qint64 workLine = -1;
};

// What the list-file reader reports to the sending engine.
class FileRecipientEvents
{
public:
    virtual ~FileRecipientEvents() = default;
    // Progress of the counting pass: the file's length, records so far.
    virtual void Prepare(qint32 lMax, qint32 lValue, const QString &sDescr) = 0;
    // A record was refused; text is what the skip log gets for it, empty
    // when the refusing check has written its own line.
    virtual void Skipped(const QString &text) = 0;
    // A record passed every check: builds its message into the batch.
    // False when no message could be built.
    virtual bool AddRecipient(const FileRecipient &recipient) = 0;
    // The address and display name of an address field, such as
    // "Ann Smith <ann@example.com>".
    virtual QString ParseEmail(const QString &sFullAddress, QString &sName) = 0;
};

// Reads the recipients of a campaign from a list file: a counting pass that
// finds the columns and counts the records, then a pass that skips to the
// start position and reads batches line by line, checking every record.
// When the send rule moves or removes records, the list is copied into the
// work file as it is read and rebuilt from it at the end.
class FileRecipientReader
{
public:
    // The checks are the engine's and must outlive the reader.
    FileRecipientReader(const QString &path, const CampaignFilter &filter,
                        const SendRuleActions &rule, const RecipientFilters &filters,
                        FileRecipientEvents &events);

    // The counting pass: the number of records, or 0 with a non-zero code
    // and its text when the list cannot be sent.
    qint32 GetFileAddressNumber(qint32 &code, QString &text);

    // The column names ("[Email]", or "[Field1]" and on without a header).
    const QStringList &FieldNames() const { return m_vFieldName; }
    // The values of the record read last, as far as the columns go that are
    // read.
    const QStringList &FieldValues() const { return m_vFieldValue; }
    qsizetype EmailColumn() const { return m_iEmailCol; }
    qsizetype NameColumn() const { return m_iNameCol; }
    qsizetype DateColumn() const { return m_iDateCol; }
    qsizetype FilterColumn() const { return m_iFilterCol; }

    // Opens the list again for sending, with the work file when the send
    // rule moves or removes records. False with the reason when the list
    // cannot be opened; a work file that cannot be made is shown, logged and
    // done without.
    bool OpenForSending(QString &error);
    bool WorkFileInUse() const { return m_bTempInUse; }

    // Reads up to the record at startPos (from 1; header lines before the
    // first record do not count). False when the file ends first, or when
    // reading fails (error set).
    bool SkipToStart(qint32 startPos, QString &error);

    // Reads records until `groupSize` of them became recipients, the file
    // ends or NumberAddressCount() reaches numberToSend. False, with the
    // error text, when reading fails.
    bool LoadFileMailingList(qint32 groupSize, qint32 numberToSend, QString &error);
    // Records read in the sending pass, refused ones included.
    qint32 NumberAddressCount() const { return m_lNumberAddressCount; }

    // The message of the recipient read from this line of the work file
    // (FileRecipient::workLine) was accepted: the line leaves the list.
    void Accepted(qint64 workLine);

    // Ends the job: copies the rest of the list into the work file, closes
    // the list and replaces it with the work file when the send rule moves
    // or removes records. A job that failed to read its list replaces
    // nothing.
    void Finish();

private:
    enum class Verdict { Recipient, Refused, RefusedAndRemoved, KeptRecipient };

    bool readSendLine(QByteArray &bytes, QString &error);
    void keepLine(QByteArrayView bytes);
    // The checks on one record; sets text for the skip event.
    Verdict checkRecord(const QString &line, FileRecipient &recipient, QString &text);
    void findColumns(const QStringList &header);
    // The first non-empty line, or false at the end or on a failure.
    bool readNonEmptyLine(MailingListReader &reader, QByteArray &bytes);

    QString m_path;
    const CampaignFilter &m_filter;
    const SendRuleActions &m_rule;
    const RecipientFilters &m_filters;
    FileRecipientEvents &m_events;

    qsizetype m_iEmailCol = -1;
    qsizetype m_iNameCol = -1;
    qsizetype m_iDateCol = -1;
    qsizetype m_iFilterCol = -1;
    QStringList m_vFieldName;
    QStringList m_vFieldValue;

    MailingListReader m_list;
    ListWorkFile m_temp;
    bool m_bTempInUse = false;
    bool m_readFailed = false;
    qint32 m_lNumberAddressCount = 0;
    // Held from OpenForSending to the end of Finish: list edits of received
    // mail wait meanwhile, so a rebuild of the list cannot lose them.
    std::optional<ListWriteGuard> m_guard;
};
