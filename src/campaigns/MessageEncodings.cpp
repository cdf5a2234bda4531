/*
 * Holds the Encoding menu's fixed table of captions and charsets, finds an item by its charset and
 * makes a chosen item's charset current. Items returns one static table that IndexOf and Choose
 * both index, so a menu built from it and the indexes these functions use agree. Separators carry
 * an empty charset.
 */
#include "MessageEncodings.h"

#include "clsPreference.h"
#include "globals.h"

namespace MessageEncodings {

const std::array<Item, 17> &Items()
{
    // The captions are shown as they stand, whatever charset they store.
    static const std::array<Item, 17> items = {{
        {"Western(ISO-8859-1)", "iso-8859-1"},
        {"-", ""},
        {"Japanese(Shift-JIS)", "iso-2022-jp"},
        {"Traditional Chinse(Big5)", "big5"},
        {"Simplified Chinese(GB2231)", "gb2312"},
        {"Korean(Auto-Detect)", "iso-2022-kr"},
        {"-", ""},
        {"Greek(ISO-8859-7)", "iso-8859-7"},
        {"Greek(Window-1253)", "windows-1253"},
        {"-", ""},
        {"Central European(ISO-8859-2)", "iso-8859-2"},
        {"Central European(Window-1250)", "windows-1250"},
        {"-", ""},
        {"Arabic(windows-1256)", "windows-1256"},
        {"Hebrew(windows-1255)", "windows-1255"},
        {"-", ""},
        {"Turkish(Windows-1254)", "windows-1254"},
    }};
    return items;
}

int IndexOf(const QString &charset)
{
    // Checked first because separators store an empty charset. Without this check, an empty text
    // would match the first separator and return 1.
    if (charset.isEmpty())
        return -1;
    const auto &items = Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (charset.compare(QLatin1String(items[i].charset), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool Choose(int index)
{
    const auto &items = Items();
    // Rejects indexes outside 0 to 16 and separators, whose charset is empty. For example, 1 and
    // 17 both give false.
    if (index < 0 || index >= int(items.size()) || !*items[index].charset)
        return false;
    Globals::g_sLanguageCharSet = QLatin1String(items[index].charset);
    clsPreference preference;
    preference.setLanguageCharSet(Globals::g_sLanguageCharSet);
    return true;
}

} // namespace MessageEncodings
