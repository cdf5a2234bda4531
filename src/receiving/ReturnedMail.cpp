#include "ReturnedMail.h"

#include "MessageAddress.h"

namespace ReturnedMail {
namespace {

QString asciiLowered(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

bool containsAny(const QString &text, const QStringList &phrases)
{
    // The phrases are ASCII: with ASCII letters lowered once, a plain search
    // finds them many times faster than a case-insensitive one for every
    // phrase over a whole body.
    const QString lowered = asciiLowered(text);
    for (const QString &phrase : phrases) {
        if (lowered.contains(asciiLowered(phrase)))
            return true;
    }
    return false;
}

// A delivery-report marker and whether the address stands before it (the
// report's own text) rather than after it.
struct Marker
{
    QString text;
    bool addressBefore = false;
};

const QList<Marker> &Markers()
{
    static const QList<Marker> markers = {
        {QStringLiteral(">>> RCPT To:")},
        {QStringLiteral("The following addresses had permanent fatal errors")},
        {QStringLiteral("Transcript of session follows")},
        {QStringLiteral("Your message cannot be delivered to the following recipients")},
        {QStringLiteral("Below this line is a copy of the message"), true},
        {QStringLiteral("The following recipients did not receive this message")},
        {QStringLiteral("did not reach the following recipient")},
        {QStringLiteral("Delivery to the following recipients failed")},
        {QStringLiteral("The message that you sent was undeliverable to the following")},
        {QStringLiteral("Your message was not delivered to the following recipients")},
    };
    return markers;
}

} // namespace

const QStringList &MailboxFullPhrases()
{
    static const QStringList phrases = {
        QStringLiteral("mailbox is full"),
        QStringLiteral("mailbox full"),
        QStringLiteral("over quota"),
        QStringLiteral("exceed quota"),
        QStringLiteral("quota exceed"),
        QStringLiteral("mailbox quota"),
        QStringLiteral("mailbox has been exceeded"),
    };
    return phrases;
}

const QStringList &SubjectPhrases()
{
    static const QStringList phrases = {
        QStringLiteral("Returned mail"),        QStringLiteral("User unknown"),
        QStringLiteral("Service Unavailable"),  QStringLiteral("failure notice"),
        QStringLiteral("failure delivery"),     QStringLiteral("undeliverable"),
        QStringLiteral("delivery has failed"),  QStringLiteral("host unknown"),
        QStringLiteral("mail system error"),    QStringLiteral("delivery failure"),
        QStringLiteral("cannot send message"),  QStringLiteral("could not send message"),
        QStringLiteral("cann't create output"), QStringLiteral("nondeliverable mail"),
        QStringLiteral("Mail Delivery Failed"), QStringLiteral("Warning: Message"),
        QStringLiteral("Non-deliverable mail"), QStringLiteral("Delivery Status Notification"),
        QStringLiteral("Mail Error"),           QStringLiteral("undelivered mail"),
        QStringLiteral("falied mail"),          QStringLiteral("e-mail could not be delivered"),
        QStringLiteral("email delivery error"), QStringLiteral("delivery notification"),
    };
    return phrases;
}

const QStringList &SenderPhrases()
{
    static const QStringList phrases = {
        QStringLiteral("Mail Delivery System"),
        QStringLiteral("Mail Delivery Subsystem"),
        QStringLiteral("Mailer Daemon"),
        QStringLiteral("MAILER -DAEMON"),
    };
    return phrases;
}

bool isReturnedMail(const QString &sender, const QString &subject, const QString &body,
                    QString &status)
{
    const QString text = QString(body).remove(QStringLiteral("\r\n"));
    status = StatusMailboxFull;
    if (containsAny(text, MailboxFullPhrases()))
        return false;
    status = StatusReturned;
    if (containsAny(subject, SubjectPhrases()) || containsAny(sender, SenderPhrases()))
        return true;
    status.clear();
    return false;
}

QString getFailedEmailAddress(const QString &body)
{
    const QString text = QString(body).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const Marker &marker : Markers()) {
        const qsizetype at = text.indexOf(marker.text, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        return MessageAddress::getEmailAddress(marker.addressBefore ? text.left(at) : text.mid(at));
    }
    return MessageAddress::getEmailAddress(text);
}

} // namespace ReturnedMail
