#include "FakeClock.h"
#include "LogFiles.h"
#include "MainWindowFixture.h"
#include "PreferenceForm.h"
#include "RegistryAPI.h"
#include "ScriptedDialogs.h"
#include "SecretStore.h"
#include "SettingsKeys.h"
#include "TestDataFolder.h"
#include "clsPreference.h"
#include "clsRegister.h"
#include "frmPreference.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using RegistryAPI::RootKey;

namespace {

// Creates the Preference key before writing, then stores the value as a string (RegSz). Tests use
// it to seed what a new dialog loads.
void storePreference(const QString &name, const QString &text)
{
    RegistryAPI::CreateRegistryKey(RootKey::CurrentUser, SettingsKeys::Preference);
    RegistryAPI::SetRegistryValue(RootKey::CurrentUser, SettingsKeys::Preference, name,
                                  RegistryAPI::RegSz, text);
}

QString storedPreference(const QString &name)
{
    return RegistryAPI::GetRegistryValue(RootKey::CurrentUser, SettingsKeys::Preference, name,
                                         RegistryAPI::RegSz, QStringLiteral("<none>"))
        .toString();
}

// Works like storedPreference, but reads the tracking account from the Register key rather than
// the Preference key.
QString storedTrackingAccount()
{
    return RegistryAPI::GetRegistryValue(RootKey::CurrentUser, SettingsKeys::Register,
                                         SettingsKeys::EmailTrackingAccount, RegistryAPI::RegSz,
                                         QStringLiteral("<none>"))
        .toString();
}

// Returns the whole error log decoded as UTF-8, so load failures can be checked by substring.
QString errorLog()
{
    return QString::fromUtf8(
        TestDataFolder::readFile(modUtility::LogFilePath(modUtility::LogFile::Error)));
}

// Looks up a child widget by type and object name. A missing control ends the whole run with
// qFatal instead of returning null, so every caller may dereference the result at once.
template<typename T> T *control(const QDialog &dialog, const QString &name)
{
    T *found = dialog.findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

QCheckBox *box(const QDialog &dialog, const char *name)
{
    return control<QCheckBox>(dialog, QLatin1String(name));
}

QLineEdit *text(const QDialog &dialog, const char *name)
{
    return control<QLineEdit>(dialog, QLatin1String(name));
}

// Radio buttons are named group_index, so option(dialog, "optProxy", 1) finds "optProxy_1".
QRadioButton *option(const QDialog &dialog, const char *group, int index)
{
    return control<QRadioButton>(dialog,
                                 QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(index));
}

QPushButton *button(const QDialog &dialog, const QString &name)
{
    return control<QPushButton>(dialog, name);
}

// Returns the filter list's texts in display order, or an empty list when it has no rows.
QStringList keywords(const QDialog &dialog)
{
    const auto *list = control<QListWidget>(dialog, QStringLiteral("lstFilter"));
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Clicks OK as a user would, so the dialog's own validation and saving both run.
void pressOk(frmPreference &dialog)
{
    button(dialog, QStringLiteral("cmdOK"))->click();
}

// setChecked changes the state without emitting clicked(), unlike the click() calls used where a
// linked handler must run.
void setChecked(const QDialog &dialog, const char *name, bool checked)
{
    box(dialog, name)->setChecked(checked);
}

} // namespace

// QtTest runs init before and cleanup after each slot. Each _data slot feeds its rows to the slot
// of the same name.
class TestPreferenceDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsDefaultsWithoutStoredSettings();
    void okChecksInOrder_data();
    void okChecksInOrder();
    void roundTripsEveryTab();
    void storesThreadCountAsTyped_data();
    void storesThreadCountAsTyped();
    void directConnectionKeepsStoredProxy();
    void proxyOptionsFillAndEmptyTheBoxes();
    void checkBoxesFollowEachOther();
    void trackingIdEditableAfterDoubleClick();
    void keywordListFormat_data();
    void keywordListFormat();
    void editsKeywords();
    void trackingAccountChange_data();
    void trackingAccountChange();
    void unchangedTrackingAccountAsksNothing();
    void cancelStoresNothing();
    void loadStopsAtValueWithoutControl_data();
    void loadStopsAtValueWithoutControl();
    void mainWindowReadsSettingsAfterDialog();

private:
    // Holds the per-test program folder. It is reset in cleanup, and early in the main window
    // test, which brings its own folder.
    std::unique_ptr<TestDataFolder> m_folder;
};

void TestPreferenceDialog::init()
{
    // Each test starts from a new folder; showsDefaultsWithoutStoredSettings relies on nothing
    // being stored yet.
    m_folder = std::make_unique<TestDataFolder>();
    // Detached before every test, so the proxy password round trip in roundTripsEveryTab runs
    // without a keychain.
    SecretStore::setKeychain(nullptr);
    // The tracking account is a global, so clearing it keeps a value set by one tracking test out
    // of every later dialog.
    Globals::g_oRegister.setEmailTrackingAccount(QString());
}

void TestPreferenceDialog::cleanup()
{
    m_folder.reset();
}

// A dialog opened on an empty store shows the design defaults: General tab current, four tabs,
// Quoted-Printable among four encodings, ten threads and a direct connection.
void TestPreferenceDialog::showsDefaultsWithoutStoredSettings()
{
    frmPreference dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration"));
    const auto *tabs = control<QTabWidget>(dialog, QStringLiteral("tabPreference"));
    QCOMPARE(tabs->currentIndex(), int(frmPreference::GeneralTab));
    QStringList tabNames;
    for (int i = 0; i < tabs->count(); ++i)
        tabNames << tabs->tabText(i);
    QCOMPARE(tabNames, QStringList({QStringLiteral("General"), QStringLiteral("Connection"),
                                    QStringLiteral("Filter"), QStringLiteral("Advanced")}));

    QVERIFY(box(dialog, "chkAddRemove")->isChecked());
    QVERIFY(box(dialog, "chkDeleteMessage")->isChecked());
    QVERIFY(box(dialog, "chkDeleteMessage")->isEnabled());
    QVERIFY(box(dialog, "chkCheckMail")->isChecked());
    QVERIFY(!box(dialog, "chkTrayIcon")->isChecked());
    QVERIFY(option(dialog, "optMailFormat", 1)->isChecked());
    const auto *encoding = control<QComboBox>(dialog, QStringLiteral("cboTransferEncoding"));
    QCOMPARE(encoding->count(), 4);
    QCOMPARE(encoding->itemText(0), QStringLiteral("7bit"));
    QCOMPARE(encoding->currentText(), QStringLiteral("Quoted-Printable"));
    QCOMPARE(text(dialog, "txtMaxthreads")->text(), QStringLiteral("10"));

    QVERIFY(option(dialog, "optProxy", 0)->isChecked());
    QVERIFY(text(dialog, "txtProxy")->text().isEmpty());
    QVERIFY(text(dialog, "txtPort")->text().isEmpty()); // 8080 is not shown while direct
    QVERIFY(!text(dialog, "txtPort")->isEnabled());
    QCOMPARE(text(dialog, "txtProxyPassword")->echoMode(), QLineEdit::Password);

    QVERIFY(keywords(dialog).isEmpty());
    QVERIFY(option(dialog, "optInterface", 1)->isChecked());
    // The tracking id stays read-only until it is double-clicked; see
    // trackingIdEditableAfterDoubleClick.
    QVERIFY(text(dialog, "txtEmailTrackingID")->isReadOnly());
    QVERIFY(button(dialog, QStringLiteral("cmdOK"))->isDefault());
}

// Each row breaks one check and every later one, so the single message shown proves the order:
// thread count, then proxy host, then port. Thread errors use an Information icon and leave focus
// on txtMaxthreads on the General tab. Proxy errors use a Critical icon titled Preference and move
// to the Connection tab.
void TestPreferenceDialog::okChecksInOrder_data()
{
    QTest::addColumn<QString>("threads");
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("tab");

    const QString notNumeric = QStringLiteral("Please specify a valid value for 'Max Threads'.");
    const QString zero = QStringLiteral(
        "'Max Threads' can not be 0. Please specify a valid value for 'Max Threads'.");
    const QString badProxy = QStringLiteral("Invalid Proxy Server address.");
    const QString badPort = QStringLiteral("Invalid Proxy Port Number.");
    const QString configuration = QStringLiteral("Configuration");
    const QString preference = QStringLiteral("Preference");
    const int general = frmPreference::GeneralTab;
    const int connection = frmPreference::ConnectionTab;

    // Each row also breaks every later check, so only the first may speak.
    QTest::newRow("letters") << "abc" << true << "noproxy"
                             << "x"
                             << "Confirguation" << notNumeric << false << "txtMaxthreads"
                             << general;
    QTest::newRow("empty") << "" << true << "noproxy"
                           << "x"
                           << "Confirguation" << notNumeric << false << "txtMaxthreads" << general;
    // 2147483648 is one past the largest 32-bit int, so it gets the not-numeric message rather
    // than wrapping round.
    QTest::newRow("beyond a whole number")
        << "2147483648" << true << "noproxy"
        << "x"
        << "Confirguation" << notNumeric << false << "txtMaxthreads" << general;
    // Scientific notation far below the int range gets the same not-numeric message.
    QTest::newRow("below a whole number")
        << "-1e10" << true << "noproxy"
        << "x"
        << "Confirguation" << notNumeric << false << "txtMaxthreads" << general;
    // The blanks around the 0 are ignored, so this row reaches the zero check rather than the
    // numeric one.
    QTest::newRow("zero") << " 0 " << true << "noproxy"
                          << "x" << configuration << zero << false << "txtMaxthreads" << general;
    // A proxy host with no dot at all is rejected.
    QTest::newRow("proxy without dot")
        << "12" << true << "proxyhost"
        << "x" << preference << badProxy << true << "txtProxy" << connection;
    // A host that starts with a dot is rejected too, even though it contains dots.
    QTest::newRow("proxy starting with dot")
        << "12" << true << ".example.com"
        << "x" << preference << badProxy << true << "txtProxy" << connection;
    QTest::newRow("port with letter")
        << "12" << true << "proxy.example.com"
        << "80a" << preference << badPort << true << "txtPort" << connection;
    QTest::newRow("port after http prefix")
        << "12" << true << "http://proxyhost"
        << "" << preference << badPort << true << "txtPort" << connection;
}

void TestPreferenceDialog::okChecksInOrder()
{
    QFETCH(QString, threads);
    QFETCH(bool, viaProxy);
    QFETCH(QString, proxy);
    QFETCH(QString, port);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, critical);
    QFETCH(QString, focus);
    QFETCH(int, tab);

