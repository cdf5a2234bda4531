// The message object over GMime with messages given as bytes: bodies and
// their encodings, inline pictures, attachment names from hostile senders,
// header-only messages and header edits that leave the body untouched.
#include "MimeMessage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Loads raw messages into MimeMessage through LoadText or LoadFromFile and checks what its getters
// report, the files that SaveAttachment, SaveParts and SaveToFile write, and what AddHeader and
// RemoveHeader do to RawText and HeaderText. kAlternative is a multipart/alternative message: a
// quoted-printable UTF-8 plain part, then a multipart/related holding a base64 ISO-8859-1 HTML
// part and an inline picture it refers to by Content-ID. withAttachments builds a plain text part
// followed by ten base64 parts and returns the same bytes on each call. Every test function shares
// the folder m_dir for written files, and the check for stray files uses a folder of its own.
const QByteArray kAlternative =
    "From: \"M\xc3\xbcller, Anna\" <anna@example.test>\r\n"
    "To: bob@example.test, Team: carl@example.test, dora@example.test;\r\n"
    "Cc: =?UTF-8?Q?Eve_=C3=84?= <eve@example.test>\r\n"
    "Reply-To: replies@example.test\r\n"
    "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= aus\r\n"
    " Berlin\r\n"
    "Date: Tue, 03 Mar 2026 14:05:09 +0100\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/alternative; boundary=\"alt\"\r\n"
    "\r\n"
    "--alt\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "Gr=C3=BC=C3=9Fe =3D hello\r\n"
    "--alt\r\n"
    "Content-Type: multipart/related; boundary=\"rel\"; type=\"text/html\"\r\n"
    "\r\n"
    "--rel\r\n"
    "Content-Type: text/html; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "PHA+R3L832U8L3A+PGltZyBzcmM9ImNpZDpsb2dvQHgiPg==\r\n"
    "--rel\r\n"
    "Content-Type: image/png\r\n"
    "Content-ID: <logo@x>\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgo=\r\n"
    "--rel--\r\n"
    "--alt--\r\n";

// A text body with attachments whose names come from a hostile sender.
QByteArray withAttachments()
{
    // The text part declares ISO-8859-1 with 8bit transfer, so its single byte \xe9 has to come
    // out of Body() as é.
    QByteArray message = "From: x@example.test\r\nSubject: files\r\nMIME-Version: 1.0\r\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                         "--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\ncaf\xe9\r\n";
    // Each disposition becomes one part, in this order, which fixes the 1-based indexes the saving
    // test expects: attachment5 for the bare ".." and attachment8 for the part without a filename.
    const QList<QByteArray> dispositions = {
        "attachment; filename*=utf-8''Pr%C3%BCfung%20Q1.pdf",
        "attachment; filename=\"../../etc/passwd\"",
        "attachment; filename=\"..\\\\..\\\\boot.ini\"",
        "attachment; filename=\"CON.txt\"",
        "attachment; filename=\"..\"",
        "attachment; filename=\"same.txt\"",
        "attachment; filename=\"same.txt\"",
        "attachment",
        // 100 CJK characters: 304 bytes of UTF-8 with the extension.
        "attachment; filename*=utf-8''" + QByteArray("%E6%96%87").repeated(100) + ".pdf",
        "attachment; filename=\"SAME.txt\"",
    };
    // Part i holds "part " plus the character '0' + i, so the last part (i = 9) holds "part 9";
    // this stays a digit only while there are at most ten entries.
    for (qsizetype i = 0; i < dispositions.size(); ++i)
        message += "--b\r\nContent-Type: application/octet-stream\r\n"
                   "Content-Transfer-Encoding: base64\r\nContent-Disposition: "
                   + dispositions[i] + "\r\n\r\n"
                   + QByteArray("part ").append(char('0' + i)).toBase64() + "\r\n";
    // The closing boundary ends the multipart; the header-editing test builds its expected body
    // from a second call and needs the bytes to match.
    return message + "--b--\r\n";
}

} // namespace

class TestMimeMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnAlternativeMessageWithAnInlinePicture();
    void decodesADeclaredCharsetAndSavesSafeNames();
    void loadsAHeaderAlone();
    void endsTheHeaderAtTheFirstEmptyLine_data();
    void endsTheHeaderAtTheFirstEmptyLine();
    void editsTheHeaderAndKeepsTheBodyBytes();
    void parsesDates_data();
    void parsesDates();

private:
    // One temporary folder for the whole test object, shared by every test function and removed
    // together with the object.
    QTemporaryDir m_dir;
};

