// The SMTP client against a real server (aiosmtpd with a capture handler of
// ours): what arrives, read back by Python's own MIME parser; log-on; TLS
// with a certificate authority made by the test; refused recipients.
#include "CaptureServer.h"
#include "MailObject.h"
#include "MassSender.h"
#include "PeerProcess.h"
#include "SmtpSession.h"
#include "TestCertificates.h"
#include "TestDataFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// The outcome of one "send now".
struct SendOutcome
{
    // Every OnError in emission order as (code, text); sendNow adds (-1, "no OnClosed") when the
    // send cannot start or never closes.
    QList<std::pair<qint32, QString>> errors;
    // Each flag turns true if its signal fires at least once during the send and stays false
    // otherwise.
    bool authenticated = false;
    bool passwordInClear = false;
    bool loggedOnThroughTls = false;
};

// Hooks the mail's signals to lambdas that write into the local outcome, starts the send and waits
// up to 20 seconds for OnClosed. The spy's wait runs an event loop, so signals the send emits
// meanwhile are delivered. Each connection is removed before returning because the lambdas hold a
// reference to the local outcome, and a later emission from the mail would otherwise write into a
// destroyed object.
SendOutcome sendNow(MailObject &mail)
{
    SendOutcome outcome;
    const auto errors =
        QObject::connect(&mail, &MailObject::OnError, [&](qint32 code, const QString &text) {
            outcome.errors.append({code, text});
        });
    const auto logOn = QObject::connect(&mail, &MailObject::OnAuthenticated,
                                        [&] { outcome.authenticated = true; });
    const auto inClear = QObject::connect(&mail, &MailObject::OnPasswordSentInClear,
                                          [&] { outcome.passwordInClear = true; });
    const auto throughTls = QObject::connect(&mail, &MailObject::OnLoggedOnThroughTls,
                                             [&] { outcome.loggedOnThroughTls = true; });
    // The spy exists before SendNow is called, so only emissions from this send are counted.
    QSignalSpy closed(&mail, &MailObject::OnClosed);
    // Short-circuit: when SendNow returns false the wait is skipped, and a refused start and a 20
    // second timeout are both recorded as the same -1 entry.
    if (!mail.SendNow() || !closed.wait(20000))
        outcome.errors.append({-1, QStringLiteral("no OnClosed")});
    QObject::disconnect(errors);
    QObject::disconnect(logOn);
    QObject::disconnect(inClear);
    QObject::disconnect(throughTls);
    return outcome;
}

void fillSimple(MailObject &mail, quint16 port,
                const QString &to = QStringLiteral("bob@example.test"))
{
    mail.setServer(QStringLiteral("127.0.0.1"));
    mail.setPort(port);
    mail.setTimeout(10);
    mail.setFromAddress(QStringLiteral("alice@example.test"));
    mail.AddRecipient(QString(), to);
    mail.setSubject(QStringLiteral("Hello"));
    mail.setBody(QStringLiteral("Hello Bob"));
}

// Takes the text by value, so replace changes a copy: "a\r\nb" becomes "a\nb", and the comparison
// does not depend on which line endings the parser keeps.
QString unixLines(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Depth-first over the parser's JSON tree: a part's own defects come before those of its children,
// so an empty list means no part anywhere was flagged.
QStringList defectsOf(const QJsonObject &part)
{
    QStringList defects;
    for (const QJsonValue &defect : part.value(QLatin1String("defects")).toArray())
        defects << defect.toString();
    for (const QJsonValue &child : part.value(QLatin1String("parts")).toArray())
        defects << defectsOf(child.toObject());
    return defects;
}

} // namespace

class TestSmtpPeers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void deliversTheComposedMessage();
    void logsOnWithCramMd5AndRefusesAWrongPassword_data();
    void logsOnWithCramMd5AndRefusesAWrongPassword();
    void requiresAVerifiedCertificateWhenTlsIsAsked_data();
    void requiresAVerifiedCertificateWhenTlsIsAsked();
    void speaksTlsFromTheFirstByte();
    void reportsRefusedRecipientsAndDroppedConnections();

