#pragma once

#include "HttpRequest.h"

class clsPreference;

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QEventLoop;
class QNetworkReply;

// The program's HTTP client for short form posts (the tracking service, the
// XML list import). Each window that sends requests owns one and sets it up
// itself; a request waits for its reply on a local event loop, so the
// window stays responsive.
class HttpClient final : public QObject, public HttpControl
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // How long one request may take in all; 0 waits without limit.
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeoutMs() const { return m_timeoutMs; }
    // No proxy unless one is set.
    void setProxy(const QNetworkProxy &proxy) { m_manager.setProxy(proxy); }
    QNetworkProxy proxy() const { return m_manager.proxy(); }

    void setURL(const QString &url) override { m_url = QUrl(url); }
    QString URL() const { return m_url.toString(); }
    bool isBusy() const override { return !m_reply.isNull(); }
    void abort() override;
    bool request(const QString &data, QString &reply) override;
    // Fetches the address with a GET; the body as text. False, with the
    // reason in errorText(), on a failure or an HTTP error status.
    bool get(QString &reply);

    // Why the last request failed.
    QString errorText() const { return m_error; }

private:
    // Starts the request unless one is running and waits for its reply;
    // false, with m_error set, when it failed.
    bool send(const std::function<QNetworkReply *()> &start, QString &reply);

    QNetworkAccessManager m_manager;
    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs = 0;
    QString m_error;
};

// Gives the client the proxy of the preferences, used only when the user
// chose a proxy server and named one; with a user name and a password both
// given, it logs on with them. A port that is not a number is logged with
// logSource in front.
void UsePreferenceProxy(HttpClient &http, const clsPreference &preferences,
                        const QString &logSource);
