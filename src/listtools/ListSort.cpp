/*
 * Sorts and de-duplicates mailing lists in two passes through a clsDSort. StartSort joins the
 * input files into a work file. Sorting then turns each line into a record whose first 20
 * characters are lower-cased and padded (SortRecord) and feeds it to the sort, with AppendTieKey
 * deciding ties. writeSorted drains the sorted records and writes the first of each run of lines
 * with the same address key. After it, the first pass deletes the work file, and the second pass,
 * which re-sorts the output in place, shows the summary. m_readCount, m_outputSettled and
 * m_outputLines carry the first pass's results into the second.
 */
#include "ListSort.h"

#include "AppPaths.h"
#include "ListToolReport.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "clsDSort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

// Progress is shown every 100 records read or written, and settledPass rounds its counts down to
// this step.
constexpr int kReportEvery = 100;

// Only the first count bytes are looked at, clamped to the size, so SortRecord can check just the
// key part of a line; any byte of 0x80 or above makes the text non-ASCII.
bool isAscii(QByteArrayView bytes, qsizetype count)
{
    const qsizetype end = std::min(count, bytes.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (uchar(bytes.at(i)) >= 0x80)
            return false;
    }
    return true;
}

char lowerAscii(char c)
{
    // Only A to Z change; every other byte stays as it is.
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

void appendLowerAscii(QByteArrayView text, QByteArray &out)
{
    // Grows out once and writes the lowered bytes straight into its new tail.
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char *to = out.data() + at;
    for (const char c : text)
        *to++ = lowerAscii(c);
}

// The text without the blanks around it.
QByteArrayView trimBlanks(QByteArrayView text)
{
    // Only spaces count as blanks; tabs and other bytes are kept, and an all-blank text ends
    // empty.
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

} // namespace

ListSort::ListSort(ListToolReport &report)
    : m_report(report)
{}

QString ListSort::WorkFilePath()
{
    return AppPaths::inProgramFolder(QStringLiteral("Temp/merglist.tmp"));
}

QByteArray ListSort::SortRecord(QByteArray line)
{
    if (isAscii(line, KeyLength)) {
        QByteArray record = std::move(line);
        const qsizetype lowered = std::min<qsizetype>(record.size(), KeyLength);
        for (qsizetype i = 0; i < lowered; ++i)
            record[i] = lowerAscii(record.at(i));
        if (record.size() < KeyLength)
            record.append(KeyLength - record.size(), ' ');
        return record;
    }
    // Otherwise the line is decoded and the key is counted in UTF-16 characters, so once encoded
    // back to UTF-8 those 20 characters may take more than 20 bytes.
    const QString text = MailingListFile::DecodeLine(line);
    if (text.size() <= KeyLength)
        return text.toLower().leftJustified(KeyLength, u' ').toUtf8();
    return QString(text.left(KeyLength).toLower() + text.mid(KeyLength)).toUtf8();
}

void ListSort::AppendTieKey(QByteArrayView record, QByteArray &key)
{
    // Records with equal keys share their first 20 characters: when those
    // all belong to the address, the rest of the address tells them apart.
    const qsizetype comma = record.indexOf(',');
    const QByteArrayView address = trimBlanks(comma < 0 ? record : record.first(comma));
    if (address.data() == record.data() && address.size() >= KeyLength
        && isAscii(address, address.size()))
        return appendLowerAscii(address.sliced(KeyLength), key);
    // Otherwise the key is not simply the start of the address, so the whole address key is
    // appended.
    AppendAddressKey(record, key);
}

void ListSort::AppendAddressKey(QByteArrayView record, QByteArray &key)
{
    // A record with no comma is all address. Non-ASCII addresses are case-folded through QString;
    // ASCII ones are only lowered, which gives the same result for ASCII letters.
    const qsizetype comma = record.indexOf(',');
    const QByteArrayView address = trimBlanks(comma < 0 ? record : record.first(comma));
    if (!isAscii(address, address.size())) {
        key += QString::fromUtf8(address).toCaseFolded().toUtf8();
        return;
    }
    appendLowerAscii(address, key);
}

void ListSort::StartSort(const QStringList &files, const QString &output)
{
    // Kept because both passes write to it, and the second pass compares its input against it.
    m_output = output;
    m_report.pointer(ListToolReport::Pointer::HourglassProgram);
    m_report.status(1, QStringLiteral("Reading address list files ....."));
    m_report.status(2, QString());
    QString error;
    // A failed join ends the tool before any pass runs, with a warning box and a log entry.
    if (!joinInputs(files, error)) {
        m_report.pointer(ListToolReport::Pointer::Normal);
        m_report.message(QMessageBox::Warning, QStringLiteral("Sort File"), error);
        modUtility::WriteErrorLog(QStringLiteral("Sort_Error: ") + error);
        return;
    }
    // Reset before the first pass: writeSorted takes m_readCount only while it is zero, and only
    // the first pass may set m_outputSettled.
    m_readCount = 0;
    m_outputSettled = false;
    // The in-place pass truncates nothing before it is complete, but it is
    // still only worth running on a list the first pass sorted.
    if (Sorting(WorkFilePath(), false) == PassResult::Sorted)
        Sorting(output, true);
    // Reset again so a later StartSort on this object starts from the same state.
    m_readCount = 0;
    m_outputSettled = false;
}

bool ListSort::joinInputs(const QStringList &files, QString &error)
{
    const QString folder = AppPaths::inProgramFolder(QStringLiteral("Temp"));
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("Cannot create the folder ") + folder;
        return false;
    }
    QFile work(WorkFilePath());
    // Truncating drops whatever an earlier run left in the work file.
    if (!work.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = work.errorString();
        return false;
    }
    for (const QString &path : files) {
        // Each file gets a line end when its last line lacks one, so no file's last line runs into
        // the next file's first.
        if (!ListTools::AppendWithLineEnd(work, path, error))
            return false;
    }
    // Flushing here brings write errors out before the passes read the work file; the file closes
    // when work goes out of scope.
    if (!work.flush()) {
        error = work.errorString();
        return false;
    }
    return true;
}

