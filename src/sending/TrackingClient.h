#pragma once

#include "HttpClient.h"
#include "SettingsKeys.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The registry key whose values, each named after a mail account, hold the
// id of the last tracking campaign sent from that account.
inline const QString TrackingCampaignKey = SettingsKeys::Campaign;

// The tracking sign-up form, field by field in the order of the request.
struct TrackingAccountForm
{
    QString name;
    QString Email;
    QString company;
    QString Address;
    QString City;
    QString State;
    QString Postcode;
    QString Country;
    QString Fax;
    QString WebSite;
    QString phone;
    QString CardAddress;
    QString CardName;
    QString CardNo;
    QString CardType;
    QString CardExpiry; // month "/" year
    QString SecCode;
};

// The form-encoded requests of the e-mail tracking service and the reading
// of its replies. Recipient texts are sent with their passwords masked.
namespace TrackingServiceRequest {

QString CreateCampaign(const QString &subject, const QString &mailTo, const QString &accountId,
                       const QDateTime &when);
QString StartSendEmail(const QString &campaignId);
// `total` is the number the job set out to send, empty when it never got that far.
QString StopSendEmail(const QString &campaignId, const QString &total, qint32 unsent,
                      qint32 skipped);
QString UpdateBounceBack(const QString &campaignId, qint32 bounce);
QString CreateAccount(const TrackingAccountForm &form);

// The payload of a reply that begins with "100" once trimmed, itself
// trimmed; nothing for any other reply.
std::optional<QString> SuccessPayload(const QString &reply);
// The trimmed text after a reply's three-character code.
QString AfterCode(const QString &reply);

} // namespace TrackingServiceRequest

// One window's link to the e-mail tracking service ("HttpTrackingEmail" of
// the send window, the preview and the receive window; "HttpSubmit" of the
// sign-up window). It sets up its own HTTP client from the preferences when
// made, and posts only to the service's https address.
class TrackingClient
{
public:
    TrackingClient();

    HttpClient &http() { return m_http; }

    // The service's request page, or an empty text and the reason when the
    // service address is not an https address.
    static QString RequestPage(QString *refusal = nullptr);
    // The service's own address ("/mytracking" on the https address of the
    // settings), refused like RequestPage.
    static QString ServiceBase(QString *refusal = nullptr);
    // The dashboard's log-in address for the account, refused like
    // RequestPage.
    static QString TrackingDashboardURL(const QString &accountId, QString *refusal = nullptr);

    // The send window. CreateTrackingCampaign gives the new campaign's id, or
    // an empty text when the service gave none. TrackingSendStart and
    // TrackingSendStop give what the error pane gets (empty when all went
    // well); TrackingSendStop also keeps the id under the account's name.
    QString CreateTrackingCampaign(const QString &subject, const QString &mailTo);
    QString TrackingSendStart(const QString &campaignId);
    QString TrackingSendStop(const QString &campaignId, const QString &account,
                             const QString &total, qint32 unsent, qint32 skipped);
    static QString BuildCampaignPostData(const QString &subject, const QString &mailTo);
    static QString GetCampaignID(const QString &reply);

    // The preview: a campaign for its click links, failures logged as its own.
    QString CreatePreviewCampaign(const QString &subject, const QString &mailTo);

    // The receive window: reports a session's returned messages against the
    // account's last tracking campaign.
    void UpdateBounceBack(const QString &account, qint32 bounce);

    // The sign-up window: creates the tracking account and stores its id in
    // the program settings. Gives an empty text on success, else the error.
    // Card data: the request is made once (a request that timed out may
    // have created the account) and its body is never logged.
    QString CreateAccount(const TrackingAccountForm &form);

private:
    // One request with the helper's retry; false with the reason when the
    // service address is refused.
    bool post(const QString &body, QString &reply, QString &error);

    HttpClient m_http;
};
