/*
 * Checks how clsRegister fills its dealer and tracking settings. Each test makes its own
 * TestDataFolder and may write a vevivade.ini or a registry value first. It then calls GetSettings
 * and compares the getters with the dealer's values or with the MakerValues fallbacks.
 * SaveSettings writes to the registry store, and a second clsRegister reading it back proves the
 * round trip. The last test checks which addresses OpenWebAddress passes to the browser and that
 * it sets a refusal text for the rest.
 */
#include "BrowserStandIn.h"
#include "RegistryAPI.h"
#include "SettingsKeys.h"
#include "TestDataFolder.h"
#include "clsRegister.h"

#include <QDesktopServices>
#include <QFile>
#include <QtTest>

using RegistryAPI::RootKey;

namespace {

// Writes content as vevivade.ini in the folder's config folder, opened write-only so any earlier
// file is replaced. A failed open or a short write ends the whole run with qFatal, because every
// later comparison would rest on a file that is not there.
void writeSettingsIni(const TestDataFolder &folder, const QByteArray &content)
{
    QFile file(folder.configFolder() + QStringLiteral("/vevivade.ini"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write vevivade.ini");
}

// Every dealer key is filled, with CRLF line endings. The readsDealerBlock rows replace one line
// of this block, so each row differs from the full case in a single key.
const QByteArray FullDealerBlock = "[Dealer]\r\n"
                                   "Name=Acme Mail\r\n"
                                   "Code=ACM\r\n"
                                   "Email=sales@acme.example\r\n"
                                   "WebSite=https://acme.example/\r\n"
                                   "Home=https://acme.example/home\r\n"
                                   "SupportURL=https://acme.example/support\r\n"
                                   "TipsURL=https://acme.example/tips\r\n"
                                   "SiteStatsURL=https://stats.acme.example/\r\n"
                                   "PDFLocation=https://acme.example/guide.pdf\r\n";

} // namespace

// Each _data slot supplies the rows for the test slot of the same name; QtTest runs the test slot
// once per row.
class TestRegister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void makerValuesWithoutSettingsFile();
    void readsDealerBlock_data();
    void readsDealerBlock();
    void savesTrackingAccountAndConversion();
    void readsConversionFlag_data();
    void readsConversionFlag();
    void opensOnlyWebAddresses_data();
    void opensOnlyWebAddresses();
};

// A clsRegister that has not called GetSettings reports an empty dealer name and no conversion.
// After GetSettings with no ini file at all, the maker's code, name and MakerValues addresses
// appear. Here DealerID is MakerDealerCode, while an ini without a dealer block gives an empty
// code (see the last readsDealerBlock row). The final check keeps the maker's code distinct from
// the reserved code used by the reserved-code row.
void TestRegister::makerValuesWithoutSettingsFile()
{
    TestDataFolder folder;
    clsRegister fresh;
    QCOMPARE(fresh.Dealername(), QString());
    QCOMPARE(fresh.ConvertData(), false);

    clsRegister settings;
    settings.GetSettings();
    QCOMPARE(settings.DealerID(), MakerDealerCode);
    QCOMPARE(settings.Dealername(), QStringLiteral("Zevizid"));
    QCOMPARE(settings.DealerEmail(), MakerValues::SalesEmail);
    QCOMPARE(settings.DealerURL(), MakerValues::HomePage);
    QCOMPARE(settings.SupportURL(), MakerValues::SupportPage);
    QCOMPARE(settings.TipsURL(), MakerValues::TutorialPage);
    QCOMPARE(settings.SiteStatsURL(), MakerValues::TrackingService);
    QCOMPARE(settings.PDFLocation(), MakerValues::UserGuidePdf);
    QCOMPARE(settings.EmailTrackingAccount(), QString());
    QCOMPARE(settings.ConvertData(), false);
    QVERIFY(MakerDealerCode != ReservedDealerCode);
}

// A missing Home falls back on its own, to MakerValues::OrderPage, while name, code and email
// still come from the file; missing SupportURL and SiteStatsURL fall back to the maker's too. A
// code the row treats as reserved, written in lower case, or an empty WebSite or Name discards the
// whole block. Name, email and addresses then revert to the maker's, yet DealerID still echoes the
// code read. An empty Code alone keeps every other dealer value.
void TestRegister::readsDealerBlock_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("support");
    QTest::addColumn<QString>("stats");

