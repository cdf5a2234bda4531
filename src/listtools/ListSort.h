#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class ListToolReport;
class QElapsedTimer;
class clsDSort;

// The Sort/De-Duplicate tool: joins list files, sorts their lines by their
// first 20 characters (ties by the whole address) and keeps one line per
// address (the text before the first comma, case-free, blanks around it
// ignored). Lines are plain text; headers are not recognised. The output is
// written beside its target and replaces it only when complete.
class ListSort
{
public:
    static constexpr qint32 SortSize = 20000;
    static constexpr qint16 KeyLength = 20;

    explicit ListSort(ListToolReport &report);

    // Joins the files into "merglist.tmp" in the Temp folder and sorts that
    // into output; a good first pass is sorted again in place. When the first
    // pass finds its output to be what the second would write (its lines
    // come back as the records they were written from), the second pass
    // shows its steps and summary without sorting the list again.
    void StartSort(const QStringList &files, const QString &output);

    enum class PassResult { Failed, Short, Sorted };
    // One pass from sInputFile into the output. The first pass deletes its
    // input; the last ends with the summary. A pass that reads fewer than
    // two lines ends there: nothing is written, deleted or shown.
    PassResult Sorting(const QString &sInputFile, bool bLastSort);

    // A line in its sort form, UTF-8: its first 20 characters lower-cased,
    // a shorter line padded with blanks to 20.
    static QByteArray SortRecord(QByteArray line);
    // Appends what two records must share to be one address: the text
    // before the first comma, without blanks around it, case-folded (UTF-8).
    static void AppendAddressKey(QByteArrayView record, QByteArray &key);
    // Appends what orders two records of equal key: as AppendAddressKey, but
    // without the 20 characters the key already holds when the address
    // fills them.
    static void AppendTieKey(QByteArrayView record, QByteArray &key);

    // The work file the inputs are joined into.
    static QString WorkFilePath();

private:
    bool joinInputs(const QStringList &files, QString &error);
    // The second half of a pass: the sorted records, each address once,
    // into the output.
    PassResult writeSorted(clsDSort &sort, const QString &sInputFile, bool bLastSort, qint64 read,
                           const QElapsedTimer &started);
    // Whether a pass reading the line written as `text` would make the same
    // record of it.
    static bool readsBackAs(QByteArrayView text, bool ascii, QByteArrayView record, bool firstLine);
    // The second pass over an output the first one left settled.
    PassResult settledPass(const QElapsedTimer &started);
    void failPass(const QString &description);
    void showSummary(qint64 elapsedMs, qint64 written);

    ListToolReport &m_report;
    QString m_output;
    qint64 m_readCount = 0;
    // The first pass's output is as the second pass would write it, and
    // holds this many lines.
    bool m_outputSettled = false;
    qint64 m_outputLines = 0;
};
