#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// What a web browser control allows the pages it shows. The defaults are the
// safe ones: a page's own scripts and plug-ins do not run. A window that
// needs more sets it when it makes its control.
struct BrowserSettings
{
    bool JavaScript = false;
    bool Plugins = false;

    bool operator==(const BrowserSettings &) const = default;
};

// The web browser control: shows a page, by default a local file, in a web
// view. Windows see only this header, so the web engine stays inside this
// library.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit WebBrowser(QWidget *parent = nullptr, const BrowserSettings &settings = {});
    ~WebBrowser() override;

    const BrowserSettings &settings() const { return m_settings; }
    void setSettings(const BrowserSettings &settings);

    // Shows the page at the address; a local file is read anew each time,
    // also when it is the page on show.
    void Navigate(const QUrl &url);
    // Shows a local file by its path.
    void NavigateFile(const QString &path);
    // Shows an empty page.
    void Clear();

    // The address of the page on show (or being loaded), and its title.
    QUrl LocationURL() const;
    QString LocationName() const;
    // A page is being loaded.
    bool Busy() const { return m_busy; }

Q_SIGNALS:
    // A navigation has ended: ok is false when the page could not be shown.
    void DocumentComplete(const QUrl &url, bool ok);

private:
    void applySettings();

    QWebEngineView *m_view;
    BrowserSettings m_settings;
    QUrl m_requested;
    bool m_busy = false;
};
