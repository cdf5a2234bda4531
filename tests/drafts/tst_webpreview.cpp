/*
 * Tests the email preview window, frmPreview, against a list whose values carry script and a body
 * whose links point beyond the page. init() gives each test a fresh window and data folder, and
 * fills the window's properties with a two-record list file. open() shows the window and waits,
 * through waitForPage(), for the browser to finish loading the page file. A record's script would
 * set the page title to 'ran', so waitForPage()'s check that the title is still 'Offer' is how the
 * tests see that no script ran. FileOpens watches single files through inotify to tell which local
 * files the browser opened, and a local QTcpServer tells whether it tried the network.
 */
#include "LogFiles.h"
#include "PreviewPage.h"
#include "TestDataFolder.h"
#include "WebBrowser.h"
#include "WebEngineTest.h"
#include "frmPreview.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Counts the opens of one file by any process, as the kernel reports them.
class FileOpens
{
public:
    // If inotify_init1 fails it returns -1 and no watch is added, so m_watch stays -1 and
    // isValid() reports false; callers check isValid() before trusting count().
    explicit FileOpens(const QString &path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
    }
    ~FileOpens()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpens(const FileOpens &) = delete;
    FileOpens &operator=(const FileOpens &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // Drains every event queued since the last call into a running total, so a later call never
    // returns less than an earlier one. The descriptor is non-blocking: once the queue is empty,
    // read returns -1 and the loop ends instead of waiting.
    int count()
    {
        // alignas lets the raw bytes be read in place as inotify_event records.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            // One read may return several events; each is a fixed header followed by len bytes of
            // name, so the next one starts sizeof(inotify_event) + len bytes further on.
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_fd;
    int m_watch = -1;
    int m_count = 0;
};

// A list whose second value would run script in the page if the browser
// let it: the values go into the page as the list holds them.
const QByteArray List = "[Name],[Email]\r\n"
                        "Ann<script>document.title='ran'</script>,ann@x.test\r\n"
                        "Bob<img src=x onerror=\"document.title='ran'\">,bob@x.test\r\n";

// waitForPage() expects the title 'Offer', and [Field:Name] is filled from each record's Name
// value.
const QString Body = QStringLiteral("<html><head><title>Offer</title></head>\r\n"
                                    "<body><p>Dear [Field:Name]</p></body></html>");

} // namespace

class TestWebPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsAndCaptions();
    void showsRecordsWithoutRunningTheirScripts();
    void reachesOnlyItsPageAndItsPictures();
    void showWhileOpenOnlyBringsItForward();
    void closingKeepsThePropertiesForTheNextOpening();
    void oneWindowForTheProgram();

private:
    QLabel *label(const char *name) const;
    QPushButton *button(const char *name) const;
    // Waits until the browser shows the page file.
    void waitForPage() const;
    void open();

    // Both are rebuilt by init() for every test and released by cleanup().
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<frmPreview> m_window;
};

void TestWebPreview::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_window = std::make_unique<frmPreview>();
    PreviewProperties &p = m_window->properties();
    p.ListType = PreviewListType::FileOrAddress;
    p.MailTo = m_folder->writeFile(QStringLiteral("MailingList/list.txt"), List);
    p.From = QStringLiteral("Shop <shop@x.test>");
    p.Send = QStringLiteral("05/March/2024 10:00");
    p.Priority = 1;
    p.Subject = QStringLiteral("For [Field:Name]");
    p.MailBody = Body;
    p.AttachFile = QStringLiteral("/files/[Email].pdf");
}

// The window, which was given paths inside the folder, goes before the folder.
void TestWebPreview::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

// Returns null with a warning when no child has that name; callers that use the result at once
// rely on the widget being there.
QLabel *TestWebPreview::label(const char *name) const
{
    auto *found = m_window->findChild<QLabel *>(QLatin1String(name));
    if (!found)
        qWarning("no label %s", name);
    return found;
}

QPushButton *TestWebPreview::button(const char *name) const
{
    auto *found = m_window->findChild<QPushButton *>(QLatin1String(name));
    if (!found)
        qWarning("no button %s", name);
    return found;
}

// The browser must be idle, showing the local page file, and still titled 'Offer'; a record's
// script or onerror handler would have changed the title to 'ran'.
void TestWebPreview::waitForPage() const
{
    auto *browser = m_window->findChild<WebBrowser *>(QStringLiteral("wbrPreview"));
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->Busy(), PageTimeout);
    QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(PreviewPage::Path()));
    QCOMPARE(browser->LocationName(), QStringLiteral("Offer"));
}