void ListSort::failPass(const QString &description)
{
    m_report.pointer(ListToolReport::Pointer::Normal);
    m_report.status(1, description);
    m_report.message(QMessageBox::Critical, ProgramInfo::Title,
                     QStringLiteral("SortError: ") + description);
    modUtility::WriteErrorLog(QStringLiteral("Sorting_Error: ") + description);
}

void ListSort::showSummary(qint64 elapsedMs, qint64 written)
{
    m_report.pointer(ListToolReport::Pointer::Normal);
    m_report.status(1, QStringLiteral("Finished!"));
    // Seconds are whole and truncated: 2999 ms shows as "Time: 2 secs".
    m_report.status(2, QStringLiteral("Time: ") + QString::number(elapsedMs / 1000)
                           + QStringLiteral(" secs"));
    // m_readCount is what the first pass read and written is what the last pass kept, so the
    // difference is the lines dropped: 10 read and 7 written show 3 removed.
    m_report.message(QMessageBox::Information, QStringLiteral("Sorting"),
                     QStringLiteral("Done !\r\n\r\n")
                         + QStringLiteral("Number of email addresses read:   ")
                         + ListTools::SignedNumber(m_readCount) + QStringLiteral("\r\n")
                         + QStringLiteral("Number of email addresses write:  ")
                         + ListTools::SignedNumber(written) + QStringLiteral("\r\n")
                         + QStringLiteral("Number of email addresses remove: ")
                         + ListTools::SignedNumber(m_readCount - written));
}

