#pragma once

#include "MailContent.h"
#include "MailFileCache.h"
#include "SmtpJob.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// One message being filled in and, for a single address, sent at once. The
// sending engine keeps one mail object, clears it and fills it again for
// every recipient: hand it to MassSender::Submit (which takes a copy) or send
// it with SendNow, whose dialogue runs on a thread of its own and comes back
// as the On... signals on this object's thread, ending with QUIT and
// OnClosed.
class MailObject : public QObject
{
    Q_OBJECT

public:
    enum TransferEncoding {
        Encoding7Bit = MailContent::SevenBit,
        Encoding8Bit = MailContent::EightBit,
        EncodingQuotedPrintable = MailContent::QuotedPrintable,
        EncodingBase64 = MailContent::Base64,
    };
    enum BodyFormat { FormatText = MailContent::PlainText, FormatHtml = MailContent::Html };
    enum RecipientType { RecipientTo = 0, RecipientCc = 1, RecipientBcc = 2 };
    enum Priority { PriorityHigh = 1, PriorityNormal = 3, PriorityLow = 4 };

    explicit MailObject(QObject *parent = nullptr);
    ~MailObject() override;

    // Forgets the whole message: sender, recipients, texts, files, headers
    // and header block (the delivery settings stay).
    void Clear();
    // TLS for the next messages: from the start on port 465, required STARTTLS
    // on any other port. 0 when this system can speak TLS, else 1.
    int SSLInit();
    // Back to STARTTLS whenever the server offers it, and clear text with a
    // server that offers no TLS.
    void SSLCleanup();
    // The account logged on to the server of the next messages through TLS
    // before: one that offers no STARTTLS any more gets no log-on, and the
    // message fails (SmtpError::TlsFailed) saying so. Kept like SSLInit. The
    // same holds, without this, once a message of this object (sent now or
    // by a mass sender, queued before or after) logged on to it through TLS.
    void setTlsUsedBefore(bool on) { m_tlsUsedBefore = on; }
    // Delivery settings back to their defaults (option text, server, port,
    // log-on, time-out, log file), so nothing carries over from the last
    // message unless it is set again. TLS stays as SSLInit left it.
    void ResetDelivery();

    // ";"-separated SMTP options; "XVERP" asks for it on MAIL FROM when the
    // server offers it.
    QString Options() const { return m_options; }
    void setOptions(const QString &options) { m_options = options; }

    QString FromName() const { return m_content.from.name; }
    void setFromName(const QString &name) { m_content.from.name = name; }
    QString FromAddress() const { return m_content.from.address; }
    void setFromAddress(const QString &address) { m_content.from.address = address.trimmed(); }

    void ClearRecipients();
    void AddRecipient(const QString &name, const QString &address, int type = RecipientTo);

    QString Subject() const { return m_content.subject; }
    void setSubject(const QString &subject) { m_content.subject = subject; }
    // The charset of the texts; one that cannot hold a text gives way to UTF-8.
    QString Charset() const { return m_content.charset; }
    void setCharset(const QString &charset) { m_content.charset = charset; }
    int TransferEncoding() const { return m_content.transferEncoding; }
    void setTransferEncoding(int encoding);

    int BodyFormat() const { return m_content.bodyFormat; }
    void setBodyFormat(int format);
    QString Body() const { return m_content.bodyText(); }
    void setBody(const QString &body);
    // The plain-text alternative of an HTML body.
    QString AltBody() const { return m_content.altBodyText(); }
    void setAltBody(const QString &text);
    // A body (or alternative) that many messages share, each filled with
    // its own FieldValues: composed piece by piece, without a text of its
    // own for each message. Setting the text itself drops the template.
    void setBodyTemplate(std::shared_ptr<const TextTemplate> text);
    void setAltBodyTemplate(std::shared_ptr<const TextTemplate> text);
    void setFieldValues(const QStringList &values) { m_content.fieldValues = values; }

