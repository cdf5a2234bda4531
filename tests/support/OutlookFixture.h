#pragma once

#include "TestDataFolder.h"

#include <QByteArray>
#include <QString>

// An Outlook stand-in store below a test's program folder ("Outlook").
class OutlookFixture
{
public:
    explicit OutlookFixture(const TestDataFolder &folder)
        : m_folder(folder)
    {}

    // Writes a file below the store's root; relative is like
    // "Personal Folders/Inbox/01.eml".
    QString write(const QString &relative, const QByteArray &bytes) const;
    // Writes a mail message with these header lines (empty ones left out).
    QString writeMail(const QString &relative, const QByteArray &from, const QByteArray &to,
                      const QByteArray &cc = {}) const;
    // Makes an empty folder.
    QString makeFolder(const QString &relative) const;
    QString root() const;
    // The entry identifier of a folder given by its path below the root.
    static QString entryId(const QString &relative);

    // The store most tests share:
    //   Archive/                             a store without folders
    //   Personal Folders/Calendar/           ".kind" calendar, one ".ics"
    //   Personal Folders/Contacts/           01-ann (2.1, quoted-printable),
    //     02-bob (3.0, folding, escapes), 03-cara (4.0), 04-fax (no e-mail),
    //     05-dan (first e-mail X400, second SMTP)
    //   Personal Folders/Contacts/Friends/   ".kind" contact, two cards in one file
    //   Personal Folders/Inbox/              four messages and a meeting (".ics")
    //   Personal Folders/Odd @ (ID: name/    one message
    void writeStandardStore() const;

private:
    const TestDataFolder &m_folder;
};
