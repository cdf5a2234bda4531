#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date-and-time texts the program stores: a campaign's send time and an
// account's last check. They are written in the user's language, so a text
// may have been written under another locale than the one reading it.
namespace StoredDateTime {

// The stored form: two-digit day, the month's full name, four-digit year, a
// blank and the locale's long time ("05/June/2009 10:00:00 PM").
QString ToText(const QDateTime &moment);

// The general form: the locale's short date (with a four-digit year) and its
// long time ("6/5/2009 10:00:00 PM").
QString ToGeneralText(const QDateTime &moment);
// Its date part alone ("6/5/2009"), as a date without a time is written.
QString ToGeneralDate(const QDate &date);

// Reads either form, or a date alone (midnight): first as the current locale
// writes it, then with English month names, then as the short-date form of
// either. Two-digit years fall in 1930 to 2029. Nothing when the text holds
// no date; the caller logs that, since it decides what the text was for.
std::optional<QDateTime> FromText(const QString &text);

} // namespace StoredDateTime