void TestMimeMessage::readsAnAlternativeMessageWithAnInlinePicture()
{
    MimeMessage message;
    message.LoadText(kAlternative);
    // The encoded word is decoded and the folded second line joins with a single space, giving
    // "Grüße aus Berlin".
    QCOMPARE(message.Subject(), QStringLiteral("Grüße aus Berlin"));
    QCOMPARE(message.FromName(), QStringLiteral("Müller, Anna"));
    QCOMPARE(message.FromAddress(), QStringLiteral("anna@example.test"));
    QCOMPARE(message.ReplyTo(), QStringLiteral("replies@example.test"));
    // Reply-To is not counted: To gives bob plus the group members carl and dora, and Cc gives
    // eve, four in all.
    QCOMPARE(message.RecipientCount(), 4);
    // Recipient is 1-based and runs through To before Cc, so index 4 is eve and 5 is past the end,
    // which gives an empty string.
    QCOMPARE(message.Recipient(1), QStringLiteral("bob@example.test"));
    QCOMPARE(message.Recipient(3), QStringLiteral("dora@example.test"));
    QCOMPARE(message.Recipient(4), QStringLiteral("eve@example.test"));
    QCOMPARE(message.Recipient(5), QString());
    // 14:05:09 at +0100 is 13:05:09 UTC.
    QCOMPARE(message.Date().toUTC(), QDateTime(QDate(2026, 3, 3), QTime(13, 5, 9), Qt::UTC));
    QCOMPARE(message.BodyType(), 2);
    QCOMPARE(message.Body(), QStringLiteral("<p>Grüße</p><img src=\"cid:logo@x\">"));
    QCOMPARE(message.AltBody(), QStringLiteral("Grüße = hello"));
    // Charset follows the HTML part that became Body, not the UTF-8 plain part.
    QCOMPARE(message.Charset(), QStringLiteral("iso-8859-1"));
    // The inline picture inside multipart/related counts as an attachment; it has a Content-ID but
    // no filename.
    QCOMPARE(message.AttachmentCount(), 1);
    QCOMPARE(message.AttachmentContentID(1), QStringLiteral("logo@x"));
    QCOMPARE(message.AttachmentName(1), QString());
    // HeaderValue finds the name regardless of case and returns the raw value with the encoded
    // word kept and only the fold removed.
    QCOMPARE(message.HeaderValue(QStringLiteral("subject")),
             QStringLiteral("=?ISO-8859-1?Q?Gr=FC=DFe?= aus Berlin"));
    QCOMPARE(message.HeaderValue(QStringLiteral("X-None")), QString());
    const QString saved = message.SaveAttachment(m_dir.path(), 1);
    // Without a filename the saved file is named attachment plus its 1-based index.
    QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("attachment1"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromBase64("iVBORw0KGgo="));
}

void TestMimeMessage::decodesADeclaredCharsetAndSavesSafeNames()
{
    MimeMessage message;
    message.LoadText(withAttachments());
    QCOMPARE(message.BodyType(), 0);
    QCOMPARE(message.Body(), QStringLiteral("café"));
    // Only the ten application/octet-stream parts count; the leading text part is the body.
    QCOMPARE(message.AttachmentCount(), 10);
    QCOMPARE(message.AttachmentName(1), QStringLiteral("Prüfung Q1.pdf"));

    // A folder of its own, so the file check below sees only what SaveParts wrote and none of
    // m_dir's files from other tests.
    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("parts"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList saved = message.SaveParts(folder);
    QStringList names;
    for (const QString &path : saved) {
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        names << QFileInfo(path).fileName();
    }
    // Names come in part order: CON gets a leading underscore, the bare ".." and the part without
    // a filename fall back to attachment plus index, and a name repeated in any case gets a number
    // counting its matches, so SAME.txt becomes "SAME (3).txt". The 100-character name is cut to
    // 65 characters, 195 bytes plus ".pdf".
    QCOMPARE(names,
             (QStringList{"Prüfung Q1.pdf", "passwd", "boot.ini", "_CON.txt", "attachment5",
                          "same.txt", "same (2).txt", "attachment8",
                          QString(65, QChar(0x6587)) + QStringLiteral(".pdf"), "SAME (3).txt"}));
    // Index 8 is the shortened CJK name; its content "part 8" shows the cut name still belongs to
    // the ninth part.
    QFile cjk(saved[8]);
    QVERIFY(cjk.open(QIODevice::ReadOnly));
    QCOMPARE(cjk.readAll(), QByteArray("part 8"));
    // Nothing was written outside the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    // saved[6] is "same (2).txt"; holding "part 6" shows the second same.txt part did not
    // overwrite the first.
    QFile second(saved[6]);
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("part 6"));
}

void TestMimeMessage::loadsAHeaderAlone()
{
    MimeMessage message;
    // No empty line and no final line break: all of the text is header, and the Subject continues
    // on a line that starts with a tab.
    message.LoadText("From: a@example.test\r\nSubject: only\r\n\tthe header");
    // Unfolding removes only the CR LF, so the tab stays between the words.
    QCOMPARE(message.Subject(), QStringLiteral("only\tthe header"));
    QCOMPARE(message.FromAddress(), QStringLiteral("a@example.test"));
    QCOMPARE(message.Body(), QString());
    QCOMPARE(message.AttachmentCount(), 0);
    message.AddHeader(QStringLiteral("X-Seen"), QStringLiteral("1"));
    // The unterminated last line gets its CR LF before the new field, and no empty line is added
    // after a header-only message.
    QCOMPARE(message.RawText(),
             QByteArray("From: a@example.test\r\nSubject: only\r\n\tthe header\r\nX-Seen: 1\r\n"));
    QCOMPARE(message.HeaderValue(QStringLiteral("x-seen")), QStringLiteral("1"));
}

