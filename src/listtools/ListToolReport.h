#pragma once

#include "ProgramTitle.h"

#include <QIODevice>
#include <QMessageBox>
#include <QString>

// What a list tool shows while it runs, told to whoever shows it: the list
// utility's status panels, progress bar, pointer and message boxes, or a
// test. A tool may run on a worker thread; it then only reports.
class ListToolReport
{
public:
    // The pointer while a tool runs: the hourglass over the whole program or
    // over the list utility only, or the normal one.
    enum class Pointer { Normal, HourglassProgram, HourglassWindow };

    virtual ~ListToolReport() = default;
    // Panel 1 or 2 of the status bar.
    virtual void status(int panel, const QString &text) = 0;
    // The status bar's one simple text, over both panels.
    virtual void simpleStatus(const QString &text) = 0;
    // The progress bar: shown or hidden, its maximum and its value.
    virtual void progressVisible(bool visible) = 0;
    virtual void progressRange(qint64 maximum) = 0;
    virtual void progressValue(qint64 value) = 0;
    virtual void pointer(Pointer pointer) = 0;
    // A message box with an OK button; an empty title is the program title.
    virtual void message(QMessageBox::Icon icon, const QString &title, const QString &text) = 0;
    // The tool's list of output files (the split parts): emptied, then
    // one entry added per file written.
    virtual void clearOutputList() = 0;
    virtual void addOutputListEntry(const QString &text) = 0;
};

namespace ListTools {

// A number as the tools' summaries write it: one blank in front, or the
// minus sign in its place.
inline QString SignedNumber(qint64 value)
{
    return value < 0 ? QString::number(value) : QString(QLatin1Char(' ') + QString::number(value));
}

// Elapsed milliseconds as "nn:ss", minutes and seconds of two digits each.
inline QString MinutesSeconds(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Appends the whole file to out in chunks, then CR LF when its last line has
// no end (CR LF or a lone CR); an empty file thus adds an empty line. False, with the reason
// in error, on a failure.
bool AppendWithLineEnd(QIODevice &out, const QString &path, QString &error);

} // namespace ListTools
