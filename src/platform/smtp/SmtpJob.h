#pragma once

#include "MailContent.h"
#include "SmtpSession.h"
#include "SmtpTypes.h"

#include <QDateTime>

// One message handed to a sender: a copy of the mail object's content and
// delivery settings, taken when it was submitted.
struct SmtpJob
{
    MailContent content;
    SmtpServer server;
    bool xverp = false;
    QString logFile;
    qint32 key = 0;
    QString param;
};

// What became of one job.
struct SmtpJobReport
{
    SmtpResult result;
    qint32 key = 0;
    QString param;
    QString sender;
    QString recipients; // the addresses, joined by ","
};

// The report of a job with this outcome.
SmtpJobReport reportOf(const SmtpJob &job, const SmtpResult &result);

// A job whose message has been composed, ready to go out.
class PreparedJob
{
public:
    explicit PreparedJob(SmtpJob job);

    // Sends the message through the session (see SmtpSession::send).
    SmtpJobReport send(SmtpSession &session, SmtpSession::After after,
                       const SmtpSession::NextMessage &next = {}) const;

    // Whether this job may have its envelope written ahead behind the
    // previous one: same server, and no dialogue log for either.
    bool canFollow(const PreparedJob &previous) const;
    const SmtpEnvelope &envelope() const { return m_envelope; }
    const SmtpJob &job() const { return m_job; }

private:
    SmtpJob m_job;
    QDateTime m_date; // when it was composed
    SmtpEnvelope m_envelope;
    SmtpContent m_message;
};
