#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Text functions that quote script strings, cut sections out of a text and
// clean white space. Searches compare without regard to case; trimming
// removes blanks (character 32) only, as tabs and other white space stay.
namespace modStringParse {

// The text without leading and trailing blanks.
QString TrimBlanks(const QString &text);
// The text without leading blanks.
QString TrimLeadingBlanks(const QString &text);

// The script string literal of value: in double quotes, each double quote,
// CR and LF written as a join with Chr(34), Chr(13) or Chr(10). A null
// value gives the empty literal.
QString QuoteScriptString(const QString &value);
// Undoes QuoteScriptString for values that hold none of its join texts.
QString UnquoteScriptString(const QString &literal);

// The text with every occurrence of before replaced by after, in one pass.
// QString::replace moves the rest of the text once for every 1,024 matches,
// which takes quadratic time on a text with millions of them (a body of
// empty lines).
QString ReplacedAll(QStringView text, QStringView before, QStringView after,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);
// A character and the text that stands for it.
struct CharSubstitute
{
    QChar character;
    QStringView text;
};
// The text with each of the characters replaced by its text, in one pass;
// the texts put in are not looked at again.
QString ReplacedChars(QStringView text, std::initializer_list<CharSubstitute> substitutes);

// Removes line breaks, tabs, blanks, no-break spaces and "&nbsp;".
QString removeAllSpace(const QString &text);
// Turns line breaks into blanks and shortens runs of blanks.
QString CollapseSpaces(const QString &text);

// The section cutters take one section out of text and leave in text only
// what follows the section's end mark, so repeated calls walk the text. When
// text is empty or a mark is not found they return an empty text and leave
// text as it was.
//
// From the first startMark (the start when it is empty) through endMark.
QString Substring(QString &text, const QString &startMark, const QString &endMark);
// From the first startMark up to, not including, the next endMark.
QString Findsection(QString &text, const QString &startMark, const QString &endMark);
// From the first startMark through the first character of the next endMark.
QString FindsectionX(QString &text, const QString &startMark, const QString &endMark);

// The text up to its first NUL, else up to its first line break.
QString GetFirstLine(const QString &text);
// Lower-cases the text and capitalises each blank-separated word.
QString CapitaliseWord(const QString &text);

} // namespace modStringParse
