#pragma once

#include <QString>

#include <optional>

// The two ways the program reads numbers typed into text boxes: a numeric
// text reads whole as a number in the user's regional format; the leading
// number is the number a text starts with, read with "." as the decimal
// point and blanks skipped. Whole numbers are rounded with a half going to
// the even neighbour.
namespace NumericText {

// The number a text reads as in the user's regional format (blanks around
// it allowed), or nothing.
std::optional<double> RegionalNumber(const QString &text);
bool IsNumeric(const QString &text);

// The number at the start of the text, blanks anywhere skipped; 0 when the
// text does not start with one.
double LeadingNumber(const QString &text);

// The number rounded half to even, or nothing when that lies outside the
// 16-bit or 32-bit range.
std::optional<qint16> ToInt16(double number);
std::optional<qint32> ToInt32(double number);

} // namespace NumericText
