/*
 * Drives the message picker (frmSelectMessage) and the campaign options dialog (frmOption)
 * offscreen over a catalog built fresh for each test, along with the helpers they rest on,
 * MessagePicker::BodyTypeOf and CampaignFilterOptions::Prepare and Ok. Each test gets a new
 * TestDataFolder, a ScriptedDialogs that records message boxes and file dialogs and can answer the
 * next file dialog with a given name, and a catalog loaded from a database created at
 * ApplicationDatabase::Path(). Picker tests add drafts through addDraft, hand the catalog over
 * with setCatalog, then click or type and check the returned path and subject. Modal tests queue a
 * zero-delay timer that acts on the active modal widget before calling Choose.
 */
#include "ApplicationDatabase.h"
#include "CampaignFilterOptions.h"
#include "MessagePicker.h"
#include "ScriptedDialogs.h"
#include "StartUp.h"
#include "TestDataFolder.h"
#include "clsCatalog.h"
#include "clsMail.h"
#include "frmOption.h"
#include "frmSelectMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The message picker and the campaign options dialog, offscreen over a real
// catalog, and the rules beneath them.
class TestCampaignPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every row, so each test starts with an empty catalog; pickerWithNoDraftsCancels
    // depends on this and expects zero rows.
    void init();
    void cleanup();

    void bodyTypeOfPath_data();
    void bodyTypeOfPath();
    void pickerListsDraftsAndReturnsOne();
    void pickerWithNoDraftsCancels();
    void pickerDoubleClickReturnsRow();
    void pickerFileOption_data();
    void pickerFileOption();
    void pickerBrowse_data();
    void pickerBrowse();
    void pickerChooseModally();

    void optionsPrepare_data();
    void optionsPrepare();
    void optionsOk_data();
    void optionsOk();
    void optionsWindowRoundTrip();
    void optionsRefusalKeepsItOpen();

private:
    // Adds a template to m_catalog and returns it; qFatal ends the whole run if the catalog
    // refuses it, because every later check in the row would be meaningless.
    clsTemplatePtr addDraft(const QString &name, const QString &subject, const QString &file);

    // The three members are released in cleanup in the reverse of the order init builds them.
    std::unique_ptr<TestDataFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    clsCatalogPtr m_catalog;
};

void TestCampaignPickers::init()
{
    m_folder = std::make_unique<TestDataFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    // QVERIFY returns from init on failure, so a database that cannot be created is never loaded.
    QVERIFY(ApplicationDatabase::Create(ApplicationDatabase::Path()));
    m_catalog = modStartUp::LoadCatalog(ApplicationDatabase::Path());
    QVERIFY(m_catalog);
}

void TestCampaignPickers::cleanup()
{
    m_catalog.reset();
    m_dialogs.reset();
    m_folder.reset();
}

clsTemplatePtr TestCampaignPickers::addDraft(const QString &name, const QString &subject,
                                             const QString &file)
{
    auto draft = clsTemplatePtr::create();
    draft->Name = name;
    draft->Subject = subject;
    // FileLocation shows in the picker's third column and becomes MailingList() on OK; Subject
    // becomes the row tooltip and Subject().
    draft->FileLocation = file;
    if (!m_catalog->AddMessageTemplate(draft))
        qFatal("cannot add the draft");
    return draft;
}

// Only the last extension counts, and its case is ignored: a.HTML gives 1, while a.html.bak and a
// path ending in htm with no dot both give 2.
void TestCampaignPickers::bodyTypeOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::newRow("htm") << "/d/a.htm" << 1;
    QTest::newRow("HTML upper case") << "/d/a.HTML" << 1;
    QTest::newRow("txt") << "/d/a.txt" << 2;
    QTest::newRow("html inside the name") << "/d/a.html.bak" << 2;
    QTest::newRow("no extension") << "/d/htm" << 2;
}

void TestCampaignPickers::bodyTypeOfPath()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(MessagePicker::BodyTypeOf(path), type);
}