void TestMimeMessage::endsTheHeaderAtTheFirstEmptyLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("header");
    // HeaderText leaves out the line break of the last field, and a second empty line in the body
    // changes nothing.
    QTest::newRow("CR LF") << QByteArray("A: 1\r\nB: 2\r\n\r\nC: body\r\n\r\n") << "A: 1\r\nB: 2";
    QTest::newRow("LF") << QByteArray("A: 1\nB: 2\n\nC: body\n") << "A: 1\nB: 2";
    // Lines ending in bare LF followed by a CR LF empty line still end the header at that empty
    // line.
    QTest::newRow("LF, then CR LF") << QByteArray("A: 1\nB: 2\r\n\r\nC: body") << "A: 1\nB: 2";
    // A CR LF line after a bare LF is no empty line: all of it is header.
    QTest::newRow("LF, CR LF") << QByteArray("A: 1\n\r\nC: 3") << "A: 1\n\r\nC: 3";
    // An empty first line leaves an empty header, so the C field belongs to the body.
    QTest::newRow("no header") << QByteArray("\r\nC: body") << QString();
}

void TestMimeMessage::endsTheHeaderAtTheFirstEmptyLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, header);
    MimeMessage message;
    message.LoadText(text);
    QCOMPARE(message.HeaderText(), header);
    // A field of the body is not the message's.
    QCOMPARE(message.HeaderValue(QStringLiteral("c")),
             header.contains(u'C') ? QStringLiteral("3") : QString());
}

void TestMimeMessage::editsTheHeaderAndKeepsTheBodyBytes()
{
    // Everything from the first empty line on, both CR LF pairs included: the bytes that must come
    // through the header edits unchanged.
    const QByteArray body = withAttachments().mid(withAttachments().indexOf("\r\n\r\n"));
    MimeMessage message;
    // Three extra lines go in front: a Received field folded over two lines, an X-Keep field and a
    // second Received in upper case.
    message.LoadText("Received: from a\r\n by b\r\nX-Keep: yes\r\nRECEIVED: again\r\n"
                     + withAttachments());
    // Removal ignores case and takes each field's continuation line with it, as the check on raw's
    // start shows.
    message.RemoveHeader(QStringLiteral("received"));
    // A value with a line break would add a header of its own.
    message.AddHeader(QStringLiteral("X-Folder"), QStringLiteral("Inbox\r\nBcc: eve@example.test"));
    const QByteArray raw = message.RawText();
    QVERIFY(raw.startsWith("X-Keep: yes\r\nFrom: x@example.test\r\n"));
    QVERIFY(raw.endsWith(body));
    // The CR LF inside the value became two spaces, and the new field sits last in the header,
    // right before the empty line.
    QVERIFY(raw.contains("X-Folder: Inbox  Bcc: eve@example.test\r\n\r\n--b"));
    QCOMPARE(message.HeaderValue(QStringLiteral("Bcc")), QString());
    QCOMPARE(message.AttachmentCount(), 10);

    const QString path = m_dir.filePath(QStringLiteral("saved.eml"));
    QVERIFY(message.SaveToFile(path));
    MimeMessage again;
    // LoadFromFile returns 0 on success and something else for a missing file; the reloaded
    // message gives back raw byte for byte.
    QCOMPARE(again.LoadFromFile(path), 0);
    QCOMPARE(again.RawText(), raw);
    QCOMPARE(again.HeaderText(), QStringLiteral("X-Keep: yes\r\nFrom: x@example.test\r\n"
                                                "Subject: files\r\nMIME-Version: 1.0\r\n"
                                                "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
                                                "X-Folder: Inbox  Bcc: eve@example.test"));
    QVERIFY(again.LoadFromFile(m_dir.filePath(QStringLiteral("missing.eml"))) != 0);
}

void TestMimeMessage::parsesDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("utc"); // invalid: cannot be read
    // 23:59:58 at -0500 on the last day of the year is 04:59:58 UTC the next day, in the next
    // year.
    QTest::newRow("RFC 5322") << QStringLiteral("Wed, 31 Dec 2025 23:59:58 -0500")
                              << QDateTime(QDate(2026, 1, 1), QTime(4, 59, 58), Qt::UTC);
    // A date without a weekday and with a zone name instead of an offset is accepted.
    QTest::newRow("zone name") << QStringLiteral("1 Feb 2026 08:00:00 GMT")
                               << QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
    // Both unreadable rows expect an invalid QDateTime, which the test maps to an empty optional.
    QTest::newRow("garbage") << QStringLiteral("next tuesday, maybe") << QDateTime();
    QTest::newRow("empty") << QString() << QDateTime();
}

void TestMimeMessage::parsesDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, utc);
    // ParseDate is static and signals unreadable text with nullopt, not with an invalid QDateTime.
    const std::optional<QDateTime> date = MimeMessage::ParseDate(text);
    QCOMPARE(date.has_value(), utc.isValid());
    if (date)
        QCOMPARE(date->toUTC(), utc);
}

QTEST_GUILESS_MAIN(TestMimeMessage)
#include "tst_mimemessage.moc"