    ScriptedDialogs dialogs;
    frmPreference dialog;
    // Starts on Advanced, so the later tab assertion proves the dialog switched to the tab of the
    // failing field.
    control<QTabWidget>(dialog, QStringLiteral("tabPreference"))
        ->setCurrentIndex(frmPreference::AdvancedTab);
    text(dialog, "txtMaxthreads")->setText(threads);
    // Clicked before the texts are set, because choosing the proxy option refills the boxes from
    // stored settings and would overwrite them (see proxyOptionsFillAndEmptyTheBoxes).
    option(dialog, "optProxy", viaProxy ? 1 : 0)->click();
    text(dialog, "txtProxy")->setText(proxy);
    text(dialog, "txtPort")->setText(port);
    // A valid change on another tab, which must not be saved while any check fails.
    setChecked(dialog, "chkTrayIcon", true);

    pressOk(dialog);

    // Exactly one message appears: the first failed check stops all the others.
    QCOMPARE(dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &shown = dialogs.messages().first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.icon, critical ? QMessageBox::Critical : QMessageBox::Information);
    // Focus moves to the field that failed its check.
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
    QCOMPARE(control<QTabWidget>(dialog, QStringLiteral("tabPreference"))->currentIndex(), tab);
    QVERIFY(dialog.result() != QDialog::Accepted);
    // Nothing is saved, not even the valid tray icon change.
    QCOMPARE(storedPreference(QStringLiteral("TrayIcon")), QStringLiteral("<none>"));
    QVERIFY(box(dialog, "chkTrayIcon")->isChecked()); // left as the user left it
}

