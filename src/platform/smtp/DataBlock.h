#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The form a message takes after DATA (RFC 5321 4.5.2): every line ended by
// CR LF (a lone CR or LF ends a line too), a "." that starts a line doubled,
// and the last line ended; the end-of-data line is not part of it.
namespace DataBlock {

// The message in that form. A message in it already is shared, not copied.
QByteArray of(const QByteArray &message);

} // namespace DataBlock

// Writes a message in DATA's form while it is composed, so the bytes that go
// on the wire are made in one pass: the transfer encodings write straight
// into it, a dot is doubled where it starts a line as it is written, and no
// part of the message is copied a second time.
class DataWriter
{
public:
    // `expected`: the length the message will about have.
    explicit DataWriter(qsizetype expected = 0);

    // Text that may end lines in any way (a header a caller wrote). It must
    // end with a line end, or be the message's last text.
    void appendText(QByteArrayView text);
    // Text whose every line end is CR LF (MIME lines, 7bit and 8bit parts);
    // the pieces follow one another.
    void appendLines(QByteArrayView text);
    void appendLines(const QList<QByteArrayView> &pieces);
    // Text that is in DATA's form already and starts a line; `size` is its
    // length before that form.
    void appendDataForm(QByteArrayView text, qsizetype size);
    // The pieces' bytes, one after the other, transfer-encoded.
    void appendQuotedPrintable(const QList<QByteArrayView> &pieces);
    void appendBase64(const QList<QByteArrayView> &pieces);

    // Makes room for `count` more bytes at once.
    void reserve(qsizetype count) { room(count); }

    // Ends the last line when it has no end, and gives the bytes.
    QByteArray finish();
    // The bytes as they stand.
    QByteArray take();
    // The length of what was given, before it took DATA's form.
    qsizetype messageSize() const { return m_used - m_added; }

private:
    // Room for `count` more bytes at m_used.
    char *room(qsizetype count);
    // A dot doubled where the next byte starts a line.
    void stuffAt(char first);

    QByteArray m_out;
    qsizetype m_used = 0;
    qsizetype m_added = 0; // bytes of DATA's form: doubled dots, ended lines
    bool m_lineStart = true;
};
