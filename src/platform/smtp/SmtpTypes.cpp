/*
 * Checks envelope addresses before they go into SMTP command lines, and keeps a set of servers,
 * keyed by case-folded host and port, that add() marks and contains() asks about. The set sits
 * behind a mutex in a record that copies of one SmtpTlsLogOns share; a default-made one without
 * create() has no record, so contains() answers false and add() does nothing.
 */
#include "SmtpTypes.h"

#include <QMutex>
#include <QSet>

namespace {

QString serverKey(const SmtpServer &server)
{
    // Hosts "A" and "a" on port 25 both give the key "a:25".
    return server.host.toCaseFolded() + u':' + QString::number(server.port);
}

// An address goes between "<" and ">" in a command line: anything that could
// end that line or that bracket would let the text add commands of its own.
bool isCommandSafeAddress(const QString &address)
{
    for (const QChar ch : address) {
        // Each UTF-16 unit is checked: control characters, space, DEL and any non-ASCII unit are
        // refused.
        const char16_t c = ch.unicode();
        if (c <= 0x20 || c >= 0x7f || c == u'<' || c == u'>')
            return false;
    }
    return true;
}

} // namespace

struct SmtpTlsLogOns::Record
{
    QMutex mutex;
    QSet<QString> servers;
};

SmtpTlsLogOns SmtpTlsLogOns::create()
{
    SmtpTlsLogOns logOns;
    // Copies share this record through the shared_ptr, so an add() through one copy shows in every
    // copy.
    logOns.m_record = std::make_shared<Record>();
    return logOns;
}

bool SmtpTlsLogOns::contains(const SmtpServer &server) const
{
    if (!m_record)
        return false;
    const QMutexLocker lock(&m_record->mutex);
    return m_record->servers.contains(serverKey(server));
}

void SmtpTlsLogOns::add(const SmtpServer &server)
{
    if (!m_record)
        return;
    const QMutexLocker lock(&m_record->mutex);
    m_record->servers.insert(serverKey(server));
}

QString SmtpEnvelope::problem() const
{
    if (recipients.isEmpty())
        return QStringLiteral("The message has no recipient.");
    if (!isCommandSafeAddress(sender))
        return QStringLiteral("Invalid sender address: ") + sender;
    // An empty sender passes the check above, but an empty recipient is refused here.
    for (const QString &recipient : recipients) {
        if (recipient.isEmpty() || !isCommandSafeAddress(recipient))
            return QStringLiteral("Invalid recipient address: ") + recipient;
    }
    // An empty string means the envelope has no problem.
    return {};
}