// Sets every tab to non-default values and accepts. It then checks the stored values twice,
// through clsPreference and through a second dialog loaded from the same store.
void TestPreferenceDialog::roundTripsEveryTab()
{
    // Created outside the inner scope, so any message the first dialog raised can still be checked
    // after that dialog is destroyed.
    ScriptedDialogs dialogs;
    {
        frmPreference dialog;
        // General
        setChecked(dialog, "chkAddRemove", false);
        setChecked(dialog, "chkDeleteMessage", false);
        setChecked(dialog, "chkCheckMail", false);
        setChecked(dialog, "chkTrayIcon", true);
        setChecked(dialog, "chkContinueSend", true);
        option(dialog, "optMailFormat", 2)->click();
        setChecked(dialog, "chkHTMLOnly", true);
        control<QComboBox>(dialog, QStringLiteral("cboTransferEncoding"))->setCurrentIndex(3);
        text(dialog, "txtMaxthreads")->setText(QStringLiteral("25"));
        // Connection
        option(dialog, "optProxy", 1)->click();
        text(dialog, "txtProxy")->setText(QStringLiteral("http://proxy.example.com"));
        text(dialog, "txtPort")->setText(QStringLiteral("3128"));
        text(dialog, "txtProxyUsername")->setText(QStringLiteral("agent"));
        // A semicolon in the password must come back unchanged, both from clsPreference and in the
        // reloaded dialog.
        text(dialog, "txtProxyPassword")->setText(QStringLiteral("s3cret;pw"));
        // Filter
        text(dialog, "txtKeyWord")->setText(QStringLiteral(" spam "));
        // cmdFilter_2 adds the typed keyword to the list (see editsKeywords).
        button(dialog, QStringLiteral("cmdFilter_2"))->click();
        text(dialog, "txtKeyWord")->setText(QStringLiteral("example.org"));
        button(dialog, QStringLiteral("cmdFilter_2"))->click();
        // Advanced
        setChecked(dialog, "chkSaveMail", true);
        setChecked(dialog, "chkDeleteMailCache", true);
        setChecked(dialog, "chkWriteSMTPLog", true);
        setChecked(dialog, "chkCheckRemoveList", true);
        setChecked(dialog, "chkPersonalizeToField", true);
        setChecked(dialog, "chkConfirmReceive", true);
        setChecked(dialog, "chkHideMailPopup", true);
        setChecked(dialog, "chkDeliveryNotification", true);
        text(dialog, "txtXMailer")->setText(QStringLiteral("Mailer 1.0"));
        setChecked(dialog, "chkUseFQDN", true);
        option(dialog, "optInterface", 0)->click();

        pressOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialogs.messages().isEmpty());
    }

    // Reads back through clsPreference, independently of the dialog that wrote the values.
    clsPreference stored;
    stored.GetSettings();
    // Unchecked boxes are stored as 0 and checked ones as 1.
    QCOMPARE(stored.AddRemove(), 0);
    QCOMPARE(stored.DeleteUndeliverableMsg(), 0);
    QCOMPARE(stored.CheckMail(), 0);
    QCOMPARE(stored.TrayIcon(), 1);
    QCOMPARE(stored.ContinueSend(), 1);
    QCOMPARE(stored.MessageFormat(), 2);
    QCOMPARE(stored.HTMLOnly(), 1);
    // Index 3 of the encoding combo, which the reloaded dialog shows as Base64.
    QCOMPARE(stored.TransferEncoding(), 3);
    QCOMPARE(stored.MaxThread(), 25);
    QCOMPARE(stored.AccessType(), clsPreference::AccessProxy);
    QCOMPARE(stored.Proxy(), QStringLiteral("proxy.example.com"));
    QCOMPARE(stored.Port(), QStringLiteral("3128"));
    QCOMPARE(stored.ProxyUserName(), QStringLiteral("agent"));
    QCOMPARE(stored.ProxyPassword(), QStringLiteral("s3cret;pw"));
    // The proxy password does not land under Auth_Password in the Preference key.
    QCOMPARE(storedPreference(QStringLiteral("Auth_Password")), QStringLiteral("<none>"));
    // Each keyword is followed by a semicolon, with its blanks kept: " spam " and example.org join
    // into " spam ;example.org;".
    QCOMPARE(stored.Filter(), QStringLiteral(" spam ;example.org;"));
    QCOMPARE(stored.SaveMail(), 1);
    QCOMPARE(stored.DeleteMailCache(), 1);
    QCOMPARE(stored.WriteSMTPLog(), 1);
    QCOMPARE(stored.CheckRemoveList(), 1);
    QCOMPARE(stored.PersonalizeToField(), 1);
    QCOMPARE(stored.ConfirmRetrieve(), 1);
    QCOMPARE(stored.HideMailPopup(), 1);
    QCOMPARE(stored.DeliveryNotification(), 1);
    QCOMPARE(stored.XMailer(), QStringLiteral("Mailer 1.0"));
    QCOMPARE(stored.UseFQDN(), 1);
    QCOMPARE(stored.Interface(), 0);

    // And the dialog shows it all again.
    frmPreference again;
    QVERIFY(!box(again, "chkAddRemove")->isChecked());
    // AddRemove is stored unchecked, so the reload disables DeleteMessage, just as clicking
    // AddRemove does.
    QVERIFY(!box(again, "chkDeleteMessage")->isEnabled());
    QVERIFY(box(again, "chkTrayIcon")->isChecked());
    QVERIFY(box(again, "chkContinueSend")->isChecked());
    QVERIFY(option(again, "optMailFormat", 2)->isChecked());
    QCOMPARE(control<QComboBox>(again, QStringLiteral("cboTransferEncoding"))->currentText(),
             QStringLiteral("Base64"));
    QCOMPARE(text(again, "txtMaxthreads")->text(), QStringLiteral("25"));
    QVERIFY(option(again, "optProxy", 1)->isChecked());
    QVERIFY(text(again, "txtProxy")->isEnabled());
    QCOMPARE(text(again, "txtProxy")->text(), QStringLiteral("proxy.example.com"));
    QCOMPARE(text(again, "txtPort")->text(), QStringLiteral("3128"));
    QCOMPARE(text(again, "txtProxyUsername")->text(), QStringLiteral("agent"));
    QCOMPARE(text(again, "txtProxyPassword")->text(), QStringLiteral("s3cret;pw"));
    QCOMPARE(keywords(again),
             QStringList({QStringLiteral(" spam "), QStringLiteral("example.org")}));
    QVERIFY(box(again, "chkDeliveryNotification")->isChecked());
    QCOMPARE(text(again, "txtXMailer")->text(), QStringLiteral("Mailer 1.0"));
    QVERIFY(option(again, "optInterface", 0)->isChecked());
}

