/*
 * Talks to the e-mail tracking service over https. The TrackingServiceRequest functions build each
 * form-encoded request body and read the replies, where a reply starting with "100" carries the
 * wanted value after the code. TrackingClient derives the request page from the program settings,
 * refusing any address that is not https, and posts through its own HTTP client set up with the
 * preference proxy. The send window calls CreateTrackingCampaign, TrackingSendStart and
 * TrackingSendStop in that order; the stop call stores the campaign id in the registry under the
 * account's name, where the receive window's UpdateBounceBack finds it. CreateAccount saves the
 * account id that later campaign requests send as AccountID.
 */
#include "TrackingClient.h"

#include "Clock.h"
#include "HttpRequest.h"
#include "LocationMasking.h"
#include "LogFiles.h"
#include "RegistryAPI.h"
#include "SendLogs.h"
#include "TextHelpers.h"
#include "clsPreference.h"
#include "clsRegister.h"

#include <QNetworkProxy>
#include <QUrl>

using modUtility::URLEncode;
using modUtility::WriteErrorLog;

namespace {

// Two minutes per request.
constexpr int kRequestTimeoutMs = 120000;
const QString kServicePath = QStringLiteral("/mytracking");
const QString kRequestPage = QStringLiteral("/server.asp");
const QString kDashboardLogIn = QStringLiteral("/app.asp?action=LogIn&ID=");
// The three-character code that opens a reply reporting success.
const QString kSuccessCode = QStringLiteral("100");

// "key=value" pairs joined by "&", after "action=" and the action's name.
QString body(const QString &action, std::initializer_list<QPair<QString, QString>> pairs)
{
    // Values are appended as given, so each caller must encode any value that could hold "&" or
    // "=".
    QString text = QStringLiteral("action=") + action;
    for (const auto &[key, value] : pairs)
        text += QLatin1Char('&') + key + QLatin1Char('=') + value;
    return text;
}

QString number(qint32 value)
{
    // Numbers go unencoded: their text holds only digits and a possible minus sign.
    return QString::number(value);
}

void setUpProxy(HttpClient &http)
{
    // Preferences are read afresh for each client, so a proxy change applies to the next client
    // made.
    clsPreference preferences;
    preferences.GetSettings();
    UsePreferenceProxy(http, preferences, QStringLiteral("TrackingClient: "));
}

} // namespace

namespace TrackingServiceRequest {

QString CreateCampaign(const QString &subject, const QString &mailTo, const QString &accountId,
                       const QDateTime &when)
{
    // The pattern is fixed rather than the locale's: a send at 10:15 on 31 January 2024 is named
    // "Campaign 01/31/24 10:15".
    const QString name =
        QStringLiteral("Campaign ") + when.toString(QStringLiteral("MM/dd/yy HH:mm"));
    return body(QStringLiteral("CreateCampaign"),
                {{QStringLiteral("name"), URLEncode(name)},
                 {QStringLiteral("Subject"), URLEncode(subject)},
                 {QStringLiteral("MailingList"), URLEncode(modUtility::MaskPasswords(mailTo))},
                 {QStringLiteral("AccountID"), URLEncode(accountId)},
                 {QStringLiteral("Filename"), QString()},
                 {QStringLiteral("Cost"), QStringLiteral("0")},
                 {QStringLiteral("DefRev"), QStringLiteral("0")}});
}

QString StartSendEmail(const QString &campaignId)
{
    return body(QStringLiteral("StartSendEmail"),
                {{QStringLiteral("CampaignID"), URLEncode(campaignId)}});
}

QString StopSendEmail(const QString &campaignId, const QString &total, qint32 unsent,
                      qint32 skipped)
{
    // The total is the engine's count as text; encoding leaves its digits as
    // they are and keeps anything else from adding pairs.
    return body(QStringLiteral("StopSendEmail"),
                {{QStringLiteral("CampaignID"), URLEncode(campaignId)},
                 {QStringLiteral("Total"), URLEncode(total)},
                 {QStringLiteral("Unsent"), number(unsent)},
                 {QStringLiteral("Skipped"), number(skipped)}});
}

QString UpdateBounceBack(const QString &campaignId, qint32 bounce)
{
    return body(QStringLiteral("UpdateBounceBack"),
                {{QStringLiteral("CampaignID"), URLEncode(campaignId)},
                 {QStringLiteral("Bounce"), number(bounce)}});
}

QString CreateAccount(const TrackingAccountForm &form)
{
    return body(QStringLiteral("CreateAccount"),
                {{QStringLiteral("name"), URLEncode(form.name)},
                 {QStringLiteral("Email"), URLEncode(form.Email)},
                 {QStringLiteral("company"), URLEncode(form.company)},
                 {QStringLiteral("Address"), URLEncode(form.Address)},
                 {QStringLiteral("City"), URLEncode(form.City)},
                 {QStringLiteral("State"), URLEncode(form.State)},
                 {QStringLiteral("Postcode"), URLEncode(form.Postcode)},
                 {QStringLiteral("Country"), URLEncode(form.Country)},
                 {QStringLiteral("Fax"), URLEncode(form.Fax)},
                 {QStringLiteral("WebSite"), URLEncode(form.WebSite)},
                 {QStringLiteral("phone"), URLEncode(form.phone)},
                 {QStringLiteral("CardAddress"), URLEncode(form.CardAddress)},
                 {QStringLiteral("CardName"), URLEncode(form.CardName)},
                 {QStringLiteral("CardNo"), URLEncode(form.CardNo)},
                 {QStringLiteral("CardType"), URLEncode(form.CardType)},
                 {QStringLiteral("CardExpiry"), URLEncode(form.CardExpiry)},
                 {QStringLiteral("SecCode"), URLEncode(form.SecCode)}});
}

std::optional<QString> SuccessPayload(const QString &reply)
{
    // Blanks around the reply are ignored: " 100 4711 " gives "4711", and a reply starting "200"
    // gives nothing.
    const QString trimmed = reply.trimmed();
    if (!trimmed.startsWith(kSuccessCode))
        return std::nullopt;
    return AfterCode(trimmed);
}

QString AfterCode(const QString &reply)
{
    // The first three characters are dropped whatever they are: "404 Not found" gives "Not found",
    // and a reply of three characters or fewer gives an empty text.
    return reply.trimmed().mid(3).trimmed();
}

} // namespace TrackingServiceRequest