    // Embeds the file for the HTML body to show; returns its content id (to be
    // written "cid:" & id in the body), or "" when the file cannot be read.
    QString AddInline(const QString &path);
    bool AddAttachment(const QString &path);

    QString ReplyTo() const { return m_content.replyTo; }
    void setReplyTo(const QString &address) { m_content.replyTo = address.trimmed(); }
    QString UserName() const { return m_server.userName; }
    void setUserName(const QString &user) { m_server.userName = user; }
    void setPassword(const QString &password) { m_server.password = password; }

    QString MessageId() const { return m_content.messageId; }
    void setMessageId(const QString &id) { m_content.messageId = id; }
    // 1 (highest) to 5 (lowest); 0 sets no priority header.
    int Priority() const { return m_content.priority; }
    void setPriority(int priority);
    QString XMailer() const { return m_content.xMailer; }
    void setXMailer(const QString &mailer) { m_content.xMailer = mailer; }
    // False, and nothing added, for a name that cannot be a header name.
    bool AddHeader(const QString &name, const QString &value);
    // The message's header lines as they would go out, each ended by CR LF;
    // writing them replaces what the message would compose (the MIME lines
    // that describe the body are always added).
    QString HeaderBlock() const;
    void setHeaderBlock(const QString &block);

    // Seconds to wait for the server at each step; 0 or less means 60.
    int Timeout() const { return m_server.timeoutSeconds; }
    void setTimeout(int seconds);
    QString Server() const { return m_server.host; }
    void setServer(const QString &host) { m_server.host = host.trimmed(); }
    int Port() const { return m_port; }
    void setPort(int port);
    // Where the next message's SMTP dialogue is written; "" writes none.
    QString LogFile() const { return m_logFile; }
    void setLogFile(const QString &path) { m_logFile = path; }

    // SendNow returns at once and the signals follow (true), or returns when
    // the dialogue is over, the signals raised meanwhile (false).
    bool Asynchronous() const { return m_asynchronous; }
    void setAsynchronous(bool on) { m_asynchronous = on; }
    // Whether OnConnected, OnAuthenticated, OnServerRespond, OnSendCommand
    // and OnPasswordSentInClear are raised; OnError and OnClosed always are.
    bool RaiseDialogueEvents() const { return m_raiseDialogueEvents; }
    void setRaiseDialogueEvents(bool on) { m_raiseDialogueEvents = on; }

    // Sends the message through its own connection, ending with QUIT. False,
    // and nothing raised, while an earlier SendNow is still under way.
    bool SendNow();

    // The copy a mass sender takes.
    SmtpJob job() const;

Q_SIGNALS:
    void OnConnected();
    void OnAuthenticated();
    void OnServerRespond(const QString &Response);
    void OnSendCommand(const QString &Command);
    void OnError(qint32 lError, const QString &ErrDescription);
    // The server offers no TLS, and the account does not ask for it: the
    // password went out unencrypted. Raised with the dialogue events.
    void OnPasswordSentInClear();
    // The send logged on through TLS and the server took the password;
    // raised before OnClosed.
    void OnLoggedOnThroughTls();
    // The send is over and the connection closed.
    void OnClosed();

private:
    class QueuedEvents;

    void finishSend(const SmtpResult &result);
    SmtpServer deliveryServer() const;

    MailContent m_content;
    MailFileCache m_files;
    SmtpServer m_server;
    int m_port = 0;
    bool m_ssl = false;
    bool m_tlsUsedBefore = false;
    // Shared with the connections of the messages handed over.
    const SmtpTlsLogOns m_tlsLogOns = SmtpTlsLogOns::create();
    QString m_options;
    QString m_logFile;
    bool m_asynchronous = true;
    bool m_raiseDialogueEvents = true;

    std::unique_ptr<QThread> m_sendThread;
    std::unique_ptr<QueuedEvents> m_events;
    std::atomic_bool m_cancel{false};
};
