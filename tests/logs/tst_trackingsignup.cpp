#include "BrowserStandIn.h"
#include "FakeClock.h"
#include "LogFiles.h"
#include "PeerProcess.h"
#include "RegistryAPI.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SettingsKeys.h"
#include "TestDataFolder.h"
#include "TrackingServiceStub.h"
#include "TrackingSignUp.h"
#include "clsRegister.h"
#include "frmCreateMailTrackingAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

// Used as the dialog title and as the title of information messages; failure messages use "Email
// Tracking Account" instead.
const QString kCaption = QStringLiteral("Create Email Tracking Account");
// The card number typed into the form; tests expect it in the request body, but masked in messages
// and in the error log.
const QString kCardNumber = QStringLiteral("4111111111111111");

// Reads the whole error log as UTF-8 text so tests can compare it exactly or search it.
QString errorLog()
{
    return QString::fromUtf8(
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)));
}

// Reads the stored tracking account from the current user's Register settings, with an empty
// string as the default.
QString storedAccount()
{
    return RegistryAPI::GetRegistryValue(RegistryAPI::RootKey::CurrentUser, SettingsKeys::Register,
                                         SettingsKeys::EmailTrackingAccount, RegistryAPI::RegSz,
                                         QString())
        .toString();
}

// Finds a child by object name and stops the run with qFatal if it is missing, so a renamed widget
// fails loudly instead of leading to a null dereference.
template<typename Control> Control *control(const QWidget &dialog, const char *name)
{
    auto *found = dialog.findChild<Control *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The sign-up page with its required fields and a card filled in.
void fillRequired(frmCreateMailTrackingAccount &dialog)
{
    // Clicks Sign Up first, because the input fields are on the page it shows.
    QTest::mouseClick(control<QPushButton>(dialog, "cmdSignUp"), Qt::LeftButton);
    QTest::keyClicks(control<QLineEdit>(dialog, "txtName"), QStringLiteral("Ann Lee"));
    QTest::keyClicks(control<QLineEdit>(dialog, "txtEmail"), QStringLiteral("ann@example.com"));
    QTest::keyClicks(control<QLineEdit>(dialog, "txtCreditCardNumber"), kCardNumber);
    QTest::keyClicks(control<QLineEdit>(dialog, "txtSecurityCode"), QStringLiteral("737"));
}

void submit(frmCreateMailTrackingAccount &dialog)
{
    QTest::mouseClick(control<QPushButton>(dialog, "cmdSubmit"), Qt::LeftButton);
}

} // namespace

class TestTrackingSignUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAndLists();
    void validateInput_data();
    void validateInput();
    void replies_data();
    void replies();
    void requestBody();
    void cardDataIsMasked();
    void closeIsRefusedMidRequest();

private:
    // Created once in initTestCase and shared by every stub the tests start.
    ServiceCertificates m_certificates;
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<TrackingServiceStub> m_stub;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestTrackingSignUp::initTestCase()
{
    VV_REQUIRE_PROGRAM(openssl, "openssl");
    // Certificates must exist and their authority be trusted before init starts any stub.
    QVERIFY2(m_certificates.create(openssl), qPrintable(m_certificates.errorText()));
    m_certificates.trustAuthority();
}

void TestTrackingSignUp::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    QVERIFY(QDir().mkpath(m_folder->path(QStringLiteral("Logs"))));
    SecretStore::setKeychain(nullptr);
    // Returns null if the stub cannot start; the next line stops the test in that case.
    m_stub = TrackingServiceStub::startAsService(m_certificates);
    QVERIFY(m_stub);
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestTrackingSignUp::cleanup()
{
    m_dialogs.reset();
    m_stub.reset();
    m_folder.reset();
    // Resets the register because a successful reply stores the account in Globals::g_oRegister.
    Globals::g_oRegister = clsRegister();
}

