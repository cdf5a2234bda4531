/*
 * Adapts FileRecipientReader to the sending engine's RecipientSource and passes the reader's
 * reports on to the job. Open runs in a fixed order: the file must exist, then it is counted, the
 * range is set and the connection is raised. After that the list is opened for sending, skipped to
 * the start position, and the field names are given to the job.
 */
#include "ListFileSource.h"

#include "LogFiles.h"

#include <QFileInfo>

using modUtility::WriteErrorLog;
namespace Code = SendCompletionCode;

ListFileSource::ListFileSource(RecipientJob &job, const QString &path)
    : m_job(job)
    , m_path(path)
    , m_reader(path, job.campaignFilter(), job.sendRule(), job.recipientFilters(), *this)
{}

QString ListFileSource::LoopPrefix() const
{
    return QStringLiteral("SendFileMailingList: ");
}

qint32 ListFileSource::LoaderCode() const
{
    return Code::ListReadFailed;
}

SendCompletion ListFileSource::failure(const QString &description) const
{
    WriteErrorLog(QStringLiteral("clsSendMailX_SendFileMailingList error: ") + description);
    return {Code::ListReadFailed, description};
}

// Returns nothing when the source is ready for LoadBatch, and the completion to end the job with
// otherwise.
std::optional<SendCompletion> ListFileSource::Open()
{
    if (!QFileInfo(m_path).isFile())
        return SendCompletion{Code::ListFileMissing,
                              QStringLiteral("Mailing list file not found ") + m_path};

    qint32 code = 0;
    QString text;
    const qint32 total = m_reader.GetFileAddressNumber(code, text);
    // The reader has already logged the refusal.
    if (code != 0)
        return SendCompletion{code, text};

    // A start position or count that does not fit the records counted ends the job with nothing to
    // send.
    if (!m_job.SetNumberToSend(total)) {
        const QString range = SendCompletionText::kBadRange + QString::number(total)
                              + QStringLiteral(", EmailToSend: ") + m_job.EmailToSend();
        WriteErrorLog(LoopPrefix() + range);
        return SendCompletion{Code::NothingToSend, range};
    }
    m_job.RaiseConnected();

    QString error;
    if (!m_reader.OpenForSending(error))
        return failure(error);
    // An error text means a read failure. Without one, the start position lies past the last
    // record.
    if (!m_reader.SkipToStart(m_job.StartPos(), error)) {
        if (!error.isEmpty())
            return failure(error);
        return SendCompletion{
            Code::NothingToSend,
            QStringLiteral("Start position is over the number of emails in the mailing list.")};
    }
    m_job.SetFieldNames(m_reader.FieldNames());
    return std::nullopt;
}

bool ListFileSource::LoadBatch(QString &error)
{
    return m_reader.LoadFileMailingList(m_job.GroupSize(), m_job.NumberToSend(), error);
}

void ListFileSource::Prepare(qint32 lMax, qint32 lValue, const QString &sDescr)
{
    m_job.RaisePrepare(lMax, lValue, sDescr);
}

void ListFileSource::Skipped(const QString &text)
{
    m_job.AddSkipped(text);
}

bool ListFileSource::AddRecipient(const FileRecipient &recipient)
{
    // The reader has counted this record already.
    const qint32 position = m_job.StartPos() + m_reader.NumberAddressCount() - 1;
    m_job.AddToBatch(
        {recipient.address, recipient.name, recipient.values, recipient.workLine, position});
    // Building a message from a record that passed the checks cannot fail.
    return true;
}

QString ListFileSource::ParseEmail(const QString &sFullAddress, QString &sName)
{
    QString address;
    m_job.ParseEmail(sFullAddress, address, sName);
    return address;
}
