#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// A mailing list kept as a text file: one record a line, fields separated by
// "," with no quoting or escape, line 1 optionally naming the columns in
// brackets ("[Name],[Email]"). Text is written in the system's code page and
// read as outside text (UTF-8, else windows-1252 byte by byte; a UTF-8
// byte-order mark at the very start is skipped). Every line written ends with
// CR LF; a reader ends a line at CR LF or at a lone CR, and a lone LF is an
// ordinary character of the line.
namespace MailingListFile {

// The fields of a line: the line split at every ",". With maxFields, only
// the first maxFields of them: a reader that uses no more leaves the rest of
// a long line as it is.
QStringList SplitFields(const QString &line, qsizetype maxFields = -1);
// The number of fields of a line.
qsizetype CountFields(QStringView line);

// The sending engine's header test: the whole line begins with "[" and ends
// with "]".
bool IsHeaderLine(const QString &line);
// The list editor's header test: the first field, without leading and
// trailing blanks, begins with "[" and ends with "]".
bool HasHeaderFirstField(const QString &line);

// The name of the n-th column (from 1) of a list without a header line:
// "[Field" n "]".
QString FieldColumnName(qsizetype n);
// FieldColumnName for 1 to count.
QStringList FieldColumnNames(qsizetype count);

// The e-mail column of a list loaded as its column names and records: the
// first column whose name contains "Email" in any case; else the leftmost
// field that passes the address check in the first record that has one; -1
// when neither finds one.
qsizetype FindEmailColumn(const QStringList &columns, const QList<QStringList> &records);

// True for a list location that names a table of an outside database (it
// begins with "SN:" in any case) rather than a list file.
bool IsDatabaseLocation(const QString &location);

// The bytes of one line of text as the list file stores it, without its end.
QByteArray EncodeLine(const QString &line);
// The text of one line's bytes.
QString DecodeLine(QByteArrayView bytes);

// Writes the whole list anew: the header line of the column names, then each
// record whose line holds "@"; records without an address are dropped. The
// new file replaces the old one only once it is complete, so a failure leaves
// the old list as it was. False, with the reason in *error, on a failure.
bool Write(const QString &path, const QStringList &columns, const QList<QStringList> &records,
           QString *error);

// One record's line for WriteRecords: its text, or the bytes it is stored
// as when those can be written back as they are.
using RecordLine = std::variant<QString, QByteArrayView>;
// Write for any source of records: the header line, then lineAt(i) for i
// from 0 to count - 1 whenever it holds "@", the new file in place of the
// old one once complete.
bool WriteRecords(const QString &path, const QString &header, qsizetype count,
                  const std::function<RecordLine(qsizetype)> &lineAt, QString *error);

// Appends one record line to the end of the list file, creating the file
// when missing. False, with the reason in *error, on a failure.
bool AppendLine(const QString &path, const QString &line, QString *error);
// Appends lines as their stored bytes, each with CR LF, in one write;
// creates the file when missing.
bool AppendStoredLines(const QString &path, const QList<QByteArray> &lines, QString *error);
// Appends one record line to a list file that exists; a last line that has
// no end gets CR LF first, so the record never joins it. A missing file is a
// failure, never created.
bool AppendRecordLine(const QString &path, const QString &line, QString *error);
// Whether a line of the file is stored as the bytes of `line` would be: the
// file holds that record already. False for a missing file; nothing, with
// the reason in *error, when the file cannot be read.
std::optional<bool> HasLine(const QString &path, const QString &line, QString *error);

} // namespace MailingListFile

// A list file held open after it was read, so that lines it still holds as
// they were read can be copied from it into a new file inside the system
// instead of going out again from memory. Replacing the file by another (a
// save renames a new file over it) leaves what is held as it was; a change
// to the file held shows in its length or change time.
class ListFileSnapshot
{
public:
    ListFileSnapshot(const ListFileSnapshot &) = delete;
    ListFileSnapshot &operator=(const ListFileSnapshot &) = delete;
    ~ListFileSnapshot();

    // Holds the file open under a handle of its own, as it stands now (before
    // anything is read from it); nothing where the system cannot copy files.
    static std::shared_ptr<const ListFileSnapshot> take(const QFileDevice &file);

    int handle() const { return m_handle; }
    // True while the file holds what it held when it was taken. A file
    // changed just before it was taken never counts as unchanged: a second
    // change within the same tick of the file system's clock would not show.
    bool unchanged() const;

private:
    ListFileSnapshot() = default;

    int m_handle = -1;
    qint64 m_size = 0;
    qint64 m_changedNs = 0;
    qint64 m_modifiedNs = 0;
    bool m_settled = false;
};

// Reads a list file line by line, so a list of any length is never held
// whole. Lines come as the bytes stored (what a copy of the list writes back)
// or as text.
class MailingListReader
{
public:
    MailingListReader() = default;
    MailingListReader(const MailingListReader &) = delete;
    MailingListReader &operator=(const MailingListReader &) = delete;

    // False, with the reason in errorString(), when the file cannot be opened.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    // The next line without its end. False at the end of the file, and when
    // reading fails (errorString() then tells why).
    bool readLine(QByteArray &line);
    bool readLine(QString &line);
    // The same without a copy: the line stays valid until the next read.
    bool readLine(QByteArrayView &line);

    bool atEnd();
    // Bytes of the file read so far, and the file's length.
    qint64 position() const { return m_consumed; }
    qint64 size() const { return m_size; }
    QString errorString() const { return m_error; }
    // The open file as it was before anything was read from it; nothing
    // where it cannot be held (ListFileSnapshot::take).
    std::shared_ptr<const ListFileSnapshot> snapshot() const { return m_snapshot; }

private:
    // Reads more of the file behind what is buffered; false at its end or on
    // a failure.
    bool fill();

    QFile m_file;
    std::shared_ptr<const ListFileSnapshot> m_snapshot;
    QByteArray m_buffer;
    qsizetype m_next = 0; // first unread byte in m_buffer
    qint64 m_consumed = 0;
    qint64 m_size = 0;
    bool m_eof = false;
    QString m_error;
};

// Writes a list file anew beside the old one, which it replaces only once
// the new file is complete, so a failure at any point leaves the old list as
// it was. A write that the disk takes only in part counts as a failure.
class MailingListWriter
{
public:
    MailingListWriter() = default;
    MailingListWriter(const MailingListWriter &) = delete;
    MailingListWriter &operator=(const MailingListWriter &) = delete;
    ~MailingListWriter() { cancel(); }

    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // Writes one line and CR LF: bytes as stored, or text in the system's
    // code page. False once any write has failed.
    bool writeStoredLine(QByteArrayView bytes);
    bool writeLine(const QString &text);
    // Writes lines as stored that each end with CR LF already, as one block.
    bool writeStoredLines(QByteArrayView lines);
    // The same for lines that the file held holds from offset on: copied
    // from it inside the system, or written from `lines` where the system
    // does not copy them.
    bool copyStoredLines(const ListFileSnapshot &from, qint64 offset, QByteArrayView lines);
    // Puts the new file in place of the old one; false when that or any
    // write before it failed, and the old file then stays; error, when
    // given, then receives why.
    bool commit(QString *error = nullptr);
    // Drops the new file; the old one stays.
    void cancel();
    QString errorString() const { return m_error; }

private:
    bool flush();
    void fail(const QString &reason);

    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
};
