/*
 * Builds ExcelCell values and turns them into script values and text. Dates stay day numbers
 * counted from DayZero: fromDate(QDateTime) makes one, toDateTime() reads it back through
 * daysAndSeconds, and toText() formats every kind except errors.
 */
#include "ExcelCell.h"

#include "StoredDateTime.h"

#include <QLocale>

#include <cmath>

namespace {

const QDate DayZero(1899, 12, 30);
constexpr qint64 SecondsPerDay = 86400;

// The day and the second of the day a day number stands for; before day 0 the
// fraction still counts forward from midnight, as the day numbers are defined.
std::pair<qint64, qint64> daysAndSeconds(double dayNumber)
{
    // For example, -1.25 gives day -1 and 21600 seconds: 29 December 1899, 06:00. A fraction that
    // rounds up to 86400 seconds carries a whole day away from zero.
    double days = std::trunc(dayNumber);
    qint64 seconds = std::llround(std::fabs(dayNumber - days) * SecondsPerDay);
    if (seconds >= SecondsPerDay) {
        seconds -= SecondsPerDay;
        days += dayNumber < 0 ? -1 : 1;
    }
    return {static_cast<qint64>(days), seconds};
}

} // namespace

ExcelCell ExcelCell::fromText(QString text)
{
    return {Kind::Text, 0, std::move(text)};
}

ExcelCell ExcelCell::fromNumber(double number)
{
    return {Kind::Number, number, {}};
}

ExcelCell ExcelCell::fromBoolean(bool value)
{
    return {Kind::Boolean, value ? 1.0 : 0.0, {}};
}

ExcelCell ExcelCell::fromDate(double dayNumber)
{
    return {Kind::Date, dayNumber, {}};
}

ExcelCell ExcelCell::fromDate(const QDateTime &moment)
{
    const qint64 days = DayZero.daysTo(moment.date());
    const double fraction = moment.time().msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
    // Before day 0 the fraction is subtracted, mirroring daysAndSeconds: 29 December 1899 06:00 is
    // -1 - 0.25 = -1.25.
    return fromDate(days < 0 ? days - fraction : days + fraction);
}

ExcelCell ExcelCell::fromError(QString code)
{
    return {Kind::Error, 0, std::move(code)};
}

QVariant ExcelCell::value() const
{
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Number:
        return number;
    case Kind::Boolean:
        return number != 0;
    case Kind::Date:
        return toDateTime();
    case Kind::Empty:
    case Kind::Error:
        break;
    }
    return {};
}

QDateTime ExcelCell::toDateTime() const
{
    const auto [days, seconds] = daysAndSeconds(number);
    return QDateTime(DayZero.addDays(days), QTime(0, 0).addSecs(seconds));
}

std::optional<QString> ExcelCell::toText() const
{
    switch (kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return text;
    case Kind::Number: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // The user's locale with up to 15 significant digits, so 1234567.5 shows as 1234567.5 or
        // 1234567,5 depending on the region.
        return locale.toString(number, 'g', 15);
    }
    case Kind::Boolean:
        return number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date: {
        const QDateTime moment = toDateTime();
        // Midnight shows the date alone, so day 0 itself prints as 30 December 1899's date, not as
        // a time.
        if (moment.time() == QTime(0, 0))
            return StoredDateTime::ToGeneralDate(moment.date());
        if (moment.date() == DayZero) // a time of day alone: the general form's time part
            return StoredDateTime::ToGeneralText(moment).mid(
                StoredDateTime::ToGeneralDate(DayZero).size() + 1);
        return StoredDateTime::ToGeneralText(moment);
    }
    case Kind::Error:
        break;
    }
    return std::nullopt;
}
