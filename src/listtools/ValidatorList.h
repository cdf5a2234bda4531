#pragma once

#include "MailingListFile.h"
#include "MailingListRows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The rating of one row of the address validator, shown as its picture.
enum class RowStatus : quint8 { Blank, Search, Valid, Invalid, UnConfirm };

// The list the validator works on: the header texts of its fields (the
// header line's fields as written, or empty texts for a list without one),
// and per record its fields, its rating and its status note. Records stay
// as their stored line bytes until edited, so a large list takes little
// more memory than its file. Rows are numbered from 0 here; the grid shows
// them from 1.
class ValidatorList
{
public:
    ValidatorList() { clear(); }

    // The state before any list: one field headed "Email", no records.
    void clear();
    // Starts a list of these header texts; headerLine is the file's header
    // line as read, empty when the list has none.
    void reset(const QStringList &headers, const QString &headerLine, qint64 expectedBytes = 0);

    qsizetype FieldCount() const { return m_headers.size(); }
    const QStringList &headers() const { return m_headers; }
    QString headerLine() const { return m_headerLine; }

    qsizetype rowCount() const { return m_rows.rowCount(); }
    void appendStored(QByteArrayView bytes);
    void appendFields(const QStringList &fields = {});
    void removeRow(qsizetype row);
    // Puts the rows in the given order: order[i] is the row that goes to i.
    void reorder(const std::vector<qsizetype> &order);

    // The field of column (1 to FieldCount()), empty where the row has none.
    QString cell(qsizetype row, qsizetype column) const;
    QString shownCell(qsizetype row, qsizetype column) const;
    void setCell(qsizetype row, qsizetype column, const QString &text);
    // The row's fields for a saved line: every field it holds, and empty
    // ones up to FieldCount(), so the line splits back into its columns.
    QStringList lineFields(qsizetype row) const;

    RowStatus status(qsizetype row) const { return m_status[size_t(row)]; }
    void setStatus(qsizetype row, RowStatus status) { m_status[size_t(row)] = status; }
    QString note(qsizetype row) const { return m_notes[size_t(row)]; }
    void setNote(qsizetype row, const QString &note) { m_notes[size_t(row)] = note; }
    // Every rating and note cleared.
    void resetStatus();

private:
    QStringList m_headers;
    QString m_headerLine;
    MailingListRows m_rows;
    std::vector<RowStatus> m_status;
    std::vector<QString> m_notes;
};

// Loads a list file into a ValidatorList a slice at a time, so the window
// can show progress between slices without a nested event loop. The first
// line is a header line when its first field, trimmed, begins with "[" and
// ends with "]"; the number of fields comes from the first line. Empty
// lines are skipped; spaces at both ends of a line are dropped.
class ValidatorListLoader
{
public:
    enum class State { Reading, Done, Empty, Failed };

    // Opens the file and reads its first line; Failed (errorString) when it
    // cannot be read, Empty when its first line is empty.
    State open(const QString &path, ValidatorList &list);
    // Reads up to maxRows more records.
    State readSlice(ValidatorList &list, qsizetype maxRows);

    qint64 position() const { return m_reader.position(); }
    qint64 size() const { return m_reader.size(); }
    QString errorString() const { return m_error; }

private:
    State fail();

    MailingListReader m_reader;
    QString m_error;
};

// The saved files of the validator. Each output begins with the loaded
// list's header line (when it had one) and holds one line per row, CR LF
// ended, its fields joined with ","; it replaces an older file only once
// complete.
namespace ValidatorListFiles {

struct SplitPaths
{
    QString valid;
    QString invalid;
    QString unconfirm;
};

// The three files beside the list: base + "_valid" + extension and so on,
// the extension taken from the file name alone. A name without "." gives
// the program folder's "List_" + today's short date without "/", ".txt".
SplitPaths SplitFilePaths(const QString &listPath);

struct SplitResult
{
    SplitPaths paths;
    qsizetype valid = 0;
    qsizetype invalid = 0;
    qsizetype unconfirm = 0;
    QString backup; // the list's backup copy when it was overridden
};

// Writes valid rows, invalid rows and the others to their files. With
// overrideList the valid rows replace the list itself, after the list was
// copied to listPath + "_bak". The valid file is always written (the header
// alone when no row is valid), the others only when they have rows. False,
// with the reason in *error, on the first failure; files written before it
// stay. progress(row) is called for every row.
bool SaveSplit(const ValidatorList &list, const QString &listPath, bool overrideList,
               SplitResult &result, QString *error,
               const std::function<void(qsizetype)> &progress = {});

// The summary message of a split save.
QString SplitSummary(const SplitResult &result);

// Writes the valid rows (withStatus false) or every row followed by its
// status note (withStatus true) to path.
bool SaveAs(const ValidatorList &list, const QString &path, bool withStatus, QString *error,
            const std::function<void(qsizetype)> &progress = {});

} // namespace ValidatorListFiles
