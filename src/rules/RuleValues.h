#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The value rules of the condition and program dialogs, apart from their
// windows.
namespace RuleValues {

// A condition's words: its value split at every "|#|" (an empty value has
// none; an empty part is an empty word).
QStringList WordsOf(const QString &value);
// The value of the words, joined by "|#|".
QString ValueOf(const QStringList &words);

// Whether the weekday digit (1 Sunday ... 7 Saturday) occurs in checkDate.
bool HasDay(const QString &checkDate, int day);
// The ticked days' digits in the order 1 to 7, each followed by "-".
QString CheckDateOf(const std::array<bool, 7> &days);

// Whether the text names a program that can be started: an executable,
// visible, normal file (a folder, a hidden file or a missing one is not).
bool IsProgramFile(const QString &path);
// The file filter of the program dialog. Windows programs end in ".exe";
// elsewhere a program has no extension of its own, so all files show.
QString ProgramFilter();

} // namespace RuleValues
