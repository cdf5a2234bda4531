#pragma once

#include <QString>

// Files kept in the repository for the tests, found from any build folder.
namespace RepositoryFiles {

// The path of a file given relative to the repository's root.
QString path(const QString &relative);

} // namespace RepositoryFiles
