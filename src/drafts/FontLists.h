#pragma once

#include <QStringList>

// The names the editors' font lists offer.
namespace FontLists {

// Common screen font names, for a system that lists no fonts of its own.
const QStringList &FallbackFonts();

// The font list's entries: the system's families, each named once without
// its foundry, or the fallback names when it lists none, sorted without
// regard to case.
QStringList FontListEntries(const QStringList &families);

// The HTML editing control's seven relative font sizes, "1" to "7".
QStringList FontSizes();

} // namespace FontLists
