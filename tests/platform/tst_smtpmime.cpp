// The MIME text the mail object composes: headers, charsets, transfer
// encodings and the nesting of parts. (The capture-server tests read whole
// messages back with an independent parser.)
#include "DataBlock.h"
#include "MailObject.h"
#include "MimeComposer.h"
#include "TestDataFolder.h"
#include "TextTemplate.h"
#include "uucode.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A fixed instant at an offset of 3600 seconds, written as +0100 in the Date header. Composing
// with it keeps every Date line the same from run to run, and so also every message that is
// compared byte for byte.
const QDateTime kDate(QDate(2024, 3, 5), QTime(9, 7, 3), QTimeZone(3600));

// The baseline message most tests start from: one sender, one recipient, an iso-8859-1 charset, a
// body ending in CR LF and a set Message-ID, which writesTheHeaderLines reads back unchanged. Each
// test changes single fields of the copy it gets.
MailContent plainMessage()
{
    MailContent content;
    content.from = {QStringLiteral("Alice"), QStringLiteral("alice@example.test")};
    content.to = {{QStringLiteral("Bob"), QStringLiteral("bob@example.test")}};
    content.subject = QStringLiteral("Hello");
    content.charset = QStringLiteral("iso-8859-1");
    content.body = QStringLiteral("Hi Bob\r\n");
    content.messageId = QStringLiteral("<202403050907.ABCD12@mail.example.test>");
    return content;
}

QByteArray compose(const MailContent &content)
{
    // Keeps only the bytes of the composed message. It always uses kDate and compose's default
    // transport.
    return MimeComposer::compose(content, kDate).bytes;
}

QByteArray headerOf(const QByteArray &message)
{
    // Cuts the message after the CR LF that ends the last header line, so the blank line and the
    // body drop; the +2 keeps that CR LF. With no blank line, indexOf gives -1 and only the first
    // byte remains.
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

// The value of the first header line `name` of a header block, unfolded.
QString headerValue(const QByteArray &header, const QByteArray &name)
{
    // Line by line rather than by a pattern, which gives up on a header of
    // a megabyte.
    const QByteArray start = name + ':';
    // Collects the found line after "name:" and each continuation line that follows it.
    QByteArray value;
    bool found = false;
    // Splitting at LF leaves the CR on each line, which the next step removes. The input may also
    // be a whole message, since the loop stops at the end of the first match.
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        // A line beginning with a blank or tab folds onto the line above it. Any other line ends
        // the value, and so does the empty line before the body.
        const bool continuation = text.startsWith(' ') || text.startsWith('\t');
        if (found && !continuation)
            break;
        if (found) {
            // Unfolds by putting one blank in place of the first blank or tab of the continuation,
            // so "=?a?=" and " =?b?=" become "=?a?= =?b?=". Only that one character is dropped.
            value += ' ' + text.mid(1);
        } else if (text.startsWith(start)) {
            found = true;
            value = text.mid(start.size());
        }
    }
    // Latin-1 turns each byte into one character, so encoded words stay as written. trimmed
    // removes the blank after the colon.
    return QString::fromLatin1(value).trimmed();
}

QStringList contentTypes(const QByteArray &message)
{
    QStringList types;
    // Finds the Content-Type of each part and part set in the order they appear, lowercase only.
    // The type="..." parameter of multipart/related has no "Content-Type: " before it, so it is
    // not counted.
    const QRegularExpression type(QStringLiteral("Content-Type: ([a-z]+/[a-z-]+)"));
    auto it = type.globalMatch(QString::fromLatin1(message));
    while (it.hasNext())
        types << it.next().captured(1);
    return types;
}

// A template from a text whose "{n}" (n from 0 to 9) mark the slots. (Read
// character by character: a regular expression finds nothing in a text with
// a lone surrogate.)
std::shared_ptr<TextTemplate> templateOf(const QString &marked)
{
    // Walks the text once. At each "{d}", the text since the previous slot goes in as literal
    // text, then slot d, and the scan resumes after the brace. "x{3}y{0}" gives text "x", slot 3,
    // text "y", slot 0 and an empty final text.
    auto text = std::make_shared<TextTemplate>();
    qsizetype at = 0;
    // The bound i + 2 < size leaves room for the three characters of a mark. Only one digit fits,
    // so "{12}" stays literal text.
    for (qsizetype i = 0; i + 2 < marked.size(); ++i) {
        if (marked[i] != u'{' || !marked[i + 1].isDigit() || marked[i + 2] != u'}')
            continue;
        text->addText(QStringView(marked).sliced(at, i - at));
        text->addSlot(marked[i + 1].digitValue());
        at = i + 3;
    }
    // The rest after the last slot is always added, even when it is empty, as when the text ends
    // with a mark.
    text->addText(QStringView(marked).sliced(at));
    return text;
}

// The message with every boundary named by the order it first appears in,
// so two compositions of one message compare.
QByteArray withBoundariesNumbered(QByteArray message)
{
    // Boundaries here are "=_vv_" followed by 32 hex digits. Each composition may pick new ones,
    // so they are renamed before comparing.
    const QRegularExpression boundary(QStringLiteral("=_vv_[0-9a-f]{32}"));
    QStringList seen;
    // Collects each boundary once, in the order of its first appearance, so the outermost part
    // set, whose header comes first, becomes boundary-0.
    for (auto it = boundary.globalMatch(QString::fromLatin1(message)); it.hasNext();) {
        const QString found = it.next().captured();
        if (!seen.contains(found))
            seen << found;
    }
    // QByteArray::replace changes every occurrence. The new names don't match the pattern, so a
    // later rename can't hit one made earlier. A message with no boundaries comes back unchanged.
    for (qsizetype i = 0; i < seen.size(); ++i)
        message.replace(seen[i].toLatin1(), QByteArray("boundary-" + QByteArray::number(i)));
    return message;
}

