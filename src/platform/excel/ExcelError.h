#pragma once

#include <QString>

#include <stdexcept>

// A workbook that cannot be read, or a reading call made in the wrong state.
// The numbers are those a script host gives for the same failure, so a
// caller that shows "text ( number )" reads as it always has.
class ExcelError : public std::runtime_error
{
public:
    enum Number : qint32 {
        NoObject = 91,      // no workbook bound
        NoSuchSheet = 9,    // no worksheet of that name
        FileNotFound = 53,  // no file at the path
        FileAccess = 75,    // the file exists but cannot be opened or read
        InvalidFormat = 321 // not a workbook, or a damaged one
    };

    ExcelError(Number number, const QString &description)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
    {}

    Number number() const { return m_number; }
    QString description() const { return m_description; }

private:
    Number m_number;
    QString m_description;
};
