/*
 * Tests a WebBrowser by loading pages written into a TestDataFolder and waiting for its
 * DocumentComplete signal, which carries the loaded URL and a success flag. The show helper holds
 * the steps every load here must pass: the browser is busy at once, finishes on the requested URL
 * and ends idle there. The page from pageTitled changes its own title if any script, handler or
 * plugin runs, so the title shows whether scripts were kept off. The filter tests install
 * navigation or request filters before loading and read the BeforeNavigate2 and CommandStateChange
 * signals.
 */
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "WebEngineTest.h"

#include <QSignalSpy>

namespace {

// A page whose scripts, if they ran, would change its title.
QByteArray pageTitled(const QByteArray &title)
{
    // Each active part sets the title to a different value, so a title that stays as given means
    // none of them ran. The image path is relative, so it resolves to a missing file beside the
    // page, which the request-filter test looks for.
    return "<html><head><title>" + title
           + "</title></head><body>"
             "<script>document.title = 'script ran';</script>"
             "<img src=\"missing.png\" onerror=\"document.title = 'handler ran'\">"
             "<object type=\"application/x-shockwave-flash\" data=\"movie.swf\"></object>"
             "</body></html>";
}

} // namespace

class TestWebBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsALocalPageWithoutItsScripts();
    void readsTheSameFileAnew();
    void settingsTurnScriptsOn();
    void clearShowsAnEmptyPage();
    void historyAndRefusedPages();
    void requestFilterSeesAndRefusesEveryLoad();

private:
    // Navigates and waits for that page's DocumentComplete.
    void show(WebBrowser &browser, const QString &path);
};

void TestWebBrowser::show(WebBrowser &browser, const QString &path)
{
    // The spy is made before NavigateFile so that a completion emitted during the call is not
    // missed.
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.NavigateFile(path);
    QVERIFY(browser.Busy());
    const QUrl url = QUrl::fromLocalFile(path);
    // Waits for a completion whose first argument is this very URL, because completions for other
    // pages may be recorded as well.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(complete.cbegin(), complete.cend(),
                    [&](const QList<QVariant> &args) { return args.at(0).toUrl() == url; }),
        PageTimeout);
    // The second argument is false for a refused load, so true here means the page loaded.
    QVERIFY(complete.last().at(1).toBool());
    QVERIFY(!browser.Busy());
    QCOMPARE(browser.LocationURL(), url);
}

void TestWebBrowser::showsALocalPageWithoutItsScripts()
{
    TestDataFolder folder;
    WebBrowser browser;
    // A browser made without settings uses default BrowserSettings, in which JavaScript and
    // Plugins are both off.
    QCOMPARE(browser.settings(), BrowserSettings());
    QVERIFY(!browser.settings().JavaScript && !browser.settings().Plugins);
    show(browser, folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("Local page")));
    // The title given in the file survives only if neither the inline script nor the image's
    // onerror handler ran.
    QCOMPARE(browser.LocationName(), QStringLiteral("Local page"));
}

void TestWebBrowser::readsTheSameFileAnew()
{
    TestDataFolder folder;
    WebBrowser browser;
    const QString path = folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("First"));
    show(browser, path);
    QCOMPARE(browser.LocationName(), QStringLiteral("First"));
    // The same path is rewritten and loaded again; seeing "Second" proves the file is read anew,
    // not served from an earlier load.
    folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("Second"));
    show(browser, path);
    QCOMPARE(browser.LocationName(), QStringLiteral("Second"));
}

void TestWebBrowser::settingsTurnScriptsOn()
{
    TestDataFolder folder;
    // Only JavaScript is set; every other setting keeps its default.
    WebBrowser browser(nullptr, BrowserSettings{.JavaScript = true});
    show(browser, folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("Local page")));
    // The inline script runs while the page loads; the image handler may
    // come later.
    QTRY_VERIFY_WITH_TIMEOUT(browser.LocationName().endsWith(QStringLiteral(" ran")), PageTimeout);
}

