#pragma once

#include "OutlookStore.h"

#include <QString>
#include <QStringList>

#include <functional>

class clsOutLookIO;

// A mailing list imported from an Outlook contact or mail folder. Both
// copies walk the folder's items once, write as they go, report their
// position through progress (position, item count) and replace the target
// only when the whole list is written; false, with the reason in error,
// otherwise.
namespace OutlookListImport {

using Progress = std::function<void(qint32 position, qint32 count)>;

// The contact field names a contact list can take, with Gender as a word.
QString ContactValue(const ContactItem &contact, const QString &field);

// One record per contact (other items, such as distribution lists, give
// none): the values of fields (names from clsOutLookIO::ContactColumnChoices)
// under the header of names.
bool CopyContacts(const OutlookFolder &folder, const QStringList &names, const QStringList &fields,
                  const QString &target, const Progress &progress, QString &error);

struct MailSources
{
    bool from = false;
    bool to = false;
    bool cc = false;
};

// "[Name],[Email]" and an empty line, then per item its name and address
// records followed by an empty line. An address is taken once per message
// (whole addresses compared without regard to case) and only when valid.
bool CopyMail(const OutlookFolder &folder, const clsOutLookIO &outlook, MailSources sources,
              const QString &target, const Progress &progress, QString &error);

} // namespace OutlookListImport