// Two waits follow Show(): first until the window is exposed, then until the page has loaded.
void TestWebPreview::open()
{
    m_window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    waitForPage();
}

// Each value label must show its text as plain text, so a record's markup appears as characters;
// it must use the colour RGB(0, 0, 128) and be the buddy of a caption label with the expected
// text.
void TestWebPreview::controlsAndCaptions()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Email Preview"));
    const QList<QPair<const char *, QString>> lines = {{"txtFrom", "From :"},
                                                       {"txtDate", "Date :"},
                                                       {"txtTo", "To :"},
                                                       {"txtMailList", "Mail list :"},
                                                       {"txtSubject", "Subject :"},
                                                       {"txtAttach", "Attachment :"},
                                                       {"txtPriority", "Priority :"},
                                                       {"lblCurrent", "Mail Count: "}};
    const QList<QLabel *> labels = m_window->findChildren<QLabel *>();
    QStringList captions;
    for (const QLabel *caption : labels) {
        // Only unnamed labels count as captions; the named ones hold values.
        if (caption->objectName().isEmpty())
            captions << caption->text();
    }
    for (const auto &[name, caption] : lines) {
        QLabel *value = label(name);
        QVERIFY(value);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QCOMPARE(value->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // The caption is found through its buddy link, not by its position or name.
        const auto linked = std::find_if(labels.cbegin(), labels.cend(),
                                         [&](const QLabel *l) { return l->buddy() == value; });
        QVERIFY2(linked != labels.cend(), name);
        QCOMPARE((*linked)->text(), caption);
    }
    QVERIFY(captions.contains(QStringLiteral("of")));
    QVERIFY(label("lblTotal"));
    // The navigation buttons show only an icon, so their accessible names are the only words they
    // carry.
    for (const char *name : {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"}) {
        QVERIFY(button(name));
        QVERIFY(button(name)->text().isEmpty());
        QVERIFY(!button(name)->icon().isNull());
        QVERIFY(!button(name)->accessibleName().isEmpty());
    }
}

// Record 1 is Ann: the labels show her values verbatim, the counter reads 1 of 2, and only the
// forward buttons are enabled.
void TestWebPreview::showsRecordsWithoutRunningTheirScripts()
{
    open();
    QCOMPARE(label("txtFrom")->text(), QStringLiteral("Shop <shop@x.test>"));
    QCOMPARE(label("txtDate")->text(), QStringLiteral("05/March/2024 10:00"));
    QCOMPARE(label("txtPriority")->text(), QStringLiteral("1"));
    QCOMPARE(label("txtTo")->text(), QStringLiteral("ann@x.test"));
    QCOMPARE(label("txtMailList")->text(), m_window->properties().MailTo);
    QCOMPARE(label("txtSubject")->text(),
             QStringLiteral("For Ann<script>document.title='ran'</script>"));
    QCOMPARE(label("txtAttach")->text(), QStringLiteral("/files/ann@x.test.pdf"));
    QCOMPARE(label("lblCurrent")->text(), QStringLiteral("1"));
    QCOMPARE(label("lblTotal")->text(), QStringLiteral("2"));
    QVERIFY(!button("cmdFirst")->isEnabled() && !button("cmdPrev")->isEnabled());
    QVERIFY(button("cmdNext")->isEnabled() && button("cmdLast")->isEnabled());
    // The page file holds the script tag unescaped, so this passes only because the browser does
    // not run it, which waitForPage() checks through the title.
    QVERIFY(TestDataFolder::readFile(PreviewPage::Path())
                .contains("Dear Ann<script>document.title='ran'</script>"));

    // Moving to the last of two records swaps which pair of buttons is enabled.
    QTest::mouseClick(button("cmdNext"), Qt::LeftButton);
    QCOMPARE(label("lblCurrent")->text(), QStringLiteral("2"));
    QCOMPARE(label("txtTo")->text(), QStringLiteral("bob@x.test"));
    QVERIFY(button("cmdFirst")->isEnabled() && button("cmdPrev")->isEnabled());
    QVERIFY(!button("cmdNext")->isEnabled() && !button("cmdLast")->isEnabled());
    waitForPage();
    // The onerror handler would have had its turn by now.
    QTest::qWait(200);
    // This second check catches a title set by Bob's image handler during the pause.
    waitForPage();

    QTest::mouseClick(button("cmdFirst"), Qt::LeftButton);
    QCOMPARE(label("lblCurrent")->text(), QStringLiteral("1"));
    waitForPage();
    // Navigating and rewriting the page must have left nothing in the error log.
    QVERIFY(
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)).isEmpty());
}

