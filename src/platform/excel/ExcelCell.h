#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// One cell's value as a workbook stores it. Dates are day numbers counted
// from 30 December 1899 (a fraction is the time of day), whatever the date
// system of the file they came from.
struct ExcelCell
{
    enum class Kind : quint8 { Empty, Text, Number, Boolean, Date, Error };

    Kind kind = Kind::Empty;
    double number = 0; // Number; Boolean as 0 or 1; Date as its day number
    QString text;      // Text; Error: the error's code, such as "#DIV/0!"

    static ExcelCell fromText(QString text);
    static ExcelCell fromNumber(double number);
    static ExcelCell fromBoolean(bool value);
    static ExcelCell fromDate(double dayNumber);
    static ExcelCell fromDate(const QDateTime &moment);
    static ExcelCell fromError(QString code);

    // Neither empty nor the empty text.
    bool holdsValue() const
    {
        return kind != Kind::Empty && !(kind == Kind::Text && text.isEmpty());
    }

    // The value as a script would get it: QString, double, bool or QDateTime;
    // an invalid QVariant for an empty cell or an error.
    QVariant value() const;

    // The value as text in the user's regional forms: numbers with the
    // regional decimal separator and no grouping, dates as the short date
    // (with the long time when there is one), truth values "True" and
    // "False". Nothing for an error value, which has no text.
    std::optional<QString> toText() const;

    QDateTime toDateTime() const;
};
