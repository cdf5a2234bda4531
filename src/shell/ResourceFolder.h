#pragma once

#include <QString>

// Files the program brings in its resources and hands to the user in the
// program folder (help pages, default templates): the installer's part.
namespace ResourceFolder {

// Copies every file of the resource folder into `target` (made when
// missing), replacing files of the same name; the copies are the user's to
// change. False, with the reason, when the folder or a file cannot be written.
bool CopyTo(const QString &resourceFolder, const QString &target, QString *error = nullptr);

} // namespace ResourceFolder