private:
    // Returns false when openssl cannot be found or the files cannot be made; m_certificates is
    // replaced in every case, so one test row never reuses another row's files.
    bool makeCertificates();
    // Changes the process-wide default configuration; cleanup puts back the copy taken in init.
    void trustTestAuthority();

    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TestCertificates> m_certificates;
    // Snapshot of the default TLS configuration taken before each test function, so an authority
    // trusted in one data row does not carry over into an "unknown authority" row.
    QSslConfiguration m_systemTls;
};

// Runs before each test function and each data row, giving every run a fresh data folder.
void TestSmtpPeers::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_systemTls = QSslConfiguration::defaultConfiguration();
}

void TestSmtpPeers::cleanup()
{
    // Restored before the folder is dropped, so the next row starts from the untouched default
    // configuration.
    QSslConfiguration::setDefaultConfiguration(m_systemTls);
    m_folder.reset();
}

bool TestSmtpPeers::makeCertificates()
{
    const QString openssl = PeerProcess::findProgram(QStringLiteral("openssl"));
    m_certificates = std::make_unique<TestCertificates>();
    return !openssl.isEmpty() && m_certificates->make(openssl);
}

void TestSmtpPeers::trustTestAuthority()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_certificates->caFile());
    QSslConfiguration::setDefaultConfiguration(tls);
}