// Zulu is added before alpha, yet alpha is row 0; a case-sensitive sort would put 'Z' before 'a',
// so the order ignores case.
void TestCampaignPickers::pickerListsDraftsAndReturnsOne()
{
    addDraft("Zulu", "Last offer", "/m/zulu.txt");
    addDraft("alpha", "First news", "/m/alpha.html");
    frmSelectMessage picker;
    picker.setCatalog(m_catalog);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Select message"));
    QCOMPARE(picker.lvwMessage->topLevelItemCount(), 2);
    // In name order, the first row chosen.
    QCOMPARE(picker.lvwMessage->topLevelItem(0)->text(0), QStringLiteral("alpha"));
    QCOMPARE(picker.lvwMessage->topLevelItem(0)->text(2), QStringLiteral("/m/alpha.html"));
    QCOMPARE(picker.lvwMessage->currentItem(), picker.lvwMessage->topLevelItem(0));
    QCOMPARE(picker.lvwMessage->toolTip(), QStringLiteral("First news"));
    // The picker opens in list mode, with the list enabled and the path box and Browse disabled.
    QVERIFY(picker.lvwMessage->isEnabled());
    QVERIFY(!picker.txtFileLocation->isEnabled());
    QVERIFY(!picker.cmdBrowse->isEnabled());

    // Moving the current row updates the tooltip to that draft's subject, and OK then returns that
    // row.
    picker.lvwMessage->setCurrentItem(picker.lvwMessage->topLevelItem(1));
    QCOMPARE(picker.lvwMessage->toolTip(), QStringLiteral("Last offer"));
    picker.cmdOK->click();
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.MailingList(), QStringLiteral("/m/zulu.txt"));
    QCOMPARE(picker.Subject(), QStringLiteral("Last offer"));
    // A valid pick shows no message box.
    QVERIFY(m_dialogs->messages().isEmpty());
}

// With no drafts, OK reports Cancelled and leaves MailingList empty.
void TestCampaignPickers::pickerWithNoDraftsCancels()
{
    frmSelectMessage picker;
    picker.setCatalog(m_catalog);
    QCOMPARE(picker.lvwMessage->topLevelItemCount(), 0);
    // Cancelled is cleared first, so the check proves that OK itself sets it and the result is not
    // just the starting state.
    picker.setCancelled(false);
    picker.cmdOK->click();
    QVERIFY(picker.Cancelled());
    QVERIFY(picker.MailingList().isEmpty());
}

// One click selects row 1 and the double click must accept it, hiding the window and returning
// that row's path and subject without OK being pressed.
void TestCampaignPickers::pickerDoubleClickReturnsRow()
{
    addDraft("One", "S1", "/m/one.htm");
    addDraft("Two", "S2", "/m/two.htm");
    frmSelectMessage picker;
    picker.setCatalog(m_catalog);
    picker.show();
    // The picker is shown and exposed first so that visualItemRect gives on-screen coordinates for
    // the mouse events.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTreeWidgetItem *row = picker.lvwMessage->topLevelItem(1);
    const QPoint at = picker.lvwMessage->visualItemRect(row).center();
    QTest::mouseClick(picker.lvwMessage->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(picker.lvwMessage->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(!picker.isVisible());
    QVERIFY(!picker.Cancelled());
    QCOMPARE(picker.MailingList(), QStringLiteral("/m/two.htm"));
    QCOMPARE(picker.Subject(), QStringLiteral("S2"));
}

void TestCampaignPickers::pickerFileOption_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file") << true;
    QTest::newRow("missing file") << false;
}

// optSelectMessage_1 switches to file mode. An existing path closes the picker with that path. A
// missing one keeps it open and still Cancelled, shows one message titled like the picker, and
// puts focus back in the path box.
void TestCampaignPickers::pickerFileOption()
{
    QFETCH(bool, exists);
    addDraft("One", "Draft subject", "/m/one.htm");
    // writeFile creates the file and returns its full path; path only builds the name, so the
    // missing case points at no file.
    const QString path = exists ? m_folder->writeFile("Messages/body.txt", "Hello")
                                : m_folder->path("Messages/none.txt");
    frmSelectMessage picker;
    picker.setCatalog(m_catalog);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    picker.optSelectMessage_1->click();
    QVERIFY(!picker.lvwMessage->isEnabled());
    QVERIFY(picker.txtFileLocation->isEnabled());
    QVERIFY(picker.cmdBrowse->isEnabled());
    picker.txtFileLocation->setText(path);
    picker.cmdOK->click();

    if (exists) {
        QVERIFY(!picker.isVisible());
        QVERIFY(!picker.Cancelled());
        QCOMPARE(picker.MailingList(), path);
        // A file keeps the opener's subject.
        QVERIFY(picker.Subject().isEmpty());
        QVERIFY(m_dialogs->messages().isEmpty());
    } else {
        QVERIFY(picker.isVisible());
        QVERIFY(picker.Cancelled());
        QCOMPARE(m_dialogs->messages().size(), 1);
        QCOMPARE(m_dialogs->messages()[0].title, QStringLiteral("Select message"));
        QCOMPARE(m_dialogs->lastMessageText(), "File '" + path + "' not found.");
        QCOMPARE(QApplication::focusWidget(), picker.txtFileLocation);
    }
}

// mode goes to setMessageMode: modes 0 and 1 expect the file dialog's filter to start with HTML
// File, and mode 2 with Text File. An empty answer queues no file name, which the row name treats
// as a cancelled dialog.
void TestCampaignPickers::pickerBrowse_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("firstFilter");
    QTest::newRow("not set, chosen") << 0 << "/m/a.html"
                                     << "HTML File";
    QTest::newRow("HTML") << 1 << "/m/a.html"
                          << "HTML File";
    QTest::newRow("plain text, cancelled") << 2 << ""
                                           << "Text File";
}

