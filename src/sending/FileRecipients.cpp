/*
 * Cleans address fields, copies a list file into a work file and rebuilds the list from it, and
 * reads a list file's recipients in two passes. GetFileAddressNumber finds the e-mail, name, date
 * and filter columns and counts the records. The sending pass then reuses those columns:
 * OpenForSending, then SkipToStart, then LoadFileMailingList for each batch, which checks every
 * record with checkRecord. Each line read in that pass goes to the work file, unless the rule
 * removed it. Accepted marks the lines of recipients whose messages went out. Finish copies the
 * rest and rebuilds the list without the marked lines, or discards the copy after a read failure.
 */
#include "FileRecipients.h"

#include "AddressCheck.h"
#include "AppPaths.h"
#include "LogFiles.h"
#include "UserDialogs.h"
#include "modStringParse.h"

#include <QFile>

#include <limits>

using modUtility::WriteErrorLog;

namespace {

// Shown with every progress report of the counting pass.
const QString kLoadingText = QStringLiteral("Please wait while loading mailing list ...");
// Progress is reported at counts 50, 100, 150 and so on, as well as once before counting.
constexpr qint32 kPrepareEvery = 50;

qint32 clampToInt32(qint64 value)
{
    // Prepare takes a qint32, so a larger size is capped: 3,000,000,000 is reported as 2147483647.
    return static_cast<qint32>(qMin<qint64>(value, std::numeric_limits<qint32>::max()));
}

} // namespace

QString CleanRecipientAddress(const QString &field)
{
    qsizetype begin = 0;
    qsizetype end = field.size();
    const auto isWrapping = [](QChar c) {
        return c == u' ' || c == u'"' || c == u'\'';
    };
    while (begin < end && isWrapping(field.at(begin)))
        ++begin;
    while (end > begin && isWrapping(field.at(end - 1)))
        --end;
    return field.mid(begin, end - begin);
}

QString ListWorkFile::FilePath()
{
    return AppPaths::inProgramFolder(QStringLiteral("Temp.dat"));
}

bool ListWorkFile::open()
{
    // Cancels a copy still being written before its file is removed, so the new copy numbers its
    // lines from 0 with fresh flags.
    discard();
    QFile::remove(FilePath());
    m_lineCount = 0;
    m_accepted.clear();
    m_writeFailed = false;
    return m_writer.open(FilePath());
}

qint64 ListWorkFile::write(QByteArrayView line)
{
    // After the first failed write, later lines are no longer written. They still get a number and
    // a flag, so numbering follows the list order, and rebuild refuses the incomplete copy.
    if (!m_writeFailed && !m_writer.writeStoredLine(line)) {
        WriteErrorLog(QStringLiteral("clsSendMail_WriteToTemp error: ") + m_writer.errorString());
        m_writeFailed = true;
    }
    m_accepted.push_back(false);
    // Returns this line's number, then moves the count on.
    return m_lineCount++;
}

void ListWorkFile::keep(QByteArrayView line)
{
    write(line);
}

qint64 ListWorkFile::addRecipient(QByteArrayView line)
{
    return write(line);
}

void ListWorkFile::accepted(qint64 lineNumber)
{
    // Numbers outside the copy, such as the -1 of a recipient read without the work file, are
    // ignored.
    if (lineNumber >= 0 && lineNumber < m_lineCount)
        m_accepted[lineNumber] = true;
}

bool ListWorkFile::rebuild(const QString &listPath)
{
    const auto fail = [this](const QString &reason) {
        WriteErrorLog(QStringLiteral("clsSendMail_ReBuildMailingList error: ") + reason);
        discard();
        return false;
    };
    // Each failure below is logged and drops the copy, leaving the list as it was.
    if (m_writeFailed)
        return fail(
            QStringLiteral("the copy of the list is incomplete; the list is kept as it was"));
    if (!m_writer.commit())
        return fail(m_writer.errorString());

    MailingListReader copy;
    if (!copy.open(FilePath()))
        return fail(copy.errorString());
    MailingListWriter list;
    if (!list.open(listPath))
        return fail(list.errorString());
    QByteArray line;
    for (qint64 n = 0; copy.readLine(line); ++n) {
        if (n < m_lineCount && m_accepted[n])
            continue;
        if (!list.writeStoredLine(line))
            return fail(list.errorString());
    }
    // readLine returning false with an error text is a read failure, not the end of the copy.
    if (!copy.errorString().isEmpty())
        return fail(copy.errorString());
    if (!list.commit())
        return fail(list.errorString());
    // The copy is closed before its file is removed.
    copy.close();
    QFile::remove(FilePath());
    return true;
}

