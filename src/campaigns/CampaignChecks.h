#pragma once

#include <QDateTime>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <optional>

// The checks the campaign editor runs before it sends or re-queues a
// campaign, and the reading of its send-count box into the campaign's
// SendRange ("start-end", an empty end meaning up to the last recipient).
namespace CampaignChecks {

// The send-time modes, the entries of cboSentTime.
enum SendTime : int { NoSendTime = -1, SendNow = 0, SendAt = 1, SendRules = 2 };

// The control a finding moves the focus to.
enum class Focus { cboFrom, txtTo, txtSubject, txtNumMessage, cboSentTime, dtSentTime, Body };

// One message of the checks.
struct Finding
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    // Titled with the window's caption, else with the product name.
    bool captionTitle = false;
    // OK and Cancel: OK goes on with the next check, Cancel refuses.
    bool question = false;
    Focus focus = Focus::cboFrom;
};

// What the checks look at, read from the window.
struct Input
{
    QString account;        // the text of cboFrom
    qint32 addressType = 0; // modUtility::AddressType of the To text
    QString subject;
    QString count; // the text of txtNumMessage
    int sendTime = SendNow;
    QDateTime sendAt; // the picker's value
    QDateTime now;
    bool bodyEmpty = false;
};

// The messages of the checks in their order, ending with the first that
// refuses without a question; empty when every check passes. The window
// shows them in turn: a question answered OK goes on to the next one.
QList<Finding> Findings(const Input &input);

// Splits the count text into start and end. False when it is not one of
// "All" (any case), a number N (1 to N) or "start-end" with an optional end.
bool ParseSendRange(const QString &text, QString &start, QString &end);

// The SendRange the count text gives ("All" -> "1-", "5 - 20" -> "5-20",
// "10" -> "1-10"); nothing when the text gives none and the stored range
// stays.
std::optional<QString> SendRangeOf(const QString &text);

// The count of recipients already sent: the larger of the campaign's
// send.sts entry and its stored count.
qint32 SentBefore(qint32 campaignId, qint32 numberofEmailSent);

// The question asked when part of the campaign was sent before.
QString ResumeQuestion(qint32 sentCount);

} // namespace CampaignChecks
