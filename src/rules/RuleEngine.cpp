#include "RuleEngine.h"

#include "LocationMasking.h"
#include "LogFiles.h"
#include "MimeMessage.h"
#include "RuleActions.h"
#include "RuleDescription.h"
#include "TextHelpers.h"
#include "clsScript.h"

namespace {

// A normal run's log keeps this many characters of each value it fills into
// a condition, so a large body does not flood it; a test run's report shows
// the values whole.
constexpr qsizetype kLoggedValueLength = 1000;

QString truthText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

RuleCollection rulesOf(const RuleSession &session)
{
    return session.Account ? *session.Account->Rules : RuleCollection();
}

// Closes the session log's entry for one message.
void endOfRules(QString &log, bool applied)
{
    log += QString(40, u'=');
    modUtility::WriteErrorLog(QStringLiteral("ApplyRulesEnd: bApplyRule=") + truthText(applied));
}

} // namespace

RuleEngine::RuleEngine(RuleSession &session, RuleEngineHost &host)
    : m_session(session)
    , m_host(host)
{
    QString error;
    if (!m_scriptRule.AddCode(clsScript::ScriptCode(), &error))
        modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_Form_Load error: ") + error);
}

bool RuleEngine::ApplyRules(const QString &subject, const QString &from, const QString &recipients,
                            const QString &body, const QString &date, const MimeMessage &message)
{
    QString &log = m_session.m_sSessionLog;
    log += QStringLiteral("Message From: ") + from + CrLf + QStringLiteral("Message Subject: ")
           + subject + CrLf + CrLf;
    modUtility::WriteErrorLog(QStringLiteral("ApplyRules: From=") + from
                              + QStringLiteral(", Subject=") + subject);
    const RuleCollection rules = rulesOf(m_session);
    // The texts a rule reads cost more to build than the rest of receiving
    // a message: without a rule they are not built.
    if (rules.isEmpty()) {
        endOfRules(log, false);
        return false;
    }

    const RuleMessage received{subject, from, recipients, body, date, message, message.ReplyTo()};
    RuleActions actions(m_session, m_host);
    // The subject stands between blanks, so a word list can match its first
    // and last words.
    const QString spacedSubject = QLatin1Char(' ') + subject + QLatin1Char(' ');
    const ScriptBindings bindings =
        clsScript::ConditionFieldBindings(spacedSubject, from, recipients, body);

    bool result = false;
    bool held = false;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const clsRule &rule = *rules.at(i);
        if (m_session.TestRule)
            log += QStringLiteral("Apply Rule") + QString::number(i + 1) + QStringLiteral(": ")
                   + rule.Name + CrLf;
        // The trace holds the whole body: it is made only for a failure.
        const auto trace = [&](bool withAction) {
            QString text = QStringLiteral("Condition: ") + rule.Condition + QStringLiteral(", ")
                           + subject + QStringLiteral(", ") + from + QStringLiteral(", ")
                           + recipients + QStringLiteral(", ") + body;
            if (withAction)
                text += CrLf + QStringLiteral("Action: ") + modUtility::MaskPasswords(rule.Action);
            return text;
        };

        // What is evaluated binds the message's text to the placeholders, so
        // nothing received is read as script; the log shows the condition
        // with that text filled in.
        QString shown;
        held = true;
        if (!rule.Condition.isEmpty()) {
            const ConditionResult tested =
                m_scriptRule.EvalCondition(clsScript::QuoteSpaced(rule.Condition), bindings);
            if (!tested.ok())
                return failed(tested.error, trace(false), result);
            held = tested.holds;
            shown = clsScript::QuoteSpaced(clsScript::ReplaceConditionField(
                rule.Condition, spacedSubject, from, recipients, body,
                m_session.TestRule ? clsScript::WholeValues : kLoggedValueLength));
        }
        log += QStringLiteral("Condition Testing: ") + truthText(held) + QStringLiteral(" - ")
               + shown + CrLf;

        if (held) {
            if (!rule.Action.isEmpty()) {
                result = true;
                if (const auto ruleActions = clsScript::ConvertScriptToAction(rule.Action)) {
                    const QString sender = message.FromAddress();
                    for (const clsActionPtr &action : *ruleActions) {
                        const QString error = actions.Run(rule.Name, *action, received, sender);
                        if (!error.isEmpty())
                            return failed(error, trace(true), result);
                    }
                }
            }
        }
        log += QStringLiteral("Completed message rule: ") + rule.Name + CrLf + QString(40, u'-')
               + CrLf;
    }
    endOfRules(log, held);
    return result;
}

bool RuleEngine::failed(const QString &description, const QString &trace, bool result)
{
    m_session.m_sSessionLog += QStringLiteral("Error: ") + description + CrLf
                               + QStringLiteral(" - ") + trace + CrLf + QString(40, u'=');
    modUtility::WriteErrorLog(QStringLiteral("frmReceiveMail_ApplyRules error: ") + description
                              + QStringLiteral(" - ") + trace);
    return result;
}

void RuleEngine::InitializeTestRuleReport()
{
    const QString heavyLine = QString(46, u'-') + CrLf;
    QString report = QStringLiteral("Message Rules:") + CrLf + heavyLine;
    const RuleCollection rules = rulesOf(m_session);
    if (rules.isEmpty()) {
        report += QStringLiteral("Not rule apply to this account") + CrLf + heavyLine;
    } else {
        for (qsizetype i = 0; i < rules.size(); ++i) {
            const clsRule &rule = *rules.at(i);
            QString condition = rule.Condition; // the reader consumes its text
            const auto conditions = clsScript::ConvertScriptToCondition(condition);
            const auto ruleActions = clsScript::ConvertScriptToAction(rule.Action);
            report += QStringLiteral("Rule") + QString::number(i + 1) + QStringLiteral(": ")
                      + rule.Name + CrLf
                      + RuleDescription::RulesDescription(conditions ? &*conditions : nullptr,
                                                          ruleActions ? &*ruleActions : nullptr)
                      + QStringLiteral("Condition : ") + rule.Condition + CrLf
                      + QStringLiteral("Action: ") + modUtility::MaskPasswords(rule.Action) + CrLf
                      + CrLf;
        }
        report += QStringLiteral("Processing Rules") + CrLf + QString(40, u'-') + CrLf;
    }
    m_session.m_sSessionLog = report;
}
