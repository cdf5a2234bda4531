/*
 * Copies list files three ways for the list utility. Remove writes the input list minus each line
 * whose address appears in a remove list; Merge joins files into one; Split cuts a list into
 * numbered parts of a fixed line count inside the program's MailingList folder. Remove and Split
 * stream lines through MailingListReader and MailingListWriter, copy the stored bytes of each kept
 * line, and commit an output only after the input has been read without error. RemoveAddresses
 * keeps the remove lists as a set of trimmed, case-folded keys, so matching ignores case and
 * surrounding blanks.
 */
#include "ListCopyTools.h"

#include "AppPaths.h"
#include "ListToolReport.h"
#include "LogFiles.h"
#include "MailingListFile.h"
#include "NumericText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

namespace {

using Pointer = ListToolReport::Pointer;

// The e-mail column of a list by its first line: the first field holding
// "Email" (any case) or "@", else the first.
qsizetype emailColumn(const QString &firstLine)
{
    const QStringList fields = MailingListFile::SplitFields(firstLine);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].contains(QLatin1String("email"), Qt::CaseInsensitive)
            || fields[i].contains(u'@'))
            return i;
    }
    return 0;
}

// The address a remove-list line names.
QString removeLineAddress(const QString &line)
{
    const qsizetype open = line.indexOf(u'<');
    const qsizetype close = open < 0 ? -1 : line.indexOf(u'>', open + 1);
    if (close > open)
        return line.mid(open + 1, close - open - 1);
    const qsizetype comma = line.indexOf(u',');
    return comma < 0 ? line : line.left(comma);
}

// The progress bar moves in about a hundred steps.
class ProgressSteps
{
public:
    ProgressSteps(ListToolReport &report, qint64 maximum)
        : m_report(report)
        , m_step(std::max<qint64>(maximum / 100, 1))
    {
        m_report.progressRange(maximum);
    }
    void at(qint64 position)
    {
        if (position / m_step != m_shown) {
            m_shown = position / m_step;
            m_report.progressValue(position);
        }
    }

private:
    ListToolReport &m_report;
    qint64 m_step;
    qint64 m_shown = 0;
};

} // namespace

QString RemoveAddresses::key(const QString &address)
{
    return address.trimmed().toCaseFolded();
}

bool RemoveAddresses::read(const QStringList &files, QString &error)
{
    for (const QString &path : files) {
        // Empty paths and paths that are not regular files are skipped without error; the first
        // file that fails to open or read stops the whole set.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        MailingListReader reader;
        if (!reader.open(path)) {
            error = reader.errorString();
            return false;
        }
        QString line;
        while (reader.readLine(line)) {
            // Remove lists written elsewhere may end their lines with LF alone.
            for (const QString &entry : line.split(u'\n')) {
                const QString address = key(removeLineAddress(entry));
                // Empty keys are not stored, so blank lines never match, and repeated addresses
                // collapse in the set.
                if (!address.isEmpty())
                    m_addresses.insert(address);
            }
        }
        if (!reader.errorString().isEmpty()) {
            error = reader.errorString();
            return false;
        }
    }
    return true;
}

bool RemoveAddresses::contains(const QString &address) const
{
    return m_addresses.contains(key(address));
}

ListCopyTools::ListCopyTools(ListToolReport &report)
    : m_report(report)
{}