// Every row opens exactly one file dialog, and whatever it returns replaces the old path in the
// box.
void TestCampaignPickers::pickerBrowse()
{
    QFETCH(int, mode);
    QFETCH(QString, answer);
    QFETCH(QString, firstFilter);
    frmSelectMessage picker;
    picker.setCatalog(m_catalog);
    picker.setMessageMode(mode);
    picker.optSelectMessage_1->click();
    // A non-empty starting path shows that an empty result overwrites the box rather than leaving
    // it alone.
    picker.txtFileLocation->setText("/old/path.txt");
    if (!answer.isEmpty())
        m_dialogs->setNextFileName(answer);
    picker.cmdBrowse->click();
    QCOMPARE(m_dialogs->fileDialogs().size(), 1);
    QVERIFY2(m_dialogs->fileDialogs()[0].filter.startsWith(firstFilter),
             qPrintable(m_dialogs->fileDialogs()[0].filter));
    // Cancelling the file dialog empties the box.
    QCOMPARE(picker.txtFileLocation->text(), answer);
}

// Choose blocks in a modal loop, so each action is queued before the call: a zero-delay timer
// fires inside that loop and finds the picker as the active modal widget. OK returns the only
// draft's path and subject; Escape makes Choose return an empty result.
void TestCampaignPickers::pickerChooseModally()
{
    addDraft("One", "S1", "/m/one.htm");
    QTimer::singleShot(0, this, [] {
        auto *picker = qobject_cast<frmSelectMessage *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        picker->cmdOK->click();
    });
    const auto choice = frmSelectMessage::Choose(nullptr, m_catalog);
    QVERIFY(choice);
    QCOMPARE(choice->MailingList, QStringLiteral("/m/one.htm"));
    QCOMPARE(choice->Subject, QStringLiteral("S1"));

    QTimer::singleShot(0, this, [] {
        auto *picker = qobject_cast<frmSelectMessage *>(QApplication::activeModalWidget());
        QVERIFY(picker);
        QTest::keyClick(picker, Qt::Key_Escape);
    });
    QVERIFY(!frmSelectMessage::Choose(nullptr, m_catalog));
}

// Prepare reads a kept filter of the form [Field]=value. The field is matched against the list
// with blanks trimmed and case ignored, so ' [country] = de, at ' gives index 2 and the value 'de,
// at'. An unlisted field, a missing '=' or an empty field name still check Apply filter but fall
// back to index 0 with an empty value. An empty filter leaves the box unchecked, and an empty
// field list unchecks and disables it with index -1.
void TestCampaignPickers::optionsPrepare_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<bool>("applyEnabled");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    const QStringList fields = {"[Email]", "[Name]", "[Country]"};
    QTest::newRow("no filter") << "" << fields << false << true << 0 << "";
    QTest::newRow("listed field, any case")
        << " [country] = de, at " << fields << true << true << 2 << "de, at";
    QTest::newRow("field not listed") << "[City]=Rome" << fields << true << true << 0 << "";
    QTest::newRow("no equals sign") << "[Name]" << fields << true << true << 0 << "";
    QTest::newRow("empty field name") << "=x" << fields << true << true << 0 << "";
    QTest::newRow("no fields drop the filter")
        << "[Name]=Ann" << QStringList() << false << false << -1 << "";
}

