#pragma once

#include <QString>

// Where the program keeps its settings in the registry (RegistryAPI, the
// current user's root), named once. The preference values and their defaults
// are named in clsPreference's table.
namespace SettingsKeys {

inline const QString Setting = QStringLiteral("Software\\Zevizid\\Vevivade V2\\Setting");
inline const QString Register = QStringLiteral("Software\\Zevizid\\Vevivade V2\\Register");
inline const QString Preference = QStringLiteral("Software\\Zevizid\\Vevivade V2\\Preference");
// One value per mail account name: the account's last tracking campaign.
inline const QString Campaign = QStringLiteral("Software\\Zevizid\\Vevivade V2\\Campaign");
// One value per mail account and protocol: the server (name and port) the
// account last logged on to through TLS (TlsLogOnMemory).
inline const QString TlsLogOns = QStringLiteral("Software\\Zevizid\\Vevivade V2\\TLS");
// The previous version's settings; its "Location" is its program folder.
inline const QString PreviousVersionSetting =
    QStringLiteral("Software\\Zevizid\\Vevivade\\Setting");

// Values under Setting.
inline const QString Version = QStringLiteral("Version");
inline const QString Location = QStringLiteral("Location");
inline const QString ConvertedDatabase = QStringLiteral("CVDB");
// "1" once the user was told that the passwords are kept in the secrets file.
inline const QString SecretsFileNotice = QStringLiteral("SecretsFileNotice");

// Values under Register.
inline const QString MainFormPos = QStringLiteral("MainFormPos");
inline const QString EmailTrackingAccount = QStringLiteral("Email Checking Acct");

// The proxy password is no registry value: it lives in the SecretStore.
inline const QString ProxyPasswordSecret = QStringLiteral("Preference/Auth_Password");

// The settings INI file in GetWindowsFolder(), which the program only reads.
inline const QString SettingsIniFile = QStringLiteral("vevivade.ini");

} // namespace SettingsKeys