void ListCopyTools::StartRemove(const QString &inputFile, const QStringList &removeFiles,
                                const QString &outputFile)
{
    m_report.pointer(Pointer::HourglassProgram);
    m_report.status(1, QStringLiteral("Please wait while removing ....."));
    m_report.status(2, QString());
    m_report.progressValue(0);
    // The bar is shown before the empty check below, which hides it again.
    m_report.progressVisible(true);
    QElapsedTimer started;
    started.start();
    if (removeFiles.isEmpty()) {
        m_report.progressVisible(false);
        m_report.pointer(Pointer::Normal);
        m_report.message(QMessageBox::Information, QStringLiteral("Remove"),
                         QStringLiteral("Please add a remove list file to the Remove List Box "
                                        "and try again."));
        return;
    }

    // workLog gathers the file names, so a failure's error-log entry says which files were in use.
    QString workLog = QStringLiteral("---------- remove files -----------\r\n");
    QString error;
    MailingListReader input;
    MailingListWriter output;
    qint64 read = 0;
    qint64 removed = 0;
    qint64 written = 0;
    const auto fail = [&](const QString &description) {
        m_report.progressVisible(false);
        m_report.pointer(Pointer::Normal);
        m_report.message(QMessageBox::Warning, QStringLiteral("Remove"), description);
        modUtility::WriteErrorLog(QStringLiteral("Remove_Error: ") + description
                                  + QStringLiteral("\r\n") + workLog);
    };

    for (const QString &path : removeFiles) {
        // Only existing remove files are listed, one after another with no separator between them.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            workLog += path;
    }
    RemoveAddresses addresses;
    if (!addresses.read(removeFiles, error))
        return fail(error);

    workLog += QStringLiteral("\r\n---------- output file -----------\r\n") + outputFile;
    if (!output.open(outputFile))
        return fail(output.errorString());
    workLog += QStringLiteral("\r\n---------- input file -----------\r\n") + inputFile;
    if (!input.open(inputFile))
        return fail(input.errorString());
    ProgressSteps progress(m_report, input.size());

    QByteArray bytes;
    qsizetype column = 0;
    bool firstLine = true;
    while (input.readLine(bytes)) {
        const QString line = MailingListFile::DecodeLine(bytes);
        // The column comes from the first line whether it is a header or data. A first line
        // wrapped in brackets is copied unchanged, without being tested or counted.
        if (firstLine) {
            firstLine = false;
            column = emailColumn(line);
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                if (!output.writeStoredLine(bytes))
                    return fail(output.errorString());
                continue;
            }
        }
        // read counts every later line, empty ones included; the bar is checked every 500 lines.
        if (++read % 500 == 0)
            progress.at(input.position());
        if (line.isEmpty())
            continue;
        const QStringList fields = MailingListFile::SplitFields(line, column + 1);
        // A line with too few fields to reach the e-mail column is dropped: it is neither written
        // nor counted as removed.
        if (fields.size() <= column)
            continue;
        QString address = fields[column];
        address.remove(u'<').remove(u'>');
        // A line without an address has nothing a remove list could name.
        if (!RemoveAddresses::key(address).isEmpty() && addresses.contains(address)) {
            ++removed;
            continue;
        }
        ++written;
        if (!output.writeStoredLine(bytes))
            return fail(output.errorString());
    }
    if (!input.errorString().isEmpty())
        return fail(input.errorString());
    input.close();
    workLog += QStringLiteral("\r\n--------- copy file -----------");
    if (!output.commit())
        return fail(output.errorString());

    // The bar is filled to the end before it is hidden.
    m_report.progressValue(input.size());
    m_report.progressVisible(false);
    m_report.status(1, QStringLiteral("Input: ") + QString::number(read)
                           + QStringLiteral(",  Removed: ") + ListTools::SignedNumber(removed)
                           + QStringLiteral(",  New Addresses: ")
                           + ListTools::SignedNumber(written));
    m_report.status(2, QStringLiteral("Time: ") + ListTools::MinutesSeconds(started.elapsed()));
    m_report.message(QMessageBox::Information, ProgramInfo::Title, QStringLiteral("Remove done !"));
    m_report.pointer(Pointer::Normal);
}

void ListCopyTools::StartMerge(const QStringList &files, const QString &outputFile)
{
    // Merge shows no progress and keeps the pointer as it is.
    m_report.simpleStatus(QStringLiteral("Merging address list ....."));
    QElapsedTimer started;
    started.start();
    const auto fail = [&](const QString &description) {
        m_report.message(QMessageBox::Warning, QStringLiteral("Merge File"), description);
        modUtility::WriteErrorLog(QStringLiteral("Merge_Error: ") + description);
    };
    // The new file replaces the output only when complete, so an output
    // that is also an input contributes its old text.
    QSaveFile output(outputFile);
    if (!output.open(QIODevice::WriteOnly))
        return fail(output.errorString());
    QString error;
    // Files are appended in the order given; the first one that fails leaves the QSaveFile
    // uncommitted, so the existing output stays as it was.
    for (const QString &path : files) {
        if (!ListTools::AppendWithLineEnd(output, path, error))
            return fail(error);
    }
    if (!output.commit())
        return fail(output.errorString());
    m_report.status(1, QStringLiteral("Finished."));
    m_report.status(2, QStringLiteral("Merge file done. Time: ")
                           + ListTools::MinutesSeconds(started.elapsed()));
    m_report.message(QMessageBox::Information, QStringLiteral("Vevivade - Merge"),
                     QStringLiteral("Done !"));
}