void ListWorkFile::discard()
{
    m_writer.cancel();
}

FileRecipientReader::FileRecipientReader(const QString &path, const CampaignFilter &filter,
                                         const SendRuleActions &rule,
                                         const RecipientFilters &filters,
                                         FileRecipientEvents &events)
    : m_path(path)
    , m_filter(filter)
    , m_rule(rule)
    , m_filters(filters)
    , m_events(events)
{}

bool FileRecipientReader::readNonEmptyLine(MailingListReader &reader, QByteArray &bytes)
{
    // Returns false both at the end and on a failure; callers tell them apart by errorString().
    while (reader.readLine(bytes)) {
        if (!bytes.isEmpty())
            return true;
    }
    return false;
}

void FileRecipientReader::findColumns(const QStringList &header)
{
    // The e-mail column is the first header containing "Email", tested before trimming. The name
    // column is the last trimmed header containing "Name". The date and filter columns need an
    // exact, case-blind match; for these, a later duplicate wins.
    for (qsizetype col = 0; col < header.size(); ++col) {
        const QString &field = header.at(col);
        if (m_iEmailCol < 0 && field.contains(QLatin1String("Email"), Qt::CaseInsensitive))
            m_iEmailCol = col;
        const QString name = modStringParse::TrimBlanks(field);
        m_vFieldName << name;
        if (name.contains(QLatin1String("Name"), Qt::CaseInsensitive))
            m_iNameCol = col;
        if (name.compare(QLatin1String("[Date]"), Qt::CaseInsensitive) == 0)
            m_iDateCol = col;
        if (!m_filter.field().isEmpty() && name.compare(m_filter.field(), Qt::CaseInsensitive) == 0)
            m_iFilterCol = col;
    }
}

qint32 FileRecipientReader::GetFileAddressNumber(qint32 &code, QString &text)
{
    // Column state is reset, so each counting pass starts from nothing.
    m_iEmailCol = m_iNameCol = m_iDateCol = m_iFilterCol = -1;
    m_vFieldName.clear();
    m_vFieldValue.clear();
    code = 0;
    text.clear();

    const auto refuse = [&](qint32 failureCode, const QString &failureText) {
        code = failureCode;
        text = failureText;
        WriteErrorLog(QStringLiteral("GetFileAddressNumber: ") + text);
        return 0;
    };
    MailingListReader reader;
    const auto readFailure = [&]() {
        refuse(30001,
               QStringLiteral("Read mailing list ") + m_path + QStringLiteral(" file error: "));
        WriteErrorLog(QStringLiteral("clsSendMailX_GetFileAddressNumber error: ")
                      + reader.errorString());
        return 0;
    };

    if (!reader.open(m_path))
        return readFailure();
    // The size is taken before any line is read; it is the maximum of every progress report.
    const qint32 length = clampToInt32(reader.size());
    QByteArray bytes;
    if (!readNonEmptyLine(reader, bytes)) {
        if (!reader.errorString().isEmpty())
            return readFailure();
        return refuse(30015, m_path + QStringLiteral(" is empty."));
    }
    const QString firstLine = MailingListFile::DecodeLine(bytes);
    QString firstRecord;
    // A header gives the names. Otherwise the first line is a record, and the names are made from
    // its field count.
    if (MailingListFile::IsHeaderLine(firstLine)) {
        findColumns(MailingListFile::SplitFields(firstLine));
        if (readNonEmptyLine(reader, bytes))
            firstRecord = MailingListFile::DecodeLine(bytes);
        else if (!reader.errorString().isEmpty())
            return readFailure();
    } else {
        firstRecord = firstLine;
        m_vFieldName = MailingListFile::FieldColumnNames(MailingListFile::CountFields(firstRecord));
    }

    if (m_iEmailCol < 0) {
        // Field by field: a long line is never held split.
        qsizetype col = 0;
        for (const QStringView field : QStringView(firstRecord).tokenize(u',')) {
            if (field.contains(u'@') && modUtility::IsValidEmailAddress(field.toString())) {
                m_iEmailCol = col;
                break;
            }
            ++col;
        }
        if (m_iEmailCol < 0)
            return refuse(30001, QStringLiteral("Invalid mailling list format: can not find the "
                                                "email address field in file: ")
                                     + m_path);
    }
    // A send rule needs the date column.
    if (m_rule.hasRule() && m_iDateCol < 0)
        return refuse(30001,
                      QStringLiteral("Invalid mailling list format: can not find the Date field "
                                     "for Rule."));

    // The first record counts even when a header-only file has none.
    qint32 count = 1;
    m_events.Prepare(length, count, kLoadingText);
    while (reader.readLine(bytes)) {
        if (bytes.isEmpty())
            continue;
        if (++count % kPrepareEvery == 0)
            m_events.Prepare(length, count, kLoadingText);
    }
    if (!reader.errorString().isEmpty())
        return readFailure();
    return count;
}