    QTest::newRow("full dealer block") << FullDealerBlock << "Acme Mail"
                                       << "ACM"
                                       << "sales@acme.example"
                                       << "https://acme.example/home"
                                       << "https://acme.example/support"
                                       << "https://stats.acme.example/";
    QTest::newRow("no home page: the maker's order page")
        << QByteArray("[Dealer]\r\nName=Acme Mail\r\nCode=ACM\r\nEmail=a@acme.example\r\n"
                      "WebSite=https://acme.example/\r\n")
        << "Acme Mail"
        << "ACM"
        << "a@acme.example" << MakerValues::OrderPage << MakerValues::SupportPage
        << MakerValues::TrackingService;
    QTest::newRow("reserved code in any case")
        << QByteArray(FullDealerBlock).replace("Code=ACM", "Code=rsv") << "Zevizid"
        << "rsv" << MakerValues::SalesEmail << MakerValues::HomePage << MakerValues::SupportPage
        << MakerValues::TrackingService;
    QTest::newRow("empty code") << QByteArray(FullDealerBlock).replace("Code=ACM", "Code=")
                                << "Acme Mail"
                                << ""
                                << "sales@acme.example"
                                << "https://acme.example/home"
                                << "https://acme.example/support"
                                << "https://stats.acme.example/";
    QTest::newRow("no web site")
        << QByteArray(FullDealerBlock).replace("WebSite=https://acme.example/", "WebSite=")
        << "Zevizid"
        << "ACM" << MakerValues::SalesEmail << MakerValues::HomePage << MakerValues::SupportPage
        << MakerValues::TrackingService;
    QTest::newRow("no name") << QByteArray(FullDealerBlock).replace("Name=Acme Mail", "Name=")
                             << "Zevizid"
                             << "ACM" << MakerValues::SalesEmail << MakerValues::HomePage
                             << MakerValues::SupportPage << MakerValues::TrackingService;
    QTest::newRow("settings file without dealer block")
        << QByteArray("[ADO]\r\nDownloadADO=https://ado.example/\r\n") << "Zevizid"
        << "" << MakerValues::SalesEmail << MakerValues::HomePage << MakerValues::SupportPage
        << MakerValues::TrackingService;
}

// Only the fetched columns are compared. TipsURL and PDFLocation fallbacks are covered by
// makerValuesWithoutSettingsFile.
void TestRegister::readsDealerBlock()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, email);
    QFETCH(QString, home);
    QFETCH(QString, support);
    QFETCH(QString, stats);
    TestDataFolder folder;
    writeSettingsIni(folder, ini);
    clsRegister settings;
    settings.GetSettings();
    QCOMPARE(settings.Dealername(), name);
    QCOMPARE(settings.DealerID(), code);
    QCOMPARE(settings.DealerEmail(), email);
    QCOMPARE(settings.DealerURL(), home);
    QCOMPARE(settings.SupportURL(), support);
    QCOMPARE(settings.SiteStatsURL(), stats);
}

