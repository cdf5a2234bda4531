#pragma once

#include <QString>

namespace ProgramInfo {

// The program's title: the main window's caption and the title of every
// message box that is not titled with its own window's caption.
inline const QString Title = QStringLiteral("Vevivade");

} // namespace ProgramInfo
