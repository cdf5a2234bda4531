#pragma once

#include <QString>

// The texts the message rules make from a received message: the quote and
// header blocks of replies and forwards, the values of a web form, and the
// subject line of a stored message file. Searches ignore letter case.
namespace ReceivedMailTexts {

// The received message quoted for a text reply: a header block of From, To,
// Date and Subject, then the body with "> " before each of its lines.
QString TextQuote(const QString &from, const QString &recipients, const QString &date,
                  const QString &subject, const QString &body);

// Received text made fit to stand in HTML as the text it is: "&", "<", ">"
// and quotes escaped, so no markup in it is active, and each CR LF a "<br>"
// (the CR LF kept after it).
QString TextAsHtml(const QString &text);

// The reply's HTML with the received body inserted, as text, right before
// its first "</BODY>", or at its end when it has none.
QString InsertOrigMsg(const QString &html, const QString &body);

// The block that heads a forwarded message's body; empty for a forward that
// goes out unchanged (File2 "1").
QString ForwardHeaderBlock(const QString &file2, const QString &from, const QString &recipients,
                           const QString &date, const QString &subject);
// The forwarded HTML: the header block, escaped as text and its line breaks
// as "<br>", right after
// the ">" that closes the opening body tag; the HTML as it is when the block
// is empty or there is no body tag.
QString InsertForwardHeader(const QString &html, const QString &headerBlock);

// What a rule reads web forms from: the body's text when the body looks like
// HTML (it holds "<br>" or "html"), else the body.
QString WebFormText(const QString &body);
// The form's values as one list line: the value of each "name: value" or
// "name=value" line, in order, joined by ", ", then CR LF. A line whose
// colon belongs to a time of day or a date ("at 10:30", "sent 9:15 3/4/2024")
// is no field. A value's CR, LF
// and "," become blanks, so it stays one field of one line.
QString GetWebFormData(const QString &text);
// The value after the first "field:" (or "field :"), up to the line's end,
// trimmed. An empty "Email" value falls back to the first address anywhere in
// the text.
QString GetFromWebForm(const QString &text, const QString &field);

// A message file's text split into its subject and body: a text beginning
// with "Subject:" gives the rest of its first line as the subject and the
// lines after it as the body; any other text is all body and leaves the
// subject as it came.
void GetSubjectFromMessageFile(const QString &text, QString &subject, QString &body);

// Whether a message file holds HTML: its path ends in ".htm" or ".html".
bool IsHtmlMessageFile(const QString &path);

} // namespace ReceivedMailTexts
