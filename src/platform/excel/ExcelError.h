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
        OutOfMemory = 7,    // memory ran out while reading
        FileAccess = 75,    // the file exists but cannot be opened or read
        InvalidFormat = 321 // not a workbook, or a damaged one
    };

    ExcelError(Number number, const QString &description)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
    {}

    // A workbook whose contents cannot be read; detail says what is wrong.
    static ExcelError damaged(const QString &path, const QString &detail)
    {
        return ExcelError(
            InvalidFormat,
            QStringLiteral("The Excel workbook is damaged: %1 (%2)").arg(path, detail));
    }

    // Memory ran out while reading what (a file's path or a worksheet).
    static ExcelError outOfMemory(const QString &what)
    {
        return ExcelError(
            OutOfMemory,
            QStringLiteral("Not enough memory to read the Excel workbook: %1").arg(what));
    }

    Number number() const { return m_number; }
    QString description() const { return m_description; }

private:
    Number m_number;
    QString m_description;
};