// The dialog rejects only zero and non-numbers, so -5 is stored as typed and only clsPreference
// falls back to 10 when loading. 2.5 rounds half to even into 2, and the blanks around 40 are
// trimmed before storing.
void TestPreferenceDialog::storesThreadCountAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("loaded");

    QTest::newRow("negative") << "-5"
                              << "-5" << 10;
    QTest::newRow("half to even") << "2.5"
                                  << "2" << 2;
    QTest::newRow("blanks") << " 40 "
                            << "40" << 40;
}

void TestPreferenceDialog::storesThreadCountAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(int, loaded);

    ScriptedDialogs dialogs;
    frmPreference dialog;
    text(dialog, "txtMaxthreads")->setText(typed);
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(storedPreference(QStringLiteral("MaxThread")), stored);
    clsPreference preference;
    preference.GetSettings();
    QCOMPARE(preference.MaxThread(), loaded);
}

// With the direct option chosen, the proxy boxes are neither checked nor saved. Invalid text in
// them raises no message, and the previously stored host and port stay as they were.
void TestPreferenceDialog::directConnectionKeepsStoredProxy()
{
    {
        // Seeds a stored proxy through clsPreference in its own scope, so it is saved before the
        // dialog loads.
        clsPreference preference;
        preference.GetSettings();
        preference.setProxy(QStringLiteral("kept.example.com"));
        preference.setPort(QStringLiteral("8000"));
        preference.SaveSettings();
    }
    ScriptedDialogs dialogs;
    frmPreference dialog;
    QVERIFY(!text(dialog, "txtProxy")->isEnabled());
    text(dialog, "txtProxy")->setText(QStringLiteral("no dot here"));
    text(dialog, "txtPort")->setText(QStringLiteral("port?"));
    pressOk(dialog);

    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(storedPreference(QStringLiteral("Proxy")), QStringLiteral("kept.example.com"));
    QCOMPARE(storedPreference(QStringLiteral("Port")), QStringLiteral("8000"));
    // "0" is what the direct option stores as AccessType.
    QCOMPARE(storedPreference(QStringLiteral("AccessType")), QStringLiteral("0"));
}