void TestTrackingSignUp::pagesAndLists()
{
    // The fake date fixes the expiry years shown below, which start at 26.
    FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    BrowserStandIn browser;
    frmCreateMailTrackingAccount dialog;
    dialog.show();
    QCOMPARE(dialog.windowTitle(), kCaption);
    QVERIFY(control<QWidget>(dialog, "picInfo")->isVisible());
    QVERIFY(control<QLabel>(dialog, "lblDescription")
                ->text()
                .endsWith("conversion and sales revenue? "));

    QTest::mouseClick(control<QPushButton>(dialog, "cmdMoreInfo"), Qt::LeftButton);
    QCOMPARE(
        browser.opened,
        QList<QUrl>{QUrl(QStringLiteral("https://www.zevizid.com/vevivade/emailtracking.html"))});

    QTest::mouseClick(control<QPushButton>(dialog, "cmdSignUp"), Qt::LeftButton);
    QVERIFY(!control<QWidget>(dialog, "picInfo")->isVisible());
    QVERIFY(control<QLineEdit>(dialog, "txtName")->isVisible());

    const auto *country = control<QComboBox>(dialog, "cboCountry");
    // 25 countries: the test checks the first three and the last five, and United States is
    // selected by default.
    QCOMPARE(country->count(), 25);
    QCOMPARE(items(country).mid(0, 3),
             (QStringList{"United States", "United Kingdom", "Australia"}));
    QCOMPARE(items(country).mid(20),
             (QStringList{"Japan", "Russian Federation", "Indonesia", "Romania", "Other"}));
    QCOMPARE(country->currentIndex(), 0);
    QCOMPARE(items(control<QComboBox>(dialog, "cboCreditCardType")),
             (QStringList{"Visa", "Mastercard", "American Express", "Diners", "JCB"}));
    const auto *month = control<QComboBox>(dialog, "cboMM");
    QCOMPARE(items(month).size(), 12);
    QCOMPARE(month->currentText(), QStringLiteral("01"));
    QCOMPARE(items(month).last(), QStringLiteral("12"));
    // Two-digit years for the clock's year and the nine years after it. The same scheme makes
    // Years(2097) run 97, 98, 99, 00, wrapping at the century.
    const auto *year = control<QComboBox>(dialog, "cboYY");
    QCOMPARE(items(year),
             (QStringList{"26", "27", "28", "29", "30", "31", "32", "33", "34", "35"}));
    QVERIFY(month->isEditable() && year->isEditable());
    // Two digits across a century.
    QCOMPARE(TrackingSignUp::Years(QDate(2097, 1, 1)).mid(2, 2), (QStringList{"99", "00"}));
}

void TestTrackingSignUp::validateInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // The name is checked before the address, so the name message appears even though the address
    // is also bad.
    QTest::newRow("no name, bad address") << QString() << "ann@"
                                          << "Please enter your name."
                                          << "txtName";
    QTest::newRow("bad address") << "Ann"
                                 << "ann.example.com"
                                 << "Please enter a valid email address."
                                 << "txtEmail";
    QTest::newRow("no address") << "Ann" << QString() << "Please enter a valid email address."
                                << "txtEmail";
}

void TestTrackingSignUp::validateInput()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    frmCreateMailTrackingAccount dialog;
    dialog.show();
    QTest::mouseClick(control<QPushButton>(dialog, "cmdSignUp"), Qt::LeftButton);
    QTest::keyClicks(control<QLineEdit>(dialog, "txtName"), name);
    QTest::keyClicks(control<QLineEdit>(dialog, "txtEmail"), email);
    // Focus is moved to City first, so the focus check proves the dialog moves focus to the bad
    // field itself.
    control<QLineEdit>(dialog, "txtCity")->setFocus();
    submit(dialog);

    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest &shown = m_dialogs->messages().first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, kCaption);
    QCOMPARE(shown.icon, QMessageBox::Information);
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
    // A rejected form never contacts the stub, and Submit stays enabled so the user can retry.
    QCOMPARE(m_stub->connections(), 0);
    QVERIFY(control<QPushButton>(dialog, "cmdSubmit")->isEnabled());
}