ListSort::PassResult ListSort::Sorting(const QString &sInputFile, bool bLastSort)
{
    // A fresh sort for each pass, keyed on the first KeyLength characters of each record, with
    // AppendTieKey deciding between equal keys.
    clsDSort sort;
    sort.setSortSize(SortSize);
    sort.setSortKeyPos(1);
    sort.setSortKeyLen(KeyLength);
    sort.setTieBreak(&ListSort::AppendTieKey);
    QElapsedTimer started;
    started.start();
    m_report.pointer(ListToolReport::Pointer::HourglassProgram);
    m_report.status(1, bLastSort ? QStringLiteral("Please wait while deduplicating file ...")
                                 : QStringLiteral("Please wait while sorting file ..."));
    m_report.status(2, QString());

    // The first pass found its output to be what this pass would make of it.
    if (bLastSort && m_outputSettled && sInputFile == m_output)
        return settledPass(started);

    MailingListReader reader;
    if (!reader.open(sInputFile)) {
        failPass(reader.errorString());
        return PassResult::Failed;
    }
    m_report.status(1, QStringLiteral("Please wait while deduplicating (read file) ..."));
    QByteArray line;
    qint64 read = 0;
    while (reader.readLine(line)) {
        // The line is moved into SortRecord, which reuses its buffer on the ASCII path. Any code
        // other than Ok stops the pass. RunFileError gets its own message, and other codes are
        // shown by number.
        const qint16 code = sort.sReleaseUtf8(SortRecord(std::move(line)));
        if (code != clsDSort::Ok) {
            failPass(code == clsDSort::RunFileError
                         ? QStringLiteral("The sort's work files in the temporary folder "
                                          "could not be written.")
                         : QStringLiteral("The sort refused a line (code %1).").arg(code));
            return PassResult::Failed;
        }
        if (++read % kReportEvery == 0)
            m_report.status(2, QStringLiteral("Records: ") + QString::number(read));
    }
    // readLine returning false means either the end or a failure; a non-empty error string tells
    // the two apart.
    if (!reader.errorString().isEmpty()) {
        failPass(reader.errorString());
        return PassResult::Failed;
    }
    // Closed before writeSorted opens the writer, since in the second pass the input and the
    // output are the same file.
    reader.close();
    return writeSorted(sort, sInputFile, bLastSort, read, started);
}

ListSort::PassResult ListSort::writeSorted(clsDSort &sort, const QString &sInputFile,
                                           bool bLastSort, qint64 read,
                                           const QElapsedTimer &started)
{
    // Too short a list to sort: the pass ends without a trace.
    if (read < 2) {
        // Only the pointer is reset; no file is written or deleted and nothing is shown. When this
        // happens in the first pass, the work file stays and StartSort runs no second pass.
        m_report.pointer(ListToolReport::Pointer::Normal);
        return PassResult::Short;
    }
    // Only the first pass sets this, since StartSort clears it just before that pass.
    if (m_readCount == 0)
        m_readCount = read;

    m_report.status(1, QStringLiteral("Please wait while deduplicating (write file) ..."));
    MailingListWriter writer;
    // The writer always targets m_output, whatever sInputFile is.
    if (!writer.open(m_output)) {
        failPass(writer.errorString());
        return PassResult::Failed;
    }
    // Whether the next pass would read each line back as the record it was
    // written from: the records come out in ascending order of their keys,
    // and two that follow each other have different addresses (so different
    // keys), so that pass would then find the list as it is and change
    // nothing.
    m_outputSettled = !bLastSort;
    QByteArrayView record;
    QByteArray address;
    QByteArray previous;
    bool first = true;
    qint64 written = 0;
    for (;;) {
        const qint16 code = sort.sReturnView(record);
        if (code == clsDSort::EndOfData)
            break;
        if (code != clsDSort::Ok) {
            failPass(QStringLiteral("The sort's work files in the temporary folder could not "
                                    "be read."));
            return PassResult::Failed;
        }
        // Each key is compared only with the record just before it, so a duplicate is dropped only
        // when the sort has put it next to its twin; the first of each run is written.
        address.resize(0);
        AppendAddressKey(record, address);
        if (first || address != previous) {
            // The written line is the record without surrounding blanks, which also drops
            // SortRecord's padding. ASCII text goes out as its bytes; other text goes through
            // writeLine as a QString.
            const QByteArrayView text = trimBlanks(record);
            const bool ascii = isAscii(text, text.size());
            const bool ok =
                ascii ? writer.writeStoredLine(text) : writer.writeLine(QString::fromUtf8(text));
            if (!ok) {
                failPass(writer.errorString());
                return PassResult::Failed;
            }
            // Once one line fails the read-back check, the output stays unsettled and later lines
            // are not checked.
            if (m_outputSettled)
                m_outputSettled = readsBackAs(text, ascii, record, written == 0);
            if (++written % kReportEvery == 0)
                m_report.status(2, QStringLiteral("Records: ") + QString::number(written));
        }
        first = false;
        // Swapping leaves this record's key in previous for the next comparison without copying
        // it.
        std::swap(address, previous);
    }
    // commit puts the output in place, so the target is replaced only after every record was
    // written.
    if (!writer.commit()) {
        failPass(writer.errorString());
        return PassResult::Failed;
    }

    if (bLastSort) {
        showSummary(started.elapsed(), written);
    } else {
        // The first pass's input is the work file, deleted once its sorted copy is committed; the
        // line count is kept for settledPass.
        QFile::remove(sInputFile);
        m_outputLines = written;
    }
    return PassResult::Sorted;
}

