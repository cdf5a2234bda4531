#pragma once

#include "clsRule.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// A campaign's send rule as the recipient readers apply it. The rule's
// Condition is a number of days counted from each record's date; its action
// script holds up to three actions: send on that day, remove the record from
// its list, move the record to another list file.
class SendRuleActions
{
public:
    enum Code : qint32 { SendOnDay = 10, RemoveFromList = 11, MoveToList = 12 };

    // What the rule does with one record of a list file.
    struct Outcome
    {
        bool send = false;    // the record is sent
        bool matched = false; // the record is old enough for the move and remove actions
        // The move to the target list failed, so the record must stay in its
        // own list whatever else happens to it.
        bool moveFailed = false;
    };

    // Keeps the rule and switches on the flags of the actions its script
    // holds; flags already on stay on. A script the rule codec cannot read
    // switches nothing on and is logged. A null rule means no send rule.
    void setRule(const clsRulePtr &rule);
    const clsRulePtr &rule() const { return m_oRule; }
    bool hasRule() const { return !m_oRule.isNull(); }

    bool ruleSend() const { return hasRule() && m_bRuleSend; }
    bool ruleRemove() const { return hasRule() && m_bRuleRemove; }
    bool ruleMove() const { return hasRule() && m_bRuleMove; }
    QString moveFile() const { return m_sMoveFile; }

    // The rule on one record of a list file: line is the record as read,
    // fields its values, dateColumn the position of the "[Date]" column. A
    // record dated exactly Condition days ago is sent when the rule sends;
    // one dated that long ago or longer is matched, and appended to the move
    // target when the rule moves. A record neither sent nor matched gets its
    // "do not match send rules" line in the skip log.
    Outcome ApplySendRuleFile(const QString &line, const QStringList &fields,
                              qsizetype dateColumn) const;

    // The rule on a row of a database table dated `date`: matched only on
    // the day Condition days after the date, and sent then when the rule
    // sends. A row without a date, or a rule whose Condition is no number,
    // never matches. Moving and deleting the row is the reader's.
    Outcome ApplySendRuleDB(const std::optional<QDate> &date) const;

    // A list's date value: ISO dates, the system's date formats, then
    // numbers separated by "/", "-" or "." in the system's order of day and
    // month (the other order when that gives no date), then English month
    // names. A time after the date is ignored. Empty when nothing reads it.
    static std::optional<QDate> ReadListDate(const QString &text);

    // Appends text to the list file at path (MoveAddr of the move action).
    // False, with the failure logged with the path, when it cannot be
    // written; a database location is no file and fails too.
    static bool MoveAddr(const QString &path, const QString &text);

private:
    clsRulePtr m_oRule;
    bool m_bRuleSend = false;
    bool m_bRuleRemove = false;
    bool m_bRuleMove = false;
    QString m_sMoveFile;
};
