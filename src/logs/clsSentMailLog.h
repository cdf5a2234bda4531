#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

// One job of a send log as the log viewers read it back (one account test
// too, in "sendmail.log"). Every value is the text cut from its log line,
// neither trimmed nor converted; a value the log did not give stays empty.
class clsSentMailLog
{
public:
    QString StartAt;
    QString SendTo;
    QString From;
    QString Subject;
    QString SMTPServer;
    QString Authenticate;
    QString Port1; // the SMTP port
    QString Port2; // the POP3 port of an account test
    QString Attachment;
    QString POP;
    QString Error;
    QString MailTo;
    QString Desc;
    QString MailList;
    QString Account;
    QString AddressSent;
    QString AddressUnSent;
    QString AddressSkip;
    QString CompleteAt;

    // "Unsent.log" and "Skip.log": the job's address lines are not kept in
    // memory (a job can hold a million of them) but as their place in the
    // reader's work copy: the bytes from AddressBegin up to AddressEnd hold
    // them, among the job's header lines. AddressBegin is -1 for a job
    // without address lines.
    qint64 AddressBegin = -1;
    qint64 AddressEnd = -1;
};

using clsSentMailLogPtr = QSharedPointer<clsSentMailLog>;
// Records in reading order; a record's number is its place from 1.
using SentMailLogList = QList<clsSentMailLogPtr>;
