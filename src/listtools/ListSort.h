#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class ListToolReport;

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
    // into output; a good first pass is sorted again in place.
    void StartSort(const QStringList &files, const QString &output);

    enum class PassResult { Failed, Short, Sorted };
    // One pass from sInputFile into the output. The first pass deletes its
    // input; the last ends with the summary.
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
    void failPass(const QString &description);
    void showSummary(qint64 elapsedMs, qint64 written);

    ListToolReport &m_report;
    QString m_output;
    qint64 m_readCount = 0;
};
