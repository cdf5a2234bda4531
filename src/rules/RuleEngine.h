#pragma once

#include "RuleEngineHost.h"
#include "ScriptEvaluator.h"

#include <QString>

class MimeMessage;

// Runs the message rules of a receive session's account on each message it
// retrieves, and starts the report of a rule test run. The receive window
// owns one engine for its session and hands it the session's state; the
// session log the engine writes is the body of the rule test report.
class RuleEngine
{
public:
    RuleEngine(RuleSession &session, RuleEngineHost &host);

    // Tries every rule of the account, in the order of its rules, on the
    // message and runs the actions of each one whose condition holds. True
    // when a rule with a non-empty action text held. An evaluation error or
    // an action that fails ends the work on the message; what ran before
    // stays done.
    bool ApplyRules(const QString &subject, const QString &from, const QString &recipients,
                    const QString &body, const QString &date, const MimeMessage &message);

    // Starts the session log afresh with the report's header: every rule of
    // the account with its description and stored texts.
    void InitializeTestRuleReport();

private:
    bool failed(const QString &description, const QString &trace, bool result);

    RuleSession &m_session;
    RuleEngineHost &m_host;
    ScriptEvaluator m_scriptRule;
};
