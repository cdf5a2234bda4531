/*
 * A blocking HTTP client. request posts form data and get fetches a page, and both go through
 * send. send starts the reply and runs a local event loop until the reply finishes or the timeout
 * aborts it, then decodes the body by its declared charset. m_reply marks the one request that may
 * run at a time, so a second call during the wait fails at once. UsePreferenceProxy copies a proxy
 * from the user preferences onto a client.
 */
#include "HttpClient.h"

#include "LogFiles.h"
#include "clsPreference.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The body as text, in the charset the reply names; UTF-8 when it names none
// that is known.
QString decodeBody(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    // charset= is 8 characters long. For text/html; charset="ISO-8859-1"; x=y, the value is cut at
    // the next semicolon, trimmed and unquoted to ISO-8859-1.
    const qsizetype at = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        // An unknown charset name gives an invalid decoder, and the body then falls back to UTF-8.
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent)
{
    // The manager starts with no proxy at all, not the system one. setProxy or UsePreferenceProxy
    // changes that.
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

HttpClient::~HttpClient()
{
    // Stops any request still running before the manager is destroyed along with this object.
    abort();
}

void HttpClient::abort()
{
    if (m_reply)
        m_reply->abort();
}

bool HttpClient::request(const QString &data, QString &reply)
{
    // The lambda holds data by reference. send calls it before returning, so the reference is
    // still valid when used.
    return send(
        [this, &data] {
            QNetworkRequest post(m_url);
            post.setHeader(QNetworkRequest::ContentTypeHeader,
                           QStringLiteral("application/x-www-form-urlencoded"));
            return m_manager.post(post, data.toUtf8());
        },
        reply);
}

bool HttpClient::get(QString &reply)
{
    return send([this] { return m_manager.get(QNetworkRequest(m_url)); }, reply);
}

bool HttpClient::send(const std::function<QNetworkReply *()> &start, QString &reply)
{
    m_error.clear();
    // A call made from inside the event loop of an earlier send finds the running reply here.
    if (isBusy()) {
        m_error = QStringLiteral("An earlier request is still running");
        return false;
    }
    QNetworkReply *pending = start();
    m_reply = pending;

    QEventLoop loop;
    connect(pending, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    bool timedOut = false;
    // Aborting finishes the reply with an error, which also quits the loop. timedOut tells this
    // case apart from the network's own errors.
    connect(&timeout, &QTimer::timeout, pending, [&timedOut, pending] {
        timedOut = true;
        pending->abort();
    });
    if (m_timeoutMs > 0)
        timeout.start(m_timeoutMs);
    // A reply that finished before the connection was made would otherwise leave exec waiting for
    // a signal already sent.
    if (!pending->isFinished())
        loop.exec();

    m_reply = nullptr;
    // The reply is still read below. deleteLater removes it only once control returns to an event
    // loop.
    pending->deleteLater();
    if (timedOut) {
        m_error = QStringLiteral("The request timed out");
        return false;
    }
    // HTTP error statuses such as 404 also land here, so their body is never returned.
    if (pending->error() != QNetworkReply::NoError) {
        m_error = pending->errorString();
        return false;
    }
    reply = decodeBody(pending);
    return true;
}

void UsePreferenceProxy(HttpClient &http, const clsPreference &preferences,
                        const QString &logSource)
{
    const QString host = preferences.Proxy().trimmed();
    if (preferences.AccessType() != clsPreference::AccessProxy || host.isEmpty())
        return;
    bool portOk = false;
    // When the parse fails, toUShort gives 0, and after the log entry the proxy is still set with
    // that port.
    const quint16 port = preferences.Port().trimmed().toUShort(&portOk);
    if (!portOk)
        modUtility::WriteErrorLog(logSource + QStringLiteral("the proxy port '")
                                  + preferences.Port() + QStringLiteral("' is not a port number"));
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, port);
    // Credentials are set only when both are non-empty. A user name without a password, or the
    // reverse, leaves the proxy without any.
    if (!preferences.ProxyUserName().isEmpty() && !preferences.ProxyPassword().isEmpty()) {
        proxy.setUser(preferences.ProxyUserName());
        proxy.setPassword(preferences.ProxyPassword());
    }
    http.setProxy(proxy);
}
