#pragma once

#include <QString>

#include <array>

// The campaign editor's Encoding menu: the character set new mail is
// written in. The choice is program-wide (Globals::g_sLanguageCharSet) and
// kept in the preferences; it is not part of a campaign.
namespace MessageEncodings {

struct Item
{
    // "-" for a separator, which has no charset.
    const char *caption;
    const char *charset;
};

// The menu's items 0 to 16, in order.
const std::array<Item, 17> &Items();

// The item standing for the charset (compared without regard to case);
// nothing for one no item stands for.
int IndexOf(const QString &charset);

// Makes the item's charset the program's: the global and the stored
// preference at once. Nothing for a separator or an index out of range.
bool Choose(int index);

} // namespace MessageEncodings
