#pragma once

#include <QString>

// The default templates the program comes with: HTML pages, each with a
// preview picture of the same name ending in "jpg", in the program folder's
// "templates" folder. The program only reads that folder.
namespace DefaultTemplates {

QString Folder();

// Puts the program's own templates into the folder when the folder is
// missing (the first start, or after the user removed it); a folder that
// exists is left as the user keeps it. False, with the reason, when they
// cannot be written.
bool InstallWhenMissing(QString *error = nullptr);

} // namespace DefaultTemplates