// The mail carries BCC -1 and a display address so that each row also checks that these reach the
// state unchanged.
void TestCampaignPickers::optionsPrepare()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, fields);
    QFETCH(bool, apply);
    QFETCH(bool, applyEnabled);
    QFETCH(int, index);
    QFETCH(QString, value);
    auto mail = clsMailPtr::create();
    mail->Filter = filter;
    mail->BCC = -1;
    mail->BCCDisplayAddr = "list@x.test";
    const CampaignFilterOptions::State state =
        CampaignFilterOptions::Prepare(*mail, filter, fields);
    QCOMPARE(state.ApplyFilter, apply);
    QCOMPARE(state.ApplyFilterEnabled, applyEnabled);
    QCOMPARE(state.FieldIndex, index);
    QCOMPARE(state.Value, value);
    QVERIFY(state.BCC);
    QCOMPARE(state.DisplayAddr, QStringLiteral("list@x.test"));
}

// Each row gives the window state at OK, the refusal expected and what the mail holds afterwards.
// A set BCC is stored as -1 and a clear one as 0. An applied filter is stored as the chosen field,
// '=' and the value exactly as typed, the field taken by index into [Name],[Country], so index 1
// gives [Country]. A cleared Apply filter empties the filter.
void TestCampaignPickers::optionsOk_data()
{
    QTest::addColumn<bool>("bcc");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("apply");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // empty when OK passes
    QTest::addColumn<int>("storedBcc");
    QTest::addColumn<QString>("storedDisplay");
    QTest::addColumn<QString>("storedFilter");
    // The campaign starts with BCC off, display "old@x.test", filter "[Name]=Old".
    QTest::newRow("filter stored as typed") << false << "keep@x.test" << true << 1 << "de, at"
                                            << "" << 0 << "keep@x.test"
                                            << "[Country]=de, at";
    QTest::newRow("filter off clears it") << false << "" << false << 0 << "x"
                                          << "" << 0 << ""
                                          << "";
    // A missing display address is refused before anything is written, so BCC, the display address
    // and the filter all keep their starting values.
    QTest::newRow("BCC needs a display address")
        << true << "" << true << 1 << "x"
        << "Please enter a display email address value." << 0 << "old@x.test"
        << "[Name]=Old";
    QTest::newRow("BCC on") << true << "all@x.test" << false << 0 << ""
                            << "" << -1 << "all@x.test"
                            << "";
    // BCC and the display address are written before the filter is checked.
    QTest::newRow("no field chosen") << true << "all@x.test" << true << -1 << "x"
                                     << "Please select a field name." << -1 << "all@x.test"
                                     << "[Name]=Old";
    // An empty value is refused after BCC and the display address are written, so only the filter
    // keeps its old value.
    QTest::newRow("empty value") << false << "d@x.test" << true << 0 << ""
                                 << "Please enter a value." << 0 << "d@x.test"
                                 << "[Name]=Old";
}

void TestCampaignPickers::optionsOk()
{
    QFETCH(bool, bcc);
    QFETCH(QString, display);
    QFETCH(bool, apply);
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    QFETCH(int, storedBcc);
    QFETCH(QString, storedDisplay);
    QFETCH(QString, storedFilter);
    clsMail mail;
    mail.BCCDisplayAddr = "old@x.test";
    mail.Filter = "[Name]=Old";
    CampaignFilterOptions::State state;
    state.BCC = bcc;
    state.DisplayAddr = display;
    state.ApplyFilter = apply;
    state.Fields = {"[Name]", "[Country]"};
    state.FieldIndex = index;
    state.Value = value;
    // Ok changes the mail in place and returns a refusal carrying its text, or nothing when the
    // values are accepted.
    const auto refused = CampaignFilterOptions::Ok(state, mail);
    QCOMPARE(refused ? refused->text : QString(), refusal);
    QCOMPARE(int(mail.BCC), storedBcc);
    QCOMPARE(mail.BCCDisplayAddr, storedDisplay);
    QCOMPARE(mail.Filter, storedFilter);
}

