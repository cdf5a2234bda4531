#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// The values of an outside table as the program shows and takes them: as
// text in the user's own formats, and back into the column's type.
namespace OutsideValues {

// Empty for a null; numbers with the locale's decimal point and no group
// separators; a date in the general short form, with its time unless it is
// midnight; True or False.
QString Text(const QVariant &value);

// The text read as a value of the column's type: text stays text (an empty
// text included); for any other type an empty text is a null. Nothing, with
// the reason, when the text does not read as that type; binary data cannot
// be typed at all.
std::optional<QVariant> FromText(const QString &text, QMetaType type, QString *reason = nullptr);

} // namespace OutsideValues
