/*
 * Runs the campaign editor's pre-send checks in a fixed order and reads the send-count box as a
 * range. Findings collects messages: questions such as a missing subject or an empty body are
 * appended and checking goes on, while the first refusal is appended and the list returned at
 * once. ParseSendRange splits the count text into start and end, which rangeFinding then compares
 * with the recipient kind; SendRangeOf gives the stored form of the same text. SentBefore and
 * ResumeQuestion serve a campaign that was partly sent before.
 */
#include "CampaignChecks.h"

#include "NumericText.h"
#include "RecipientSources.h"
#include "SendStatus.h"
#include "TextHelpers.h"

namespace CampaignChecks {

namespace {

const QString NotSent = QStringLiteral("The message could not be sent.");
const QString RangeHelp =
    QStringLiteral("Please specify a valid message range or enter 'All' to send all messages.");
const QString InvalidRange = QStringLiteral("Invalid message range in the 'Send ... Message' box.");
const QString InvalidNumberRange = QStringLiteral("Invalid message number range.");

bool isAll(const QString &text)
{
    return text.trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
}

double numberOf(const QString &text)
{
    // Text that is not a regional number counts as 0.
    return NumericText::RegionalNumber(text).value_or(0);
}

Finding refusal(const QString &text, Focus focus)
{
    // A plain refusal: warning icon, product-name title and no question to answer.
    return {text, QMessageBox::Warning, false, false, focus};
}

// The range checks against the recipient kind (the count text is neither
// empty nor "All").
std::optional<Finding> rangeFinding(qint32 addressType, const QString &start, const QString &end)
{
    const double first = numberOf(start);
    // Example: for a single address, "1-5" gives start 1 and passes this check, while "3" gives
    // start 1 and end 3 and also passes.
    if (addressType == modUtility::SingleAddress && first != 1)
        return refusal(InvalidNumberRange + CrLf
                           + QStringLiteral("You have only 1 email address to send. Please enter "
                                            "'All' or '1'in the 'Send ... Message' box."),
                       Focus::txtNumMessage);
    // An Outlook folder passes only with start 1 and no end, so "10", read as 1 to 10, is refused.
    if (addressType == modUtility::OutlookFolder && !(first == 1 && end.isEmpty()))
        return refusal(InvalidNumberRange + CrLf
                           + QStringLiteral("You can only send all the address in outlook folder. "
                                            "Please enter 'All' in the 'Send ... Message' box."),
                       Focus::txtNumMessage);
    // Example: "20-5" gives first 20 and end 5 and is refused; equal bounds such as "5-5" pass.
    if (!end.isEmpty() && numberOf(end) < first)
        return refusal(InvalidRange + CrLf
                           + QStringLiteral("The start position can not bigger than end position."),
                       Focus::txtNumMessage);
    return std::nullopt;
}

} // namespace

QList<Finding> Findings(const Input &input)
{
    QList<Finding> findings;
    // Each refusal returns everything gathered so far plus itself, so earlier questions stay in
    // front of it.
    const auto refuse = [&findings](const Finding &finding) {
        findings.append(finding);
        return findings;
    };
    if (input.account.isEmpty())
        return refuse(refusal(NotSent + CrLf
                                  + QStringLiteral("Please select a mail account you want to send "
                                                   "the message From."),
                              Focus::cboFrom));
    if (input.addressType == modUtility::InvalidAddress)
        return refuse(refusal(NotSent + CrLf + CrLf
                                  + QStringLiteral("You must specify a correct mailing list or "
                                                   "recipient for the message."),
                              Focus::txtTo));
    // Only a question: checking goes on after it.
    if (input.subject.isEmpty())
        findings.append({QStringLiteral("This message has no subject. Select OK to sent anyway."),
                         QMessageBox::Warning, false, true, Focus::txtSubject});
    if (input.count.isEmpty())
        return refuse(refusal(RangeHelp, Focus::txtNumMessage));
    QString start;
    QString end;
    if (!ParseSendRange(input.count, start, end))
        return refuse(refusal(InvalidRange + CrLf + RangeHelp, Focus::txtNumMessage));
    // "All" skips the range checks, since it already reads as 1 to the last recipient.
    if (!isAll(input.count))
        if (const auto finding = rangeFinding(input.addressType, start, end))
            return refuse(*finding);
    if (input.sendTime == SendRules
        && (input.addressType == modUtility::SingleAddress
            || input.addressType == modUtility::OutlookFolder))
        return refuse({QStringLiteral("The 'Send Rules' option can only be applied to text file or "
                                      "Database mailing list. Please select another option and "
                                      "try again."),
                       QMessageBox::Information, true, false, Focus::cboSentTime});
    // secsTo is negative only when the chosen time is before now; an equal time passes.
    if (input.sendTime == SendAt && input.now.secsTo(input.sendAt) < 0)
        return refuse(refusal(QStringLiteral("The 'Send Time' you specified is earlier than now.")
                                  + CrLf
                                  + QStringLiteral("Please specify a valid time you want to send "
                                                   "this message."),
                              Focus::dtSentTime));
    // The empty-body question comes last, after every refusal has had its turn.
    if (input.bodyEmpty)
        findings.append({QStringLiteral("The message body is empty, Select OK to sent anyway."),
                         QMessageBox::Information, true, true, Focus::Body});
    return findings;
}

bool ParseSendRange(const QString &text, QString &start, QString &end)
{
    const QString trimmed = text.trimmed();
    const qsizetype dash = trimmed.indexOf(QLatin1Char('-'));
    // No dash, or a dash in front, reads the text as "All" or as one count N meaning 1 to N.
    if (dash <= 0) {
        if (isAll(trimmed)) {
            start = QStringLiteral("1");
            end.clear();
            return true;
        }
        if (!NumericText::IsNumeric(trimmed))
            return false;
        start = QStringLiteral("1");
        end = trimmed;
        return true;
    }
    // Example: " 5 - 20 " trims to "5 - 20" with the dash at 2, giving start "5" and end "20";
    // "5-" gives an empty end, up to the last recipient.
    start = trimmed.left(dash).trimmed();
    end = trimmed.mid(dash + 1).trimmed();
    if (!NumericText::IsNumeric(start))
        return false;
    return end.isEmpty() || NumericText::IsNumeric(end);
}

std::optional<QString> SendRangeOf(const QString &text)
{
    if (isAll(text))
        return QStringLiteral("1-");
    // Only spaces are removed here, so "5 - 20" becomes "5-20".
    if (text.indexOf(QLatin1Char('-')) >= 1)
        return QString(text).remove(QLatin1Char(' '));
    if (NumericText::IsNumeric(text))
        return QStringLiteral("1-") + text.trimmed();
    return std::nullopt;
}

qint32 SentBefore(qint32 campaignId, qint32 numberofEmailSent)
{
    // An entry that is no number reads as 0 through toInt, and the stored count then wins.
    const qint32 stored = modUtility::ReadSendStatus(campaignId).toInt();
    return qMax(stored, numberofEmailSent);
}

QString ResumeQuestion(qint32 sentCount)
{
    return QStringLiteral("You have already sent ") + QString::number(sentCount)
           + QStringLiteral(" emails last time. Do you want to continue to send the rest of the "
                            "emails?")
           + CrLf + CrLf + QStringLiteral("- Click 'Yes' if you want to resume sending") + CrLf
           + QStringLiteral("- Click 'No' if you want to start sending from beginning (send "
                            "messages to all recipients)");
}

} // namespace CampaignChecks