TrackingClient::TrackingClient()
{
    // The timeout and proxy are set once here, so every request of this client shares them.
    m_http.setTimeoutMs(kRequestTimeoutMs);
    setUpProxy(m_http);
}

QString TrackingClient::ServiceBase(QString *refusal)
{
    const QString address = Globals::g_oRegister.SiteStatsURL().trimmed();
    // Only a strict parse with the https scheme and a host passes; anything else, an empty setting
    // included, is refused.
    QUrl base(address, QUrl::StrictMode);
    if (base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty()) {
        QString path = base.path();
        // Trailing slashes go before the service path is added, and query and fragment are
        // cleared: a settings path "/stats/" gives "/stats/mytracking", an empty path
        // "/mytracking".
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        base.setPath(path + kServicePath);
        base.setQuery(QString());
        base.setFragment(QString());
        return base.toString();
    }
    // The reason is written only when the caller asked for one; the empty result alone marks the
    // refusal.
    if (refusal)
        *refusal =
            QStringLiteral("The tracking service address is not an https address: ") + address;
    return {};
}

QString TrackingClient::RequestPage(QString *refusal)
{
    const QString base = ServiceBase(refusal);
    return base.isEmpty() ? base : base + kRequestPage;
}

QString TrackingClient::TrackingDashboardURL(const QString &accountId, QString *refusal)
{
    const QString base = ServiceBase(refusal);
    if (base.isEmpty())
        return base;
    // Encoded so that no id can add or change a query pair; letters and
    // digits pass unchanged.
    return base + kDashboardLogIn + QString::fromLatin1(QUrl::toPercentEncoding(accountId))
           + QStringLiteral("&src=QRX");
}

bool TrackingClient::post(const QString &body, QString &reply, QString &error)
{
    // A refused address sends nothing and leaves the reason in error; otherwise the reply,
    // possibly empty, is left for the caller to judge.
    const QString page = RequestPage(&error);
    if (page.isEmpty())
        return false;
    reply = modUtility::SendHTTPRequest(m_http, page, body);
    return true;
}

QString TrackingClient::BuildCampaignPostData(const QString &subject, const QString &mailTo)
{
    return TrackingServiceRequest::CreateCampaign(
        subject, mailTo, Globals::g_oRegister.EmailTrackingAccount(), Clock::currentDateTime());
}

QString TrackingClient::GetCampaignID(const QString &reply)
{
    return TrackingServiceRequest::SuccessPayload(reply).value_or(QString());
}

QString TrackingClient::CreateTrackingCampaign(const QString &subject, const QString &mailTo)
{
    QString reply;
    QString error;
    // Three failures are logged apart: a refused address, an empty reply, and a reply without the
    // success code or an id.
    if (!post(BuildCampaignPostData(subject, mailTo), reply, error)) {
        WriteErrorLog(QStringLiteral("frmSendMailX_CreateTrackingCampaign_Error: ") + error);
        return {};
    }
    if (reply.isEmpty()) {
        WriteErrorLog(
            QStringLiteral("CreateTrackingCampaign: GetCampaignID failed - return data empty."));
        return {};
    }
    const QString id = GetCampaignID(reply);
    if (id.isEmpty())
        WriteErrorLog(QStringLiteral("CreateTrackingCampaign: GetCampaignID failed - ") + reply);
    return id;
}

