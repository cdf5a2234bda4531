#include "ReturnedMail.h"

#include "MessageAddress.h"

#include <algorithm>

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

QStringList asciiLowered(const QStringList &phrases)
{
    QStringList lowered;
    for (const QString &phrase : phrases)
        lowered << asciiLowered(phrase);
    return lowered;
}

// The text with its CR LF pairs taken out and its ASCII letters lowered, in
// one pass over it.
QString joinedAndLowered(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    const QChar *from = text.constData();
    const QChar *const end = from + text.size();
    while (from != end) {
        const QChar c = *from++;
        if (c == u'\r' && from != end && *from == u'\n') {
            ++from;
            continue;
        }
        *to++ = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
    }
    out.truncate(to - out.constData());
    return out;
}

// The phrases are ASCII: with ASCII letters lowered once on both sides, a
// plain search finds them many times faster than a case-insensitive one for
// every phrase over a whole body. `lowered` and `phrases` are lowered.
bool containsAny(const QString &lowered, const QStringList &phrases)
{
    return std::any_of(phrases.cbegin(), phrases.cend(),
                       [&](const QString &phrase) { return lowered.contains(phrase); });
}

// Words such that each phrase holds one of them (the longest word of each,
// less those holding a shorter one kept): a body holding none of them holds
// no phrase, and most bodies are told so in a few searches rather than one
// a phrase.
QStringList anchorWords(const QStringList &phrases)
{
    QStringList anchors;
    for (const QString &phrase : phrases) {
        QString longest;
        for (const QString &word : phrase.split(u' ', Qt::SkipEmptyParts)) {
            if (word.size() > longest.size())
                longest = word;
        }
        anchors << longest;
    }
    std::sort(anchors.begin(), anchors.end(),
              [](const QString &a, const QString &b) { return a.size() < b.size(); });
    QStringList kept;
    for (const QString &anchor : anchors) {
        if (std::none_of(kept.cbegin(), kept.cend(),
                         [&](const QString &shorter) { return anchor.contains(shorter); }))
            kept << anchor;
    }
    return kept;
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
    // Every message received is looked at: the phrases are lowered once.
    static const QStringList mailboxFull = asciiLowered(MailboxFullPhrases());
    static const QStringList subjects = asciiLowered(SubjectPhrases());
    static const QStringList senders = asciiLowered(SenderPhrases());
    static const QStringList mailboxFullAnchors = anchorWords(mailboxFull);
    const QString text = joinedAndLowered(body);
    status = StatusMailboxFull;
    if (containsAny(text, mailboxFullAnchors) && containsAny(text, mailboxFull))
        return false;
    status = StatusReturned;
    if (containsAny(asciiLowered(subject), subjects) || containsAny(asciiLowered(sender), senders))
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
