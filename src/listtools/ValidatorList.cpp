/*
 * Holds the validator's list, loads it from a file a slice at a time, and writes it back out. The
 * rows live in MailingListRows, while each row's rating and note sit in parallel vectors. Every
 * change to the row count or order goes through ValidatorList, so m_status and m_notes stay
 * index-aligned with m_rows. ValidatorListLoader opens the file, decides from the first line
 * whether it is a header, resets the list, and then readSlice appends records until the reader
 * reports an end or an error. ValidatorListFiles writes the split and save-as outputs through
 * Output, which opens its file only on the first line.
 */
#include "ValidatorList.h"

#include "AppPaths.h"
#include "Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

QByteArrayView trimSpaces(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && bytes.front() == ' ')
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && bytes.back() == ' ')
        bytes.chop(1);
    return bytes;
}

} // namespace

void ValidatorList::clear()
{
    // No header line is kept, so files saved from this state begin without one.
    reset({QStringLiteral("Email")}, QString());
}

void ValidatorList::reset(const QStringList &headers, const QString &headerLine,
                          qint64 expectedBytes)
{
    m_headers = headers;
    m_headerLine = headerLine;
    m_rows.reset(headers, expectedBytes);
    // Ratings and notes are cleared along with the rows so the three stores keep the same length.
    m_status.clear();
    m_notes.clear();
}

void ValidatorList::appendStored(QByteArrayView bytes)
{
    m_rows.appendStored(bytes);
    // Each new row starts Blank with an empty note, keeping the parallel vectors aligned.
    m_status.push_back(RowStatus::Blank);
    m_notes.emplace_back();
}

void ValidatorList::appendFields(const QStringList &fields)
{
    m_rows.appendFields(fields);
    m_status.push_back(RowStatus::Blank);
    m_notes.emplace_back();
}

void ValidatorList::removeRow(qsizetype row)
{
    m_rows.removeRow(row);
    // Erasing at the same index in all three stores keeps them aligned; row must be within the
    // list.
    m_status.erase(m_status.begin() + row);
    m_notes.erase(m_notes.begin() + row);
}

void ValidatorList::reorder(const std::vector<qsizetype> &order)
{
    m_rows.reorder(order);
    // New vectors are built because order may move any row anywhere. For example, order {2, 0, 1}
    // makes old row 2 the new row 0.
    std::vector<RowStatus> status;
    std::vector<QString> notes;
    status.reserve(order.size());
    notes.reserve(order.size());
    for (const qsizetype from : order) {
        status.push_back(m_status[size_t(from)]);
        notes.push_back(std::move(m_notes[size_t(from)]));
    }
    m_status = std::move(status);
    m_notes = std::move(notes);
}

QString ValidatorList::cell(qsizetype row, qsizetype column) const
{
    // Columns are 1-based here and 0-based in the row store, so column 1 reads field 0.
    return m_rows.cell(row, column - 1);
}

QString ValidatorList::shownCell(qsizetype row, qsizetype column) const
{
    return m_rows.shownCell(row, column - 1);
}

void ValidatorList::setCell(qsizetype row, qsizetype column, const QString &text)
{
    m_rows.setCell(row, column - 1, text);
}

QStringList ValidatorList::lineFields(qsizetype row) const
{
    QStringList fields = m_rows.fields(row);
    while (fields.size() < FieldCount())
        fields.append(QString());
    return fields;
}

void ValidatorList::resetStatus()
{
    // Ratings and notes are cleared in place, so the row count and fields are unchanged.
    std::fill(m_status.begin(), m_status.end(), RowStatus::Blank);
    std::fill(m_notes.begin(), m_notes.end(), QString());
}

ValidatorListLoader::State ValidatorListLoader::fail()
{
    // The reason is copied before the reader is closed.
    m_error = m_reader.errorString();
    m_reader.close();
    return State::Failed;
}