void TestTrackingSignUp::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("error");

    // A "100" reply followed by an id is a success; spaces around the reply are trimmed and the id
    // is "A-77".
    QTest::newRow("spaced id") << QByteArray("  100 A-77  ") << "A-77" << QString();
    QTest::newRow("code and text")
        << QByteArray("200 Card declined") << QString() << "Card declined";
    // A code without text is an error even when the code is 100; the message includes the code, as
    // in "...no account id: 200".
    QTest::newRow("code alone") << QByteArray("200") << QString()
                                << "The tracking service sent no account id: 200";
    QTest::newRow("100 alone") << QByteArray(" 100 ") << QString()
                               << "The tracking service sent no account id: 100";
    // An empty reply gives "Return data is empty: " with nothing after the colon.
    QTest::newRow("empty") << QByteArray() << QString() << "Return data is empty: ";
}

void TestTrackingSignUp::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, account);
    QFETCH(QString, error);

    m_stub->setReplies({reply});
    frmCreateMailTrackingAccount dialog;
    dialog.show();
    fillRequired(dialog);
    submit(dialog);

    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(m_dialogs->messages().size(), 1);
    const UserDialogs::MessageRequest &shown = m_dialogs->messages().first();
    const auto *status = control<QStatusBar>(dialog, "sbrCreateEmailTrackingAccount");
    const auto *progress = control<QProgressBar>(dialog, "pbrProgress");
    QVERIFY(!progress->isVisible());
    QCOMPARE(progress->value(), 0);
    // On success the account goes to both the global register and the stored settings; on failure
    // both stay empty.
    QCOMPARE(Globals::g_oRegister.EmailTrackingAccount(), account);
    QCOMPARE(storedAccount(), account);
    if (error.isEmpty()) {
        QCOMPARE(status->currentMessage(),
                 QStringLiteral("Created Email Tracking Account successfully."));
        QCOMPARE(shown.title, kCaption);
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.text, QStringLiteral("Your Email Tracking Account has been created "
                                            "successfully.\r\n\r\n"));
        // Not twice; and the card data is gone.
        QVERIFY(!control<QPushButton>(dialog, "cmdSubmit")->isEnabled());
        // The card number and security code fields are cleared after success.
        QCOMPARE(control<QLineEdit>(dialog, "txtCreditCardNumber")->text(), QString());
        QCOMPARE(control<QLineEdit>(dialog, "txtSecurityCode")->text(), QString());
        QCOMPARE(errorLog(), QString());
    } else {
        QCOMPARE(status->currentMessage(), QStringLiteral("Create email tracking account failed."));
        QCOMPARE(shown.title, QStringLiteral("Email Tracking Account"));
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.text, QStringLiteral("Create account failed.\r\nError: ") + error);
        QVERIFY(control<QPushButton>(dialog, "cmdSubmit")->isEnabled());
        QCOMPARE(control<QLineEdit>(dialog, "txtCreditCardNumber")->text(), kCardNumber);
        // The error log holds exactly one line, with the handler's prefix and a CRLF ending.
        QCOMPARE(errorLog(),
                 QStringLiteral("frmCreateMailTrackingAccount_cmdSubmit_Click_Return_Error: ")
                     + error + QStringLiteral("\r\n"));
    }
}