// Checks that the message composed in one pass from its shared texts is what
// the parts make of the texts filled in whole, byte for byte.
void verifyOnePass(const MailContent &shared, MimeComposer::Transport transport,
                   const QByteArray &where)
{
    // Builds the reference message: the same content with its templates dropped, and body and
    // alternative body set to the text the shared message makes of its templates and values. It is
    // then composed by the usual path.
    MailContent whole = shared;
    whole.bodyTemplate.reset();
    whole.altBodyTemplate.reset();
    whole.body = shared.bodyText();
    whole.altBody = shared.altBodyText();
    const MimeComposer::Message parts = MimeComposer::compose(whole, kDate, transport);
    const MimeComposer::DataMessage onePass =
        MimeComposer::composeForData(shared, kDate, transport);
    // The reference passes through DataBlock::of before comparing, so the one-pass output must
    // already be in that form.
    const QByteArray expected = withBoundariesNumbered(DataBlock::of(parts.bytes));
    const QByteArray actual = withBoundariesNumbered(onePass.bytes);
    if (actual != expected) {
        qsizetype at = 0;
        // Finds the first differing byte. When one message is a prefix of the other, at stops at
        // the end of the shorter one.
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        // Shows, as hex, 60 bytes of each side starting 20 before the difference, actual first and
        // expected second, so CRs and control bytes stay visible.
        const QByteArray difference = where + ": differs at byte " + QByteArray::number(at) + ": "
                                      + actual.mid(at - 20, 60).toHex(' ') + " / "
                                      + expected.mid(at - 20, 60).toHex(' ');
        // QFAIL returns from this function, so the size and flag checks run only when the bytes
        // match.
        QFAIL(difference.constData());
    }
    // The size reported by the one-pass composition is held to the size of the parts' bytes as
    // composed, before DataBlock::of.
    QVERIFY2(onePass.size == parts.bytes.size(), where.constData());
    // Both paths must agree on whether the message needs an 8-bit capable server.
    QVERIFY2(onePass.eightBit == parts.eightBit, where.constData());
}

// Text of every kind a quoted-printable or dot-stuffing pass must get right,
// cut at random places into literal text and values.
std::pair<QString, QStringList> mixedPieces(quint32 seed)
{
    // Seeded, so each row makes the same text on every run and a failing seed can be rerun.
    QRandomGenerator random(seed);
    // Includes blanks and tabs before line ends, "=", dots that may land at line starts, each kind
    // of line end alone and paired, characters outside ASCII, and control characters.
    static const QStringList bits = {
        QStringLiteral("Wort"),  QStringLiteral(" "),    QStringLiteral("\t"),
        QStringLiteral("="),     QStringLiteral("."),    QStringLiteral("\r\n"),
        QStringLiteral("\n"),    QStringLiteral("\r"),   QStringLiteral("ä"),
        QStringLiteral("ß"),     QStringLiteral("Ω"),    QStringLiteral("x"),
        QStringLiteral("\x08"),  QStringLiteral("\x7f"), QStringLiteral("\x01"),
        QStringLiteral(" \r\n"),
    };
    QString marked;
    QStringList values;
    // Makes 400 picks, of which about one in twelve becomes a slot. The cap of ten values keeps
    // each slot number one digit, which is all templateOf reads.
    for (int i = 0; i < 400; ++i) {
        if (random.bounded(12) == 0 && values.size() < 10) {
            QString value;
            // A value holds 0 to 3 pieces, so empty values occur too.
            for (int k = random.bounded(4); k > 0; --k)
                value += bits[random.bounded(bits.size())];
            // Slots are numbered as they are made, so each value fills exactly one slot.
            marked += u'{' + QString::number(values.size()) + u'}';
            values << value;
        } else {
            marked += bits[random.bounded(bits.size())];
        }
    }
    return {marked, values};
}

} // namespace

// Each private slot is a test case. A slot ending in _data fills the rows of the test of the same
// name, which reads them with QFETCH.
class TestSmtpMime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheHeaderLines();
    void encodesNonAsciiHeaderText_data();
    void encodesNonAsciiHeaderText();
    void stripsLineBreaksFromHeaderValues();
    void keepsHeaderLinesWithinTheLineLimit_data();
    void keepsHeaderLinesWithinTheLineLimit();
    void dropsControlCharactersFromHeaders();
    void fallsBackToUtf8WhenTheCharsetLacksACharacter();
    void endsIso2022JpInAscii();
    void raisesTransferEncodingsThatCannotCarryTheText_data();
    void raisesTransferEncodingsThatCannotCarryTheText();
    void nestsAlternativeInRelatedInMixed();
    void writesAHeaderBlockBackInPlaceOfTheComposedLines();
    void refusesInvalidHeaderNames();
    void sharesAnUnchangedFileAndRereadsAChangedOne_data();
    void sharesAnUnchangedFileAndRereadsAChangedOne();
    void composesInOnePassWhatThePartsMake_data();
    void composesInOnePassWhatThePartsMake();
    void cutsSharedTextIntoLinesAroundValuesOfEveryLength_data();
    void cutsSharedTextIntoLinesAroundValuesOfEveryLength();
    void composesAFileAndASharedTextForEveryMessage();
};

