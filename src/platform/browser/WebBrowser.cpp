/*
 * Puts a web engine view behind a plain widget. BrowserPage sends each main-frame navigation to
 * navigationRequested, which applies the navigation filter and emits BeforeNavigate2, while
 * BrowserRequestFilter applies the request filter to every fetch. Navigate sets Busy and remembers
 * the address. The loadingChanged handler clears Busy only when that address ends, and
 * reportHistory emits CommandStateChange only when going back or forward changes.
 */
#include "WebBrowser.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

// The control's page: asks the control before a page opens and keeps the
// page's own dialogs quiet when the settings say so.
class BrowserPage final : public QWebEnginePage
{
public:
    BrowserPage(QWebEngineProfile *profile, WebBrowser *browser, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_browser(browser)
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        Q_UNUSED(type);
        // Frame navigations inside the page skip the navigation filter; their fetches still pass
        // the request filter when one is set.
        return !isMainFrame || m_browser->navigationRequested(url);
    }
    void javaScriptAlert(const QUrl &origin, const QString &text) override
    {
        if (!m_browser->settings().Silent)
            QWebEnginePage::javaScriptAlert(origin, text);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &text) override
    {
        // When Silent is set, confirm and prompt answer false, as if cancelled, and nothing is
        // shown.
        return !m_browser->settings().Silent && QWebEnginePage::javaScriptConfirm(origin, text);
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &defaultValue,
                          QString *result) override
    {
        return !m_browser->settings().Silent
               && QWebEnginePage::javaScriptPrompt(origin, text, defaultValue, result);
    }

private:
    WebBrowser *m_browser;
};

// Asks the control's request filter before the page fetches anything.
class BrowserRequestFilter final : public QWebEngineUrlRequestInterceptor
{
public:
    BrowserRequestFilter(std::function<bool(const QUrl &)> filter, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_filter(std::move(filter))
    {}

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!m_filter(info.requestUrl()))
            info.block(true);
    }

private:
    std::function<bool(const QUrl &)> m_filter;
};

WebBrowser::WebBrowser(QWidget *parent, const BrowserSettings &settings)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
    , m_settings(settings)
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    // OffTheRecord is read here only, so a later setSettings cannot change the profile.
    if (m_settings.OffTheRecord) {
        // A profile without a storage name keeps everything in memory.
        m_profile = new QWebEngineProfile(this);
        profile = m_profile;
    }
    m_page = new BrowserPage(profile, this, m_view);
    m_view->setPage(m_page);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    applySettings();

    // Every certificate error is refused. The copy is needed because the signal hands over a const
    // error, and rejectCertificate cannot be called on it.
    connect(m_page, &QWebEnginePage::certificateError, this,
            [](const QWebEngineCertificateError &error) {
                QWebEngineCertificateError refused = error;
                refused.rejectCertificate();
            });
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                // Every other status (succeeded, failed, stopped) ends a load.
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    return;
                // A load cut short by the next one ends too; only the end of
                // the page last asked for ends Busy.
                if (info.url() == m_requested)
                    m_busy = false;
                // Emitted for every ended load, including one cut short by a later Navigate; ok is
                // true only for LoadSucceededStatus.
                Q_EMIT DocumentComplete(
                    info.url(), info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
            });
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { Q_EMIT ProgressChange(progress, 100); });
    // History can change on either signal, and reportHistory emits only real changes, so
    // connecting both does not duplicate signals.
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebBrowser::reportHistory);
    connect(m_page, &QWebEnginePage::loadFinished, this, &WebBrowser::reportHistory);
}

WebBrowser::~WebBrowser()
{
    // The page goes before its profile.
    delete m_view;
}

void WebBrowser::setSettings(const BrowserSettings &settings)
{
    m_settings = settings;
    applySettings();
}

void WebBrowser::applySettings()
{
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, m_settings.JavaScript);
    // Scripts never open new windows, whatever the settings say.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, m_settings.Plugins);
}

bool WebBrowser::navigationRequested(const QUrl &url)
{
    if (m_filter && !m_filter(url)) {
        // A refused page never loads, so it ends nothing either.
        if (url == m_requested)
            m_busy = false;
        return false;
    }
    Q_EMIT BeforeNavigate2(url);
    return true;
}

void WebBrowser::setRequestFilter(std::function<bool(const QUrl &)> filter)
{
    BrowserRequestFilter *old = m_requestFilter;
    // The new interceptor is installed before the old one is deleted, so the page never holds a
    // deleted interceptor; a null filter removes it.
    m_requestFilter = filter ? new BrowserRequestFilter(std::move(filter), this) : nullptr;
    m_page->setUrlRequestInterceptor(m_requestFilter);
    delete old;
}

void WebBrowser::setLocalPageScope(std::function<LocalPageScope()> scope)
{
    // The scope function is copied into both filters and called for each address, so a change of
    // page or work folder takes effect on the next request.
    setNavigationFilter([scope](const QUrl &url) { return scope().allowsNavigation(url); });
    setRequestFilter([scope](const QUrl &url) { return scope().allowsRequest(url); });
}

void WebBrowser::reportHistory()
{
    const bool back = m_page->history()->canGoBack();
    const bool forward = m_page->history()->canGoForward();
    // Compared with the last state reported, so the signal fires only on a change.
    if (forward != m_canGoForward) {
        m_canGoForward = forward;
        Q_EMIT CommandStateChange(NavigateForward, forward);
    }
    if (back != m_canGoBack) {
        m_canGoBack = back;
        Q_EMIT CommandStateChange(NavigateBack, back);
    }
}

void WebBrowser::Navigate(const QUrl &url)
{
    // Marked at once, so a caller that waits for the page never sees the
    // state before the engine has taken the request.
    m_busy = true;
    // Compared against finished and refused loads, to tell which one ends Busy.
    m_requested = url;
    m_view->load(url);
}

void WebBrowser::NavigateFile(const QString &path)
{
    Navigate(QUrl::fromLocalFile(path));
}

void WebBrowser::Clear()
{
    Navigate(QUrl(QStringLiteral("about:blank")));
}

void WebBrowser::GoBack()
{
    m_view->back();
}

void WebBrowser::GoForward()
{
    m_view->forward();
}

void WebBrowser::Stop()
{
    m_view->stop();
}

void WebBrowser::Refresh()
{
    m_view->reload();
}

QUrl WebBrowser::LocationURL() const
{
    return m_view->url();
}

QString WebBrowser::LocationName() const
{
    return m_view->title();
}

void WebBrowser::BodyText(const std::function<void(const QString &)> &done)
{
    // The text arrives later, so the guard drops the callback if the control has been deleted by
    // then.
    const QPointer<WebBrowser> self(this);
    m_page->toPlainText([self, done](const QString &text) {
        if (self)
            done(text);
    });
}
