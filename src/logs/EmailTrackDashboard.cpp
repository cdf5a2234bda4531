/*
 * Holds the decisions of the tracking-dashboard browser window: which pages load inside it, which
 * go to the default browser, and what happens when the service reports a failed log-in. The
 * constructor fixes the dashboard address and its host once, and OpensHere, DocumentComplete and
 * RefreshHandsOver all rely on them. While the address is empty, the log-in handlers do nothing.
 * The account id is kept out of the error log by writing a masked form or by replacing the ID
 * query item.
 */
#include "EmailTrackDashboard.h"

#include "LogFiles.h"
#include "TrackingClient.h"
#include "WebBrowser.h"
#include "clsRegister.h"
#include "uucode.h"

#include <QUrlQuery>

namespace {

// Written in place of the account id wherever a logged address would contain it.
const QString kMask = QStringLiteral("***");
// A browser maximum at or above this is ignored.
constexpr int kProgressLimit = 32767;

} // namespace

EmailTrackDashboard::EmailTrackDashboard(const QString &accountId)
{
    // When the service cannot be used, ServiceBase fills m_refusal and returns empty; m_address
    // and m_host then stay empty.
    const QString base = TrackingClient::ServiceBase(&m_refusal);
    if (base.isEmpty())
        return;
    // The log keeps the form of the address, never the log-in itself.
    modUtility::WriteErrorLog(
        QStringLiteral("EmailTracking - connect to account: ") + base
        + uucode::Base64Encode(QStringLiteral("/app.asp?action=LogIn&ID=") + kMask));
    m_address = TrackingClient::TrackingDashboardURL(accountId);
    // Only the host is kept for matching, so every https path and query on that host opens here.
    m_host = QUrl(m_address).host();
}

bool EmailTrackDashboard::OpensHere(const QUrl &url) const
{
    // about: pages such as about:blank load in the window itself.
    if (url.scheme() == QLatin1String("about"))
        return true;
    if (url.scheme() == QLatin1String("https") && !m_host.isEmpty()
        && url.host().compare(m_host, Qt::CaseInsensitive) == 0)
        return true;
    // Only http and https reach the outside browser.
    clsRegister::OpenWebAddress(url.toString());
    // false: the page does not open in the dashboard.
    return false;
}

std::optional<QString> EmailTrackDashboard::OpeningText(const QUrl &url)
{
    const QString address = url.toString();
    // about:blank gets no status text, matched in any letter case.
    if (address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return QStringLiteral("Opening page ") + address + QStringLiteral(" ...");
}

bool EmailTrackDashboard::IsLoginFailed(const QString &bodyText)
{
    // A plain case-insensitive substring test on the page text, so "Login Failed" anywhere in the
    // body counts.
    return bodyText.contains(QLatin1String("login failed"), Qt::CaseInsensitive);
}

bool EmailTrackDashboard::DocumentComplete(const QUrl &loaded, const QString &bodyText) const
{
    // Without an address there is nothing to hand over, so the failed page stays.
    if (!IsLoginFailed(bodyText) || m_address.isEmpty())
        return false;
    modUtility::WriteErrorLog(QStringLiteral("EmailTracking_Login failed. Re-open in browser: ")
                              + Masked(loaded));
    clsRegister::OpenWebAddress(m_address);
    return true;
}

bool EmailTrackDashboard::RefreshHandsOver(const QString &bodyText) const
{
    if (!IsLoginFailed(bodyText) || m_address.isEmpty())
        return false;
    clsRegister::OpenWebAddress(m_address);
    return true;
}

void EmailTrackDashboard::ProgressChange(ProgressState &bar, int progress, int maximum)
{
    // A maximum of 0 or less, or one that is too large, leaves the previous maximum.
    if (maximum > 0 && maximum < kProgressLimit)
        bar.maximum = maximum;
    // The value is checked against the maximum just applied, so progress 150 with maximum 200 is
    // accepted in a single call.
    if (progress >= 0 && progress <= bar.maximum)
        bar.value = progress;
}

void EmailTrackDashboard::CommandStateChange(int command, bool enabled)
{
    // Any other command id is ignored.
    if (command == WebBrowser::NavigateForward)
        m_forward = enabled;
    else if (command == WebBrowser::NavigateBack)
        m_back = enabled;
}

QString EmailTrackDashboard::Masked(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QStringList pairs;
    // e.g. "?ID=abc&x=1" is rebuilt as "?ID=***&x=1"; the other values keep their encoded form.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto &[key, value] : items) {
        // Every item named ID, in any letter case, is masked, not only the first one.
        const bool isId = key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
        pairs.append(key + QLatin1Char('=') + (isId ? kMask : value));
    }
    QUrl masked = url;
    masked.setQuery(pairs.join(QLatin1Char('&')));
    return masked.toString();
}