bool FileRecipientReader::OpenForSending(QString &error)
{
    m_bTempInUse = false;
    m_readFailed = false;
    m_lNumberAddressCount = 0;
    // The guard is taken before the open; a failed open still leaves it held, and Finish releases
    // it.
    m_guard.emplace(m_path);
    if (!m_list.open(m_path)) {
        // Set so that Finish rebuilds nothing from a list it could not read.
        m_readFailed = true;
        error = m_list.errorString();
        return false;
    }
    if (m_rule.ruleRemove() || m_rule.ruleMove()) {
        // Only a rule that moves or removes records needs the copy.
        m_bTempInUse = m_temp.open();
        if (!m_bTempInUse) {
            // The send goes on; the list is then left as it is.
            UserDialogs::message(nullptr, QMessageBox::Information, QStringLiteral("Send Mail"),
                                 QStringLiteral("open file ") + ListWorkFile::FilePath()
                                     + QStringLiteral(" error:") + m_temp.errorString());
            WriteErrorLog(QStringLiteral("clsSendMail_AutoOpenTemp error: ")
                          + m_temp.errorString());
        }
    }
    return true;
}

bool FileRecipientReader::readSendLine(QByteArray &bytes, QString &error)
{
    // At the end of the file, error stays untouched. A read failure sets m_readFailed, so Finish
    // will not rebuild.
    if (m_list.readLine(bytes))
        return true;
    if (!m_list.errorString().isEmpty()) {
        m_readFailed = true;
        error = m_list.errorString();
    }
    return false;
}

void FileRecipientReader::keepLine(QByteArrayView bytes)
{
    if (m_bTempInUse)
        m_temp.keep(bytes);
}

bool FileRecipientReader::SkipToStart(qint32 startPos, QString &error)
{
    qint32 position = 1;
    QByteArray bytes;
    // Every line read is copied, empty and header lines too, so the rebuilt list keeps them. With
    // startPos 3: a header leaves position at 1, and two records raise it to 3, so the next read
    // is record 3. A startPos of 1 or less reads nothing.
    while (position < startPos && readSendLine(bytes, error)) {
        keepLine(bytes);
        if (bytes.isEmpty())
            continue;
        // Header lines before the first record do not count.
        if (position > 1 || !MailingListFile::IsHeaderLine(MailingListFile::DecodeLine(bytes)))
            ++position;
    }
    // False on a read error, or when the records ran out before the start: with 3 records and
    // startPos 4, the list is at its end.
    return error.isEmpty() && !m_list.atEnd();
}