void TestSmtpPeers::deliversTheComposedMessage()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    // Kept so the inline part can be compared byte for byte after the server's base64 is decoded.
    const QByteArray png =
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwA"
                               "ChwGA60e6kgAAAABJRU5ErkJggg==");
    const QString image = m_folder->writeFile(QStringLiteral("images/logo.png"), png);
    QByteArray binary;
    // 7 and 256 share no factor, so i*7 modulo 256 reaches every byte value within 256 steps (i =
    // 37 gives 259, stored as 3); the 3000 bytes therefore include zero, CR and LF.
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 7);
    // A space and a non-ASCII letter in the name check that the filename reaches the parser
    // intact.
    const QString attachment = m_folder->writeFile(QStringLiteral("Preisliste Müller.bin"), binary);
    // The line holding only "." must be dot-stuffed on the wire, since a lone dot ends the SMTP
    // DATA phase; the img path is swapped for the content id further down.
    const QString html = QStringLiteral("<html><body><p>Grüße, Anna!</p>\r\n.\r\n<img src=\"")
                         + image + QStringLiteral("\"></body></html>");
    // Holds the same lone dot plus an "=", which quoted-printable has to escape.
    const QString text = QStringLiteral("Grüße, Anna!\r\n.\r\nline with = sign\r\n");

    // Filled the way the sending engine fills it for one blind-copy recipient.
    MailObject mail;
    mail.Clear();
    mail.ResetDelivery();
    mail.setOptions(QString());
    mail.setFromName(QStringLiteral("Zoë's Shop"));
    mail.setFromAddress(QStringLiteral("shop@example.test"));
    mail.ClearRecipients();
    mail.AddRecipient(QStringLiteral("Anna Müller"), QStringLiteral("anna@example.test"),
                      MailObject::RecipientBcc);
    mail.setSubject(QStringLiteral("Angebot für Anna Müller"));
    mail.setCharset(QStringLiteral("iso-8859-1"));
    mail.setTransferEncoding(MailObject::EncodingQuotedPrintable);
    mail.setBodyFormat(MailObject::FormatHtml);
    mail.setBody(html);
    // The content id only exists once the image is added, so the body is rewritten afterwards to
    // point at "cid:" plus that id instead of the file path.
    const QString cid = mail.AddInline(image);
    QVERIFY(!cid.isEmpty());
    mail.setBody(mail.Body().replace(image, QStringLiteral("cid:") + cid));
    mail.setAltBody(text);
    QVERIFY(mail.AddAttachment(attachment));
    mail.setReplyTo(QStringLiteral("replies@example.test"));
    mail.setMessageId(QStringLiteral("<202403050907.ABCD12@127.0.0.1>"));
    mail.setPriority(MailObject::PriorityHigh);
    mail.setXMailer(QStringLiteral("Microsoft Outlook Express 6"));
    QVERIFY(mail.AddHeader(QStringLiteral("X-MSMail-Priority"), QStringLiteral("High")));
    QVERIFY(mail.AddHeader(QStringLiteral("Disposition-Notification-To"),
                           QStringLiteral("shop@example.test")));
    mail.setHeaderBlock(mail.HeaderBlock().replace(
        QStringLiteral("From:"), QStringLiteral("To: news@example.test\r\nFrom:")));
    mail.setTimeout(10);
    mail.setServer(QStringLiteral("127.0.0.1"));
    mail.setPort(server.port());

    const SendOutcome outcome = sendNow(mail);
    // value(0) yields an empty pair when the list is empty, so the failure text can be built in
    // both cases.
    QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.value(0).second));
    const QList<QJsonObject> saved = server.messages();
    QCOMPARE(saved.size(), 1);
    const QJsonObject &message = saved.first();
    QCOMPARE(message.value(QLatin1String("mail_from")).toString(),
             QStringLiteral("shop@example.test"));
    // Only the Bcc address is in the envelope; the added To header does not create a recipient.
    QCOMPARE(message.value(QLatin1String("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("anna@example.test")}));

    // The client encodes the non-ASCII subject and display name, and the server's parser decodes
    // them back to these strings.
    QCOMPARE(CaptureServer::header(message, "Subject"), QStringLiteral("Angebot für Anna Müller"));
    QCOMPARE(CaptureServer::header(message, "From"),
             QStringLiteral("Zoë's Shop <shop@example.test>"));
    QCOMPARE(CaptureServer::header(message, "To"), QStringLiteral("news@example.test"));
    // The blind-copy recipient must not show up as a header.
    QVERIFY(CaptureServer::header(message, "Bcc").isEmpty());
    QCOMPARE(CaptureServer::header(message, "Reply-To"), QStringLiteral("replies@example.test"));
    QCOMPARE(CaptureServer::header(message, "Message-ID"),
             QStringLiteral("<202403050907.ABCD12@127.0.0.1>"));
    // PriorityHigh is written as "1 (Highest)".
    QCOMPARE(CaptureServer::header(message, "X-Priority"), QStringLiteral("1 (Highest)"));
    QCOMPARE(CaptureServer::header(message, "X-MSMail-Priority"), QStringLiteral("High"));
    QCOMPARE(CaptureServer::header(message, "X-Mailer"),
             QStringLiteral("Microsoft Outlook Express 6"));
    QCOMPARE(CaptureServer::header(message, "Disposition-Notification-To"),
             QStringLiteral("shop@example.test"));
    QVERIFY(!CaptureServer::header(message, "Date").isEmpty());

    // Expected tree: mixed holds related and the attachment; related holds alternative (plain,
    // then HTML) and the inline image.
    const QJsonObject mixed = message.value(QLatin1String("body")).toObject();
    // Joining to an empty string means the parser flagged nothing in any part.
    QCOMPARE(defectsOf(mixed).join(u','), QString());
    QCOMPARE(mixed.value(QLatin1String("type")).toString(), QStringLiteral("multipart/mixed"));
    const QJsonArray mixedParts = mixed.value(QLatin1String("parts")).toArray();
    QCOMPARE(mixedParts.size(), 2);
    const QJsonObject related = mixedParts[0].toObject();
    QCOMPARE(related.value(QLatin1String("type")).toString(), QStringLiteral("multipart/related"));
    const QJsonArray relatedParts = related.value(QLatin1String("parts")).toArray();
    QCOMPARE(relatedParts.size(), 2);
    const QJsonObject alternative = relatedParts[0].toObject();
    QCOMPARE(alternative.value(QLatin1String("type")).toString(),
             QStringLiteral("multipart/alternative"));
    const QJsonObject plain = alternative.value(QLatin1String("parts")).toArray()[0].toObject();
    const QJsonObject htmlPart = alternative.value(QLatin1String("parts")).toArray()[1].toObject();
    QCOMPARE(plain.value(QLatin1String("type")).toString(), QStringLiteral("text/plain"));
    QCOMPARE(plain.value(QLatin1String("charset")).toString(), QStringLiteral("iso-8859-1"));
    QCOMPARE(plain.value(QLatin1String("encoding")).toString(), QStringLiteral("quoted-printable"));
    // Decoded quoted-printable must give back the original text, lone dot and "=" included, apart
    // from line endings.
    QCOMPARE(unixLines(plain.value(QLatin1String("text")).toString()), unixLines(text));
    QCOMPARE(htmlPart.value(QLatin1String("type")).toString(), QStringLiteral("text/html"));
    QCOMPARE(unixLines(htmlPart.value(QLatin1String("text")).toString()),
             unixLines(QString(html).replace(image, QStringLiteral("cid:") + cid)));

    const QJsonObject inlined = relatedParts[1].toObject();
    QCOMPARE(inlined.value(QLatin1String("type")).toString(), QStringLiteral("image/png"));
    // The Content-ID header carries angle brackets that the "cid:" reference in the body leaves
    // out.
    QCOMPARE(inlined.value(QLatin1String("content_id")).toString(),
             QLatin1Char('<') + cid + QLatin1Char('>'));
    QCOMPARE(inlined.value(QLatin1String("disposition")).toString(), QStringLiteral("inline"));
    QCOMPARE(QByteArray::fromBase64(inlined.value(QLatin1String("base64")).toString().toLatin1()),
             png);

    const QJsonObject attached = mixedParts[1].toObject();
    QCOMPARE(attached.value(QLatin1String("disposition")).toString(), QStringLiteral("attachment"));
    QCOMPARE(attached.value(QLatin1String("filename")).toString(),
             QStringLiteral("Preisliste Müller.bin"));
    QCOMPARE(QByteArray::fromBase64(attached.value(QLatin1String("base64")).toString().toLatin1()),
             binary);
}

void TestSmtpPeers::logsOnWithCramMd5AndRefusesAWrongPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right password") << QStringLiteral("s3cret") << true;
    QTest::newRow("wrong password") << QStringLiteral("guess") << false;
}

void TestSmtpPeers::logsOnWithCramMd5AndRefusesAWrongPassword()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    // The server accepts only tester with s3cret, so the "guess" row must be refused.
    QVERIFY(server.start({QStringLiteral("--user"), QStringLiteral("tester"),
                          QStringLiteral("--password"), QStringLiteral("s3cret")}));
    const QString log = m_folder->path(QStringLiteral("smtp1.log"));
    MailObject mail;
    fillSimple(mail, server.port());
    mail.setUserName(QStringLiteral("tester"));
    mail.setPassword(password);
    mail.setLogFile(log);
    const SendOutcome outcome = sendNow(mail);
    QCOMPARE(outcome.authenticated, accepted);
    // Without TLS the signal is expected in both rows, even with CRAM-MD5 and even when the log-on
    // fails.
    QVERIFY(outcome.passwordInClear);
    QVERIFY(!outcome.loggedOnThroughTls);
    QCOMPARE(server.messages().size(), accepted ? 1 : 0);
    if (accepted) {
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.value(0).second));
    } else {
        // A refused log-on gives one error: code 535 with the server's reply after the "Log-on
        // failed: " prefix.
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.errors.first().first, 535);
        QCOMPARE(outcome.errors.first().second,
                 QStringLiteral("Log-on failed: 535 5.7.8 Authentication credentials invalid"));
    }
    const QByteArray written = TestDataFolder::readFile(log);
    // The log keeps the AUTH command but masks the client's answer as "****", and the password
    // never appears in it.
    QVERIFY(written.contains("C: AUTH CRAM-MD5\r\n"));
    QVERIFY(written.contains("C: ****\r\n"));
    QVERIFY(!written.contains(password.toLatin1()));
}