// Choosing the proxy option fills the boxes with the stored host and the 8080 default port.
// Choosing direct only disables them, keeping the typed text. Choosing proxy again reloads the
// stored host over what was typed.
void TestPreferenceDialog::proxyOptionsFillAndEmptyTheBoxes()
{
    {
        clsPreference preference;
        preference.GetSettings();
        preference.setAccessType(clsPreference::AccessDirect);
        preference.setProxy(QStringLiteral("loaded.example.com"));
        preference.SaveSettings();
    }
    frmPreference dialog;
    QLineEdit *proxy = text(dialog, "txtProxy");
    QLineEdit *port = text(dialog, "txtPort");
    // A direct connection on load leaves the host box empty even though a host is stored.
    QVERIFY(proxy->text().isEmpty());

    option(dialog, "optProxy", 1)->click();
    QVERIFY(proxy->isEnabled());
    QVERIFY(port->isEnabled());
    QCOMPARE(proxy->text(), QStringLiteral("loaded.example.com"));
    QCOMPARE(port->text(), QStringLiteral("8080"));

    proxy->setText(QStringLiteral("typed.example.com"));
    option(dialog, "optProxy", 0)->click();
    QVERIFY(!proxy->isEnabled());
    QVERIFY(!port->isEnabled());
    QCOMPARE(proxy->text(), QStringLiteral("typed.example.com")); // not cleared

    option(dialog, "optProxy", 1)->click();
    QCOMPARE(proxy->text(), QStringLiteral("loaded.example.com"));
}