FileRecipientReader::Verdict
FileRecipientReader::checkRecord(const QString &line, FileRecipient &recipient, QString &text)
{
    // The refusals up to the address check return a skip-log text; the later ones leave text
    // empty.
    if (!line.contains(u'@')) {
        text = SkipLog::Line(line, SkipLog::kInvalidAddress);
        return Verdict::Refused;
    }
    // No check and no personalised field reads beyond the named columns and
    // the e-mail column, so a long line is split no further.
    m_vFieldValue = MailingListFile::SplitFields(line, qMax(m_vFieldName.size(), m_iEmailCol + 1));
    if (m_iEmailCol >= m_vFieldValue.size()) {
        text = SkipLog::Line(line, SkipLog::kNoEmailField);
        return Verdict::Refused;
    }
    QString address = m_vFieldValue.at(m_iEmailCol);
    QString name;
    if (m_iNameCol >= 0 && m_iNameCol < m_vFieldValue.size())
        name = m_vFieldValue.at(m_iNameCol);
    if (name.isEmpty())
        address = m_events.ParseEmail(address, name);
    address = CleanRecipientAddress(address);
    if (!modUtility::IsValidEmailAddress(address)) {
        text = SkipLog::Line(line, SkipLog::kInvalidAddress);
        return Verdict::Refused;
    }

    // Refusals from here on have written their own skip-log line.
    SendRuleActions::Outcome rule;
    const auto refused = [&]() {
        // A record the remove rule matched, whose move did not fail, is left out of the work file.
        // This holds even when a later filter refuses it, so the rebuild drops it from the list.
        const bool removed = rule.matched && m_rule.ruleRemove() && !rule.moveFailed;
        return removed ? Verdict::RefusedAndRemoved : Verdict::Refused;
    };
    if (m_rule.hasRule()) {
        rule = m_rule.ApplySendRuleFile(line, m_vFieldValue, m_iDateCol);
        if (!rule.send)
            return refused();
    }
    if (!m_filters.CheckFilterRemoveList(address)
        || !m_filter.ApplyFilterFile(m_vFieldValue, m_iFilterCol))
        return refused();

    recipient.address = address;
    recipient.name = name;
    recipient.values = m_vFieldValue;
    // A failed move keeps the line in the list even though the record is sent.
    return rule.moveFailed ? Verdict::KeptRecipient : Verdict::Recipient;
}

bool FileRecipientReader::LoadFileMailingList(qint32 groupSize, qint32 numberToSend, QString &error)
{
    qint32 recipients = 0;
    QByteArray bytes;
    QString readError;
    while (m_lNumberAddressCount < numberToSend) {
        // Cleared at every turn, so FieldValues() never shows a record from an earlier batch.
        m_vFieldValue.clear();
        if (recipients >= groupSize || !readSendLine(bytes, readError))
            break;
        // Empty lines inside the sent range are not kept.
        if (bytes.isEmpty())
            continue;
        const QString line = MailingListFile::DecodeLine(bytes);
        // A header is recognised only before the first record of this pass; it is kept and not
        // counted.
        if (m_lNumberAddressCount == 0 && MailingListFile::IsHeaderLine(line)) {
            keepLine(bytes);
            continue;
        }
        // Counted before the checks, so refused records also count toward numberToSend.
        ++m_lNumberAddressCount;
        FileRecipient recipient;
        QString text;
        switch (checkRecord(line, recipient, text)) {
        case Verdict::Recipient:
            // The line goes into the copy as a recipient line and leaves the list only once
            // Accepted marks it. Without the work file, workLine stays -1.
            if (m_bTempInUse)
                recipient.workLine = m_temp.addRecipient(bytes);
            // A record whose message could not be built does not count toward groupSize.
            recipients += m_events.AddRecipient(recipient) ? 1 : 0;
            break;
        case Verdict::KeptRecipient:
            keepLine(bytes);
            recipients += m_events.AddRecipient(recipient) ? 1 : 0;
            break;
        case Verdict::Refused:
            keepLine(bytes);
            m_events.Skipped(text);
            break;
        // Not copied, so the rebuild drops the line.
        case Verdict::RefusedAndRemoved:
            m_events.Skipped(text);
            break;
        }
    }
    // Reaching the end of the file is not an error; the batch is just smaller.
    if (readError.isEmpty())
        return true;
    error = QStringLiteral("LoadFileMailingList error: ") + readError;
    WriteErrorLog(QStringLiteral("clsSendMailX_LoadFileMailingList error: ") + readError);
    return false;
}

void FileRecipientReader::Accepted(qint64 workLine)
{
    if (m_bTempInUse)
        m_temp.accepted(workLine);
}

void FileRecipientReader::Finish()
{
    // The unread rest of the list is copied, so the rebuild keeps records that were never reached.
    if (m_bTempInUse && !m_readFailed) {
        QString error;
        QByteArray bytes;
        while (readSendLine(bytes, error))
            m_temp.keep(bytes);
        if (!error.isEmpty())
            WriteErrorLog(QStringLiteral("clsSendMailX_SendFileMailingList error: ") + error);
    }
    // The list is closed before the rebuild replaces it.
    m_list.close();
    if (m_bTempInUse) {
        if (m_readFailed)
            m_temp.discard();
        else
            m_temp.rebuild(m_path);
        m_bTempInUse = false;
    }
    // The guard is released only after the rebuild, so list edits waiting on it see the rebuilt
    // list.
    m_guard.reset();
}