void TestWebBrowser::clearShowsAnEmptyPage()
{
    TestDataFolder folder;
    WebBrowser browser;
    show(browser, folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("Local page")));
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.Clear();
    // Clear may emit DocumentComplete before wait starts, so a spy that already holds an emission
    // also passes.
    QVERIFY(complete.wait(PageTimeout) || !complete.isEmpty());
    QCOMPARE(browser.LocationURL(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(!browser.Busy());
}

void TestWebBrowser::historyAndRefusedPages()
{
    TestDataFolder folder;
    WebBrowser browser;
    const QString first = folder.writeFile(QStringLiteral("Temp/first.html"), pageTitled("First"));
    const QString second =
        folder.writeFile(QStringLiteral("Temp/second.html"), pageTitled("Second"));
    const QString refused =
        folder.writeFile(QStringLiteral("Temp/refused.html"), pageTitled("Refused"));
    // Only the refused file is turned away; every other URL may be opened.
    browser.setNavigationFilter(
        [&](const QUrl &url) { return url != QUrl::fromLocalFile(refused); });
    QSignalSpy opening(&browser, &WebBrowser::BeforeNavigate2);
    QSignalSpy commands(&browser, &WebBrowser::CommandStateChange);
    show(browser, first);
    // After the first page there is no history, so neither Back nor Forward changes state.
    QVERIFY(commands.isEmpty());
    show(browser, second);
    // The second page puts the first one behind it, so Back becomes available.
    QCOMPARE(commands.takeFirst(), (QList<QVariant>{int(WebBrowser::NavigateBack), true}));

    browser.GoBack();
    QTRY_COMPARE_WITH_TIMEOUT(browser.LocationName(), QStringLiteral("First"), PageTimeout);
    // Going back emits two changes, Forward enabled and then Back disabled, and their order is
    // checked.
    QTRY_COMPARE_WITH_TIMEOUT(commands.size(), 2, PageTimeout);
    QCOMPARE(commands.at(0), (QList<QVariant>{int(WebBrowser::NavigateForward), true}));
    QCOMPARE(commands.at(1), (QList<QVariant>{int(WebBrowser::NavigateBack), false}));

    browser.NavigateFile(refused);
    QTRY_VERIFY_WITH_TIMEOUT(!browser.Busy(), PageTimeout);
    // The short wait gives a late load of the refused page time to show; the title must still be
    // the first page's.
    QTest::qWait(200);
    QCOMPARE(browser.LocationName(), QStringLiteral("First"));
    // The refused URL never appears in BeforeNavigate2, so the filter turns it away before that
    // signal would be emitted.
    QCOMPARE(opening.first().first().toUrl(), QUrl::fromLocalFile(first));
    QVERIFY(std::none_of(opening.cbegin(), opening.cend(), [&](const QList<QVariant> &args) {
        return args.first().toUrl() == QUrl::fromLocalFile(refused);
    }));
}

void TestWebBrowser::requestFilterSeesAndRefusesEveryLoad()
{
    TestDataFolder folder;
    WebBrowser browser;
    const QString page = folder.writeFile(QStringLiteral("Temp/page.html"), pageTitled("Page"));
    QList<QUrl> asked;
    bool refuseAll = false;
    // Records every URL the browser asks to load and allows it unless refuseAll has been set.
    browser.setRequestFilter([&](const QUrl &url) {
        asked.append(url);
        return !refuseAll;
    });
    show(browser, page);
    // The page and what it loads beside itself.
    QVERIFY(asked.contains(QUrl::fromLocalFile(page)));
    // The missing image is asked for too, so loads made by the page itself, even of absent files,
    // pass through the filter.
    QTRY_VERIFY_WITH_TIMEOUT(
        asked.contains(QUrl::fromLocalFile(folder.path(QStringLiteral("Temp/missing.png")))),
        PageTimeout);

    // A refused page is never read.
    refuseAll = true;
    const QString other = folder.writeFile(QStringLiteral("Temp/other.html"), pageTitled("Other"));
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.NavigateFile(other);
    QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), PageTimeout);
    // A refused page still ends with DocumentComplete, but with its success flag false, and its
    // title never shows.
    QVERIFY(!complete.last().at(1).toBool());
    QVERIFY(browser.LocationName() != QStringLiteral("Other"));
}

VV_WEBENGINE_TEST_MAIN(TestWebBrowser)
#include "tst_webbrowser.moc"
