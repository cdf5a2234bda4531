#pragma once

#include "ProgramTitle.h"

#include <QString>

// The program's version as the start banner and the windows show it, beside
// its title (ProgramTitle.h).
namespace ProgramInfo {

inline constexpr int VersionMajor = VV_VERSION_MAJOR;
inline constexpr int VersionMinor = VV_VERSION_MINOR;
inline constexpr int VersionRevision = VV_VERSION_PATCH;

// major.minor.revision, the revision with at least two digits ("2.2.05").
QString VersionText(int major = VersionMajor, int minor = VersionMinor,
                    int revision = VersionRevision);

// Names the application, which places its settings and data folders. It sets
// no display name: Qt would append that to every window title, and each
// caption is the window's own text.
void SetApplicationNames();

} // namespace ProgramInfo
