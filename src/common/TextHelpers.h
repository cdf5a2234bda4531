#pragma once

#include <QString>

#include <optional>

// The line break of the program's messages, logs and reports.
inline const QString CrLf = QStringLiteral("\r\n");

// Small text operations shared by the catalog, the sending engine and the
// main window. Searches compare without regard to case.
namespace modUtility {

// An SQL text literal: the value in single quotes, inner quotes doubled.
QString QuoteSQLText(const QString &value);

// The text without its CR and LF characters.
QString RemoveLineBreaks(QString text);

// Drops one leading and one trailing ",".
QString TrimComma(const QString &text);

// The number that follows the first prefix.size() characters of key, for
// example 42 from "Rule_ID=42" with the prefix "Rule_ID=". Empty when that
// rest is not a whole number that fits 32 bits.
std::optional<qint32> GetIDFromKey(const QString &key, const QString &prefix);

// True when one of the comma-separated entries of valueList occurs in text.
// Entries are trimmed; empty entries and a lone double quote never match.
bool ContainsKeyword(const QString &text, const QString &valueList);

// The n-th field (from 1) of text split at delimiter; empty when text has
// fewer fields. An n of 1 or less gives the first field.
QString GetNthField(const QString &text, const QString &delimiter, qint16 n);

} // namespace modUtility