bool ListSort::readsBackAs(QByteArrayView text, bool ascii, QByteArrayView record, bool firstLine)
{
    // A non-ASCII line is encoded as the writer would write it and run through SortRecord again;
    // it is settled only if that gives back the same record.
    if (!ascii) {
        const QByteArray line = MailingListFile::EncodeLine(QString::fromUtf8(text));
        // (A reader skips a byte-order mark that starts the file.)
        return !(firstLine && line.startsWith("\xEF\xBB\xBF")) && SortRecord(line) == record;
    }
    // The record is the line itself, its first 20 characters lower-cased
    // already, with blanks behind it at most (to 20 characters or more).
    const qsizetype lowered = std::min<qsizetype>(text.size(), KeyLength);
    // text must start where the record does (no leading blanks trimmed), only padding may have
    // been trimmed from its end, and the key must have no capitals. Example: a 25-byte record
    // ending in 3 blanks gives a 22-byte text. Since 22 is not 25, that line is not settled:
    // reading it back would make a 22-byte record.
    return text.data() == record.data()
           && record.size() == std::max<qsizetype>(text.size(), KeyLength)
           && std::none_of(text.begin(), text.begin() + lowered,
                           [](char c) { return c >= 'A' && c <= 'Z'; });
}

ListSort::PassResult ListSort::settledPass(const QElapsedTimer &started)
{
    // What the pass would show, without reading the list again: each step
    // ends on the count it would have reached.
    const auto showCount = [this](qint64 count) {
        // Rounds down to the last multiple of kReportEvery that a real pass would have shown: 1234
        // lines show "Records: 1200", and fewer than 100 show nothing.
        if (count >= kReportEvery)
            m_report.status(2, QStringLiteral("Records: ")
                                   + QString::number(count - count % kReportEvery));
    };
    m_report.status(1, QStringLiteral("Please wait while deduplicating (read file) ..."));
    showCount(m_outputLines);
    // A first pass that wrote fewer than two lines ends this pass as Short, as a real pass reading
    // them would.
    if (m_outputLines < 2) {
        m_report.pointer(ListToolReport::Pointer::Normal);
        return PassResult::Short;
    }
    m_report.status(1, QStringLiteral("Please wait while deduplicating (write file) ..."));
    showCount(m_outputLines);
    // The summary uses the first pass's written count, which is what the second pass would have
    // kept.
    showSummary(started.elapsed(), m_outputLines);
    return PassResult::Sorted;
}