void TestSmtpPeers::requiresAVerifiedCertificateWhenTlsIsAsked_data()
{
    // An account without the SSL tick takes the STARTTLS the server offers,
    // on the same terms.
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("SSL account, trusted authority") << true << true;
    QTest::newRow("SSL account, unknown authority") << true << false;
    QTest::newRow("plain account, trusted authority") << false << true;
    QTest::newRow("plain account, unknown authority") << false << false;
}

void TestSmtpPeers::requiresAVerifiedCertificateWhenTlsIsAsked()
{
    QFETCH(bool, secure);
    QFETCH(bool, trusted);
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    // New certificate files for each data row.
    QVERIFY(makeCertificates());
    // Left out in the untrusted rows, where the default configuration lacks the test authority and
    // verification must fail.
    if (trusted)
        trustTestAuthority();
    CaptureServer server;
    QVERIFY(
        server.start({QStringLiteral("--cert"), m_certificates->certFile(), QStringLiteral("--key"),
                      m_certificates->keyFile(), QStringLiteral("--user"), QStringLiteral("tester"),
                      QStringLiteral("--password"), QStringLiteral("s3cret")}));
    const QString log = m_folder->path(QStringLiteral("smtp1.log"));
    MailObject mail;
    if (secure)
        QCOMPARE(mail.SSLInit(), 0);
    fillSimple(mail, server.port());
    mail.setUserName(QStringLiteral("tester"));
    mail.setPassword(QStringLiteral("s3cret"));
    mail.setLogFile(log);
    const SendOutcome outcome = sendNow(mail);
    const QByteArray written = TestDataFolder::readFile(log);
    // In no row does the password leave in clear: either TLS starts and PLAIN follows, or no
    // log-on is attempted.
    QVERIFY(!outcome.passwordInClear);
    QCOMPARE(outcome.loggedOnThroughTls, trusted);
    if (trusted) {
        QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.value(0).second));
        QCOMPARE(server.messages().size(), 1);
        QVERIFY(written.contains("*: TLS started"));
        // Inside TLS, PLAIN is the log-on of choice.
        QVERIFY(written.contains("C: AUTH PLAIN ****\r\n"));
    } else {
        QCOMPARE(outcome.errors.size(), 1);
        // An untrusted authority must show up as TlsFailed, and the text must carry the error
        // string Qt gives for a missing local issuer certificate.
        QCOMPARE(outcome.errors.first().first, qint32(SmtpError::TlsFailed));
        QVERIFY2(
            outcome.errors.first().second.startsWith(QLatin1String("TLS could not be started: ")),
            qPrintable(outcome.errors.first().second));
        QCOMPARE(server.messages().size(), 0);
        QVERIFY2(outcome.errors.first().second.contains(
                     QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString()),
                 qPrintable(outcome.errors.first().second));
        // Never a fall back to clear text.
        QVERIFY(!written.contains("C: AUTH"));
        QVERIFY(!written.contains("MAIL FROM"));
        // A single connection attempt: no retry without TLS after the handshake fails.
        QCOMPARE(written.count("Connecting to"), 1);

        // Through the mass sender the failure is that message's result.
        MassSender sender;
        QSignalSpy sent(&sender, &MassSender::OnSent);
        // The same MailObject resubmitted with id 7; OnSent carries the result code at argument 0
        // and the id at argument 2.
        QVERIFY(sender.Submit(mail, 7, QStringLiteral("127.0.0.1")));
        QVERIFY(sent.wait(20000));
        QCOMPARE(sent.first().at(0).toInt(), qint32(SmtpError::TlsFailed));
        QCOMPARE(sent.first().at(2).toInt(), 7);
        QCOMPARE(server.messages().size(), 0);
    }
}

