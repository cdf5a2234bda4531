/*
 * Tests the About box: the dealer block built from the settings, the dialog's labels and OK button
 * under a fixed clock, and opening it from the main window's Help menu. Each test gets its own
 * temporary data folder. Any settings are written as an ini file into that folder's config folder
 * and read back through GetSettings before texts are compared. The menu test arms a single-shot
 * timer before triggering the action, because the modal box does not return until it is closed.
 */
#include "FakeClock.h"
#include "MainWindowFixture.h"
#include "TestDataFolder.h"
#include "clsRegister.h"
#include "frmAbout.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Writes the whole content in one go. A failed open or a short write stops the run with qFatal.
void writeSettingsIni(const TestDataFolder &folder, const QByteArray &content)
{
    QFile file(folder.configFolder() + QStringLiteral("/vevivade.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write vevivade.ini");
}

QString labelText(const QDialog &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
    if (!label)
        qFatal("no label %s", name);
    return label->text();
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buildsDealerBlock_data();
    void buildsDealerBlock();
    void showsTextsOfThisCopy();
    void helpMenuShowsAboutBox();
};

// An empty ini column means no file is written at all. The rows cover the maker's own block, a
// reseller, a dealer named like the maker in another case (still shown as a distributor), and a
// missing Email key (an empty "Email: " line).
void TestAbout::buildsDealerBlock_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("block");

    QTest::newRow("maker") << QByteArray()
                           << "Zevizid\nEmail: sales@zevizid.com\n"
                              "Web: https://www.zevizid.com/";
    QTest::newRow("reseller") << QByteArray("[Dealer]\r\nName=Acme Mail\r\nCode=ACM\r\n"
                                            "Email=shop@acme.test\r\nWebSite=acme.test\r\n"
                                            "Home=https://acme.test/\r\n")
                              << "Authorized Distributor:\nAcme Mail\nEmail: shop@acme.test\n"
                                 "Web: https://acme.test/";
    QTest::newRow("maker's name in another case")
        << QByteArray("[Dealer]\r\nName=zevizid partners\r\nCode=ZP\r\nEmail=a@zp.test\r\n"
                      "WebSite=zp.test\r\nHome=https://zp.test/\r\n")
        << "Authorized Distributor:\nzevizid partners\nEmail: a@zp.test\nWeb: https://zp.test/";
    QTest::newRow("no e-mail address")
        << QByteArray("[Dealer]\r\nName=Acme Mail\r\nCode=ACM\r\nWebSite=acme.test\r\n"
                      "Home=https://acme.test/\r\n")
        << "Authorized Distributor:\nAcme Mail\nEmail: \nWeb: https://acme.test/";
}

void TestAbout::buildsDealerBlock()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, block);

    // Made before the ini is written, so the write and GetSettings both use its config folder.
    TestDataFolder folder;
    if (!ini.isEmpty())
        writeSettingsIni(folder, ini);
    clsRegister settings;
    settings.GetSettings();
    QCOMPARE(AboutBox::DealerBlock(settings), block);
}

void TestAbout::showsTextsOfThisCopy()
{
    TestDataFolder folder;
    writeSettingsIni(folder, "[Dealer]\r\nName=Acme Mail\r\nCode=ACM\r\nEmail=shop@acme.test\r\n"
                             "WebSite=acme.test\r\nHome=https://acme.test/\r\n");
    Globals::g_oRegister.GetSettings();
    FakeClock clock(QDateTime(QDate(2031, 1, 1), QTime(0, 0, 5)));

    frmAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("About Vevivade"));
    // This release; the revision with two digits at least.
    QCOMPARE(labelText(about, "lblVersion"), QStringLiteral("Version: 2.2.36"));
    QCOMPARE(labelText(about, "Label2"), QStringLiteral("For ") + QSysInfo::prettyProductName());
    QCOMPARE(labelText(about, "lblCopyright"), QStringLiteral("Copyright \u00A9 2031 Zevizid"));
    QCOMPARE(labelText(about, "lblDealer"), AboutBox::DealerBlock(Globals::g_oRegister));
    QVERIFY(labelText(about, "lblDealer").startsWith(QStringLiteral("Authorized Distributor:\n")));
    QVERIFY(labelText(about, "lblWarning").isEmpty());

    // The OK button must be the default button, and clicking it must hide the dialog with the
    // Accepted result.
    auto *ok = about.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    QVERIFY(ok && ok->isDefault());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    ok->click();
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void TestAbout::helpMenuShowsAboutBox()
{
    MainWindowFixture fixture;
    auto window = fixture.makeWindow();
    window->Show();
    QString caption;
    QWidget *owner = nullptr;
    // Fires from the about box's modal event loop inside trigger(). It records the box's title and
    // parent, then clicks OK so that trigger() returns.
    QTimer::singleShot(0, [&] {
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        if (!about)
            qFatal("the about box is not open");
        caption = about->windowTitle();
        owner = about->parentWidget();
        about->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    child<QAction>(*window, "mnuHelpItems_7")->trigger();
    QCOMPARE(caption, QStringLiteral("About Vevivade"));
    // The box must be owned by the main window.
    QCOMPARE(owner, window.get());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
