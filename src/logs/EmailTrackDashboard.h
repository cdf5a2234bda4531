#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// A progress bar's range and value, as the dashboard sets them.
struct ProgressState
{
    int maximum = 100;
    int value = 0;
};

// The rules of the tracking dashboard window, apart from its widgets and its
// browser. The account id is the dashboard's log-in, so it reaches no log.
class EmailTrackDashboard
{
public:
    // Makes the dashboard address from the account id and logs the connect
    // line; with a service address that is not https, no address and the
    // refusal instead.
    explicit EmailTrackDashboard(const QString &accountId);

    QString address() const { return m_address; }
    QString refusal() const { return m_refusal; }

    // Whether a page opens in the dashboard: only the service's own https
    // pages (and the empty page) do. Any other web page is handed to the
    // default browser; other addresses open nowhere.
    bool OpensHere(const QUrl &url) const;
    // The status text while a page opens; nothing for the empty page.
    static std::optional<QString> OpeningText(const QUrl &url);
    static bool IsLoginFailed(const QString &bodyText);
    // After a page has loaded: a failed log-in is logged and the address
    // handed to the default browser; true then.
    bool DocumentComplete(const QUrl &loaded, const QString &bodyText) const;
    // Refresh on a failed log-in hands the address over again, without a
    // log line, and gives true; otherwise the page is to be reloaded.
    bool RefreshHandsOver(const QString &bodyText) const;
    // The browser's progress report, applied to the bar within its bounds.
    static void ProgressChange(ProgressState &bar, int progress, int maximum);

    // The browser's report that going back or forward became (im)possible.
    void CommandStateChange(int command, bool enabled);
    bool BackFlag() const { return m_back; }
    bool ForwardFlag() const { return m_forward; }

private:
    // The address with the account id replaced by "***".
    static QString Masked(const QUrl &url);

    QString m_address;
    QString m_refusal;
    QString m_host;
    bool m_back = false;
    bool m_forward = false;
};