void TestSmtpPeers::speaksTlsFromTheFirstByte()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    VV_REQUIRE_PROGRAM(openssl, QStringLiteral("openssl"));
    QVERIFY(makeCertificates());
    trustTestAuthority();
    CaptureServer server;
    QVERIFY(
        server.start({QStringLiteral("--cert"), m_certificates->certFile(), QStringLiteral("--key"),
                      m_certificates->keyFile(), QStringLiteral("--implicit-tls")}));
    // Port 465 is not ours to take: the session is asked for TLS from the start directly.
    SmtpServer at;
    at.host = QStringLiteral("localhost");
    at.port = server.port();
    at.tls = TlsMode::Implicit;
    at.timeoutSeconds = 10;
    SmtpEnvelope envelope;
    envelope.sender = QStringLiteral("alice@example.test");
    envelope.recipients = {QStringLiteral("bob@example.test")};
    SmtpResult result;
    // The session is created inside the thread's function and lives only there; result is read
    // only after wait reports the thread has finished.
    std::unique_ptr<QThread> client(QThread::create([&] {
        SmtpSession session;
        // A raw message of one header, a blank line and a body, sent to the one recipient in the
        // envelope before quitting.
        result = session.send(at, envelope, "Subject: tls\r\n\r\nsecret\r\n", QString(),
                              SmtpSession::After::Quit);
    }));
    client->start();
    QVERIFY(client->wait(20000));
    QVERIFY2(result.ok(), qPrintable(result.text));
    QCOMPARE(server.messages().size(), 1);
}

