#pragma once

#include "CatalogResult.h"
#include "clsRule.h"

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

// One mail account: a row of tblAccount with its message rules
// (tblAccountRule). A plain record: the catalog fills and stores it, the
// windows edit the same object in place. Campaigns name their account by
// Name; the database knows it by id.
class clsAccount
{
public:
    // The kind of every account the program makes: a mail account.
    static constexpr qint32 MailAccountType = 1;

    qint32 id = 0;          // 0 until the catalog adds the account
    qint32 AccountType = 0; // the program creates kind 1 only
    QString Name;
    QString Username; // the sender's display name
    QString UserOrganization;
    QString UserEmail; // the sender's address
    QString ReplyEmail;
    QString POPServer;
    QString POPPort; // digits, as typed
    QString POPUserName;
    QString POPPassword; // empty: the receive window asks for it
    QString Timeout;     // seconds, as typed
    // Where subscribe and unsubscribe requests go: a list file or a list
    // location; empty for nowhere.
    QString SubscribeList;
    QString SMTPServer;
    QString STMPPort; // the SMTP port, digits as typed
    // Shared, never absent on a new record: records given the same
    // collection see every change to it.
    RuleCollectionPtr Rules = RuleCollectionPtr::create();
    qint16 Authenticate = 0; // not 0: the SMTP server wants a log-on
    QString AuthUserName;
    QString AuthPassword;
    qint32 CheckTime = 0;     // minutes between automatic checks; 0 for none
    QString LastCheck;        // a stored or general date text
    qint16 MsgPerTime = 0;    // messages per POP3 connection; 0 for all
    qint32 IdleTime = 0;      // seconds between two sending batches
    qint16 SendGroup = 0;     // messages in one sending batch
    qint32 ExtraInteger1 = 0; // 1: a subscription request is deleted on the server
    qint32 ExtraInteger2 = 0; // not 0: an address is removed at its second bounce
    QString ExtraString1;     // "SSL" in any case: both servers want TLS
    QString ExtraString2;

    // Takes a flag, a number, a text of digits or a field's value; a value
    // that is no 16-bit number fails and leaves Authenticate as it was.
    CatalogResult<void> setAuthenticate(const QVariant &value);

    bool UsesSecureConnection() const;

    // The columns that once held the passwords, and the name SecretStore
    // keeps each password under now.
    static const QStringList &PasswordColumns();
    static QString PasswordSecretName(qint64 accountId, const QString &column);
};

using clsAccountPtr = QSharedPointer<clsAccount>;
// Accounts in the order of their query.
using AccountCollection = QList<clsAccountPtr>;