// Unchecking AddRemove disables DeleteMessage without clearing it. Checking SaveMail checks
// DeleteMailCache, but unchecking SaveMail leaves the cache box as it is. So the sequence ends
// with the cache box checked only after the last SaveMail check.
void TestPreferenceDialog::checkBoxesFollowEachOther()
{
    frmPreference dialog;
    QCheckBox *addRemove = box(dialog, "chkAddRemove");
    QCheckBox *deleteMessage = box(dialog, "chkDeleteMessage");
    addRemove->click();
    QVERIFY(!addRemove->isChecked());
    QVERIFY(!deleteMessage->isEnabled());
    QVERIFY(deleteMessage->isChecked());
    addRemove->click();
    QVERIFY(deleteMessage->isEnabled());

    QCheckBox *saveMail = box(dialog, "chkSaveMail");
    QCheckBox *cache = box(dialog, "chkDeleteMailCache");
    saveMail->click();
    QVERIFY(cache->isChecked());
    cache->click();
    QVERIFY(!cache->isChecked());
    saveMail->click();
    QVERIFY(!cache->isChecked());
    saveMail->click();
    QVERIFY(cache->isChecked());
}

void TestPreferenceDialog::trackingIdEditableAfterDoubleClick()
{
    frmPreference dialog;
    // The dialog must be shown and exposed for the synthetic double click to reach the line edit.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    control<QTabWidget>(dialog, QStringLiteral("tabPreference"))
        ->setCurrentIndex(frmPreference::AdvancedTab);
    QLineEdit *id = text(dialog, "txtEmailTrackingID");
    QVERIFY(id->isReadOnly());
    QTest::mouseDClick(id, Qt::LeftButton);
    QVERIFY(!id->isReadOnly());
}

// Split drops empty segments and any text after the last semicolon. Join writes each keyword
// followed by a semicolon. So "spam;free" splits to just spam and writes back as "spam;", and
// ";;spam;;" also ends as "spam;".
void TestPreferenceDialog::keywordListFormat_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("written");

    QTest::newRow("two") << "spam;free;" << QStringList{"spam", "free"} << "spam;free;";
    QTest::newRow("empty") << "" << QStringList{} << "";
    QTest::newRow("blanks kept") << " a ;b;" << QStringList{" a ", "b"} << " a ;b;";
    QTest::newRow("no final semicolon") << "spam;free" << QStringList{"spam"} << "spam;";
    QTest::newRow("empty segments") << ";;spam;;" << QStringList{"spam"} << "spam;";
}

void TestPreferenceDialog::keywordListFormat()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, keywords);
    QFETCH(QString, written);
    QCOMPARE(FilterKeywordList::Split(filter), keywords);
    QCOMPARE(FilterKeywordList::Join(keywords), written);

    // What the dialog shows of a stored filter.
    storePreference(QStringLiteral("Filter"), filter);
    frmPreference dialog;
    // The leading :: reaches the file helper, which the local keywords variable otherwise hides.
    QCOMPARE(::keywords(dialog), keywords);
}

// Edit moves the selected keyword into the text box and removes it from the list, and Remove
// deletes the selected row. Both do nothing when no row is selected. Blank-only text is not added,
// and Return adds without accepting the dialog.
void TestPreferenceDialog::editsKeywords()
{
    ScriptedDialogs dialogs;
    storePreference(QStringLiteral("Filter"), QStringLiteral("one;two;three;"));
    frmPreference dialog;
    auto *list = control<QListWidget>(dialog, QStringLiteral("lstFilter"));
    QLineEdit *keyword = text(dialog, "txtKeyWord");
    // The filter buttons are indexed: 0 edits, 1 removes and 2 adds.
    QPushButton *edit = button(dialog, QStringLiteral("cmdFilter_0"));
    QPushButton *remove = button(dialog, QStringLiteral("cmdFilter_1"));
    QPushButton *add = button(dialog, QStringLiteral("cmdFilter_2"));

    // Nothing selected: the buttons do nothing.
    edit->click();
    remove->click();
    QCOMPARE(list->count(), 3);

    // Row 1 holds "two", which the edit takes out of the list.
    list->setCurrentRow(1);
    edit->click();
    QCOMPARE(keyword->text(), QStringLiteral("two"));
    QCOMPARE(keywords(dialog), QStringList({QStringLiteral("one"), QStringLiteral("three")}));

    // Only blanks: nothing is added and the text stays in the box.
    keyword->setText(QStringLiteral("   "));
    add->click();
    QCOMPARE(list->count(), 2);
    QCOMPARE(keyword->text(), QStringLiteral("   "));

    keyword->setText(QStringLiteral("one"));
    QTest::keyClick(keyword, Qt::Key_Return); // adds, duplicates allowed, and does not press OK
    QCOMPARE(keywords(dialog),
             QStringList({QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("one")}));
    QVERIFY(keyword->text().isEmpty());
    QVERIFY(dialog.result() != QDialog::Accepted);

    list->setCurrentRow(0);
    remove->click();
    QCOMPARE(keywords(dialog), QStringList({QStringLiteral("three"), QStringLiteral("one")}));

    pressOk(dialog);
    // Saved in list order, each keyword followed by a semicolon.
    QCOMPARE(storedPreference(QStringLiteral("Filter")), QStringLiteral("three;one;"));
}