ValidatorListLoader::State ValidatorListLoader::open(const QString &path, ValidatorList &list)
{
    m_error.clear();
    if (!m_reader.open(path))
        return fail();
    QByteArray first;
    // A false read with no error text means the end was reached, so a file without any line fails
    // with the end-of-file message instead of giving Empty.
    if (!m_reader.readLine(first)) {
        if (!m_reader.errorString().isEmpty())
            return fail();
        // Nothing to read at all: the load's error, as reading past the end.
        m_error = QStringLiteral("Input past end of file");
        m_reader.close();
        return State::Failed;
    }
    // A file whose first line is empty gives Empty, and nothing after that line is read.
    if (first.isEmpty()) {
        m_reader.close();
        return State::Empty;
    }
    const QString line = MailingListFile::DecodeLine(first);
    const QStringList fields = MailingListFile::SplitFields(line);
    const bool header = MailingListFile::HasHeaderFirstField(line);
    list.reset(header ? fields : QStringList(fields.size(), QString()), header ? line : QString(),
               m_reader.size());
    // The raw bytes are stored, trimmed the same way as later lines.
    if (!header)
        list.appendStored(trimSpaces(first));
    return State::Reading;
}

ValidatorListLoader::State ValidatorListLoader::readSlice(ValidatorList &list, qsizetype maxRows)
{
    QByteArray line;
    // Reads at most maxRows lines per call, so the window can update its progress between calls;
    // an empty line is skipped but still counts toward maxRows.
    for (qsizetype read = 0; read < maxRows; ++read) {
        if (!m_reader.readLine(line)) {
            if (!m_reader.errorString().isEmpty())
                return fail();
            m_reader.close();
            // The end closes the reader; the last slice can add fewer than maxRows rows.
            return State::Done;
        }
        if (!line.isEmpty())
            list.appendStored(trimSpaces(line));
    }
    return State::Reading;
}

namespace ValidatorListFiles {
namespace {

// One output file, opened when its first line comes.
class Output
{
public:
    explicit Output(const ValidatorList &list)
        : m_list(list)
    {}

