/*
 * Supplies the entries for the HTML editor's font and size lists. FontListEntries strips a
 * trailing bracketed foundry tag from each system family name and drops repeats, keeping the order
 * in which names are first seen. It falls back to the fixed name list when nothing usable remains,
 * then sorts the result without regard to case. FallbackFonts builds its list once and hands out
 * the same object on every call. FontSizes produces the seven relative sizes as strings.
 */
#include "FontLists.h"

#include <QRegularExpression>

#include <algorithm>

namespace FontLists {

// The list is a function-local static, so it is built on the first call and returned by reference
// afterwards. FontListEntries sorts its own copy, so the order written here is never changed.
const QStringList &FallbackFonts()
{
    // The East-Asian names are followed by their vertical forms ("@").
    static const QStringList names = {
        QStringLiteral("System"),
        QStringLiteral("Terminal"),
        QStringLiteral("Fixedsys"),
        QStringLiteral("Roman"),
        QStringLiteral("Script"),
        QStringLiteral("Modern"),
        QStringLiteral("Small Fonts"),
        QStringLiteral("MS Serif"),
        QStringLiteral("WST_Czec"),
        QStringLiteral("WST_Engl"),
        QStringLiteral("WST_Fren"),
        QStringLiteral("WST_Germ"),
        QStringLiteral("WST_Ital"),
        QStringLiteral("WST_Span"),
        QStringLiteral("WST_Swed"),
        QStringLiteral("Courier"),
        QStringLiteral("MS Sans Serif"),
        QStringLiteral("Marlett"),
        QStringLiteral("Arial"),
        QStringLiteral("Arial CE"),
        QStringLiteral("Arial CYR"),
        QStringLiteral("Arial Greek"),
        QStringLiteral("Arial TUR"),
        QStringLiteral("Arial Baltic"),
        QStringLiteral("Courier New"),
        QStringLiteral("Courier New CE"),
        QStringLiteral("Courier New CYR"),
        QStringLiteral("Courier New Greek"),
        QStringLiteral("Courier New TUR"),
        QStringLiteral("Courier New Baltic"),
        QStringLiteral("Lucida Console"),
        QStringLiteral("Lucida Sans Unicode"),
        QStringLiteral("Times New Roman"),
        QStringLiteral("Times New Roman CE"),
        QStringLiteral("Times New Roman CYR"),
        QStringLiteral("Times New Roman Greek"),
        QStringLiteral("Times New Roman TUR"),
        QStringLiteral("Times New Roman Baltic"),
        QStringLiteral("Wingdings"),
        QStringLiteral("Symbol"),
        QStringLiteral("Verdana"),
        QStringLiteral("Arial Black"),
        QStringLiteral("Comic Sans MS"),
        QStringLiteral("Impact"),
        QStringLiteral("Georgia"),
        QStringLiteral("Franklin Gothic Medium"),
        QStringLiteral("Palatino Linotype"),
        QStringLiteral("Tahoma"),
        QStringLiteral("Trebuchet MS"),
        QStringLiteral("Webdings"),
        QStringLiteral("Sylfaen"),
        QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Estrangelo Edessa"),
        QStringLiteral("Gautami"),
        QStringLiteral("Latha"),
        QStringLiteral("Mangal"),
        QStringLiteral("Raavi"),
        QStringLiteral("Shruti"),
        QStringLiteral("Tunga"),
        QStringLiteral("MV Boli"),
        QStringLiteral("Angsana New"),
        QStringLiteral("AngsanaUPC"),
        QStringLiteral("Browallia New"),
        QStringLiteral("BrowalliaUPC"),
        QStringLiteral("Cordia New"),
        QStringLiteral("CordiaUPC"),
        QStringLiteral("DilleniaUPC"),
        QStringLiteral("EucrosiaUPC"),
        QStringLiteral("FreesiaUPC"),
        QStringLiteral("IrisUPC"),
        QStringLiteral("JasmineUPC"),
        QStringLiteral("KodchiangUPC"),
        QStringLiteral("LilyUPC"),
        QStringLiteral("David"),
        QStringLiteral("David Transparent"),
        QStringLiteral("FrankRuehl"),
        QStringLiteral("Levenim MT"),
        QStringLiteral("Miriam"),
        QStringLiteral("Miriam Fixed"),
        QStringLiteral("Miriam Transparent"),
        QStringLiteral("Narkisim"),
        QStringLiteral("Rod"),
        QStringLiteral("Rod Transparent"),
        QStringLiteral("Aharoni"),
        QStringLiteral("Arabic Transparent"),
        QStringLiteral("Simplified Arabic"),
        QStringLiteral("Simplified Arabic Fixed"),
        QStringLiteral("Traditional Arabic"),
        QStringLiteral("Andalus"),
        QStringLiteral("Lucida Sans Typewriter"),
        QStringLiteral("MS Mincho"),
        QStringLiteral("@MS Mincho"),
        QStringLiteral("MS PMincho"),
        QStringLiteral("@MS PMincho"),
        QStringLiteral("MS Gothic"),
        QStringLiteral("@MS Gothic"),
        QStringLiteral("MS PGothic"),
        QStringLiteral("@MS PGothic"),
        QStringLiteral("MS UI Gothic"),
        QStringLiteral("@MS UI Gothic"),
        QStringLiteral("SimSun"),
        QStringLiteral("@SimSun"),
        QStringLiteral("NSimSun"),
        QStringLiteral("@NSimSun"),
        QStringLiteral("SimHei"),
        QStringLiteral("@SimHei"),
        QStringLiteral("Gulim"),
        QStringLiteral("@Gulim"),
        QStringLiteral("GulimChe"),
        QStringLiteral("@GulimChe"),
        QStringLiteral("Dotum"),
        QStringLiteral("@Dotum"),
        QStringLiteral("DotumChe"),
        QStringLiteral("@DotumChe"),
        QStringLiteral("Batang"),
        QStringLiteral("@Batang"),
        QStringLiteral("BatangChe"),
        QStringLiteral("@BatangChe"),
        QStringLiteral("Gungsuh"),
        QStringLiteral("@Gungsuh"),
        QStringLiteral("GungsuhChe"),
        QStringLiteral("@GungsuhChe"),
        QStringLiteral("MingLiU"),
        QStringLiteral("@MingLiU"),
        QStringLiteral("PMingLiU"),
        QStringLiteral("@PMingLiU"),
        QStringLiteral("Book Antiqua"),
        QStringLiteral("Bookman Old Style"),
        QStringLiteral("Century Gothic"),
        QStringLiteral("Garamond"),
        QStringLiteral("Haettenschweiler"),
        QStringLiteral("Monotype Corsiva"),
        QStringLiteral("Bookshelf Symbol 7"),
        QStringLiteral("MS Reference Sans Serif"),
        QStringLiteral("MS Reference Specialty"),
        QStringLiteral("Wingdings 2"),
        QStringLiteral("Wingdings 3"),
        QStringLiteral("Arial Narrow"),
        QStringLiteral("MS Outlook"),
        QStringLiteral("Century"),
        QStringLiteral("Myriad Condensed Web"),
        QStringLiteral("Myriad Web"),
        QStringLiteral("Kartika"),
        QStringLiteral("Vrinda"),
        QStringLiteral("Lucida Sans"),
        QStringLiteral("Comix"),
    };
    // Callers get a const reference to the shared static list.
    return names;
}

// Results depend only on the input. For example, {"C059 [UKWN]", "C059 [URW]", "arial"} becomes
// {"arial", "C059"}: both C059 entries reduce to one name, and the sort ignores case.
QStringList FontListEntries(const QStringList &families)
{
    // A family that several foundries make is listed once per foundry, as
    // "C059 [UKWN]"; a document names the family alone.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    // Holds the stripped names in first-seen order. contains() is a linear scan, so each new name
    // is checked against all earlier ones.
    QStringList named;
    for (const QString &family : families) {
        // families is const and remove() edits in place, so each name is copied first. Only a
        // bracket group at the very end is removed, together with the spaces before it; "A [x] B"
        // stays as it is.
        const QString name = QString(family).remove(foundry);
        // A name that was only a bracket tag ends up empty and is skipped. Repeats are compared
        // with case, so "Arial" and "arial" both stay.
        if (!name.isEmpty() && !named.contains(name))
            named.append(name);
    }
    // The fallback applies both when families is empty and when every name was stripped to
    // nothing.
    QStringList entries = named.isEmpty() ? FallbackFonts() : named;
    // A stable sort keeps names that differ only in case in their first-seen order. For example,
    // "arial" before "Arial" stays that way.
    std::stable_sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

// The list always holds "1" through "7", in that order. The pane selects index 0, which is "1".
QStringList FontSizes()
{
    QStringList sizes;
    // The loop bounds give exactly seven entries.
    for (int size = 1; size <= 7; ++size)
        sizes.append(QString::number(size));
    return sizes;
}

} // namespace FontLists
