/*
 * Keeps one registry value per account and protocol, holding the normalised server and port of the
 * last TLS log-on; UsedBefore compares against it and Remember writes it.
 */
#include "TlsLogOnMemory.h"

#include "RegistryAPI.h"
#include "SettingsKeys.h"

using RegistryAPI::RootKey;

TlsLogOnMemory::TlsLogOnMemory(qint32 accountId, Protocol protocol, const QString &server,
                               const QString &port)
    : m_server(server.trimmed().toCaseFolded() + u':' + port.trimmed())
{
    // Account 7 over POP3 with " Mail.Example.COM " and "995" gives the value "7 POP3" holding
    // "mail.example.com:995".
    if (accountId > 0)
        m_valueName =
            QString::number(accountId)
            + (protocol == Protocol::Pop3 ? QStringLiteral(" POP3") : QStringLiteral(" SMTP"));
}

bool TlsLogOnMemory::UsedBefore() const
{
    return !m_valueName.isEmpty()
           && RegistryAPI::GetRegistryValue(RootKey::CurrentUser, SettingsKeys::TlsLogOns,
                                            m_valueName, RegistryAPI::RegSz, QString())
                      .toString()
                  == m_server;
}

void TlsLogOnMemory::Remember() const
{
    // Every session logs on: the settings are rewritten only for a change.
    if (m_valueName.isEmpty() || UsedBefore())
        return;
    // The key is created first so that the value can be set on a first run.
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::TlsLogOns);
    RegistryAPI::SetRegistryValue(RootKey::CurrentUser, SettingsKeys::TlsLogOns, m_valueName,
                                  RegistryAPI::RegSz, m_server);
}