void TestSmtpMime::writesTheHeaderLines()
{
    // Adds a reply address, a priority, an X-Mailer, a caller header and a blind copy to the
    // baseline, so each header line the composer writes can be checked.
    MailContent content = plainMessage();
    content.replyTo = QStringLiteral("replies@example.test");
    content.priority = 1;
    content.xMailer = QStringLiteral("QRX V2.0.1");
    content.headers = {
        {QStringLiteral("Disposition-Notification-To"), QStringLiteral("alice@example.test")}};
    content.bcc = {{QString(), QStringLiteral("hidden@example.test")}};
    const QByteArray header = headerOf(compose(content));
    QCOMPARE(headerValue(header, "Date"), QStringLiteral("Tue, 05 Mar 2024 09:07:03 +0100"));
    QCOMPARE(headerValue(header, "From"), QStringLiteral("Alice <alice@example.test>"));
    QCOMPARE(headerValue(header, "To"), QStringLiteral("Bob <bob@example.test>"));
    QCOMPARE(headerValue(header, "Reply-To"), QStringLiteral("replies@example.test"));
    QCOMPARE(headerValue(header, "Subject"), QStringLiteral("Hello"));
    QCOMPARE(headerValue(header, "Message-ID"),
             QStringLiteral("<202403050907.ABCD12@mail.example.test>"));
    QCOMPARE(headerValue(header, "X-Mailer"), QStringLiteral("QRX V2.0.1"));
    // Priority 1 is written as "1 (Highest)".
    QCOMPARE(headerValue(header, "X-Priority"), QStringLiteral("1 (Highest)"));
    QCOMPARE(headerValue(header, "Disposition-Notification-To"),
             QStringLiteral("alice@example.test"));
    QCOMPARE(headerValue(header, "MIME-Version"), QStringLiteral("1.0"));
    // A blind copy goes into the envelope only.
    QVERIFY(!header.contains("hidden@example.test"));
    // The envelope lists the To addresses first and then the Bcc ones.
    QCOMPARE(content.recipientAddresses(), QStringList({QStringLiteral("bob@example.test"),
                                                        QStringLiteral("hidden@example.test")}));

    // The same moment told at another offset, and another second, each get
    // their own Date.
    const auto dateOf = [&](const QDateTime &date) {
        return headerValue(headerOf(MimeComposer::compose(content, date).bytes), "Date");
    };
    // kDate in UTC is 08:07:03 +0000, the same moment as 09:07:03 at +0100.
    QCOMPARE(dateOf(kDate.toUTC()), QStringLiteral("Tue, 05 Mar 2024 08:07:03 +0000"));
    QCOMPARE(dateOf(kDate.addSecs(1)), QStringLiteral("Tue, 05 Mar 2024 09:07:04 +0100"));
    QCOMPARE(dateOf(kDate), QStringLiteral("Tue, 05 Mar 2024 09:07:03 +0100"));
}

// Columns are the message charset, the subject, and the charset the encoded word must name.
// Latin-1 and ISO-2022-JP text goes in its own charset, while "€" lies outside Latin-1 and goes as
// UTF-8. The "long" subject of 80 accented letters and a blank is more than one encoded word can
// carry within the line limit.
void TestSmtpMime::encodesNonAsciiHeaderText_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("wordCharset");
    QTest::newRow("latin-1") << QStringLiteral("iso-8859-1") << QStringLiteral("Grüße aus Köln")
                             << QStringLiteral("iso-8859-1");
    QTest::newRow("japanese") << QStringLiteral("iso-2022-jp") << QStringLiteral("日本語の件名です")
                              << QStringLiteral("iso-2022-jp");
    QTest::newRow("beyond the charset")
        << QStringLiteral("iso-8859-1") << QStringLiteral("Price 5 € only")
        << QStringLiteral("utf-8");
    QTest::newRow("long") << QStringLiteral("utf-8")
                          << QString(40, QChar(0x00e9)) + QStringLiteral(" ")
                                 + QString(40, QChar(0x00fc))
                          << QStringLiteral("utf-8");
}

void TestSmtpMime::encodesNonAsciiHeaderText()
{
    QFETCH(QString, charset);
    QFETCH(QString, subject);
    QFETCH(QString, wordCharset);
    MailContent content = plainMessage();
    content.charset = charset;
    content.subject = subject;
    // A display name with letters outside ASCII, so the From line is encoded as well.
    content.from.name = QStringLiteral("Zoë Æbelø");
    const QByteArray header = headerOf(compose(content));
    const QString encoded = headerValue(header, "Subject");
    // Only the start of the value is checked for the charset, ignoring case. The decoded subject
    // must still equal the input.
    QVERIFY2(encoded.startsWith(QStringLiteral("=?") + wordCharset + QStringLiteral("?"),
                                Qt::CaseInsensitive),
             qPrintable(encoded));
    QCOMPARE(uucode::DecodeHeaderWords(encoded), subject);
    QCOMPARE(uucode::DecodeHeaderWords(headerValue(header, "From")),
             QStringLiteral("Zoë Æbelø <alice@example.test>"));
    // Splitting at LF keeps the CR, so 77 bytes allow 76 characters of text per line.
    for (const QByteArray &line : header.split('\n'))
        QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
}

void TestSmtpMime::stripsLineBreaksFromHeaderValues()
{
    MailContent content = plainMessage();
    // Each value carries a CR LF or a lone LF that, if kept, would start a header line of its own
    // after it ("Bcc:", "X-Injected:").
    content.subject = QStringLiteral("Offer\r\nBcc: victim@example.test");
    content.to.first().name = QStringLiteral("Bob\nX-Injected: 1");
    content.headers = {{QStringLiteral("X-Note"), QStringLiteral("a\r\n\r\nbody")}};
    const QByteArray header = headerOf(compose(content));
    // Line breaks are removed, not replaced by a blank: "Offer\r\nBcc: ..." becomes "OfferBcc:
    // ...", and "a\r\n\r\nbody" becomes "abody".
    QCOMPARE(headerValue(header, "Subject"), QStringLiteral("OfferBcc: victim@example.test"));
    QVERIFY(!header.contains("\r\nBcc:"));
    QVERIFY(!header.contains("\r\nX-Injected:"));
    QCOMPARE(headerValue(header, "X-Note"), QStringLiteral("abody"));
    // Quoted, because of the ":".
    QCOMPARE(headerValue(header, "To"), QStringLiteral("\"BobX-Injected: 1\" <bob@example.test>"));
}