// With Yes, the trimmed new id T-1000 is kept in memory and written to the Register key. With No,
// T-1 stays in memory and nothing is written there.
void TestPreferenceDialog::trackingAccountChange_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("account");

    QTest::newRow("yes") << QMessageBox::Yes << "T-1000";
    QTest::newRow("no") << QMessageBox::No << "T-1";
}

void TestPreferenceDialog::trackingAccountChange()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, account);

    // The dialog loads the tracking id from this global register object, not from the store.
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("T-1"));
    ScriptedDialogs dialogs;
    frmPreference dialog;
    QCOMPARE(text(dialog, "txtEmailTrackingID")->text(), QStringLiteral("T-1"));
    // The blanks around the typed id are trimmed, so a Yes stores T-1000.
    text(dialog, "txtEmailTrackingID")->setText(QStringLiteral(" T-1000 "));
    setChecked(dialog, "chkTrayIcon", true);
    dialogs.setNextAnswer(answer);
    pressOk(dialog);

    QCOMPARE(dialogs.messages().size(), 1);
    const UserDialogs::MessageRequest &asked = dialogs.messages().first();
    QCOMPARE(asked.title, QStringLiteral("Preference"));
    QCOMPARE(asked.icon, QMessageBox::Information);
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.text,
             QStringLiteral("Your Email Tracking ID has been changed, this may cause your email "
                            "tracking does not work properly.\r\n\r\nAre you sure you want to "
                            "modify your Email Tracking Account ID?"));
    // The global follows the answer: T-1000 after Yes and T-1 after No.
    QCOMPARE(Globals::g_oRegister.EmailTrackingAccount(), account);
    QCOMPARE(storedTrackingAccount(),
             answer == QMessageBox::Yes ? account : QStringLiteral("<none>"));
    // The other settings are stored and the dialog closes either way.
    QCOMPARE(storedPreference(QStringLiteral("TrayIcon")), QStringLiteral("1"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Pressing OK with the id unchanged asks nothing. A trailing blank does count as a change, even
// though the value saved after trimming is the same T-1.
void TestPreferenceDialog::unchangedTrackingAccountAsksNothing()
{
    Globals::g_oRegister.setEmailTrackingAccount(QStringLiteral("T-1"));
    ScriptedDialogs dialogs;
    frmPreference dialog;
    pressOk(dialog);
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // A blank added is a change.
    frmPreference again;
    text(again, "txtEmailTrackingID")->setText(QStringLiteral("T-1 "));
    dialogs.setNextAnswer(QMessageBox::Yes);
    pressOk(again);
    QCOMPARE(dialogs.messages().size(), 1);
    // Stored trimmed, without the added blank.
    QCOMPARE(storedTrackingAccount(), QStringLiteral("T-1"));
}

// Cancel closes with Rejected and writes neither of the changed values.
void TestPreferenceDialog::cancelStoresNothing()
{
    ScriptedDialogs dialogs;
    frmPreference dialog;
    setChecked(dialog, "chkTrayIcon", true);
    text(dialog, "txtMaxthreads")->setText(QStringLiteral("30"));
    button(dialog, QStringLiteral("cmdCancel"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(storedPreference(QStringLiteral("TrayIcon")), QStringLiteral("<none>"));
    QCOMPARE(storedPreference(QStringLiteral("MaxThread")), QStringLiteral("<none>"));
}

// A stored value with no matching control ends the load early and logs a reason. MessageFormat 3
// and TransferEncoding 4 fail before the encoding combo is set, so it keeps its design index 2.
// Interface 2 fails after the combo is set, so it shows the stored 0.
void TestPreferenceDialog::loadStopsAtValueWithoutControl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("encodingShown");

    QTest::newRow("mail format") << "MessageFormat"
                                 << "3"
                                 << "There is no option button optMailFormat(3)." << false;
    QTest::newRow("transfer encoding") << "TransferEncoding"
                                       << "4"
                                       << "There is no transfer encoding 4." << false;
    QTest::newRow("interface") << "Interface"
                               << "2"
                               << "There is no option button optInterface(2)." << true;
}

void TestPreferenceDialog::loadStopsAtValueWithoutControl()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    QFETCH(bool, encodingShown);

    // These values show where loading stopped. UseFQDN is filled before any failure,
    // TransferEncoding 0 differs from the design index, and HideMailPopup stays unchecked when
    // loading stops early.
    storePreference(QStringLiteral("UseFQDN"), QStringLiteral("1"));
    storePreference(QStringLiteral("TransferEncoding"), QStringLiteral("0"));
    storePreference(QStringLiteral("HideMailPopup"), QStringLiteral("1"));
    storePreference(name, value);
    frmPreference dialog;

    // On failure the log contents are printed, to show what was logged instead.
    QVERIFY2(errorLog().contains(QStringLiteral("frmPrefence_Form_Load error:  ") + reason),
             qPrintable(errorLog()));
    // Filled before the failure...
    QVERIFY(box(dialog, "chkUseFQDN")->isChecked());
    QVERIFY(box(dialog, "chkAddRemove")->isChecked());
    // ...and left at their design values after it.
    QCOMPARE(control<QComboBox>(dialog, QStringLiteral("cboTransferEncoding"))->currentIndex(),
             encodingShown ? 0 : 2);
    // At design neither proxy option is checked, and the load stops before it sets one.
    QVERIFY(!option(dialog, "optProxy", 0)->isChecked());
    QVERIFY(!option(dialog, "optProxy", 1)->isChecked());
    QVERIFY(!box(dialog, "chkHideMailPopup")->isChecked());
}

namespace {

// Changes the Configuration dialog the main window opens, then closes it.
void answerConfiguration(const std::function<void(frmPreference &)> &change, const char *button)
{
    // Queued on a zero timer so it runs inside the modal dialog's event loop once trigger() has
    // opened it; activeModalWidget is then that dialog.
    QTimer::singleShot(0, [change, button] {
        auto *dialog = qobject_cast<frmPreference *>(QApplication::activeModalWidget());
        // Aborts the run when the active modal widget is not a frmPreference.
        if (!dialog)
            qFatal("the Configuration dialog is not open");
        change(*dialog);
        ::button(*dialog, QLatin1String(button))->click();
    });
}

} // namespace

// Opens Configuration from the main window menu three times. Unchecking CheckMail stops the check
// timer. Checking it again restarts the timer and records the fake clock's time as the last pass.
// Cancel leaves the timer running. Closing the window then stores the preferences the dialog last
// saved.
void TestPreferenceDialog::mainWindowReadsSettingsAfterDialog()
{
    m_folder.reset(); // the main window brings its own program folder
    MainWindowFixture fixture;
    // A fake clock, so LastCheckPass can be compared exactly with clock.now().
    FakeClock clock(QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));
    auto window = fixture.makeWindow();
    window->Show();
    auto *checkMail = child<QTimer>(*window, "tmrCheckMail");
    QVERIFY(checkMail->isActive());
    QVERIFY(window->WizardMode());
    // mnuFileItems_9 is the menu action that opens the Configuration dialog in this test.
    QAction *configuration = child<QAction>(*window, "mnuFileItems_9");

    answerConfiguration(
        [](frmPreference &dialog) {
            setChecked(dialog, "chkCheckMail", false);
            setChecked(dialog, "chkTrayIcon", true);
            option(dialog, "optInterface", 0)->click();
        },
        "cmdOK");
    configuration->trigger();
    QVERIFY(!checkMail->isActive());
    // The interface chosen is the next start's; this one stays as it shows.
    QVERIFY(window->WizardMode());

    // 600 seconds pass, so the last pass recorded by the second dialog differs from any earlier
    // time.
    clock.advanceSeconds(600);
    answerConfiguration([](frmPreference &dialog) { setChecked(dialog, "chkCheckMail", true); },
                        "cmdOK");
    configuration->trigger();
    QVERIFY(checkMail->isActive());
    QCOMPARE(window->LastCheckPass(), clock.now());

    // Cancel stores nothing, and the timer follows what is stored.
    answerConfiguration([](frmPreference &dialog) { setChecked(dialog, "chkCheckMail", false); },
                        "cmdCancel");
    configuration->trigger();
    QVERIFY(checkMail->isActive());

    // The main window stores its preferences at shut-down: they are the
    // dialog's now, not those it loaded at start.
    fixture.dialogs.setNextAnswer(QMessageBox::Yes);
    // The Yes set just above answers the question the window asks on close.
    window->close();
    QCOMPARE(storedPreference(QStringLiteral("TrayIcon")), QStringLiteral("1"));
    QCOMPARE(storedPreference(QStringLiteral("Interface")), QStringLiteral("0"));
}

QTEST_MAIN(TestPreferenceDialog)
#include "tst_preferencedialog.moc"
