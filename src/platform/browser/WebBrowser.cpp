#include "WebBrowser.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

WebBrowser::WebBrowser(QWidget *parent, const BrowserSettings &settings)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
    , m_settings(settings)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    applySettings();

    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                    return;
                // A load cut short by the next one ends too; only the end of
                // the page last asked for ends Busy.
                if (info.url() == m_requested)
                    m_busy = false;
                Q_EMIT DocumentComplete(
                    info.url(), info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
            });
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::setSettings(const BrowserSettings &settings)
{
    m_settings = settings;
    applySettings();
}

void WebBrowser::applySettings()
{
    QWebEngineSettings *settings = m_view->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, m_settings.JavaScript);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, m_settings.Plugins);
}

void WebBrowser::Navigate(const QUrl &url)
{
    // Marked at once, so a caller that waits for the page never sees the
    // state before the engine has taken the request.
    m_busy = true;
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

QUrl WebBrowser::LocationURL() const
{
    return m_view->url();
}

QString WebBrowser::LocationName() const
{
    return m_view->title();
}