void TestSmtpPeers::reportsRefusedRecipientsAndDroppedConnections()
{
    VV_REQUIRE_PROGRAM(python, QStringLiteral("/usr/bin/python3"));
    CaptureServer server;
    QVERIFY(server.start());
    // The expected codes below show how the capture server treats these addresses: reject.me gets
    // 550, tempfail gets 450 and drop ends the connection, while the others are accepted.
    const QStringList recipients = {"first@example.test",    "reject.me@example.test",
                                    "tempfail@example.test", "second@example.test",
                                    "drop@example.test",     "third@example.test"};
    MassSender sender;
    // The checks index outcomes by submission order, which a single sending thread is expected to
    // keep.
    sender.setThreadCount(1);
    QList<std::pair<qint32, QString>> outcomes;
    connect(&sender, &MassSender::OnSent, this,
            [&](qint32 code, const QString &, qint32, const QString &, const QString &,
                const QString &to) {
                outcomes.append({code, to});
            });
    QSignalSpy finished(&sender, &MassSender::OnFinished);
    MailObject mail;
    for (qsizetype i = 0; i < recipients.size(); ++i) {
        // The object is reused, so it is cleared first to keep each message to one recipient.
        mail.Clear();
        fillSimple(mail, server.port(), recipients[i]);
        // Ids run from 1 to 6 in the order of the list.
        QVERIFY(sender.Submit(mail, qint32(i + 1), QString()));
    }
    QVERIFY(finished.wait(20000));
    QCOMPARE(outcomes.size(), recipients.size());
    QCOMPARE(outcomes[0], std::make_pair(qint32(0), recipients[0]));
    QCOMPARE(outcomes[1].first, 550);
    QCOMPARE(outcomes[2].first, 450);
    QCOMPARE(outcomes[3].first, 0);
    // A dropped connection may be reported as 421 or as ConnectionLost, depending on when the
    // client notices it.
    QVERIFY2(outcomes[4].first == 421 || outcomes[4].first == SmtpError::ConnectionLost,
             qPrintable(QString::number(outcomes[4].first)));
    // The message after the drop is still delivered, so one lost connection does not stop the rest
    // of the queue.
    QCOMPARE(outcomes[5].first, 0);
    const QList<QJsonObject> saved = server.messages();
    // first, second and third are stored, in that order, so the last entry holds third as its only
    // recipient.
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved[2].value(QLatin1String("rcpt_tos")).toArray(),
             QJsonArray({QStringLiteral("third@example.test")}));
}

QTEST_GUILESS_MAIN(TestSmtpPeers)
#include "tst_smtppeers.moc"
