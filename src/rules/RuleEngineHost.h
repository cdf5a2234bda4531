#pragma once

#include "clsAccount.h"
#include "clsCatalog.h"

#include <QSharedPointer>
#include <QString>

// What the receive window lends the rule engine: the list edits of received
// mail, which live above the rules. The window implements it; tests use a
// fake that records the calls.
class RuleEngineHost
{
public:
    virtual ~RuleEngineHost() = default;

    // Appends the text as one record at the end of an existing list file;
    // with unlessListed, only when the list has no such record yet.
    virtual void SubscribeToList(const QString &listFile, const QString &text,
                                 bool unlessListed) = 0;
    // Takes the lines that hold the address out of the list file.
    virtual void RemoveAddress(const QString &listFile, const QString &address) = 0;
    // Adds the address to (subscribeType 1) or deletes it from (0) the table
    // of a list kept in an outside database; with unlessListed an address
    // the table holds already is not added again.
    virtual void SubscribeToDB(const QString &location, const QString &address,
                               qint16 subscribeType, bool unlessListed) = 0;
};

// The receive session's state the rule engine works on; the receive window
// owns it and hands it to its engine.
struct RuleSession
{
    clsAccountPtr Account; // the account being received, with its rules
    QSharedPointer<clsCatalog> Catalog;
    bool TestRule = false; // a rule test run: the log becomes the report
    QString m_sSessionLog; // the session log, appended to
    QString m_sDeleteMark; // "Delete" once a rule asked to delete the message
    // Set by the receive session for each message: it treated the message as
    // returned mail, which gets no automatic reply or forward.
    bool ReturnedMail = false;
    // Set by the receive session for each message: its treatment was cut off
    // in an earlier session and runs again. Only the actions safe to repeat
    // run, the list additions checking first that the cut-off run did not
    // make them; the others are left out and logged.
    bool Repeat = false;
};