void TestSmtpMime::keepsHeaderLinesWithinTheLineLimit_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("plain"); // the subject goes as it stands

    // 1200 letters with no blank are longer than a line may be and can't be folded at blanks. The
    // words row is 300 "word"s joined by blanks, 1499 characters.
    const QString letters(1200, u'x');
    const QString words = QStringLiteral("word ").repeated(300).trimmed();
    QTest::newRow("long subject") << letters << QStringLiteral("Bob") << QString() << false;
    // A subject of 1 MiB exercises both the composition and headerValue on a header of that size.
    QTest::newRow("1 MiB subject")
        << QString(1 << 20, u'y') << QStringLiteral("Bob") << QString() << false;
    QTest::newRow("long display name") << QStringLiteral("Hi") << letters << QString() << true;
    QTest::newRow("long quoted display name")
        << QStringLiteral("Hi") << QStringLiteral("Lee, ") + letters << QString() << true;
    QTest::newRow("long header of the caller")
        << QStringLiteral("Hi") << QStringLiteral("Bob") << letters << true;
    QTest::newRow("long non-ASCII subject")
        << QStringLiteral("é").repeated(5000) << QStringLiteral("Bob") << QString() << false;
    // Plain ASCII words can be folded at their blanks, so this subject goes as it stands and plain
    // is true.
    QTest::newRow("many short words fold at blanks")
        << words << QStringLiteral("Bob") << QString() << true;
}

void TestSmtpMime::keepsHeaderLinesWithinTheLineLimit()
{
    QFETCH(QString, subject);
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(bool, plain);

    MailContent content = plainMessage();
    content.subject = subject;
    content.to.first().name = name;
    if (!note.isEmpty())
        content.headers = {{QStringLiteral("X-Note"), note}};
    const QByteArray header = headerOf(compose(content));
    // 999 bytes including the CR is the 998 characters a line may hold before CR LF.
    for (const QByteArray &line : header.split('\n'))
        QVERIFY2(line.size() <= 999, qPrintable(QString::number(line.size()))); // its CR too
    QCOMPARE(uucode::DecodeHeaderWords(headerValue(header, "Subject")), subject);
    QCOMPARE(headerValue(header, "Subject").startsWith(QLatin1String("=?")), !plain);
    // The quotes around a display name that needs them are removed before comparing, so quoted and
    // plain names compare alike.
    QString to = uucode::DecodeHeaderWords(headerValue(header, "To"));
    QCOMPARE(to.remove(QLatin1Char('"')), name + QStringLiteral(" <bob@example.test>"));
    if (!note.isEmpty())
        QCOMPARE(uucode::DecodeHeaderWords(headerValue(header, "X-Note")), note);
}

void TestSmtpMime::dropsControlCharactersFromHeaders()
{
    MailContent content = plainMessage();
    // NUL, SOH, DEL and NEL between the letters; ESC and APC in the note,
    // whose no-break space (the first character past them) stays.
    content.subject = QStringLiteral("A.B.C.D.E\tF");
    content.subject[1] = QChar(0x00);
    content.subject[3] = QChar(0x01);
    content.subject[5] = QChar(0x7f);
    content.subject[7] = QChar(0x85);
    content.to.first().name = QString(QStringLiteral("Bo") + QChar(0x00) + QStringLiteral("b"));
    content.headers = {
        {QStringLiteral("X-Note"), QString(QStringLiteral("é") + QChar(0x1b) + QStringLiteral("[1m")
                                           + QChar(0x9f) + QChar(0xa0))}};
    const QByteArray header = headerOf(compose(content));
    // Flags C0 controls other than CR, LF and tab, plus DEL, as raw bytes. NEL and APC are not
    // single bytes below 0x80, so this check doesn't see them; the decoded comparisons below do.
    const auto control = [](char c) {
        return (uchar(c) < 0x20 && c != '\r' && c != '\n' && c != '\t') || uchar(c) == 0x7f;
    };
    QVERIFY(std::none_of(header.begin(), header.end(), control));
    // The tab is kept and the four controls go.
    QCOMPARE(uucode::DecodeHeaderWords(headerValue(header, "Subject")), QStringLiteral("ABCDE\tF"));
    // The NUL is dropped from "Bo" NUL "b", leaving a name that needs no encoding.
    QCOMPARE(headerValue(header, "To"), QStringLiteral("Bob <bob@example.test>"));
    QCOMPARE(uucode::DecodeHeaderWords(headerValue(header, "X-Note")),
             QStringLiteral("é[1m\u00A0"));
}

void TestSmtpMime::fallsBackToUtf8WhenTheCharsetLacksACharacter()
{
    MailContent content = plainMessage();
    // 8bit is asked so the body appears unencoded and its bytes can be checked.
    content.transferEncoding = MailContent::EightBit;
    content.body = QStringLiteral("Grüße\r\n");
    QByteArray message = compose(content);
    QVERIFY(message.contains("Content-Type: text/plain; charset=\"iso-8859-1\""));
    // In Latin-1, ü and ß of "Grüße" are the single bytes FC and DF. The literal is split so "e"
    // isn't read as a further digit of the hex escape \xdf.
    QVERIFY(message.endsWith("\r\n\r\nGr\xfc\xdf"
                             "e\r\n"));

    // "€" has no Latin-1 code, so the whole body switches to UTF-8 and the charset parameter says
    // so.
    content.body = QStringLiteral("Grüße für 5 €\r\n");
    message = compose(content);
    QVERIFY(message.contains("Content-Type: text/plain; charset=\"utf-8\""));
    QVERIFY(message.endsWith(QStringLiteral("\r\n\r\nGrüße für 5 €\r\n").toUtf8()));
    // The raw UTF-8 body needs an 8-bit capable transport, which the eightBit flag reports.
    QVERIFY(MimeComposer::compose(content, kDate).eightBit);
}