// Walks the real dialog through Prepare, edits and OK, then opens a second dialog over the same
// mail with no fields to show that the stored BCC is read back and the filter is dropped.
void TestCampaignPickers::optionsWindowRoundTrip()
{
    auto mail = clsMailPtr::create();
    mail->Filter = "[country]=de";
    QComboBox fields;
    fields.addItems({"[Email]", "[Country]"});
    frmOption dialog;
    dialog.setMailObject(mail);
    // The kept filter is the one the campaign had when it was handed in.
    mail->Filter.clear();
    dialog.Prepare(&fields);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    QVERIFY(dialog.chkApplyFilter->isChecked());
    // The case-insensitive match selects the list's own spelling, [Country], and this spelling is
    // what OK later stores.
    QCOMPARE(dialog.cboColumnName->currentText(), QStringLiteral("[Country]"));
    QCOMPARE(dialog.txtValue->text(), QStringLiteral("de"));
    QVERIFY(dialog.cboColumnName->isEnabled());
    // BCC is off in the mail, so the display address box starts disabled.
    QVERIFY(!dialog.txtDisplyAddr->isEnabled());
    // Prepare copies the items and leaves the source combo with its two entries.
    QCOMPARE(fields.count(), 2);

    // Unchecking Apply filter disables both the field and the value; checking it again restores
    // them before the edit.
    dialog.chkApplyFilter->click();
    QVERIFY(!dialog.cboColumnName->isEnabled());
    QVERIFY(!dialog.txtValue->isEnabled());
    dialog.chkApplyFilter->click();
    dialog.txtValue->setText("de,fr");
    dialog.chkBCC->click();
    QVERIFY(dialog.txtDisplyAddr->isEnabled());
    dialog.txtDisplyAddr->setText("news@x.test");
    dialog.cmdOK->click();
    QVERIFY(!dialog.Cancelled());
    QCOMPARE(mail->Filter, QStringLiteral("[Country]=de,fr"));
    QCOMPARE(mail->BCC, qint16(-1));
    QCOMPARE(mail->BCCDisplayAddr, QStringLiteral("news@x.test"));

    // An empty field list turns the filter off and OK drops it.
    QComboBox none;
    frmOption second;
    second.setMailObject(mail);
    second.Prepare(&none);
    QVERIFY(!second.chkApplyFilter->isChecked());
    QVERIFY(!second.chkApplyFilter->isEnabled());
    // The -1 that the first OK stored comes back as a checked BCC box.
    QVERIFY(second.chkBCC->isChecked());
    second.cmdOK->click();
    QVERIFY(!second.Cancelled());
    QVERIFY(mail->Filter.isEmpty());
}

// [City] is not listed, so Prepare falls back to [Email] with an empty value and OK is refused.
// The refusal is an Information box titled Options; focus moves to the value box, the window stays
// open and the filter is untouched. Escape then closes the dialog as cancelled.
void TestCampaignPickers::optionsRefusalKeepsItOpen()
{
    auto mail = clsMailPtr::create();
    mail->Filter = "[City]=Rome";
    QComboBox fields;
    fields.addItems({"[Email]", "[Name]"});
    frmOption dialog;
    dialog.setMailObject(mail);
    dialog.Prepare(&fields);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.cboColumnName->currentText(), QStringLiteral("[Email]"));
    dialog.cmdOK->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages()[0].title, QStringLiteral("Options"));
    QCOMPARE(m_dialogs->messages()[0].icon, QMessageBox::Information);
    QCOMPARE(m_dialogs->lastMessageText(), QStringLiteral("Please enter a value."));
    QCOMPARE(QApplication::focusWidget(), dialog.txtValue);
    QCOMPARE(mail->Filter, QStringLiteral("[City]=Rome"));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.Cancelled());
}

QTEST_MAIN(TestCampaignPickers)
#include "tst_campaignpickers.moc"
