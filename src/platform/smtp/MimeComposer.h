#pragma once

#include "MailContent.h"

#include <QByteArray>
#include <QDateTime>

// Turns a message into the MIME text that goes after DATA: the header lines,
// then the body as a single text part or as multipart/alternative (plain
// text and HTML) inside multipart/related (inline images) inside
// multipart/mixed (attachments), whichever the message needs.
//
// Texts go out in the message's charset when it holds every character, else
// in UTF-8, so nothing is lost. A transfer encoding that cannot carry a part
// (7bit with 8-bit bytes, 8bit for a server that takes 7-bit text only, or a
// line longer than SMTP allows) is raised to quoted-printable. Header values
// lose line breaks and every other control character but the tab; text
// outside printable ASCII, and text with a word too long for a header line,
// becomes RFC 2047 encoded words, so no header line exceeds 998 octets.
namespace MimeComposer {

struct Message
{
    QByteArray bytes;
    bool eightBit = false; // some part goes out as 8bit
};

// The message's own header lines (Date, From, To, Subject, Message-ID and the
// rest, without the MIME structure lines), each ended by CR LF. The header
// block a caller wrote takes their place when there is one.
QString headerBlock(const MailContent &content, const QDateTime &date);

// What the server takes: 8-bit text (it offers 8BITMIME), or 7-bit text only.
enum class Transport { EightBit, SevenBit };

Message compose(const MailContent &content, const QDateTime &date,
                Transport transport = Transport::EightBit);

// The same message, composed in one pass into the form DATA carries it (see
// DataBlock): each part is encoded straight into the bytes that go on the
// wire, a template's text piece by piece with the message's values, and what
// every message of a job shares (a text without slots, a file's Base64
// lines) is encoded once. Its bytes are DataBlock::of(compose(...).bytes)
// for any message.
struct DataMessage
{
    QByteArray bytes;
    qsizetype size = 0; // the composed message's length
    bool eightBit = false;
};
DataMessage composeForData(const MailContent &content, const QDateTime &date,
                           Transport transport = Transport::EightBit);

// The bytes in Base64 lines of 76 characters joined by CR LF, as a file part
// carries them.
QByteArray base64Lines(QByteArrayView bytes);

// A content id that no other part of this run carries.
QString newContentId();

} // namespace MimeComposer