// SaveSettings stores the conversion flag as the text True in the CVDB value under
// SettingsKeys::Setting, which the raw registry read checks. The site stats address set before
// saving does not come back: a new clsRegister still reports MakerValues::TrackingService. Saving
// an empty account and false must also round-trip, so the earlier acct-4711 may not survive an
// empty save.
void TestRegister::savesTrackingAccountAndConversion()
{
    TestDataFolder folder;
    clsRegister saved;
    saved.GetSettings();
    saved.setConvertData(true);
    saved.setEmailTrackingAccount(QStringLiteral("acct-4711"));
    saved.setSiteStatsURL(QStringLiteral("https://elsewhere.example/"));
    saved.SaveSettings();
    QCOMPARE(RegistryAPI::GetRegistryValue(RootKey::CurrentUser, SettingsKeys::Setting,
                                           QStringLiteral("CVDB"), RegistryAPI::RegSz, {})
                 .toString(),
             QStringLiteral("True"));

    clsRegister loaded;
    loaded.GetSettings();
    QCOMPARE(loaded.ConvertData(), true);
    QCOMPARE(loaded.EmailTrackingAccount(), QStringLiteral("acct-4711"));
    QCOMPARE(loaded.SiteStatsURL(), MakerValues::TrackingService);

    loaded.setEmailTrackingAccount(QString());
    loaded.setConvertData(false);
    loaded.SaveSettings();
    clsRegister again;
    again.GetSettings();
    QCOMPARE(again.EmailTrackingAccount(), QString());
    QCOMPARE(again.ConvertData(), false);
}

// Each row pairs a stored CVDB text with the expected flag and whether a type mismatch is logged.
// True and false are accepted in either letter case. A number counts as true when non-zero: -1 and
// 0.5 give true, 0 gives false. Text that is neither logs the error and leaves the flag false.
void TestRegister::readsConversionFlag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("logged");
    QTest::newRow("True") << "True" << true << false;
    QTest::newRow("false in lower case") << "false" << false << false;
    QTest::newRow("zero") << "0" << false << false;
    QTest::newRow("minus one") << "-1" << true << false;
    QTest::newRow("fraction") << "0.5" << true << false;
    QTest::newRow("no Boolean") << "maybe" << false << true;
}

// The key is created before SetRegistryValue because writes into a key that does not exist are
// dropped (see dropsWriteIntoMissingKey in tst_registry).
void TestRegister::readsConversionFlag()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    QFETCH(bool, logged);
    TestDataFolder folder;
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::Setting);
    RegistryAPI::SetRegistryValue(RootKey::CurrentUser, SettingsKeys::Setting,
                                  QStringLiteral("CVDB"), RegistryAPI::RegSz, stored);
    clsRegister settings;
    settings.GetSettings();
    QCOMPARE(settings.ConvertData(), expected);
    const QByteArray log = TestDataFolder::readFile(folder.path(QStringLiteral("Error.log")));
    // Only the start of Error.log is checked, so the label of the read routine must stay spelled
    // exactly as written here.
    QCOMPARE(log.startsWith("clsRegester_GetSeting: Type mismatch"), logged);
    // The values read before the flag are loaded all the same.
    QCOMPARE(settings.Dealername(), QStringLiteral("Zevizid"));
}

// The rows expect acceptance only for the http and https schemes, in any letter case, with a host
// present. File, script and mail schemes are refused, as are a bare path, a host with no scheme,
// an empty host and the empty string.
void TestRegister::opensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://acme.example/support?x=1" << true;
    QTest::newRow("http in capitals") << "HTTP://acme.example/" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:sales@acme.example" << false;
    QTest::newRow("program") << "/usr/bin/xterm" << false;
    QTest::newRow("no scheme") << "www.acme.example" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("empty") << "" << false;
}

// The browser object lives for one row and collects what it is asked to open. An accepted address
// is opened exactly once and leaves refusal empty; a refused one opens nothing and must set a
// refusal text.
void TestRegister::opensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    BrowserStandIn browser;
    QString refusal;
    QCOMPARE(clsRegister::OpenWebAddress(address, &refusal), opened);
    QCOMPARE(browser.opened.size(), opened ? 1 : 0);
    QCOMPARE(refusal.isEmpty(), opened);
}

QTEST_MAIN(TestRegister)
#include "tst_register.moc"