// Passes only if the page's own picture is opened, the canary file never is, and no connection
// reaches the local server.
void TestWebPreview::reachesOnlyItsPageAndItsPictures()
{
    // The server listens on a free local port only so that connections to it can be noticed; none
    // is ever accepted.
    QTcpServer remote;
    QVERIFY(remote.listen(QHostAddress::LocalHost));
    const QString canary =
        m_folder->writeFile(QStringLiteral("Private/canary.html"), "<title>Canary</title>");
    const QString picture = m_folder->writeFile(
        QStringLiteral("Pictures/logo.gif"),
        QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    // The watches are set before open(), so opens made while the page loads are counted.
    FileOpens canaryOpens(canary);
    FileOpens pictureOpens(picture);
    QVERIFY(canaryOpens.isValid() && pictureOpens.isValid());

    // The canary is named by the body as a style sheet and a frame, and by
    // the list's value as a picture; the body's own picture is the one the
    // sent message carries.
    const QByteArray canaryUrl = QUrl::fromLocalFile(canary).toEncoded();
    PreviewProperties &p = m_window->properties();
    p.MailTo =
        m_folder->writeFile(QStringLiteral("MailingList/canary.txt"),
                            "[Name],[Email]\r\nAnn<img src=\"" + canaryUrl + "\">,ann@x.test\r\n");
    p.MailBody = QStringLiteral("<html><head><title>Offer</title>"
                                "<link rel=\"stylesheet\" href=\"%1\"></head>"
                                "<body><p>Dear [Field:Name]</p><img src=\"%2\">"
                                "<img src=\"http://127.0.0.1:%3/track.gif\">"
                                "<iframe src=\"%1\"></iframe></body></html>")
                     .arg(QString::fromUtf8(canaryUrl), QUrl::fromLocalFile(picture).toString())
                     .arg(remote.serverPort());
    open();
    // Waiting first for the picture's open shows the page got that far before the canary count is
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(pictureOpens.count() > 0, PageTimeout);
    QCOMPARE(canaryOpens.count(), 0);
    QVERIFY2(!remote.hasPendingConnections(), "the preview reached the network");
}

// A second Show() while the window is open keeps the loaded records and labels. The new Subject is
// used once another record is displayed, but MailTo is not read again, so Last still reaches Bob
// of the old list.
void TestWebPreview::showWhileOpenOnlyBringsItForward()
{
    open();
    PreviewProperties &p = m_window->properties();
    p.Subject = QStringLiteral("Now [Field:Name]");
    p.MailTo = QStringLiteral("someone@x.test");
    m_window->Show();
    QCOMPARE(label("txtSubject")->text(),
             QStringLiteral("For Ann<script>document.title='ran'</script>"));
    QCOMPARE(label("lblTotal")->text(), QStringLiteral("2"));

    QTest::mouseClick(button("cmdLast"), Qt::LeftButton);
    QCOMPARE(label("txtSubject")->text(),
             QStringLiteral("Now Bob<img src=x onerror=\"document.title='ran'\">"));
    QCOMPARE(label("txtTo")->text(), QStringLiteral("bob@x.test"));
}

// Closing drops the loaded records but keeps the properties; the next open reads MailTo afresh.
void TestWebPreview::closingKeepsThePropertiesForTheNextOpening()
{
    open();
    QTest::mouseClick(button("cmdNext"), Qt::LeftButton);
    m_window->close();
    QVERIFY(!m_window->form().records());
    QCOMPARE(m_window->properties().Priority, 1);

    // With a single address in place of a list file, the address is the recipient and no list path
    // is shown. The total is 0 and every navigation button is off, although the counter reads 1.
    m_window->properties().MailTo = QStringLiteral("ann@x.test");
    open();
    QCOMPARE(label("txtTo")->text(), QStringLiteral("ann@x.test"));
    QCOMPARE(label("txtMailList")->text(), QString());
    QCOMPARE(label("lblCurrent")->text(), QStringLiteral("1"));
    QCOMPARE(label("lblTotal")->text(), QStringLiteral("0"));
    for (const char *name : {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"})
        QVERIFY2(!button(name)->isEnabled(), name);
}

// instance() returns the same window on each call, and a property set through one call is read
// through the next; the test deletes that window at the end.
void TestWebPreview::oneWindowForTheProgram()
{
    frmPreview *preview = frmPreview::instance();
    QCOMPARE(frmPreview::instance(), preview);
    preview->properties().Subject = QStringLiteral("kept");
    QCOMPARE(frmPreview::instance()->properties().Subject, QStringLiteral("kept"));
    delete preview;
}

VV_WEBENGINE_TEST_MAIN(TestWebPreview)
#include "tst_webpreview.moc"