void TestTrackingSignUp::requestBody()
{
    FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    m_stub->setReplies({"100 A-77"});
    frmCreateMailTrackingAccount dialog;
    dialog.show();
    fillRequired(dialog);
    // Typing continues after fillRequired's "Ann Lee", so the name becomes "Ann Lee = x" and is
    // sent as "Ann+Lee+%3D+x".
    QTest::keyClicks(control<QLineEdit>(dialog, "txtName"), QStringLiteral(" = x"));
    QTest::keyClicks(control<QLineEdit>(dialog, "txtCompanyName"), QStringLiteral("A&B Ltd"));
    auto *address = control<QPlainTextEdit>(dialog, "txtAddress");
    QTest::keyClicks(address, QStringLiteral("1 High St"));
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClicks(address, QStringLiteral("Flat 2"));
    auto *sameAddress = control<QCheckBox>(dialog, "chkBillingAddress");
    // Checking the box copies the address as it is at that moment, so CardAddress lacks the "b"
    // typed afterwards.
    sameAddress->click();
    // Copied when checked, not afterwards.
    QTest::keyClicks(address, QStringLiteral("b"));
    // Index 1 is United Kingdom; month index 2 is "03". Together with the typed "29", the expiry
    // is sent as "03%2F29", that is 03/29.
    control<QComboBox>(dialog, "cboCountry")->setCurrentIndex(1);
    control<QComboBox>(dialog, "cboMM")->setCurrentIndex(2);
    auto *year = control<QComboBox>(dialog, "cboYY");
    year->lineEdit()->clear();
    QTest::keyClicks(year, QStringLiteral("29"));
    submit(dialog);

    QCOMPARE(m_stub->requests().size(), 1);
    // The body is form-encoded: spaces become "+", the line break in the address becomes %0D%0A,
    // "&" becomes %26 and "@" becomes %40.
    QCOMPARE(m_stub->requests().first().body,
             QByteArray("action=CreateAccount&name=Ann+Lee+%3D+x&Email=ann%40example.com"
                        "&company=A%26B+Ltd&Address=1+High+St%0D%0AFlat+2b&City=&State="
                        "&Postcode=&Country=United+Kingdom&Fax=&WebSite=&phone="
                        "&CardAddress=1+High+St%0D%0AFlat+2&CardName=&CardNo=4111111111111111"
                        "&CardType=Visa&CardExpiry=03%2F29&SecCode=737"));
}

void TestTrackingSignUp::cardDataIsMasked()
{
    // The failure text repeats both the card number and the security code; both appear as *** in
    // the message and in the error log.
    m_stub->setReplies({"300 Card 4111111111111111 with code 737 was refused"});
    frmCreateMailTrackingAccount dialog;
    dialog.show();
    fillRequired(dialog);
    submit(dialog);

    const QString shown = m_dialogs->lastMessageText();
    QCOMPARE(shown,
             QStringLiteral("Create account failed.\r\nError: Card *** with code *** was refused"));
    QVERIFY(!errorLog().contains(kCardNumber));
    QVERIFY(errorLog().contains(QStringLiteral("Card *** with code *** was refused")));
}

void TestTrackingSignUp::closeIsRefusedMidRequest()
{
    m_stub->setReplies({"200 Busy"});
    frmCreateMailTrackingAccount dialog;
    dialog.show();
    fillRequired(dialog);
    bool checked = false;
    // The stub calls this while the request is still pending. Progress is at 1 of 3, Submit and
    // Close are disabled, and neither close() nor reject() hides the dialog.
    m_stub->setOnRequest([&](const TrackingServiceStub::Request &) {
        checked = true;
        QVERIFY(dialog.Requesting());
        const auto *progress = control<QProgressBar>(dialog, "pbrProgress");
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->maximum(), 3);
        QCOMPARE(progress->value(), 1);
        QCOMPARE(control<QStatusBar>(dialog, "sbrCreateEmailTrackingAccount")->currentMessage(),
                 QStringLiteral("Please wait while creating your email tracking account ...."));
        QVERIFY(!control<QPushButton>(dialog, "cmdSubmit")->isEnabled());
        QVERIFY(!control<QPushButton>(dialog, "cmdClose_0")->isEnabled());
        QVERIFY(!dialog.close());
        dialog.reject();
        QVERIFY(dialog.isVisible());
    });
    submit(dialog);
    // The callback ran, and once the reply arrives the dialog is no longer requesting, so its
    // Close button closes it.
    QVERIFY(checked);
    QVERIFY(!dialog.Requesting());
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(control<QPushButton>(dialog, "cmdClose_0"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestTrackingSignUp)
#include "tst_trackingsignup.moc"
