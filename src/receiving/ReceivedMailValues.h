#pragma once

#include "MailStore.h"

#include <QByteArray>
#include <QString>

class MimeMessage;

// How the receive session turns a message's header texts into the texts of
// its list row.
namespace ReceivedMailValues {

// The header text with its encoded words decoded when "?=" stands after
// "=?" (or "?=" stands without "=?"); else the text as it is.
QString DecodeIfEncoded(const QString &text);

// The message date as the system writes a date and time. A date the message
// parser rejects is read once more from the text after the first ",", cut
// before the first "+" and then before the first "-"; empty when that fails
// too.
QString ConvertMailDate(const QString &sDate);

// The recipients joined with ";".
QString GetRecipients(const MimeMessage &message);

// What the mail store's index keeps of a stored message, read from its raw
// text when an index is rebuilt.
MailStoreEntry SummarizeMessage(const QByteArray &raw);

} // namespace ReceivedMailValues
