#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Operations on file paths and names. Paths are written with "/"; stored
// paths may come from Windows, so readers take "\" as a separator too.
namespace modUtility {

// folder + "/" + name; no separator is added when folder ends in one.
QString JoinPath(const QString &folder, const QString &name);

// The text before the last separator, or path itself when it has none.
QString GetParentFolder(const QString &path);

// The name part of path when path names an existing file, else empty.
QString FindNameFromPath(const QString &path);

// The size of an existing file for attachment lists: "500 bytes", or above
// 1024 bytes the size in KB with up to two decimals ("1.5 KB", "2. KB"), in
// the user's decimal separator. Empty when there is no such file.
QString GetFileSizeText(const QString &path);

// Replaces each of / ? : * \ by "_".
QString MakeValidFileName(const QString &text);

// False when name holds any of \ / : * ? " < > |.
bool IsValidFileName(const QString &name);
// A name from outside (an attachment's file name) made safe to create in a
// folder of ours: only its last path part, control characters and
// \ / : * ? " < > | replaced by "_", dots and blanks trimmed at the ends, a
// device name (CON, NUL, COM1, ...) prefixed with "_", cut to 200 bytes of
// UTF-8 keeping the extension, so it stays within a file system's 255 bytes
// with room for a number. A name with nothing left is `fallback`.
QString SafeFileName(const QString &name, const QString &fallback);

// Hands out names unique within one folder, compared without regard to
// case: the name itself while it is free, else "stem (n).ext" with the
// lowest free n from 2. Each name counts on from the last number it was
// given, so many files of one name take linear time.
class UniqueFileNames
{
public:
    // Marks a name as taken (a file already there).
    void reserve(const QString &name);
    // A free form of the name, taken from now on.
    QString take(const QString &name);

private:
    QSet<QString> m_taken;      // lower case
    QHash<QString, int> m_next; // lower-case name: the next number to try
};

// This computer's host name, or "Local" when the system gives none.
QString GetLocalComputerName();

} // namespace modUtility
