#pragma once

#include <QString>

// Whether a mail account has logged on to a server through TLS before, kept
// in the registry settings (SettingsKeys::TlsLogOns) so that it outlasts the
// run: a server that offered TLS once and offers none now has most likely had
// its offer taken out on the way, and gets no log-on in clear text. One value
// per account (by its id, which a rename keeps) and protocol names the server
// of the account's last log-on through TLS, as the account's settings name
// it; a server name or port changed in the account starts afresh. An account
// not stored yet (id 0) is remembered nowhere. The sessions decide before
// they start and remember from their events, all on one thread.
class TlsLogOnMemory
{
public:
    enum class Protocol { Pop3, Smtp };

    // `server` and `port` as the account holds them; letter case and the
    // blanks around them do not count.
    TlsLogOnMemory(qint32 accountId, Protocol protocol, const QString &server, const QString &port);

    // The account logged on to this server through TLS before.
    bool UsedBefore() const;
    // The account has logged on to this server through TLS now.
    void Remember() const;

private:
    QString m_valueName; // empty: nowhere to keep it
    QString m_server;
};
