/*
 * Cuts sections out of a text by case-insensitive marks, quotes and unquotes script string
 * literals, and trims, strips or collapses blanks. The three section cutters share cutSection,
 * which trims the section and shortens the caller's text to what follows the end mark, so each
 * call moves further into the text. Quoting escapes quote, CR and LF in one ReplacedChars pass;
 * unquoting turns the joins back with QString::replace and then drops the outer quotes.
 */
#include "modStringParse.h"

#include "TextHelpers.h"
#include "UserDialogs.h"

namespace modStringParse {
namespace {

const QString kQuote = QStringLiteral("\"");
const QString kCr = QStringLiteral("\r");
const QString kLf = QStringLiteral("\n");

// What stands in a literal for a character that cannot be written inside it.
QString charJoin(int code)
{
    // For example, code 34 gives the text `" & Chr(34) & "`, which closes the literal, appends the
    // character and reopens it.
    return QStringLiteral("\" & Chr(%1) & \"").arg(code);
}

// Callers keep cut positions in 16-bit integers; a first line longer than
// that cannot be cut.
constexpr qsizetype kLongestCut = 32767;

// The cut that every section cutter ends with: the section (trimmed) is
// returned and text keeps what follows the end mark at endAt.
QString cutSection(QString &text, qsizetype from, qsizetype to, qsizetype endAt)
{
    const QString section = TrimBlanks(text.mid(from, to - from));
    text = text.mid(endAt);
    return section;
}

} // namespace

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    return text.mid(first, last - first);
}

QString TrimLeadingBlanks(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u' ')
        ++first;
    return text.mid(first);
}

QString ReplacedAll(QStringView text, QStringView before, QStringView after, Qt::CaseSensitivity cs)
{
    if (before.isEmpty())
        return text.toString();
    QString result;
    qsizetype from = 0;
    // result stays null until the first match, so a text with no match comes back as a copy
    // without a second buffer being built.
    for (qsizetype at = text.indexOf(before, 0, cs); at >= 0; at = text.indexOf(before, from, cs)) {
        if (result.isNull())
            result.reserve(text.size());
        result.append(text.sliced(from, at - from)).append(after);
        // The search resumes after the whole match, so matches never overlap: replacing "aa" with
        // "b" in "aaa" gives "ba".
        from = at + before.size();
    }
    if (result.isNull())
        return text.toString();
    return result.append(text.sliced(from));
}

QString ReplacedChars(QStringView text, std::initializer_list<CharSubstitute> substitutes)
{
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (const CharSubstitute &substitute : substitutes) {
            // When a character is listed twice, the first substitute listed wins.
            if (text[i] != substitute.character)
                continue;
            result.append(text.sliced(from, i - from)).append(substitute.text);
            from = i + 1;
            break;
        }
    }
    return result.append(text.sliced(from));
}

QString QuoteScriptString(const QString &value)
{
    // One pass gives what replacing the quotes first, then CR, then LF would:
    // the quotes of the joins are never replaced again.
    static const QString quote = charJoin(34);
    static const QString cr = charJoin(13);
    static const QString lf = charJoin(10);
    return kQuote + ReplacedChars(value, {{u'"', quote}, {u'\r', cr}, {u'\n', lf}}) + kQuote;
}

QString UnquoteScriptString(const QString &literal)
{
    QString text = literal;
    text.replace(charJoin(10), kLf, Qt::CaseInsensitive);
    text.replace(charJoin(13), kCr, Qt::CaseInsensitive);
    text.replace(charJoin(34), kQuote, Qt::CaseInsensitive);
    // The first and last characters are dropped as the enclosing quotes without being checked. For
    // example, `"a" & Chr(10) & "b"` becomes `"a\nb"` and then `a\nb`.
    if (text.size() < 2)
        return text;
    return text.mid(1, text.size() - 2);
}

QString removeAllSpace(const QString &text)
{
    QString result = TrimBlanks(text);
    for (const QString &gap : {CrLf, kCr, kLf, QStringLiteral("\t"), QStringLiteral("\u00A0"),
                               QStringLiteral(" "), QStringLiteral("&nbsp;")}) {
        // The removal ignores case, so "&NBSP;" is removed too.
        result.remove(gap, Qt::CaseInsensitive);
    }
    return result;
}

QString CollapseSpaces(const QString &text)
{
    QString result = text;
    const QString blank = QStringLiteral(" ");
    result.replace(CrLf, blank);
    result.replace(kCr, blank);
    result.replace(kLf, blank);
    // Each pass replaces its runs from left to right. For example, a run of 7 blanks becomes 4
    // after the first pass, 2 after the second and 1 after the last.
    for (const qsizetype run : {4, 3, 2})
        result.replace(QString(run, u' '), blank);
    return result;
}

QString Substring(QString &text, const QString &startMark, const QString &endMark)
{
    if (text.isEmpty())
        return {};
    const qsizetype start = text.indexOf(startMark, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    // The end mark is searched from the start mark itself and is kept in the section. For example,
    // "a<b>c</b>d" with "<b>" and "</b>" gives "<b>c</b>" and leaves "d".
    const qsizetype end = text.indexOf(endMark, start, Qt::CaseInsensitive);
    if (end < 0)
        return {};
    const qsizetype after = end + endMark.size();
    return cutSection(text, start, after, after);
}

QString Findsection(QString &text, const QString &startMark, const QString &endMark)
{
    if (text.isEmpty())
        return {};
    const qsizetype start = text.indexOf(startMark, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    // The search begins after the start mark. With the same example this gives "<b>c" and leaves
    // "d".
    const qsizetype end = text.indexOf(endMark, start + startMark.size(), Qt::CaseInsensitive);
    if (end < 0)
        return {};
    return cutSection(text, start, end, end + endMark.size());
}

QString FindsectionX(QString &text, const QString &startMark, const QString &endMark)
{
    if (text.isEmpty())
        return {};
    const qsizetype start = text.indexOf(startMark, 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(endMark, start, Qt::CaseInsensitive);
    // An end mark that begins at the start mark itself is rejected. With the same example this
    // gives "<b>c<" and leaves "d".
    if (end <= start)
        return {};
    return cutSection(text, start, end + 1, end + endMark.size());
}

QString GetFirstLine(const QString &text)
{
    // The stops are tried in this order, and the first one present wins, whatever its position.
    // For example, "a\nb\0c" gives "a\nb".
    for (const QString &stop : {QString(QChar(u'\0')), CrLf, kCr, kLf}) {
        const qsizetype at = text.indexOf(stop);
        if (at < 0)
            continue;
        // A cut at or beyond the 16-bit limit shows an error box and yields an empty text.
        if (at + 1 > kLongestCut) {
            UserDialogs::message(nullptr, QMessageBox::Critical, QStringLiteral("Error"),
                                 QStringLiteral("Error occurred!\rPlease report this error to the "
                                                "vendor !"));
            return {};
        }
        return text.left(at);
    }
    return text;
}

QString CapitaliseWord(const QString &text)
{
    // Splitting keeps the empty parts, so runs of blanks survive the join. For example, "hELLO
    // wORLD" becomes "Hello  World".
    QStringList words = text.toLower().split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word.at(0).toUpper();
    }
    return words.join(u' ');
}

} // namespace modStringParse