void ListCopyTools::StartSplit(const QString &inputFile, const QString &numberPerFile,
                               const QString &baseName)
{
    m_report.pointer(Pointer::HourglassProgram);
    m_report.status(1, QStringLiteral("Reading address list files ....."));
    QElapsedTimer started;
    started.start();
    MailingListReader input;
    MailingListWriter part;
    const auto fail = [&](const QString &description) {
        m_report.progressValue(0);
        m_report.progressVisible(false);
        m_report.pointer(Pointer::Normal);
        m_report.message(QMessageBox::Warning, QStringLiteral("Extract File"), description);
    };

    // The count is read as a number in the user's regional format and then narrowed to 32 bits;
    // text that is not a number gives "Type mismatch", and a number out of range gives "Overflow".
    const std::optional<double> number = NumericText::RegionalNumber(numberPerFile);
    if (!number)
        return fail(QStringLiteral("Type mismatch"));
    const std::optional<qint32> perPart = NumericText::ToInt32(*number);
    if (!perPart)
        return fail(QStringLiteral("Overflow"));
    // Output entries from an earlier run are cleared only after the count passes both checks.
    m_report.clearOutputList();

    // Parts are written as baseName plus their number plus ".txt" in this folder, e.g. "list1.txt"
    // and "list2.txt".
    const QString folder = AppPaths::inProgramFolder(QStringLiteral("MailingList"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("Cannot create the folder ") + folder);
    if (!input.open(inputFile))
        return fail(input.errorString());
    ProgressSteps progress(m_report, input.size());
    m_report.progressVisible(true);

    qint32 partNumber = 0;
    qint32 inPart = 0;
    QString partPath;
    // Commits the current part and lists it with its line count, e.g. "1000 addresses to ...".
    const auto closePart = [&](qint32 lines) {
        if (!part.commit())
            return false;
        m_report.addOutputListEntry(QString::number(lines) + QStringLiteral(" addresses to ")
                                    + partPath);
        return true;
    };
    QByteArray line;
    while (input.readLine(line)) {
        // A part opens only when a line arrives for it, so an empty input creates no file.
        if (inPart == 0) {
            ++partNumber;
            partPath = QDir(folder).filePath(baseName + QString::number(partNumber)
                                             + QStringLiteral(".txt"));
            if (!part.open(partPath))
                return fail(part.errorString());
        }
        progress.at(input.position());
        if (!part.writeStoredLine(line))
            return fail(part.errorString());
        // The status shows the running count within the current part, every tenth line.
        if (++inPart % 10 == 0)
            m_report.status(1, QStringLiteral("Reading email address ") + QString::number(inPart));
        // With 1000 per part, 2500 lines give parts of 1000, 1000 and 500 lines. A count of zero
        // or less is never reached, so every line goes into part 1.
        if (inPart == *perPart) {
            if (!closePart(inPart))
                return fail(part.errorString());
            inPart = 0;
        }
    }
    if (!input.errorString().isEmpty())
        return fail(input.errorString());
    // The last, partly filled part is committed only once the input has been read without error.
    if (inPart != 0 && !closePart(inPart))
        return fail(part.errorString());

    m_report.pointer(Pointer::Normal);
    m_report.status(1, QStringLiteral("Finished."));
    m_report.status(2, QStringLiteral("Time: ") + ListTools::MinutesSeconds(started.elapsed()));
    m_report.progressValue(0);
    m_report.progressVisible(false);
}