void TestSmtpMime::endsIso2022JpInAscii()
{
    MailContent content = plainMessage();
    content.charset = QStringLiteral("iso-2022-jp");
    content.transferEncoding = MailContent::SevenBit;
    // Two lines, the last without CR LF, so the end of the body is also the end of a line of
    // Japanese text.
    content.body = QStringLiteral("こんにちは\r\n日本");
    const QByteArray message = compose(content);
    QVERIFY(message.contains("Content-Type: text/plain; charset=\"iso-2022-jp\""));
    QVERIFY(message.contains("Content-Transfer-Encoding: 7bit"));
    // The body starts after the blank line; this message has no parts.
    const QByteArray body = message.mid(message.indexOf("\r\n\r\n") + 4);
    // Each line, the last one too, returns to ASCII with ESC ( B.
    QVERIFY2(body.endsWith("\x1b(B"), body.toHex().constData());
    // A line break sits between a return to ASCII and the switch back to the Japanese set.
    QVERIFY(body.contains("\x1b(B\r\n\x1b$B"));
    // ISO-2022-JP is seven-bit, so the message doesn't need an 8-bit transport.
    QVERIFY(!MimeComposer::compose(content, kDate).eightBit);
}

void TestSmtpMime::raisesTransferEncodingsThatCannotCarryTheText_data()
{
    // Columns are the asked encoding, the body, and the Content-Transfer-Encoding expected. A
    // 1200-character line is past the 998-byte limit of 7bit and 8bit, so both give way to
    // quoted-printable, and "Grüße" in Latin-1 isn't 7-bit either. Quoted-printable and base64 can
    // carry any text, so they stay as asked.
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("sent");
    const QString longLine = QString(1200, QLatin1Char('x'));
    QTest::newRow("7bit ascii") << int(MailContent::SevenBit) << QStringLiteral("plain")
                                << QByteArray("7bit");
    QTest::newRow("7bit with 8-bit text")
        << int(MailContent::SevenBit) << QStringLiteral("Grüße") << QByteArray("quoted-printable");
    QTest::newRow("8bit") << int(MailContent::EightBit) << QStringLiteral("Grüße")
                          << QByteArray("8bit");
    QTest::newRow("8bit too long a line")
        << int(MailContent::EightBit) << longLine << QByteArray("quoted-printable");
    QTest::newRow("7bit too long a line")
        << int(MailContent::SevenBit) << longLine << QByteArray("quoted-printable");
    QTest::newRow("quoted-printable") << int(MailContent::QuotedPrintable) << QStringLiteral("a=b")
                                      << QByteArray("quoted-printable");
    QTest::newRow("base64") << int(MailContent::Base64) << longLine << QByteArray("base64");
}

void TestSmtpMime::raisesTransferEncodingsThatCannotCarryTheText()
{
    QFETCH(int, asked);
    QFETCH(QString, body);
    QFETCH(QByteArray, sent);
    MailContent content = plainMessage();
    content.transferEncoding = asked;
    content.body = body;
    const QByteArray message = compose(content);
    // headerValue works on the whole message because it stops after its first match; a single-part
    // message has one Content-Transfer-Encoding line.
    QCOMPARE(headerValue(message, "Content-Transfer-Encoding").toLatin1(), sent);
    for (const QByteArray &line : message.split('\n'))
        QVERIFY(line.size() <= 1000);
}

void TestSmtpMime::nestsAlternativeInRelatedInMixed()
{
    TestDataFolder folder;
    // The bytes of a small PNG file, written out as the inline image.
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwA"
                               "ChwGA60e6kgAAAABJRU5ErkJggg==");
    const QString image = folder.writeFile(QStringLiteral("logo.png"), png);
    // A file name with a blank and "ü", so the encoded filename parameter can be checked below.
    const QString attachment =
        folder.writeFile(QStringLiteral("Preisliste Müller.pdf"), "%PDF-1.4 test");

    MailObject mail;
    mail.setFromAddress(QStringLiteral("alice@example.test"));
    mail.AddRecipient(QStringLiteral("Bob"), QStringLiteral("bob@example.test"));
    mail.setCharset(QStringLiteral("iso-8859-1"));
    mail.setBodyFormat(MailObject::FormatHtml);
    mail.setBody(QStringLiteral("<html><body><img src=\"") + image
                 + QStringLiteral("\"></body></html>"));
    // AddInline gives the Content-ID of the image. For a missing file it gives an empty string and
    // adds no part, as the single image/png below confirms.
    const QString cid = mail.AddInline(image);
    QVERIFY(!cid.isEmpty());
    QCOMPARE(mail.AddInline(folder.path(QStringLiteral("missing.png"))), QString());
    // The HTML then refers to the image by its Content-ID instead of by its path.
    mail.setBody(mail.Body().replace(image, QStringLiteral("cid:") + cid));
    mail.setAltBody(QStringLiteral("Hello"));
    QVERIFY(mail.AddAttachment(attachment));
    // A missing attachment is refused and adds no part.
    QVERIFY(!mail.AddAttachment(folder.path(QStringLiteral("missing.pdf"))));

    const QByteArray message = MimeComposer::compose(mail.job().content, kDate).bytes;
    // The order of Content-Type lines: mixed holds related and the PDF, related holds alternative
    // and the image, and alternative holds the plain and the HTML text.
    QCOMPARE(contentTypes(message),
             QStringList({QStringLiteral("multipart/mixed"), QStringLiteral("multipart/related"),
                          QStringLiteral("multipart/alternative"), QStringLiteral("text/plain"),
                          QStringLiteral("text/html"), QStringLiteral("image/png"),
                          QStringLiteral("application/pdf")}));
    QVERIFY(message.contains("type=\"multipart/alternative\""));
    QVERIFY(message.contains(QByteArray("Content-ID: <" + cid.toLatin1() + ">\r\n")));
    // The parameter is folded onto a continuation line starting with a blank.
    QVERIFY(message.contains("Content-Disposition: inline;\r\n filename=\"logo.png\""));
    // The name goes as a UTF-8 percent-encoded extended parameter: the blank as %20 and ü as
    // %C3%BC.
    QVERIFY(message.contains("filename*=utf-8''Preisliste%20M%C3%BCller.pdf"));
    const QByteArray png64 = png.toBase64();
    // Base64 lines are 76 characters; the image's encoding fills one full line and puts the rest
    // on a second.
    QVERIFY(message.contains(QByteArray(png64.left(76) + "\r\n" + png64.mid(76) + "\r\n")));
    // Every boundary that opens a part set is closed.
    const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
    auto it = boundary.globalMatch(QString::fromLatin1(message));
    int sets = 0;
    while (it.hasNext()) {
        const QByteArray b = it.next().captured(1).toLatin1();
        QVERIFY(message.contains(QByteArray("\r\n--" + b + "--\r\n")));
        ++sets;
    }
    // Three part sets: mixed, related and alternative.
    QCOMPARE(sets, 3);
}

