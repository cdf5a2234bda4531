#pragma once

#include <QString>

// The message draft file: the body of one draft, at the path stored with
// the draft (the name and subject live in the draft's row). Its kind follows
// from the path alone: HTML when the path ends in ".htm" or ".html" (any
// case), plain text otherwise. Campaigns read a draft's body by the same rule.
namespace DraftFile {

// The body modes of the message editors.
enum Mode : qint16 { NoMode = 0, HtmlMode = 1, PlainTextMode = 2 };

bool IsHtmlPath(const QString &path);

// HtmlMode for an HTML path or an empty one, PlainTextMode for any other.
Mode ModeOfPath(const QString &path);

// The path whose final extension suits the mode, as a save renames it:
// plain text turns a final ".html" or ".htm" into ".txt", HTML turns a final
// ".txt" into ".html" (any case). Other paths, and folder names that merely
// hold such a text, stay as they are.
QString WithExtensionForMode(const QString &path, Mode mode);

// A body can be written to the path: it is not empty and the folder before
// its last "\" or "/" (the whole text when it has none) exists.
bool IsUsableLocation(const QString &path);

} // namespace DraftFile
