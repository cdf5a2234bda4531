#pragma once

// A receive session for the rule engine: a fresh program folder with its
// catalog, an account whose rules the test sets, a stopped clock, and a host
// that records the list edits it is asked for.
#include "FakeClock.h"
#include "LogLines.h"
#include "MimeMessage.h"
#include "RuleEngine.h"
#include "RuleFixture.h"
#include "globals.h"

#include <QStringList>

#include <memory>

class RecordingHost final : public RuleEngineHost
{
public:
    void SubscribeToList(const QString &listFile, const QString &text, bool unlessListed) override
    {
        calls << QStringLiteral("SubscribeToList(%1|%2%3)")
                     .arg(listFile, text,
                          unlessListed ? QStringLiteral("|unless listed") : QString());
    }
    void RemoveAddress(const QString &listFile, const QString &address) override
    {
        calls << QStringLiteral("RemoveAddress(%1|%2)").arg(listFile, address);
    }
    void SubscribeToDB(const QString &location, const QString &address, qint16 subscribeType,
                       bool unlessListed) override
    {
        calls << QStringLiteral("SubscribeToDB(%1|%2|%3%4)")
                     .arg(location, address)
                     .arg(subscribeType)
                     .arg(unlessListed ? QStringLiteral("|unless listed") : QString());
    }

    QStringList calls;
};

class RuleEngineFixture
{
public:
    RuleEngineFixture()
    {
        session.Account = clsAccountPtr::create();
        session.Account->Name = QStringLiteral("Sales");
        session.Catalog = base.catalog;
        Globals::g_bOutboxChanged = 0;
    }

    void addRule(const QString &name, const QString &condition, const QString &action)
    {
        auto rule = clsRulePtr::create();
        rule->Name = name;
        rule->Condition = condition;
        rule->Action = action;
        session.Account->Rules->append(rule);
    }

    static std::unique_ptr<MimeMessage> message(const QByteArray &bytes)
    {
        auto parsed = std::make_unique<MimeMessage>();
        parsed->LoadText(bytes);
        return parsed;
    }

    // Runs the rules on a message with the receive window's arguments.
    bool apply(const MimeMessage &mail, const QString &body)
    {
        QStringList recipients;
        for (qint32 i = 1; i <= mail.RecipientCount(); ++i)
            recipients << mail.Recipient(i);
        return engine.ApplyRules(mail.Subject(), mail.FromName(), recipients.join(u';'), body,
                                 QStringLiteral("Sun, 13 Dec 2026 09:00:00 +0000"), mail);
    }

    // The campaigns in the Outbox, ordered by recipient source.
    MailCollection outbox() const
    {
        const auto mails = base.catalog->GetMails(clsMail::Outbox);
        return mails ? *mails : MailCollection();
    }

    // The error log's lines written since the session began.
    QStringList errorLog() const
    {
        return logLines(modUtility::LogFile::Error).mid(m_errorLinesBefore);
    }

    RuleFixture base;
    qsizetype m_errorLinesBefore = logLines(modUtility::LogFile::Error).size();
    FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15))};
    RecordingHost host;
    RuleSession session;
    RuleEngine engine{session, host};
};

inline const QString CrLf = QStringLiteral("\r\n");