void TestSmtpMime::writesAHeaderBlockBackInPlaceOfTheComposedLines()
{
    MailObject mail;
    mail.setFromAddress(QStringLiteral("alice@example.test"));
    // A blind copy only, so the composed header has no To line.
    mail.AddRecipient(QString(), QStringLiteral("hidden@example.test"), MailObject::RecipientBcc);
    // The subject holds "from:", so the check of the From line below can't be met by the subject.
    mail.setSubject(QStringLiteral("from: the team"));
    mail.setBody(QStringLiteral("text"));
    // HeaderBlock gives the composed header lines, starting with Date and ending with CR LF.
    const QString block = mail.HeaderBlock();
    QVERIFY(block.startsWith(QStringLiteral("Date: ")));
    QVERIFY(block.contains(QStringLiteral("\r\nFrom: alice@example.test\r\n")));
    QVERIFY(block.endsWith(QStringLiteral("\r\n")));

    // An empty line written into the block would start the body early.
    mail.setHeaderBlock(QStringLiteral("To: list@example.test\r\n\r\n") + block);
    const QByteArray message = MimeComposer::compose(mail.job().content, kDate).bytes;
    // The blank line from the block is gone: the To line runs straight into Date, and Subject and
    // MIME-Version are still found before the body.
    QVERIFY(message.startsWith("To: list@example.test\r\nDate: "));
    const QByteArray header = headerOf(message);
    QCOMPARE(headerValue(header, "Subject"), QStringLiteral("from: the team"));
    QCOMPARE(headerValue(header, "MIME-Version"), QStringLiteral("1.0"));
    QVERIFY(message.endsWith("\r\n\r\ntext"));

    // Clear drops the header block set earlier.
    mail.Clear();
    QVERIFY(!mail.HeaderBlock().contains(QStringLiteral("list@example.test")));
}

void TestSmtpMime::refusesInvalidHeaderNames()
{
    MailObject mail;
    // A name of letters and hyphens is accepted, while a blank, a colon or a line break in the
    // name is refused.
    QVERIFY(mail.AddHeader(QStringLiteral("X-MSMail-Priority"), QStringLiteral("High")));
    QVERIFY(!mail.AddHeader(QStringLiteral("Bad Name"), QStringLiteral("x")));
    QVERIFY(!mail.AddHeader(QStringLiteral("Bad:Name"), QStringLiteral("x")));
    QVERIFY(!mail.AddHeader(QStringLiteral("X\r\nBcc"), QStringLiteral("x")));
    // Only the first header was stored.
    QCOMPARE(mail.job().content.headers.size(), 1);
}

void TestSmtpMime::sharesAnUnchangedFileAndRereadsAChangedOne_data()
{
    // The number of blank bytes appended after the PDF text.
    QTest::addColumn<int>("padding");
    QTest::newRow("small file") << 0;
    // More than the files no message holds any more may take together.
    QTest::newRow("file larger than the cache") << 65 * 1024 * 1024;
}

void TestSmtpMime::sharesAnUnchangedFileAndRereadsAChangedOne()
{
    QFETCH(int, padding);
    TestDataFolder folder;
    const QString path = folder.writeFile(QStringLiteral("price list.pdf"),
                                          "%PDF-1.4 first" + QByteArray(padding, ' '));
    MailObject mail;
    QVERIFY(mail.AddAttachment(path));
    // A message still queued holds the file.
    const QByteArray first = mail.job().content.attachments.first().bytes;
    mail.Clear();
    QVERIFY(mail.AddAttachment(path));
    // The next message's copy holds the same buffer, not a second one.
    QVERIFY(mail.job().content.attachments.first().bytes.isSharedWith(first));

    // New content at the same path must be read again, not taken from the earlier buffer.
    folder.writeFile(QStringLiteral("price list.pdf"), "%PDF-1.4 second version");
    mail.Clear();
    QVERIFY(mail.AddAttachment(path));
    QCOMPARE(mail.job().content.attachments.first().bytes, QByteArray("%PDF-1.4 second version"));
    QCOMPARE(mail.job().content.attachments.first().mimeType, QStringLiteral("application/pdf"));
}

