/*
 * Converts between the one line of mailbox.ini and a list of folder names, and checks a typed
 * folder name so that it cannot turn into several names when the line is parsed again.
 */
#include "MailFolderList.h"

namespace MailFolderList {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

} // namespace

QStringList Parse(const QString &text)
{
    QString line = text;
    line.remove(LineEnd);
    if (line.isEmpty())
        return {Inbox};
    // Example: "Inbox;Sent\r\n" loses its CR LF and gives ["Inbox", "Sent"]; "a;;b" keeps an empty
    // middle name for the caller to skip.
    return line.split(QLatin1Char(';'));
}

QString Join(const QStringList &names)
{
    QString line;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i == 0) {
            line = names.first();
            continue;
        }
        QString name = names.at(i);
        line += QLatin1Char(';') + name.remove(LineEnd).trimmed();
    }
    return line;
}

std::optional<QString> NewFolderName(const QString &typed, QString &refusal)
{
    refusal.clear();
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char('\r'))
        || name.contains(QLatin1Char('\n'))) {
        refusal = QStringLiteral("A mail folder name cannot contain \";\" or a line break. "
                                 "Please enter another name.");
        return std::nullopt;
    }
    return name;
}

} // namespace MailFolderList