    // Because the file opens on the first write, an output that gets no row never creates its
    // file.
    bool write(const QString &path, const QString &line)
    {
        if (!m_writer.isOpen() && !open(path))
            return false;
        return m_writer.writeLine(line);
    }
    bool open(const QString &path)
    {
        if (!m_writer.open(path))
            return false;
        return m_list.headerLine().isEmpty() || m_writer.writeLine(m_list.headerLine());
    }
    bool isOpen() const { return m_writer.isOpen(); }
    // An output that was never opened has nothing to commit and counts as a success.
    bool commit(QString *error) { return !m_writer.isOpen() || m_writer.commit(error); }
    QString errorString() const { return m_writer.errorString(); }

private:
    const ValidatorList &m_list;
    MailingListWriter m_writer;
};

bool failed(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Copies the list to its backup, replacing an older backup only once the
// copy is complete.
bool backUp(const QString &listPath, const QString &backupPath, QString *error)
{
    // The copy goes to a ".part" file first and is renamed only once complete, so the old backup
    // is removed only after a full copy exists. For example, "list.txt_bak" is copied through
    // "list.txt_bak.part".
    const QString part = backupPath + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a leftover part file is removed first.
    QFile::remove(part);
    if (!QFile::copy(listPath, part))
        return failed(error,
                      QStringLiteral("Cannot copy ") + listPath + QStringLiteral(" to ") + part);
    // QFile::rename does not overwrite either, so the older backup goes first.
    QFile::remove(backupPath);
    if (!QFile::rename(part, backupPath))
        return failed(error, QStringLiteral("Cannot rename ") + part + QStringLiteral(" to ")
                                 + backupPath);
    return true;
}

} // namespace

SplitPaths SplitFilePaths(const QString &listPath)
{
    // The dot is looked for in the file name alone, so a dot in a folder name does not count. For
    // example, "C:\lists\mail.csv" gives "C:\lists\mail_valid.csv".
    const QString name = QFileInfo(listPath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    QString base;
    QString extension;
    if (dot >= 0) {
        extension = name.mid(dot);
        // The base is the full path minus the extension, so the outputs land beside the list.
        base = listPath.left(listPath.size() - extension.size());
    } else {
        // The date follows the system locale's short format; "/" is removed because it cannot
        // appear in a file name.
        const QString date = QLocale::system()
                                 .toString(Clock::currentDateTime().date(), QLocale::ShortFormat)
                                 .remove(u'/');
        base = AppPaths::inProgramFolder(QStringLiteral("List_") + date);
        extension = QStringLiteral(".txt");
    }
    return {base + QStringLiteral("_valid") + extension,
            base + QStringLiteral("_invalid") + extension,
            base + QStringLiteral("_unconfirm") + extension};
}

bool SaveSplit(const ValidatorList &list, const QString &listPath, bool overrideList,
               SplitResult &result, QString *error, const std::function<void(qsizetype)> &progress)
{
    result = SplitResult();
    result.paths = SplitFilePaths(listPath);
    // With overrideList the valid rows go to the list's own path, and a backup is made first only
    // when that file exists.
    if (overrideList) {
        result.paths.valid = listPath;
        if (QFile::exists(listPath)) {
            result.backup = listPath + QStringLiteral("_bak");
            // A failed backup stops the save before any output is written.
            if (!backUp(listPath, result.backup, error))
                return false;
        }
    }

    Output valid(list), invalid(list), unconfirm(list);
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        if (progress)
            progress(row);
        const QString line = list.lineFields(row).join(u',');
        bool ok = true;
        switch (list.status(row)) {
        case RowStatus::Valid:
            ok = valid.write(result.paths.valid, line);
            ++result.valid;
            break;
        case RowStatus::Invalid:
            ok = invalid.write(result.paths.invalid, line);
            ++result.invalid;
            break;
        // Blank, Search and UnConfirm rows all go to the unconfirm file.
        default:
            ok = unconfirm.write(result.paths.unconfirm, line);
            ++result.unconfirm;
            break;
        }
        if (!ok) {
            // The three error texts are joined, so the reason is reported without tracking which
            // output failed.
            const QString reason =
                valid.errorString() + invalid.errorString() + unconfirm.errorString();
            return failed(error, reason);
        }
    }
    // The valid file is created even with no valid rows, holding only the header line when there
    // is one.
    if (!valid.isOpen() && !valid.open(result.paths.valid))
        return failed(error, valid.errorString());
    // Commits run in order and stop at the first failure, because && short-circuits.
    return valid.commit(error) && invalid.commit(error) && unconfirm.commit(error);
}

QString SplitSummary(const SplitResult &result)
{
    // A blank line separates the paragraphs.
    const QString gap = QStringLiteral("\r\n\r\n");
    QString text = QString::number(result.valid)
                   + QStringLiteral(" Valid email addresses have been saved under the file : ")
                   + result.paths.valid + gap;
    // The invalid and unconfirm paragraphs appear only when those files were written.
    if (result.invalid > 0)
        text += QString::number(result.invalid)
                + QStringLiteral(" Invalid email addresses have been saved under the file : ")
                + result.paths.invalid + gap;
    if (result.unconfirm > 0)
        text += QString::number(result.unconfirm)
                + QStringLiteral(" UnConfirm email addresses have been saved under the file : ")
                + result.paths.unconfirm + gap;
    if (!result.backup.isEmpty())
        text += QStringLiteral("A back up copy of your original mailing list file has been saved "
                               "under the file : ")
                + result.backup;
    return text;
}

bool SaveAs(const ValidatorList &list, const QString &path, bool withStatus, QString *error,
            const std::function<void(qsizetype)> &progress)
{
    Output output(list);
    // Opened up front, so the file exists even when no row is written.
    if (!output.open(path))
        return failed(error, output.errorString());
    for (qsizetype row = 0; row < list.rowCount(); ++row) {
        if (progress)
            progress(row);
        if (!withStatus && list.status(row) != RowStatus::Valid)
            continue;
        QStringList fields = list.lineFields(row);
        if (withStatus)
            fields.append(list.note(row));
        if (!output.write(path, fields.join(u',')))
            return failed(error, output.errorString());
    }
    return output.commit(error);
}

} // namespace ValidatorListFiles
