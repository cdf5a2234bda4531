#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

// Reads a send log line by line, holding one block of the file and never a
// whole file. A line ends at LF (a CR before it is dropped). A damaged log
// does not end the reading: a line longer than MaxLineBytes is passed over
// (reported as TooLong, without its bytes), a last line without its line
// break is reported as Cut, and NUL bytes (what a crash leaves in a file)
// are dropped from the line. Only a failed read ends it.
class LogLineReader
{
public:
    static constexpr qint64 MaxLineBytes = 256 * 1024;
    enum class Damage { None, TooLong, Cut };

    // Reads the device from its current position up to `end` (a byte
    // offset; -1 reads to the end of the device).
    explicit LogLineReader(QIODevice &device, qint64 end = -1);

    // Moves to the next line; false at the end or after a failed read.
    bool next();

    // The line just read, without its line break; valid until next().
    QByteArrayView bytes() const { return m_line; }
    // The line as text: UTF-8, other bytes as windows-1252.
    QString text() const;
    Damage damage() const { return m_damage; }
    // Line numbers count from 1; offsets are the device's.
    qint64 lineNumber() const { return m_lineNumber; }
    qint64 lineStart() const { return m_lineStart; }
    // The offset just after the line's break.
    qint64 lineEnd() const { return m_lineEnd; }

    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    // Reads the next block behind what is kept; false at the end or on a
    // failure.
    bool fill();
    void setLine(qsizetype from, qsizetype to, qint64 breakLength);

    QIODevice &m_device;
    qint64 m_end;
    QByteArray m_block;
    qsizetype m_pos = 0;     // the next unread byte of m_block
    qint64 m_blockStart = 0; // the device offset of m_block[0]
    QByteArrayView m_line;
    QByteArray m_cleaned; // a line with its NUL bytes dropped
    Damage m_damage = Damage::None;
    qint64 m_lineNumber = 0;
    qint64 m_lineStart = 0;
    qint64 m_lineEnd = 0;
    QString m_error;
};
