#pragma once

#include "MailingListFile.h"

#include <QObject>

class MailingListModel;

// Reads a list file into the editor's model a slice at a time, giving the
// event loop a turn between slices, so the window answers and the rows read
// so far show while a list of any length loads. Line 1 names the columns
// when its first field, trimmed, is bracketed; otherwise the columns are
// "[Field" n "]" and line 1 is the first record, its fields as they stand.
// Every further line is a record with its leading and trailing blanks
// removed; empty lines are skipped.
class MailingListLoader : public QObject
{
    Q_OBJECT

public:
    explicit MailingListLoader(MailingListModel *model, QObject *parent = nullptr);

    // Opens the file, reads line 1 into the model's columns and starts
    // reading the rest. False, with the reason, when the file cannot be
    // opened or read; the model is then left as it was.
    bool start(const QString &path, QString *error);
    // Stops reading; nothing more is reported.
    void cancel();
    bool isRunning() const { return m_reader.isOpen(); }

Q_SIGNALS:
    // Bytes of the file read so far, and its length.
    void progress(qint64 bytesRead, qint64 size);
    // The end of the file, or a failure to read it (with the reason; the
    // rows read before it stay).
    void finished(bool ok, const QString &error);

private:
    void readSlice();

    MailingListModel *m_model;
    MailingListReader m_reader;
    bool m_firstSlice = false;
};