QString TrackingClient::TrackingSendStart(const QString &campaignId)
{
    // Without a campaign id nothing is sent and nothing reaches the pane.
    if (campaignId.isEmpty())
        return {};
    const QString failure =
        QStringLiteral("Tracking Email: Error when issuing 'start sending time'.");
    QString reply;
    QString error;
    if (!post(TrackingServiceRequest::StartSendEmail(campaignId), reply, error)) {
        WriteErrorLog(QStringLiteral("frmSendMailX_TrackingSendStart_error: ") + error);
        return failure + QLatin1Char(' ') + error + CrLf;
    }
    // A reply without the success code reaches only the pane, not the error log.
    if (!TrackingServiceRequest::SuccessPayload(reply))
        return failure + CrLf;
    return {};
}

QString TrackingClient::TrackingSendStop(const QString &campaignId, const QString &account,
                                         const QString &total, qint32 unsent, qint32 skipped)
{
    if (campaignId.isEmpty()) {
        WriteErrorLog(QStringLiteral("TrackingSendStop error: campaign ID is blank."));
        return {};
    }
    const QString request =
        TrackingServiceRequest::StopSendEmail(campaignId, total, unsent, skipped);
    // The times before and after the post go to the error log, showing how long the stop request
    // took.
    WriteErrorLog(QStringLiteral("TrackingSendStop start at ") + SendLogs::NowText());
    QString reply;
    QString error;
    // A refused address returns before the registry write, so the account keeps its earlier
    // campaign for bounce reports.
    if (!post(request, reply, error)) {
        WriteErrorLog(QStringLiteral("frmSendMailX_TrackingSendStop_Error: ") + error
                      + QStringLiteral(". ") + reply);
        return QStringLiteral("Tracking Email Error: ") + error + CrLf;
    }
    WriteErrorLog(QStringLiteral("TrackingSendStop end at ") + SendLogs::NowText());
    QString pane;
    if (!TrackingServiceRequest::SuccessPayload(reply)) {
        pane = QStringLiteral("Tracking Email: Error when issuing 'stop sending time','Total "
                              "address number','Skipped address number' and 'Unsent address "
                              "number'")
               + CrLf;
        WriteErrorLog(QStringLiteral("TrackingSendStop error: ") + reply);
    }
    // Whatever the reply: the account's bounce reports go to this campaign.
    RegistryAPI::CreateRegistryKey(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey);
    RegistryAPI::SetRegistryValue(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey, account,
                                  RegistryAPI::RegSz, campaignId);
    return pane;
}

QString TrackingClient::CreatePreviewCampaign(const QString &subject, const QString &mailTo)
{
    QString reply;
    QString error;
    if (!post(BuildCampaignPostData(subject, mailTo), reply, error)) {
        WriteErrorLog(QStringLiteral("frmPreview_CreateTrackingCampaign_Error: ") + error);
        return {};
    }
    // An empty or unsuccessful reply is not logged here; the preview just gets an empty id.
    return GetCampaignID(reply);
}

void TrackingClient::UpdateBounceBack(const QString &account, qint32 bounce)
{
    const QString prefix = QStringLiteral("frmReceiveMail_UpdateBounceBackEmailTracking_Error: ");
    // The id is the one TrackingSendStop stored for this account; with no id stored, or no
    // returned messages, nothing is sent.
    const QString campaignId =
        RegistryAPI::GetRegistryValue(RegistryAPI::RootKey::CurrentUser, TrackingCampaignKey,
                                      account, RegistryAPI::RegSz, QString())
            .toString();
    if (campaignId.isEmpty() || bounce <= 0)
        return;
    QString reply;
    QString error;
    if (!post(TrackingServiceRequest::UpdateBounceBack(campaignId, bounce), reply, error)) {
        // Failures here go to the mail log rather than the error log, with the reason or the
        // trimmed reply.
        modUtility::WriteMailLog(prefix + error);
        return;
    }
    if (!TrackingServiceRequest::SuccessPayload(reply))
        modUtility::WriteMailLog(prefix + reply.trimmed());
}

QString TrackingClient::CreateAccount(const TrackingAccountForm &form)
{
    QString error;
    const QString page = RequestPage(&error);
    if (page.isEmpty())
        return error;
    // One attempt only: the helper's retry could create a second account.
    m_http.setURL(page);
    QString reply;
    if (!m_http.request(TrackingServiceRequest::CreateAccount(form), reply))
        reply.clear();
    if (reply.trimmed().isEmpty())
        return QStringLiteral("Return data is empty: ") + reply;
    const std::optional<QString> accountId = TrackingServiceRequest::SuccessPayload(reply);
    // Only a success reply with a non-empty id is stored, and the settings are saved at once.
    if (accountId && !accountId->isEmpty()) {
        Globals::g_oRegister.setEmailTrackingAccount(*accountId);
        Globals::g_oRegister.SaveSettings();
        return {};
    }
    const QString message = TrackingServiceRequest::AfterCode(reply);
    // A reply without the success code gives its own message, so "300 Card declined" returns "Card
    // declined".
    if (!accountId && !message.isEmpty())
        return message;
    // "100" without an id, or another code without a message: no account.
    return QStringLiteral("The tracking service sent no account id: ") + reply.trimmed();
}