void TestSmtpMime::composesInOnePassWhatThePartsMake_data()
{
    // "{n}" marks a slot; "%" stands for text in the charset of the row.
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QStringList>("values");
    // The "%" in the value "20 %" is replaced too, so values carry charset text as well.
    const QString line = QStringLiteral("Sehr geehrte(r) {0}, % unser Angebot: {1}.\r\n");
    QTest::newRow("fields in every line") << line.repeated(40) << QStringList{"Anna", "20 %"};
    QTest::newRow("dots at line starts")
        << QStringLiteral(".eins\r\n{0}\r\n..zwei\r\n{1}.drei\r\n.")
        << QStringList{QStringLiteral(".wert"), QString()};
    QTest::newRow("fields at the ends and side by side")
        << QStringLiteral("{0}{1}%{2}{0}") << QStringList{"a", "", QStringLiteral("% b")};
    // Slot 3 has no value; only value 0 is given.
    QTest::newRow("slot beyond the values") << QStringLiteral("x{3}y{0}") << QStringList{"a"};
    QTest::newRow("blanks before line ends in values")
        << QStringLiteral("eins{0}\r\nzwei {1}\ndrei{0}") << QStringList{" ", "\t"};
    // Lines of 70 and 74 letters come before the values, so the soft line breaks of
    // quoted-printable, at 76 characters, fall inside values holding "=" and blanks.
    QTest::newRow("soft breaks landing in values")
        << QString(70, u'a') + QStringLiteral("{0}") + QString(74, u'b')
               + QStringLiteral("{1}=\r\n")
        << QStringList{"=x= ", QStringLiteral("%%%%")};
    // 990 letters plus a value of 20 go past 998 bytes, so neither 7bit nor 8bit can carry the
    // line.
    QTest::newRow("lines too long for 7bit")
        << QString(990, u'x') + QStringLiteral("{0}\r\n%") << QStringList{QString(20, u'y')};
    // The CR ends the literal text and the LF starts the value.
    QTest::newRow("CR LF split between text and value")
        << QStringLiteral("eins\r{0}zwei") << QStringList{"\nwert"};
    QTest::newRow("lone line ends in values")
        << QStringLiteral("eins {0} zwei {1}") << QStringList{"a\rb", "c\nd\r"};
    QTest::newRow("surrogate pair split between text and value")
        << QStringLiteral("eins \U0001F600 {0}\xd83d{1}")
        << QStringList{QString(QChar(0xde00)), "x"};
    QTest::newRow("a value the charset lacks")
        << line << QStringList{"Anna", QStringLiteral("€ ∑")};
    // 76 characters is the longest line quoted-printable allows, so lines of 75 and 76 test the
    // edge with and without a soft break.
    QTest::newRow("lines of 75 and 76 kept bytes, in text and in values")
        << QString(75, u'a') + QStringLiteral("\r\n") + QString(76, u'b')
               + QStringLiteral("\r\n{0}\r\n{1}")
        << QStringList{QString(75, u'c'), QString(76, u'd')};
    QTest::newRow("soft breaks next to escapes")
        << QString(72, u'a') + QStringLiteral("=b\r\n") + QString(73, u'a')
               + QStringLiteral("=\r\n") + QString(74, u'a') + QStringLiteral("{0}\r\n")
               + QString(70, u'a') + QStringLiteral("{1}")
        << QStringList{QStringLiteral("=x"), QStringLiteral("abcd\x01=")};
    QTest::newRow("blanks before line ends across empty values")
        << QStringLiteral("eins {0}{1}\r\nzwei\t{0}\r\ndrei {1}") << QStringList{"", ""};
    QTest::newRow("blank at a full line before a line end")
        << QString(74, u'a') + QStringLiteral(" \r\n") + QString(75, u'a') + QStringLiteral(" {0}")
        << QStringList{QStringLiteral("\r\nb")};
    QTest::newRow("CR LF split between two values")
        << QStringLiteral("eins {0}{1} zwei") << QStringList{"a\r", "\nb"};
    QTest::newRow("CR LF split around an empty value")
        << QStringLiteral("eins\r{0}\nzwei") << QStringList{QString()};
    QTest::newRow("dots at line starts after soft breaks")
        << QString(75, u'a') + QStringLiteral(".b\r\n") + QString(75, u'a')
               + QStringLiteral("{0}\r\n") + QString(74, u'a') + QStringLiteral("=.{1}")
        << QStringList{QStringLiteral(". ."), QStringLiteral(".")};
    // Without braces, the "0" and "1" of the marks stay as plain text and the template has no
    // slots.
    QTest::newRow("no fields") << line.repeated(3).remove(u'{').remove(u'}') << QStringList();
    // Adds four random rows from mixedPieces, with seeds 1 to 4.
    for (quint32 seed = 1; seed <= 4; ++seed) {
        const auto [marked, values] = mixedPieces(seed);
        QTest::addRow("mixed text %u", seed) << marked << values;
    }
}

