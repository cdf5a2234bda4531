/*
 * Converts between a stored clsAccount and the text-and-tick AccountFormState that the account
 * windows edit, and checks the user's entries. A window calls Load to fill its boxes. ValidSheet,
 * or ValidWizardPage for each page, returns the first refused entry together with its tab and the
 * box to focus. Store copies the state back into the account, using the rules that TickedRules
 * builds from the ticked rows, and Save then adds or updates the account in the catalog. Number
 * fields go through NumericText: LeadingNumber for the stored counts, and RegionalNumber for ports
 * and minutes.
 */
#include "AccountForm.h"

#include "AddressCheck.h"
#include "Clock.h"
#include "NumericText.h"
#include "PathHelpers.h"
#include "StoredDateTime.h"
#include "clsCatalog.h"

#include <QSet>

namespace AccountForm {
namespace {

using NumericText::IsNumeric;
using NumericText::LeadingNumber;
using NumericText::RegionalNumber;

// Zero becomes an empty box, so an unset number is shown blank: 0 gives "", 15 gives "15".
QString shownNumber(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

// A numeric text whose value also fits the field it is stored in: a value
// beyond the field's width is refused like any other bad entry.
bool fitsInt16(const QString &text)
{
    // IsNumeric is tested first, and the leading number must then fit 16 bits; "40000" is numeric
    // but is refused because ToInt16 gives nothing.
    return IsNumeric(text) && NumericText::ToInt16(LeadingNumber(text)).has_value();
}

bool fitsInt32(const QString &text)
{
    return IsNumeric(text) && NumericText::ToInt32(LeadingNumber(text)).has_value();
}

// A port the connection can use: a number from 1 to 65535, read as sending
// and receiving read it. An empty box passes elsewhere (the default port).
bool portFits(const QString &text)
{
    // Text that does not parse, or whose value does not fit 32 bits, fails; then the range
    // decides: "0" and "65536" are refused, while "110" passes.
    const std::optional<double> number = RegionalNumber(text);
    const std::optional<qint32> port = number ? NumericText::ToInt32(*number) : std::nullopt;
    return port && *port >= 1 && *port <= 65535;
}

bool minutesFit(const QString &text)
{
    // Only parsing and a 32-bit fit are checked, with no range, so "0" or a negative number passes
    // here.
    const std::optional<double> minutes = RegionalNumber(text);
    return minutes && NumericText::ToInt32(*minutes).has_value();
}

QString illegalNameMessage()
{
    return QStringLiteral("The Accoount name can not include character '\\ / : * ? \" < > |'\r\n"
                          "Please correct the account name you have enter.");
}

// The sheet keeps programTitle true except for the illegal-name message; every wizard failure
// passes false.
AccountCheckFailure failure(const QString &message, int tab, const char *control,
                            bool programTitle = true)
{
    return {message, tab, QLatin1String(control), programTitle};
}

} // namespace

// SMTPPort is read from the account's STMPPort field, and Store writes it back to the same field.
AccountFormState Load(const clsAccount &account)
{
    AccountFormState state;
    state.Name = account.Name;
    state.UserName = account.Username;
    state.UserOrganization = account.UserOrganization;
    state.UserEmail = account.UserEmail;
    state.ReplyEmail = account.ReplyEmail;
    state.POPServer = account.POPServer;
    state.POPPort = account.POPPort;
    state.SMTPServer = account.SMTPServer;
    state.SMTPPort = account.STMPPort;
    state.POPUserName = account.POPUserName;
    state.POPPassword = account.POPPassword;
    // Any non-zero Authenticate counts as on; when it is off, the user and password boxes stay
    // empty even if the account holds values.
    state.Authentication = account.Authenticate != 0;
    if (state.Authentication) {
        state.AuthUserName = account.AuthUserName;
        state.AuthPassword = account.AuthPassword;
    }
    state.TimeOut = account.Timeout.isEmpty() ? QStringLiteral("60") : account.Timeout;
    state.CheckMail = account.CheckTime != 0;
    state.Minutes = shownNumber(account.CheckTime);
    state.GetNumberMsg = shownNumber(account.MsgPerTime);
    state.SubscribeList = account.SubscribeList;
    // Only the exact value 1 ticks these boxes; a stored 2 shows unticked, and Store then writes
    // 0.
    state.DeleteSubscribe = account.ExtraInteger1 == 1;
    state.TwiceOnly = account.ExtraInteger2 == 1;
    state.TimeIdle = shownNumber(account.IdleTime);
    state.SendGroup = shownNumber(account.SendGroup);
    state.SSL = account.UsesSecureConnection();
    return state;
}

void Store(const AccountFormState &state, clsAccount &account, bool newAccount, Window window,
           const RuleCollectionPtr &rules)
{
    // A null collection becomes an empty one, so account.Rules is never null after Store.
    account.Rules = rules ? rules : RuleCollectionPtr::create();
    account.Name = state.Name;
    account.Username = state.UserName;
    account.UserOrganization = state.UserOrganization;
    account.UserEmail = state.UserEmail;
    account.ReplyEmail = state.ReplyEmail;
    account.POPServer = state.POPServer;
    account.POPPort = state.POPPort;
    account.POPUserName = state.POPUserName;
    account.POPPassword = state.POPPassword;
    account.SMTPServer = state.SMTPServer;
    account.STMPPort = state.SMTPPort;
    account.Timeout = state.TimeOut;
    account.Authenticate = state.Authentication ? 1 : 0;
    // The authentication user and password are copied even when authentication is off.
    account.AuthUserName = state.AuthUserName;
    account.AuthPassword = state.AuthPassword;
    account.SubscribeList = state.SubscribeList;
    // For example, Minutes "15" gives CheckTime 15; text that does not parse or fit gives 0.
    // LastCheck is reset to now only while checking is on, so an unticked account keeps its old
    // LastCheck.
    if (state.CheckMail) {
        account.CheckTime =
            NumericText::ToInt32(RegionalNumber(state.Minutes).value_or(0)).value_or(0);
        account.LastCheck = StoredDateTime::ToGeneralText(Clock::currentDateTime());
    } else {
        account.CheckTime = 0;
    }
    // The checks keep these within their fields; a test of unchecked
    // values gets 0 for a number that does not fit.
    account.MsgPerTime = NumericText::ToInt16(LeadingNumber(state.GetNumberMsg)).value_or(0);
    account.ExtraInteger1 = state.DeleteSubscribe ? 1 : 0;
    account.ExtraInteger2 = state.TwiceOnly ? 1 : 0;
    account.IdleTime = NumericText::ToInt32(LeadingNumber(state.TimeIdle)).value_or(0);
    account.SendGroup = NumericText::ToInt16(LeadingNumber(state.SendGroup)).value_or(0);
    // Only the sheet writes ExtraString1, setting "SSL" or an empty string, and it always clears
    // ExtraString2.
    if (window == Window::Sheet) {
        account.ExtraString1 = state.SSL ? QStringLiteral("SSL") : QString();
        account.ExtraString2.clear();
    }
    // Only a new account gets AccountType 1; a stored account keeps its own type.
    if (newAccount)
        account.AccountType = 1;
}

// The listed set removes duplicate ids and null rules are skipped. For example, account rules {3}
// with all = {1, 3} give row 3 ticked and then row 1 unticked.
QList<AccountRuleRow> RuleRows(const clsAccount &account, const RuleCollection &all)
{
    QList<AccountRuleRow> rows;
    QSet<qint32> listed;
    const auto add = [&](const clsRulePtr &rule, bool ticked) {
        if (!rule || listed.contains(rule->id))
            return;
        listed.insert(rule->id);
        rows.append({rule->id, rule->Name, ticked});
    };
    if (account.Rules) {
        for (const clsRulePtr &rule : *account.Rules)
            add(rule, true);
    }
    for (const clsRulePtr &rule : all)
        add(rule, false);
    return rows;
}

RuleCollectionPtr TickedRules(const QList<AccountRuleRow> &rows, clsCatalog &catalog)
{
    auto rules = RuleCollectionPtr::create();
    for (const AccountRuleRow &row : rows) {
        if (!row.ticked)
            continue;
        // A ticked id that the catalog no longer returns is dropped without any message.
        if (clsRulePtr rule = catalog.GetRule(clsRule::MessageRule, row.id))
            rules->append(rule);
    }
    return rules;
}

std::optional<AccountCheckFailure> ValidSheet(const AccountFormState &state, clsCatalog &catalog,
                                              qint32 accountId)
{
    // The checks run in tab order and return the first failure, so the name is checked first:
    // empty, then characters not allowed in a file name, then already in use.
    if (state.Name.isEmpty())
        return failure(QStringLiteral("Please enter an account name."), GeneralTab, "txtName");
    if (!modUtility::IsValidFileName(state.Name))
        return failure(illegalNameMessage(), GeneralTab, "txtName", false);
    // Campaigns find their account by name, so no two accounts share one,
    // whether new or renamed.
    if (catalog.IsExistAccountName(state.Name, accountId))
        return failure(QStringLiteral("An account already exists with name: '") + state.Name
                           + QStringLiteral("'\r\n\r\nPlease enter a unique account name."),
                       GeneralTab, "txtName");
    // The user's address is required; the reply address is checked only when something is entered.
    if (!modUtility::IsValidEmailAddress(state.UserEmail))
        return failure(QStringLiteral("Please enter a valid Email address."), GeneralTab,
                       "txtUserEmail");
    if (!state.ReplyEmail.isEmpty() && !modUtility::IsValidEmailAddress(state.ReplyEmail))
        return failure(QStringLiteral("Please enter a valid  \"Reply Address\"."), GeneralTab,
                       "txtReplyEmail");
    // An empty port passes; a filled-in port must satisfy portFits.
    if (!state.POPPort.isEmpty() && !portFits(state.POPPort))
        return failure(QStringLiteral("Please enter a valid \"POP3 Port\"."), ServersTab,
                       "txtPOPPort");
    if (!state.SMTPPort.isEmpty() && !portFits(state.SMTPPort))
        return failure(QStringLiteral("Please enter a valid \"SMTP Port\"."), ServersTab,
                       "txtSMTPPort");
    // The time-out needs only to be numeric; no width or range is checked.
    if (!state.TimeOut.isEmpty() && !IsNumeric(state.TimeOut))
        return failure(QStringLiteral("Please enter a valid \"Server Timeout\" value."),
                       AdvancedTab, "txtTimeOut");
    if (state.CheckMail && !minutesFit(state.Minutes))
        return failure(QStringLiteral("Please enter the number of minutes."), AdvancedTab,
                       "txtMinutes");
    if (!state.GetNumberMsg.isEmpty() && !fitsInt16(state.GetNumberMsg))
        return failure(QStringLiteral("Please enter the number of messages to get at one time."),
                       AdvancedTab, "txtGetNumberMsg");
    const auto sendGroupFailure =
        failure(QStringLiteral("Please enter a numeric value."), AdvancedTab, "txtSendGroup");
    // With Idle Time empty, Send Group fails only when it is numeric and too wide, so a
    // non-numeric "abc" passes; with Idle Time set, Send Group must pass fitsInt16.
    if (state.TimeIdle.isEmpty()) {
        // The send group is stored from its text all the same.
        if (!state.SendGroup.isEmpty() && IsNumeric(state.SendGroup) && !fitsInt16(state.SendGroup))
            return sendGroupFailure;
        return std::nullopt;
    }
    if (!fitsInt32(state.TimeIdle))
        return failure(QStringLiteral("Please enter numeric value for Idle Time."), AdvancedTab,
                       "txtTimeIdle");
    if (!fitsInt16(state.SendGroup))
        return sendGroupFailure;
    return std::nullopt;
}

// Page 2 checks the name and addresses, page 3 the SMTP port, idle time, send group and time-out,
// and page 4 the POP3 port, minutes and message count. Every failure carries the window's caption
// and uses the page number as its tab.
std::optional<AccountCheckFailure> ValidWizardPage(int page, const AccountFormState &state,
                                                   clsCatalog &catalog, qint32 accountId)
{
    const auto wizardFailure = [page](const QString &message, const char *control) {
        return failure(message, page, control, false);
    };
    switch (page) {
    case 2:
        if (state.Name.isEmpty())
            return wizardFailure(QStringLiteral("Please specify a name for your mail account."),
                                 "txtName");
        if (!modUtility::IsValidFileName(state.Name))
            return wizardFailure(illegalNameMessage(), "txtName");
        if (catalog.IsExistAccountName(state.Name, accountId))
            return wizardFailure(
                QStringLiteral("An account name already exists with this name '") + state.Name
                    + QStringLiteral("'\r\n\r\nPlease enter an unique account name."),
                "txtName");
        if (!modUtility::IsValidEmailAddress(state.UserEmail))
            return wizardFailure(QStringLiteral("Please enter a valid Email address."),
                                 "txtUserEmail");
        if (!state.ReplyEmail.isEmpty() && !modUtility::IsValidEmailAddress(state.ReplyEmail))
            return wizardFailure(QStringLiteral("Please enter a valid  \"Reply Address\"."),
                                 "txtReplyEmail");
        return std::nullopt;
    case 3: {
        if (!state.SMTPPort.isEmpty() && !portFits(state.SMTPPort))
            return wizardFailure(QStringLiteral("Please enter a valid \"SMTP Port\"."),
                                 "txtSMTPPort");
        const QString sendGroupMessage =
            QStringLiteral("Please enter a numeric value for 'Send Group' setting.");
        if (!state.TimeIdle.isEmpty()) {
            const std::optional<double> idle = RegionalNumber(state.TimeIdle);
            // The wizard accepts idle times from 1 to 300 only, so "0" and "301" are refused and
            // "300" passes, while the sheet needs only a 32-bit fit.
            if (!idle || *idle < 1 || *idle > 300)
                return wizardFailure(QStringLiteral("Please enter a numeric value between 1 - 300 "
                                                    "for 'Time Idle' setting."),
                                     "txtTimeIdle");
            if (!fitsInt16(state.SendGroup))
                return wizardFailure(sendGroupMessage, "txtSendGroup");
        } else if (!state.SendGroup.isEmpty() && IsNumeric(state.SendGroup)
                   && !fitsInt16(state.SendGroup)) {
            return wizardFailure(sendGroupMessage, "txtSendGroup");
        }
        if (!state.TimeOut.isEmpty() && !IsNumeric(state.TimeOut))
            return wizardFailure(
                QStringLiteral(
                    "Please enter a valid numeric value for \"Server Timeout\" setting."),
                "txtTimeOut");
        return std::nullopt;
    }
    case 4:
        if (!state.POPPort.isEmpty() && !portFits(state.POPPort))
            return wizardFailure(QStringLiteral("Please enter a valid \"POP3 Port\"."),
                                 "txtPOPPort");
        if (state.CheckMail && !minutesFit(state.Minutes))
            return wizardFailure(QStringLiteral("Please enter valid time interval value."),
                                 "txtMinutes");
        if (!state.GetNumberMsg.isEmpty() && !fitsInt16(state.GetNumberMsg))
            return wizardFailure(
                QStringLiteral("Please enter the number of messages to be sent at one time."),
                "txtGetNumberMsg");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

clsAccountPtr Save(clsCatalog &catalog, const clsAccountPtr &account, bool newAccount)
{
    // newAccount chooses between AddAccount and UpdateAccount; whichever the catalog returns is
    // passed straight on.
    return newAccount ? catalog.AddAccount(account) : catalog.UpdateAccount(account);
}

QString SaveFailedMessage()
{
    return QStringLiteral("The mail account could not be saved. The reason is in the error log.");
}

} // namespace AccountForm
