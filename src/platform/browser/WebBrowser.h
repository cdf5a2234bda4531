#pragma once

#include "LocalPageScope.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineProfile;
class QWebEngineView;
class BrowserPage;
class BrowserRequestFilter;

// What a web browser control allows the pages it shows. The defaults are the
// safe ones: a page's own scripts and plug-ins do not run. A window that
// needs more sets it when it makes its control.
struct BrowserSettings
{
    bool JavaScript = false;
    bool Plugins = false;
    // The page's own dialog boxes (alert, confirm, prompt) are not shown;
    // confirm and prompt are answered as cancelled.
    bool Silent = false;
    // Cookies, cache and history in memory of this control alone, dropped
    // with it. Read when the control is made only.
    bool OffTheRecord = false;

    bool operator==(const BrowserSettings &) const = default;
};

// The web browser control: shows a page, by default a local file, in a web
// view. Windows see only this header, so the web engine stays inside this
// library. A page whose certificate fails verification is never shown.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    // The commands whose state CommandStateChange reports.
    enum Command { NavigateForward = 1, NavigateBack = 2 };

    explicit WebBrowser(QWidget *parent = nullptr, const BrowserSettings &settings = {});
    ~WebBrowser() override;

    const BrowserSettings &settings() const { return m_settings; }
    void setSettings(const BrowserSettings &settings);
    // Decides for each page the control is about to open (a link followed,
    // a form sent, a redirect) whether it opens here; a page refused is
    // not loaded. Without a filter every page opens.
    void setNavigationFilter(std::function<bool(const QUrl &)> filter)
    {
        m_filter = std::move(filter);
    }
    // Decides for every address the page asks for (the page itself, its
    // pictures, style sheets, frames) whether it is loaded; one refused is
    // not fetched at all. Without a filter every address loads.
    void setRequestFilter(std::function<bool(const QUrl &)> filter);
    // Sets both filters to what `scope` allows: a window that shows local
    // pages of its own opens nothing else and loads nothing from elsewhere.
    // The scope is asked anew for every address, so it follows the page on
    // show.
    void setLocalPageScope(std::function<LocalPageScope()> scope);

    // Shows the page at the address; a local file is read anew each time,
    // also when it is the page on show.
    void Navigate(const QUrl &url);
    // Shows a local file by its path.
    void NavigateFile(const QString &path);
    // Shows an empty page.
    void Clear();
    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();

    // The address of the page on show (or being loaded), and its title.
    QUrl LocationURL() const;
    QString LocationName() const;
    // A page is being loaded.
    bool Busy() const { return m_busy; }
    // Hands the text of the page on show to done, once the engine has it;
    // nothing when the control is gone by then.
    void BodyText(const std::function<void(const QString &)> &done);

Q_SIGNALS:
    // A page is about to be opened here.
    void BeforeNavigate2(const QUrl &url);
    // A navigation has ended: ok is false when the page could not be shown.
    void DocumentComplete(const QUrl &url, bool ok);
    // How far the page has loaded, of maximum.
    void ProgressChange(int progress, int maximum);
    // Going back or forward has become possible or impossible.
    void CommandStateChange(int command, bool enabled);

private:
    friend class BrowserPage;
    bool navigationRequested(const QUrl &url);
    void applySettings();
    void reportHistory();

    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view;
    BrowserPage *m_page = nullptr;
    BrowserSettings m_settings;
    std::function<bool(const QUrl &)> m_filter;
    BrowserRequestFilter *m_requestFilter = nullptr;
    QUrl m_requested;
    bool m_busy = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
};