void TestSmtpMime::composesInOnePassWhatThePartsMake()
{
    QFETCH(QString, marked);
    QFETCH(QStringList, values);
    // Every charset a campaign can be written in, with text of its own.
    const QList<std::pair<QString, QString>> charsets = {
        {"iso-8859-1", QStringLiteral("Grüße")},
        {"iso-2022-jp", QStringLiteral("こんにちは")},
        {"big5", QStringLiteral("您好世界")},
        {"gb2312", QStringLiteral("你好世界")},
        {"iso-2022-kr", QStringLiteral("안녕하세요")},
        {"iso-8859-7", QStringLiteral("Καλημέρα")},
        {"windows-1253", QStringLiteral("Καλημέρα")},
        {"iso-8859-2", QStringLiteral("Dzień żółć")},
        {"windows-1250", QStringLiteral("Dzień žluť")},
        {"windows-1256", QStringLiteral("مرحبا")},
        {"windows-1255", QStringLiteral("שלום")},
        {"windows-1254", QStringLiteral("Günaydın ş")},
        {"utf-8", QStringLiteral("Grüße 世界")},
    };
    const QList<int> encodings = {MailContent::SevenBit, MailContent::EightBit,
                                  MailContent::QuotedPrintable, MailContent::Base64};
    for (qsizetype c = 0; c < charsets.size(); ++c) {
        const auto &[charset, own] = charsets.at(c);
        // Plain text and HTML take turns by charset (an HTML message holds
        // the text twice: as HTML and as its plain alternative).
        const bool html = c % 2 == 1;
        // The "%" in the marked text and in each value becomes the charset's own text before the
        // template is built.
        const std::shared_ptr<TextTemplate> text = templateOf(QString(marked).replace(u'%', own));
        QStringList ownValues = values;
        ownValues.replaceInStrings(QStringLiteral("%"), own);
        for (const int encoding : encodings) {
            // Only 8bit depends on whether the server takes 8-bit content.
            QList<MimeComposer::Transport> transports{MimeComposer::Transport::EightBit};
            // With 8bit asked, the composition is also checked for a server without 8-bit support.
            // Each other encoding runs once, so every row makes 13 × 5 = 65 comparisons.
            if (encoding == MailContent::EightBit)
                transports << MimeComposer::Transport::SevenBit;
            for (const auto transport : transports) {
                MailContent shared = plainMessage();
                shared.charset = charset;
                shared.transferEncoding = encoding;
                shared.bodyFormat = html ? MailContent::Html : MailContent::PlainText;
                shared.bodyTemplate = text;
                if (html)
                    shared.altBodyTemplate = text;
                shared.fieldValues = ownValues;
                // Names the charset, encoding, format and server kind in any failure message.
                const QByteArray where =
                    charset.toLatin1() + " encoding " + QByteArray::number(encoding)
                    + (html ? " html" : "")
                    + (transport == MimeComposer::Transport::SevenBit ? " 7-bit server" : "");
                verifyOnePass(shared, transport, where);
                // Stops at the first failing combination instead of reporting every one after it.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
}

void TestSmtpMime::cutsSharedTextIntoLinesAroundValuesOfEveryLength_data()
{
    // "{n}" marks a slot; the values are cut from the pattern.
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("values at line ends and line starts")
        << QStringLiteral("Zeile eins, {0}\r\n{1}\r\nZeile drei für {0} und {1}\r\n").repeated(3)
        << QStringLiteral("Anna Bauer ");
    QTest::newRow("soft breaks landing in values and next to escapes")
        << QString(70, u'a') + QStringLiteral("{0}") + QString(60, u'b')
               + QStringLiteral("ü{1}=\r\n") + QString(73, u'c') + QStringLiteral("{0}=d")
        << QStringLiteral("xü=y z");
    QTest::newRow("a dot at a line start after a value")
        << QStringLiteral("{0}.eins\r\n") + QString(74, u'a') + QStringLiteral("{1}.zwei\r\n.{0}.")
        << QStringLiteral(".a.");
    QTest::newRow("blanks before values that start a line")
        << QStringLiteral("eins {0}zwei\t{1}drei {0}") << QStringLiteral("\r\nx \t");
    QTest::newRow("CR LF split across a value")
        << QStringLiteral("eins\r{0}\r\nzwei {1}\n") << QStringLiteral("\nab\r");
    QTest::newRow("values longer than a line")
        << QStringLiteral("<p>{0}</p>\r\n{1}") << QStringLiteral("Grüße aus Köln = ");
}

void TestSmtpMime::cutsSharedTextIntoLinesAroundValuesOfEveryLength()
{
    // The literal text is escaped once for the template and cut into lines
    // for each message; a value of each length from empty to two lines moves
    // the joins to every place of a line.
    QFETCH(QString, marked);
    QFETCH(QString, pattern);
    constexpr int kLongest = 160;
    // Makes a source long enough for both values. "Anna Bauer " has 11 characters: 160 / 11 + 2 =
    // 16 copies, 176 characters, enough for left(160) and for mid(1, 160).
    const QString source = pattern.repeated(kLongest / pattern.size() + 2);
    for (const QString &charset : {QStringLiteral("iso-8859-1"), QStringLiteral("utf-8")}) {
        MailContent shared = plainMessage();
        shared.charset = charset;
        // Quoted-printable is used because its soft breaks and escapes depend on where each value
        // ends.
        shared.transferEncoding = MailContent::QuotedPrintable;
        shared.bodyTemplate = templateOf(marked);
        for (int length = 0; length <= kLongest; ++length) {
            // The two values always total 160 characters while the join between them moves. The
            // second starts one character into the source, so it begins at a different place of
            // the pattern than the first.
            shared.fieldValues = {source.left(length), source.mid(1, kLongest - length)};
            verifyOnePass(shared, MimeComposer::Transport::EightBit,
                          charset.toLatin1() + " first value of " + QByteArray::number(length));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestSmtpMime::composesAFileAndASharedTextForEveryMessage()
{
    TestDataFolder folder;
    // 5000 bytes, so the attachment takes many base64 lines.
    const QString attachment = folder.writeFile(QStringLiteral("list.pdf"), QByteArray(5000, 'p'));
    MailObject mail;
    mail.setFromAddress(QStringLiteral("alice@example.test"));
    // (Without one, each composition makes a message id of its own.)
    mail.setMessageId(QStringLiteral("<202403050907.ABCD12@mail.example.test>"));
    mail.setCharset(QStringLiteral("iso-8859-1"));
    mail.setBodyFormat(MailObject::FormatHtml);
    const auto html = std::make_shared<TextTemplate>(QStringLiteral("<p>Grüße an alle.</p>\r\n"));
    QVERIFY(mail.AddAttachment(attachment));
    // Two recipients are composed from one MailObject. The attachment, added once, stays; only the
    // recipients are replaced.
    for (const QString &to : {QStringLiteral("a@example.test"), QStringLiteral("b@example.test")}) {
        mail.ClearRecipients();
        mail.AddRecipient(QString(), to);
        mail.setBodyTemplate(html);
        const MailContent content = mail.job().content;
        // composeForData builds the message in one pass from the shared template.
        const QByteArray sent = MimeComposer::composeForData(content, kDate).bytes;
        MailContent whole = content;
        whole.bodyTemplate.reset();
        // mail.Body() gives the body text that the usual path composes, for the reference.
        whole.body = mail.Body();
        QCOMPARE(withBoundariesNumbered(sent),
                 withBoundariesNumbered(DataBlock::of(MimeComposer::compose(whole, kDate).bytes)));
    }
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSmtpMime)
#include "tst_smtpmime.moc"
