#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class SortRunReader;

// Sorts any number of text records by a key field while holding at most
// sortSize of them in memory. The caller releases every record with
// sRelease, then takes them back in ascending key order with sReturn. A full
// buffer is sorted and written to a run file in the system's temporary
// folder; at most MaxRuns run files exist, and each later full buffer is
// merged into one of runs 1 to MaxRuns - 1 in turn.
//
// Keys are compared case-folded, by code point (UTF-8 byte order), so the
// order is the same on every machine. Among equal keys the record of the
// highest-numbered run comes back first and the in-memory buffer's last.
// One object serves one sort: after 2001 or any 2002, make a new one.
class clsDSort
{
public:
    // The results of sRelease and sReturn.
    enum Code : qint16 {
        Ok = 0,
        Refused = 2000, // sRelease: returning already, or a record too short;
                        // sReturn: nothing was released
        EndOfData = 2001,
        RunFileError = 2002, // a run file failed; the object is reset
    };
    static constexpr int MaxRuns = 255;
    static constexpr qint32 MinimumSortSize = 100;

    // Appends to a record's key the bytes compared when two keys are equal
    // (for example a whole address behind a cut-off key), so such records
    // meet.
    using TieBreak = std::function<void(QByteArrayView record, QByteArray &key)>;

    clsDSort();
    ~clsDSort();
    clsDSort(const clsDSort &) = delete;
    clsDSort &operator=(const clsDSort &) = delete;

    // Each setter gives false (error 2000) and changes nothing for a value
    // refused: a changed key outside the idle phase, a sortSize below 100
    // or set outside the idle phase.
    qint16 sortKeyPos() const { return m_keyPos; }
    bool setSortKeyPos(qint16 position);
    qint16 sortKeyLen() const { return m_keyLen; }
    bool setSortKeyLen(qint16 length);
    qint32 sortSize() const { return m_sortSize; }
    bool setSortSize(qint32 size);
    void setTieBreak(TieBreak tieBreak) { m_tieBreak = std::move(tieBreak); }

    qint16 sRelease(const QString &vElement);
    qint16 sReturn(QString &vElement);
    // The same on records held as UTF-8.
    qint16 sReleaseUtf8(const QByteArray &record);
    qint16 sReturnUtf8(QByteArray &record);
    // sReturnUtf8 without a copy: the record stays valid until the next call.
    qint16 sReturnView(QByteArrayView &record);

    // The run files that exist now, in run order (for tests).
    QStringList runFiles() const;

private:
    // A record behind its key, in one allocation; a record that is its own
    // key (keyLength -1) is stored once.
    struct Item
    {
        QByteArray data;
        qsizetype keyLength = 0;
        QByteArrayView key() const
        {
            return keyLength < 0 ? QByteArrayView(data)
                                 : QByteArrayView(data.constData(), keyLength);
        }
        QByteArrayView record() const
        {
            return keyLength < 0 ? QByteArrayView(data) : QByteArrayView(data).sliced(keyLength);
        }
    };
    struct Run
    {
        QString path;
        std::unique_ptr<SortRunReader> reader; // open while returning
    };
    enum class Phase { Idle, Releasing, Returning };

    bool makeItem(const QByteArray &record, Item &item);
    qint16 writeRun();
    bool writeItems(const QString &path);
    bool mergeIntoRun(const QString &newPath);
    void quickSort();
    qint16 openRuns();
    QByteArrayView headKey(int source) const;
    bool headLess(int a, int b) const;
    void siftDown(qsizetype at);
    void deleteRuns();
    void resetSort();
    QString newRunFile();

    qint16 m_keyPos = 1;
    qint16 m_keyLen = 0;
    qint32 m_sortSize = 10000;
    TieBreak m_tieBreak;
    Phase m_phase = Phase::Idle;

    std::vector<Item> m_buffer;
    qsizetype m_cursor = 0;  // next buffer record to return
    std::vector<Run> m_runs; // run files 1..n (index 0 is run 1)
    int m_mergeTarget = 0;
    QString m_tempFolder;

    // While returning: the sources not at end, as a heap on their heads.
    // Source 0 is the buffer, source n is run n.
    std::vector<int> m_heap;
    QByteArray m_returned; // the last record returned from a run
    QByteArray m_key;      // where a record's key is made
};
